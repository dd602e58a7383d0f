/*
 * Asks for a texture's size, with the two members holding the current answer. Typed numbers reach
 * them through DoDataExchange and its range check, while browsing takes them from a PCX header and
 * moves the spin buttons to match.
 */
#include "app/CTextureSizeDlg.h"

#include "app/TextureSizeRange.h"
#include "platform/CFileDialog.h"
#include "res/Resources.h"
#include "t3d/WriteT3D.h"
#include "textures/ReadPCXSize.h"

CTextureSizeDlg::CTextureSizeDlg(CWnd* pParent)
    : CDialog(res::IDD_TEXTURESIZE, pParent), m_nHeight(kDefaultTextureSize), m_nWidth(kDefaultTextureSize)
{
}

MessageMap CTextureSizeDlg::GetMessageMap() const
{
    static constexpr MessageMapEntry entries[] = {
        ON_BN_CLICKED<&CTextureSizeDlg::OnBrowseForTexture>(res::IDC_BROWSE_TEXTURE),
    };
    return entries;
}

// The members change only when both numbers pass: after a refused OK, Escape
// still hands on the size last accepted.
void CTextureSizeDlg::DoDataExchange(CDataExchange* pDX)
{
    // Both numbers go through locals, and the members are assigned only after the second check, so
    // a valid height is not kept when the width is refused.
    UINT height = m_nHeight;
    UINT width = m_nWidth;
    DDX_Text(pDX, res::IDC_HEIGHT, height);
    DDV_MinMaxUInt(pDX, height, kMinTextureSize, kMaxTextureSize);
    DDX_Text(pDX, res::IDC_WIDTH, width);
    DDV_MinMaxUInt(pDX, width, kMinTextureSize, kMaxTextureSize);
    m_nHeight = height;
    m_nWidth = width;
}

BOOL CTextureSizeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strTitle);
    // The low word of the range is the upper limit, so the maximum comes first.
    for (int spin : {res::IDC_WIDTH_SPIN, res::IDC_HEIGHT_SPIN})
        GetDlgItem(spin)->SendMessage(UDM_SETRANGE, 0, MAKELONG(kMaxTextureSize, kMinTextureSize));
    SetSpinPositions();
    return TRUE;
}

void CTextureSizeDlg::SetSpinPositions()
{
    GetDlgItem(res::IDC_WIDTH_SPIN)->SendMessage(UDM_SETPOS, 0, PositionOf(m_nWidth));
    GetDlgItem(res::IDC_HEIGHT_SPIN)->SendMessage(UDM_SETPOS, 0, PositionOf(m_nHeight));
}

void CTextureSizeDlg::OnBrowseForTexture()
{
    CFileDialog dlg(TRUE, "pcx", nullptr, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                    "Unreal PCX Files (*.pcx)|*.pcx|All Files (*.*)|*.*||");
    if (dlg.DoModal() != IDOK)
        return;
    // The caption changes to the file's name even if reading its size then fails; the size itself
    // stays as it was.
    SetWindowText(dlg.GetFileName());
    const PCXSize size = ReadPCXSize(dlg.GetPathName());
    if (size.outcome != PCX_READ) {
        MessageBox(size.outcome == PCX_CANNOT_OPEN ? kPCXCannotOpenText : kPCXNotPCXText, kPCXErrorCaption, MB_OK);
        return;
    }
    // Stored at once, unchecked: Escape hands them on as they are.
    m_nWidth = static_cast<UINT>(size.width);
    m_nHeight = static_cast<UINT>(size.height);
    SetSpinPositions();
    // With the focus on OK, Enter accepts the size just read.
    GetDlgItem(IDOK)->SetFocus();
}
