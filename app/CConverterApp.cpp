/*
 * Parses the command line and runs the first mode that matches, leaving its status in m_nExitCode.
 * The shell supplies the windows, the usage report and the diagnostics stream; where that stream
 * is null, conversions get neither a diagnostics nor an output stream.
 */
#include "app/CConverterApp.h"

#include "app/CConverterDlg.h"
#include "app/Shell.h"
#include "app/Version.h"
#include "conversion/BatchConversion.h"
#include "conversion/CConverterCommandLine.h"

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

// The batch's progress line only where someone watches it.
static bool DiagnosticsOnTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

static constexpr const char* kUninstalledText =
    "All registry entries for this application have \nbeen removed. Running this application\nagain will "
    "restore them.";
static constexpr const char* kUninstalledCaption = "Polyquill Uninstalled";

bool CConverterApp::InitInstance(int argc, const char* const* argv)
{
    CConverterCommandLine cmdInfo;
    ParseCommandLine(cmdInfo, argc, argv);
    std::ostream* diagnostics = DiagnosticsStream();

    // The order of the tests matters: help and version are answered before the arguments are
    // checked for validity, and an invalid line is refused before a batch, an uninstall or a
    // conversion can start.
    if (cmdInfo.GetOptions().help) {
        std::cout << CommandLineHelp();
        m_nExitCode = STATUS_CONVERTED;
    } else if (cmdInfo.GetOptions().version) {
        std::cout << "polyquill " << kPolyquillVersion << '\n';
        m_nExitCode = STATUS_CONVERTED;
    } else if (!cmdInfo.HasParams()) {
        m_nExitCode = RunInteractive();
    } else if (!cmdInfo.IsValid()) {
        if (diagnostics && !cmdInfo.GetInvalidReason().empty())
            *diagnostics << "polyquill: " << cmdInfo.GetInvalidReason() << '\n';
        // Usage goes through the shell, not through diagnostics, so it is reported even when there
        // is no stream.
        if (cmdInfo.ShowsUsage())
            ReportUsage(CommandLineUsage());
        m_nExitCode = STATUS_INVALID;
    } else if (cmdInfo.GetOptions().batch) {
        // The terminal is asked about only when a diagnostics stream exists; without one there is
        // no progress line.
        m_nExitCode = ConvertBatchFromCommandLine(cmdInfo, diagnostics && DiagnosticsOnTerminal(), diagnostics,
                                                  diagnostics ? &std::cout : nullptr);
    } else if (cmdInfo.IsUninstall()) {
        // The main dialog's window is never created; it passes the request on.
        CConverterDlg dlg;
        dlg.RemoveSettings();
        ShowInformation(kUninstalledText, kUninstalledCaption);
        m_nExitCode = STATUS_CONVERTED;
    } else {
        m_nExitCode = ConvertFromCommandLine(cmdInfo, diagnostics, diagnostics ? &std::cout : nullptr);
    }
    return false;
}
