/*
 * Exports one static table pairing the module's version with its SheetToPng.
 */
#include "preview/CairoModule.h"

extern "C" const pqcairo::ModuleEntry* polyquill_cairo_module()
{
    static const pqcairo::ModuleEntry entry{pqcairo::kModuleVersion, &SheetToPng};
    return &entry;
}
