/*
 * Runs the results and about dialogs under a script and checks what they show and how they end. A
 * test first hands the script to headless::OnDialog and then calls DoModal, which plays it against
 * the running dialog. The script ends the dialog, and its way out decides what DoModal returns, so
 * a script has to be registered before the call it is meant for.
 */
#include "app/CAboutDlg.h"
#include "app/CResultsDlg.h"
#include "app/Version.h"

#include "HeadlessFixture.h"

#include <string>

namespace {

using headless::RunningDialog;
using SmallDialogs = HeadlessTest;

TEST_F(SmallDialogs, ResultsShowTheFiveValuesInPlaceOfTheTemplateTexts)
{
    // The lowest int is spelled as -2147483647 - 1 because 2147483648 by itself does not fit an
    // int. The empty names have to come out as empty texts.
    const struct {
        const char* file;
        const char* brush;
        int polygons, textures, warnings;
        const char* shown[3]; // polygons, textures, warnings
    } rows[] = {
        {"room.t3d", "room", 12, 3, 0, {"12", "3", "0"}},
        {"a.t3d", "", 0, 0, 2, {"0", "0", "2"}},
        {"", "x", -1, 2147483647, -2147483647 - 1, {"-1", "2147483647", "-2147483648"}},
    };
    CResultsDlg dlg;
    for (const auto& row : rows) {
        dlg.m_strFileName = row.file;
        dlg.m_strBrushName = row.brush;
        dlg.m_nPolygons = row.polygons;
        dlg.m_nTextures = row.textures;
        dlg.m_nWarnings = row.warnings;
        headless::OnDialog(res::IDD_RESULTS, [&](RunningDialog& d) {
            EXPECT_EQ(d.Caption(), "Results");
            EXPECT_EQ(d.Text(res::IDC_FILENAME_GROUP), row.file);
            EXPECT_EQ(d.Text(res::IDC_BRUSH_NAME), row.brush);
            EXPECT_EQ(d.Text(res::IDC_POLYGON_COUNT), row.shown[0]);
            EXPECT_EQ(d.Text(res::IDC_TEXTURE_COUNT), row.shown[1]);
            EXPECT_EQ(d.Text(res::IDC_WARNING_COUNT), row.shown[2]);
            EXPECT_EQ(d.TabStops(), std::vector<int>{IDOK});
            // The refused close leaves the dialog running, so Enter can still end it with IDOK.
            EXPECT_FALSE(d.Close()) << "no close box";
            d.Enter();
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    headless::OnDialog(res::IDD_RESULTS, [](RunningDialog& d) { d.Escape(); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(SmallDialogs, AboutShowsNameAndVersionAndClosesEveryWay)
{
    CAboutDlg about;
    const res::DialogTemplate& tpl = *res::FindDialog(res::IDD_ABOUTBOX);
    EXPECT_EQ(std::string(tpl.controls[1].text), std::string("Polyquill Convertor  Version ") + kPolyquillVersion);
    EXPECT_EQ(tpl.controls[0].imageId, 135);
    // Three scripts wait in line, and the three DoModal calls below use them up in this order: the
    // OK button gives IDOK, Escape and the close box give IDCANCEL.
    headless::OnDialog(res::IDD_ABOUTBOX, [](RunningDialog& d) {
        EXPECT_EQ(d.Caption(), "About Polyquill");
        EXPECT_EQ(d.TabStops(), std::vector<int>{IDOK});
        d.Click(IDOK);
    });
    headless::OnDialog(res::IDD_ABOUTBOX, [](RunningDialog& d) { d.Escape(); });
    headless::OnDialog(res::IDD_ABOUTBOX, [](RunningDialog& d) { EXPECT_TRUE(d.Close()); });
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_EQ(about.DoModal(), IDCANCEL);
    EXPECT_EQ(about.DoModal(), IDCANCEL);
}

} // namespace
