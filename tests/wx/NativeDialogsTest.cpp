// The desktop's own message boxes and file dialogs, answered with keys the
// X server delivers. Their widgets belong to GTK, so xdotool finds them by
// their titles and gives them the keyboard.
#include "ProbeDialog.h"
#include "UiScript.h"

#include "platform/CFileDialog.h"
#include "platform/wx/WxTesting.h"
#include "res/Resources.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

constexpr int kMain = res::IDD_CONVERTER_DIALOG;

bool Succeeds(const std::string& command)
{
    return std::system(("timeout 5 " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// A visible window with exactly this title.
bool WindowTitled(const std::string& title)
{
    return Succeeds("xdotool search --onlyvisible --name '^" + title + "$'");
}

// Gives the window the keyboard, then the key (xdotool's name).
void KeyTo(const std::string& title, const std::string& key)
{
    Succeeds("xdotool search --onlyvisible --name '^" + title + "$' windowfocus %1 key --clearmodifiers '" + key + "'");
}

// A wait that presses the key on that window, again every so often, until
// what it should cause has happened: a dialog GTK is still building may drop
// the first press.
std::function<bool()> PressUntil(std::string title, std::string key, std::function<bool()> done)
{
    return [=, last = std::chrono::steady_clock::time_point()]() mutable {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() - last > std::chrono::milliseconds(500) && WindowTitled(title)) {
            KeyTo(title, key);
            last = std::chrono::steady_clock::now();
        }
        return false;
    };
}

// After a failure: every dialog of GTK's that a test opens gets Escape.
void EscapeFrom(std::vector<std::string> titles, UiScript& script)
{
    script.OnFailure([titles] {
        for (const std::string& title : titles)
            if (WindowTitled(title))
                KeyTo(title, "Escape");
    });
}

class WxNativeDialogs : public ::testing::Test {
protected:
    void Run(ProbeDlg& dlg, UiScript& script)
    {
        script.Begin();
        dlg.DoModal();
        script.Finish();
        EXPECT_EQ(script.Failure(), "");
        EXPECT_TRUE(script.Done());
    }
};

TEST_F(WxNativeDialogs, MessageBoxesAnswerWithTheButtonsTheyHave)
{
    const struct {
        const char* caption;
        UINT style;
        const char* key;
        int answer;
    } boxes[] = {
        {"Okay only", MB_OK | MB_ICONWARNING, "Escape", IDOK},
        {"Cancelled", MB_OKCANCEL, "Escape", IDCANCEL},
        {"Confirmed", MB_OKCANCEL | MB_ICONERROR, "Return", IDOK},
    };
    ProbeDlg dlg(kMain);
    std::vector<int> answers;
    dlg.onClick = [&](ProbeDlg& d, int id) {
        if (id != res::IDC_ADVANCED)
            return false;
        const auto& box = boxes[answers.size()];
        answers.push_back(d.MessageBox("A line of text.", box.caption, box.style));
        return true;
    };
    UiScript script;
    script.WaitDialog(kMain);
    for (const auto& box : boxes) {
        const std::size_t before = static_cast<std::size_t>(&box - boxes);
        script.Click(kMain, res::IDC_ADVANCED)
            .Wait(std::string("answer to ") + box.caption,
                  PressUntil(box.caption, box.key, [&, before] { return answers.size() == before + 1; }));
    }
    script.Do([&] { dlg.EndDialog(IDOK); });
    EscapeFrom({"Okay only", "Cancelled", "Confirmed"}, script);
    Run(dlg, script);
    EXPECT_THAT(answers, ElementsAre(IDOK, IDCANCEL, IDOK));
}

// The save dialog appends the default extension to a name without one. The
// names come as the dialog's initial file name in the current folder: typed
// ones would race the dialog's completion of names. With the "*.t3d" filter
// chosen GTK adds the extension itself; with "All Files" it is ours to add.
// (Whether a name that thereby meets an existing file is asked about is
// decided by ResolveChoice: a real one here would race completion as well.)
TEST_F(WxNativeDialogs, SaveDialogAddsTheDefaultExtension)
{
    TempDir dir;
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const struct {
        const char* name;
        const char* filter;
    } requests[] = {
        {"new", "Unreal T3D Files (*.t3d)|*.t3d|All Files (*.*)|*.*||"},
        {"plain", "All Files (*.*)|*.*||"},
    };
    ProbeDlg dlg(kMain);
    std::vector<std::optional<std::string>> chosen;
    dlg.onClick = [&](ProbeDlg&, int id) {
        if (id != res::IDC_ADVANCED)
            return false;
        const auto& request = requests[chosen.size()];
        CFileDialog save(FALSE, "t3d", request.name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, request.filter);
        chosen.push_back(save.DoModal() == IDOK ? std::optional(save.GetPathName()) : std::nullopt);
        return true;
    };
    UiScript script;
    script.WaitDialog(kMain);
    for (std::size_t i = 0; i < 2; ++i)
        script.Click(kMain, res::IDC_ADVANCED).Wait("a name chosen", PressUntil("Save As", "Return", [&chosen, i] {
                                                        return chosen.size() == i + 1;
                                                    }));
    script.Do([&] { dlg.EndDialog(IDOK); });
    EscapeFrom({"Save As"}, script);
    Run(dlg, script);
    std::filesystem::current_path(cwd);
    EXPECT_THAT(chosen, ElementsAre(std::optional(dir / "new.t3d"), std::optional(dir / "plain.t3d")));
}

} // namespace
