#pragma once

#include "ase/ASE.h"

#include <array>
#include <vector>

// One polygon's corners cut into triangles, as corner numbers of the polygon
// in its own winding: n - 2 triangles for n corners, fewer than three corners
// give nothing. A convex polygon becomes a fan from the first corner; up to
// 16 corners the ears are clipped first-found from the first corner; larger
// polygons ear by ear, each ear tested only against the reflex corners near it.
// When no ear is left before the end (a polygon that crosses itself, or has
// no area), the rest becomes a fan from its first corner; if that fan covers
// any area, it may cover it wrongly, and *fanned, when given, is set true.
// It is left alone otherwise.
std::vector<std::array<int, 3>> Triangulate(const std::vector<ASE::VECTOR3>& corners, bool* fanned = nullptr);

// The same triangles appended to out, for a caller that cuts many polygons
// into one buffer.
void AppendTriangles(const std::vector<ASE::VECTOR3>& corners, std::vector<std::array<int, 3>>& out,
                     bool* fanned = nullptr);
