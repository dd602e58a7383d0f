/*
 * Keeps the pointers to the application object and main window that the Afx functions hand out.
 */
#include "platform/CWinApp.h"

#include "platform/Backend.h"

namespace {
CWinApp* g_app = nullptr;
CWnd* g_mainWnd = nullptr; // of a program without an application object
} // namespace

CWinApp::CWinApp(const char* appName) : m_strAppName(appName ? appName : "")
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    // An object that a later one has replaced must not clear the later one's registration.
    if (g_app == this)
        g_app = nullptr;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    // Once an application object exists, g_mainWnd is ignored.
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
    return platform::GetBackend().ModuleName();
}
