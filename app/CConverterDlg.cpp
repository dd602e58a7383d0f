/*
 * Runs the main dialog, which leads the user from the ASE file to the T3D file and then to Convert
 * by enabling one button after the other. OnConvert copies the chosen paths and the Advanced
 * settings into a ConvertJob and gives it to RunConvertCommand. That command works back through
 * DialogConvertHost, which loads, writes, prompts and reports on the dialog's behalf.
 * ResetControls returns the buttons to the first step.
 */
#include "app/CConverterDlg.h"

#include "app/CAboutDlg.h"
#include "conversion/ConvertCommand.h"
#include "conversion/ConvertFile.h"
#include "platform/CFileDialog.h"
#include "res/Resources.h"

namespace {

// Shown in both name boxes until a file is chosen, and again after a reset.
constexpr const char* kEmpty = "empty";

// The Convert command's surroundings: the main dialog and its members.
class DialogConvertHost final : public ConvertHost {
public:
    // The host keeps only a reference, so the dialog must outlive it; OnConvert creates it as a
    // local for one run.
    explicit DialogConvertHost(CConverterDlg& dlg) : m_dlg(dlg) { }

    void SetBusyCursor(bool busy) override { SetCursor(LoadCursorA(nullptr, busy ? IDC_WAIT : IDC_ARROW)); }
    int Load(ASE& scene, const std::string& path) override { return scene.Load(path); }
    int Import(ASE& scene, const std::string& path, std::vector<TEXTURESIZE>& embedded, std::string& reason) override
    {
        return ImportSceneFile(path, ImportOptions{}, scene, embedded, reason);
    }
    void WarnRefused(const char* text, const char* caption) override
    {
        // This box has no owner window, while a write failure is shown with the main dialog as its
        // owner.
        MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONWARNING);
    }
    // The result of DoModal is not needed: the prompt holds a usable answer after OK and after
    // Escape alike. As the same prompt object serves each texture, the size given for one is the
    // starting value for the next.
    TEXTURESIZE AskTextureSize(const std::string& title) override
    {
        m_dlg.m_dlgTextureSize.m_strTitle = title;
        m_dlg.m_dlgTextureSize.DoModal();
        m_dlg.InvalidateRect(nullptr, TRUE);
        return {static_cast<int>(m_dlg.m_dlgTextureSize.GetWidth()),
                static_cast<int>(m_dlg.m_dlgTextureSize.GetHeight())};
    }
    int Write(const ASE& scene, const std::string& path, const std::vector<TEXTURESIZE>& sizes, PolyFlags flags,
              bool derive) override
    {
        return WriteT3D(scene, path, sizes, flags, derive);
    }
    void ReportWriteFailure(const char* text, const char* caption) override
    {
        m_dlg.MessageBox(text, caption, MB_OKCANCEL);
    }
    void ShowResults(const ConversionResults& results) override
    {
        // The members are filled before DoModal, because the Results dialog copies them into its
        // controls once, in OnInitDialog.
        CResultsDlg& dlg = m_dlg.m_dlgResults;
        dlg.m_strBrushName = results.brushName;
        dlg.m_strFileName = results.fileName;
        dlg.m_nPolygons = results.polygons;
        dlg.m_nTextures = results.textures;
        dlg.m_nWarnings = results.warnings;
        dlg.DoModal();
    }
    void ResetControls() override { m_dlg.ResetControls(); }

private:
    CConverterDlg& m_dlg;
};

} // namespace

CConverterDlg::CConverterDlg(CWnd* pParent)
    : CDialog(res::IDD_CONVERTER_DIALOG, pParent), m_hIcon(LoadIconA(res::IDR_MAINFRAME))
{
}

MessageMap CConverterDlg::GetMessageMap() const
{
    static constexpr MessageMapEntry entries[] = {
        ON_TTN_NEEDTEXT<&CConverterDlg::OnToolTipNeedText>(),
        ON_WM_SYSCOMMAND<&CConverterDlg::OnSysCommand>(),
        ON_WM_PAINT<&CConverterDlg::OnPaint>(),
        ON_WM_QUERYDRAGICON<&CConverterDlg::OnQueryDragIcon>(),
        ON_BN_CLICKED<&CConverterDlg::OnBrowseASE>(res::IDC_BROWSE_ASE),
        ON_BN_CLICKED<&CConverterDlg::OnBrowseT3D>(res::IDC_BROWSE_T3D),
        ON_BN_CLICKED<&CConverterDlg::OnConvert>(res::IDC_CONVERT),
        ON_BN_CLICKED<&CConverterDlg::OnAdvanced>(res::IDC_ADVANCED),
    };
    return entries;
}

BOOL CConverterDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // With FALSE, GetSystemMenu gives the window its own copy of the menu, which may be changed.
    // The result can be null, and then there is no About entry.
    if (CMenu* sysMenu = GetSystemMenu(FALSE)) {
        const std::string about = AfxLoadString(res::IDS_ABOUTBOX);
        // Without a text, neither the separator nor the entry is added.
        if (!about.empty()) {
            sysMenu->AppendMenu(MF_SEPARATOR);
            sysMenu->AppendMenu(MF_STRING, res::IDM_ABOUTBOX, about.c_str());
        }
    }
    SendMessage(WM_SETICON, ICON_BIG, m_hIcon);
    SendMessage(WM_SETICON, ICON_SMALL, m_hIcon);
    GetDlgItem(res::IDC_T3D_NAME)->SetWindowText(kEmpty);
    GetDlgItem(res::IDC_ASE_NAME)->SetWindowText(kEmpty);
    GetDlgItem(res::IDC_BROWSE_ASE)->SetFocus();
    // Loaded here so that Convert uses the saved settings even if the Advanced dialog is never
    // opened in this run.
    m_dlgAdvanced.LoadSettings();
    EnableToolTips(TRUE);
    // FALSE tells the system that the focus has already been set; TRUE would move it to the
    // default control.
    return FALSE;
}

BOOL CConverterDlg::OnToolTipNeedText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    UINT text = 0;
    switch (pNMHDR->idFrom) {
    case res::IDC_ASE_NAME:
        text = res::IDS_TIP_ASE_NAME;
        break;
    case res::IDC_T3D_NAME:
        text = res::IDS_TIP_T3D_NAME;
        break;
    case res::IDC_BROWSE_ASE:
        text = res::IDS_TIP_BROWSE_ASE;
        break;
    case res::IDC_BROWSE_T3D:
        text = res::IDS_TIP_BROWSE_T3D;
        break;
    case res::IDC_ADVANCED:
        text = res::IDS_TIP_ADVANCED;
        break;
    // The dialog's Exit button carries the standard id IDCANCEL.
    case IDCANCEL:
        text = res::IDS_TIP_EXIT;
        break;
    case res::IDC_CONVERT:
        text = res::IDS_TIP_CONVERT;
        break;
    // Controls without a tip keep text 0.
    default:
        break;
    }
    reinterpret_cast<TOOLTIPTEXT*>(pNMHDR)->nResourceId = text;
    *pResult = 0;
    return TRUE;
}

void CConverterDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Windows uses the low four bits of a system command itself, so they are masked off before the
    // comparison: 0xF063 becomes 0xF060, which is SC_CLOSE and goes to the base class.
    // IDM_ABOUTBOX must therefore have its own low four bits clear, or it would never match.
    if ((nID & 0xFFF0) == res::IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

// Minimised, the dialog shows its icon.
void CConverterDlg::OnPaint()
{
    if (IsIconic())
        PaintIcon(m_hIcon);
    else
        CDialog::OnPaint();
}

IconHandle CConverterDlg::OnQueryDragIcon()
{
    return m_hIcon;
}

void CConverterDlg::EnableNext(int id)
{
    CWnd* button = GetDlgItem(id);
    // The button must be enabled first, since a disabled window cannot take the focus. Changing
    // the style bit does not redraw the button, hence the InvalidateRect at the end.
    button->ModifyStyle(WS_DISABLED, 0);
    button->SetFocus();
    InvalidateRect(nullptr, TRUE);
}

void CConverterDlg::OnBrowseASE()
{
    CFileDialog dlg(TRUE, "ase", nullptr, OFN_FILEMUSTEXIST, "3ds ASE Files (*.ase)|*.ase|All Files (*.*)|*.*||");
    // Cancel leaves the earlier path, name and button states untouched.
    if (dlg.DoModal() != IDOK)
        return;
    m_strASEPathName = dlg.GetPathName();
    m_strASEFileName = dlg.GetFileName();
    GetDlgItem(res::IDC_ASE_NAME)->SetWindowText(m_strASEFileName);
    EnableNext(res::IDC_BROWSE_T3D);
}

void CConverterDlg::OnBrowseT3D()
{
    // FALSE makes this a Save As dialog, and OFN_OVERWRITEPROMPT has it ask before an existing
    // file is chosen.
    CFileDialog dlg(FALSE, "t3d", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "Unreal T3D Files (*.t3d)|*.t3d|All Files (*.*)|*.*||");
    if (dlg.DoModal() != IDOK)
        return;
    m_strT3DPathName = dlg.GetPathName();
    m_strT3DFileName = dlg.GetFileName();
    GetDlgItem(res::IDC_T3D_NAME)->SetWindowText(m_strT3DFileName);
    EnableNext(res::IDC_CONVERT);
}

void CConverterDlg::OnAdvanced()
{
    // The return value is not needed: the dialog's members are the settings, and OnConvert reads
    // them from there.
    m_dlgAdvanced.DoModal();
}

void CConverterDlg::OnConvert()
{
    // The job is a snapshot of paths and settings, taken anew for each click. The texture size is
    // passed along even when promptForSize is set.
    ConvertJob job;
    job.asePathName = m_strASEPathName;
    job.t3dPathName = m_strT3DPathName;
    job.t3dFileName = m_strT3DFileName;
    job.polyFlags = m_dlgAdvanced.GetPolyFlags();
    job.useCustomFlags = m_dlgAdvanced.UseCustomFlags();
    job.promptForSize = m_dlgAdvanced.IsPromptForSize();
    job.textureWidth = m_dlgAdvanced.GetTextureWidth();
    job.textureHeight = m_dlgAdvanced.GetTextureHeight();
    job.resetFiles = m_dlgAdvanced.ResetFilesAfterConversion();
    DialogConvertHost host(*this);
    RunConvertCommand(job, host);
}

void CConverterDlg::ResetControls()
{
    GetDlgItem(res::IDC_T3D_NAME)->SetWindowText(kEmpty);
    GetDlgItem(res::IDC_ASE_NAME)->SetWindowText(kEmpty);
    GetDlgItem(res::IDC_T3D_NAME)->SendMessage(EM_SETREADONLY, TRUE);
    // Both later buttons are disabled again, so the next conversion has to start with the ASE file
    // although the old paths are still stored.
    GetDlgItem(res::IDC_CONVERT)->ModifyStyle(0, WS_DISABLED);
    GetDlgItem(res::IDC_BROWSE_T3D)->ModifyStyle(0, WS_DISABLED);
    GetDlgItem(res::IDC_BROWSE_ASE)->SetFocus();
    InvalidateRect(nullptr, TRUE);
}
