// The platform layer on wxWidgets: the templates become wxDialogs, the
// platform's own dialogs are the native ones of the desktop.
#include "platform/wx/Filters.h"
#include "platform/wx/TemplateDialog.h"
#include "platform/wx/WxSession.h"
#include "platform/wx/WxTesting.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/imagbmp.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

namespace pqwx {

namespace {

using namespace platform::codes;

// The hook lives in a function-local static, built on the first call and handed out by reference:
// SetFileDialogHook assigns through it and RunFileDialog tests it. It is empty until something is
// set, and empty means the native dialog is used.
FileDialogHook& FileHook()
{
    static FileDialogHook hook;
    return hook;
}

MessageBoxHook& MessageHook()
{
    static MessageBoxHook hook;
    return hook;
}

// The cast is unchecked, so the handle must be the TemplateDialog pointer that RunModal passes to
// OnBackendInit, and the dialog must still exist. Null is not handled here; callers with an
// optional owner go through OwnerWindow.
TemplateDialog& D(platform::DialogHandle handle)
{
    return *static_cast<TemplateDialog*>(handle);
}

wxWindow* OwnerWindow(platform::DialogHandle owner)
{
    return owner ? &D(owner) : nullptr;
}

wxString Utf8(const std::string& text)
{
    // Conversion goes through c_str(), so text after an embedded NUL is dropped. FromUTF8 yields
    // an empty string when the bytes are not valid UTF-8.
    return wxString::FromUTF8(text.c_str());
}

bool IsShortenedCaption(const Control& control)
{
    return control.tpl->kind == res::ControlKind::GroupBox && (control.tpl->styles & res::style::EndEllipsis) != 0;
}

// A static box draws its caption clipped at the frame; this one is cut
// before an ellipsis so that it fits between the frame's corners.
void SetShortenedCaption(Control& control, const std::string& text)
{
    // The full text is kept before the label is cut, because GetText must return what was set and
    // not the shortened label.
    control.wholeCaption = text;
    wxWindow& box = *control.window;
    const wxClientDC dc(&box);
    // Three average character widths are held back for the frame: a box 200 pixels wide with
    // 8-pixel characters leaves 200 - 24 = 176 for the caption. Text that fits in this room is
    // returned by Ellipsize unchanged.
    const int room = box.GetSize().GetWidth() - 3 * box.GetCharWidth();
    box.SetLabel(wxControl::Ellipsize(Utf8(text), dc, wxELLIPSIZE_END, room));
}

long IconStyle(unsigned style)
{
    // The masked bits are one number, not separate flags: 0x30 contains the bits of 0x10 and 0x20
    // but selects only the warning icon.
    switch (style & kMbIconMask) {
    case 0x10:
        return wxICON_ERROR;
    case 0x20:
        return wxICON_QUESTION;
    case 0x30:
        return wxICON_WARNING;
    case 0x40:
        return wxICON_INFORMATION;
    default:
        return wxICON_NONE;
    }
}

// A dialog the user must answer shows the normal pointer, even in the middle
// of a conversion; the busy pointer returns once it is closed.
class BusyPause {
public:
    // wxWidgets counts nested busy cursors, so one call to end is not enough. The loop unwinds
    // every level and remembers how many; with two levels active, m_count becomes 2 and the
    // destructor begins two again.
    BusyPause()
    {
        while (wxIsBusy()) {
            wxEndBusyCursor();
            ++m_count;
        }
    }
    ~BusyPause()
    {
        for (int i = 0; i < m_count; ++i)
            wxBeginBusyCursor();
    }
    // A copy would put the same levels back a second time, leaving the pointer busy after the work
    // is done.
    BusyPause(const BusyPause&) = delete;
    BusyPause& operator=(const BusyPause&) = delete;

private:
    int m_count = 0;
};

// An existing file the native dialog did not ask about: the default extension
// has made a new name of the one the user confirmed.
bool ConfirmReplace(wxWindow* owner, const std::string& path)
{
    const wxString name = wxFileName(Utf8(path)).GetFullName();
    // No is the default button, so pressing Enter by reflex keeps the existing file. Any result
    // other than Yes counts as a refusal.
    wxMessageDialog ask(owner, name + " already exists.\nDo you want to replace it?", "Confirm Save As",
                        wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    return ask.ShowModal() == wxID_YES;
}

// Shows the native dialog until the user settles on a path, or returns nullopt on cancel. The
// must-exist flag is honoured only for opening and the overwrite prompt only for saving.
std::optional<std::string> NativeFileDialog(wxWindow* owner, const platform::FileDialogRequest& request)
{
    long style = request.open ? wxFD_OPEN : wxFD_SAVE;
    if (request.open && (request.flags & kOfnFileMustExist))
        style |= wxFD_FILE_MUST_EXIST;
    if (!request.open && (request.flags & kOfnOverwritePrompt))
        style |= wxFD_OVERWRITE_PROMPT;
    // Refusing the replacement goes round the loop and opens a fresh dialog, which again starts
    // from request.fileName rather than from the name just refused.
    for (;;) {
        wxFileDialog dialog(owner, request.open ? "Open" : "Save As", wxString(), Utf8(request.fileName),
                            Utf8(WildcardOf(request.filter, request.open)), style);
        if (dialog.ShowModal() != wxID_OK)
            return std::nullopt;
        // The returned path can differ from the one picked, so the existence test is passed in as
        // a function for ResolveChoice to apply to the path it works out.
        const FileChoice choice = ResolveChoice(request.open, dialog.GetPath().utf8_string(), request.defaultExt,
                                                (request.flags & kOfnOverwritePrompt) != 0,
                                                [](const std::string& p) { return std::filesystem::exists(p); });
        if (!choice.askToReplace || ConfirmReplace(owner, choice.path))
            return choice.path;
    }
}

class WxBackend final : public platform::Backend {
public:
    // Blocks until the dialog has ended and returns its result. The pause is declared before the
    // dialog and so destroyed after it: the busy pointer comes back only once the window object is
    // gone.
    int RunModal(const res::DialogTemplate& tpl, platform::DialogEvents& events, platform::DialogHandle owner) override
    {
        BusyPause pause;
        TemplateDialog dialog(OwnerWindow(owner), tpl, events);
        // Initialisation runs inside Deliver, so an EndModal called from OnBackendInit waits until
        // that call has returned. The returned flag tells Run whether to focus the first tab stop.
        const bool focusFirst = dialog.Deliver([&] { return events.OnBackendInit(&dialog); });
        const int result = dialog.Run(focusFirst);
        // Called while the dialog object is still alive, so the handler can still read its
        // controls through the handle.
        events.OnBackendDestroy();
        return result;
    }

    void EndModal(platform::DialogHandle dialog, int result) override { D(dialog).RequestEnd(result); }

    void SetText(platform::DialogHandle dialog, int controlId, const std::string& text) override
    {
        if (controlId == platform::kSelf)
            D(dialog).SetTitle(Utf8(text));
        else if (Control* control = D(dialog).Find(controlId)) {
            // An edit holds its text as a value and not as a label, so it is tested first.
            // ChangeValue, unlike SetValue, sends no text event, so a change made by the program
            // is not reported as typing.
            if (auto* edit = dynamic_cast<wxTextCtrl*>(control->window))
                edit->ChangeValue(Utf8(text));
            else if (IsShortenedCaption(*control))
                SetShortenedCaption(*control, text);
            else
                control->window->SetLabel(Utf8(text));
        }
    }

    std::string GetText(platform::DialogHandle dialog, int controlId) override
    {
        if (controlId == platform::kSelf)
            return D(dialog).GetTitle().utf8_string();
        Control* control = D(dialog).Find(controlId);
        if (!control)
            return {};
        if (auto* edit = dynamic_cast<wxTextCtrl*>(control->window))
            return edit->GetValue().utf8_string();
        // Set only by SetShortenedCaption; for other controls the label itself is the answer.
        if (control->wholeCaption)
            return *control->wholeCaption;
        return control->window->GetLabel().utf8_string();
    }

    void SetCheck(platform::DialogHandle dialog, int controlId, int state) override
    {
        Control* control = D(dialog).Find(controlId);
        if (!control)
            return;
        if (auto* box = dynamic_cast<wxCheckBox*>(control->window))
            box->SetValue(state != 0);
        else if (auto* radio = dynamic_cast<wxRadioButton*>(control->window))
            radio->SetValue(state != 0);
    }

    // Answers 0 for an unknown id and for controls that are neither check boxes nor radio buttons,
    // so 0 does not prove that such a box exists.
    int GetCheck(platform::DialogHandle dialog, int controlId) override
    {
        Control* control = D(dialog).Find(controlId);
        if (!control)
            return 0;
        if (auto* box = dynamic_cast<wxCheckBox*>(control->window))
            return box->GetValue() ? 1 : 0;
        if (auto* radio = dynamic_cast<wxRadioButton*>(control->window))
            return radio->GetValue() ? 1 : 0;
        return 0;
    }

    void SetEnabled(platform::DialogHandle dialog, int controlId, bool enabled) override
    {
        if (controlId == platform::kSelf)
            D(dialog).Enable(enabled);
        else if (Control* control = D(dialog).Find(controlId))
            control->window->Enable(enabled);
    }

    // The control's own state: while a dialog it owns runs, the whole owner is
    // disabled, yet its controls keep theirs.
    bool IsEnabled(platform::DialogHandle dialog, int controlId) override
    {
        if (controlId == platform::kSelf)
            return true;
        Control* control = D(dialog).Find(controlId);
        // IsEnabled would also take the parents into account; IsThisEnabled looks at this window
        // alone.
        return control && control->window->IsThisEnabled();
    }

    void SetReadOnly(platform::DialogHandle dialog, int controlId, bool readOnly) override
    {
        if (Control* control = D(dialog).Find(controlId))
            if (auto* edit = dynamic_cast<wxTextCtrl*>(control->window))
                edit->SetEditable(!readOnly);
    }

    void SetFocus(platform::DialogHandle dialog, int controlId) override
    {
        if (controlId == platform::kSelf)
            D(dialog).FocusControl(&D(dialog));
        else if (Control* control = D(dialog).Find(controlId))
            D(dialog).FocusControl(control->window);
    }

    void Invalidate(platform::DialogHandle dialog, bool erase) override { D(dialog).Refresh(erase); }

    void SetSpinRange(platform::DialogHandle dialog, int controlId, int lower, int upper) override
    {
        if (Control* control = D(dialog).Find(controlId))
            D(dialog).SetSpinRange(*control, lower, upper);
    }

    void SetSpinPos(platform::DialogHandle dialog, int controlId, int position) override
    {
        if (Control* control = D(dialog).Find(controlId))
            D(dialog).SetSpinPos(*control, position);
    }

    void AppendSystemMenu(platform::DialogHandle dialog, unsigned commandId, const std::string& text) override
    {
        D(dialog).AppendMenuEntry(commandId, text);
    }

    void SetIcon(platform::DialogHandle dialog, int iconId) override
    {
        const std::span<const unsigned char> bytes = res::FindIcon(iconId);
        if (bytes.empty())
            return;
        // The stream reads the resource bytes in place. Decoding them relies on the ICO handler
        // that OpenDisplay registers, and the bundle keeps all sizes in the icon so that the
        // desktop can choose.
        wxMemoryInputStream in(bytes.data(), bytes.size());
        const wxIconBundle icons(in, wxBITMAP_TYPE_ICO);
        if (icons.IsOk())
            D(dialog).SetIcons(icons);
    }

    void EnableToolTips(platform::DialogHandle dialog, bool enable) override { D(dialog).EnableTips(enable); }

    int ShowMessageBox(platform::DialogHandle owner, const std::string& text, const std::string& caption,
                       unsigned style) override
    {
        // Two layouts are offered: OK with Cancel, or OK alone for any other type value. The
        // native path therefore returns only kIdOk or kIdCancel.
        const bool okCancel = (style & kMbTypeMask) == kMbOkCancel;
        // The hook stands in for the whole box. It is asked before BusyPause, so the pointer is
        // left alone, and its answer is returned as it is.
        if (MessageHook())
            return MessageHook()(text, caption, style);
        BusyPause pause;
        wxMessageDialog box(OwnerWindow(owner), Utf8(text), Utf8(caption),
                            (okCancel ? wxOK | wxCANCEL : wxOK) | IconStyle(style));
        const int answer = box.ShowModal();
        // A box with only OK answers OK however it is closed.
        return okCancel && answer != wxID_OK ? kIdCancel : kIdOk;
    }

    std::optional<std::string> RunFileDialog(platform::DialogHandle owner,
                                             const platform::FileDialogRequest& request) override
    {
        if (FileHook())
            return FileHook()(request);
        BusyPause pause;
        return NativeFileDialog(OwnerWindow(owner), request);
    }

    void SetCursor(platform::CursorKind cursor) override
    {
        // Wait begins at most one busy level however often it is requested, while any other kind
        // ends all levels. Wait, Wait and then another kind begins once and ends once.
        if (cursor == platform::CursorKind::Wait) {
            if (!wxIsBusy())
                wxBeginBusyCursor();
        } else {
            while (wxIsBusy())
                wxEndBusyCursor();
        }
    }

    std::string ModuleName() override
    {
        std::error_code ec;
        // The error_code overload reports failure without throwing; a failed read or an empty file
        // name falls back to the fixed name.
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec || exe.filename().empty() ? "polyquill" : exe.filename().string();
    }
};

// Our program has no main loop to run, so OnInit does no more than succeed.
class SessionApp final : public wxApp {
public:
    // Replaces wxApp's own OnInit, which would parse the command line.
    bool OnInit() override { return true; }
};

bool g_open = false;

// The templates give buttons and edits their sizes in dialog units, while
// the desktop theme's paddings are made for layouts that grow to fit: a
// 16-unit "..." button would show no text at all. Trim the paddings for
// this program, through GTK itself (already loaded by wxWidgets; looked up
// at run time, so that building needs no GTK headers).
void FitThemeToTemplates()
{
    using NewProvider = void* (*)();
    using LoadData = int (*)(void*, const char*, long, void**);
    using DefaultScreen = void* (*)();
    using AddProvider = void (*)(void*, void*, unsigned);
    // RTLD_DEFAULT searches the libraries already loaded and gives null for a missing symbol. In
    // that case the function returns and the theme stays as it was.
    const auto newProvider = reinterpret_cast<NewProvider>(dlsym(RTLD_DEFAULT, "gtk_css_provider_new"));
    const auto load = reinterpret_cast<LoadData>(dlsym(RTLD_DEFAULT, "gtk_css_provider_load_from_data"));
    const auto screen = reinterpret_cast<DefaultScreen>(dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
    const auto add = reinterpret_cast<AddProvider>(dlsym(RTLD_DEFAULT, "gtk_style_context_add_provider_for_screen"));
    // The pointers are tested before screen() is called, and that call can itself give null when
    // there is no default screen.
    if (!newProvider || !load || !screen || !add || !screen())
        return;
    static constexpr char kCss[] = "button { min-height: 0; min-width: 0; padding: 0 2px; }\n"
                                   "entry { min-height: 0; padding-top: 0; padding-bottom: 0; }\n";
    constexpr unsigned kApplicationPriority = 600; // GTK_STYLE_PROVIDER_PRIORITY_APPLICATION
    void* provider = newProvider();
    // A length of -1 tells GTK that the text ends at its NUL.
    if (provider && load(provider, kCss, -1, nullptr))
        add(screen(), provider, kApplicationPriority);
}

} // namespace

// Can be called repeatedly: once open, it returns true at once. On any failure g_open stays false,
// so a later call tries again.
bool OpenDisplay()
{
    if (g_open)
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset. Without either display, wxWidgets is not started at all.
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return false;
    // wxEntryStart takes argc by reference and argv as a writable, null-terminated array. Static
    // storage keeps both valid after this function returns.
    static int argc = 1;
    static char name[] = "polyquill";
    static char* argv[] = {name, nullptr};
    // The instance must be set before wxEntryStart, which would otherwise look for an application
    // object of its own. wxWidgets owns it from here and deletes it during cleanup.
    wxApp::SetInstance(new SessionApp);
    wxLogNull quiet; // our caller tells the user, in one line
    if (!wxEntryStart(argc, argv))
        return false;
    if (!wxTheApp || !wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return false;
    }
    wxImage::AddHandler(new wxICOHandler);
    // Must follow wxEntryStart, since GTK has a default screen only once it is initialised.
    FitThemeToTemplates();
    g_open = true;
    return true;
}

void CloseDisplay()
{
    if (!g_open)
        return;
    g_open = false;
    // OnExit has to come first, because wxEntryCleanup destroys the application object.
    wxTheApp->OnExit();
    wxEntryCleanup();
}

bool HasDisplay()
{
    return g_open;
}

wxDialog* FindOpenDialog(int templateId)
{
    const std::vector<TemplateDialog*>& open = OpenDialogs();
    // OpenDialogs lists the innermost dialog last, so walking backwards finds the innermost match.
    // Dialogs already asked to end are passed over, though they may still be listed.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if ((*it)->Template().id == templateId && !(*it)->Ended())
            return *it;
    return nullptr;
}

// Unlike FindOpenDialog, this also counts a dialog that has ended but is still in the list.
bool IsOpen(int templateId)
{
    for (const TemplateDialog* dialog : OpenDialogs())
        if (dialog->Template().id == templateId)
            return true;
    return false;
}

// The downcast is unchecked here and in the functions below, so the argument must be a
// TemplateDialog, such as the one FindOpenDialog returns, and not null.
bool IsPainted(wxDialog* dialog)
{
    return static_cast<TemplateDialog*>(dialog)->Ready();
}

wxWindow* FindControl(wxDialog* dialog, int controlId)
{
    Control* control = static_cast<TemplateDialog*>(dialog)->Find(controlId);
    return control ? control->window : nullptr;
}

wxWindow* FindControlAt(wxDialog* dialog, std::size_t index)
{
    Control* control = static_cast<TemplateDialog*>(dialog)->At(index);
    return control ? control->window : nullptr;
}

int SpinPosition(wxDialog* dialog, int controlId)
{
    Control* control = static_cast<TemplateDialog*>(dialog)->Find(controlId);
    // Gives -1 for an unknown id. A control that is not an up-down keeps its initial position of
    // 0.
    return control ? control->position : -1;
}

std::string SystemMenuText(wxDialog* dialog)
{
    std::string text;
    // One line per entry, in the order they were appended: a separator becomes "-", and command 16
    // with the text "About" becomes "16 About".
    for (const MenuEntry& entry : static_cast<TemplateDialog*>(dialog)->MenuEntries())
        text += (entry.commandId == 0 ? std::string("-") : std::to_string(entry.commandId) + " " + entry.text) + "\n";
    return text;
}

void CancelOpenDialogs()
{
    // Works on a copy, so that a dialog leaving the list during RequestEnd cannot invalidate the
    // iteration. The innermost dialog is asked first, since the outer ones wait for it to return.
    const std::vector<TemplateDialog*> open = OpenDialogs();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        (*it)->RequestEnd(kIdCancel);
}

// Passing an empty hook brings the native dialog back.
void SetFileDialogHook(FileDialogHook hook)
{
    FileHook() = std::move(hook);
}

void SetMessageBoxHook(MessageBoxHook hook)
{
    MessageHook() = std::move(hook);
}

} // namespace pqwx

platform::Backend& platform::GetBackend()
{
    // Built on the first call and shared by all callers. The backend has no fields of its own;
    // what it works on lives in the dialogs, the hooks and wxWidgets.
    static pqwx::WxBackend backend;
    return backend;
}
