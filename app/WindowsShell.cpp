// The shell of Polyquill.exe: a window-only program. The command-line mode
// has no console, so it says nothing; its exit status still tells.
#include "app/Shell.h"

#include "app/CConverterDlg.h"
#include "app/RunMainDialog.h"

int RunInteractive()
{
    return RunMainDialog();
}

void RemoveStoredSettings()
{
    // The main dialog's window is never created; it passes the request on.
    CConverterDlg dlg;
    dlg.RemoveSettings();
}

void ShowInformation(const char* text, const char* caption)
{
    MessageBoxA(nullptr, text, caption, MB_OK);
}

void ReportUsage(const char* /*usage*/) {}

std::ostream* DiagnosticsStream()
{
    return nullptr;
}
