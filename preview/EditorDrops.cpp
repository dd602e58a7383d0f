/*
 * Decides whether a polygon is too degenerate to keep: near-equal corners are merged, then the
 * first three left must span enough area.
 */
#include "preview/EditorDrops.h"

#include <cmath>

namespace {

bool Close(const PreviewVertex& a, const PreviewVertex& b)
{
    constexpr double kMerge = 0.002;
    return std::fabs(a.x - b.x) < kMerge && std::fabs(a.y - b.y) < kMerge && std::fabs(a.z - b.z) < kMerge;
}

}  // namespace

bool EditorDropsPolygon(const std::vector<PreviewVertex>& corners)
{
    std::vector<PreviewVertex> kept;
    for (const PreviewVertex& v : corners) {
        bool merged = false;
        // Compared with kept corners only: x of 0, 0.0015 and 0.003 keeps the first and last.
        for (const PreviewVertex& k : kept)
            merged = merged || Close(v, k);
        if (!merged)
            kept.push_back(v);
    }
    if (kept.size() < 3)
        return true;
    const double ax = kept[1].x - kept[0].x, ay = kept[1].y - kept[0].y, az = kept[1].z - kept[0].z;
    const double bx = kept[2].x - kept[0].x, by = kept[2].y - kept[0].y, bz = kept[2].z - kept[0].z;
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    // Also true for a NaN: the editor cannot place such a polygon either.
    return !(cx * cx + cy * cy + cz * cz >= 1e-4);
}
