// What the Unreal Editor does with a brush on import, as far as the writer's
// document can run into it.
#pragma once

#include "ase/ASE.h"
#include <cmath>
#include <cstddef>
#include <cstdint>

// Corners closer than this on every axis are merged into one.
inline constexpr double kEditorMergeDistance = 0.002;
// A polygon whose cross product's squared length is below this has no area.
inline constexpr double kEditorLeastCrossSquared = 1e-4;
// A brush with more polygons does not render.
inline constexpr int kEditorMostPolygons = 65536;
// A longer texture name is no name an editor package holds.
inline constexpr std::size_t kEditorMostTextureName = 63;
// Bits of a polygon flag word the importer clears (PF_NoMerge).
inline constexpr std::uint32_t kEditorStrippedFlags = 0x10000;

inline bool EditorMergesCorners(const ASE::VECTOR3& a, const ASE::VECTOR3& b)
{
    return std::fabs(a.x - b.x) < kEditorMergeDistance && std::fabs(a.y - b.y) < kEditorMergeDistance &&
           std::fabs(a.z - b.z) < kEditorMergeDistance;
}

// The editor drops a triangle when merging its close corners leaves fewer
// than three, or when it has no area.
inline bool EditorDropsTriangle(const ASE::VECTOR3& a, const ASE::VECTOR3& b, const ASE::VECTOR3& c)
{
    if (EditorMergesCorners(a, b) || EditorMergesCorners(b, c) || EditorMergesCorners(a, c))
        return true;
    const double e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
    const double e2x = c.x - a.x, e2y = c.y - a.y, e2z = c.z - a.z;
    const double x = e1y * e2z - e1z * e2y;
    const double y = e1z * e2x - e1x * e2z;
    const double z = e1x * e2y - e1y * e2x;
    return x * x + y * y + z * z < kEditorLeastCrossSquared;
}

// The most corners the editor takes in one polygon.
inline constexpr int kEditorMostCorners = 16;
