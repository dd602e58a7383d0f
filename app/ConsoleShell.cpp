// The shell of a build without windows: the console says everything.
#include "app/Shell.h"

#include "conversion/CConverterCommandLine.h"

#include <iostream>

int RunInteractive()
{
#ifdef _WIN32
    std::cout << "polyquill-cli has no windows: double-click Polyquill.exe for them, or convert from the command "
                 "line: "
              << CommandLineUsage() << '\n';
#else
    std::cout << "polyquill has no windows in this build; convert from the command line: " << CommandLineUsage()
              << '\n';
#endif
    // Nothing was converted, so a script that forgot its arguments sees a failure status.
    return STATUS_INVALID;
}

void ShowInformation(const char* text, const char* /*caption*/)
{
    std::cout << text << '\n';
}

void ReportUsage(const char* usage)
{
    // Usage goes to the error stream, so it does not mix with redirected output.
    std::cerr << usage << '\n';
}

std::ostream* DiagnosticsStream()
{
    // Never null here, so conversions also get std::cout.
    return &std::cerr;
}
