#pragma once

#include "ase/ASE.h"

#include <array>
#include <vector>

// One polygon's corners cut into triangles, as corner numbers of the polygon
// in its own winding: a fan from the first corner when the polygon is convex,
// ear clipping otherwise. Fewer than three corners give nothing.
std::vector<std::array<int, 3>> Triangulate(const std::vector<ASE::VECTOR3>& corners);
