// The Advanced options dialog; its members are also the program's settings,
// kept in the registry between runs.
#pragma once

#include "platform/CDialog.h"
#include "settings/AdvancedSettings.h"

#include <initializer_list>

class CAdvancedDlg : public CDialog, public AdvancedSettings {
public:
    explicit CAdvancedDlg(CWnd* pParent = nullptr);

    // Loads the settings (defaults for the word, the size and the option when
    // that fails), runs the dialog, saves the settings however it closed.
    INT_PTR DoModal() override;
    // Sets every control from the members.
    void UpdateControls();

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
};
