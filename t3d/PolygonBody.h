// The body lines of one polygon: corner points, normal and, for objects with
// texture coordinates, the texture origin and axes.
#pragma once

#include "ase/ASE.h"
#include "t3d/T3DStream.h"

#include <span>

// Unit normal of the triangle in scene coordinates; (0, 0, 0) for a triangle
// of zero area. Finite for every triangle with finite corners.
ASE::VECTOR3 UnitNormal(const ASE::VECTOR3& p0, const ASE::VECTOR3& p1, const ASE::VECTOR3& p2);

// Both read everything they need before they write a line; a bad index
// raises std::out_of_range with nothing written.
void WritePlainPolygon(const ASE& scene, int object, int face, T3DStream& out);
void WriteTexturedPolygon(const ASE& scene, int object, int face, int width, int height, T3DStream& out);

// The textured polygon of this face gets the fallback texture axes although
// its triangle has an area: its texture triangle is collapsed. Raises as the
// writer does on a bad index.
bool HasCollapsedTextureAxes(const ASE& scene, int object, int face, int width, int height);

// A polygon of these corners (mesh vertex indices, in written order) with
// the normal and, textured, the texture lines of face: for the face's own
// corners (B, A, C) exactly the lines above.
void WritePlainPolygonOf(const ASE& scene, int object, int face, std::span<const int> corners, T3DStream& out);
void WriteTexturedPolygonOf(const ASE& scene, int object, int face, std::span<const int> corners, int width, int height,
                            T3DStream& out);

// The texture lines of face's textured polygon in the file's axes, each
// number as the text reads back.
struct WrittenTextureAxes {
    ASE::VECTOR3 origin, u, v;
};
WrittenTextureAxes WrittenAxesOf(const ASE& scene, int object, int face, int width, int height);

// A point of the scene as its Vertex line reads back, in the file's axes.
ASE::VECTOR3 WrittenPoint(const ASE::VECTOR3& p);
