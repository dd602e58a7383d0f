// The triangulation alone, on corners from the input bytes: on a small
// lattice (lined up, repeated, crossing; or in order round the middle), or
// any bit pattern. Always n - 2
// triangles of three different corners; a simple lattice polygon is cut whole,
// exactly: every triangle wound as the polygon, the areas adding up to its own.
#include "import/Triangulate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Corners = std::vector<ASE::VECTOR3>;

// Twice the signed area in the xy plane; exact for lattice corners.
double Twice(const ASE::VECTOR3& a, const ASE::VECTOR3& b, const ASE::VECTOR3& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

double Sign(double v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

bool Touch(const ASE::VECTOR3& a, const ASE::VECTOR3& b, const ASE::VECTOR3& c, const ASE::VECTOR3& d)
{
    const double d1 = Sign(Twice(a, b, c)), d2 = Sign(Twice(a, b, d));
    const double d3 = Sign(Twice(c, d, a)), d4 = Sign(Twice(c, d, b));
    if (d1 * d2 > 0 || d3 * d4 > 0)
        return false;
    if (d1 != 0 || d2 != 0 || d3 != 0 || d4 != 0)
        return true;
    // On one line: whether the two stretches overlap.
    const auto overlap = [](double p, double q, double r, double s) {
        return std::max(std::min(p, q), std::min(r, s)) <= std::min(std::max(p, q), std::max(r, s));
    };
    return overlap(a.x, b.x, c.x, d.x) && overlap(a.y, b.y, c.y, d.y);
}

// No two edges meet but neighbours at their shared corner, and no edge has no length.
bool IsSimple(const Corners& c)
{
    const std::size_t n = c.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ASE::VECTOR3 &a = c[i], &b = c[(i + 1) % n], &next = c[(i + 2) % n];
        if (a.x == b.x && a.y == b.y)
            return false;
        // A neighbour folding back along this edge.
        if (Twice(a, b, next) == 0 && (next.x - b.x) * (a.x - b.x) + (next.y - b.y) * (a.y - b.y) > 0)
            return false;
        for (std::size_t k = i + 2; k < n; ++k)
            if (!(i == 0 && k == n - 1) && Touch(a, b, c[k], c[(k + 1) % n]))
                return false;
    }
    return true;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool lattice = data[0] % 4 != 0;
    Corners c;
    if (lattice) {
        const int side = 2 + data[0] % 30;
        for (std::size_t i = 1; i + 1 < size; i += 2)
            c.push_back({static_cast<double>(data[i] % side), static_cast<double>(data[i + 1] % side), 0});
        // Corners in the order of their angle round the middle: mostly simple, often large.
        if (data[0] % 4 == 1) {
            const double middle = (side - 1) / 2.0 + 0.25;
            std::sort(c.begin(), c.end(), [&](const ASE::VECTOR3& a, const ASE::VECTOR3& b) {
                return std::atan2(a.y - middle, a.x - middle) < std::atan2(b.y - middle, b.x - middle);
            });
        }
    } else {
        for (std::size_t i = 1; i + 24 <= size; i += 24) {
            double v[3];
            std::memcpy(v, data + i, sizeof v);
            c.push_back({v[0], v[1], v[2]});
        }
    }

    bool fanned = false;
    const std::vector<std::array<int, 3>> t = Triangulate(c, &fanned);
    Check(t.size() == (c.size() < 3 ? 0 : c.size() - 2));
    for (const auto& triangle : t) {
        for (const int k : triangle)
            Check(k >= 0 && static_cast<std::size_t>(k) < c.size());
        Check(triangle[0] != triangle[1] && triangle[1] != triangle[2] && triangle[0] != triangle[2]);
    }

    if (!lattice || c.size() < 3 || c.size() > 300 || !IsSimple(c))
        return 0;
    double area = 0;
    for (std::size_t i = 0; i < c.size(); ++i)
        area += c[i].x * c[(i + 1) % c.size()].y - c[(i + 1) % c.size()].x * c[i].y;
    double total = 0;
    for (const auto& triangle : t) {
        const auto corner = [&](std::size_t k) { return c[static_cast<std::size_t>(triangle[k])]; };
        const double twice = Twice(corner(0), corner(1), corner(2));
        Check(twice * Sign(area) >= 0);
        total += twice;
    }
    Check(!fanned);
    Check(total == area);
    return 0;
}
