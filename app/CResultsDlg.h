// What the last successful conversion wrote.
#pragma once

#include "platform/CDialog.h"

#include <string>

class CResultsDlg : public CDialog {
public:
    explicit CResultsDlg(CWnd* pParent = nullptr);

    // Set these before DoModal: OnInitDialog copies them once, and later changes do not show.
    std::string m_strFileName;
    std::string m_strBrushName;
    int m_nWarnings = 0;
    int m_nTextures = 0;
    int m_nPolygons = 0;

protected:
    BOOL OnInitDialog() override;
};
