/*
 * Queues a test's steps and plays them from a timer, so they run inside the modal loop of the
 * dialog under test. The builder methods only append waits and actions; nothing touches a widget
 * until Begin starts the timer and Notify takes steps from the front. Finish must follow the modal
 * call, to stop the timer and judge what is left. A failure text, once set, turns later ticks into
 * cleaning up.
 */
#include "UiScript.h"

#include "platform/wx/WxTesting.h"

#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>

namespace {
// Allowed for each wait, counted from the end of the step before it, not for the whole script.
constexpr auto kDeadline = std::chrono::seconds(15);
constexpr int kTickMs = 10;
} // namespace

wxWindow* ControlOf(int templateId, int controlId)
{
    wxDialog* dialog = pqwx::FindOpenDialog(templateId);
    return dialog ? pqwx::FindControl(dialog, controlId) : nullptr;
}

void PointAt(wxWindow* window)
{
    const wxRect r = window->GetScreenRect();
    wxUIActionSimulator().MouseMove(r.x + r.width / 2, r.y + r.height / 2);
}

// Crops the root window, so whatever overlaps the window is in the picture too. A 400x300 window
// at 10,20 gives "400x300+10+20". The call blocks until import has finished, so the dialog may be
// ended right after it.
bool Capture(wxWindow* window, const std::string& file)
{
    const wxRect r = window->GetScreenRect();
    const std::string command = "import -window root -crop " + std::to_string(r.width) + "x" +
                                std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) +
                                " +repage '" + file + "'";
    return std::system(command.c_str()) == 0;
}

UiScript& UiScript::Wait(std::string what, std::function<bool()> until)
{
    m_steps.push_back({std::move(what), std::move(until), {}});
    return *this;
}

UiScript& UiScript::Do(std::function<void()> action)
{
    m_steps.push_back({"action", {}, std::move(action)});
    return *this;
}

UiScript& UiScript::WaitDialog(int templateId)
{
    return Wait("dialog " + std::to_string(templateId) + " shown", [templateId] {
        wxDialog* dialog = pqwx::FindOpenDialog(templateId);
        return dialog && dialog->IsShownOnScreen() && pqwx::IsPainted(dialog);
    });
}

UiScript& UiScript::WaitClosed(int templateId)
{
    return Wait("dialog " + std::to_string(templateId) + " closed", [templateId] { return !pqwx::IsOpen(templateId); });
}

// The pointer goes there first and the press follows once GTK has seen it
// arrive, as a hand would do it.
UiScript& UiScript::Click(int templateId, int controlId)
{
    const std::string name = std::to_string(templateId) + "/" + std::to_string(controlId);
    Wait("control " + name + " on screen", [=] {
        wxWindow* w = ControlOf(templateId, controlId);
        return w && w->IsShownOnScreen();
    });
    // Runs in the same tick in which the wait above held, so the control is still there to point
    // at.
    Do([=] { PointAt(ControlOf(templateId, controlId)); });
    Wait("pointer on " + name, [=] {
        wxWindow* w = ControlOf(templateId, controlId);
        return w && w->GetScreenRect().Contains(wxGetMousePosition());
    });
    return Do([] { wxUIActionSimulator().MouseClick(); });
}

UiScript& UiScript::RightClick(int templateId, int controlId)
{
    Click(templateId, controlId);
    // Relies on Click adding its press last: only that step is swapped, and the waits and pointer
    // move stay.
    m_steps.back().action = [] { wxUIActionSimulator().MouseClick(wxMOUSE_BTN_RIGHT); };
    return *this;
}

UiScript& UiScript::Key(int keyCode)
{
    return Do([keyCode] { wxUIActionSimulator().Char(keyCode); });
}

UiScript& UiScript::Type(const std::string& text)
{
    return Do([text] { wxUIActionSimulator().Text(text.c_str()); });
}

UiScript& UiScript::ClickAndClear(int templateId, int editId)
{
    Click(templateId, editId);
    Wait("focus in " + std::to_string(editId), [=] { return wxWindow::FindFocus() == ControlOf(templateId, editId); });
    // Puts the caret behind the text, so that each backspace has a character to delete.
    Key(WXK_END);
    Do([=] {
        // Counted once before any key is sent, as the edit handles the keys only after this step
        // returns.
        const std::size_t length = static_cast<wxTextCtrl*>(ControlOf(templateId, editId))->GetValue().length();
        wxUIActionSimulator keys;
        for (std::size_t i = 0; i < length; ++i)
            keys.Char(WXK_BACK);
    });
    return Wait("edit " + std::to_string(editId) + " cleared", [=] {
        auto* edit = static_cast<wxTextCtrl*>(ControlOf(templateId, editId));
        return edit && edit->IsEmpty();
    });
}

void UiScript::Begin()
{
    m_since = std::chrono::steady_clock::now();
    Start(kTickMs);
}

// One action per tick, so the input it caused is handled before the next step.
void UiScript::Notify()
{
    // After a failure every dialog that still comes up is cancelled at once,
    // so the test ends instead of waiting for a hand that never comes.
    if (!m_failure.empty()) {
        // Runs again on each tick after a failure, so it must bear repetition.
        if (m_cleanUp)
            m_cleanUp();
        pqwx::CancelOpenDialogs();
        return;
    }
    while (!m_steps.empty()) {
        Step& step = m_steps.front();
        if (step.action) {
            auto action = std::move(step.action);
            // Taken off the queue before it runs: if the action enters a loop that ticks again,
            // Notify finds the next step and not this one twice.
            m_steps.pop_front();
            m_since = std::chrono::steady_clock::now();
            action();
            return;
        }
        if (!step.until()) {
            if (std::chrono::steady_clock::now() - m_since < kDeadline)
                return;
            // Built before the clear, which destroys the step. The emptied queue makes Done()
            // true, so a test has to check Failure() as well.
            m_failure = "timed out waiting for " + step.what;
            m_steps.clear();
            pqwx::CancelOpenDialogs();
            return;
        }
        // A wait that holds costs no tick: the loop goes straight on to the next step.
        m_steps.pop_front();
        m_since = std::chrono::steady_clock::now();
    }
    Stop();
}

void UiScript::Finish()
{
    Stop();
    while (!m_steps.empty() && m_failure.empty()) {
        Step& step = m_steps.front();
        // An action left over is a failure, as its dialog is gone. It is tested first because its
        // until is empty and calling it would throw.
        if (step.action || !step.until())
            m_failure = "dialog ended before " + step.what;
        m_steps.pop_front();
    }
}
