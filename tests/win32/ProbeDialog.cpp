/*
 * Runs a dialog template modally through the CDialog layer and records in the caller's ProbeRun
 * the commands, tooltip requests and system commands that reach it. RunProbe builds the dialog on
 * the stack and blocks in DoModal; meanwhile the message map routes messages to the handlers, and
 * those that log do so before they call the base class. The dialog holds only a reference to the
 * run, so the hook and the log belong to the caller's object.
 */
#include "ProbeDialog.h"

#include "platform/CDialog.h"
#include "res/FlagResources.h"

#include <string>

namespace {

class ProbeDlg : public CDialog {
public:
    explicit ProbeDlg(ProbeRun& run) : CDialog(static_cast<UINT>(run.templateId)), m_run(run)
    {
        if (run.toolTips)
            EnableToolTips();
    }

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (m_run.onInit)
            m_run.onInit(Handle());
        // TRUE lets the dialog manager focus the first tab stop; FALSE keeps a focus that onInit
        // has set.
        return m_run.focusFirstTabStop;
    }
    void OnOK() override
    {
        m_run.calls.push_back("ok");
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        m_run.calls.push_back("cancel");
        CDialog::OnCancel();
    }
    MessageMap GetMessageMap() const override
    {
        static constexpr MessageMapEntry entries[] = {
            {WM_COMMAND, BN_CLICKED, kAnyControl,
             [](CWnd& target, const MSGARGS& args) { static_cast<ProbeDlg&>(target).OnClick(args.nID); }},
            ON_TTN_NEEDTEXT<&ProbeDlg::OnToolTipNeedText>(),
            ON_WM_SYSCOMMAND<&ProbeDlg::OnSysCommand>(),
            ON_WM_PAINT<&ProbeDlg::OnPaint>(),
            ON_WM_QUERYDRAGICON<&ProbeDlg::OnQueryDragIcon>(),
        };
        return entries;
    }

private:
    void OnClick(UINT id)
    {
        const int control = static_cast<int>(id);
        if (control == IDOK)
            return OnOK();
        if (control == IDCANCEL)
            return OnCancel();
        m_run.calls.push_back("click " + std::to_string(control) + " " + std::to_string(IsDlgButtonChecked(control)));
    }
    BOOL OnToolTipNeedText(UINT id, NMHDR* pNMHDR, LRESULT* pResult)
    {
        m_run.calls.push_back("tip " + std::to_string(static_cast<int>(id)));
        // Other controls get no string resource, but their request is still logged and answered.
        if (pNMHDR->idFrom >= res::IDC_FIRST_FLAG && pNMHDR->idFrom <= res::IDC_LAST_FLAG)
            reinterpret_cast<TOOLTIPTEXT*>(pNMHDR)->nResourceId =
                static_cast<UINT>(res::FlagToolTipOfBox(static_cast<int>(pNMHDR->idFrom)));
        *pResult = 0;
        return TRUE;
    }
    void OnSysCommand(UINT nID, LPARAM lParam)
    {
        m_run.calls.push_back("sys " + std::to_string(nID));
        // Windows uses the low four bits of a system command itself, so they are masked off: 16
        // stops here, while 61536 (SC_CLOSE) goes on to the default.
        if ((nID & 0xFFF0) != 16)
            CWnd::OnSysCommand(nID, lParam);
    }

    // Painting is logged only for a run that gives an icon.
    void OnPaint()
    {
        if (m_run.icon && IsIconic()) {
            m_run.calls.push_back("paint icon");
            PaintIcon(m_run.icon);
            return;
        }
        if (m_run.icon)
            m_run.calls.push_back("paint default");
        CWnd::OnPaint();
    }
    IconHandle OnQueryDragIcon() { return m_run.icon; }

    ProbeRun& m_run;
};

} // namespace

long long RunProbe(ProbeRun& run)
{
    ProbeDlg dlg(run);
    return dlg.DoModal();
}
