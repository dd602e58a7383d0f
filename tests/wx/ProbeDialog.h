// A dialog on any template of res/ that records what reaches it and lets a
// test decide what its handlers do.
#pragma once

#include "platform/CDialog.h"

#include <functional>
#include <string>
#include <vector>

// Clicks, tip requests and system commands are recorded before anything acts on them, so the lists
// also hold what a hook handled. Each hook may stay empty. Set onInit before DoModal, since it
// runs during the dialog's initialization.
class ProbeDlg : public CDialog {
public:
    explicit ProbeDlg(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) { }

    std::function<void(ProbeDlg&)> onInit;
    std::function<bool(ProbeDlg&, int id)> onClick; // true: handled, no OK/Cancel default
    std::function<int(int id)> tipFor;              // string id, 0 for none
    BOOL focusFirst = TRUE;

    std::vector<int> clicks;
    std::vector<int> tipRequests;
    std::vector<unsigned> sysCommands;

    using CDialog::OnCancel;
    using CDialog::OnOK;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (onInit)
            onInit(*this);
        return focusFirst;
    }

    MessageMap GetMessageMap() const override
    {
        // One entry takes the BN_CLICKED of any control, so a test needs no map of its own for
        // each template.
        static constexpr MessageMapEntry entries[] = {
            {WM_COMMAND, BN_CLICKED, kAnyControl,
             [](CWnd& target, const MSGARGS& args) {
                 static_cast<ProbeDlg&>(target).OnClick(static_cast<int>(args.nID));
             }},
            ON_TTN_NEEDTEXT<&ProbeDlg::OnToolTipNeedText>(),
            ON_WM_SYSCOMMAND<&ProbeDlg::OnSysCommand>(),
        };
        return entries;
    }

private:
    void OnClick(int id)
    {
        clicks.push_back(id);
        // Without a hook, or when it returns false, IDOK and IDCANCEL still reach OnOK and
        // OnCancel; other ids do nothing more.
        if (onClick && onClick(*this, id))
            return;
        if (id == IDOK)
            OnOK();
        else if (id == IDCANCEL)
            OnCancel();
    }
    BOOL OnToolTipNeedText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
    {
        const int id = static_cast<int>(pNMHDR->idFrom);
        tipRequests.push_back(id);
        // 0 when no tipFor is set; the request still counts as handled.
        reinterpret_cast<TOOLTIPTEXT*>(pNMHDR)->nResourceId = tipFor ? static_cast<UINT>(tipFor(id)) : 0;
        *pResult = 0;
        return TRUE;
    }
    void OnSysCommand(UINT nID, LPARAM lParam)
    {
        sysCommands.push_back(nID);
        // Command 16 stops here after being recorded; the others go on to CWnd.
        if (nID != 16)
            CWnd::OnSysCommand(nID, lParam);
    }
};
