// What a command-line conversion says after it succeeded: the warnings about
// what the editor will drop or misread, and the summary line.
#pragma once

#include "ase/ASE.h"
#include "t3d/WriteT3D.h"

#include <string>
#include <vector>

// One line per warning (without any prefix), for the document WriteT3D
// wrote from these inputs without a failure (so every index is valid).
// polygons: how many were written; negative, one per face.
std::vector<std::string> ConversionWarnings(const ASE& scene, const std::vector<TEXTURESIZE>& sizes,
                                            PolyFlags customFlags, bool deriveFlags, long long polygons = -1);

// The warning for a flag word parameter (as typed, marker removed) that is
// not a plain decimal number, or that the 32-bit word could not hold; empty
// when it is plain.
// marker is shown before the text ("-", or "--flags ").
std::string FlagWordWarning(const std::string& text, int value, const std::string& marker = "-");

// Extent of the brush's corners along each axis, in units.
struct BrushSize {
    double x = 0, y = 0, z = 0;
};
BrushSize BrushSizeOf(const ASE& scene);

// "x.ase -> x.t3d: 366 polygons, 3 textures, 2 warnings, brush 44.2 x 12.0 x 7.90 units": the
// texture names the polygons carry, each once; the size in three significant digits, whole
// units from 100 on; placed is appended as it stands (", scale 2, offset 0,0,64").
// polygons: how many were written; negative, one per face.
std::string ConversionSummary(const std::string& asePath, const std::string& t3dPath, const ASE& scene, int warnings,
                              const std::string& placed = {}, long long polygons = -1);
// The same, of a brush whose size was measured already.
std::string ConversionSummary(const std::string& asePath, const std::string& t3dPath, const ASE& scene,
                              const BrushSize& size, int warnings, const std::string& placed, long long polygons);
