// A modal dialog built from a template of res/, with data exchange.
#pragma once

#include "platform/CWnd.h"

class CDialog;

class CDataExchange {
public:
    CDataExchange(CDialog& dialog, BOOL saveAndValidate) : m_pDlgWnd(&dialog), m_bSaveAndValidate(saveAndValidate) { }

    // The control the next check is about; returns it.
    CWnd* PrepareEditCtrl(int id);
    // Puts the focus on the last prepared control and abandons the exchange.
    [[noreturn]] void Fail();

    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    int m_idLastControl = 0;
};

// An unsigned decimal number: blanks around the digits are allowed, nothing
// else. A bad text gives the platform's "Please enter a positive integer.".
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
// When taking values: outside [minVal, maxVal] gives the platform's
// "Please enter an integer between %1 and %2.".
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);

class CDialog : public CWnd, private platform::DialogEvents {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // IDOK, IDCANCEL or what EndDialog was given; -1 without a template.
    virtual INT_PTR DoModal();
    // Fills the controls from the members; true: focus on the first tab stop.
    virtual BOOL OnInitDialog();
    // False when a check failed; the message has been shown.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void EndDialog(int result);

protected:
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual MessageMap GetMessageMap() const { return {}; }
    const res::DialogTemplate* Template() const override { return m_pTemplate; }

private:
    bool OnBackendInit(platform::DialogHandle dialog) override;
    void OnBackendCommand(int controlId) override;
    int OnBackendToolTip(int controlId) override;
    bool OnBackendSysCommand(unsigned commandId) override;
    bool OnBackendPaint() override;
    int OnBackendQueryDragIcon() override;
    void OnBackendDestroy() override;
    const MessageMapEntry* FindEntry(UINT message, UINT code, int id) const;

    const res::DialogTemplate* m_pTemplate;
    CWnd* m_pParentWnd;
};
