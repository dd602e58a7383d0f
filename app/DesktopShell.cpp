// The shell of the Linux desktop build: the dialogs on wxWidgets where a
// display can be opened, the console where none can. The windows are a
// module loaded only when one is to be shown, so a command-line conversion
// starts as fast as a console program.
#include "app/RunMainDialog.h"
#include "app/Shell.h"

#include "conversion/CConverterCommandLine.h"
#include "platform/Afx.h"
#include "platform/NoWindowBackend.h"
#include "platform/wx/WxModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <iostream>
#include <string>

namespace {

platform::Backend* g_windows = nullptr;

// Beside the program's own file, never a path from the environment or the
// working folder.
std::string ModulePath()
{
    std::string self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= self.size())
        return {};
    self.resize(static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/') + 1) + PQ_WX_MODULE_DIR + "/" + pqwx::kModuleFileName;
}

// Loaded once and never unloaded: wxWidgets does not survive being unloaded.
const pqwx::ModuleEntry* LoadModule(std::string& why)
{
    static std::string error;
    static const pqwx::ModuleEntry* entry = []() -> const pqwx::ModuleEntry* {
        const std::string path = ModulePath();
        if (path.empty()) {
            error = "cannot find the program's own file";
            return nullptr;
        }
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            error = std::string("cannot load the windows module: ") + dlerror();
            return nullptr;
        }
        auto* find = reinterpret_cast<decltype(&polyquill_wx_module)>(dlsym(module, pqwx::kModuleEntryName));
        const pqwx::ModuleEntry* found = find ? find() : nullptr;
        if (!found || found->version != pqwx::kModuleVersion) {
            error = path + " is not the windows module of this build";
            return nullptr;
        }
        return found;
    }();
    why = error;
    return entry;
}

// True with the module's windows answering GetBackend.
bool OpenWindows(std::string& why)
{
    const pqwx::ModuleEntry* module = LoadModule(why);
    if (!module)
        return false;
    if (!module->openDisplay()) {
        why = "cannot open a display for the main dialog (DISPLAY, WAYLAND_DISPLAY)";
        return false;
    }
    g_windows = module->backend();
    return true;
}

void CloseWindows()
{
    std::string ignored;
    g_windows = nullptr;
    LoadModule(ignored)->closeDisplay();
}

} // namespace

platform::Backend& platform::GetBackend()
{
    return g_windows ? *g_windows : platform::NoWindowBackend();
}

int RunInteractive()
{
    std::string why;
    if (!OpenWindows(why)) {
        std::cerr << "polyquill: " << why << "; convert from the command line: " << CommandLineUsage() << '\n';
        return STATUS_INVALID;
    }
    const int status = RunMainDialog();
    CloseWindows();
    return status;
}

void ShowInformation(const char* text, const char* caption)
{
    std::string why;
    if (!OpenWindows(why)) {
        std::cout << text << '\n';
        return;
    }
    MessageBoxA(nullptr, text, caption, MB_OK);
    CloseWindows();
}

void ReportUsage(const char* usage)
{
    std::cerr << usage << '\n';
}

std::ostream* DiagnosticsStream()
{
    return &std::cerr;
}
