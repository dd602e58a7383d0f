// A window: a dialog, or one of its controls addressed by id. Every
// operation goes to the linked platform implementation; on a window that does
// not exist (yet, or any more) it does nothing.
#pragma once

#include "platform/Afx.h"
#include "platform/Backend.h"
#include "platform/MessageMap.h"

#include <map>
#include <memory>
#include <string>

class CWnd;

class CMenu {
public:
    // MF_SEPARATOR, or MF_STRING with a command id and its text.
    BOOL AppendMenu(UINT flags, UINT_PTR commandId = 0, const char* text = nullptr);

private:
    friend class CWnd;
    explicit CMenu(CWnd& window) : m_window(window) { }
    CWnd& m_window;
};

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // A control of this dialog; null when the template has no such control or
    // the window does not exist. Valid as long as the dialog object lives.
    CWnd* GetDlgItem(int id);
    int GetDlgCtrlID() const { return m_nID; }
    bool IsWindow() const { return Handle() != nullptr; }

    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    // Honours WS_DISABLED; the other style bits are fixed by the template.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    void SetFocus();
    void InvalidateRect(const void* rect, BOOL erase = TRUE);
    // WM_SETICON, EM_SETREADONLY, BM_GETCHECK, BM_SETCHECK, UDM_SETRANGE and
    // UDM_SETPOS (its position is the low word taken as signed 16 bits).
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    int GetCheck() const;
    void SetCheck(int check);
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;

    // A message box owned by this window.
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);
    // Tool tips for the children; may be called before the window exists.
    BOOL EnableToolTips(BOOL enable = TRUE);
    // Null when the window has no system menu.
    CMenu* GetSystemMenu(BOOL revert);

    // Minimised to its icon.
    BOOL IsIconic() const;
    // Inside OnPaint: the icon centred on the background of a minimised window.
    void PaintIcon(IconHandle icon);

    // The default handling of a system command and of painting.
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();

    platform::DialogHandle Handle() const;

protected:
    virtual const res::DialogTemplate* Template() const { return nullptr; }

    platform::DialogHandle m_hWnd = nullptr; // the dialog's own window
    bool m_bToolTips = false;
    bool m_bDefaultSysCommand = false;
    bool m_bDefaultPaint = false;

private:
    friend class CMenu;
    CWnd(CWnd* dialog, int id) : m_pDialog(dialog), m_nID(id) { }

    CWnd* m_pDialog = nullptr; // for a control: its dialog
    int m_nID = platform::kSelf;
    std::map<int, std::unique_ptr<CWnd>> m_controls;
    std::unique_ptr<CMenu> m_sysMenu;
};
