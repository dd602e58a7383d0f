// Small brushes for the preview tests, as T3D documents.
#pragma once

#include "preview/BrushPolygons.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace preview_test {

using Corners = std::vector<PreviewVertex>;

struct Poly {
    std::string texture;
    Corners corners;
};

inline std::string Document(const std::vector<Poly>& polys)
{
    std::string text = "Begin Brush Name=Test\r\n   Begin PolyList\r\n";
    int link = 0;
    for (const Poly& p : polys) {
        text += "      Begin Polygon ";
        if (!p.texture.empty())
            text += "Texture=" + p.texture + " ";
        text += "Flags=32768 Link=" + std::to_string(link++) + "\r\n";
        for (const PreviewVertex& v : p.corners) {
            char line[160];
            std::snprintf(line, sizeof line, "         Vertex   %+013.6f,%+013.6f,%+013.6f\r\n", v.x, v.y, v.z);
            text += line;
        }
        text += "      End Polygon\r\n";
    }
    return text + "   End PolyList\r\nEnd Brush\r\n";
}

// Triangles of an axis-aligned box between lo and hi, each wound so that
// (v1 - v0) x (v2 - v0) points out of the box (into it when inward).
inline std::vector<Poly> Box(PreviewVertex lo, PreviewVertex hi, const std::string& texture, bool inward = false)
{
    std::vector<Poly> polys;
    const std::array<double, 3> l{lo.x, lo.y, lo.z}, h{hi.x, hi.y, hi.z};
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            // u x v is +axis; the low side swaps them to face -axis.
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            if ((side == 0) != inward)
                std::swap(u, v);
            auto corner = [&](int du, int dv) {
                std::array<double, 3> c{};
                c[static_cast<std::size_t>(axis)] =
                    side ? h[static_cast<std::size_t>(axis)] : l[static_cast<std::size_t>(axis)];
                c[static_cast<std::size_t>(u)] = du ? h[static_cast<std::size_t>(u)] : l[static_cast<std::size_t>(u)];
                c[static_cast<std::size_t>(v)] = dv ? h[static_cast<std::size_t>(v)] : l[static_cast<std::size_t>(v)];
                return PreviewVertex{c[0], c[1], c[2]};
            };
            polys.push_back({texture, {corner(0, 0), corner(1, 0), corner(1, 1)}});
            polys.push_back({texture, {corner(0, 0), corner(1, 1), corner(0, 1)}});
        }
    }
    return polys;
}

inline void Append(std::vector<Poly>& to, const std::vector<Poly>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

} // namespace preview_test
