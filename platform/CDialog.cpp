/*
 * Runs modal dialogs over the platform backend and moves values between controls and members.
 * DoModal hands the dialog to RunModal and the backend calls back through the OnBackend methods:
 * OnBackendInit stores the window handle that UpdateData, EndDialog and the control lookups depend
 * on, and OnBackendDestroy clears it. Events go to the message map entry that FindEntry picks,
 * with built-in handling for OK and Cancel. A failed check leaves DoDataExchange by an exception
 * that UpdateData turns into FALSE, which keeps OnOK from closing the dialog.
 */
#include "platform/CDialog.h"

#include "platform/CWinApp.h"
#include "platform/RunningDialogs.h"

#include <algorithm>
#include <climits>
#include <string>

using platform::GetBackend;

namespace {

// Thrown by CDataExchange::Fail, caught by UpdateData: it never leaves the layer.
struct DataExchangeFailure { };

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Saturates at UINT_MAX, so an endless row of digits fails the range check.
bool ParseUnsigned(const std::string& text, UINT& value)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    const std::size_t firstDigit = i;
    unsigned long long number = 0;
    // Clamping after each digit keeps number at or below UINT_MAX before the next multiplication,
    // so the 64-bit product cannot overflow.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        number = std::min<unsigned long long>(number * 10 + static_cast<unsigned>(text[i] - '0'), UINT_MAX);
    // Blank text and signed text such as "-5" end here, with value untouched.
    if (i == firstDigit)
        return false;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    value = static_cast<UINT>(number);
    return i == text.size();
}

std::string ReplaceAll(std::string text, const std::string& key, const std::string& value)
{
    // The search resumes behind the inserted value, so a value that contains the key is not
    // replaced again. The key must not be empty, as find would match it at every position.
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

} // namespace

CWnd* CDataExchange::PrepareEditCtrl(int id)
{
    m_idLastControl = id;
    return m_pDlgWnd->GetDlgItem(id);
}

void CDataExchange::Fail()
{
    // Range checks such as DDV_MinMaxUInt receive no control id, so the focus goes to the control
    // of the latest PrepareEditCtrl call. A range check therefore belongs directly after the DDX
    // call of its control.
    if (CWnd* control = m_pDlgWnd->GetDlgItem(m_idLastControl))
        control->SetFocus();
    throw DataExchangeFailure{};
}

void DDX_Text(CDataExchange* pDX, int id, UINT& value)
{
    CWnd* control = pDX->PrepareEditCtrl(id);
    if (!control)
        return;
    if (!pDX->m_bSaveAndValidate) {
        control->SetWindowText(std::to_string(value));
        return;
    }
    if (!ParseUnsigned(control->GetWindowText(), value)) {
        AfxMessageBox("Please enter a positive integer.", MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    // Both limits are inclusive: with 1 to 10, the value 10 passes and 11 fails. Values on their
    // way to the controls are not checked.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    std::string text = "Please enter an integer between %1 and %2.";
    text = ReplaceAll(ReplaceAll(text, "%1", std::to_string(minVal)), "%2", std::to_string(maxVal));
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
}

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_pTemplate(res::FindDialog(static_cast<int>(templateId))), m_pParentWnd(parent)
{
}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal()
{
    // A set handle means this object is already running; a second run would overwrite it.
    if (!m_pTemplate || m_hWnd)
        return -1;
    CWnd* owner = m_pParentWnd ? m_pParentWnd : platform::ActiveDialog();
    if (!owner)
        owner = AfxGetMainWnd();
    return GetBackend().RunModal(*m_pTemplate, *this, owner ? owner->Handle() : nullptr);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    if (!m_hWnd)
        return FALSE;
    CDataExchange exchange(*this, saveAndValidate);
    try {
        // Members written before the failing check keep their new values, as nothing is rolled
        // back.
        DoDataExchange(&exchange);
    } catch (const DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::EndDialog(int result)
{
    if (m_hWnd)
        GetBackend().EndModal(m_hWnd, result);
}

void CDialog::OnOK()
{
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) { }

const MessageMapEntry* CDialog::FindEntry(UINT message, UINT code, int id) const
{
    // The first match in map order wins, so a kAnyControl entry hides more specific ones listed
    // after it.
    for (const MessageMapEntry& entry : GetMessageMap())
        if (entry.message == message && entry.code == code && (entry.id == id || entry.id == kAnyControl))
            return &entry;
    return nullptr;
}

bool CDialog::OnBackendInit(platform::DialogHandle dialog)
{
    // The handle comes first because UpdateData and GetDlgItem, which OnInitDialog relies on,
    // refuse to work without it.
    m_hWnd = dialog;
    platform::PushRunningDialog(*this);
    if (m_bToolTips)
        GetBackend().EnableToolTips(m_hWnd, true);
    return OnInitDialog() != FALSE;
}

void CDialog::OnBackendCommand(int controlId)
{
    // A map entry for IDOK or IDCANCEL replaces the built-in call, so its handler has to call
    // OnOK, OnCancel or EndDialog itself to close the dialog.
    if (const MessageMapEntry* entry = FindEntry(WM_COMMAND, BN_CLICKED, controlId))
        entry->handler(*this, MSGARGS{static_cast<UINT>(controlId)});
    else if (controlId == IDOK)
        OnOK();
    else if (controlId == IDCANCEL)
        OnCancel();
}

int CDialog::OnBackendToolTip(int controlId)
{
    const MessageMapEntry* entry = FindEntry(WM_NOTIFY, TTN_NEEDTEXT, controlId);
    if (!entry)
        return 0;
    // The handler answers by setting nResourceId through the header pointer; if it does not, the
    // result is 0, the same as without an entry.
    TOOLTIPTEXT request{{m_hWnd, static_cast<UINT_PTR>(controlId), TTN_NEEDTEXT}, 0};
    LRESULT result = 0;
    entry->handler(*this, MSGARGS{static_cast<UINT>(controlId), &request.hdr, &result});
    return static_cast<int>(request.nResourceId);
}

bool CDialog::OnBackendSysCommand(unsigned commandId)
{
    const MessageMapEntry* entry = FindEntry(WM_SYSCOMMAND, 0, kAnyControl);
    if (!entry)
        return false;
    // Cleared before the handler runs and set again by CWnd::OnSysCommand, so true is returned
    // when the handler did not ask for the default handling.
    m_bDefaultSysCommand = false;
    entry->handler(*this, MSGARGS{commandId});
    return !m_bDefaultSysCommand;
}

bool CDialog::OnBackendPaint()
{
    const MessageMapEntry* entry = FindEntry(WM_PAINT, 0, kAnyControl);
    if (!entry)
        return false;
    m_bDefaultPaint = false;
    entry->handler(*this, MSGARGS{});
    return !m_bDefaultPaint;
}

int CDialog::OnBackendQueryDragIcon()
{
    const MessageMapEntry* entry = FindEntry(WM_QUERYDRAGICON, 0, kAnyControl);
    if (!entry)
        return 0;
    LRESULT icon = 0;
    entry->handler(*this, MSGARGS{0, nullptr, &icon});
    return static_cast<int>(icon);
}

void CDialog::OnBackendDestroy()
{
    platform::PopRunningDialog(*this);
    // From here IsWindow is false for the dialog and its control objects, and DoModal may run
    // again.
    m_hWnd = nullptr;
}
