// The prompt for one texture's size in pixels, typed, stepped with the spin
// buttons or read from a PCX header. Reused for every prompt: each starts
// with the size last accepted or browsed.
#pragma once

#include "platform/CDialog.h"

#include <string>

class CTextureSizeDlg : public CDialog {
public:
    explicit CTextureSizeDlg(CWnd* pParent = nullptr);

    // The size the dialog holds, whether it closed with OK or Escape.
    UINT GetWidth() const { return m_nWidth; }
    UINT GetHeight() const { return m_nHeight; }

    UINT m_nHeight;
    UINT m_nWidth;
    std::string m_strTitle; // the caption of the next run

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    MessageMap GetMessageMap() const override;

private:
    void OnBrowseForTexture();
    void SetSpinPositions();
};
