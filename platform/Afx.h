// The Windows names the dialogs are written with, with the values Windows
// gives them. A file that includes this one may include <windows.h> only with
// WIN32_LEAN_AND_MEAN, NOUSER and NOGDI defined, as platform/Registry.h does;
// the types below then are the same as its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using UINT = unsigned int;
using BOOL = int;
using WPARAM = std::uintptr_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
#if defined(_WIN64)
using DWORD = unsigned long;
using LPARAM = long long;
using LRESULT = long long;
#elif defined(_WIN32)
using DWORD = unsigned long;
using LPARAM = long;
using LRESULT = long;
#else
using DWORD = std::uint32_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
#endif
using IconHandle = int;   // an icon resource id; 0 for none
using CursorHandle = int; // a system cursor id

#ifndef TRUE
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
#endif

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;

inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
inline constexpr DWORD OFN_HIDEREADONLY = 0x4;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;

inline constexpr DWORD WS_DISABLED = 0x08000000;

inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;

inline constexpr UINT MF_STRING = 0x0;
inline constexpr UINT MF_SEPARATOR = 0x800;

// The messages CWnd::SendMessage understands.
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT UDM_SETRANGE = 0x0465; // lParam: MAKELONG(upper, lower)
inline constexpr UINT UDM_SETPOS = 0x0467;   // lParam: MAKELONG(position, 0)
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;

// Message-map keys.
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT BN_CLICKED = 0;
inline constexpr UINT TTN_NEEDTEXTA = 0u - 520u;
inline constexpr UINT TTN_NEEDTEXT = TTN_NEEDTEXTA;

inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_WAIT = 32514;

#ifndef MAKELONG // <windows.h> has it as a macro of the same meaning
constexpr LPARAM MAKELONG(unsigned low, unsigned high)
{
    return static_cast<LPARAM>(static_cast<std::int32_t>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16)));
}
#endif

// The head of every notification; idFrom is the control id of the sender.
struct NMHDR {
    void* hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

// A tool tip text request. The handler answers with a string table id.
struct TOOLTIPTEXT {
    NMHDR hdr;
    UINT nResourceId; // 0: no text
};

class CWnd;

// The application's name: the caption of the platform's own messages.
std::string AfxGetAppName();
// A string table entry; empty when there is none.
std::string AfxLoadString(UINT id);
// A message of the platform itself: the application's name as caption,
// owned by the dialog running at the moment.
int AfxMessageBox(const char* text, UINT type = MB_OK);
// A message box owned by the given window, or by none when null.
int MessageBoxA(CWnd* owner, const char* text, const char* caption, UINT type);

// Icon resource id when the program has that icon, else 0.
IconHandle LoadIconA(int resourceId);
CursorHandle LoadCursorA(std::nullptr_t, int cursorId);
void SetCursor(CursorHandle cursor);
