// The grid both censuses search for the corners the editor merges with a
// written corner.
#pragma once

#include "ase/ASE.h"
#include "t3d/EditorLimits.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

// Cells far wider than the merge distance: a corner's partners lie in its
// own cell or, when it is that close to a side, the next cell across it.
inline constexpr double kCornerCell = 0.05;
// How close to a side sends the search across it: beyond the merge distance,
// so rounding never hides a partner.
inline constexpr double kCornerReach = 1.5 * kEditorMergeDistance;
// Beyond this a cell's fraction is too coarse to tell the sides; such
// corners are only identified when bit-identical.
inline constexpr double kCornerGridLimit = 1e8;

using CellIndex = std::array<std::int32_t, 3>;

struct CornerCell {
    CellIndex cell;
    CellIndex side; // per axis -1, 0 or 1: the side close enough to search across
};

inline bool InCornerGrid(const ASE::VECTOR3& p)
{
    return std::fabs(p.x) < kCornerGridLimit && std::fabs(p.y) < kCornerGridLimit && std::fabs(p.z) < kCornerGridLimit;
}

// p must be in the grid; size at least kCornerReach.
inline CornerCell CornerCellOf(const ASE::VECTOR3& p, double size = kCornerCell)
{
    const double q[3] = {p.x / size, p.y / size, p.z / size};
    CornerCell c{};
    for (std::size_t a = 0; a < 3; ++a) {
        const double f = std::floor(q[a]);
        c.cell[a] = static_cast<std::int32_t>(f);
        const double within = (q[a] - f) * size;
        c.side[a] = within < kCornerReach ? -1 : size - within < kCornerReach ? 1 : 0;
    }
    return c;
}

// Calls visit(cell) for the corner's own cell and each cell across the sides
// it is close to (up to eight).
template <class Visit>
void EachSearchedCell(const CornerCell& c, Visit&& visit)
{
    for (int m = 0; m < 8; ++m) {
        if (((m & 1) && c.side[0] == 0) || ((m & 2) && c.side[1] == 0) || ((m & 4) && c.side[2] == 0))
            continue;
        visit(CellIndex{c.cell[0] + (m & 1 ? c.side[0] : 0), c.cell[1] + (m & 2 ? c.side[1] : 0),
                        c.cell[2] + (m & 4 ? c.side[2] : 0)});
    }
}

inline std::uint64_t CellHash(const CellIndex& c)
{
    std::uint64_t h = static_cast<std::uint32_t>(c[0]) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint32_t>(c[1]) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
    h ^= static_cast<std::uint32_t>(c[2]) * 0x165667B19E3779F9ull + (h >> 31);
    return h ^ (h >> 32);
}

// Corners outside the grid, by their bits.
inline std::uint64_t OutsiderHash(const ASE::VECTOR3& p)
{
    std::uint64_t h = std::bit_cast<std::uint64_t>(p.x) * 0x9E3779B97F4A7C15ull;
    h ^= (std::bit_cast<std::uint64_t>(p.y) + (h >> 29)) * 0xC2B2AE3D27D4EB4Full;
    h ^= (std::bit_cast<std::uint64_t>(p.z) + (h >> 31)) * 0x165667B19E3779F9ull;
    return h ^ (h >> 32);
}

inline bool SameBits(const ASE::VECTOR3& a, const ASE::VECTOR3& b)
{
    return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
           std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y) &&
           std::bit_cast<std::uint64_t>(a.z) == std::bit_cast<std::uint64_t>(b.z);
}
