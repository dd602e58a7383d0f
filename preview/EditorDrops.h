// Which polygons the Unreal Editor drops when it imports a brush.
#pragma once

#include "preview/BrushPolygons.h"

// After merging corners closer than 0.002 units on every axis fewer than
// three remain, or the squared length of the cross product of its first two
// edges is below 1e-4.
bool EditorDropsPolygon(const std::vector<PreviewVertex>& corners);
