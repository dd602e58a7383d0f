// The Win32 implementation on real windows: each test runs a dialog of res/
// and looks at it through the Win32 API while it is on the screen.
#include "ProbeDialog.h"

#include "platform/Backend.h"
#include "res/FlagResources.h"
#include "res/Resources.h"

#include <windows.h>

#include <commctrl.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;

// A timer procedure takes no context argument, so RunShown leaves the callback, the window and the
// time limit here for ShownTimer. A non-null g_dialog means that a dialog is still waited for;
// there is room for one at a time.
std::function<void(HWND)> g_shown;
HWND g_dialog = nullptr;
ULONGLONG g_deadline = 0;

// Polls every 10 ms from the dialog's own modal loop until the window is visible, then runs the
// callback once. After the deadline it records a failure and ends the dialog with -1, so that a
// dialog which never shows cannot block the run for good.
void CALLBACK ShownTimer(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (g_dialog && !IsWindowVisible(g_dialog) && GetTickCount64() > g_deadline) {
        KillTimer(nullptr, timer);
        ADD_FAILURE() << "the dialog did not show within 30 s";
        EndDialog(std::exchange(g_dialog, nullptr), -1);
        return;
    }
    if (!g_dialog || !IsWindowVisible(g_dialog))
        return; // the modal loop shows the dialog after its first messages
    // The timer and g_dialog are cleared before the callback, because the callback may let further
    // messages run and a second tick must not start it again.
    KillTimer(nullptr, timer);
    HWND dialog = g_dialog;
    g_dialog = nullptr;
    g_shown(dialog);
}

// Runs the probe; onShown (if any) is called once the dialog is visible.
long long RunShown(ProbeRun& run, std::function<void(HWND)> onShown = {})
{
    // The caller's hook is copied before run.onInit is replaced; the new hook would otherwise call
    // itself. It runs first, so the dialog is set up before the wait for it begins.
    auto init = run.onInit;
    run.onInit = [&, init, onShown](void* dialog) {
        if (init)
            init(dialog);
        if (onShown) {
            g_shown = onShown;
            g_dialog = static_cast<HWND>(dialog);
            g_deadline = GetTickCount64() + 30000;
            // Without a window, Windows chooses the timer's id and hands it to ShownTimer, which
            // needs it for KillTimer.
            SetTimer(nullptr, 0, 10, ShownTimer);
        }
    };
    return RunProbe(run);
}

// Reads the text through the Win32 API and not through the layer, so a test can compare the two.
// Text beyond 511 bytes is cut off.
std::string TextOf(HWND window)
{
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ClassOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

LONG StyleOf(HWND window)
{
    return static_cast<LONG>(GetWindowLongPtrA(window, GWL_STYLE));
}

// The control's rectangle in the dialog's client coordinates.
RECT ClientRectOf(HWND dialog, HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    // A RECT is laid out as two POINTs, hence the count of 2; the null window stands for screen
    // coordinates, which GetWindowRect returns.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

RECT PixelsOf(HWND dialog, const res::ControlTemplate& control)
{
    // The dialog manager converts the origin and the size each on its own.
    RECT origin{control.x, control.y, control.cx, control.cy};
    MapDialogRect(dialog, &origin);
    // After the mapping, right and bottom hold a width and a height. With 6 pixels to 4 units, x 1
    // and cx 1 are 1.5 pixels each and are rounded separately, so their sum is not the 3 pixels
    // that mapping the edge at 2 would give.
    return {origin.left, origin.top, origin.left + origin.right, origin.top + origin.bottom};
}

// Posts the click, so it is handled by the modal loop after the callback has returned. Several
// clicks keep their order, and one on OK may end the dialog without pulling the window away from
// the code that still looks at it.
void PostClick(HWND dialog, int id)
{
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// The keys must be posted: only messages taken from the queue pass through the dialog's keyboard
// handling, which turns Escape into a command. A sent message would go straight to the control.
void PostKey(HWND window, WPARAM key)
{
    PostMessageA(window, WM_KEYDOWN, key, 0);
    PostMessageA(window, WM_KEYUP, key, 0);
}

// Compares the real window with the template data that res::FindDialog returns, so a changed
// template needs no new coordinates here; the caption, font, picture size and number of controls
// are fixed in the test.
TEST(Win32Dialogs, AboutTemplateIsLaidOutInDialogUnitsWithItsTextsStylesAndPicture)
{
    ProbeRun run;
    run.templateId = res::IDD_ABOUTBOX;
    const res::DialogTemplate& tpl = *res::FindDialog(res::IDD_ABOUTBOX);
    int checked = 0;
    const long long result = RunShown(run, [&](HWND dialog) {
        EXPECT_EQ(TextOf(dialog), "About Polyquill");
        const LONG style = StyleOf(dialog);
        EXPECT_EQ(static_cast<DWORD>(style) & (WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_POPUP),
                  WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_POPUP);
        LOGFONTA font{};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
        EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");

        RECT client;
        GetClientRect(dialog, &client);
        RECT size{0, 0, tpl.cx, tpl.cy};
        // The template's size is that of the client area, without caption and frame, so it is
        // compared with GetClientRect.
        MapDialogRect(dialog, &size);
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);

        // The dialog manager creates the controls in template order, and the sibling chain keeps
        // it. Walking both side by side also reaches controls that share an id, which GetDlgItem
        // could not tell apart.
        HWND child = GetWindow(dialog, GW_CHILD);
        for (const res::ControlTemplate& control : tpl.controls) {
            ASSERT_NE(child, nullptr);
            SCOPED_TRACE(control.text);
            const RECT want = PixelsOf(dialog, control), got = ClientRectOf(dialog, child);
            EXPECT_EQ(got.left, want.left);
            EXPECT_EQ(got.top, want.top);
            EXPECT_EQ(got.right, want.right);
            EXPECT_EQ(got.bottom, want.bottom);
            // Template ids have 16 bits, so an id of -1 can come back as 65535; the cast to short
            // makes both -1.
            EXPECT_EQ(static_cast<short>(GetDlgCtrlID(child)), control.id);
            if (control.kind != res::ControlKind::Picture) {
                EXPECT_EQ(TextOf(child), control.text);
            }
            child = GetWindow(child, GW_HWNDNEXT);
            ++checked;
        }

        // The first child is the first control of the template, so the picture has to stay at the
        // head of it.
        HWND picture = GetWindow(dialog, GW_CHILD);
        EXPECT_EQ(StyleOf(picture) & (SS_TYPEMASK | SS_CENTERIMAGE), SS_BITMAP | SS_CENTERIMAGE);
        // The dialog manager draws a bordered control with a 3D edge instead.
        EXPECT_TRUE((StyleOf(picture) & WS_BORDER) || (GetWindowLongPtrA(picture, GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
        BITMAP bitmap{};
        ASSERT_TRUE(GetObjectA(reinterpret_cast<HBITMAP>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0)),
                               sizeof bitmap, &bitmap));
        EXPECT_EQ(bitmap.bmWidth, 77);
        EXPECT_EQ(bitmap.bmHeight, 76);

        HWND ok = GetDlgItem(dialog, IDOK);
        EXPECT_EQ(StyleOf(ok) & (BS_TYPEMASK | WS_TABSTOP), BS_DEFPUSHBUTTON | WS_TABSTOP);
        PostClick(dialog, IDOK);
    });
    // The count shows that the loop really compared five controls, since a loop over an empty list
    // would pass unnoticed.
    EXPECT_EQ(checked, 5);
    EXPECT_EQ(result, IDOK);
    EXPECT_THAT(run.calls, ElementsAre("ok"));
}

// Sets both spins up in onInit and then checks what the edits show, how an arrow key changes the
// number and that Escape cancels.
TEST(Win32Dialogs, UpDownsTakeTheEditBeforeThemAndWriteTheirClampedPositionIntoIt)
{
    ProbeRun run;
    run.templateId = res::IDD_TEXTURESIZE;
    platform::Backend& backend = platform::GetBackend();
    run.onInit = [&](void* dialog) {
        backend.SetText(dialog, platform::kSelf, "wall.pcx");
        backend.SetSpinRange(dialog, res::IDC_WIDTH_SPIN, 32, 2048);
        backend.SetSpinPos(dialog, res::IDC_WIDTH_SPIN, 256);
        backend.SetSpinRange(dialog, res::IDC_HEIGHT_SPIN, 32, 2048);
        // 4096 lies above the range, so the position is clamped and the edit shows 2048; the 256
        // of the width is within 32 to 2048 and stays. The range has to be set before the position
        // for this.
        backend.SetSpinPos(dialog, res::IDC_HEIGHT_SPIN, 4096);
    };
    const long long result = RunShown(run, [&](HWND dialog) {
        EXPECT_EQ(TextOf(dialog), "wall.pcx");
        EXPECT_EQ(StyleOf(dialog) & WS_SYSMENU, 0);
        HWND width = GetDlgItem(dialog, res::IDC_WIDTH), height = GetDlgItem(dialog, res::IDC_HEIGHT);
        EXPECT_EQ(ClassOf(GetDlgItem(dialog, res::IDC_WIDTH_SPIN)), UPDOWN_CLASSA);
        // Each up-down must name the edit of its own row as its buddy, since the numbers checked
        // below are read from those edits.
        EXPECT_EQ(reinterpret_cast<HWND>(SendDlgItemMessageA(dialog, res::IDC_WIDTH_SPIN, UDM_GETBUDDY, 0, 0)), width);
        EXPECT_EQ(reinterpret_cast<HWND>(SendDlgItemMessageA(dialog, res::IDC_HEIGHT_SPIN, UDM_GETBUDDY, 0, 0)),
                  height);
        EXPECT_EQ(backend.GetText(dialog, res::IDC_WIDTH), "256");
        EXPECT_EQ(backend.GetText(dialog, res::IDC_HEIGHT), "2048");
        EXPECT_EQ(StyleOf(width) & (ES_NUMBER | ES_CENTER | ES_AUTOHSCROLL), ES_NUMBER | ES_CENTER | ES_AUTOHSCROLL);
        EXPECT_EQ(StyleOf(height) & ES_NUMBER, 0);

        // The arrow keys start from what the edit holds, without separators.
        backend.SetText(dialog, res::IDC_WIDTH, "1999");
        // Starting from the stored position 256 would give 257, and a thousands separator would
        // give "2,000". The key is sent, not posted, so the edit has its new text when the next
        // line reads it.
        SendDlgItemMessageA(dialog, res::IDC_WIDTH_SPIN, WM_KEYDOWN, VK_UP, 0);
        EXPECT_EQ(backend.GetText(dialog, res::IDC_WIDTH), "2000");

        // Escape from the dialog's keyboard handling is the cancel command.
        PostKey(GetDlgItem(dialog, IDOK), VK_ESCAPE);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_THAT(run.calls, ElementsAre("cancel"));
}

// ProbeDlg reads the check state while it handles the click, so the log shows whether the button
// had already changed by then.
TEST(Win32Dialogs, AutoButtonsHaveToggledWhenTheirClickArrives)
{
    ProbeRun run;
    run.templateId = res::IDD_ADVANCED;
    platform::Backend& backend = platform::GetBackend();
    const long long result = RunShown(run, [&](HWND dialog) {
        backend.SetCheck(dialog, res::IDC_ASSUME_256, 1);
        // Two clicks on the same box must log 1 and then 0, which gives "click 1009 1" and "click
        // 1009 0". The radio button after them starts unchecked, because SetCheck has chosen
        // another one.
        PostClick(dialog, res::FlagBoxNamed("PF_Invisible"));
        PostClick(dialog, res::FlagBoxNamed("PF_Invisible"));
        PostClick(dialog, res::IDC_PROMPT_SIZE);
        PostClick(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_THAT(run.calls, ElementsAre("click 1009 1", "click 1009 0", "click 1058 1", "ok"));
}

TEST(Win32Dialogs, RadioButtonsOfAGroupExcludeEachOtherAndSetCheckTouchesOneOnly)
{
    ProbeRun run;
    run.templateId = res::IDD_ADVANCED;
    platform::Backend& backend = platform::GetBackend();
    RunShown(run, [&](HWND dialog) {
        backend.SetCheck(dialog, res::IDC_ASSUME_256, 1);
        backend.SetCheck(dialog, res::IDC_PROMPT_SIZE, 1);
        // Both buttons are checked at this point: SetCheck on the second has not cleared the
        // first. Only a real click, as on the next line, makes the group exclusive.
        EXPECT_EQ(backend.GetCheck(dialog, res::IDC_ASSUME_256), 1);
        SendDlgItemMessageA(dialog, res::IDC_CUSTOM_SIZE, BM_CLICK, 0, 0);
        EXPECT_EQ(backend.GetCheck(dialog, res::IDC_ASSUME_256), 0);
        EXPECT_EQ(backend.GetCheck(dialog, res::IDC_PROMPT_SIZE), 0);
        EXPECT_EQ(backend.GetCheck(dialog, res::IDC_CUSTOM_SIZE), 1);
        EXPECT_EQ(backend.GetCheck(dialog, res::IDC_DERIVE_FLAGS), 0); // another group
        // EndModal closes the dialog without going through OnCancel, so the log holds the click
        // and no "cancel".
        backend.EndModal(dialog, IDCANCEL);
    });
    EXPECT_THAT(run.calls, ElementsAre("click 1059 1"));
}

// Counts the tools that the layer registers, then sends the dialog the notification a tooltip
// would send, once for a flag box and once for OK.
TEST(Win32Dialogs, ToolTipsCoverEveryControlAndAreAnsweredFromTheStringTable)
{
    ProbeRun run;
    run.templateId = res::IDD_ADVANCED;
    run.toolTips = true;
    std::string answered, none;
    RunShown(run, [&](HWND dialog) {
        // A tooltip is a top-level window owned by the dialog, not its child, so the search runs
        // over all top-level tooltips until the owner matches. Other programs may have some open
        // too.
        HWND tips = FindWindowExA(nullptr, nullptr, TOOLTIPS_CLASSA, nullptr);
        while (tips && GetWindow(tips, GW_OWNER) != dialog)
            tips = FindWindowExA(nullptr, tips, TOOLTIPS_CLASSA, nullptr);
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0),
                  static_cast<LRESULT>(res::FindDialog(res::IDD_ADVANCED)->controls.size()));

        // With TTF_IDISHWND, idFrom carries a window handle and not a control id. The layer has to
        // translate it, as "tip 1013" in the log and the range test in ProbeDlg show. The answer
        // is copied into a string before info, whose buffer it may point into, goes out of scope.
        const auto ask = [&](int id) {
            NMTTDISPINFOA info{};
            info.hdr.hwndFrom = tips;
            info.hdr.idFrom = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, id));
            info.hdr.code = TTN_NEEDTEXTA;
            info.uFlags = TTF_IDISHWND;
            SendMessageA(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
            return std::string(info.lpszText ? info.lpszText : "(null)");
        };
        answered = ask(res::FlagBoxNamed("PF_Environment"));
        // OK lies outside the range of flag boxes, so ProbeDlg sets no string and the text stays
        // empty, though "tip 1" is still logged.
        none = ask(IDOK);
        platform::GetBackend().EndModal(dialog, IDCANCEL);
    });
    EXPECT_EQ(answered, res::FindString(res::FlagToolTipOfBox(res::FlagBoxNamed("PF_Environment"))));
    EXPECT_EQ(none, "");
    EXPECT_THAT(run.calls, ElementsAre("tip 1013", "tip 1"));
}

// A name longer than its label stays on one line in the label's template
// rectangle, ending in an ellipsis, rather than wrapping at a hyphen.
TEST(Win32Dialogs, ResultsLabelsKeepTheirRectangleAndEndInAnEllipsis)
{
    ProbeRun run;
    run.templateId = res::IDD_RESULTS;
    const res::DialogTemplate& tpl = *res::FindDialog(res::IDD_RESULTS);
    int labels = 0;
    RunShown(run, [&](HWND dialog) {
        platform::GetBackend().SetText(dialog, res::IDC_BRUSH_NAME, "dr-install_resources_preview_sphere");
        for (const res::ControlTemplate& control : tpl.controls) {
            if (control.kind != res::ControlKind::Label)
                continue;
            HWND label = GetDlgItem(dialog, control.id);
            ASSERT_NE(label, nullptr) << control.id;
            EXPECT_EQ(StyleOf(label) & SS_ELLIPSISMASK, SS_ENDELLIPSIS) << control.id;
            const RECT want = PixelsOf(dialog, control);
            const RECT got = ClientRectOf(dialog, label);
            // RECT has no equality operator; as vectors the four edges are compared at once and
            // printed together on a failure.
            EXPECT_EQ((std::vector<LONG>{got.left, got.top, got.right, got.bottom}),
                      (std::vector<LONG>{want.left, want.top, want.right, want.bottom}))
                << control.id;
            ++labels;
        }
        // The ellipsis exists only in the drawing, so the window text is still the whole name.
        EXPECT_EQ(TextOf(GetDlgItem(dialog, res::IDC_BRUSH_NAME)), "dr-install_resources_preview_sphere");
        platform::GetBackend().EndModal(dialog, IDOK);
    });
    EXPECT_EQ(labels, 8);
}

// A T3D name longer than the group box shows as its start and an ellipsis
// within the frame; the layer still reads the whole name, and a short one
// shows as it is.
TEST(Win32Dialogs, ResultsFileNameEndsInAnEllipsisWithinItsFrame)
{
    // The name ends in two letters of two UTF-8 bytes each before its extension, so its lengths in
    // bytes and in characters differ.
    const std::string longName = "dr-install_resources_preview_sphere_with_a_much_longer_name_\xD1\x8F\xD1\x89.t3d";
    for (const std::string& name : {longName, std::string("out.t3d")}) {
        ProbeRun run;
        run.templateId = res::IDD_RESULTS;
        const res::ControlTemplate& group =
            *res::FindControl(*res::FindDialog(res::IDD_RESULTS), res::IDC_FILENAME_GROUP);
        RunShown(run, [&](HWND dialog) {
            platform::GetBackend().SetText(dialog, res::IDC_FILENAME_GROUP, name);
            HWND box = GetDlgItem(dialog, res::IDC_FILENAME_GROUP);
            // Unlike the labels, the group box holds the shortened name as its window text. TextOf
            // therefore gives what is shown, while the layer's GetText must still return the full
            // name.
            const std::string shown = TextOf(box);
            const RECT want = PixelsOf(dialog, group);
            const RECT got = ClientRectOf(dialog, box);
            EXPECT_EQ((std::vector<LONG>{got.left, got.top, got.right, got.bottom}),
                      (std::vector<LONG>{want.left, want.top, want.right, want.bottom}));
            EXPECT_EQ(platform::GetBackend().GetText(dialog, res::IDC_FILENAME_GROUP), name);
            if (name == longName) {
                ASSERT_GT(shown.size(), 3u);
                EXPECT_EQ(shown.substr(shown.size() - 3), "...");
                // Searching backwards from position 0 can match only at the start, so a result of
                // 0 means that the text before the dots is a prefix of the name.
                EXPECT_EQ(name.rfind(shown.substr(0, shown.size() - 3), 0), 0u) << shown;
                HDC dc = GetDC(box);
                // A fresh device context has the system font selected, so the box's own font must
                // go in before measuring; the old one is put back before the release.
                const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
                // The extra character leaves room for the terminator. The second resize cuts the
                // string to the length copied, so the terminator is not measured.
                std::wstring wide(static_cast<std::size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
                wide.resize(static_cast<std::size_t>(GetWindowTextW(box, wide.data(), static_cast<int>(wide.size()))));
                SIZE size{};
                GetTextExtentPoint32W(dc, wide.data(), static_cast<int>(wide.size()), &size);
                SelectObject(dc, old);
                ReleaseDC(box, dc);
                EXPECT_LT(size.cx, got.right - got.left) << shown;
            } else {
                EXPECT_EQ(shown, name);
            }
            platform::GetBackend().EndModal(dialog, IDOK);
        });
    }
}

// The layer's UTF-8 reaches the windows as UTF-16 and comes back whole, also
// for names outside the system's code page.
TEST(Win32Dialogs, TextsInAnyLanguageShowAndComeBackWhole)
{
    const std::string name = "C:\\\xd0\xa1\xd1\x86\xd0\xb5\xd0\xbd\xd0\xb0\\salle-\xc3\xa0.ase"; // C:\Сцена\salle-à.ase
    // A hex escape swallows every hex digit after it, so each one here has to be followed by a
    // character that is not one, such as a backslash, a dot or the next escape.
    const std::wstring wide = L"C:\\\x0421\x0446\x0435\x043d\x0430\\salle-\x00e0.ase";
    ProbeRun run;
    run.templateId = res::IDD_CONVERTER_DIALOG;
    platform::Backend& backend = platform::GetBackend();
    std::wstring shown, caption;
    std::string back, captionBack;
    RunShown(run, [&](HWND dialog) {
        backend.SetText(dialog, 1002, name);
        backend.SetText(dialog, platform::kSelf, "\xd0\x9a\xd0\xbe\xd0\xbd\xd0\xb2\xd0\xb5\xd1\x80\xd1\x82"); // Конверт
        wchar_t text[256] = {};
        // The wide call shows what the window holds without the layer's conversion. A fault that
        // cancels out between SetText and GetText would pass the round trip but not this
        // comparison.
        GetWindowTextW(GetDlgItem(dialog, 1002), text, 256);
        shown = text;
        GetWindowTextW(dialog, text, 256);
        caption = text;
        back = backend.GetText(dialog, 1002);
        captionBack = backend.GetText(dialog, platform::kSelf);
        backend.EndModal(dialog, IDCANCEL);
    });
    EXPECT_EQ(shown, wide);
    EXPECT_EQ(caption, L"\x041a\x043e\x043d\x0432\x0435\x0440\x0442");
    EXPECT_EQ(back, name);
    EXPECT_EQ(captionBack, "\xd0\x9a\xd0\xbe\xd0\xbd\xd0\xb2\xd0\xb5\xd1\x80\xd1\x82");
}

TEST(Win32Dialogs, SystemMenuEntriesReachTheDialogAndOtherCommandsTheDefault)
{
    ProbeRun run;
    run.templateId = res::IDD_CONVERTER_DIALOG;
    platform::Backend& backend = platform::GetBackend();
    run.onInit = [&](void* dialog) {
        // An id of 0 with an empty text must come out as a separator, which the check of the entry
        // at count - 2 confirms; the About entry follows as the last one.
        backend.AppendSystemMenu(dialog, 0, "");
        backend.AppendSystemMenu(dialog, 16, "About Polyquill Convertor");
        backend.SetIcon(dialog, res::IDR_MAINFRAME);
    };
    const long long result = RunShown(run, [&](HWND dialog) {
        HMENU menu = GetSystemMenu(dialog, FALSE);
        const int count = GetMenuItemCount(menu);
        char text[64] = {};
        GetMenuStringA(menu, static_cast<UINT>(count - 1), text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, "About Polyquill Convertor");
        EXPECT_EQ(GetMenuItemID(menu, count - 1), 16u);
        EXPECT_EQ(GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR,
                  static_cast<UINT>(MF_SEPARATOR));
        EXPECT_NE(SendMessageA(dialog, WM_GETICON, ICON_BIG, 0), 0);
        EXPECT_NE(SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0), 0);
        EXPECT_NE(GetWindowLongPtrA(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);

        // Enter with the disabled default button Convert does nothing.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(res::IDC_CONVERT, BN_CLICKED), 0);
        // Command 16 is logged and kept from the default handling. SC_CLOSE, 61536 in the log, is
        // passed on and comes back as "cancel"; it is posted, so the dialog closes only after the
        // callback.
        SendMessageA(dialog, WM_SYSCOMMAND, 16, 0);
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_EQ(result, IDCANCEL);
    // Neither command for the disabled button is in the log: OK would have added "ok" and Convert
    // a "click" entry.
    EXPECT_THAT(run.calls, ElementsAre("sys 16", "sys 61536", "cancel"));
}

// Sends WM_PAINT once at normal size and once minimised, as ProbeDlg chooses between the default
// painting and its icon by IsIconic.
TEST(Win32Dialogs, MinimisedDialogPaintsAndDragsItsOwnIcon)
{
    ProbeRun run;
    run.templateId = res::IDD_CONVERTER_DIALOG;
    run.icon = res::IDR_MAINFRAME;
    const long long result = RunShown(run, [&](HWND dialog) {
        SendMessageA(dialog, WM_PAINT, 0, 0);
        ShowWindow(dialog, SW_MINIMIZE);
        EXPECT_TRUE(IsIconic(dialog));
        SendMessageA(dialog, WM_PAINT, 0, 0);
        const auto icon = reinterpret_cast<HICON>(SendMessageA(dialog, WM_QUERYDRAGICON, 0, 0));
        ICONINFO info{};
        ASSERT_TRUE(icon && GetIconInfo(icon, &info)) << "an icon, not the platform's default";
        BITMAP colour{};
        GetObjectA(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, GetSystemMetrics(SM_CXICON));
        // GetIconInfo creates both bitmaps for the caller, who has to delete them; the icon itself
        // is not destroyed here.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        ShowWindow(dialog, SW_RESTORE);
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, IDCANCEL);
    // Only the icon painting is counted exactly. Windows may ask for further paints of the visible
    // dialog, so for "paint default" the test looks just at the first entry.
    EXPECT_EQ(std::count(run.calls.begin(), run.calls.end(), "paint icon"), 1);
    EXPECT_EQ(run.calls.front(), "paint default");
    EXPECT_EQ(run.calls.back(), "cancel");
}

} // namespace
