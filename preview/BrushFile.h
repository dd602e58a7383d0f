// A written brush read back from its file, a block of whole lines at a time.
#pragma once

#include "preview/BrushPolygons.h"

#include <cstddef>
#include <cstdio>

inline constexpr std::size_t kBrushFileBlock = std::size_t{4} << 20;

// The brush of the file from where it stands; false on a read error. Only
// the polygons are held, never the text: two blocks of blockBytes (longer for
// a longer line), one read while the other's lines join the brush.
bool ReadBrushFile(std::FILE* file, BrushDocument& brush, std::size_t blockBytes = kBrushFileBlock);
