// The headless implementation's controls for tests: scripts that play the
// user while a dialog is modal, queued answers for the platform's own
// dialogs, and records of everything shown.
#pragma once

#include "platform/Backend.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace headless {

struct Window;

struct MenuItem {
    unsigned commandId; // 0 for a separator
    std::string text;
};

// The user's hands and eyes on one running dialog. Steps act as a user can:
// a disabled control does not respond, a read-only edit takes no typing.
class RunningDialog {
public:
    explicit RunningDialog(Window& window) : m_window(window) { }

    // Presses a button or toggles a check box or radio button as the real
    // control does, then delivers the click. False when it could not be done.
    bool Click(int id);
    // Replaces an edit's text as typed keys would; a digits-only edit drops
    // every other key. False when not all of the text went in.
    bool Type(int id, const std::string& text);
    void Enter();
    void Escape();
    // The close box: only where there is a system menu.
    bool Close();
    // A system menu command; false when the menu has no such entry.
    bool SysCommand(unsigned commandId);
    // The arrows of an up-down control: steps of +1 or -1.
    bool Spin(int id, int steps);
    // Minimises or restores the dialog.
    void SetIconic(bool iconic);
    // Asks the dialog to paint: true when it painted itself (a painted icon
    // shows in Events() as "paint icon <icon id> on <template id>").
    bool Paint();
    // The icon the dialog gives while dragged minimised; 0 for none.
    int DragIcon();

    bool IsOpen() const;
    int TemplateId() const;
    int OwnerTemplateId() const; // 0 without owner
    std::string Caption() const;
    std::string Text(int id) const;
    int Check(int id) const;
    bool Enabled(int id) const;
    bool ReadOnly(int id) const;
    int Focus() const; // control id, 0 when nothing has the focus
    int SpinPos(int id) const;
    std::pair<int, int> SpinRange(int id) const;
    // What resting on the control shows; by template index for controls
    // without an id.
    std::optional<std::string> ToolTip(int id) const;
    std::optional<std::string> ToolTipAt(std::size_t index) const;
    std::vector<int> TabStops() const; // the Tab key's order
    std::vector<MenuItem> SystemMenu() const;
    int Invalidations() const;
    int Icon() const;

private:
    Window& m_window;
};

using Script = std::function<void(RunningDialog&)>;

// The next run of that dialog plays this script after its initialisation. A
// dialog still open when its script ends is cancelled and counted an error.
void OnDialog(int templateId, Script script);

// Answers for the next message box (else the first button) and file dialog
// (nothing for Cancel; an unanswered file dialog is an error).
void AnswerMessageBox(int answer);
void AnswerFileDialog(std::optional<std::string> path);

struct MessageBoxRecord {
    int ownerTemplateId; // 0 without owner
    std::string text;
    std::string caption;
    unsigned style;
};

struct FileDialogRecord {
    int ownerTemplateId;
    platform::FileDialogRequest request;
};

const std::vector<MessageBoxRecord>& MessageBoxes();
const std::vector<FileDialogRecord>& FileDialogs();
const std::vector<platform::CursorKind>& Cursors();
// One line per thing that happened, in order: "open 140", "caption 140 wall.pcx",
// "close 140 1", "message PCX Error: ...", "file open", "cursor wait",
// "invalidate 102".
const std::vector<std::string>& Events();
// Misuse found on the way: steps on closed dialogs, unknown controls, missing
// scripts or answers. A passing test leaves it empty.
const std::vector<std::string>& Errors();
// Scripts and answers given but not used.
std::size_t PendingScripts();
std::size_t PendingAnswers();

void SetModuleName(std::string name); // "polyquill" unless set
// Forgets every script, answer and record.
void Reset();

} // namespace headless
