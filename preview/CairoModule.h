// The door between the program and the module that draws PNG pictures
// through cairo, loaded only when a picture is a PNG.
#pragma once

#include "preview/CairoSheet.h"

namespace pqcairo {

// Program and module come from one build; the version refuses another's.
inline constexpr int kModuleVersion = 1;
inline constexpr char kModuleFileName[] = "polyquill-cairo.so";
inline constexpr char kModuleEntryName[] = "polyquill_cairo_module";
// Where the library comes from, for the message when it is missing.
inline constexpr char kPackage[] = "libcairo2";

struct ModuleEntry {
    int version;
    bool (*sheetToPng)(const Sheet& sheet, std::string& png);
};

} // namespace pqcairo

extern "C" const pqcairo::ModuleEntry* polyquill_cairo_module();
