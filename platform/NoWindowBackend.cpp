// The implementation of a program built without windows: no dialog can be
// created (DoModal gives -1), messages go to standard error.
#include "platform/NoWindowBackend.h"

#include <cstdio>

namespace {

class NoWindow final : public platform::Backend {
public:
    // None of the three arguments is used, so no dialog event is ever raised: code that expects
    // its handlers to run before this returns sees only the -1.
    int RunModal(const res::DialogTemplate&, platform::DialogEvents&, platform::DialogHandle) override { return -1; }
    void EndModal(platform::DialogHandle, int) override { }
    void SetText(platform::DialogHandle, int, const std::string&) override { }
    // Nothing given to SetText is kept, so this gives an empty string even right after a SetText
    // on the same control; GetCheck and IsEnabled likewise answer 0 and false whatever was set.
    std::string GetText(platform::DialogHandle, int) override { return {}; }
    void SetCheck(platform::DialogHandle, int, int) override { }
    int GetCheck(platform::DialogHandle, int) override { return 0; }
    void SetEnabled(platform::DialogHandle, int, bool) override { }
    bool IsEnabled(platform::DialogHandle, int) override { return false; }
    void SetReadOnly(platform::DialogHandle, int, bool) override { }
    void SetFocus(platform::DialogHandle, int) override { }
    void Invalidate(platform::DialogHandle, bool) override { }
    void SetSpinRange(platform::DialogHandle, int, int, int) override { }
    void SetSpinPos(platform::DialogHandle, int, int) override { }
    void AppendSystemMenu(platform::DialogHandle, unsigned, const std::string&) override { }
    void SetIcon(platform::DialogHandle, int) override { }
    void EnableToolTips(platform::DialogHandle, bool) override { }
    // Returns at once without waiting for input; the flags are ignored, so the answer is 1
    // whichever buttons were asked for.
    int ShowMessageBox(platform::DialogHandle, const std::string& text, const std::string& caption, unsigned) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return 1; // IDOK
    }
    std::optional<std::string> RunFileDialog(platform::DialogHandle, const platform::FileDialogRequest&) override
    {
        return std::nullopt;
    }
    void SetCursor(platform::CursorKind) override { }
    std::string ModuleName() override { return "polyquill"; }
};

} // namespace

platform::Backend& platform::NoWindowBackend()
{
    // Built on the first call and shared by every caller; as the class has no fields, one dialog's
    // calls cannot affect another's.
    static NoWindow backend;
    return backend;
}
