#include "app/CConverterApp.h"

static CConverterApp theApp;

int main(int argc, char** argv)
{
    theApp.InitInstance(argc, argv);
    return theApp.m_nExitCode;
}
