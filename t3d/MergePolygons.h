// Adjacent triangles of one object that lie in one plane and place their
// texture the same way, joined into convex polygons for the editor.
#pragma once

#include "ase/ASE.h"
#include "t3d/BrushPolygons.h"
#include "t3d/WriteT3D.h"

// Corners off the plane of the polygon's first triangle by at most this much.
inline constexpr double kMergePlaneDistance = 0.01;
// Texels a corner's texture coordinate may move, modulo whole tiles.
inline constexpr double kMergeTexelDistance = 0.01;

// Every object's polygons of at most maxCorners corners (3 or more). Each
// triangle belongs to exactly one polygon; no corner moves or is left out,
// so a corner a neighbour shares stays. Polygons are grown from the faces
// in order, so the same scene gives the same polygons. The texture
// coordinate of every corner, by the polygon's written axes, is that of
// each triangle it came from within kMergeTexelDistance. A bad index raises
// std::out_of_range, as the writer does.
BrushPolygons MergeBrushPolygons(const ASE& scene, const std::vector<TEXTURESIZE>& sizes, int maxCorners);

// The texture size the writer places an object's texture with.
TEXTURESIZE WrittenTextureSize(const ASE& scene, const ASE::GEOMOBJECT& object, const std::vector<TEXTURESIZE>& sizes);
