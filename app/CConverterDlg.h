// The main dialog: pick the ASE and the T3D file, open the Advanced options,
// convert. It owns the prompt, the Results dialog and the settings for the
// program's whole run, so they carry over from one conversion to the next.
#pragma once

#include "app/CAdvancedDlg.h"
#include "app/CResultsDlg.h"
#include "app/CTextureSizeDlg.h"
#include "platform/CDialog.h"

#include <string>

class CConverterDlg : public CDialog {
public:
    explicit CConverterDlg(CWnd* pParent = nullptr);

    // Back to the start state; the stored paths stay.
    void ResetControls();
    // Uninstall: needs no window.
    void RemoveSettings() { m_dlgAdvanced.RemoveSettings(); }

    IconHandle m_hIcon;
    CTextureSizeDlg m_dlgTextureSize;
    CResultsDlg m_dlgResults;
    CAdvancedDlg m_dlgAdvanced;
    std::string m_strT3DFileName;
    std::string m_strT3DPathName;
    std::string m_strASEFileName;
    std::string m_strASEPathName;

protected:
    BOOL OnInitDialog() override;
    MessageMap GetMessageMap() const override;

private:
    BOOL OnToolTipNeedText(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    IconHandle OnQueryDragIcon();
    void OnBrowseASE();
    void OnBrowseT3D();
    void OnConvert();
    void OnAdvanced();
    // Enables a button that follows from a choice and moves the focus to it.
    void EnableNext(int id);
};
