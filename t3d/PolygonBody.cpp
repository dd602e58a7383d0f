/*
 * Turns one triangle of a scene into the lines of a polygon: origin, normal, texture axes and
 * corners. Corners come through checked indices, the normal from the cross product of two edges,
 * and the texture axes from solving how the transformed texture points vary over the triangle.
 * Everything is kept in scene coordinates until a line is printed, when points get a negated y and
 * normals a negated x. ComputeTexturedFace is shared by the textured writers and the queries, so
 * all of them choose between real and fallback axes alike.
 */
#include "t3d/PolygonBody.h"

#include "t3d/Checked.h"
#include "t3d/FormatReal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Every formula keeps its written order of operations (and the build forbids
// contraction): nearly collinear texture coordinates turn any reordering into
// different printed digits.

namespace {

using Vec = ASE::VECTOR3;

constexpr std::string_view kOrigin = "         Origin   ";
constexpr std::string_view kNormal = "         Normal   ";
constexpr std::string_view kTextureU = "         TextureU ";
constexpr std::string_view kTextureV = "         TextureV ";
constexpr std::string_view kVertex = "         Vertex   ";

Vec Minus(const Vec& a, const Vec& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec Times(const Vec& a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
Vec Plus(const Vec& a, const Vec& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec Divided(const Vec& a, double s)
{
    return {a.x / s, a.y / s, a.z / s};
}
double Dot(const Vec& a, const Vec& b)
{
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}
double Length(const Vec& a)
{
    return std::sqrt(Dot(a, a));
}
bool IsFinite(const Vec& a)
{
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}
bool IsZero(const Vec& a)
{
    return a.x == 0 && a.y == 0 && a.z == 0;
}

Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Scaled by a power of two (exactly) so the largest magnitude lies in [0.5, 1).
Vec ToUnitRange(const Vec& a)
{
    // For (12, -3, 0) the largest is 12 = 0.75 * 2^4, so the exponent is 4 and the result (0.75,
    // -0.1875, 0).
    double largest = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
    if (largest == 0)
        return a;
    int exponent = 0;
    std::frexp(largest, &exponent);
    return {std::ldexp(a.x, -exponent), std::ldexp(a.y, -exponent), std::ldexp(a.z, -exponent)};
}

// The slow road for finite corners whose cross product is tiny or overflowed.
Vec ScaledUnitNormal(const Vec& p0, const Vec& p1, const Vec& p2, Vec e1, Vec e2)
{
    // Finite corners can still be too far apart: 1.5e308 - (-1.5e308) overflows, while the halves
    // give 1.5e308. Half an edge has the same direction, which is all a normal needs.
    if (!IsFinite(e1) || !IsFinite(e2)) {
        e1 = Minus(Times(p1, 0.5), Times(p0, 0.5));
        e2 = Minus(Times(p2, 0.5), Times(p0, 0.5));
    }
    // Each edge is scaled on its own; that changes the length of the cross product, not its
    // direction, and the products below can no longer overflow.
    e1 = ToUnitRange(e1);
    e2 = ToUnitRange(e2);
    if (IsZero(e1) || IsZero(e2))
        return {0, 0, 0};
    // Scaled again before Length, whose squares would underflow to zero for a very small cross
    // product.
    Vec cp = ToUnitRange(Cross(e1, e2));
    if (IsZero(cp))
        return {0, 0, 0};
    return Divided(cp, Length(cp));
}

struct Corners {
    Vec p0, p1, p2;
};

Corners ReadCorners(const ASE::MESH& mesh, int face)
{
    // Widened before use as an index: from face 715827883 on, three times the number no longer
    // fits in 32 bits.
    const std::int64_t first = 3 * static_cast<std::int64_t>(face);
    return {CheckedAt(mesh.vertices, CheckedAt(mesh.faces, first)),
            CheckedAt(mesh.vertices, CheckedAt(mesh.faces, first + 1)),
            CheckedAt(mesh.vertices, CheckedAt(mesh.faces, first + 2))};
}

void PointLine(T3DStream& out, std::string_view label, const Vec& p)
{
    out.RealsLine(label, p.x, -p.y, p.z);
}

void NormalLine(T3DStream& out, std::string_view label, const Vec& n)
{
    out.RealsLine(label, -n.x, n.y, n.z);
}

// Negating y mirrors the triangle and so reverses its turning sense; writing p1 before p0 reverses
// it once more.
void VertexLines(T3DStream& out, const Corners& c)
{
    PointLine(out, kVertex, c.p1);
    PointLine(out, kVertex, c.p0);
    PointLine(out, kVertex, c.p2);
}

// U and V of one corner in texture space.
struct TexturePoint {
    double u, v;
};

// The vectors may be used only when regular is true. It stays false for collapsed texture
// triangles, for results that are not finite and for faces whose axes were never computed.
struct TextureAxes {
    bool regular = false;
    Vec origin, u, v;
};

// The whole tiles of a value, toward zero; a value outside the 32-bit range,
// or not a number, counts as -2147483648 tiles.
double WholeTiles(double value)
{
    // Written as a negated range test so that a NaN, which fails both comparisons, is caught
    // before the cast. Inside the range 2.7 gives 2 and -1.2 gives -1.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return -2147483648.0;
    return static_cast<double>(static_cast<std::int32_t>(value));
}

// Rotates about (0.5, 0.5), then applies tiling and offset, then removes whole tiles. Without
// rotation, with tiling 1 and offset 0, a first corner (0.25, 0.25) becomes (-0.75, 1.75); its
// whole tiles are 0 and 1, which leaves (-0.75, 0.75).
void ToTextureSpace(TexturePoint (&t)[3], const ASE::MATERIAL& m)
{
    // A zero angle skips the step altogether, because subtracting and adding 0.5 could already
    // round away digits. A NaN angle counts as no rotation.
    if (m.uvwAngle != 0 && !std::isnan(m.uvwAngle)) {
        const double c = std::cos(m.uvwAngle);
        const double s = std::sin(m.uvwAngle);
        for (TexturePoint& p : t) {
            // Both old values are kept, since p.v needs u after p.u has been overwritten.
            const double u = p.u;
            const double v = p.v;
            p.u = 0.5 + (u - 0.5) * c - (v - 0.5) * s;
            p.v = 0.5 + (v - 0.5) * c + (u - 0.5) * s;
        }
    }
    for (TexturePoint& p : t) {
        p.u = m.uTiling * (p.u - m.uOffset - 0.5) - 0.5;
        p.v = 1.5 - m.vTiling * (p.v - m.vOffset - 0.5);
    }
    // Taken before the loop, which changes t[0] too. All three corners move by the same whole
    // tiles, so the texture keeps its place on the face.
    const double a = WholeTiles(t[0].u);
    const double b = WholeTiles(t[0].v);
    for (TexturePoint& p : t) {
        p.u = p.u - a;
        p.v = p.v - b;
    }
}

// The vector in the triangle's plane whose dot products with e1 and e2 are
// d1 and d2.
Vec Gradient(const Vec& e1, const Vec& e2, double g, double j, double k, double l, double d1, double d2)
{
    // With e1 = (2, 0, 0), e2 = (0, 4, 0), d1 = 1 and d2 = 0: g = 16, j = 4, k = 0, l = 1/64, and
    // the result is (0.5, 0, 0), whose dot product with e1 is 1.
    return Plus(Times(e1, l * (g * d1 - k * d2)), Times(e2, l * (j * d2 - k * d1)));
}

// gU and gV tell how u and v grow across the triangle. The origin is the point of its plane where
// both are zero, and the axes are scaled from tiles to pixels: at width 256, one tile along u adds
// 256 to the dot product with axes.u.
TextureAxes ComputeAxes(const Corners& c, const TexturePoint (&t)[3], double width, double height)
{
    const Vec e1 = Minus(c.p1, c.p0);
    const Vec e2 = Minus(c.p2, c.p0);
    const double g = Dot(e2, e2);
    const double j = Dot(e1, e1);
    const double k = Dot(e1, e2);
    // A zero divisor is not caught here: the infinity or NaN it makes carries on into the checks
    // on q and on the finished vectors.
    const double l = 1 / (g * j - k * k);
    const Vec gU = Gradient(e1, e2, g, j, k, l, t[1].u - t[0].u, t[2].u - t[0].u);
    const Vec gV = Gradient(e1, e2, g, j, k, l, t[1].v - t[0].v, t[2].v - t[0].v);
    const double a11 = Dot(e1, gU);
    const double a21 = Dot(e2, gU);
    const double a12 = Dot(e1, gV);
    const double a22 = Dot(e2, gV);
    const double q = a22 * a11 - a12 * a21;
    TextureAxes axes;
    // Apart from rounding, q is twice the signed area of the texture triangle, in tiles. The
    // negated test also turns away a NaN.
    if (!(std::fabs(q) > 1e-11))
        return axes;
    // s and tt solve p0 = origin + s * e1 + tt * e2 from the texture point of p0.
    const double s = (a22 * t[0].u - t[0].v * a21) / q;
    const double tt = (t[0].v * a11 - t[0].u * a12) / q;
    axes.origin = Minus(c.p0, Plus(Times(e1, s), Times(e2, tt)));
    axes.u = Times(gU, width);
    axes.v = Times(gV, height);
    // Nothing infinite or undefined reaches the file.
    axes.regular = IsFinite(axes.origin) && IsFinite(axes.u) && IsFinite(axes.v);
    return axes;
}

} // namespace

ASE::VECTOR3 UnitNormal(const Vec& p0, const Vec& p1, const Vec& p2)
{
    const Vec e1 = Minus(p1, p0);
    const Vec e2 = Minus(p2, p0);
    const Vec cp = Cross(e1, e2);
    const double length = Length(cp);
    // Below 2^-500 the squares inside Length come near the underflow limit and lose digits, so
    // short lengths, zero included, take the scaled way.
    if (std::isfinite(length) && length >= 0x1p-500)
        return Divided(cp, length);
    // Scaling cannot help a corner that is itself infinite or NaN; the quotient is returned as it
    // comes and need not be finite.
    if (!IsFinite(p0) || !IsFinite(p1) || !IsFinite(p2))
        return Divided(cp, length);
    return ScaledUnitNormal(p0, p1, p2, e1, e2);
}

void WritePlainPolygon(const ASE& scene, int object, int face, T3DStream& out)
{
    const ASE::MESH& mesh = CheckedAt(scene.objects, object).mesh;
    const Corners c = ReadCorners(mesh, face);
    const Vec n = UnitNormal(c.p0, c.p1, c.p2);
    PointLine(out, kOrigin, c.p1);
    NormalLine(out, kNormal, n);
    VertexLines(out, c);
}

namespace {

struct TexturedFace {
    Corners c;
    Vec n;
    TextureAxes axes;
};

TexturedFace ComputeTexturedFace(const ASE& scene, int object, int face, int width, int height)
{
    const ASE::MESH& mesh = CheckedAt(scene.objects, object).mesh;
    const ASE::MATERIAL& m = CheckedAt(scene.materials, mesh.materialRef);
    const std::int64_t first = 3 * static_cast<std::int64_t>(face);
    TexturePoint t[3];
    for (int k = 0; k < 3; ++k) {
        // Read before the area is known, so a bad texture index raises even for a triangle of zero
        // area.
        const Vec& tv = CheckedAt(mesh.textureVertices, CheckedAt(mesh.textureFaces, first + k));
        t[k] = {tv.x, tv.y};
    }
    TexturedFace f;
    f.c = ReadCorners(mesh, face);
    f.n = UnitNormal(f.c.p0, f.c.p1, f.c.p2);
    // A zero-area triangle has no texture plane.
    if (!IsZero(f.n)) {
        ToTextureSpace(t, m);
        f.axes = ComputeAxes(f.c, t, static_cast<double>(width), static_cast<double>(height));
    }
    return f;
}

} // namespace

bool HasCollapsedTextureAxes(const ASE& scene, int object, int face, int width, int height)
{
    const TexturedFace f = ComputeTexturedFace(scene, object, face, width, height);
    // A zero-area triangle has no regular axes either; the test of the normal keeps it out.
    return !IsZero(f.n) && !f.axes.regular;
}

void WriteTexturedPolygon(const ASE& scene, int object, int face, int width, int height, T3DStream& out)
{
    const TexturedFace f = ComputeTexturedFace(scene, object, face, width, height);
    if (f.axes.regular) {
        PointLine(out, kOrigin, f.axes.origin);
        NormalLine(out, kNormal, f.n);
        PointLine(out, kTextureU, f.axes.u);
        PointLine(out, kTextureV, f.axes.v);
    } else {
        // In the fallback the origin is the first corner written, and the normal stands in for
        // both texture axes.
        PointLine(out, kOrigin, f.c.p1);
        NormalLine(out, kNormal, f.n);
        NormalLine(out, kTextureU, f.n);
        NormalLine(out, kTextureV, f.n);
    }
    VertexLines(out, f.c);
}

namespace {

void CornerLines(T3DStream& out, const ASE::MESH& mesh, std::span<const int> corners)
{
    for (int vertex : corners)
        PointLine(out, kVertex, CheckedAt(mesh.vertices, vertex));
}

Vec Written(double x, double y, double z)
{
    return {WrittenReal(x), WrittenReal(y), WrittenReal(z)};
}

} // namespace

void WritePlainPolygonOf(const ASE& scene, int object, int face, std::span<const int> corners, T3DStream& out)
{
    const ASE::MESH& mesh = CheckedAt(scene.objects, object).mesh;
    const Corners c = ReadCorners(mesh, face);
    // Checked ahead of the first line; otherwise CornerLines could raise with half a polygon
    // written.
    for (int vertex : corners)
        CheckedAt(mesh.vertices, vertex);
    PointLine(out, kOrigin, c.p1);
    NormalLine(out, kNormal, UnitNormal(c.p0, c.p1, c.p2));
    CornerLines(out, mesh, corners);
}

void WriteTexturedPolygonOf(const ASE& scene, int object, int face, std::span<const int> corners, int width, int height,
                            T3DStream& out)
{
    const TexturedFace f = ComputeTexturedFace(scene, object, face, width, height);
    // Needs no check of its own, as ComputeTexturedFace has already raised on a bad object index.
    const ASE::MESH& mesh = scene.objects[static_cast<std::size_t>(object)].mesh;
    for (int vertex : corners)
        CheckedAt(mesh.vertices, vertex);
    if (f.axes.regular) {
        PointLine(out, kOrigin, f.axes.origin);
        NormalLine(out, kNormal, f.n);
        PointLine(out, kTextureU, f.axes.u);
        PointLine(out, kTextureV, f.axes.v);
    } else {
        PointLine(out, kOrigin, f.c.p1);
        NormalLine(out, kNormal, f.n);
        NormalLine(out, kTextureU, f.n);
        NormalLine(out, kTextureV, f.n);
    }
    CornerLines(out, mesh, corners);
}

// Must follow the branches and signs of WriteTexturedPolygon, or the values returned differ from
// the printed ones.
WrittenTextureAxes WrittenAxesOf(const ASE& scene, int object, int face, int width, int height)
{
    const TexturedFace f = ComputeTexturedFace(scene, object, face, width, height);
    if (f.axes.regular)
        return {WrittenPoint(f.axes.origin), WrittenPoint(f.axes.u), WrittenPoint(f.axes.v)};
    // The signs of NormalLine, not those of a point.
    const Vec n = Written(-f.n.x, f.n.y, f.n.z);
    return {WrittenPoint(f.c.p1), n, n};
}

// Has to negate the same coordinate as PointLine.
ASE::VECTOR3 WrittenPoint(const ASE::VECTOR3& p)
{
    return Written(p.x, -p.y, p.z);
}
