// What every fuzz target of a scene reader checks past the reader: a refusal
// says why in one line, and a scene it reads maps onto ours or is refused by
// the mapping in one line, and a mapped scene is written to its end.
#pragma once

#include "import/MapImportedScene.h"
#include "t3d/T3DStream.h"
#include "t3d/WriteBrush.h"

#include <string>
#include <vector>

inline void OneLineOrTrap(const std::string& reason)
{
    if (reason.empty() || reason.find('\n') != std::string::npos)
        __builtin_trap();
}

// Written with the sizes of the images the scene embeds, the default size
// for the others.
inline void MapAndWrite(const ImportedScene& imported)
{
    ASE scene;
    std::vector<TEXTURESIZE> sizes;
    std::string reason;
    if (MapImportedScene(imported, ImportOptions{}, scene, sizes, reason) != 0) {
        OneLineOrTrap(reason);
        return;
    }
    for (TEXTURESIZE& s : sizes)
        if (s.width <= 0 || s.height <= 0)
            s = TEXTURESIZE{};
    StringSink sink;
    T3DStream out(sink, 65536);
    WriteBrush(scene, sizes, 0, true, out);
    out.Flush();
}
