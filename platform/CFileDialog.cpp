/*
 * Collects the options of an open or save dialog in a request, lets the backend run it and keeps
 * the chosen path.
 */
#include "platform/CFileDialog.h"

#include "base/PathNames.h"
#include "platform/RunningDialogs.h"

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defExt, const char* fileName, DWORD flags, const char* filter,
                         CWnd* parent)
    : m_pParentWnd(parent)
{
    // Null strings become empty ones, because a std::string cannot be assigned from a null
    // pointer.
    m_request.open = openFileDialog != FALSE;
    m_request.defaultExt = defExt ? defExt : "";
    m_request.fileName = fileName ? fileName : "";
    m_request.flags = flags;
    m_request.filter = filter ? filter : "";
}

INT_PTR CFileDialog::DoModal()
{
    CWnd* owner = m_pParentWnd ? m_pParentWnd : platform::DefaultOwner();
    std::optional<std::string> path =
        platform::GetBackend().RunFileDialog(owner ? owner->Handle() : nullptr, m_request);
    // Cancelling leaves the path of an earlier run in place.
    if (!path)
        return IDCANCEL;
    m_strPathName = *path;
    return IDOK;
}

std::string CFileDialog::GetFileName() const
{
    return NameOf(m_strPathName, SeparatorRule::kAnySlash);
}
