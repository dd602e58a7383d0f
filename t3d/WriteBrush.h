// The T3D document of a scene: one brush, one polygon per triangle.
#pragma once

#include "t3d/BrushPolygons.h"
#include "t3d/T3DStream.h"
#include "t3d/WriteT3D.h"

// How the polygons are formatted: on this many worker threads while the
// caller's thread writes (fewer than two: all on the caller's thread), in
// chunks of this many faces. The bytes, and the lines before a failure, are
// the same whatever the choice.
struct BrushThreads {
    unsigned threads = 1;
    int chunkFaces = 1024;

    // Up to four workers: beyond that the writing thread is the bottleneck.
    static BrushThreads ForThisMachine();
};

// Writes the whole document and flushes it: one polygon per face, or the
// polygons of merged (one entry per object) when given. Raises on a bad index
// or a failing sink; every line already complete stays in out.
void WriteBrush(const ASE& scene, const std::vector<TEXTURESIZE>& sizes, PolyFlags customFlags, bool deriveFlags,
                T3DStream& out, const BrushThreads& threads, const BrushPolygons* merged = nullptr);

// As above, with threads for this machine when the scene is large enough.
void WriteBrush(const ASE& scene, const std::vector<TEXTURESIZE>& sizes, PolyFlags customFlags, bool deriveFlags,
                T3DStream& out, const BrushPolygons* merged = nullptr);
