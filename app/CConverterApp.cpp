#include "app/CConverterApp.h"

#include "app/CConverterDlg.h"
#include "app/Shell.h"
#include "conversion/CConverterCommandLine.h"

#include <iostream>

static constexpr const char* kUninstalledText =
    "All registry entries for this application have \nbeen removed. Running this application\nagain will "
    "restore them.";
static constexpr const char* kUninstalledCaption = "Polyquill Uninstalled";

bool CConverterApp::InitInstance(int argc, const char* const* argv)
{
    CConverterCommandLine cmdInfo;
    ParseCommandLine(cmdInfo, argc, argv);
    cmdInfo.RejectSelfOverwrite();

    if (!cmdInfo.HasParams()) {
        m_nExitCode = RunInteractive();
    } else if (!cmdInfo.IsValid()) {
        ReportUsage(CommandLineUsage());
        m_nExitCode = STATUS_INVALID;
    } else if (cmdInfo.IsUninstall()) {
        // The main dialog's window is never created; it passes the request on.
        CConverterDlg dlg;
        dlg.RemoveSettings();
        ShowInformation(kUninstalledText, kUninstalledCaption);
        m_nExitCode = STATUS_CONVERTED;
    } else {
        m_nExitCode = ConvertFromCommandLine(cmdInfo, DiagnosticsStream());
    }
    return false;
}
