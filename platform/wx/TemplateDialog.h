// A wxDialog built from a res:: template: every control at its place in
// dialog units, and the user's input turned into DialogEvents calls.
#pragma once

#include "platform/Backend.h"
#include "platform/DialogRules.h"

#include <wx/dialog.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class wxMenu;

namespace pqwx {

struct Control {
    const res::ControlTemplate* tpl = nullptr;
    wxWindow* window = nullptr;
    int lower = 0, upper = 100, position = 0; // up-down only
    std::optional<std::size_t> buddy;         // up-down: template index of its edit
    std::optional<std::string> wholeCaption;  // a group box shown shortened
};

struct MenuEntry {
    unsigned commandId; // 0: separator
    std::string text;
};

class TemplateDialog final : public wxDialog {
public:
    TemplateDialog(wxWindow* owner, const res::DialogTemplate& tpl, platform::DialogEvents& events);
    ~TemplateDialog() override;

    const res::DialogTemplate& Template() const { return m_tpl; }
    // Null (and nothing done) for an id the template does not have.
    Control* Find(int id);
    Control* At(std::size_t index);

    // Calls into the dialog class; an EndModal asked for meanwhile takes
    // effect once the outermost call has returned.
    template <class F>
    auto Deliver(F&& call)
    {
        struct Depth {
            TemplateDialog& d;
            explicit Depth(TemplateDialog& dialog) : d(dialog) { ++d.m_depth; }
            ~Depth()
            {
                if (--d.m_depth == 0)
                    d.FinishIfEnded();
            }
        } depth(*this);
        return call();
    }

    int Run(bool focusFirstTabStop);
    void RequestEnd(int result);
    bool Ended() const { return m_ended; }
    int Result() const { return m_result; }
    // Shown with its first focus given, and painted.
    bool Ready() const { return m_shown && m_painted; }

    void FocusControl(wxWindow* window);
    void SetSpinRange(Control& spin, int lower, int upper);
    void SetSpinPos(Control& spin, int position);
    void AppendMenuEntry(unsigned commandId, const std::string& text) { m_menu.push_back({commandId, text}); }
    const std::vector<MenuEntry>& MenuEntries() const { return m_menu; }
    void EnableTips(bool enable);

private:
    void Build();
    wxWindow* Create(const res::ControlTemplate& c, const wxRect& rect);
    wxRect RectOf(const res::ControlTemplate& c) const;
    void Bind(Control& control, std::size_t index);
    void PlaceUpDown(Control& spin);
    void FitText(Control& control);
    void Command(int id);
    void SysCommand(unsigned commandId);
    void SelectRadio(std::size_t index);
    void Step(Control& spin, int direction);
    void MoveSpin(Control& spin, int position);
    std::optional<std::size_t> FocusedIndex() const;
    platform::rules::EnabledAt EnabledAt() const;
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void RefreshTip(Control& control);
    void FinishIfEnded();
    bool HasSysMenu() const;

    const res::DialogTemplate& m_tpl;
    platform::DialogEvents& m_events;
    std::vector<Control> m_controls;
    std::vector<MenuEntry> m_menu;
    wxWindow* m_pendingFocus = nullptr;
    int m_depth = 0;
    bool m_shown = false;
    bool m_ended = false;
    bool m_painted = false;
    bool m_tips = false;
    int m_result = 0;
};

// Every dialog that is running, innermost last.
const std::vector<TemplateDialog*>& OpenDialogs();

} // namespace pqwx
