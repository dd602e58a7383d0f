// The product's picture, name and version.
#pragma once

#include "platform/CDialog.h"
#include "res/Resources.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg() : CDialog(res::IDD_ABOUTBOX) { }
};
