// The program's interactive mode on the desktop: the real dialogs, driven
// through their widgets, with answers only in place of the native file
// dialogs. The settings go to a registry file in a temporary folder.
#include "UiScript.h"

#include "app/RunMainDialog.h"
#include "platform/wx/WxTesting.h"
#include "res/FlagResources.h"
#include "res/Resources.h"
#include "support/IsolatedConfigHome.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

constexpr int kMain = res::IDD_CONVERTER_DIALOG;
constexpr int kAdv = res::IDD_ADVANCED;
constexpr int kSize = res::IDD_TEXTURESIZE;
constexpr int kResults = res::IDD_RESULTS;

// Text boxes keep their text as a value and other controls as a label. A closed dialog gives a
// marker text, so a wait can poll this at any time.
std::string TextOf(int templateId, int id)
{
    wxWindow* w = ControlOf(templateId, id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w))
        return edit->GetValue().utf8_string();
    return w ? w->GetLabel().utf8_string() : "<closed>";
}

bool Enabled(int templateId, int id)
{
    wxWindow* w = ControlOf(templateId, id);
    // IsThisEnabled gives the control's own state. IsEnabled would also be false while the dialog
    // around it is disabled, as the main dialog is when another one runs on top.
    return w && w->IsThisEnabled();
}

bool Checked(int templateId, int id)
{
    // Also false for a missing control or one of another kind, so it can be polled without
    // reporting a failure.
    wxWindow* w = ControlOf(templateId, id);
    if (auto* box = dynamic_cast<wxCheckBox*>(w))
        return box->GetValue();
    auto* radio = dynamic_cast<wxRadioButton*>(w);
    return radio && radio->GetValue();
}

std::string RegistryFile()
{
    // XDG_CONFIG_HOME must be set by the time this is called, since a std::string cannot be built
    // from a null pointer.
    return std::string(std::getenv("XDG_CONFIG_HOME")) + "/polyquill/registry.reg";
}

// Replaces the file dialogs and message boxes with hooks for the length of a test. A test fills
// m_fileAnswers in the order in which the dialogs will open, runs its script, and then reads from
// the other two members what the program asked and said.
class WxMainDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        pqwx::SetFileDialogHook([this](const platform::FileDialogRequest& request) -> std::optional<std::string> {
            m_fileRequests.push_back(request);
            // A dialog that was not expected fails the test and is answered as if cancelled, so
            // the run can go on to its end.
            if (m_fileAnswers.empty()) {
                ADD_FAILURE() << "a file dialog nobody answers";
                return std::nullopt;
            }
            std::string answer = m_fileAnswers.front();
            m_fileAnswers.pop_front();
            return answer;
        });
        // Message boxes are only recorded, as "caption: text", and answered with 1, the value of
        // IDOK, so none can block the script.
        pqwx::SetMessageBoxHook([this](const std::string& text, const std::string& caption, unsigned) {
            m_messages.push_back(caption + ": " + text);
            return 1;
        });
    }
    void TearDown() override
    {
        // The hooks hold a pointer to this fixture and must be gone before it is destroyed.
        pqwx::SetFileDialogHook({});
        pqwx::SetMessageBoxHook({});
    }

    int Run(UiScript& script)
    {
        // Started before RunMainDialog, which returns only when the main dialog has closed.
        script.Begin();
        const int status = RunMainDialog();
        script.Finish();
        EXPECT_EQ(script.Failure(), "");
        EXPECT_TRUE(script.Done());
        return status;
    }

    std::deque<std::string> m_fileAnswers;
    std::vector<platform::FileDialogRequest> m_fileRequests;
    std::vector<std::string> m_messages;
};

TEST_F(WxMainDialog, AdvancedThenAPromptedConversionThroughTheWidgets)
{
    TempDir dir;
    const std::string scene = PQ_TEST_DATA "/ase/UVTransform_Normal.ASE";
    const std::string output = dir / "out.t3d";
    // The first answer goes to the ASE button and the second to the T3D button, so the script must
    // click them in that order.
    m_fileAnswers = {scene, output};

    UiScript script;
    script.WaitDialog(kMain)
        .Do([] {
            EXPECT_EQ(TextOf(kMain, res::IDC_ASE_NAME), "empty");
            EXPECT_FALSE(Enabled(kMain, res::IDC_CONVERT));
            EXPECT_FALSE(Enabled(kMain, res::IDC_BROWSE_T3D));
        })
        // Advanced: deriving flags and assuming 256 x 256 at first.
        .Click(kMain, res::IDC_ADVANCED)
        .WaitDialog(kAdv)
        .Do([] {
            // While the flags are derived, none of the boxes for choosing them by hand may be
            // used.
            for (int id = res::IDC_FIRST_FLAG; id <= res::IDC_LAST_FLAG; ++id)
                EXPECT_FALSE(Enabled(kAdv, id)) << id;
            for (int id : {res::IDC_HEIGHT, res::IDC_WIDTH, res::IDC_CUSTOM_SIZE_GROUP, res::IDC_HEIGHT_LABEL})
                EXPECT_FALSE(Enabled(kAdv, id)) << id;
            // The up-down keeps its enabled state although the edit beside it is disabled.
            EXPECT_TRUE(Enabled(kAdv, res::IDC_WIDTH_SPIN));
            EXPECT_TRUE(Checked(kAdv, res::IDC_DERIVE_FLAGS));
            EXPECT_TRUE(Checked(kAdv, res::IDC_ASSUME_256));
            EXPECT_EQ(TextOf(kAdv, res::IDC_WIDTH), "256");
        })
        .Click(kAdv, res::IDC_CUSTOM_SIZE)
        .Wait("custom size controls enabled", [] { return Enabled(kAdv, res::IDC_WIDTH); })
        .Click(kAdv, res::IDC_PROMPT_SIZE)
        .Wait("custom size controls disabled", [] { return !Enabled(kAdv, res::IDC_WIDTH); })
        .Click(kAdv, res::IDC_CUSTOM_FLAGS)
        .Wait("flag boxes enabled", [] { return Enabled(kAdv, res::IDC_FIRST_FLAG); })
        .Click(kAdv, res::FlagBoxNamed("PF_NoOcclude")) // PF_NoOcclude checks its four components
        .Wait("components checked",
              [] {
                  return Checked(kAdv, res::FlagBoxNamed("PF_Invisible")) &&
                         Checked(kAdv, res::FlagBoxNamed("PF_Masked")) &&
                         Checked(kAdv, res::FlagBoxNamed("PF_Translucent")) &&
                         Checked(kAdv, res::FlagBoxNamed("PF_Modulated"));
              })
        .Click(kAdv, res::IDC_OK)
        .WaitClosed(kAdv)
        .Do([] {
            const std::string saved = ReadBytes(RegistryFile());
            // 0x47 is 71, the four components of PF_NoOcclude together. The same number comes back
            // in the converted file as "Flags=71".
            EXPECT_THAT(saved, HasSubstr("\"PolyFlags\"=dword:00000047\n"));
            EXPECT_THAT(saved, HasSubstr("\"Custom\"=dword:00000006\n"));
            EXPECT_THAT(saved, HasSubstr("\"TxOpt\"=dword:00000002\n"));
        })
        // The two files, then Convert.
        .Click(kMain, res::IDC_BROWSE_ASE)
        .Wait("ASE chosen", [] { return Enabled(kMain, res::IDC_BROWSE_T3D); })
        .Do([] { EXPECT_EQ(TextOf(kMain, res::IDC_ASE_NAME), "UVTransform_Normal.ASE"); })
        .Click(kMain, res::IDC_BROWSE_T3D)
        .Wait("T3D chosen", [] { return Enabled(kMain, res::IDC_CONVERT); })
        .Do([] { EXPECT_EQ(TextOf(kMain, res::IDC_T3D_NAME), "out.t3d"); })
        .Click(kMain, res::IDC_CONVERT)
        // The prompt for the scene's one texture: a width of 128 typed in.
        .WaitDialog(kSize)
        .Do([] {
            EXPECT_EQ(pqwx::FindOpenDialog(kSize)->GetTitle(), "UVTransformTestImg.pcx");
            EXPECT_EQ(TextOf(kSize, res::IDC_WIDTH), "256");
            // The focus starts on OK, so the width has to be clicked before anything can be typed
            // into it.
            EXPECT_EQ(wxWindow::FindFocus(), ControlOf(kSize, res::IDC_OK));
        })
        .ClickAndClear(kSize, res::IDC_WIDTH)
        .Type("128")
        .Wait("width typed", [] { return TextOf(kSize, res::IDC_WIDTH) == "128"; })
        .Click(kSize, res::IDC_OK)
        .WaitDialog(kResults)
        .Do([] {
            // The 32 polygons shown here are counted again in the written file at the end of the
            // test.
            EXPECT_EQ(TextOf(kResults, res::IDC_FILENAME_GROUP), "out.t3d");
            EXPECT_EQ(TextOf(kResults, res::IDC_BRUSH_NAME), "UVTransform_Normal");
            EXPECT_EQ(TextOf(kResults, res::IDC_POLYGON_COUNT), "32");
            EXPECT_EQ(TextOf(kResults, res::IDC_TEXTURE_COUNT), "1");
            EXPECT_EQ(TextOf(kResults, res::IDC_WARNING_COUNT), "0");
        })
        .Key(WXK_RETURN)
        .WaitClosed(kResults)
        // "Re-Use files": the controls stay, and Exit ends the program.
        .Wait("Convert still enabled", [] { return Enabled(kMain, res::IDC_CONVERT); })
        .Click(kMain, res::IDC_CANCEL)
        .WaitClosed(kMain);
    EXPECT_EQ(Run(script), 0);

    EXPECT_EQ(m_messages, std::vector<std::string>{});
    // ASSERT, because the lines below index both requests: the first must be for opening, the
    // second for saving.
    ASSERT_EQ(m_fileRequests.size(), 2u);
    EXPECT_TRUE(m_fileRequests[0].open);
    EXPECT_EQ(m_fileRequests[0].defaultExt, "ase");
    EXPECT_FALSE(m_fileRequests[1].open);
    const std::string t3d = ReadBytes(output);
    // rfind with position 0 can match only at the very start, so this tests how the file begins,
    // including its Windows line ending.
    EXPECT_EQ(t3d.rfind("Begin Brush Name=UVTransform_Normal\r\n", 0), 0u) << t3d.substr(0, 80);
    EXPECT_THAT(t3d, HasSubstr("Flags=71 "));
    std::size_t polygons = 0;
    // Each search begins one character past the last match, so no polygon is counted twice.
    for (std::size_t at = t3d.find("Begin Polygon"); at != std::string::npos; at = t3d.find("Begin Polygon", at + 1))
        ++polygons;
    EXPECT_EQ(polygons, 32u);
}

TEST_F(WxMainDialog, TheAboutBoxOpensFromF1)
{
    UiScript script;
    // The pointer is brought onto the dialog before F1 is pressed. Later the wait for About to
    // close keeps the two Escapes apart: the first ends About and the second the main dialog.
    script.WaitDialog(kMain)
        .Do([] { PointAt(ControlOf(kMain, res::IDC_ADVANCED)); })
        .Wait("pointer on the dialog",
              [] { return pqwx::FindOpenDialog(kMain)->GetScreenRect().Contains(wxGetMousePosition()); })
        .Key(WXK_F1)
        .WaitDialog(res::IDD_ABOUTBOX)
        .Key(WXK_ESCAPE)
        .WaitClosed(res::IDD_ABOUTBOX)
        .Key(WXK_ESCAPE)
        .WaitClosed(kMain);
    EXPECT_EQ(Run(script), 0);
}

// The five dialogs as a user meets them, into the build folder; the set in
// docs/screenshots/linux/ is a copy.
TEST_F(WxMainDialog, ScreenshotsOfTheFiveDialogs)
{
    TempDir dir;
    m_fileAnswers = {PQ_TEST_DATA "/ase/UVTransform_Normal.ASE", dir / "room.t3d"};
    const std::filesystem::path folder = PQ_SCREENSHOTS;
    std::filesystem::create_directories(folder);
    std::vector<std::string> taken;
    const auto shoot = [&](int templateId, const char* name) {
        const std::string file = (folder / name).string();
        // Removes the picture of an earlier run, so that a failed capture cannot pass by finding
        // the old file.
        std::filesystem::remove(file);
        // Capture comes first because file_size throws when there is no file. A picture of 1000
        // bytes or less is not counted as taken.
        if (Capture(pqwx::FindOpenDialog(templateId), file) && std::filesystem::file_size(file) > 1000)
            taken.push_back(name);
    };
    UiScript script;
    script.WaitDialog(kMain)
        .Do([&] { shoot(kMain, "main.png"); })
        .Click(kMain, res::IDC_ADVANCED)
        .WaitDialog(kAdv)
        .Click(kAdv, res::IDC_PROMPT_SIZE)
        .Wait("prompt chosen", [] { return Checked(kAdv, res::IDC_PROMPT_SIZE); })
        .Do([&] { shoot(kAdv, "advanced.png"); })
        .Click(kAdv, res::IDC_OK)
        .WaitClosed(kAdv)
        .Click(kMain, res::IDC_BROWSE_ASE)
        .Wait("ASE chosen", [] { return Enabled(kMain, res::IDC_BROWSE_T3D); })
        .Click(kMain, res::IDC_BROWSE_T3D)
        .Wait("T3D chosen", [] { return Enabled(kMain, res::IDC_CONVERT); })
        .Click(kMain, res::IDC_CONVERT)
        .WaitDialog(kSize)
        .Do([&] { shoot(kSize, "texturesize.png"); })
        .Click(kSize, res::IDC_OK)
        .WaitDialog(kResults)
        .Do([&] { shoot(kResults, "results.png"); })
        .Key(WXK_RETURN)
        .WaitClosed(kResults)
        .Key(WXK_F1)
        .WaitDialog(res::IDD_ABOUTBOX)
        .Do([&] { shoot(res::IDD_ABOUTBOX, "about.png"); })
        .Key(WXK_RETURN)
        .WaitClosed(res::IDD_ABOUTBOX)
        .Click(kMain, res::IDC_CANCEL)
        .WaitClosed(kMain);
    EXPECT_EQ(Run(script), 0);
    // The names are added only after a good capture, so this fails if one is missing or out of
    // order.
    EXPECT_THAT(taken,
                ::testing::ElementsAre("main.png", "advanced.png", "texturesize.png", "results.png", "about.png"));
}

} // namespace
