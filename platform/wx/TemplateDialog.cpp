#include "platform/wx/TemplateDialog.h"

#include "platform/DialogRules.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/renderer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>

namespace pqwx {

namespace {

namespace s = res::style;
namespace ds = res::dialog_style;
using Kind = res::ControlKind;

using namespace platform::codes;

std::vector<TemplateDialog*>& Running()
{
    static std::vector<TemplateDialog*> dialogs;
    return dialogs;
}

wxString Utf8(const char* text)
{
    return wxString::FromUTF8(text);
}

bool Has(const res::ControlTemplate& c, std::uint32_t bits)
{
    return (c.styles & bits) != 0;
}

long DialogStyle(const res::DialogTemplate& tpl)
{
    long style = 0;
    if (tpl.styles & ds::Caption)
        style |= wxCAPTION;
    if (tpl.styles & ds::SysMenu)
        style |= wxSYSTEM_MENU | wxCLOSE_BOX;
    if (tpl.styles & ds::SystemModal)
        style |= wxSTAY_ON_TOP;
    return style;
}

// The templates name "MS Sans Serif 8", a Windows GUI font; here the
// desktop's own GUI font stands in, at its own size, so every text stays as
// readable as the rest of the desktop and the dialog units grow with it.
wxFont DialogFont()
{
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
}

// A bitmap resource centred at its own size in its frame.
class Picture final : public wxWindow {
public:
    Picture(wxWindow* parent, const wxRect& rect, long style, int imageId)
        : wxWindow(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), style)
    {
        const std::span<const unsigned char> bytes = res::FindBitmap(imageId);
        if (!bytes.empty()) {
            wxMemoryInputStream in(bytes.data(), bytes.size());
            wxImage image(in, wxBITMAP_TYPE_BMP);
            if (image.IsOk())
                m_bitmap = wxBitmap(image);
        }
        wxWindow::Bind(wxEVT_PAINT, &Picture::OnPaint, this);
    }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        if (!m_bitmap.IsOk())
            return;
        const wxSize area = GetClientSize();
        dc.DrawBitmap(m_bitmap, (area.x - m_bitmap.GetWidth()) / 2, (area.y - m_bitmap.GetHeight()) / 2);
    }

    wxBitmap m_bitmap;
};

// A radio button that can be unchecked on its own, which a GTK radio button
// cannot: each one shares a GTK group only with a hidden partner that takes
// the check away. Which buttons exclude each other is the template's rule.
class RadioButton final : public wxRadioButton {
public:
    RadioButton(wxWindow* parent, wxWindowID id, const wxString& text, const wxRect& r)
        : wxRadioButton(),
          m_partner(new wxRadioButton(parent, wxID_ANY, wxString(), r.GetPosition(), r.GetSize(), wxRB_GROUP))
    {
        m_partner->Hide();
        Create(parent, id, text, r.GetPosition(), r.GetSize());
    }

    void SetValue(bool value) override
    {
        if (value)
            wxRadioButton::SetValue(true);
        else
            m_partner->SetValue(true);
    }

private:
    wxRadioButton* m_partner;
};

// The two arrows of an up-down control, drawn with the desktop's button look.
// GTK's own spin button cannot be made as narrow as the templates ask. A
// press steps once, and again and again while it is held.
class UpDownArrows final : public wxWindow {
public:
    UpDownArrows(wxWindow* parent, wxWindowID id, const wxRect& r, std::function<void(int)> step)
        : wxWindow(parent, id, r.GetPosition(), r.GetSize(), wxBORDER_NONE), m_step(std::move(step))
    {
        wxWindow::Bind(wxEVT_PAINT, &UpDownArrows::OnPaint, this);
        wxWindow::Bind(wxEVT_LEFT_DOWN, &UpDownArrows::OnDown, this);
        wxWindow::Bind(wxEVT_LEFT_DCLICK, &UpDownArrows::OnDown, this);
        wxWindow::Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { Release(); });
        wxWindow::Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { Release(); });
        m_repeat.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            m_repeat.Start(kRepeatMs);
            m_step(m_pressed);
        });
    }
    bool AcceptsFocus() const override { return false; }

private:
    static constexpr int kDelayMs = 400;
    static constexpr int kRepeatMs = 60;

    wxRect Half(int direction) const
    {
        const wxSize size = GetClientSize();
        const int top = size.y / 2;
        return direction > 0 ? wxRect(0, 0, size.x, top) : wxRect(0, top, size.x, size.y - top);
    }

    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        for (int direction : {+1, -1}) {
            const wxRect r = Half(direction);
            int flags = IsEnabled() ? 0 : static_cast<int>(wxCONTROL_DISABLED);
            if (m_pressed == direction)
                flags |= static_cast<int>(wxCONTROL_PRESSED);
            wxRendererNative::Get().DrawPushButton(this, dc, r, flags);
            const wxColour ink =
                wxSystemSettings::GetColour(IsEnabled() ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT);
            dc.SetPen(ink);
            dc.SetBrush(ink);
            const int w = std::max(2, std::min(r.width, r.height * 2) / 4);
            const wxPoint c(r.x + r.width / 2, r.y + r.height / 2);
            const int h = w / 2 * direction;
            const wxPoint arrow[] = {
                {c.x - w / 2, c.y + h / 2}, {c.x + w / 2, c.y + h / 2}, {c.x, c.y - h / 2 - direction}};
            dc.DrawPolygon(3, arrow);
        }
    }

    void OnDown(wxMouseEvent& event)
    {
        if (m_pressed)
            return;
        m_pressed = Half(+1).Contains(event.GetPosition()) ? +1 : -1;
        CaptureMouse();
        Refresh();
        m_step(m_pressed);
        m_repeat.StartOnce(kDelayMs);
    }

    void Release()
    {
        m_repeat.Stop();
        if (HasCapture())
            ReleaseMouse();
        m_pressed = 0;
        Refresh();
    }

    std::function<void(int)> m_step;
    wxTimer m_repeat;
    int m_pressed = 0;
};

} // namespace

const std::vector<TemplateDialog*>& OpenDialogs()
{
    return Running();
}

TemplateDialog::TemplateDialog(wxWindow* owner, const res::DialogTemplate& tpl, platform::DialogEvents& events)
    : wxDialog(owner, wxID_ANY, Utf8(tpl.caption), wxDefaultPosition, wxDefaultSize, DialogStyle(tpl)), m_tpl(tpl),
      m_events(events)
{
    SetFont(DialogFont());
    SetClientSize(ConvertDialogToPixels(wxSize(tpl.cx, tpl.cy)));
    Build();
    wxDialog::Bind(wxEVT_CHAR_HOOK, &TemplateDialog::OnCharHook, this);
    wxDialog::Bind(wxEVT_CLOSE_WINDOW, &TemplateDialog::OnClose, this);
    wxDialog::Bind(wxEVT_CONTEXT_MENU, &TemplateDialog::OnContextMenu, this);
    wxDialog::Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
        m_painted = true;
        event.Skip();
    });
}

TemplateDialog::~TemplateDialog()
{
    auto& running = Running();
    running.erase(std::remove(running.begin(), running.end(), this), running.end());
}

wxRect TemplateDialog::RectOf(const res::ControlTemplate& c) const
{
    // Both corners converted, so that controls which touch in the template touch here.
    const wxPoint topLeft = ConvertDialogToPixels(wxPoint(c.x, c.y));
    const wxPoint bottomRight = ConvertDialogToPixels(wxPoint(c.x + c.cx, c.y + c.cy));
    return wxRect(topLeft, bottomRight - wxPoint(1, 1));
}

void TemplateDialog::Build()
{
    m_controls.resize(m_tpl.controls.size());
    // Group boxes first, so they lie beneath what they frame; focusable
    // controls keep the template's order, which is the tab order.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < m_tpl.controls.size(); ++i) {
            const res::ControlTemplate& c = m_tpl.controls[i];
            if ((c.kind == Kind::GroupBox) != (pass == 0))
                continue;
            Control& control = m_controls[i];
            control.tpl = &c;
            control.buddy = platform::rules::BuddyOf(m_tpl, i);
            control.window = Create(c, RectOf(c));
            FitText(control);
            if (Has(c, s::Disabled))
                control.window->Disable();
            if (!Has(c, s::TabStop))
                control.window->DisableFocusFromKeyboard();
            Bind(control, i);
        }
    for (Control& control : m_controls)
        if (control.tpl->kind == Kind::UpDown)
            PlaceUpDown(control);
    for (Control& control : m_controls)
        if (control.tpl->kind == Kind::DefPushButton) {
            static_cast<wxButton*>(control.window)->SetDefault();
            break;
        }
}

wxWindow* TemplateDialog::Create(const res::ControlTemplate& c, const wxRect& r)
{
    const wxWindowID id = c.id == res::IDC_STATIC ? wxID_ANY : c.id;
    const wxString text = Utf8(c.text);
    switch (c.kind) {
    case Kind::PushButton:
    case Kind::DefPushButton:
        return new wxButton(this, id, text, r.GetPosition(), r.GetSize());
    case Kind::Edit: {
        long style = Has(c, s::Border) ? 0 : wxBORDER_NONE;
        if (Has(c, s::ReadOnly))
            style |= wxTE_READONLY;
        if (Has(c, s::Center))
            style |= wxTE_CENTRE;
        return new wxTextCtrl(this, id, text, r.GetPosition(), r.GetSize(), style);
    }
    case Kind::CheckBox:
        return new wxCheckBox(this, id, text, r.GetPosition(), r.GetSize());
    case Kind::RadioButton:
        return new RadioButton(this, id, text, r);
    case Kind::GroupBox:
        return new wxStaticBox(this, id, text, r.GetPosition(), r.GetSize());
    case Kind::Label:
        return new wxStaticText(this, id, text, r.GetPosition(), r.GetSize(),
                                wxST_NO_AUTORESIZE | (Has(c, s::EndEllipsis) ? wxST_ELLIPSIZE_END : 0));
    case Kind::Picture: {
        const long border = Has(c, s::Sunken) ? wxBORDER_SUNKEN : Has(c, s::Border) ? wxBORDER_SIMPLE : wxBORDER_NONE;
        return new Picture(this, r, border, c.imageId);
    }
    case Kind::UpDown: {
        const std::size_t index = static_cast<std::size_t>(&c - m_tpl.controls.data());
        return new UpDownArrows(this, id, r, [this, index](int direction) { Step(m_controls[index], direction); });
    }
    }
    return new wxWindow(this, id, r.GetPosition(), r.GetSize());
}

// The desktop's font is not the one the templates were measured in: a check
// box or radio button whose text would not fit grows to the right instead of
// cutting its text (GTK cannot draw it cut).
void TemplateDialog::FitText(Control& control)
{
    if (control.tpl->kind != Kind::CheckBox && control.tpl->kind != Kind::RadioButton)
        return;
    const wxSize best = control.window->GetBestSize();
    const wxRect r = control.window->GetRect();
    if (best.x > r.width)
        control.window->SetSize(r.x, r.y, best.x, r.height);
}

// An up-down aligned right sits on its buddy's right edge, as high as the
// buddy, and the buddy gives up the width it covers.
void TemplateDialog::PlaceUpDown(Control& spin)
{
    if (!spin.buddy || !Has(*spin.tpl, s::AlignRight))
        return;
    wxWindow* buddy = m_controls[*spin.buddy].window;
    const wxRect b = buddy->GetRect();
    const int width = std::min(spin.window->GetSize().x, b.width / 2);
    buddy->SetSize(b.x, b.y, b.width - width, b.height);
    spin.window->SetSize(b.x + b.width - width, b.y, width, b.height);
}

void TemplateDialog::Bind(Control& control, std::size_t index)
{
    const res::ControlTemplate& c = *control.tpl;
    wxWindow* w = control.window;
    switch (c.kind) {
    case Kind::PushButton:
    case Kind::DefPushButton:
        w->Bind(wxEVT_BUTTON, [this, id = c.id](wxCommandEvent&) { Command(id); });
        break;
    case Kind::CheckBox:
        w->Bind(wxEVT_CHECKBOX, [this, &control](wxCommandEvent&) {
            auto* box = static_cast<wxCheckBox*>(control.window);
            if (!Has(*control.tpl, s::Auto))
                box->SetValue(!box->GetValue()); // a plain check box leaves its state to the program
            Command(control.tpl->id);
        });
        break;
    case Kind::RadioButton:
        w->Bind(wxEVT_RADIOBUTTON, [this, &control, index](wxCommandEvent&) {
            if (Has(*control.tpl, s::Auto))
                SelectRadio(index);
            else
                static_cast<wxRadioButton*>(control.window)->SetValue(false);
            Command(control.tpl->id);
        });
        break;
    case Kind::Edit:
        if (Has(c, s::Number))
            w->Bind(wxEVT_CHAR, [](wxKeyEvent& event) {
                const wxChar key = event.GetUnicodeKey();
                const bool typed = key != WXK_NONE && key >= ' ' && !event.ControlDown() && !event.AltDown();
                if (typed && !(key >= '0' && key <= '9'))
                    wxBell(); // refused, as a digits-only edit does
                else
                    event.Skip();
            });
        break;
    case Kind::UpDown: {
        const auto step = [this, &control](int direction) { Step(control, direction); };
        if (control.buddy && Has(c, s::ArrowKeys))
            m_controls[*control.buddy].window->Bind(wxEVT_KEY_DOWN, [step](wxKeyEvent& event) {
                if (event.GetKeyCode() == WXK_UP)
                    step(+1);
                else if (event.GetKeyCode() == WXK_DOWN)
                    step(-1);
                else
                    event.Skip();
            });
        break;
    }
    default:
        break;
    }
    w->Bind(wxEVT_ENTER_WINDOW, [this, &control](wxMouseEvent& event) {
        RefreshTip(control);
        event.Skip();
    });
}

Control* TemplateDialog::Find(int id)
{
    for (Control& control : m_controls)
        if (control.tpl->id == id)
            return &control;
    return nullptr;
}

std::optional<std::size_t> TemplateDialog::FocusedIndex() const
{
    const wxWindow* focus = wxWindow::FindFocus();
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i].window == focus)
            return i;
    return std::nullopt;
}

platform::rules::EnabledAt TemplateDialog::EnabledAt() const
{
    return [this](std::size_t index) { return m_controls[index].window->IsThisEnabled(); };
}

Control* TemplateDialog::At(std::size_t index)
{
    return index < m_controls.size() ? &m_controls[index] : nullptr;
}

bool TemplateDialog::HasSysMenu() const
{
    return (m_tpl.styles & ds::SysMenu) != 0;
}

void TemplateDialog::Command(int id)
{
    Deliver([&] { m_events.OnBackendCommand(id); });
    // A handler may have changed what the tips say; a disabled control gets
    // no pointer events to ask again by itself.
    if (m_tips && !m_ended)
        EnableTips(true);
}

void TemplateDialog::SysCommand(unsigned commandId)
{
    const bool handled = Deliver([&] { return m_events.OnBackendSysCommand(commandId); });
    if (!handled && commandId == kScClose)
        Command(kIdCancel);
}

void TemplateDialog::SelectRadio(std::size_t index)
{
    for (const std::size_t k : platform::rules::RadioGroup(m_tpl, index))
        static_cast<wxRadioButton*>(m_controls[k].window)->SetValue(k == index);
}

void TemplateDialog::SetSpinRange(Control& spin, int lower, int upper)
{
    spin.lower = lower;
    spin.upper = upper;
}

void TemplateDialog::SetSpinPos(Control& spin, int position)
{
    MoveSpin(spin, platform::rules::ClampSpin(position, spin.lower, spin.upper));
}

void TemplateDialog::Step(Control& spin, int direction)
{
    std::string buddyText;
    if (spin.buddy)
        if (const auto* edit = dynamic_cast<wxTextCtrl*>(m_controls[*spin.buddy].window))
            buddyText = edit->GetValue().utf8_string();
    const std::string* text = spin.buddy ? &buddyText : nullptr;
    MoveSpin(spin, platform::rules::StepSpin(spin.position, text, spin.lower, spin.upper, direction));
}

void TemplateDialog::MoveSpin(Control& spin, int position)
{
    spin.position = position;
    if (!spin.buddy)
        return;
    const std::optional<std::string> text = platform::rules::BuddyText(*spin.tpl, position);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(m_controls[*spin.buddy].window); edit && text)
        edit->ChangeValue(*text);
}

void TemplateDialog::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE) {
        Command(kIdCancel);
    } else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        if (const std::optional<int> target = platform::rules::EnterCommand(m_tpl, FocusedIndex(), EnabledAt()))
            Command(*target);
    } else if (key == WXK_F1 && std::any_of(m_menu.begin(), m_menu.end(),
                                            [](const MenuEntry& e) { return e.commandId == kAboutCommand; })) {
        SysCommand(kAboutCommand);
    } else {
        event.Skip();
    }
}

void TemplateDialog::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto())
        event.Veto();
    if (HasSysMenu() && !m_ended)
        Command(kIdCancel);
}

// The window menu of a Linux desktop cannot take the program's entries, so
// the system menu opens here: Close, then what the program appended.
void TemplateDialog::OnContextMenu(wxContextMenuEvent&)
{
    if (!HasSysMenu())
        return;
    wxMenu menu;
    constexpr int kFirstItem = 1000;
    menu.Append(kFirstItem, "&Close");
    for (std::size_t i = 0; i < m_menu.size(); ++i) {
        if (m_menu[i].commandId == 0)
            menu.AppendSeparator();
        else
            menu.Append(kFirstItem + 1 + static_cast<int>(i), Utf8(m_menu[i].text.c_str()));
    }
    const int chosen = GetPopupMenuSelectionFromUser(menu);
    if (chosen == kFirstItem)
        SysCommand(kScClose);
    else if (chosen > kFirstItem && static_cast<std::size_t>(chosen - kFirstItem - 1) < m_menu.size())
        SysCommand(m_menu[static_cast<std::size_t>(chosen - kFirstItem - 1)].commandId);
}

void TemplateDialog::EnableTips(bool enable)
{
    m_tips = enable;
    for (Control& control : m_controls)
        RefreshTip(control);
}

// Asked again whenever the pointer comes to rest on the control, as Windows
// asks each time it is about to show a tip.
void TemplateDialog::RefreshTip(Control& control)
{
    const char* text = m_tips ? res::FindString(m_events.OnBackendToolTip(control.tpl->id)) : nullptr;
    const wxString tip = text ? Utf8(text) : wxString();
    if (control.window->GetToolTipText() == tip)
        return;
    if (tip.empty())
        control.window->UnsetToolTip();
    else
        control.window->SetToolTip(tip);
}

void TemplateDialog::FocusControl(wxWindow* window)
{
    if (m_shown)
        window->SetFocus();
    else
        m_pendingFocus = window;
}

int TemplateDialog::Run(bool focusFirstTabStop)
{
    if (focusFirstTabStop)
        if (const std::optional<std::size_t> first = platform::rules::FirstTabStop(m_tpl, EnabledAt()))
            m_pendingFocus = m_controls[*first].window;
    if (m_ended)
        return m_result;
    if (m_tpl.styles & ds::CenterScreen)
        CentreOnScreen();
    else
        CentreOnParent();
    Running().push_back(this);
    // GTK's modal grab alone would leave the owner looking usable.
    wxWindow* owner = GetParent();
    const bool disableOwner = owner && owner->IsThisEnabled();
    wxWindow* ownerFocus = owner ? wxWindow::FindFocus() : nullptr;
    if (disableOwner)
        owner->Disable();
    CallAfter([this] {
        m_shown = true;
        if (m_tpl.styles & ds::SetForeground)
            Raise();
        if (m_pendingFocus)
            m_pendingFocus->SetFocus();
        m_pendingFocus = nullptr;
    });
    // Given before showing too, or GTK focuses an edit of its own choice
    // while mapping the window, which selects the edit's text.
    if (m_pendingFocus)
        m_pendingFocus->SetFocus();
    ShowModal();
    auto& running = Running();
    running.erase(std::remove(running.begin(), running.end(), this), running.end());
    if (disableOwner)
        owner->Enable();
    // The owner takes the keyboard back where it had it, as on Windows,
    // whether or not a window manager activates it again.
    if (owner && ownerFocus && wxGetTopLevelParent(ownerFocus) == owner)
        ownerFocus->SetFocus();
    return m_result;
}

void TemplateDialog::RequestEnd(int result)
{
    if (m_ended)
        return;
    m_ended = true;
    m_result = result;
    if (m_depth == 0)
        FinishIfEnded();
}

void TemplateDialog::FinishIfEnded()
{
    if (m_ended && IsModal())
        EndModal(m_result);
}

} // namespace pqwx
