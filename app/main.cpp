#include "app/CConverterApp.h"
#include "app/Utf8Arguments.h"

static CConverterApp theApp;

int main(int argc, char** argv)
{
    const Utf8Arguments arguments(argc, argv);
    theApp.InitInstance(arguments.Count(), arguments.Values());
    return theApp.m_nExitCode;
}
