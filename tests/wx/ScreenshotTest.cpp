// Pictures of the five dialogs as the desktop draws them, into the build
// folder (docs/screenshots/linux/ keeps a copy of the current set).
#include "ProbeDialog.h"
#include "UiScript.h"

#include "platform/wx/WxTesting.h"
#include "res/Resources.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const struct {
    int templateId;
    const char* file;
} kShots[] = {
    {res::IDD_CONVERTER_DIALOG, "main.png"}, {res::IDD_ADVANCED, "advanced.png"},
    {res::IDD_TEXTURESIZE, "texturesize.png"}, {res::IDD_RESULTS, "results.png"},
    {res::IDD_ABOUTBOX, "about.png"},
};

// The whole window as the X server holds it: ImageMagick's import.
bool Capture(wxDialog* dialog, const std::filesystem::path& file)
{
    const wxRect r = dialog->GetScreenRect();
    const std::string command = "import -window root -crop " + std::to_string(r.width) + "x" +
                                std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) +
                                " +repage '" + file.string() + "'";
    return std::system(command.c_str()) == 0;
}

TEST(WxScreenshots, EveryDialogIsPhotographed)
{
    const std::filesystem::path folder = PQ_SCREENSHOTS;
    std::filesystem::create_directories(folder);
    for (const auto& shot : kShots) {
        SCOPED_TRACE(shot.file);
        const std::filesystem::path file = folder / shot.file;
        std::filesystem::remove(file);
        ProbeDlg dlg(static_cast<UINT>(shot.templateId));
        dlg.onInit = [](ProbeDlg& d) { d.SendMessage(WM_SETICON, ICON_BIG, res::IDR_MAINFRAME); };
        UiScript script;
        bool captured = false;
        script.WaitDialog(shot.templateId)
            .Do([] {}) // one more turn of the loop for the last of the drawing
            .Do([&] {
                captured = Capture(pqwx::FindOpenDialog(shot.templateId), file);
                dlg.EndDialog(IDOK);
            });
        script.Begin();
        dlg.DoModal();
        script.Finish();
        EXPECT_EQ(script.Failure(), "");
        EXPECT_TRUE(captured);
        EXPECT_GT(std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0, 1000u);
    }
}

} // namespace
