// The shell of Polyquill.exe: a window-only program. The command-line mode
// has no console, so it says nothing; its exit status still tells.
#include "app/Shell.h"

#include "app/RunMainDialog.h"
#include "platform/Afx.h"

int RunInteractive()
{
    return RunMainDialog();
}

void ShowInformation(const char* text, const char* caption)
{
    MessageBoxA(nullptr, text, caption, MB_OK);
}

void ReportUsage(const char* /*usage*/) { }

std::ostream* DiagnosticsStream()
{
    return nullptr;
}
