/*
 * Loads a shared library from PQ_MODULE_DIR under the running executable's folder and returns the
 * address of one named entry, or null with the reason in why.
 */
#include "base/LoadModule.h"

#include <dlfcn.h>
#include <unistd.h>

namespace {

std::string ModuleFolder()
{
    std::string self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
    // readlink cuts a long path without an error, so a result that fills the whole buffer may be
    // incomplete and counts as failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= self.size())
        return {};
    self.resize(static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/') + 1) + PQ_MODULE_DIR + "/";
}

} // namespace

void* LoadModuleEntry(const char* fileName, const char* entryName, std::string& why)
{
    const std::string folder = ModuleFolder();
    if (folder.empty()) {
        why = "cannot find the program's own file";
        return nullptr;
    }
    const std::string path = folder + fileName;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = dlerror();
        why = error ? error : path + ": cannot be loaded";
        return nullptr;
    }
    void* entry = dlsym(module, entryName);
    if (!entry)
        why = path + " is not a module of this build";
    return entry;
}
