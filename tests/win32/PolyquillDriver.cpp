// Plays the user of Polyquill.exe in real windows, from another process:
//   polyquill_driver uninstall <Polyquill.exe>
//   polyquill_driver interactive <Polyquill.exe> <ase> <not an ase> <t3d> <expected t3d> <flag word> <shots>
//   polyquill_driver convert <Polyquill.exe> <scene> <t3d> <expected t3d> <polygons>
// Every wait polls with a deadline. Screenshots are asked of the test stage
// by writing <shot folder>/<name>.req (the window's geometry) and waiting for
// <name>.done. Exit status 0 when everything held.
#include <windows.h>

#include "res/FlagResources.h"
#include "res/Resources.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace {

// Raised by Check and turned into exit status 1 at the end of a mode. A failed check does not stop
// the run, so one run can report several failures.
int g_failures = 0;
// Set by Start. The searches for dialogs and tool tips skip windows of other processes by it, so
// they find nothing useful before the program is started.
DWORD g_pid = 0;

void Check(bool ok, const std::string& what)
{
    std::string line; // one line per check, whatever the texts hold
    for (char c : what)
        line += c == '\n' ? std::string("\\n") : std::string(1, c);
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", line.c_str());
    // Flushed line by line, so the output so far is not lost if the driver is killed while it
    // waits.
    std::fflush(stdout);
    if (!ok)
        ++g_failures;
}

// Both values must have the same type T, which is why callers write std::string(...) or DWORD{0}.
// The expected value is printed only on a mismatch.
template <class T>
void CheckEq(const T& got, const T& want, const std::string& what)
{
    std::ostringstream text;
    text << what << ": " << got;
    if (!(got == want))
        text << " (expected " << want << ")";
    Check(got == want, text.str());
}

// Polls until done() holds or the deadline passes.
bool WaitFor(const std::function<bool()>& done, const std::string& what, int seconds = 30)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition is tested before the clock, so one that already holds costs no sleep. A
    // timeout is recorded here as a failure; callers need only decide whether they can go on.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            Check(false, "waited in vain for " + what);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string TextOf(HWND window)
{
    char text[res::FlagBoxNamed("PF_SmallWavy")] = {};
    DWORD_PTR length = 0;
    // Sent as a message because GetWindowText does not fetch the text of controls in another
    // process. If the window hangs or has gone, the buffer keeps its zeros and the result is an
    // empty string.
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        &length);
    return text;
}

std::string ClassOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Carries the test and the result through the single LPARAM of EnumWindows. The pointer to the
// caller's function is used only while the enumeration runs.
struct Search {
    const std::function<bool(const std::string&)>* caption;
    HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM lParam)
{
    auto& search = *reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // #32770 is the system's class for dialogs, message boxes included. The process is compared
    // first, so no text is ever requested from another program's windows.
    if (pid != g_pid || !IsWindowVisible(window) || ClassOf(window) != "#32770")
        return TRUE;
    if (!(*search.caption)(TextOf(window)))
        return TRUE;
    search.found = window;
    return FALSE;
}

// A visible dialog of the program whose caption passes the test.
HWND FindDialog(const std::function<bool(const std::string&)>& caption)
{
    Search search{&caption, nullptr};
    // The return value is of no use: it is FALSE when the callback stops at a match, so the handle
    // in search tells the result.
    EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForDialog(const std::string& caption)
{
    HWND found = nullptr;
    // Each poll assigns found anew, so after a timeout it is null. The failure is recorded by
    // then, and callers simply return.
    WaitFor([&] { return (found = FindDialog([&](const std::string& c) { return c == caption; })) != nullptr; },
            "the dialog \"" + caption + "\"");
    return found;
}

void WaitGone(HWND window, const std::string& what)
{
    // A hidden window counts as closed too, since FindDialog would no longer return it.
    WaitFor([&] { return !IsWindow(window) || !IsWindowVisible(window); }, what + " to close");
}

HWND Item(HWND dialog, int id)
{
    return GetDlgItem(dialog, id);
}

void Click(HWND dialog, int id)
{
    // Posted, not sent: a button that opens a modal dialog would keep a sent message from
    // returning until that dialog closes. The click has therefore not taken effect yet on return,
    // and callers wait for its result.
    PostMessageA(Item(dialog, id), BM_CLICK, 0, 0);
}

bool Checked(HWND dialog, int id)
{
    DWORD_PTR state = 0;
    // If the call times out, state stays 0 and the box counts as not checked.
    SendMessageTimeoutA(Item(dialog, id), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
    return state == BST_CHECKED;
}

bool Enabled(HWND dialog, int id)
{
    return IsWindowEnabled(Item(dialog, id)) != FALSE;
}

void CheckText(HWND dialog, int id, const std::string& want)
{
    CheckEq(TextOf(Item(dialog, id)), want, "text of " + std::to_string(id));
}

void CheckEnabled(HWND dialog, int id, bool want)
{
    CheckEq(Enabled(dialog, id), want, "enabled " + std::to_string(id));
}

void WaitText(HWND dialog, int id, const std::string& want)
{
    // Waiting comes first because the program reacts to posted clicks in its own time. After a
    // timeout CheckText still runs and prints the text actually there, so such a failure counts
    // twice.
    WaitFor([&] { return TextOf(Item(dialog, id)) == want; }, "\"" + want + "\" in " + std::to_string(id));
    CheckText(dialog, id, want);
}

// The window with the keyboard focus in the program's thread.
HWND Focused(HWND dialog)
{
    // GetFocus sees only the calling thread's windows, so the program's thread is asked for its
    // state. cbSize must be set or the call fails.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
    return info.hwndFocus;
}

void CheckFocus(HWND dialog, int id)
{
    if (WaitFor([&] { return Focused(dialog) == Item(dialog, id); }, "the focus on " + std::to_string(id)))
        Check(true, "focus on " + std::to_string(id));
}

// Moves the pointer as the user's mouse would, so the program sees it.
void MovePointer(int x, int y)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute mouse positions run from 0 to 65535 across the primary screen: on one 1024 pixels
    // wide, x = 0 maps to 0 and x = 1023 to 65535.
    input.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
}

HWND VisibleToolTip()
{
    // Tool tips are top-level windows and other programs have theirs, so the search resumes after
    // each one until a visible tip of this program turns up.
    for (HWND tip = FindWindowExA(nullptr, nullptr, "tooltips_class32", nullptr); tip;
         tip = FindWindowExA(nullptr, tip, "tooltips_class32", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(tip, &pid);
        if (pid == g_pid && IsWindowVisible(tip))
            return tip;
    }
    return nullptr;
}

// Rests the pointer on a control until the program's tool tip shows the
// expected text; the last text seen.
std::string ToolTipOf(HWND dialog, int id, const std::string& want)
{
    RECT rect;
    GetWindowRect(Item(dialog, id), &rect);
    const int x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2;
    // After a timeout this holds the last text seen, or nothing if no tip came up, and the
    // caller's comparison reports it.
    std::string text;
    int step = 0;
    WaitFor(
        [&] {
            if (HWND tip = VisibleToolTip())
                if ((text = TextOf(tip)) == want)
                    return true;
            // The tip shows once the pointer has rested a moment after
            // moving into the control; every move starts that wait afresh.
            if (step++ % 100 == 0)
                MovePointer(x + step % 2, y);
            return false;
        },
        "the tool tip of " + std::to_string(id));
    // The pointer leaves and the tip must vanish before returning; otherwise the next call could
    // read this control's tip as its own.
    MovePointer(0, 0);
    WaitFor([] { return VisibleToolTip() == nullptr; }, "the tool tip to go");
    return text;
}

// Set by main for the interactive mode, the only one that takes screenshots.
std::string g_shots;

void Screenshot(HWND window, const std::string& name)
{
    RECT rect;
    GetWindowRect(window, &rect);
    const std::string base = g_shots + "\\" + name;
    // Written as WIDTHxHEIGHT+LEFT+TOP, such as 400x300+10+20. The stream is a temporary, so the
    // file is complete and closed when the statement ends.
    std::ofstream(base + ".req") << rect.right - rect.left << 'x' << rect.bottom - rect.top << '+' << rect.left << '+'
                                 << rect.top << '\n';
    // The window has to stay as it is until the picture is taken, so nothing else is done before
    // the .done file appears.
    WaitFor([&] { return GetFileAttributesA((base + ".done").c_str()) != INVALID_FILE_ATTRIBUTES; },
            "the screenshot " + name);
}

PROCESS_INFORMATION Start(const std::string& commandLine)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcess takes a pointer to writable characters, hence the copy.
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        Check(false, "start " + commandLine);
        // Every later step needs the running program, so the driver gives up at once.
        std::exit(1);
    }
    g_pid = process.dwProcessId;
    return process;
}

// Closes both handles, so the process must not be used afterwards. If the program is still running
// at the deadline, the status is STILL_ACTIVE (259), and a comparison with 0 fails as well.
DWORD WaitExit(const PROCESS_INFORMATION& process)
{
    DWORD status = 0xFFFFFFFF;
    WaitFor([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, "the program to end");
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

// The static text of a message box: the child static with the longest text.
std::string MessageTextOf(HWND box)
{
    std::string longest;
    // A message box may also hold a static for its icon; taking the longest text picks the message
    // whatever the order of the children.
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == "Static" && TextOf(child).size() > longest.size())
            longest = TextOf(child);
    return longest;
}

int Uninstall(const std::string& exe)
{
    // The quotes keep a path with spaces in one argument.
    const PROCESS_INFORMATION process = Start("\"" + exe + "\" /UNINSTALL");
    HWND box = WaitForDialog("Polyquill Uninstalled");
    if (!box)
        return 1;
    CheckEq(MessageTextOf(box),
            std::string("All registry entries for this application have \nbeen removed. Running "
                        "this application\nagain will restore them."),
            "uninstall message");
    CheckEq(GetWindow(box, GW_OWNER) == nullptr, true, "message box without owner");
    Click(box, IDOK);
    CheckEq(WaitExit(process), DWORD{0}, "exit status of /UNINSTALL");
    return g_failures ? 1 : 0;
}

// Wide: the ANSI form of CB_GETLBTEXT does not cross to Wine's own dialog.
std::string ComboEntry(HWND combo, int index)
{
    wchar_t text[256] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 5000, &length);
    std::string ascii;
    // Characters beyond ASCII become '?', so an unexpected entry can still be printed by CheckEq.
    for (const wchar_t* c = text; *c; ++c)
        ascii += *c < 0x80 ? static_cast<char>(*c) : '?';
    return ascii;
}

// The filter of the file dialog ("Files of type", 0x470) and whether it
// offers "Open as read-only" (0x410).
void CheckFileDialog(HWND dialog, const std::string& firstType, bool readOnlyBox)
{
    HWND types = Item(dialog, 0x470);
    CheckEq(static_cast<int>(SendMessageA(types, CB_GETCOUNT, 0, 0)), 2, "file types offered");
    CheckEq(ComboEntry(types, 0), firstType, "first file type");
    CheckEq(ComboEntry(types, 1), std::string("All Files (*.*)"), "second file type");
    HWND readOnly = Item(dialog, 0x410);
    // A control that is absent and one that is hidden both give false, so either satisfies a
    // dialog that must not offer the box.
    CheckEq(readOnly && IsWindowVisible(readOnly), readOnlyBox, "read-only box shown");
}

// The file dialog: type the path into its name box and press its OK button.
void AnswerFileDialog(const std::string& caption, const std::string& path, const std::function<void(HWND)>& check = {})
{
    HWND dialog = WaitForDialog(caption);
    if (!dialog)
        return;
    if (check)
        check(dialog);
    // The name box: an edit inside the combo boxes of control 0x47c
    // (explorer style), else edit 0x480.
    HWND edit = Item(dialog, 0x480);
    // Goes down through first children until an edit is found or there are no more. It is skipped
    // if control 0x480 was already there.
    for (HWND box = Item(dialog, 0x47c); box && !edit; box = GetWindow(box, GW_CHILD))
        if (ClassOf(box) == "Edit")
            edit = box;
    Check(edit != nullptr, caption + " dialog has a file name box");
    // Sent, not posted, so the path is in the box before the click on OK arrives.
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    Click(dialog, IDOK);
    // Several dialogs share the caption "Open"; waiting here keeps the next search from finding
    // this one again.
    WaitGone(dialog, caption);
}

void CancelFileDialog(const std::string& caption)
{
    HWND dialog = WaitForDialog(caption);
    if (!dialog)
        return;
    Click(dialog, IDCANCEL);
    WaitGone(dialog, caption);
}

DWORD RegistryValue(const char* name)
{
    HKEY key = nullptr;
    // 0xDEADBEEF stands for "no such value": it is returned when the key or value is missing or
    // the type is not REG_DWORD. Advanced polls for the moment it goes away.
    DWORD value = 0xDEADBEEF, size = sizeof value, type = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Polyquill", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return value;
    RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return type == REG_DWORD ? value : 0xDEADBEEF;
}

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps CR LF as it is, so the comparison of T3D files is byte for byte.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string FileNameOf(const std::string& path)
{
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // returned.
    return path.substr(path.find_last_of("\\/") + 1);
}

// The state before any file is chosen. RefusedScene and Interactive later check that parts of it
// come back.
void MainDialogStart(HWND main)
{
    CheckText(main, res::IDC_ASE_NAME, "empty");
    CheckText(main, res::IDC_T3D_NAME, "empty");
    CheckEnabled(main, res::IDC_BROWSE_ASE, true);
    CheckEnabled(main, res::IDC_ADVANCED, true);
    CheckEnabled(main, IDCANCEL, true);
    CheckEnabled(main, res::IDC_CONVERT, false);
    CheckEnabled(main, res::IDC_BROWSE_T3D, false);
    CheckEq((GetWindowLongA(Item(main, res::IDC_ASE_NAME), GWL_STYLE) & ES_READONLY) != 0, true,
            "ASE name box read-only");
    CheckEq((GetWindowLongA(main, GWL_STYLE) & WS_SYSMENU) != 0, true, "main dialog has a system menu");
    CheckFocus(main, res::IDC_BROWSE_ASE);
}

void ToolTips(HWND main)
{
    for (const auto& [id, text] : {std::pair<int, std::string>{res::IDC_BROWSE_ASE, "Open ASE file"},
                                   {res::IDC_ADVANCED, "Advanced options"},
                                   {IDCANCEL, "Exit application"}})
        CheckEq(ToolTipOf(main, id, text), text, "tool tip of " + std::to_string(id));
}

// A file that is no ASE file: the warning without owner, and the start state.
void RefusedScene(HWND main, const std::string& notAse, const std::string& t3d)
{
    // The scene has to come first: the button for the T3D file stays disabled until one is chosen,
    // and Convert until both are.
    Click(main, res::IDC_BROWSE_ASE);
    AnswerFileDialog("Open", notAse);
    WaitText(main, res::IDC_ASE_NAME, FileNameOf(notAse));
    Click(main, res::IDC_BROWSE_T3D);
    AnswerFileDialog("Save As", t3d);
    WaitText(main, res::IDC_T3D_NAME, FileNameOf(t3d));
    Click(main, res::IDC_CONVERT);
    HWND box = WaitForDialog("Invalid ASE file");
    if (!box)
        return;
    CheckEq(MessageTextOf(box), std::string("The file does not appear to be a valid ASE file.\nAborting conversion."),
            "warning text");
    CheckEq(GetWindow(box, GW_OWNER) == nullptr, true, "warning without owner");
    bool icon = false;
    // The low bits of a static's style hold its kind, so they are masked out before the comparison
    // with SS_ICON.
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        icon = icon || (ClassOf(child) == "Static" && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
                        IsWindowVisible(child));
    CheckEq(icon, true, "warning shows an icon");
    CheckEq(Item(box, IDCANCEL) == nullptr, true, "warning has OK only");
    Click(box, IDOK);
    WaitGone(box, "the warning");
    WaitText(main, res::IDC_ASE_NAME, "empty");
    CheckText(main, res::IDC_T3D_NAME, "empty");
    CheckEnabled(main, res::IDC_BROWSE_T3D, false);
    CheckEnabled(main, res::IDC_CONVERT, false);
    // The refused conversion has a target name of its own, so a file found here could only come
    // from it or from an earlier run.
    CheckEq(GetFileAttributesA(t3d.c_str()) == INVALID_FILE_ATTRIBUTES, true, "no T3D file written");
}

void About(HWND main)
{
    // Posts the command directly instead of opening the system menu. The system uses the low four
    // bits of such ids itself, and 16 leaves them clear.
    PostMessageA(main, WM_SYSCOMMAND, 16, 0);
    HWND about = WaitForDialog("About Polyquill");
    if (!about)
        return;
    bool version = false;
    for (HWND child = GetWindow(about, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        version = version || TextOf(child) == "Polyquill Convertor  Version 1.0.2";
    Check(version, "About shows the version line");
    Screenshot(about, "about");
    Click(about, IDOK);
    WaitGone(about, "About");
}

void Advanced(HWND main, DWORD flagWord)
{
    Click(main, res::IDC_ADVANCED);
    HWND advanced = WaitForDialog("Advanced T3D Flags");
    if (!advanced)
        return;
    // These two checks hold only if the program starts without saved settings.
    CheckEq(Checked(advanced, res::IDC_DERIVE_FLAGS), true, "fresh settings derive the flags");
    CheckEq(Checked(advanced, res::IDC_ASSUME_256), true, "fresh settings assume 256 x 256");
    CheckEnabled(advanced, res::FlagBoxNamed("PF_Invisible"), false);
    CheckEnabled(advanced, res::IDC_HEIGHT, false);
    Click(advanced, res::IDC_CUSTOM_FLAGS); // Use Custom Flags
    WaitFor([&] { return Enabled(advanced, res::FlagBoxNamed("PF_Invisible")); }, "the flag boxes to be enabled");
    Click(advanced, res::FlagBoxNamed("PF_NoOcclude")); // PF_NoOcclude checks its four components
    // The click is posted, so the components are read only after one of them shows that the
    // program has handled it.
    WaitFor([&] { return Checked(advanced, res::FlagBoxNamed("PF_Modulated")); },
            "PF_Modulated checked by PF_NoOcclude");
    for (int id : {res::FlagBoxNamed("PF_Invisible"), res::FlagBoxNamed("PF_Masked"),
                   res::FlagBoxNamed("PF_Translucent"), res::FlagBoxNamed("PF_Modulated")})
        CheckEq(Checked(advanced, id), true, "component " + std::to_string(id));
    Click(advanced, res::FlagBoxNamed("PF_TwoSided")); // PF_TwoSided
    Click(advanced, res::IDC_CUSTOM_SIZE);             // Use Custom Size enables the size boxes
    WaitFor([&] { return Enabled(advanced, res::IDC_HEIGHT); }, "the size boxes to be enabled");
    CheckText(advanced, res::IDC_HEIGHT, "256");
    Click(advanced, res::IDC_PROMPT_SIZE); // Prompt for Size disables them again
    WaitFor([&] { return !Enabled(advanced, res::IDC_HEIGHT); }, "the size boxes to be disabled");
    Click(advanced, res::IDC_RESET_FILES); // Reset files
    // PF_TwoSided was clicked further up without a wait; this one covers both boxes before the
    // screenshot and OK.
    WaitFor(
        [&] { return Checked(advanced, res::IDC_RESET_FILES) && Checked(advanced, res::FlagBoxNamed("PF_TwoSided")); },
        "Reset files and PF_TwoSided");
    Screenshot(advanced, "advanced");
    Click(advanced, IDOK);
    WaitGone(advanced, "Advanced");

    // The settings are saved once the window has gone.
    WaitFor([] { return RegistryValue("TxHeight") != 0xDEADBEEF; }, "the settings in the registry");
    CheckEq(RegistryValue("PolyFlags"), flagWord, "registry PolyFlags");
    CheckEq(RegistryValue("Custom"), DWORD{10}, "registry Custom (custom flags, reset files)");
    CheckEq(RegistryValue("TxOpt"), DWORD{2}, "registry TxOpt (prompt)");
    CheckEq(RegistryValue("TxWidth"), DWORD{256}, "registry TxWidth");
    CheckEq(RegistryValue("TxHeight"), DWORD{256}, "registry TxHeight");
}

bool IsPrompt(const std::string& caption)
{
    // A prompt has the bitmap's name as its caption, so the ending tells it from the other
    // dialogs. The match is case-sensitive, and ".pcx" alone does not pass.
    return caption.size() > 4 && caption.compare(caption.size() - 4, 4, ".pcx") == 0;
}

// A PCX header of 128 x 64 pixels.
void WritePcx(const std::string& path)
{
    // The bytes not listed are zero, so both minimums and the high bytes of the maximums are 0:
    // 127 - 0 + 1 = 128 wide and 63 - 0 + 1 = 64 high.
    unsigned char header[128] = {10, 5, 1, 8};
    header[8] = 127; // xmax, xmin 0
    header[10] = 63; // ymax, ymin 0
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
}

// Browse reads the size from the file's header at once; typing 256 into
// both boxes again keeps the conversion comparable with the command line.
void BrowseForTexture(HWND prompt, const std::string& pcx)
{
    WritePcx(pcx);
    Click(prompt, res::IDC_BROWSE_TEXTURE);
    AnswerFileDialog("Open", pcx, [](HWND dialog) { CheckFileDialog(dialog, "Unreal PCX Files (*.pcx)", true); });
    WaitFor([&] { return TextOf(prompt) == FileNameOf(pcx); }, "the PCX file's name as caption");
    CheckEq(TextOf(prompt), FileNameOf(pcx), "caption after Browse");
    CheckText(prompt, res::IDC_WIDTH, "128");
    CheckText(prompt, res::IDC_HEIGHT, "64");
    CheckFocus(prompt, IDOK);
    // Sent, so both numbers are in place before the OK that ConvertAnswering posts after the
    // answer.
    for (int id : {res::IDC_WIDTH, res::IDC_HEIGHT})
        SendMessageA(Item(prompt, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("256"));
}

// Clicks Convert and answers each texture prompt: answer(prompt, its number
// from 1), then OK. The Results, or null when neither came.
template <class Answer>
HWND ConvertAnswering(HWND main, const std::string& what, Answer&& answer)
{
    Click(main, res::IDC_CONVERT);
    HWND results = nullptr;
    // How many prompts come depends on the scene, so each round waits for whichever appears first,
    // a prompt or the Results. WaitFor's 30 seconds start afresh in each round.
    for (int prompts = 1;; ++prompts) {
        HWND prompt = nullptr;
        if (!WaitFor(
                [&] {
                    results = FindDialog([](const std::string& c) { return c == "Results"; });
                    prompt = FindDialog(IsPrompt);
                    return results || prompt;
                },
                "a texture prompt or the Results" + what))
            return nullptr;
        if (results)
            return results;
        answer(prompt, prompts);
        Click(prompt, IDOK);
        // Without this wait the next round could find the same prompt again and count it twice.
        WaitGone(prompt, "the texture prompt");
    }
}

// Answers every texture prompt with 256 x 256; the Results.
HWND ConvertWithPrompts(HWND main, const std::string& pcx, int& prompts)
{
    return ConvertAnswering(main, "", [&](HWND prompt, int n) {
        // Ends up as the number of the last prompt; with no prompt at all the caller's value
        // stays.
        prompts = n;
        CheckText(prompt, res::IDC_WIDTH, "256");
        CheckText(prompt, res::IDC_HEIGHT, "256");
        CheckEq((GetWindowLongA(prompt, GWL_STYLE) & WS_SYSMENU) != 0, false, "prompt without system menu");
        // Browsing is tried on the first prompt only; the later ones keep the 256 x 256 they start
        // with.
        if (n == 1) {
            Screenshot(prompt, "texturesize");
            BrowseForTexture(prompt, pcx);
        }
    });
}

int Interactive(const std::string& exe, const std::string& ase, const std::string& notAse, const std::string& t3d,
                const std::string& expected, DWORD flagWord)
{
    const PROCESS_INFORMATION process = Start("\"" + exe + "\"");
    HWND main = WaitForDialog("Polyquill Convertor");
    if (!main)
        return 1;
    MainDialogStart(main);
    Screenshot(main, "main");
    ToolTips(main);
    About(main);
    // Runs before the real conversion and must leave the dialog in its start state, on which the
    // next steps build.
    RefusedScene(main, notAse, t3d + ".refused.t3d");

    Click(main, res::IDC_BROWSE_ASE);
    CancelFileDialog("Open");
    // Cancelling must choose nothing, so the T3D button is still disabled.
    CheckEnabled(main, res::IDC_BROWSE_T3D, false);
    Click(main, res::IDC_BROWSE_ASE);
    AnswerFileDialog("Open", ase, [](HWND dialog) { CheckFileDialog(dialog, "3ds ASE Files (*.ase)", true); });
    WaitText(main, res::IDC_ASE_NAME, FileNameOf(ase));
    CheckEnabled(main, res::IDC_BROWSE_T3D, true);
    CheckEnabled(main, res::IDC_CONVERT, false);
    CheckFocus(main, res::IDC_BROWSE_T3D);

    // Typed without extension: the save dialog adds the default one.
    Click(main, res::IDC_BROWSE_T3D);
    // Cuts four characters, so the argument has to end in ".t3d": room.t3d is typed as room, and
    // the wait below expects room.t3d again.
    AnswerFileDialog("Save As", t3d.substr(0, t3d.size() - 4),
                     [](HWND dialog) { CheckFileDialog(dialog, "Unreal T3D Files (*.t3d)", false); });
    WaitText(main, res::IDC_T3D_NAME, FileNameOf(t3d));
    CheckEnabled(main, res::IDC_CONVERT, true);
    CheckFocus(main, res::IDC_CONVERT);

    // Must come before the conversion: prompting for sizes brings up the texture prompts counted
    // below, and "Reset files" empties the main dialog at the end.
    Advanced(main, flagWord);

    int prompts = 0;
    // The folder part keeps its slash, so the PCX file is written beside the T3D file.
    HWND results = ConvertWithPrompts(main, t3d.substr(0, t3d.find_last_of("\\/") + 1) + "wall128x64.pcx", prompts);
    CheckEq(prompts, 2, "texture prompts (two bitmaps)");
    if (results) {
        CheckText(results, res::IDC_FILENAME_GROUP, FileNameOf(t3d));
        CheckText(results, res::IDC_BRUSH_NAME, "room");
        CheckText(results, res::IDC_POLYGON_COUNT, "4");
        CheckText(results, res::IDC_TEXTURE_SIZES, "2");
        CheckText(results, res::IDC_WARNING_COUNT, "0");
        Screenshot(results, "results");
        Click(results, IDOK);
        WaitGone(results, "Results");
    }
    // "Reset files" puts the main dialog back to its start.
    WaitText(main, res::IDC_ASE_NAME, "empty");
    CheckEnabled(main, res::IDC_CONVERT, false);
    // Compares to a bool first, so a mismatch does not print two whole files.
    CheckEq(ReadFile(t3d) == ReadFile(expected), true, "written T3D equals " + expected);

    Click(main, IDCANCEL);
    CheckEq(WaitExit(process), DWORD{0}, "exit status after Exit");
    return g_failures ? 1 : 0;
}

// A scene of another format through the window with the saved settings:
// every texture prompt answered with its 256 x 256, the Results, the bytes.
int ConvertScene(const std::string& exe, const std::string& scene, const std::string& t3d,
                 const std::string& expected, const std::string& polygons)
{
    const PROCESS_INFORMATION process = Start("\"" + exe + "\"");
    HWND main = WaitForDialog("Polyquill Convertor");
    if (!main)
        return 1;
    Click(main, res::IDC_BROWSE_ASE);
    AnswerFileDialog("Open", scene);
    WaitText(main, res::IDC_ASE_NAME, FileNameOf(scene));
    Click(main, res::IDC_BROWSE_T3D);
    AnswerFileDialog("Save As", t3d);
    WaitText(main, res::IDC_T3D_NAME, FileNameOf(t3d));
    // The empty answer leaves each prompt as it opened, and ConvertAnswering presses OK.
    const HWND results = ConvertAnswering(main, " of " + FileNameOf(scene), [](HWND, int) {});
    if (results) {
        CheckText(results, res::IDC_POLYGON_COUNT, polygons);
        Click(results, IDOK);
        WaitGone(results, "Results");
    }
    CheckEq(ReadFile(t3d) == ReadFile(expected), true, FileNameOf(scene) + ": written T3D equals " + expected);
    Click(main, IDCANCEL);
    CheckEq(WaitExit(process), DWORD{0}, "exit status after Exit");
    return g_failures ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    // argc counts the driver's own name and the mode, so the seven arguments of interactive make
    // 9.
    if (mode == "uninstall" && argc == 3)
        return Uninstall(argv[2]);
    if (mode == "interactive" && argc == 9) {
        g_shots = argv[8];
        // The flag word is read as a decimal number; std::stoul throws if the text does not start
        // with one.
        return Interactive(argv[2], argv[3], argv[4], argv[5], argv[6], static_cast<DWORD>(std::stoul(argv[7])));
    }
    if (mode == "convert" && argc == 7)
        return ConvertScene(argv[2], argv[3], argv[4], argv[5], argv[6]);
    std::fprintf(stderr, "usage: polyquill_driver uninstall EXE | interactive EXE ASE NOT_ASE T3D EXPECTED FLAGS SHOTS"
                         " | convert EXE SCENE T3D EXPECTED POLYGONS\n");
    // Tells a wrong command line apart from failed checks, which give 1.
    return 2;
}
