// Pictures of the five templates as the desktop draws them, with nothing
// filled in: the layout alone (the program's dialogs are photographed by the
// tests of the main dialog).
#include "ProbeDialog.h"
#include "UiScript.h"

#include "platform/wx/WxTesting.h"
#include "res/Resources.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>

#include <filesystem>
#include <string>

namespace {

const struct {
    int templateId;
    const char* file;
} kShots[] = {
    {res::IDD_CONVERTER_DIALOG, "main.png"},   {res::IDD_ADVANCED, "advanced.png"},
    {res::IDD_TEXTURESIZE, "texturesize.png"}, {res::IDD_RESULTS, "results.png"},
    {res::IDD_ABOUTBOX, "about.png"},
};

TEST(WxScreenshots, EveryTemplateIsPhotographed)
{
    const std::filesystem::path folder = std::filesystem::path(PQ_SCREENSHOTS) / "templates";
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
                captured = Capture(pqwx::FindOpenDialog(shot.templateId), file.string());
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
