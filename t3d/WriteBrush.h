// The T3D document of a scene: one brush, one polygon per triangle.
#pragma once

#include "t3d/T3DStream.h"
#include "t3d/WriteT3D.h"

// Writes the whole document and flushes it. Raises on a bad index or a
// failing sink; every line already complete stays in out.
void WriteBrush(const ASE& scene, const std::vector<TEXTURESIZE>& sizes, PolyFlags customFlags,
                bool deriveFlags, T3DStream& out);
