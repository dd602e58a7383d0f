/*
 * Shows the outcome of a conversion by copying the members, which the caller has set beforehand,
 * into the controls when the window opens; the counts are turned into text.
 */
#include "app/CResultsDlg.h"

#include "res/Resources.h"

CResultsDlg::CResultsDlg(CWnd* pParent) : CDialog(res::IDD_RESULTS, pParent) { }

BOOL CResultsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetDlgItem(res::IDC_FILENAME_GROUP)->SetWindowText(m_strFileName);
    GetDlgItem(res::IDC_BRUSH_NAME)->SetWindowText(m_strBrushName);
    GetDlgItem(res::IDC_TEXTURE_COUNT)->SetWindowText(std::to_string(m_nTextures));
    GetDlgItem(res::IDC_POLYGON_COUNT)->SetWindowText(std::to_string(m_nPolygons));
    GetDlgItem(res::IDC_WARNING_COUNT)->SetWindowText(std::to_string(m_nWarnings));
    return TRUE;
}
