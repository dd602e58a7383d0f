// What the start-up needs from the build it runs in: a console program on
// Linux, a window-only program on Windows.
#pragma once

#include <iosfwd>

// The interactive mode; returns the exit status.
int RunInteractive();

// A message box when a window can be shown, else the text on standard output.
void ShowInformation(const char* text, const char* caption);

// One line on how to call the program, where the user can see it.
void ReportUsage(const char* usage);

// Where the command-line conversion says what failed; null when silent.
std::ostream* DiagnosticsStream();
