// The door between the program and the module that holds its wxWidgets
// windows. The program loads the module only when a window is wanted, so a
// command-line conversion never loads wxWidgets and GTK.
#pragma once

#include "platform/Backend.h"

namespace pqwx {

// Program and module come from one build; the version refuses a stray module
// of another build.
inline constexpr int kModuleVersion = 1;
inline constexpr char kModuleFileName[] = "polyquill-wx.so";
inline constexpr char kModuleEntryName[] = "polyquill_wx_module";

struct ModuleEntry {
    int version;
    bool (*openDisplay)();
    void (*closeDisplay)();
    platform::Backend* (*backend)();
};

} // namespace pqwx

extern "C" const pqwx::ModuleEntry* polyquill_wx_module();
