// The shell of the Linux desktop build: the dialogs on wxWidgets where a
// display can be opened, the console where none can.
#include "app/RunMainDialog.h"
#include "app/Shell.h"

#include "conversion/CConverterCommandLine.h"
#include "platform/Afx.h"
#include "platform/wx/WxSession.h"

#include <iostream>

int RunInteractive()
{
    if (!pqwx::OpenDisplay()) {
        std::cerr << "polyquill: cannot open a display for the main dialog (DISPLAY, WAYLAND_DISPLAY); "
                  << "convert from the command line: " << CommandLineUsage() << '\n';
        return STATUS_INVALID;
    }
    const int status = RunMainDialog();
    pqwx::CloseDisplay();
    return status;
}

void ShowInformation(const char* text, const char* caption)
{
    if (!pqwx::OpenDisplay()) {
        std::cout << text << '\n';
        return;
    }
    MessageBoxA(nullptr, text, caption, MB_OK);
    pqwx::CloseDisplay();
}

void ReportUsage(const char* usage)
{
    std::cerr << usage << '\n';
}

std::ostream* DiagnosticsStream()
{
    return &std::cerr;
}
