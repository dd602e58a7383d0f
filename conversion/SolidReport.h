// What a conversion says about the brush's polygons: the merge's counts and
// whether the brush is a closed solid.
#pragma once

#include "t3d/EdgeCensus.h"

#include <cstdint>
#include <string>

// The warning on a brush that is not a closed solid; empty for one that is.
std::string ClosedSolidWarning(const EdgeCensus& census);

// For the verbose line: "closed solid", or the counts ("12 open edges, 2 flipped faces").
std::string ClosedSolidSummary(const EdgeCensus& census);

// "366 triangles -> 140 polygons"
std::string MergeSummary(std::uint64_t triangles, std::uint64_t polygons);
