#include "import/Triangulate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <random>
#include <string>

namespace {

using Triangles = std::vector<std::array<int, 3>>;
using Corners = std::vector<ASE::VECTOR3>;
using V = ASE::VECTOR3;

double Area(const Corners& c, const std::array<int, 3>& t)
{
    const ASE::VECTOR3 &a = c[static_cast<std::size_t>(t[0])], &b = c[static_cast<std::size_t>(t[1])],
                       &d = c[static_cast<std::size_t>(t[2])];
    return ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x)) / 2;
}

// The cutting every brush written so far was made with, kept whole so that
// the polygons it must still cut the same way are checked against it.
namespace before {

V Minus(const V& a, const V& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V Cross(const V& a, const V& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const V& a, const V& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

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

Triangles Fan(const std::vector<int>& corners)
{
    Triangles out;
    for (std::size_t k = 1; k + 1 < corners.size(); ++k)
        out.push_back({corners[0], corners[k], corners[k + 1]});
    return out;
}

struct P2 {
    double a, b;
};

double Turn(const P2& p, const P2& q, const P2& r)
{
    return (q.a - p.a) * (r.b - p.b) - (q.b - p.b) * (r.a - p.a);
}

bool Inside(const P2& p, const P2& a, const P2& b, const P2& c)
{
    return Turn(a, b, p) >= 0 && Turn(b, c, p) >= 0 && Turn(c, a, p) >= 0;
}

std::vector<P2> Projected(const std::vector<V>& c, const V& n)
{
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    std::vector<P2> p;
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

Triangles Triangulate(const std::vector<V>& corners)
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
    Triangles out;
    while (left.size() > 3) {
        std::size_t ear = left.size();
        for (std::size_t i = 0; i < left.size() && ear == left.size(); ++i)
            if (IsEar(p, left, i))
                ear = i;
        if (ear == left.size())
            break;
        const std::size_t count = left.size();
        out.push_back({left[(ear + count - 1) % count], left[ear], left[(ear + 1) % count]});
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(ear));
    }
    for (const auto& t : Fan(left))
        out.push_back(t);
    return out;
}

} // namespace before

// Flat shapes are made in the xy plane, counter-clockwise, then placed.
struct Flat {
    double x, y;
};

// Points the plane's x and y axes at one of several planes, tilted or not,
// and reverses the winding when asked.
Corners Placed(const std::vector<Flat>& shape, int plane, bool reversed)
{
    Corners out;
    for (const Flat& f : shape) {
        switch (plane) {
        case 0:
            out.push_back({f.x, f.y, 0});
            break;
        case 1:
            out.push_back({f.y, 3, f.x});
            break;
        case 2:
            out.push_back({-2, f.x, f.y});
            break;
        default:
            out.push_back({f.x + 0.25 * f.y, 0.5 * f.x - f.y, 0.3 * f.x + 0.2 * f.y + 7});
            break;
        }
    }
    if (reversed)
        std::reverse(out.begin(), out.end());
    return out;
}

// Random radii at increasing random angles: simple, seen whole from the middle.
std::vector<Flat> Star(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Flat> out;
    for (int i = 0; i < n; ++i) {
        const double angle = 2 * std::numbers::pi * (i + 0.1 + 0.8 * unit(random)) / n;
        const double radius = 0.1 + 0.9 * unit(random);
        out.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return out;
}

// A band wound round a centre: out along one arm and back along the other,
// about fifty corners an arm for each turn.
std::vector<Flat> Spiral(int n)
{
    const int outer = n - n / 2, inner = n / 2;
    const double turns = std::clamp(n / 100.0, 0.25, 4.0);
    const auto at = [&](double t, double offset) {
        const double angle = 2 * std::numbers::pi * turns * t;
        const double radius = 1 + angle / (2 * std::numbers::pi) + offset;
        return Flat{radius * std::cos(angle), radius * std::sin(angle)};
    };
    std::vector<Flat> out;
    for (int i = 0; i < outer; ++i)
        out.push_back(at(outer > 1 ? static_cast<double>(i) / (outer - 1) : 0, 0.25));
    for (int i = inner - 1; i >= 0; --i)
        out.push_back(at(inner > 1 ? static_cast<double>(i) / (inner - 1) : 0.5, -0.25));
    return out;
}

struct Plane {
    V normal; // unit
    V u, v;   // unit axes in the plane
};

V Minus(const V& a, const V& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V Cross(const V& a, const V& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const V& a, const V& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V Scaled(const V& a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}

// The polygon's own plane, from its Newell normal; its area is half that normal's length.
Plane PlaneOf(const Corners& c, double& area)
{
    V n = before::PolygonNormal(c);
    area = std::sqrt(Dot(n, n)) / 2;
    n = Scaled(n, 1 / (2 * area));
    // Any axis across the normal.
    const V axis = std::fabs(n.x) < 0.5 ? V{1, 0, 0} : V{0, 1, 0};
    V u = Cross(n, axis);
    u = Scaled(u, 1 / std::sqrt(Dot(u, u)));
    return {n, u, Cross(n, u)};
}

// Corner k of triangle t.
const V& CornerOf(const Corners& c, const std::array<int, 3>& t, std::size_t k)
{
    return c[static_cast<std::size_t>(t[k])];
}

double SignedArea(const Corners& c, const Plane& plane, const std::array<int, 3>& t)
{
    const V& a = CornerOf(c, t, 0);
    return Dot(Cross(Minus(CornerOf(c, t, 1), a), Minus(CornerOf(c, t, 2), a)), plane.normal) / 2;
}

// Winding number of the polygon, in its plane, around a point.
int Winding(const Corners& c, const Plane& plane, const V& point)
{
    const auto flat = [&](const V& q) { return Flat{Dot(Minus(q, point), plane.u), Dot(Minus(q, point), plane.v)}; };
    int winding = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const Flat a = flat(c[i]), b = flat(c[(i + 1) % c.size()]);
        const double side = a.x * b.y - a.y * b.x;
        if (a.y <= 0 && b.y > 0 && side > 0)
            ++winding;
        else if (a.y > 0 && b.y <= 0 && side < 0)
            --winding;
    }
    return winding;
}

V Centroid(const Corners& c, const std::array<int, 3>& t)
{
    const V &a = CornerOf(c, t, 0), &b = CornerOf(c, t, 1), &d = CornerOf(c, t, 2);
    return Scaled(V{a.x + b.x + d.x, a.y + b.y + d.y, a.z + b.z + d.z}, 1.0 / 3);
}

bool SegmentsCross(const Flat& a, const Flat& b, const Flat& c, const Flat& d)
{
    const auto turn = [](const Flat& p, const Flat& q, const Flat& r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    return turn(a, b, c) * turn(a, b, d) <= 0 && turn(c, d, a) * turn(c, d, b) <= 0;
}

// No two edges that are not neighbours meet: the shapes made above are simple.
bool IsSimple(const std::vector<Flat>& s)
{
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = i + 2; k < n; ++k)
            if (!(i == 0 && k == n - 1) && SegmentsCross(s[i], s[(i + 1) % n], s[k], s[(k + 1) % n]))
                return false;
    return true;
}

// What a triangulation of a simple polygon must be: n - 2 triangles of
// corners of the polygon, each wound as the polygon and lying inside it, every
// corner used, their areas adding up to the polygon's. Whether a triangle lies
// inside costs a walk round the polygon: beyond 1,000 corners some 500 spread
// over the polygon are walked.
void ExpectCutsSimplePolygon(const Corners& c, const Triangles& t)
{
    ASSERT_EQ(t.size(), c.size() - 2);
    double area = 0;
    const Plane plane = PlaneOf(c, area);
    std::vector<bool> used(c.size());
    double total = 0;
    int wrong = 0, outside = 0;
    const std::size_t stride = c.size() <= 1000 ? 1 : t.size() / 500;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto& triangle = t[i];
        for (const int k : triangle) {
            ASSERT_GE(k, 0);
            ASSERT_LT(k, static_cast<int>(c.size()));
            used[static_cast<std::size_t>(k)] = true;
        }
        const double a = SignedArea(c, plane, triangle);
        wrong += a > 0 ? 0 : 1;
        total += a;
        if (i % stride == 0)
            outside += Winding(c, plane, Centroid(c, triangle)) == 1 ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0) << "triangles not wound as the polygon";
    EXPECT_EQ(outside, 0) << "triangles outside the polygon";
    EXPECT_NEAR(total, area, 1e-9 * area);
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << "corners left out";
}

} // namespace

TEST(Triangulate, ConvexPolygonsBecomeFansFromTheFirstCorner)
{
    EXPECT_EQ(Triangulate({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), (Triangles{{0, 1, 2}}));
    EXPECT_EQ(Triangulate({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), (Triangles{{0, 1, 2}, {0, 2, 3}}));
    EXPECT_EQ(Triangulate({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}}),
              (Triangles{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}));
    EXPECT_TRUE(Triangulate({{0, 0, 0}, {1, 0, 0}}).empty());
}

// An L whose fan from corner 0 would cover the notch.
TEST(Triangulate, ConcavePolygonKeepsItsAreaAndWinding)
{
    const Corners l{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    const Triangles t = Triangulate(l);
    ASSERT_EQ(t.size(), 4u);
    double total = 0;
    for (const auto& triangle : t) {
        EXPECT_GT(Area(l, triangle), 0) << triangle[0] << triangle[1] << triangle[2];
        total += Area(l, triangle);
    }
    EXPECT_DOUBLE_EQ(total, 3);
}

TEST(Triangulate, ConcavePolygonFacingAwayKeepsItsWinding)
{
    // The L above seen from below: the same corners in the other order.
    const Corners l{{0, 2, 0}, {1, 2, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}, {0, 0, 0}};
    double total = 0;
    for (const auto& triangle : Triangulate(l)) {
        EXPECT_LT(Area(l, triangle), 0);
        total += Area(l, triangle);
    }
    EXPECT_DOUBLE_EQ(total, -3);
}

// Up to 16 corners, and convex polygons of any size, are cut as they always
// were: the same triangles in the same order, so brushes keep their bytes.
// Random shapes of every kind: simple stars, corners anywhere (mostly
// crossing), corners on a small lattice (lined up, repeated), any plane.
TEST(Triangulate, SmallAndConvexPolygonsAreCutAsBefore)
{
    std::mt19937 random(27);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> lattice(0, 3);
    int compared = 0, concave = 0;
    for (int round = 0; round < 3000; ++round) {
        const int n = 3 + round % 14;
        std::vector<Flat> shape;
        switch (round % 3) {
        case 0:
            shape = Star(n, static_cast<unsigned>(round));
            break;
        case 1:
            for (int k = 0; k < n; ++k)
                shape.push_back({unit(random), unit(random)});
            break;
        default:
            for (int k = 0; k < n; ++k)
                shape.push_back({static_cast<double>(lattice(random)), static_cast<double>(lattice(random))});
            break;
        }
        const Corners c = Placed(shape, round % 4, round % 5 == 0);
        const Triangles expected = before::Triangulate(c);
        concave += expected != before::Fan([&] {
                       std::vector<int> all(c.size());
                       for (std::size_t k = 0; k < all.size(); ++k)
                           all[k] = static_cast<int>(k);
                       return all;
                   }())
                       ? 1
                       : 0;
        ASSERT_EQ(Triangulate(c), expected) << "round " << round << ", " << n << " corners";
        ++compared;
    }
    // Convex polygons beyond 16 corners: corners on an arc, and in every other
    // one a straight run of corners closing it.
    for (int round = 0; round < 200; ++round) {
        const int n = 17 + round * 7;
        std::vector<Flat> shape;
        for (int k = 0; k < n; ++k) {
            const double angle = std::numbers::pi * (k + 0.5 * (unit(random) + 1) * 0.9) / n;
            shape.push_back({std::cos(angle), std::sin(angle)});
        }
        for (int k = 0; round % 2 && k < 4; ++k)
            shape.push_back({-0.75 + 0.5 * k, 0});
        // A tilted plane would put the straight run a rounding off straight.
        const Corners c = Placed(shape, round % 2 ? round % 3 : round % 4, round % 3 == 0);
        ASSERT_EQ(Triangulate(c), before::Triangulate(c)) << "convex round " << round;
        ++compared;
    }
    EXPECT_EQ(compared, 3200);
    EXPECT_GT(concave, 1000) << "too few of the random polygons were cut by ears";
}

// Simple polygons of any size: star-shaped and spirals, 3 to 5,000 corners,
// both windings, several planes.
TEST(Triangulate, SimplePolygonsOfAnySizeAreCutWhole)
{
    for (const int n : {3, 4, 5, 6, 7, 9, 12, 16, 17, 18, 24, 50, 101, 333, 1000, 2500, 5000}) {
        for (int variant = 0; variant < 8; ++variant) {
            if (n >= 2500 && variant >= 4)
                continue;
            const bool spiral = variant % 2 == 1;
            const std::vector<Flat> shape = spiral ? Spiral(n) : Star(n, static_cast<unsigned>(n * 10 + variant));
            SCOPED_TRACE((spiral ? "spiral of " : "star of ") + std::to_string(n) + " corners, variant " +
                         std::to_string(variant));
            // Stars are simple by their making; spirals are checked up to where it is cheap.
            if (n <= 1000) {
                ASSERT_TRUE(IsSimple(shape));
            }
            const Corners c = Placed(shape, variant / 2, variant % 3 == 0);
            bool fanned = false;
            ExpectCutsSimplePolygon(c, Triangulate(c, &fanned));
            EXPECT_FALSE(fanned);
        }
    }
}

namespace {

// A shape's edges cut into pieces of `parts` corners each, lined up: large
// versions of the awkward shapes, with the same awkwardness.
std::vector<Flat> Subdivided(const std::vector<Flat>& shape, int parts)
{
    std::vector<Flat> out;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const Flat &a = shape[i], &b = shape[(i + 1) % shape.size()];
        for (int k = 0; k < parts; ++k)
            out.push_back({a.x + (b.x - a.x) * k / parts, a.y + (b.y - a.y) * k / parts});
    }
    return out;
}

// A square with a square hole, joined by an edge walked both ways.
std::vector<Flat> Bridged(int outerParts, int holeParts)
{
    std::vector<Flat> outer = Subdivided({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, outerParts);
    std::vector<Flat> hole = Subdivided({{1, 1}, {1, 3}, {3, 3}, {3, 1}}, holeParts);
    std::vector<Flat> out = outer;
    out.push_back(outer[0]);
    out.insert(out.end(), hole.begin(), hole.end());
    out.push_back(hole[0]);
    return out;
}

// Two squares meeting at one corner, walked as one loop through it twice.
const std::vector<Flat> kPinched{{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}, {0, 2}};
// A comb: teeth of a square wave, concave at every tooth.
std::vector<Flat> Comb(int teeth)
{
    std::vector<Flat> out{{0, 0}};
    for (int k = 0; k < teeth; ++k) {
        out.push_back({2.0 * k + 1, 0});
        out.push_back({2.0 * k + 1, 1});
        out.push_back({2.0 * k + 2, 1});
        out.push_back({2.0 * k + 2, 0});
    }
    out.push_back({2.0 * teeth + 1, 0});
    out.push_back({2.0 * teeth + 1, -1});
    out.push_back({0, -1});
    return out;
}

std::vector<Flat> Repeated(std::vector<Flat> shape, int every)
{
    for (std::size_t i = shape.size(); i-- > 0;)
        if (i % static_cast<std::size_t>(every) == 0)
            shape.insert(shape.begin() + static_cast<std::ptrdiff_t>(i), shape[i]);
    return shape;
}

// Every other corner of a regular polygon of odd n: twice round the middle.
std::vector<Flat> WoundTwice(int n)
{
    std::vector<Flat> out;
    for (int k = 0; k < n; ++k) {
        const double angle = 2 * std::numbers::pi * (2 * k % n) / n;
        out.push_back({std::cos(angle), std::sin(angle)});
    }
    return out;
}

struct AwkwardShape {
    const char* name;
    std::vector<Flat> shape;
    bool fanned;  // the rest fanned and said so
    bool covered; // cut whole: every triangle wound as the polygon, the area kept
};

} // namespace

// Polygons that are not simple: whatever they are cut into has n - 2
// triangles of the polygon's own corners; the ones a modeller writes on
// purpose (holes on a bridge, straight runs, repeated or shared corners) are
// cut whole, the ones that cross themselves say so.
TEST(Triangulate, AwkwardShapesAreCutWithoutFault)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = std::numeric_limits<double>::max();
    // Up to 16 corners these are cut as before, even where that was wrong: then it says so.
    const std::vector<AwkwardShape> shapes{
        {"square hole on a bridge", Bridged(1, 1), true, false},
        {"square hole on a bridge, edges in runs", Bridged(8, 4), false, true},
        {"L with straight runs", Subdivided({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 2), false, true},
        {"L with long straight runs", Subdivided({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 9), false, true},
        {"comb", Comb(3), false, true},
        {"long comb", Comb(40), false, true},
        {"comb with repeated corners", Repeated(Comb(3), 4), false, true},
        {"long comb with repeated corners", Repeated(Comb(40), 3), false, true},
        {"star with repeated corners", Repeated(Star(60, 5), 7), false, true},
        {"squares meeting at a corner", kPinched, true, false},
        {"squares meeting at a corner, edges in runs", Subdivided(kPinched, 5), false, true},
        {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, true, false},
        {"bow tie, edges in runs", Subdivided({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 6), true, false},
        {"figure of eight, one loop larger", Subdivided({{0, 0}, {3, 3}, {3, 0}, {0, 2}}, 6), true, false},
        // Every turn the same way, so taken for convex and fanned as before, unflagged.
        {"five-pointed star drawn in one line", WoundTwice(5), false, false},
        {"41-pointed star drawn in one line", WoundTwice(41), false, false},
        {"all on one line", Subdivided({{0, 0}, {5, 0}}, 10), false, false},
        {"one point repeated", std::vector<Flat>(20, Flat{1, 1}), false, false},
        {"a corner not a number",
         [&] {
             auto s = Star(40, 9);
             s[7].x = nan;
             return s;
         }(),
         true, false},
        {"corners at the edge of the reals",
         [&] {
             auto s = Comb(5);
             for (Flat& f : s)
                 f.x *= huge / 20;
             return s;
         }(),
         true, false},
    };
    for (const AwkwardShape& s : shapes) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (reversed ? ", reversed" : ""));
            const Corners c = Placed(s.shape, 0, reversed);
            bool fanned = false;
            const Triangles t = Triangulate(c, &fanned);
            ASSERT_EQ(t.size(), c.size() - 2);
            for (const auto& triangle : t) {
                for (const int k : triangle) {
                    ASSERT_GE(k, 0);
                    ASSERT_LT(k, static_cast<int>(c.size()));
                }
                EXPECT_TRUE(triangle[0] != triangle[1] && triangle[1] != triangle[2] && triangle[0] != triangle[2]);
            }
            if (c.size() <= 16) {
                EXPECT_EQ(t, before::Triangulate(c));
            }
            EXPECT_EQ(fanned, s.fanned);
            if (!s.covered)
                continue;
            double area = 0;
            const Plane plane = PlaneOf(c, area);
            double total = 0;
            int outside = 0;
            for (const auto& triangle : t) {
                const double a = SignedArea(c, plane, triangle);
                EXPECT_GE(a, 0);
                total += a;
                if (a > 0)
                    outside += Winding(c, plane, Centroid(c, triangle)) == 1 ? 0 : 1;
            }
            EXPECT_NEAR(total, area, 1e-9 * area);
            EXPECT_EQ(outside, 0);
        }
    }
}
