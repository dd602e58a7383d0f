// The application object; at most one exists.
#pragma once

#include "platform/CWnd.h"

#include <string>

class CWinApp {
public:
    // Without a name the application takes the executable's base name.
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return FALSE; }
    // Controls have the three-dimensional look on every current platform.
    void Enable3dControlsStatic() { }

    CWnd* m_pMainWnd = nullptr; // owns the dialogs run without a parent
    std::string m_strAppName;
};

// Null when the program has no application object.
CWinApp* AfxGetApp();
// The application's main window; set by the application, or by the
// interactive mode of a program without an application object.
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* window);
