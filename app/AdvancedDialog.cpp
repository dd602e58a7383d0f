// The window of CAdvancedDlg: the rules between its controls, tool tips, and
// what OK and Cancel keep. The settings operations are in
// settings/AdvancedSettings.cpp.
#include "app/CAdvancedDlg.h"

#include "app/TextureSizeRange.h"
#include "conversion/CConverterCommandLine.h"
#include "res/FlagResources.h"
#include "res/Resources.h"
#include "t3d/PolyFlagTable.h"

namespace {

// The flag boxes that rules tie together.
constexpr int kBoxInvisible = res::FlagBoxNamed("PF_Invisible");
// These lookups run at compile time: the message map in GetMessageMap is constexpr and needs the
// ids as constants.
constexpr int kBoxMasked = res::FlagBoxNamed("PF_Masked");
constexpr int kBoxTranslucent = res::FlagBoxNamed("PF_Translucent");
constexpr int kBoxEnvironment = res::FlagBoxNamed("PF_Environment");
constexpr int kBoxModulated = res::FlagBoxNamed("PF_Modulated");
constexpr int kBoxFakeBackdrop = res::FlagBoxNamed("PF_FakeBackdrop");
constexpr int kBoxUnlit = res::FlagBoxNamed("PF_Unlit");
constexpr int kBoxNoOcclude = res::FlagBoxNamed("PF_NoOcclude");
constexpr int kBoxNoShadows = res::FlagBoxNamed("PF_NoShadows");

// EnableCustomSize switches these together, labels and group frame included, so the block as a
// whole follows the size option.
constexpr int kCustomSizeControls[] = {res::IDC_HEIGHT, res::IDC_WIDTH, res::IDC_CUSTOM_SIZE_GROUP,
                                       res::IDC_HEIGHT_LABEL, res::IDC_WIDTH_LABEL};

} // namespace

CAdvancedDlg::CAdvancedDlg(CWnd* pParent) : CDialog(res::IDD_ADVANCED, pParent)
{
    // Without this the window asks for no tip text, and OnToolTipNeedText would not be called.
    EnableToolTips(TRUE);
}

MessageMap CAdvancedDlg::GetMessageMap() const
{
    // Static, so the table outlives the call that hands it out and one copy serves each call.
    static constexpr MessageMapEntry entries[] = {
        ON_TTN_NEEDTEXT<&CAdvancedDlg::OnToolTipNeedText>(),
        ON_BN_CLICKED<&CAdvancedDlg::OnNoShadows>(kBoxNoShadows),
        ON_BN_CLICKED<&CAdvancedDlg::OnNoOcclude>(kBoxNoOcclude),
        ON_BN_CLICKED<&CAdvancedDlg::OnMasked>(kBoxMasked),
        ON_BN_CLICKED<&CAdvancedDlg::OnTranslucent>(kBoxTranslucent),
        ON_BN_CLICKED<&CAdvancedDlg::OnInvisible>(kBoxInvisible),
        ON_BN_CLICKED<&CAdvancedDlg::OnModulated>(kBoxModulated),
        ON_BN_CLICKED<&CAdvancedDlg::OnUnlit>(kBoxUnlit),
        ON_BN_CLICKED<&CAdvancedDlg::OnEnvironment>(kBoxEnvironment),
        ON_BN_CLICKED<&CAdvancedDlg::OnFakeBackdrop>(kBoxFakeBackdrop),
        ON_BN_CLICKED<&CAdvancedDlg::OnDeriveFlags>(res::IDC_DERIVE_FLAGS),
        ON_BN_CLICKED<&CAdvancedDlg::OnCustomFlags>(res::IDC_CUSTOM_FLAGS),
        ON_BN_CLICKED<&CAdvancedDlg::OnAssume256>(res::IDC_ASSUME_256),
        ON_BN_CLICKED<&CAdvancedDlg::OnPromptForSize>(res::IDC_PROMPT_SIZE),
        ON_BN_CLICKED<&CAdvancedDlg::OnCustomSize>(res::IDC_CUSTOM_SIZE),
    };
    return entries;
}

// The members are loaded or given defaults before the window exists, because OnInitDialog fills
// the controls from them.
INT_PTR CAdvancedDlg::DoModal()
{
    if (!LoadSettings()) {
        m_PolyFlags = 0;
        m_nTxHeight = kDefaultTextureSize;
        m_nTxWidth = kDefaultTextureSize;
        m_nTxOpt = TXOPT_ASSUME256;
    }
    const INT_PTR result = CDialog::DoModal();
    // The click handlers write the size option and the flag source straight into the members, so a
    // change to these two is saved even after Cancel. The flag word, the custom size and the
    // choice to reset files reach the members only through OnOK.
    SaveSettings();
    return result;
}

BOOL CAdvancedDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateControls();
    // TRUE leaves the first focus to the dialog's default.
    return TRUE;
}

void CAdvancedDlg::EnableCustomSize(bool enable)
{
    for (int id : kCustomSizeControls)
        GetDlgItem(id)->EnableWindow(enable);
}

// Runs at the start and after each click on a flag-source button. As it sets the controls from the
// members, it also puts back the spin positions and the reset or reuse choice, if these were
// changed but not yet confirmed with OK.
void CAdvancedDlg::UpdateControls()
{
    const struct {
        int spin;
        std::int32_t value;
    } spins[] = {{res::IDC_WIDTH_SPIN, m_nTxWidth}, {res::IDC_HEIGHT_SPIN, m_nTxHeight}};
    for (const auto& spin : spins) {
        // UDM_SETRANGE takes the upper limit in the low word and the lower limit in the high word,
        // hence the maximum first.
        GetDlgItem(spin.spin)->SendMessage(UDM_SETRANGE, 0, MAKELONG(kMaxTextureSize, kMinTextureSize));
        GetDlgItem(spin.spin)->SendMessage(UDM_SETPOS, 0, PositionOf(static_cast<std::uint32_t>(spin.value)));
    }
    // The option's distance from TXOPT_ASSUME256 is added to the first button's id, so the button
    // ids must run in the same order as the TXOPT values, without gaps. An option outside this
    // range checks no button and leaves the custom size controls as they are.
    if (m_nTxOpt >= TXOPT_ASSUME256 && m_nTxOpt <= TXOPT_CUSTOM) {
        CheckDlgButton(res::IDC_ASSUME_256 + (m_nTxOpt - TXOPT_ASSUME256), BST_CHECKED);
        EnableCustomSize(m_nTxOpt == TXOPT_CUSTOM);
    }
    for (std::size_t row = 0; row < kPolyFlagCount; ++row) {
        const int box = res::FlagBox(row);
        CheckDlgButton(box, ShowsPolyFlag(m_PolyFlags, PolyFlagTable[row]) ? BST_CHECKED : BST_UNCHECKED);
        // With derived flags the boxes still show the stored word, but the user cannot change
        // them.
        GetDlgItem(box)->EnableWindow(m_bCustomFlags);
    }
    // Both buttons of each pair are set, because CheckDlgButton does not clear the other button of
    // a group.
    CheckDlgButton(res::IDC_DERIVE_FLAGS, m_bCustomFlags ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(res::IDC_CUSTOM_FLAGS, m_bCustomFlags ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(res::IDC_RESET_FILES, m_bResetFiles ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(res::IDC_REUSE_FILES, m_bResetFiles ? BST_UNCHECKED : BST_CHECKED);
    InvalidateRect(nullptr, TRUE);
}

void CAdvancedDlg::OnOK()
{
    // With another option the size members keep their earlier numbers, so the last custom size is
    // still there when that option is chosen again.
    if (m_nTxOpt == TXOPT_CUSTOM) {
        m_nTxHeight = SaturatingAtoi(GetDlgItem(res::IDC_HEIGHT)->GetWindowText());
        m_nTxWidth = SaturatingAtoi(GetDlgItem(res::IDC_WIDTH)->GetWindowText());
    }
    // The boxes are read whether they are enabled or not, so with derived flags the word is
    // rebuilt from what they show.
    PolyFlagChoice chosen{};
    for (std::size_t row = 0; row < kPolyFlagCount; ++row)
        chosen[row] = IsDlgButtonChecked(res::FlagBox(row)) == BST_CHECKED;
    m_PolyFlags = ComposePolyFlags(chosen);
    // IDC_REUSE_FILES is the opposite of this button, so reading one of them is enough.
    m_bResetFiles = IsDlgButtonChecked(res::IDC_RESET_FILES) == BST_CHECKED;
    CDialog::OnOK();
}

BOOL CAdvancedDlg::OnToolTipNeedText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    static constexpr struct {
        int control, text;
    } tips[] = {
        {res::IDC_DERIVE_FLAGS, res::IDS_TIP_DERIVE_FLAGS},
        {res::IDC_CUSTOM_FLAGS, res::IDS_TIP_CUSTOM_FLAGS},
        {res::IDC_ASSUME_256, res::IDS_TIP_ASSUME_256},
        {res::IDC_PROMPT_SIZE, res::IDS_TIP_PROMPT_SIZE},
        {res::IDC_CUSTOM_SIZE, res::IDS_TIP_CUSTOM_SIZE},
        {res::IDC_HEIGHT, res::IDS_TIP_HEIGHT},
        {res::IDC_WIDTH, res::IDS_TIP_WIDTH},
    };
    const auto id = static_cast<int>(pNMHDR->idFrom);
    UINT text = 0;
    // Flag boxes are recognised by their id range, the other controls by the table. A control
    // found in neither keeps 0.
    if (id >= res::IDC_FIRST_FLAG && id <= res::IDC_LAST_FLAG)
        text = static_cast<UINT>(res::FlagToolTipOfBox(id));
    for (const auto& tip : tips)
        if (tip.control == id)
            text = static_cast<UINT>(tip.text);
    reinterpret_cast<TOOLTIPTEXT*>(pNMHDR)->nResourceId = text;
    *pResult = 0;
    return TRUE;
}

// Checking a combination checks its components; never the other way round.
void CAdvancedDlg::CheckWhenChecked(int combination, std::initializer_list<int> components)
{
    // CheckDlgButton sends no click, so boxes set here do not start their own handlers and the
    // rules cannot chase each other.
    if (IsDlgButtonChecked(combination) == BST_CHECKED)
        for (int id : components)
            CheckDlgButton(id, BST_CHECKED);
}

void CAdvancedDlg::UncheckWhenUnchecked(int component, std::initializer_list<int> combinations)
{
    // One missing component is enough to clear a combination, while the other components stay.
    // With No Occlude and its four components checked, unchecking Masked clears No Occlude but
    // leaves Translucent, Invisible and Modulated checked.
    if (IsDlgButtonChecked(component) != BST_CHECKED)
        for (int id : combinations)
            CheckDlgButton(id, BST_UNCHECKED);
}

void CAdvancedDlg::OnNoOcclude()
{
    // The boxes in this list must match the handlers that clear kBoxNoOcclude: a component added
    // here also needs a handler that calls UncheckWhenUnchecked. The same holds for kBoxNoShadows.
    CheckWhenChecked(kBoxNoOcclude, {kBoxMasked, kBoxTranslucent, kBoxInvisible, kBoxModulated});
}

void CAdvancedDlg::OnNoShadows()
{
    CheckWhenChecked(kBoxNoShadows, {kBoxUnlit, kBoxEnvironment, kBoxInvisible, kBoxFakeBackdrop});
}

void CAdvancedDlg::OnMasked()
{
    UncheckWhenUnchecked(kBoxMasked, {kBoxNoOcclude});
}
void CAdvancedDlg::OnTranslucent()
{
    UncheckWhenUnchecked(kBoxTranslucent, {kBoxNoOcclude});
}
void CAdvancedDlg::OnModulated()
{
    UncheckWhenUnchecked(kBoxModulated, {kBoxNoOcclude});
}
void CAdvancedDlg::OnUnlit()
{
    UncheckWhenUnchecked(kBoxUnlit, {kBoxNoShadows});
}
void CAdvancedDlg::OnEnvironment()
{
    UncheckWhenUnchecked(kBoxEnvironment, {kBoxNoShadows});
}
void CAdvancedDlg::OnFakeBackdrop()
{
    UncheckWhenUnchecked(kBoxFakeBackdrop, {kBoxNoShadows});
}
void CAdvancedDlg::OnInvisible()
{
    // Invisible is the one component that both combinations share, so unchecking it clears both.
    UncheckWhenUnchecked(kBoxInvisible, {kBoxNoOcclude, kBoxNoShadows});
}

// Both flag-source buttons end in UpdateControls: unsaved box changes go.
void CAdvancedDlg::OnDeriveFlags()
{
    m_bCustomFlags = IsDlgButtonChecked(res::IDC_DERIVE_FLAGS) != BST_CHECKED;
    UpdateControls();
}

void CAdvancedDlg::OnCustomFlags()
{
    m_bCustomFlags = IsDlgButtonChecked(res::IDC_CUSTOM_FLAGS) == BST_CHECKED;
    UpdateControls();
}

// Unlike the flag-source handlers, the three size handlers do not call UpdateControls, so flag
// boxes changed but not yet saved survive a change of the size option.
void CAdvancedDlg::OnAssume256()
{
    EnableCustomSize(false);
    m_nTxOpt = TXOPT_ASSUME256;
    InvalidateRect(nullptr, TRUE);
}

void CAdvancedDlg::OnPromptForSize()
{
    EnableCustomSize(false);
    m_nTxOpt = TXOPT_PROMPT;
    InvalidateRect(nullptr, TRUE);
}

void CAdvancedDlg::OnCustomSize()
{
    EnableCustomSize(true);
    // OnOK tests this value to decide whether it reads the size boxes.
    m_nTxOpt = TXOPT_CUSTOM;
    InvalidateRect(nullptr, TRUE);
}
