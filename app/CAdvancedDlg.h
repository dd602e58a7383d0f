// The Advanced options dialog; its members are also the program's settings,
// kept in the registry between runs.
#pragma once

#include "platform/CDialog.h"
#include "settings/PolyFlags.h"

#include <cstdint>
#include <initializer_list>

// How the Convert command settles each texture's size.
enum TXOPT : std::int32_t {
    TXOPT_ASSUME256 = 1,
    TXOPT_PROMPT = 2,
    TXOPT_CUSTOM = 3,
};

// The settings members come first after the dialog base; the dialog's own
// code is in AdvancedDialog.cpp.
class CAdvancedDlg : public CDialog {
public:
    explicit CAdvancedDlg(CWnd* pParent = nullptr);

    // Loads the settings (defaults for the word, the size and the option when
    // that fails), runs the dialog, saves the settings however it closed.
    INT_PTR DoModal() override;
    // Sets every control from the members.
    void UpdateControls();

    // True when the last registry operation it attempted succeeded.
    bool LoadSettings();
    void SaveSettings();
    // Uninstall: the values and the application key go; the maker key stays.
    void RemoveSettings();

    PolyFlags GetPolyFlags() const { return m_PolyFlags; }
    bool UseCustomFlags() const { return m_bCustomFlags; }
    bool IsPromptForSize() const { return m_nTxOpt == TXOPT_PROMPT; }
    // Any option outside the three counts as the custom size.
    std::int32_t GetTextureWidth() const { return IsFixedSize() ? 256 : m_nTxWidth; }
    std::int32_t GetTextureHeight() const { return IsFixedSize() ? 256 : m_nTxHeight; }
    bool ResetFilesAfterConversion() const { return m_bResetFiles; }

    bool m_bResetFiles = false;
    std::int32_t m_nTxWidth = 256;
    std::int32_t m_nTxHeight = 256;
    TXOPT m_nTxOpt = TXOPT_ASSUME256; // may hold any value read from the registry
    PolyFlags m_PolyFlags = 0;
    bool m_bCustomFlags = false;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    MessageMap GetMessageMap() const override;

private:
    BOOL OnToolTipNeedText(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    void OnNoOcclude();
    void OnNoShadows();
    void OnMasked();
    void OnTranslucent();
    void OnModulated();
    void OnUnlit();
    void OnEnvironment();
    void OnFakeBackdrop();
    void OnInvisible();
    void OnDeriveFlags();
    void OnCustomFlags();
    void OnAssume256();
    void OnPromptForSize();
    void OnCustomSize();
    void EnableCustomSize(bool enable);
    void UncheckWhenUnchecked(int component, std::initializer_list<int> combinations);
    void CheckWhenChecked(int combination, std::initializer_list<int> components);

    bool IsFixedSize() const { return m_nTxOpt == TXOPT_ASSUME256 || m_nTxOpt == TXOPT_PROMPT; }
};
