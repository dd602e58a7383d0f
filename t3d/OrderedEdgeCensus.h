// The census of a brush taken one polygon after another, its corners
// identified one at a time: the reference the object-wise count gives way to
// when a set of polygons joined edge to edge cannot be given two facings (a
// Moebius strip), where the count depends on the order edges are met.
#pragma once

#include "t3d/EdgeCensus.h"

EdgeCensus CountBrushEdgesInOrder(const ASE& scene, const BrushPolygons* merged = nullptr);
