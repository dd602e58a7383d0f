// The door between the program and the module that holds the Open Asset
// Import Library's reader, loaded only when a scene needs it.
#pragma once

#include "import/ReadAssimpScene.h"

namespace pqassimp {

// Program and module come from one build; the version refuses another's.
inline constexpr int kModuleVersion = 2;
inline constexpr char kModuleFileName[] = "polyquill-assimp.so";
inline constexpr char kModuleEntryName[] = "polyquill_assimp_module";
// Where the library comes from, for the message when it is missing.
inline constexpr char kPackage[] = "libassimp5";

struct ModuleEntry {
    int version;
    AssimpOutcome (*read)(const std::string& path, ImageSizeReader imageSize, ImportedScene& scene, std::string& format,
                          std::string& reason);
    std::vector<std::string> (*extensions)();
};

} // namespace pqassimp

extern "C" const pqassimp::ModuleEntry* polyquill_assimp_module();
