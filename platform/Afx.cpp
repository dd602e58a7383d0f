#include "platform/Afx.h"

#include "platform/CFileDialog.h"
#include "platform/CWinApp.h"
#include "platform/RunningDialogs.h"

#include <algorithm>
#include <vector>

using platform::GetBackend;

namespace {
std::vector<CWnd*>& Running()
{
    static std::vector<CWnd*> dialogs;
    return dialogs;
}
CWinApp* g_app = nullptr;
CWnd* g_mainWnd = nullptr;
} // namespace

namespace platform {
void PushRunningDialog(CWnd& dialog)
{
    Running().push_back(&dialog);
}
void PopRunningDialog(CWnd& dialog)
{
    auto& dialogs = Running();
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), &dialog), dialogs.end());
}
CWnd* ActiveDialog()
{
    return Running().empty() ? nullptr : Running().back();
}
} // namespace platform

CWinApp::CWinApp(const char* appName) : m_strAppName(appName ? appName : "")
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : g_mainWnd;
}

void AfxSetMainWnd(CWnd* window)
{
    if (g_app)
        g_app->m_pMainWnd = window;
    else
        g_mainWnd = window;
}

std::string AfxGetAppName()
{
    if (g_app && !g_app->m_strAppName.empty())
        return g_app->m_strAppName;
    return GetBackend().ModuleName();
}

std::string AfxLoadString(UINT id)
{
    const char* text = res::FindString(static_cast<int>(id));
    return text ? text : "";
}

static CWnd* DefaultOwner()
{
    CWnd* owner = platform::ActiveDialog();
    return owner ? owner : AfxGetMainWnd();
}

int AfxMessageBox(const char* text, UINT type)
{
    return MessageBoxA(DefaultOwner(), text, AfxGetAppName().c_str(), type);
}

int MessageBoxA(CWnd* owner, const char* text, const char* caption, UINT type)
{
    return GetBackend().ShowMessageBox(owner ? owner->Handle() : nullptr, text ? text : "", caption ? caption : "",
                                       type);
}

HICON LoadIconA(int resourceId)
{
    return res::FindIcon(resourceId).empty() ? 0 : resourceId;
}

HCURSOR LoadCursorA(std::nullptr_t, int cursorId)
{
    return cursorId;
}

void SetCursor(HCURSOR cursor)
{
    GetBackend().SetCursor(cursor == IDC_WAIT ? platform::CursorKind::Wait : platform::CursorKind::Arrow);
}

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_pParentWnd(parent)
{
    m_request.open = openFileDialog != FALSE;
    m_request.defaultExt = defExt ? defExt : "";
    m_request.fileName = fileName ? fileName : "";
    m_request.flags = flags;
    m_request.filter = filter ? filter : "";
}

INT_PTR CFileDialog::DoModal()
{
    CWnd* owner = m_pParentWnd ? m_pParentWnd : DefaultOwner();
    std::optional<std::string> path = GetBackend().RunFileDialog(owner ? owner->Handle() : nullptr, m_request);
    if (!path)
        return IDCANCEL;
    m_strPathName = *path;
    return IDOK;
}

std::string CFileDialog::GetFileName() const
{
    const std::size_t slash = m_strPathName.find_last_of("\\/");
    return slash == std::string::npos ? m_strPathName : m_strPathName.substr(slash + 1);
}
