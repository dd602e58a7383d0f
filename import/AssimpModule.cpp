/*
 * Publishes one static table of version, reader and extension list.
 */
#include "import/AssimpModule.h"

extern "C" const pqassimp::ModuleEntry* polyquill_assimp_module()
{
    static const pqassimp::ModuleEntry entry{pqassimp::kModuleVersion, &ReadAssimpScene, &AssimpExtensions};
    return &entry;
}
