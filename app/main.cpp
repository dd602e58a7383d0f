/*
 * Passes the UTF-8 arguments to the one static application object and returns the exit code it
 * leaves behind.
 */
#include "app/CConverterApp.h"
#include "app/Utf8Arguments.h"
#ifdef _WIN32
#include "app/ConsoleText.h"
#endif

static CConverterApp theApp;

int main(int argc, char** argv)
{
    const Utf8Arguments arguments(argc, argv);
#ifdef _WIN32
    const ConsoleText console;
#endif
    theApp.InitInstance(arguments.Count(), arguments.Values());
    return theApp.m_nExitCode;
}
