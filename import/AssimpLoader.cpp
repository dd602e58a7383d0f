// ReadAssimpScene for the program: the reader in its module, loaded on the
// first scene that needs it.
#include "import/AssimpModule.h"

#include "base/LoadModule.h"

namespace {

// Loads the importer module once and hands its function table to both public functions, which
// forward to it or, without it, refuse the scene and list no extensions. The reason for a failed
// load is kept beside the entry and copied out on each call.
const pqassimp::ModuleEntry* Module(std::string& why)
{
    static std::string error;
    // Initialised on the first call only, even with several threads; a failed load is remembered
    // as null and not tried again.
    static const pqassimp::ModuleEntry* const entry = []() -> const pqassimp::ModuleEntry* {
        void* found = LoadModuleEntry(pqassimp::kModuleFileName, pqassimp::kModuleEntryName, error);
        if (!found)
            return nullptr;
        const auto* module = reinterpret_cast<decltype(&polyquill_assimp_module)>(found)();
        // The version is compared before read or extensions is reached through the table.
        if (!module || module->version != pqassimp::kModuleVersion) {
            error = std::string(pqassimp::kModuleFileName) + " is not the importer module of this build";
            return nullptr;
        }
        return module;
    }();
    why = error;
    return entry;
}

} // namespace

AssimpOutcome ReadAssimpScene(const std::string& path, ImageSizeReader imageSize, ImportedScene& scene,
                              std::string& format, std::string& reason)
{
    std::string why;
    const pqassimp::ModuleEntry* module = Module(why);
    if (!module) {
        format = "the importer of other formats";
        reason = "cannot be loaded (" + why + "); install the Debian package " + pqassimp::kPackage;
        return ASSIMP_REFUSED;
    }
    return module->read(path, imageSize, scene, format, reason);
}

// Without the module, no format of the library is listed.
std::vector<std::string> AssimpExtensions()
{
    std::string why;
    const pqassimp::ModuleEntry* module = Module(why);
    return module ? module->extensions() : std::vector<std::string>{};
}
