/*
 * Forwards window operations to the platform backend, addressed by a dialog handle and a control
 * id. One class plays both roles: a dialog has its own m_hWnd, while a control made by GetDlgItem
 * borrows its dialog's through Handle, so both go dead when the dialog loses its window. Most
 * operations test IsWindow first and otherwise return a neutral result. OnSysCommand and OnPaint
 * merely set flags that the dialog code reads after running a handler.
 */
#include "platform/CWnd.h"

#include "platform/CWinApp.h"

#include <cstdint>

using platform::GetBackend;

CWnd::~CWnd() = default;

platform::DialogHandle CWnd::Handle() const
{
    return m_pDialog ? m_pDialog->m_hWnd : m_hWnd;
}

CWnd* CWnd::GetDlgItem(int id)
{
    const res::DialogTemplate* dialog = Template();
    // Controls have no children here, and IDC_STATIC is refused because it does not identify one
    // particular control.
    if (m_pDialog || !m_hWnd || !dialog || id == res::IDC_STATIC || !res::FindControl(*dialog, id))
        return nullptr;
    // The wrapper is made on the first request and kept, so later calls with this id return the
    // same pointer, even when the dialog is run again.
    std::unique_ptr<CWnd>& control = m_controls[id];
    if (!control)
        control.reset(new CWnd(this, id));
    return control.get();
}

void CWnd::SetWindowText(const std::string& text)
{
    if (IsWindow())
        GetBackend().SetText(Handle(), m_nID, text);
}

std::string CWnd::GetWindowText() const
{
    return IsWindow() ? GetBackend().GetText(Handle(), m_nID) : std::string();
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!IsWindow())
        return FALSE;
    // Read before the change, because the result reports the previous state: TRUE when the window
    // was disabled.
    const bool wasDisabled = !GetBackend().IsEnabled(Handle(), m_nID);
    GetBackend().SetEnabled(Handle(), m_nID, enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return IsWindow() && GetBackend().IsEnabled(Handle(), m_nID);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    if (!IsWindow())
        return FALSE;
    // When both masks contain WS_DISABLED, add wins and the window is disabled.
    if (add & WS_DISABLED)
        GetBackend().SetEnabled(Handle(), m_nID, false);
    else if (remove & WS_DISABLED)
        GetBackend().SetEnabled(Handle(), m_nID, true);
    return TRUE;
}

void CWnd::SetFocus()
{
    if (IsWindow())
        GetBackend().SetFocus(Handle(), m_nID);
}

void CWnd::InvalidateRect(const void*, BOOL erase)
{
    if (IsWindow())
        GetBackend().Invalidate(Handle(), erase != FALSE);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow())
        return 0;
    platform::Backend& backend = GetBackend();
    // The 16-bit cast keeps the sign, so a low word of 0xFFFF gives -1. For UDM_SETRANGE the high
    // word is the lower limit and the low word the upper: 0x00010064 means 1 to 100.
    const auto word = [](LPARAM value, int shift) { return static_cast<std::int16_t>((value >> shift) & 0xFFFF); };
    switch (message) {
    case WM_SETICON:
        backend.SetIcon(Handle(), static_cast<int>(lParam));
        return 0;
    case EM_SETREADONLY:
        backend.SetReadOnly(Handle(), m_nID, wParam != 0);
        return TRUE;
    case BM_GETCHECK:
        return backend.GetCheck(Handle(), m_nID);
    case BM_SETCHECK:
        backend.SetCheck(Handle(), m_nID, static_cast<int>(wParam));
        return 0;
    case UDM_SETRANGE:
        backend.SetSpinRange(Handle(), m_nID, word(lParam, 16), word(lParam, 0));
        return 0;
    case UDM_SETPOS:
        backend.SetSpinPos(Handle(), m_nID, word(lParam, 0));
        return 0;
    default:
        return 0;
    }
}

int CWnd::GetCheck() const
{
    return IsWindow() ? GetBackend().GetCheck(Handle(), m_nID) : 0;
}

void CWnd::SetCheck(int check)
{
    if (IsWindow())
        GetBackend().SetCheck(Handle(), m_nID, check);
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    if (CWnd* control = GetDlgItem(id))
        control->SetCheck(static_cast<int>(check));
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    return IsWindow() && !m_pDialog ? static_cast<UINT>(GetBackend().GetCheck(m_hWnd, id)) : 0;
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type)
{
    return MessageBoxA(this, text, caption ? caption : "Error", type);
}

BOOL CWnd::EnableToolTips(BOOL enable)
{
    const BOOL was = m_bToolTips;
    // Remembered even without a window; CDialog::OnBackendInit applies it once the window exists.
    m_bToolTips = enable != FALSE;
    if (IsWindow())
        GetBackend().EnableToolTips(Handle(), m_bToolTips);
    return was;
}

CMenu* CWnd::GetSystemMenu(BOOL)
{
    const res::DialogTemplate* dialog = Template();
    if (m_pDialog || !m_hWnd || !dialog || !(dialog->styles & res::dialog_style::SysMenu))
        return nullptr;
    if (!m_sysMenu)
        m_sysMenu.reset(new CMenu(*this));
    return m_sysMenu.get();
}

void CWnd::OnSysCommand(UINT, LPARAM)
{
    // CDialog clears this flag before it runs a handler, so a handler that does not call this
    // counts as having dealt with the command itself.
    m_bDefaultSysCommand = true;
}

BOOL CWnd::IsIconic() const
{
    return IsWindow() && !m_pDialog && GetBackend().IsIconic(m_hWnd);
}

void CWnd::PaintIcon(IconHandle icon)
{
    if (IsWindow() && !m_pDialog)
        GetBackend().PaintIcon(m_hWnd, icon);
}

void CWnd::OnPaint()
{
    m_bDefaultPaint = true;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR commandId, const char* text)
{
    if (!m_window.IsWindow())
        return FALSE;
    // A separator is passed on as id 0 with empty text, whatever id and text the caller gave.
    if (flags & MF_SEPARATOR)
        GetBackend().AppendSystemMenu(m_window.Handle(), 0, std::string());
    else
        GetBackend().AppendSystemMenu(m_window.Handle(), static_cast<unsigned>(commandId), text ? text : "");
    return TRUE;
}
