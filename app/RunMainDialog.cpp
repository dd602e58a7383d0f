/*
 * Shows the dialog modally, registered as the main window only while it runs.
 */
#include "app/RunMainDialog.h"

#include "app/CConverterDlg.h"
#include "platform/CWinApp.h"

int RunMainDialog()
{
    CConverterDlg dlg;
    AfxSetMainWnd(&dlg);
    dlg.DoModal();
    AfxSetMainWnd(nullptr);
    return 0;
}
