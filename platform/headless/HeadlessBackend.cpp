// Controls in memory, built from the templates; a test's script plays the user.
#include "platform/headless/Headless.h"

#include "platform/DialogRules.h"

#include <algorithm>
#include <deque>
#include <map>

namespace headless {

namespace {
using namespace platform::codes;
} // namespace

// The live state of one control, beside its unchanging template. The buddy is an index into
// Window::controls and not a pointer, because that vector can move its elements while
// BuildControls fills it.
struct Control {
    const res::ControlTemplate* tpl = nullptr;
    std::string text;
    int check = 0;
    bool enabled = true;
    bool readOnly = false;
    int lower = 0, upper = 100, position = 0;
    std::optional<std::size_t> buddy; // of an up-down
};

// One run of a dialog. It lives on RunModal's stack, and its address is the DialogHandle given to
// the dialog, so a handle is good just until that RunModal returns. Once ended is set, result
// stays fixed and the script's steps are refused.
struct Window {
    const res::DialogTemplate* tpl = nullptr;
    platform::DialogEvents* events = nullptr;
    Window* owner = nullptr;
    std::string caption;
    std::vector<Control> controls;
    int focus = 0;
    bool ended = false;
    int result = 0;
    bool toolTips = false;
    std::vector<MenuItem> sysMenu;
    int invalidations = 0;
    int icon = 0;
    bool iconic = false;
};

namespace {

struct State {
    std::map<int, std::deque<Script>> scripts;
    std::deque<int> messageAnswers;
    // An empty optional in the queue is an answer, Cancel; an empty queue means that the test gave
    // no answer.
    std::deque<std::optional<std::string>> fileAnswers;
    std::vector<MessageBoxRecord> messageBoxes;
    std::vector<FileDialogRecord> fileDialogs;
    std::vector<platform::CursorKind> cursors;
    std::vector<std::string> events;
    std::vector<std::string> errors;
    std::string moduleName = "polyquill";
};

State& S()
{
    static State state;
    return state;
}

void Error(std::string text)
{
    S().errors.push_back(std::move(text));
}

void Event(std::string text)
{
    S().events.push_back(std::move(text));
}

Window& W(platform::DialogHandle handle)
{
    return *static_cast<Window*>(handle);
}

int TemplateIdOf(const Window* window)
{
    return window ? window->tpl->id : 0;
}

// Gives the first control with this id and notes an error when there is none, so an unknown id
// shows up in Errors() even where the caller carries on with a default. Of several controls that
// share an id, the later ones cannot be reached this way.
Control* Find(Window& window, int id)
{
    for (Control& control : window.controls)
        if (control.tpl->id == id)
            return &control;
    Error("dialog " + std::to_string(window.tpl->id) + " has no control " + std::to_string(id));
    return nullptr;
}

bool Has(const Control& control, std::uint32_t bits)
{
    return (control.tpl->styles & bits) != 0;
}

// The returned predicate holds a reference to the window and reads the enabled flags when asked,
// so it sees later changes and must not outlive the window.
platform::rules::EnabledAt EnabledIn(const Window& window)
{
    return [&window](std::size_t index) { return window.controls[index].enabled; };
}

std::optional<std::size_t> FocusedIndex(const Window& window)
{
    for (std::size_t i = 0; i < window.controls.size(); ++i)
        if (window.controls[i].tpl->id == window.focus)
            return i;
    return std::nullopt;
}

// Takes the position as already clamped and copies it to the buddy as text. When BuddyText gives
// nothing, the buddy keeps the text it had.
void MoveSpin(Window& window, Control& spin, int position)
{
    spin.position = position;
    if (!spin.buddy)
        return;
    if (std::optional<std::string> text = platform::rules::BuddyText(*spin.tpl, position))
        window.controls[*spin.buddy].text = std::move(*text);
}

void BuildControls(Window& window)
{
    for (const res::ControlTemplate& tpl : window.tpl->controls) {
        Control control;
        control.tpl = &tpl;
        control.text = tpl.text;
        control.enabled = !(tpl.styles & res::style::Disabled);
        control.readOnly = (tpl.styles & res::style::ReadOnly) != 0;
        // The size before push_back is the index of the control being built.
        control.buddy = platform::rules::BuddyOf(*window.tpl, window.controls.size());
        window.controls.push_back(control);
    }
}

int FirstTabStop(const Window& window)
{
    const std::optional<std::size_t> first = platform::rules::FirstTabStop(*window.tpl, EnabledIn(window));
    return first ? window.controls[*first].tpl->id : 0;
}

// i is an index, not an id. With a group at 4, 5 and 6, choosing 5 leaves the checks 0, 1, 0;
// radio buttons outside the group keep theirs.
void SelectRadio(Window& window, std::size_t i)
{
    for (const std::size_t k : platform::rules::RadioGroup(*window.tpl, i))
        window.controls[k].check = k == i ? 1 : 0;
}

class HeadlessBackend final : public platform::Backend {
public:
    // Plays a whole modal run inside this call: build, initialise, script, destroy. The dialog may
    // end itself during OnBackendInit; the script is then not played and stays in the queue, where
    // PendingScripts counts it. The window still exists when OnBackendDestroy is called, whereas
    // on Windows it is gone by then.
    int RunModal(const res::DialogTemplate& tpl, platform::DialogEvents& events, platform::DialogHandle owner) override
    {
        Window window;
        window.tpl = &tpl;
        window.events = &events;
        window.owner = static_cast<Window*>(owner);
        window.caption = tpl.caption;
        BuildControls(window);
        const std::string id = std::to_string(tpl.id);
        Event("open " + id);
        // True asks the backend to choose the first focus; false means that the dialog has set one
        // itself, which must not be overwritten.
        if (events.OnBackendInit(&window))
            window.focus = FirstTabStop(window);
        if (!window.ended)
            PlayScript(window);
        events.OnBackendDestroy();
        Event("close " + id + " " + std::to_string(window.result));
        return window.result;
    }

    // The first result wins. A later call, for instance from a handler still running after the
    // dialog ended, changes nothing.
    void EndModal(platform::DialogHandle dialog, int result) override
    {
        Window& window = W(dialog);
        if (!window.ended) {
            window.ended = true;
            window.result = result;
        }
    }

    // Sets the text as code does, not as a user: read-only, disabled and digits-only edits take it
    // whole. Just the dialog's own caption leaves an event.
    void SetText(platform::DialogHandle dialog, int controlId, const std::string& text) override
    {
        Window& window = W(dialog);
        if (controlId == platform::kSelf) {
            window.caption = text;
            Event("caption " + std::to_string(window.tpl->id) + " " + text);
        } else if (Control* control = Find(window, controlId)) {
            control->text = text;
        }
    }

    std::string GetText(platform::DialogHandle dialog, int controlId) override
    {
        Window& window = W(dialog);
        if (controlId == platform::kSelf)
            return window.caption;
        const Control* control = Find(window, controlId);
        return control ? control->text : std::string();
    }

    // Writes this one control; unlike a click, it clears no other radio button of the group.
    void SetCheck(platform::DialogHandle dialog, int controlId, int state) override
    {
        if (Control* control = Find(W(dialog), controlId))
            control->check = state;
    }

    int GetCheck(platform::DialogHandle dialog, int controlId) override
    {
        const Control* control = Find(W(dialog), controlId);
        return control ? control->check : 0;
    }

    void SetEnabled(platform::DialogHandle dialog, int controlId, bool enabled) override
    {
        if (Control* control = Find(W(dialog), controlId))
            control->enabled = enabled;
    }

    bool IsEnabled(platform::DialogHandle dialog, int controlId) override
    {
        if (controlId == platform::kSelf)
            return true;
        const Control* control = Find(W(dialog), controlId);
        return control && control->enabled;
    }

    void SetReadOnly(platform::DialogHandle dialog, int controlId, bool readOnly) override
    {
        if (Control* control = Find(W(dialog), controlId))
            control->readOnly = readOnly;
    }

    void SetFocus(platform::DialogHandle dialog, int controlId) override
    {
        Window& window = W(dialog);
        if (controlId == platform::kSelf || Find(window, controlId))
            window.focus = controlId;
    }

    void Invalidate(platform::DialogHandle dialog, bool erase) override
    {
        Window& window = W(dialog);
        ++window.invalidations;
        Event("invalidate " + std::to_string(window.tpl->id) + (erase ? " erase" : ""));
    }

    void SetSpinRange(platform::DialogHandle dialog, int controlId, int lower, int upper) override
    {
        if (Control* control = Find(W(dialog), controlId)) {
            control->lower = lower;
            control->upper = upper;
        }
    }

    // The range in force at this moment limits the position, so SetSpinRange has to come first
    // when the position lies outside the old range.
    void SetSpinPos(platform::DialogHandle dialog, int controlId, int position) override
    {
        Window& window = W(dialog);
        if (Control* control = Find(window, controlId))
            MoveSpin(window, *control, platform::rules::ClampSpin(position, control->lower, control->upper));
    }

    void AppendSystemMenu(platform::DialogHandle dialog, unsigned commandId, const std::string& text) override
    {
        W(dialog).sysMenu.push_back({commandId, text});
    }

    void SetIcon(platform::DialogHandle dialog, int iconId) override { W(dialog).icon = iconId; }

    void EnableToolTips(platform::DialogHandle dialog, bool enable) override { W(dialog).toolTips = enable; }

    bool IsIconic(platform::DialogHandle dialog) override { return W(dialog).iconic; }

    void PaintIcon(platform::DialogHandle dialog, int iconId) override
    {
        Event("paint icon " + std::to_string(iconId) + " on " + std::to_string(W(dialog).tpl->id));
    }

    // Records the box before looking for an answer, so the test sees an unanswered one too. With
    // no answer queued it returns OK. A Cancel answer to a box of another type than OK/Cancel
    // notes an error but is still returned.
    int ShowMessageBox(platform::DialogHandle owner, const std::string& text, const std::string& caption,
                       unsigned style) override
    {
        S().messageBoxes.push_back({TemplateIdOf(static_cast<Window*>(owner)), text, caption, style});
        Event("message " + caption + ": " + text);
        if (S().messageAnswers.empty())
            return kIdOk;
        const int answer = S().messageAnswers.front();
        S().messageAnswers.pop_front();
        if (answer == kIdCancel && (style & kMbTypeMask) != kMbOkCancel)
            Error("message box \"" + caption + "\" has no Cancel button");
        return answer;
    }

    // A missing answer acts as Cancel for the dialog but also notes an error, so that a forgotten
    // answer does not pass for a chosen one.
    std::optional<std::string> RunFileDialog(platform::DialogHandle owner,
                                             const platform::FileDialogRequest& request) override
    {
        S().fileDialogs.push_back({TemplateIdOf(static_cast<Window*>(owner)), request});
        Event(request.open ? "file open" : "file save");
        if (S().fileAnswers.empty()) {
            Error("file dialog without an answer");
            return std::nullopt;
        }
        std::optional<std::string> answer = S().fileAnswers.front();
        S().fileAnswers.pop_front();
        return answer;
    }

    void SetCursor(platform::CursorKind cursor) override
    {
        S().cursors.push_back(cursor);
        Event(cursor == platform::CursorKind::Wait ? "cursor wait" : "cursor arrow");
    }

    std::string ModuleName() override { return S().moduleName; }

private:
    static void PlayScript(Window& window)
    {
        std::deque<Script>& queue = S().scripts[window.tpl->id];
        const std::string id = std::to_string(window.tpl->id);
        if (queue.empty()) {
            Error("dialog " + id + " ran without a script");
        } else {
            // Taken off the queue before it runs, so that a script which opens the same dialog
            // again plays the next script and not itself.
            Script script = std::move(queue.front());
            queue.pop_front();
            RunningDialog user(window);
            script(user);
            if (!window.ended)
                Error("dialog " + id + " still open after its script");
        }
        // Ends the run directly, not through OnBackendCommand, so the dialog's own Cancel handling
        // does not run and cannot keep the dialog open.
        if (!window.ended) {
            window.ended = true;
            window.result = kIdCancel;
        }
    }
};

// Steps on a closed dialog are a fault of the test, never silently ignored.
bool Usable(const Window& window, const char* step)
{
    if (window.ended)
        Error(std::string(step) + " on closed dialog " + std::to_string(window.tpl->id));
    return !window.ended;
}

// Pointer arithmetic: the control must be an element of this window's vector, as Find gives it,
// and not a copy.
std::size_t IndexOf(const Window& window, const Control& control)
{
    return static_cast<std::size_t>(&control - window.controls.data());
}

std::optional<std::string> TipOf(const Window& window, int id)
{
    if (!window.toolTips || window.ended)
        return std::nullopt;
    const char* text = res::FindString(window.events->OnBackendToolTip(id));
    if (!text)
        return std::nullopt;
    return std::string(text);
}

} // namespace

// Changes the state first and delivers the command after, so that the handler reads the new check
// through GetCheck. The focus moves before the command too, so a handler that sets it elsewhere
// has the last word. True says that the click was delivered, even when the handler has closed the
// dialog.
bool RunningDialog::Click(int id)
{
    if (!Usable(m_window, "click"))
        return false;
    Control* control = Find(m_window, id);
    if (!control || !control->enabled)
        return false;
    const res::ControlKind kind = control->tpl->kind;
    const bool autoControl = Has(*control, res::style::Auto);
    // A check box or radio button without the Auto style keeps its check and leaves the change to
    // the handler, but its click is still delivered. Kinds that are neither of these nor push
    // buttons, such as an edit, refuse the click.
    if (kind == res::ControlKind::CheckBox && autoControl)
        control->check = control->check ? 0 : 1;
    else if (kind == res::ControlKind::RadioButton && autoControl)
        SelectRadio(m_window, IndexOf(m_window, *control));
    else if (!platform::rules::IsPushButton(*control->tpl) && kind != res::ControlKind::CheckBox &&
             kind != res::ControlKind::RadioButton)
        return false;
    m_window.focus = id;
    m_window.events->OnBackendCommand(id);
    return true;
}

// Puts the filtered text in place even when it returns false: "12a" in a digits-only edit leaves
// "12", and 2 characters of 3 count as failure. No command reaches the dialog, so its handlers
// meet the text when they next read it.
bool RunningDialog::Type(int id, const std::string& text)
{
    if (!Usable(m_window, "type"))
        return false;
    Control* control = Find(m_window, id);
    if (!control || control->tpl->kind != res::ControlKind::Edit || !control->enabled || control->readOnly)
        return false;
    m_window.focus = id;
    std::string typed;
    for (char c : text)
        if (!Has(*control, res::style::Number) || (c >= '0' && c <= '9'))
            typed += c;
    control->text = typed;
    return typed.size() == text.size();
}

void RunningDialog::Enter()
{
    if (!Usable(m_window, "enter"))
        return;
    const std::optional<int> target =
        platform::rules::EnterCommand(*m_window.tpl, FocusedIndex(m_window), EnabledIn(m_window));
    if (target)
        m_window.events->OnBackendCommand(*target);
}

// Sends Cancel whether or not the dialog has a Cancel button or a system menu; Close needs the
// system menu.
void RunningDialog::Escape()
{
    if (Usable(m_window, "escape"))
        m_window.events->OnBackendCommand(kIdCancel);
}

bool RunningDialog::Close()
{
    if (!Usable(m_window, "close") || !(m_window.tpl->styles & res::dialog_style::SysMenu))
        return false;
    m_window.events->OnBackendCommand(kIdCancel);
    return true;
}

bool RunningDialog::SysCommand(unsigned commandId)
{
    if (!Usable(m_window, "system command") || !(m_window.tpl->styles & res::dialog_style::SysMenu))
        return false;
    const bool listed =
        commandId == kScClose || std::any_of(m_window.sysMenu.begin(), m_window.sysMenu.end(),
                                             [&](const MenuItem& i) { return i.commandId == commandId; });
    if (!listed)
        return false;
    // The dialog sees the command first. Just an unhandled Close turns into Cancel; another
    // unhandled command has no further effect, yet the step still returns true because the entry
    // was there to choose.
    if (!m_window.events->OnBackendSysCommand(commandId) && commandId == kScClose)
        m_window.events->OnBackendCommand(kIdCancel);
    return true;
}

bool RunningDialog::Spin(int id, int steps)
{
    if (!Usable(m_window, "spin"))
        return false;
    Control* spin = Find(m_window, id);
    if (!spin || spin->tpl->kind != res::ControlKind::UpDown || !spin->enabled)
        return false;
    // The buddy's text goes in beside the stored position, because a user may have typed a number
    // since the last step. StepSpin has finished with it before MoveSpin overwrites the same
    // string.
    const std::string* buddyText = spin->buddy ? &m_window.controls[*spin->buddy].text : nullptr;
    MoveSpin(m_window, *spin, platform::rules::StepSpin(spin->position, buddyText, spin->lower, spin->upper, steps));
    return true;
}

void RunningDialog::SetIconic(bool iconic)
{
    if (Usable(m_window, "minimise"))
        m_window.iconic = iconic;
}

bool RunningDialog::Paint()
{
    return Usable(m_window, "paint") && m_window.events->OnBackendPaint();
}

int RunningDialog::DragIcon()
{
    return Usable(m_window, "drag icon") ? m_window.events->OnBackendQueryDragIcon() : 0;
}

bool RunningDialog::IsOpen() const
{
    return !m_window.ended;
}
int RunningDialog::TemplateId() const
{
    return m_window.tpl->id;
}
int RunningDialog::OwnerTemplateId() const
{
    return TemplateIdOf(m_window.owner);
}
std::string RunningDialog::Caption() const
{
    return m_window.caption;
}

std::string RunningDialog::Text(int id) const
{
    const Control* control = Find(m_window, id);
    return control ? control->text : std::string();
}

// Gives -1 for an unknown control, so that it cannot be mistaken for an unchecked one; the
// backend's GetCheck gives 0 there.
int RunningDialog::Check(int id) const
{
    const Control* control = Find(m_window, id);
    return control ? control->check : -1;
}

bool RunningDialog::Enabled(int id) const
{
    const Control* control = Find(m_window, id);
    return control && control->enabled;
}

bool RunningDialog::ReadOnly(int id) const
{
    const Control* control = Find(m_window, id);
    return control && control->readOnly;
}

int RunningDialog::Focus() const
{
    return m_window.focus;
}

int RunningDialog::SpinPos(int id) const
{
    const Control* control = Find(m_window, id);
    return control ? control->position : -1;
}

std::pair<int, int> RunningDialog::SpinRange(int id) const
{
    const Control* control = Find(m_window, id);
    return control ? std::pair{control->lower, control->upper} : std::pair{-1, -1};
}

// Find is called for the error it notes on an unknown id; TipOf alone would pass such an id on to
// the dialog.
std::optional<std::string> RunningDialog::ToolTip(int id) const
{
    return Find(m_window, id) ? TipOf(m_window, id) : std::nullopt;
}

std::optional<std::string> RunningDialog::ToolTipAt(std::size_t index) const
{
    if (index >= m_window.controls.size()) {
        Error("tool tip of control index " + std::to_string(index) + " outside the template");
        return std::nullopt;
    }
    return TipOf(m_window, m_window.controls[index].tpl->id);
}

std::vector<int> RunningDialog::TabStops() const
{
    std::vector<int> ids;
    for (const std::size_t i : platform::rules::TabStops(*m_window.tpl, EnabledIn(m_window)))
        ids.push_back(m_window.controls[i].tpl->id);
    return ids;
}

std::vector<MenuItem> RunningDialog::SystemMenu() const
{
    return m_window.sysMenu;
}
int RunningDialog::Invalidations() const
{
    return m_window.invalidations;
}
int RunningDialog::Icon() const
{
    return m_window.icon;
}

void OnDialog(int templateId, Script script)
{
    S().scripts[templateId].push_back(std::move(script));
}

void AnswerMessageBox(int answer)
{
    S().messageAnswers.push_back(answer);
}
void AnswerFileDialog(std::optional<std::string> path)
{
    S().fileAnswers.push_back(std::move(path));
}
const std::vector<MessageBoxRecord>& MessageBoxes()
{
    return S().messageBoxes;
}
const std::vector<FileDialogRecord>& FileDialogs()
{
    return S().fileDialogs;
}
const std::vector<platform::CursorKind>& Cursors()
{
    return S().cursors;
}
// The reference shows later entries as they come, so a test can keep it across steps; after Reset
// it refers to an empty list.
const std::vector<std::string>& Events()
{
    return S().events;
}
const std::vector<std::string>& Errors()
{
    return S().errors;
}

// PlayScript looks scripts up with operator[], which leaves empty queues behind, so the queue
// sizes are added up and the size of the map tells nothing.
std::size_t PendingScripts()
{
    std::size_t count = 0;
    for (const auto& [id, queue] : S().scripts)
        count += queue.size();
    return count;
}

std::size_t PendingAnswers()
{
    return S().messageAnswers.size() + S().fileAnswers.size();
}
void SetModuleName(std::string name)
{
    S().moduleName = std::move(name);
}
// Also puts the module name back to its default, so a test that needs another one sets it after
// this call.
void Reset()
{
    S() = State{};
}

} // namespace headless

// Defines the same function as the Win32 backend, so a program links one or the other. What the
// tests set and read lives in State and not in this object, which is why Reset can leave it alone.
platform::Backend& platform::GetBackend()
{
    static headless::HeadlessBackend backend;
    return backend;
}
