/*
 * Answers Windows-style calls from the resource tables and the backend, and keeps a stack of
 * dialogs that decides who owns a message. AfxMessageBox takes the last dialog pushed, or else the
 * main window, and goes through MessageBoxA to the backend. Icon and cursor handles are plain ids.
 */
#include "platform/Afx.h"

#include "platform/CWinApp.h"
#include "platform/RunningDialogs.h"

#include <algorithm>
#include <vector>

using platform::GetBackend;

namespace {
// Pointers are borrowed, so a dialog must be popped before it is destroyed.
std::vector<CWnd*>& Running()
{
    static std::vector<CWnd*> dialogs;
    return dialogs;
}
} // namespace

namespace platform {
void PushRunningDialog(CWnd& dialog)
{
    Running().push_back(&dialog);
}
void PopRunningDialog(CWnd& dialog)
{
    auto& dialogs = Running();
    // Removes the dialog wherever it stands, so popping out of order keeps the others; an absent
    // one changes nothing.
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), &dialog), dialogs.end());
}
CWnd* ActiveDialog()
{
    return Running().empty() ? nullptr : Running().back();
}
CWnd* DefaultOwner()
{
    CWnd* owner = ActiveDialog();
    return owner ? owner : AfxGetMainWnd();
}
} // namespace platform

std::string AfxLoadString(UINT id)
{
    const char* text = res::FindString(static_cast<int>(id));
    // A std::string must not be built from null.
    return text ? text : "";
}

int AfxMessageBox(const char* text, UINT type)
{
    return MessageBoxA(platform::DefaultOwner(), text, AfxGetAppName().c_str(), type);
}

int MessageBoxA(CWnd* owner, const char* text, const char* caption, UINT type)
{
    return GetBackend().ShowMessageBox(owner ? owner->Handle() : nullptr, text ? text : "", caption ? caption : "",
                                       type);
}

IconHandle LoadIconA(int resourceId)
{
    return res::FindIcon(resourceId).empty() ? 0 : resourceId;
}

CursorHandle LoadCursorA(std::nullptr_t, int cursorId)
{
    return cursorId;
}

void SetCursor(CursorHandle cursor)
{
    // Every id but IDC_WAIT gives the arrow.
    GetBackend().SetCursor(cursor == IDC_WAIT ? platform::CursorKind::Wait : platform::CursorKind::Arrow);
}
