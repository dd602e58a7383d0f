// A user at the real widgets: steps that wait for what they expect (polled,
// with a deadline) and act through the X server's input, while the dialogs
// under test run their own modal loops.
#pragma once

#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <string>
#include <deque>

class wxDialog;
class wxWindow;

class UiScript final : public wxTimer {
public:
    UiScript& Wait(std::string what, std::function<bool()> until);
    UiScript& Do(std::function<void()> action);
    // Waits until the dialog of that template is open and painted.
    UiScript& WaitDialog(int templateId);
    UiScript& WaitClosed(int templateId);
    UiScript& Click(int templateId, int controlId);
    UiScript& RightClick(int templateId, int controlId);
    UiScript& Key(int keyCode);
    UiScript& Type(const std::string& text);
    // Clicks into an edit and deletes its text with the keyboard.
    UiScript& ClickAndClear(int templateId, int editId);

    // What closes the desktop's own dialogs after a failure; the program's
    // dialogs are cancelled anyway.
    void OnFailure(std::function<void()> cleanUp) { m_cleanUp = std::move(cleanUp); }
    // Runs the steps from the event loop of whatever dialog runs.
    void Begin();
    // After the dialog has ended: the waits left must hold at once.
    void Finish();
    bool Done() const { return m_steps.empty(); }
    // Empty unless a step timed out; then every dialog has been cancelled.
    const std::string& Failure() const { return m_failure; }

    void Notify() override;

private:
    struct Step {
        std::string what;
        std::function<bool()> until;  // a wait
        std::function<void()> action; // else an action
    };
    std::deque<Step> m_steps;
    std::chrono::steady_clock::time_point m_since;
    std::string m_failure;
    std::function<void()> m_cleanUp;
};

// The widget of a running dialog's control; null when not open.
wxWindow* ControlOf(int templateId, int controlId);
// Moves the pointer onto the window's middle through the X server.
void PointAt(wxWindow* window);
// The window as the X server shows it, as a PNG file (ImageMagick's import).
bool Capture(wxWindow* window, const std::string& file);
