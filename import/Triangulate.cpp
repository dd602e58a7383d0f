#include "import/Triangulate.h"

#include <cmath>
#include <cstddef>

namespace {

using V = ASE::VECTOR3;

V Minus(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Cross(const V& a, const V& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Newell's normal: the polygon's orientation even when some corners line up.
V PolygonNormal(const std::vector<V>& c)
{
    V n;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const V& a = c[i];
        const V& b = c[(i + 1) % c.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

bool IsConvex(const std::vector<V>& c, const V& n)
{
    for (std::size_t i = 0; i < c.size(); ++i) {
        const V& prev = c[(i + c.size() - 1) % c.size()];
        const V& next = c[(i + 1) % c.size()];
        if (Dot(Cross(Minus(c[i], prev), Minus(next, c[i])), n) < 0)
            return false;
    }
    return true;
}

std::vector<std::array<int, 3>> Fan(const std::vector<int>& corners)
{
    std::vector<std::array<int, 3>> out;
    for (std::size_t k = 1; k + 1 < corners.size(); ++k)
        out.push_back({corners[0], corners[k], corners[k + 1]});
    return out;
}

struct P2 {
    double a, b;
};

double Turn(const P2& p, const P2& q, const P2& r) { return (q.a - p.a) * (r.b - p.b) - (q.b - p.b) * (r.a - p.a); }

bool Inside(const P2& p, const P2& a, const P2& b, const P2& c)
{
    return Turn(a, b, p) >= 0 && Turn(b, c, p) >= 0 && Turn(c, a, p) >= 0;
}

// The polygon seen along its normal's largest component, turned so that its
// corners run counter-clockwise.
std::vector<P2> Projected(const std::vector<V>& c, const V& n)
{
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    std::vector<P2> p;
    p.reserve(c.size());
    for (const V& v : c) {
        if (az >= ax && az >= ay)
            p.push_back({v.x, n.z >= 0 ? v.y : -v.y});
        else if (ax >= ay)
            p.push_back({v.y, n.x >= 0 ? v.z : -v.z});
        else
            p.push_back({v.z, n.y >= 0 ? v.x : -v.x});
    }
    return p;
}

bool IsEar(const std::vector<P2>& p, const std::vector<int>& left, std::size_t i)
{
    const std::size_t count = left.size();
    const P2& a = p[static_cast<std::size_t>(left[(i + count - 1) % count])];
    const P2& b = p[static_cast<std::size_t>(left[i])];
    const P2& c = p[static_cast<std::size_t>(left[(i + 1) % count])];
    if (!(Turn(a, b, c) > 0))
        return false;
    for (std::size_t k = 0; k < count; ++k) {
        if (k == i || k == (i + 1) % count || k == (i + count - 1) % count)
            continue;
        if (Inside(p[static_cast<std::size_t>(left[k])], a, b, c))
            return false;
    }
    return true;
}

} // namespace

std::vector<std::array<int, 3>> Triangulate(const std::vector<ASE::VECTOR3>& corners)
{
    std::vector<int> left;
    for (std::size_t i = 0; i < corners.size(); ++i)
        left.push_back(static_cast<int>(i));
    if (corners.size() < 4)
        return Fan(left);
    const V n = PolygonNormal(corners);
    if (!(Dot(n, n) > 0) || !std::isfinite(Dot(n, n)) || IsConvex(corners, n))
        return Fan(left);

    const std::vector<P2> p = Projected(corners, n);
    std::vector<std::array<int, 3>> out;
    while (left.size() > 3) {
        std::size_t ear = left.size();
        for (std::size_t i = 0; i < left.size() && ear == left.size(); ++i)
            if (IsEar(p, left, i))
                ear = i;
        if (ear == left.size())
            break; // self-crossing or degenerate: what is left becomes a fan
        const std::size_t count = left.size();
        out.push_back({left[(ear + count - 1) % count], left[ear], left[(ear + 1) % count]});
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(ear));
    }
    for (const auto& t : Fan(left))
        out.push_back(t);
    return out;
}
