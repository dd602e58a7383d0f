// The window of CAdvancedDlg: template 136, the rules between its controls,
// tool tips, and what OK and Cancel keep. The settings operations are in
// AdvancedSettings.cpp.
#include "app/CAdvancedDlg.h"

#include "res/Resources.h"
#include "t3d/PolyFlagTable.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace {

constexpr int kMinSize = 32;
constexpr int kMaxSize = 2048;

constexpr int kCustomSizeControls[] = {res::IDC_HEIGHT, res::IDC_WIDTH, res::IDC_CUSTOM_SIZE_GROUP,
                                       res::IDC_HEIGHT_LABEL, res::IDC_WIDTH_LABEL};

// atoi as the run-time has it: leading white space, one sign, digits up to the
// first other character; no digits give 0. Saturates instead of overflowing.
std::int32_t AtoiOf(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL + INT_MAX);
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

LPARAM PositionOf(std::int32_t value)
{
    return MAKELONG(static_cast<std::uint32_t>(value) & 0xFFFFu, 0);
}

} // namespace

CAdvancedDlg::CAdvancedDlg(CWnd* pParent) : CDialog(res::IDD_ADVANCED, pParent)
{
    EnableToolTips(TRUE);
}

MessageMap CAdvancedDlg::GetMessageMap() const
{
    static constexpr MessageMapEntry entries[] = {
        ON_TTN_NEEDTEXT<&CAdvancedDlg::OnToolTipNeedText>(),
        ON_BN_CLICKED<&CAdvancedDlg::OnNoShadows>(1039),
        ON_BN_CLICKED<&CAdvancedDlg::OnNoOcclude>(1038),
        ON_BN_CLICKED<&CAdvancedDlg::OnMasked>(1010),
        ON_BN_CLICKED<&CAdvancedDlg::OnTranslucent>(1011),
        ON_BN_CLICKED<&CAdvancedDlg::OnInvisible>(1009),
        ON_BN_CLICKED<&CAdvancedDlg::OnModulated>(1016),
        ON_BN_CLICKED<&CAdvancedDlg::OnUnlit>(1034),
        ON_BN_CLICKED<&CAdvancedDlg::OnEnvironment>(1013),
        ON_BN_CLICKED<&CAdvancedDlg::OnFakeBackdrop>(1017),
        ON_BN_CLICKED<&CAdvancedDlg::OnDeriveFlags>(res::IDC_DERIVE_FLAGS),
        ON_BN_CLICKED<&CAdvancedDlg::OnCustomFlags>(res::IDC_CUSTOM_FLAGS),
        ON_BN_CLICKED<&CAdvancedDlg::OnAssume256>(res::IDC_ASSUME_256),
        ON_BN_CLICKED<&CAdvancedDlg::OnPromptForSize>(res::IDC_PROMPT_SIZE),
        ON_BN_CLICKED<&CAdvancedDlg::OnCustomSize>(res::IDC_CUSTOM_SIZE),
    };
    return entries;
}

INT_PTR CAdvancedDlg::DoModal()
{
    if (!LoadSettings()) {
        m_PolyFlags = 0;
        m_nTxHeight = 256;
        m_nTxWidth = 256;
        m_nTxOpt = TXOPT_ASSUME256;
    }
    const INT_PTR result = CDialog::DoModal();
    SaveSettings();
    return result;
}

BOOL CAdvancedDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateControls();
    return TRUE;
}

void CAdvancedDlg::EnableCustomSize(bool enable)
{
    for (int id : kCustomSizeControls)
        GetDlgItem(id)->EnableWindow(enable);
}

void CAdvancedDlg::UpdateControls()
{
    const struct {
        int spin;
        std::int32_t value;
    } spins[] = {{res::IDC_WIDTH_SPIN, m_nTxWidth}, {res::IDC_HEIGHT_SPIN, m_nTxHeight}};
    for (const auto& spin : spins) {
        GetDlgItem(spin.spin)->SendMessage(UDM_SETRANGE, 0, MAKELONG(kMaxSize, kMinSize));
        GetDlgItem(spin.spin)->SendMessage(UDM_SETPOS, 0, PositionOf(spin.value));
    }
    if (m_nTxOpt >= TXOPT_ASSUME256 && m_nTxOpt <= TXOPT_CUSTOM) {
        CheckDlgButton(res::IDC_ASSUME_256 + (m_nTxOpt - TXOPT_ASSUME256), BST_CHECKED);
        EnableCustomSize(m_nTxOpt == TXOPT_CUSTOM);
    }
    for (const PolyFlagRow& row : PolyFlagTable) {
        CheckDlgButton(row.checkBoxId, ShowsPolyFlag(m_PolyFlags, row) ? BST_CHECKED : BST_UNCHECKED);
        GetDlgItem(row.checkBoxId)->EnableWindow(m_bCustomFlags);
    }
    CheckDlgButton(res::IDC_DERIVE_FLAGS, m_bCustomFlags ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(res::IDC_CUSTOM_FLAGS, m_bCustomFlags ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(res::IDC_RESET_FILES, m_bResetFiles ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(res::IDC_REUSE_FILES, m_bResetFiles ? BST_UNCHECKED : BST_CHECKED);
    InvalidateRect(nullptr, TRUE);
}

void CAdvancedDlg::OnOK()
{
    if (m_nTxOpt == TXOPT_CUSTOM) {
        m_nTxHeight = AtoiOf(GetDlgItem(res::IDC_HEIGHT)->GetWindowText());
        m_nTxWidth = AtoiOf(GetDlgItem(res::IDC_WIDTH)->GetWindowText());
    }
    PolyFlagChoice chosen{};
    for (std::size_t i = 0; i < kPolyFlagCount; ++i)
        chosen[i] = IsDlgButtonChecked(PolyFlagTable[i].checkBoxId) == BST_CHECKED;
    m_PolyFlags = ComposePolyFlags(chosen);
    m_bResetFiles = IsDlgButtonChecked(res::IDC_RESET_FILES) == BST_CHECKED;
    CDialog::OnOK();
}

BOOL CAdvancedDlg::OnToolTipNeedText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto id = static_cast<int>(pNMHDR->idFrom);
    UINT text = 0;
    if (id >= res::IDC_FIRST_FLAG && id <= res::IDC_LAST_FLAG)
        text = static_cast<UINT>(id - 900);
    else if (id >= res::IDC_DERIVE_FLAGS && id <= res::IDC_WIDTH)
        text = static_cast<UINT>(140 + (id - res::IDC_DERIVE_FLAGS));
    reinterpret_cast<TOOLTIPTEXT*>(pNMHDR)->nResourceId = text;
    *pResult = 0;
    return TRUE;
}

// Checking a combination checks its components; never the other way round.
void CAdvancedDlg::CheckWhenChecked(int combination, std::initializer_list<int> components)
{
    if (IsDlgButtonChecked(combination) == BST_CHECKED)
        for (int id : components)
            CheckDlgButton(id, BST_CHECKED);
}

void CAdvancedDlg::UncheckWhenUnchecked(int component, std::initializer_list<int> combinations)
{
    if (IsDlgButtonChecked(component) != BST_CHECKED)
        for (int id : combinations)
            CheckDlgButton(id, BST_UNCHECKED);
}

void CAdvancedDlg::OnNoOcclude() { CheckWhenChecked(1038, {1010, 1011, 1009, 1016}); }
void CAdvancedDlg::OnNoShadows() { CheckWhenChecked(1039, {1034, 1013, 1009, 1017}); }
void CAdvancedDlg::OnMasked() { UncheckWhenUnchecked(1010, {1038}); }
void CAdvancedDlg::OnTranslucent() { UncheckWhenUnchecked(1011, {1038}); }
void CAdvancedDlg::OnModulated() { UncheckWhenUnchecked(1016, {1038}); }
void CAdvancedDlg::OnUnlit() { UncheckWhenUnchecked(1034, {1039}); }
void CAdvancedDlg::OnEnvironment() { UncheckWhenUnchecked(1013, {1039}); }
void CAdvancedDlg::OnFakeBackdrop() { UncheckWhenUnchecked(1017, {1039}); }
void CAdvancedDlg::OnInvisible() { UncheckWhenUnchecked(1009, {1038, 1039}); }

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
    m_nTxOpt = TXOPT_CUSTOM;
    InvalidateRect(nullptr, TRUE);
}
