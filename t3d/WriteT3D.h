// Writing a loaded scene as one Unreal Editor brush (T3D text, CR LF line ends).
#pragma once

#include "ase/ASE.h"
#include "t3d/BrushPolygons.h"
#include "t3d/PolyFlags.h"
#include "t3d/T3DStream.h"

#include <string>
#include <vector>

// The size the editor gives a texture it knows nothing of, in pixels: every
// texture without a size of its own takes it.
inline constexpr int kDefaultTextureSize = 256;

// One texture's size in pixels; the writer's list holds one per material.
struct TEXTURESIZE {
    int width = kDefaultTextureSize;
    int height = kDefaultTextureSize;
};

// RESULT_SUCCESS written and closed; RESULT_CANNOT_CREATE the file could not
// be opened (or the document not put in its place); RESULT_FAILURE any other
// failure (a bad index, a failed write). After a failure an existing file is
// as it was, unless it had to be written in place (see OutputFile).
int WriteT3D(const ASE& scene, const std::string& path, const std::vector<TEXTURESIZE>& sizes, PolyFlags customFlags,
             bool deriveFlags);

// The same document and result over any sink, from the first line (no file
// outcomes: 12 never). After a failure the sink holds exactly the lines
// completed before it.
int WriteT3DTo(const ASE& scene, const std::vector<TEXTURESIZE>& sizes, PolyFlags customFlags, bool deriveFlags,
               T3DSink& sink, std::size_t blockSize = T3DStream::kBlockSize);

// How the triangles become polygons: maxCorners 0, one polygon each; 3 or
// more, merged into polygons of at most that many corners. polygons, when
// given, receives what was merged (also when the writing then fails).
struct PolygonMerge {
    int maxCorners = 0;
    BrushPolygons* polygons = nullptr;
};

// As above, with the triangles merged as asked.
int WriteT3D(const ASE& scene, const std::string& path, const std::vector<TEXTURESIZE>& sizes, PolyFlags customFlags,
             bool deriveFlags, const PolygonMerge& merge);
int WriteT3DTo(const ASE& scene, const std::vector<TEXTURESIZE>& sizes, PolyFlags customFlags, bool deriveFlags,
               T3DSink& sink, std::size_t blockSize, const PolygonMerge& merge);
