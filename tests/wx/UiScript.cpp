#include "UiScript.h"

#include "platform/wx/WxTesting.h"

#include <wx/dialog.h>
#include <wx/uiaction.h>

namespace {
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
    return Wait("dialog " + std::to_string(templateId) + " closed",
                [templateId] { return pqwx::FindOpenDialog(templateId) == nullptr; });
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

void UiScript::Begin()
{
    m_since = std::chrono::steady_clock::now();
    Start(kTickMs);
}

// One action per tick, so the input it caused is handled before the next step.
void UiScript::Notify()
{
    while (!m_steps.empty()) {
        Step& step = m_steps.front();
        if (step.action) {
            auto action = std::move(step.action);
            m_steps.pop_front();
            m_since = std::chrono::steady_clock::now();
            action();
            return;
        }
        if (!step.until()) {
            if (std::chrono::steady_clock::now() - m_since < kDeadline)
                return;
            m_failure = "timed out waiting for " + step.what;
            m_steps.clear();
            pqwx::CancelOpenDialogs();
            break;
        }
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
        if (step.action || !step.until())
            m_failure = "dialog ended before " + step.what;
        m_steps.pop_front();
    }
}
