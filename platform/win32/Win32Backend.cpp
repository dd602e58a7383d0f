// The real thing: every template becomes a Windows dialog run with
// DialogBoxIndirectParamW; the rules stay in the dialog classes. The layer's
// texts are UTF-8; the windows get and give UTF-16, so names outside the
// system's code page show and come back whole.
#include "platform/Backend.h"
#include "platform/win32/Win32Templates.h"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Asks for the size first, then fills the string. The length is passed along, so no terminator is
// counted and zeros inside the text are kept, which the file filter needs. Empty text returns
// early because the API fails on a length of 0. "é" is 2 bytes in and 1 unit out.
std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    std::wstring out(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), static_cast<int>(out.size()));
    return out;
}

std::string Utf8(const wchar_t* text, std::size_t length)
{
    if (length == 0)
        return {};
    const int size = static_cast<int>(length);
    std::string out(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr)),
                    '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, size, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    return out;
}

// One running dialog.
struct Running {
    const res::DialogTemplate* tpl = nullptr;
    platform::DialogEvents* events = nullptr;
    // Null until WM_INITDIALOG; still null after the run means that the dialog was never
    // initialised.
    HWND hwnd = nullptr;
    bool ended = false;
    HWND toolTip = nullptr;
    std::wstring toolTipText; // the answer a Unicode tool tip shows
    std::vector<HBITMAP> bitmaps;
    HICON icons[2] = {nullptr, nullptr};
    std::map<int, HICON> bigIcons;            // painted or dragged while minimised
    std::map<int, std::string> wholeCaptions; // of group boxes shown shortened
};

HWND Dialog(platform::DialogHandle handle)
{
    return static_cast<HWND>(handle);
}

// Null before OnInit has stored the pointer and after WM_NCDESTROY has cleared it, so callers test
// it.
Running* RunningOf(HWND hwnd)
{
    return reinterpret_cast<Running*>(GetWindowLongPtrW(hwnd, DWLP_USER));
}

HWND Item(platform::DialogHandle dialog, int controlId)
{
    return controlId == platform::kSelf ? Dialog(dialog) : GetDlgItem(Dialog(dialog), controlId);
}

LRESULT SendTo(platform::DialogHandle dialog, int controlId, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    HWND item = Item(dialog, controlId);
    return item ? SendMessageA(item, message, wParam, lParam) : 0;
}

const res::ControlTemplate* TemplateOf(const Running* run, int controlId)
{
    if (!run || !run->tpl)
        return nullptr;
    for (const res::ControlTemplate& control : run->tpl->controls)
        if (control.id == controlId)
            return &control;
    return nullptr;
}

// A group box draws its caption clipped at the frame, mid-character; this
// one is cut at a whole character before an ellipsis so that it fits
// between the frame's corners.
std::wstring FittedCaption(HWND box, const std::wstring& text)
{
    RECT client{};
    GetClientRect(box, &client);
    HDC dc = GetDC(box);
    if (!dc)
        return text;
    // The box's own font has to be selected for measuring, as a fresh context starts with another;
    // the old one is put back before the context is released.
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0));
    const HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The frame's corner and a blank on either side of the caption.
    const LONG room = client.right - client.left - 3 * metrics.tmAveCharWidth;
    const auto width = [&](const std::wstring& line) {
        SIZE size{};
        GetTextExtentPoint32W(dc, line.data(), static_cast<int>(line.size()), &size);
        return size.cx;
    };
    std::wstring fitted = text;
    if (width(text) > room) {
        // Drops one character at a time from the end. A cut between the two halves of a surrogate
        // pair takes both. "abcdef" is tried as "abcde...", then "abcd...", until it fits or just
        // the dots are left.
        std::size_t keep = text.size();
        do {
            --keep;
            if (keep > 0 && IS_LOW_SURROGATE(text[keep]) && IS_HIGH_SURROGATE(text[keep - 1]))
                --keep;
            fitted = text.substr(0, keep) + L"...";
        } while (keep > 0 && width(fitted) > room);
    }
    if (old)
        SelectObject(dc, old);
    ReleaseDC(box, dc);
    return fitted;
}

// The static controls do not take over the bitmaps, so run.bitmaps keeps them for RunModal to
// delete. A picture whose bitmap cannot be loaded stays as the template made it.
void ShowPictures(Running& run)
{
    for (const res::ControlTemplate& control : run.tpl->controls) {
        if (control.kind != res::ControlKind::Picture)
            continue;
        HBITMAP bitmap = win32::LoadBitmapFromRes(control.imageId);
        if (!bitmap)
            continue;
        run.bitmaps.push_back(bitmap);
        // Statics without an id share 0xFFFF: walk to the n-th picture instead.
        const int index = static_cast<int>(&control - run.tpl->controls.data());
        // The children stand in the template's order, so the control at index 3 is three steps
        // from the first child. This holds as long as no child window has been added or moved
        // before this point.
        HWND child = GetWindow(run.hwnd, GW_CHILD);
        for (int i = 0; child && i < index; ++i)
            child = GetWindow(child, GW_HWNDNEXT);
        if (child)
            SendMessageA(child, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    }
}

// An up-down starts out with the range 100 to 0, where the up arrow counts down; this turns it
// round before the dialog's own initialisation sets other limits.
void SetDefaultSpinRanges(Running& run)
{
    for (const res::ControlTemplate& control : run.tpl->controls)
        if (control.kind == res::ControlKind::UpDown)
            SendTo(run.hwnd, control.id, UDM_SETRANGE32, 0, 100);
}

// Enter with a disabled (or absent) default button would otherwise end the
// dialog with IDOK; the layer wants nothing to happen then.
bool IsLiveCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return false;
    const int id = LOWORD(wParam);
    if (lParam)
        return true;
    // Escape sends IDCANCEL whether or not the dialog has such a button, and so does the close
    // box, so it passes without a look at the control.
    if (id == IDCANCEL)
        return true;
    HWND item = GetDlgItem(hwnd, id);
    return item && IsWindowEnabled(item);
}

// Loads an icon on first use and keeps it for RunModal to destroy. A failed load leaves null in
// the map, so the next call tries again.
HICON BigIcon(Running& run, int iconId)
{
    HICON& icon = run.bigIcons[iconId];
    if (!icon)
        icon = win32::LoadIconFromRes(iconId, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    return icon;
}

// A dialog that paints itself leaves nothing to paint, whatever it drew.
INT_PTR OnPaint(Running& run)
{
    if (run.ended || !run.events->OnBackendPaint())
        return FALSE;
    // If the dialog drew without BeginPaint, the window would still count as invalid and Windows
    // would send WM_PAINT over and over.
    ValidateRect(run.hwnd, nullptr);
    return TRUE;
}

// The one message whose answer is the dialog procedure's own result.
INT_PTR OnQueryDragIcon(Running& run)
{
    const int iconId = run.ended ? 0 : run.events->OnBackendQueryDragIcon();
    return iconId ? reinterpret_cast<INT_PTR>(BigIcon(run, iconId)) : FALSE;
}

// With TTF_IDISHWND, idFrom is a window handle and not an id. The cast to short turns the 0xFFFF
// of controls without an id into -1, as OnCommand does.
int ToolTipControl(const NMHDR& header, UINT flags)
{
    const HWND tool = (flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(header.idFrom) : nullptr;
    return tool ? static_cast<short>(GetDlgCtrlID(tool)) : static_cast<int>(header.idFrom);
}

// The tip asks in ANSI or in UTF-16, as its window and the dialog's agree.
bool AnswerToolTip(Running& run, NMHDR* header)
{
    if (header->code == TTN_NEEDTEXTA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        const char* text = res::FindString(run.events->OnBackendToolTip(ToolTipControl(*header, info->uFlags)));
        info->hinst = nullptr;
        info->lpszText = const_cast<char*>(text ? text : "");
        info->szText[0] = '\0';
        return true;
    }
    if (header->code == TTN_NEEDTEXTW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        const char* text = res::FindString(run.events->OnBackendToolTip(ToolTipControl(*header, info->uFlags)));
        // The tip reads the text after this function returns, so it lives in run.toolTipText and
        // not in a local string. Without a text the tip gets an empty one and shows nothing.
        run.toolTipText = Wide(text ? text : "");
        info->hinst = nullptr;
        info->lpszText = run.toolTipText.data();
        info->szText[0] = L'\0';
        return true;
    }
    return false;
}

// Reports the message as handled even when it drops it, so edit notifications and clicks that come
// after the dialog has ended stop here.
INT_PTR OnCommand(Running& run, WPARAM wParam, LPARAM lParam)
{
    if (!run.ended && IsLiveCommand(run.hwnd, wParam, lParam))
        run.events->OnBackendCommand(static_cast<short>(LOWORD(wParam)));
    return TRUE;
}

// FALSE leaves the command to Windows, so an unhandled Close goes its usual way and comes back as
// IDCANCEL in WM_COMMAND. When the dialog has handled it, the message's own result goes into
// DWLP_MSGRESULT, as the TRUE returned here says just that it was handled.
INT_PTR OnSysCommand(Running& run, WPARAM wParam)
{
    if (run.ended || !run.events->OnBackendSysCommand(static_cast<unsigned>(wParam)))
        return FALSE;
    SetWindowLongPtrW(run.hwnd, DWLP_MSGRESULT, 0);
    return TRUE;
}

// The order counts. The handle and the DWLP_USER pointer are stored first, because OnBackendInit
// calls back into the backend, where EndModal, SetIcon and others find their Running through that
// pointer. The default spin ranges come before it too, so that the dialog can override them. TRUE
// lets Windows focus the first control; FALSE keeps the focus the dialog has set.
INT_PTR OnInit(HWND hwnd, LPARAM lParam)
{
    Running& run = *reinterpret_cast<Running*>(lParam);
    run.hwnd = hwnd;
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    ShowPictures(run);
    SetDefaultSpinRanges(run);
    return run.events->OnBackendInit(hwnd) ? TRUE : FALSE;
}

INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return OnInit(hwnd, lParam);
    Running* run = RunningOf(hwnd);
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no Running is attached yet.
    if (!run)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        return OnCommand(*run, wParam, lParam);
    case WM_SYSCOMMAND:
        return OnSysCommand(*run, wParam);
    case WM_PAINT:
        return OnPaint(*run);
    case WM_QUERYDRAGICON:
        return OnQueryDragIcon(*run);
    case WM_NOTIFY:
        return !run->ended && AnswerToolTip(*run, reinterpret_cast<NMHDR*>(lParam));
    // Detaches the Running in the window's last message, since it goes out of scope when RunModal
    // returns.
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

// The up-down class must be registered before a template that uses it is opened, or the dialog
// cannot be created. The static runs the registration once, however often this is called.
void InitCommonControlsOnce()
{
    static const bool done = [] {
        INITCOMMONCONTROLSEX init{sizeof init, ICC_UPDOWN_CLASS | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
        return InitCommonControlsEx(&init) != FALSE;
    }();
    (void)done;
}

BOOL CALLBACK AddTool(HWND child, LPARAM lParam)
{
    Running& run = *reinterpret_cast<Running*>(lParam);
    if (GetParent(child) != run.hwnd)
        return TRUE; // only the dialog's own controls, not their inner windows
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V1_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = run.hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(child);
    // The tip asks for the text through WM_NOTIFY when it is about to show, so the dialog can
    // change its answer while it runs.
    tool.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(run.toolTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    return TRUE;
}

// Changes the bars to zeros and makes sure of the double zero that ends the list. "PCX|*.pcx||"
// already ends in two; "PCX|*.pcx" has two added. An empty filter also becomes two zeros, so
// RunFileDialog tests the request and not this result for emptiness.
std::string FilterOf(const std::string& filter)
{
    std::string out = filter;
    std::replace(out.begin(), out.end(), '|', '\0');
    if (out.size() < 2 || out[out.size() - 1] != '\0' || out[out.size() - 2] != '\0')
        out.append(2, '\0');
    return out;
}

class Win32Backend final : public platform::Backend {
public:
    // run and memory can be locals because the call blocks until the dialog has ended.
    // OnBackendDestroy comes when the window is already gone, so the dialog can no longer read its
    // controls there; it is skipped when WM_INITDIALOG never came, to pair with OnBackendInit. The
    // bitmaps and icons are freed last, after the windows that show them.
    int RunModal(const res::DialogTemplate& tpl, platform::DialogEvents& events, platform::DialogHandle owner) override
    {
        InitCommonControlsOnce();
        const std::vector<DWORD> memory = win32::BuildDialogTemplate(tpl);
        Running run;
        run.tpl = &tpl;
        run.events = &events;
        const INT_PTR result =
            DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(memory.data()),
                                    Dialog(owner), DialogProc, reinterpret_cast<LPARAM>(&run));
        if (run.hwnd)
            events.OnBackendDestroy();
        for (HBITMAP bitmap : run.bitmaps)
            DeleteObject(bitmap);
        for (HICON icon : run.icons)
            if (icon)
                DestroyIcon(icon);
        for (const auto& [id, icon] : run.bigIcons)
            if (icon)
                DestroyIcon(icon);
        return static_cast<int>(result);
    }

    // EndDialog just marks the dialog for closing, and messages may still come until the current
    // handler returns; the ended flag keeps them from the dialog and lets the first result stand.
    void EndModal(platform::DialogHandle dialog, int result) override
    {
        Running* run = RunningOf(Dialog(dialog));
        if (run && !run->ended) {
            run->ended = true;
            EndDialog(Dialog(dialog), result);
        }
    }

    void SetText(platform::DialogHandle dialog, int controlId, const std::string& text) override
    {
        HWND item = Item(dialog, controlId);
        if (!item)
            return;
        Running* run = controlId == platform::kSelf ? nullptr : RunningOf(Dialog(dialog));
        const res::ControlTemplate* control = TemplateOf(run, controlId);
        // The window gets the shortened caption and wholeCaptions the full one, so that GetText
        // returns what was set and not the text with the dots.
        if (control && control->kind == res::ControlKind::GroupBox && (control->styles & res::style::EndEllipsis)) {
            run->wholeCaptions[controlId] = text;
            SetWindowTextW(item, FittedCaption(item, Wide(text)).c_str());
            return;
        }
        SetWindowTextW(item, Wide(text).c_str());
    }

    std::string GetText(platform::DialogHandle dialog, int controlId) override
    {
        HWND item = Item(dialog, controlId);
        if (!item)
            return {};
        if (Running* run = controlId == platform::kSelf ? nullptr : RunningOf(Dialog(dialog))) {
            const auto whole = run->wholeCaptions.find(controlId);
            if (whole != run->wholeCaptions.end())
                return whole->second;
        }
        // One unit more than the length, because GetWindowTextW counts the terminating zero in the
        // size it is given, though not in the length it returns.
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
        const int length = GetWindowTextW(item, text.data(), static_cast<int>(text.size()));
        return Utf8(text.data(), static_cast<std::size_t>(std::max(length, 0)));
    }

    void SetCheck(platform::DialogHandle dialog, int controlId, int state) override
    {
        SendTo(dialog, controlId, BM_SETCHECK, state ? BST_CHECKED : BST_UNCHECKED);
    }

    int GetCheck(platform::DialogHandle dialog, int controlId) override
    {
        return SendTo(dialog, controlId, BM_GETCHECK) == BST_CHECKED ? 1 : 0;
    }

    void SetEnabled(platform::DialogHandle dialog, int controlId, bool enabled) override
    {
        if (HWND item = Item(dialog, controlId))
            EnableWindow(item, enabled);
    }

    bool IsEnabled(platform::DialogHandle dialog, int controlId) override
    {
        HWND item = Item(dialog, controlId);
        return item && IsWindowEnabled(item);
    }

    void SetReadOnly(platform::DialogHandle dialog, int controlId, bool readOnly) override
    {
        SendTo(dialog, controlId, EM_SETREADONLY, readOnly);
    }

    void SetFocus(platform::DialogHandle dialog, int controlId) override
    {
        // Through the dialog manager, so a push button that takes the focus
        // also becomes the button Enter presses.
        if (HWND item = Item(dialog, controlId))
            SendMessageA(Dialog(dialog), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
    }

    void Invalidate(platform::DialogHandle dialog, bool erase) override
    {
        InvalidateRect(Dialog(dialog), nullptr, erase);
    }

    void SetSpinRange(platform::DialogHandle dialog, int controlId, int lower, int upper) override
    {
        SendTo(dialog, controlId, UDM_SETRANGE32, static_cast<WPARAM>(lower), upper);
    }

    void SetSpinPos(platform::DialogHandle dialog, int controlId, int position) override
    {
        // A control's range may run backwards, say 10 to 1, and std::clamp needs its lower bound
        // first, hence min and max. A position of 250 in 0 to 100 becomes 100.
        int lower = 0, upper = 0;
        SendTo(dialog, controlId, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
        position = std::clamp(position, std::min(lower, upper), std::max(lower, upper));
        SendTo(dialog, controlId, UDM_SETPOS32, 0, position);
    }

    void AppendSystemMenu(platform::DialogHandle dialog, unsigned commandId, const std::string& text) override
    {
        // FALSE asks for this window's own copy of the system menu, so other windows keep theirs
        // as it is. A dialog without a system menu gives null, and nothing is added.
        HMENU menu = GetSystemMenu(Dialog(dialog), FALSE);
        if (!menu)
            return;
        if (commandId == 0)
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(menu, MF_STRING, commandId, Wide(text).c_str());
    }

    void SetIcon(platform::DialogHandle dialog, int iconId) override
    {
        Running* run = RunningOf(Dialog(dialog));
        if (!run)
            return;
        const int sizes[2][2] = {{GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)},
                                 {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)}};
        for (int big = 0; big < 2; ++big) {
            HICON icon = win32::LoadIconFromRes(iconId, sizes[big][0], sizes[big][1]);
            // WM_SETICON hands back the icon it replaces. That one is destroyed when an earlier
            // SetIcon loaded it; an icon from elsewhere is not this layer's to free. The last pair
            // is left to RunModal.
            HICON old = reinterpret_cast<HICON>(
                SendMessageA(run->hwnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
            if (old && old == run->icons[big])
                DestroyIcon(old);
            run->icons[big] = icon;
        }
    }

    void EnableToolTips(platform::DialogHandle dialog, bool enable) override
    {
        Running* run = RunningOf(Dialog(dialog));
        if (!run)
            return;
        // The tip window is made at the first enabling, and the controls present then become its
        // tools; later calls just switch it on or off.
        if (enable && !run->toolTip) {
            InitCommonControlsOnce();
            // Owned by the dialog, so it goes when the dialog goes.
            run->toolTip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, run->hwnd,
                                           nullptr, GetModuleHandleA(nullptr), nullptr);
            if (run->toolTip)
                EnumChildWindows(run->hwnd, AddTool, reinterpret_cast<LPARAM>(run));
        }
        if (run->toolTip)
            SendMessageA(run->toolTip, TTM_ACTIVATE, enable, 0);
    }

    bool IsIconic(platform::DialogHandle dialog) override { return ::IsIconic(Dialog(dialog)) != FALSE; }

    void PaintIcon(platform::DialogHandle dialog, int iconId) override
    {
        Running* run = RunningOf(Dialog(dialog));
        if (!run)
            return;
        PAINTSTRUCT paint;
        // BeginPaint takes over the invalid region, so this belongs inside the dialog's answer to
        // OnBackendPaint.
        HDC dc = BeginPaint(run->hwnd, &paint);
        SendMessageA(run->hwnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        RECT client;
        GetClientRect(run->hwnd, &client);
        // Centres the icon: in a client area 36 wide, a 32 wide icon starts at (36 - 32 + 1) / 2 =
        // 2. If the icon cannot be loaded, the background alone is painted.
        if (HICON icon = BigIcon(*run, iconId))
            DrawIcon(dc, (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2,
                     (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2, icon);
        EndPaint(run->hwnd, &paint);
    }

    int ShowMessageBox(platform::DialogHandle owner, const std::string& text, const std::string& caption,
                       unsigned style) override
    {
        return MessageBoxW(Dialog(owner), Wide(text).c_str(), Wide(caption).c_str(), style);
    }

    std::optional<std::string> RunFileDialog(platform::DialogHandle owner,
                                             const platform::FileDialogRequest& request) override
    {
        const std::wstring filter = Wide(FilterOf(request.filter));
        const std::wstring defaultExt = Wide(request.defaultExt);
        std::wstring path = Wide(request.fileName);
        // The buffer holds the suggested name on the way in and the chosen path on the way out;
        // 32768 units leave room for paths longer than MAX_PATH.
        path.resize(std::max<std::size_t>(path.size() + 1, 32768), L'\0');
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = Dialog(owner);
        ofn.lpstrFilter = request.filter.empty() ? nullptr : filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = path.data();
        ofn.nMaxFile = static_cast<DWORD>(path.size());
        ofn.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
        ofn.Flags = request.flags | OFN_EXPLORER;
        const BOOL chosen = request.open ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
        if (!chosen)
            return std::nullopt;
        // The string still has its full buffer length, so the path is cut at the first zero.
        return Utf8(path.data(), path.find(L'\0'));
    }

    void SetCursor(platform::CursorKind cursor) override
    {
        ::SetCursor(LoadCursorA(nullptr, cursor == platform::CursorKind::Wait ? IDC_WAIT : IDC_ARROW));
    }

    std::string ModuleName() override
    {
        wchar_t path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::string name = Utf8(path, length);
        // The folder goes first, so that a dot in its name is not taken for the extension's.
        // "C:\Apps.old\polyquill.exe" becomes "polyquill.exe", then "polyquill"; "a.b.exe" loses
        // just ".exe".
        const std::size_t slash = name.find_last_of("\\/");
        if (slash != std::string::npos)
            name.erase(0, slash + 1);
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.erase(dot);
        return name;
    }
};

} // namespace

// The backend object has no fields; what belongs to a dialog is in its own Running, so one dialog
// can run on top of another.
platform::Backend& platform::GetBackend()
{
    static Win32Backend backend;
    return backend;
}
