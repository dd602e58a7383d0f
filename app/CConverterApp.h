// The program's entry: reads the command line and runs exactly one mode
// (interactive, uninstall or conversion), then ends without a message loop.
#pragma once

class CConverterApp {
public:
    // Runs the mode the arguments ask for; the exit status is left in
    // m_nExitCode. Returns false so the platform never enters a message loop.
    bool InitInstance(int argc, const char* const* argv);

    int m_nExitCode = 0;
};
