// SheetToPng for the program: cairo's drawing in its module, loaded on the
// first PNG picture.
#include "preview/CairoModule.h"

#include "base/LoadModule.h"

namespace {

const pqcairo::ModuleEntry* Module(std::string& why)
{
    static std::string error;
    // Static initialisation runs this once, even with several threads, so a failed load is
    // remembered and not tried again. error is declared first because the initialiser writes it
    // and later calls still read it.
    static const pqcairo::ModuleEntry* const entry = []() -> const pqcairo::ModuleEntry* {
        void* found = LoadModuleEntry(pqcairo::kModuleFileName, pqcairo::kModuleEntryName, error);
        if (!found)
            return nullptr;
        const auto* module = reinterpret_cast<decltype(&polyquill_cairo_module)>(found)();
        // The version is checked before any other member of the table is used.
        if (!module || module->version != pqcairo::kModuleVersion) {
            error = std::string(pqcairo::kModuleFileName) + " is not the picture module of this build";
            return nullptr;
        }
        return module;
    }();
    why = error;
    return entry;
}

} // namespace

bool SheetToPng(const Sheet& sheet, std::string& png)
{
    std::string why;
    const pqcairo::ModuleEntry* module = Module(why);
    return module && module->sheetToPng(sheet, png);
}

std::string PngLibraryProblem()
{
    std::string why;
    // Asking loads the module if nothing has yet; an empty answer means SheetToPng has an entry to
    // call.
    if (Module(why))
        return {};
    return "cairo cannot be loaded (" + why + "); install the Debian package " + pqcairo::kPackage;
}
