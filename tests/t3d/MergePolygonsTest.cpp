/*
 * Checks the merging of coplanar triangles into convex polygons by writing a scene twice, with a
 * corner limit of 0 and with the limit under test, and comparing what is read back from the two
 * texts. Builders make small meshes, a table pairs them with polygon counts worked out by hand,
 * and checkers test flatness, turning direction, texture placement and volume on the written
 * numbers. Further tests cover a straight corner that must survive, thread counts, bad face data
 * and random convex hulls. Since the unmerged text is the reference, a change to the plain writer
 * moves both sides of the comparison.
 */
#include "t3d/MergePolygons.h"

#include "BrushDocument.h"
#include "SceneBuilders.h"
#include "t3d/EdgeCensus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <numbers>
#include <set>

namespace {

Vec Minus(const Vec& a, const Vec& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
bool Same(const Vec& a, const Vec& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Planar texture coordinates: one tile per 64 units along x and y.
std::pair<double, double> Planar(const Vec& p)
{
    // The 0.1 makes u nonzero at x = 0, so the comparison covers the texture's offset as well as
    // its direction and scale: x = 64 gives u = 1.1.
    return {p.x / 64 + 0.1, p.y / 64};
}

// Texture coordinates of each corner of each face by map.
void MapTexture(MeshBuilder& m, const std::function<std::pair<double, double>(const Vec&, int face)>& map)
{
    // The uv list runs parallel to faces, so vertices and faces must be complete before this call.
    // Clearing first lets a mesh be mapped again without leaving stale entries in front.
    m.uv.clear();
    for (std::size_t f = 0; f < m.faces.size(); ++f) {
        std::array<std::pair<double, double>, 3> t;
        for (int k = 0; k < 3; ++k)
            t[static_cast<std::size_t>(k)] =
                map(m.vertices[static_cast<std::size_t>(m.faces[f][static_cast<std::size_t>(k)])], static_cast<int>(f));
        // Corners are mapped per face, not per vertex, so two triangles that share a vertex can
        // give it different coordinates. The rotated and shifted cases depend on that.
        m.uv.push_back(t);
    }
}

// The quad (0,0)-(64,64) in z = 0 as two triangles.
MeshBuilder Quad()
{
    MeshBuilder m;
    m.vertices = {{0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}};
    m.faces = {{0, 1, 2}, {0, 2, 3}};
    return m;
}

// A regular polygon of radius 100 cut into triangles that all start at vertex 0. Twenty triangles
// need 22 corners, and the last triangle is {0, 20, 21}, so i + 1 stays inside the vertex list.
MeshBuilder Fan(int triangles)
{
    MeshBuilder m;
    const int corners = triangles + 2;
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * std::numbers::pi * i / corners;
        m.vertices.push_back({100 * std::cos(a), 100 * std::sin(a), 0});
    }
    for (int i = 1; i <= triangles; ++i)
        m.faces.push_back({0, i, i + 1});
    return m;
}

// Pass planar = false when the mesh has already been given its own coordinates; otherwise they are
// overwritten by the planar ones.
ASE Textured(MeshBuilder m, bool planar = true)
{
    if (planar)
        MapTexture(m, [](const Vec& p, int) { return Planar(p); });
    return SceneOf({m.Object(0)}, {TexturedMaterial("brick.bmp")});
}

// The box projection of a cube's side: the axes across its normal.
std::pair<double, double> BoxProjection(const MeshBuilder& cube, const Vec& p, int face)
{
    const auto& f = cube.faces[static_cast<std::size_t>(face)];
    // The cross product is left at its raw length because its components are compared with one
    // another and nothing else. Both triangles of a flat side therefore pick the same two axes,
    // which the cube's expected count of 6 needs.
    const Vec n =
        Cross(Minus(cube.vertices[static_cast<std::size_t>(f[1])], cube.vertices[static_cast<std::size_t>(f[0])]),
              Minus(cube.vertices[static_cast<std::size_t>(f[2])], cube.vertices[static_cast<std::size_t>(f[0])]));
    if (std::fabs(n.z) > std::fabs(n.x) && std::fabs(n.z) > std::fabs(n.y))
        return {p.x / 64, p.y / 64};
    if (std::fabs(n.y) > std::fabs(n.x))
        return {p.x / 64, p.z / 64};
    return {p.y / 64, p.z / 64};
}

// One row of the table: a scene, the corner limit to merge under, and the number of polygons the
// merged document must hold.
struct MergeCase {
    const char* name;
    ASE scene;
    int maxCorners;
    std::size_t polygons;
};

std::vector<MergeCase> MergeCases()
{
    std::vector<MergeCase> cases;
    cases.push_back({"quad", Textured(Quad()), 16, 1});
    cases.push_back({"untextured quad", SceneOf({Quad().Object()}), 16, 1});
    MeshBuilder cube = Cube();
    MapTexture(cube, [&](const Vec& p, int f) { return BoxProjection(cube, p, f); });
    cases.push_back({"cube", SceneOf({cube.Object(0)}, {TexturedMaterial("brick.bmp")}), 16, 6});
    // The corner at (64, 64) is reflex in the full outline, so one polygon is ruled out. The first
    // two triangles form one convex quad and the last two another, hence 2.
    MeshBuilder l;
    l.vertices = {{0, 0, 0}, {128, 0, 0}, {128, 64, 0}, {64, 64, 0}, {64, 128, 0}, {0, 128, 0}};
    l.faces = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}};
    cases.push_back({"L-shaped face", Textured(l), 16, 2});
    // A convex piece of k fan triangles has k + 2 corners. Under 16 corners a piece holds up to 14
    // triangles, so 20 need 2 pieces; under 6 it holds 4, giving 5 pieces; under 3 nothing can
    // join and all 20 remain.
    cases.push_back({"fan of 20 under 16 corners", Textured(Fan(20)), 16, 2});
    cases.push_back({"fan of 20 under 6 corners", Textured(Fan(20)), 6, 5});
    cases.push_back({"fan of 20 under 3 corners", Textured(Fan(20)), 3, 20});
    // The two halves of the quad become separate objects that still share a plane and a diagonal,
    // so the shape alone gives no reason to keep them apart. Here the materials differ; in the
    // next case the material is the same and a shadow flag differs.
    MeshBuilder a = Quad(), b = Quad();
    a.faces = {{0, 1, 2}};
    b.faces = {{0, 2, 3}};
    MapTexture(a, [](const Vec& p, int) { return Planar(p); });
    MapTexture(b, [](const Vec& p, int) { return Planar(p); });
    cases.push_back({"different textures",
                     SceneOf({a.Object(0), b.Object(1)}, {TexturedMaterial("brick.bmp"), TexturedMaterial("wood.bmp")}),
                     16, 2});
    ASE flags = SceneOf({a.Object(0), b.Object(0)}, {TexturedMaterial("brick.bmp")});
    flags.objects[1].mesh.receiveShadow = true;
    cases.push_back({"different flags", flags, 16, 2});
    MeshBuilder rotated = Quad();
    MapTexture(rotated, [](const Vec& p, int f) { return f == 0 ? Planar(p) : std::pair{-p.y / 64, p.x / 64}; });
    cases.push_back({"texture rotated on one triangle", Textured(rotated, false), 16, 2});
    // The second triangle is moved by 3 tiles in u and -1 in v. A repeating texture looks the same
    // after a whole number of tiles, so the pair must still merge, unlike the half-tile shift
    // below.
    MeshBuilder tiled = Quad();
    MapTexture(tiled, [](const Vec& p, int f) {
        const auto [u, v] = Planar(p);
        return std::pair{u + (f == 0 ? 0.0 : 3.0), v - (f == 0 ? 0.0 : 1.0)};
    });
    cases.push_back({"texture whole tiles apart", Textured(tiled, false), 16, 1});
    MeshBuilder shifted = Quad();
    MapTexture(shifted, [](const Vec& p, int f) {
        const auto [u, v] = Planar(p);
        return std::pair{u + (f == 0 ? 0.0 : 0.5), v};
    });
    cases.push_back({"texture half a tile apart", Textured(shifted, false), 16, 2});
    // A flat quad and an upright one at x = 64 meet along the edge between vertices 1 and 2.
    // Merging may happen within either plane but not over the fold, hence 2.
    MeshBuilder crease;
    crease.vertices = {{0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}, {64, 0, 64}, {64, 64, 64}};
    crease.faces = {{0, 1, 2}, {0, 2, 3}, {1, 4, 5}, {1, 5, 2}};
    cases.push_back({"strip across a crease", Textured(crease), 16, 2});
    // This case and the next bracket the flatness tolerance of 0.01 that ExpectConvexPlanar
    // applies: a lift of 0.005 merges and one of 0.02 does not. They carry no texture, so the
    // shape alone decides.
    MeshBuilder near = Quad();
    near.vertices[3].z = 0.005;
    cases.push_back({"corner 0.005 off the plane", SceneOf({near.Object()}), 16, 1});
    MeshBuilder off = Quad();
    off.vertices[3].z = 0.02;
    cases.push_back({"corner 0.02 off the plane", SceneOf({off.Object()}), 16, 2});
    MeshBuilder shared;
    shared.vertices = {{0, 0, 0}, {64, 0, 0}, {128, 0, 0}, {128, 64, 0}, {0, 64, 0}};
    shared.faces = {{0, 1, 4}, {1, 3, 4}, {1, 2, 3}};
    cases.push_back({"corner shared with a neighbour", Textured(shared), 16, 1});
    return cases;
}

// Every polygon lies within 0.01 of its plane and turns one way only.
void ExpectConvexPlanar(const WrittenPolygon& polygon, const char* name)
{
    const std::vector<Vec>& v = polygon.vertices;
    // Summing the cross products of successive positions round a closed loop gives the normal
    // times twice the area, wherever the origin lies. Unlike the cross product at a single corner,
    // it does not vanish when that corner is straight. A 64 by 64 square gives a length of 8192.
    Vec normal{0, 0, 0};
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Vec c = Cross(v[i], v[(i + 1) % v.size()]);
        normal = {normal.x + c.x, normal.y + c.y, normal.z + c.z};
    }
    const double length = std::sqrt(Dot(normal, normal));
    ASSERT_GT(length, 0) << name;
    normal = {normal.x / length, normal.y / length, normal.z / length};
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_LE(std::fabs(Dot(Minus(v[i], v[0]), normal)), 0.01) << name;
        const Vec& a = v[i];
        const Vec& b = v[(i + 1) % v.size()];
        const Vec& c = v[(i + 2) % v.size()];
        // Straight corners may turn by the rounding of the written numbers.
        const double slack = 1e-6 * std::sqrt(Dot(Minus(b, a), Minus(b, a)) * Dot(Minus(c, b), Minus(c, b)));
        // The product equals both edge lengths times the sine of the turn, so the slack scales
        // with the edges and allows about a millionth of a radian. For two edges of 64 units it is
        // 0.004096. The normal follows the polygon's own winding, so a convex loop passes in
        // either direction.
        EXPECT_GE(Dot(Cross(Minus(b, a), Minus(c, b)), normal), -slack) << name << ": reflex at corner " << i + 1;
    }
}

// Takes away the nearest whole number of tiles and keeps the signed rest, at most half a tile in
// size. With a tile of 256, 768 gives 0 and 257 gives 1, while 128 stays a real difference.
double Wrapped(double d, double tile)
{
    return d - tile * std::nearbyint(d / tile);
}

// Each triangle as written alone lies in one merged polygon, and that
// polygon's written axes give each of its corners the texture coordinate
// the triangle's own axes gave, within 1/100 texel modulo whole tiles.
void ExpectTextureKept(const std::string& alone, const std::string& merged, bool textured, const char* name)
{
    const std::vector<WrittenPolygon> triangles = ReadPolygons(alone);
    const std::vector<WrittenPolygon> polygons = ReadPolygons(merged);
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const WrittenPolygon& tri = triangles[t];
        const WrittenPolygon* home = nullptr;
        for (const WrittenPolygon& p : polygons) {
            int found = 0;
            for (const Vec& c : tri.vertices)
                for (const Vec& q : p.vertices)
                    found += Same(c, q) ? 1 : 0;
            // Corners are compared exactly, which works because both texts print the same
            // vertices. The head is compared up to "Link=", as the part from there on may differ
            // between the two documents; a head without it is compared whole.
            if (found == 3 && p.head.substr(0, p.head.find("Link=")) == tri.head.substr(0, tri.head.find("Link="))) {
                const Vec n = Cross(Minus(tri.vertices[1], tri.vertices[0]), Minus(tri.vertices[2], tri.vertices[0]));
                bool inPlane = true;
                for (const Vec& q : p.vertices)
                    inPlane = inPlane && std::fabs(Dot(Minus(q, tri.vertices[0]), n)) / std::sqrt(Dot(n, n)) <= 0.011;
                if (inPlane)
                    home = &p;
            }
        }
        ASSERT_NE(home, nullptr) << name << ": triangle " << t << " is in no merged polygon";
        if (!textured)
            continue;
        for (const Vec& c : tri.vertices) {
            // Polygon and triangle may have different origins and axes, so the resulting texel
            // positions are compared instead of the vectors. The 256 below is the texture size the
            // callers pass and has to change with it.
            const double du = Dot(Minus(c, home->origin), home->u) - Dot(Minus(c, tri.origin), tri.u);
            const double dv = Dot(Minus(c, home->origin), home->v) - Dot(Minus(c, tri.origin), tri.v);
            EXPECT_LE(std::fabs(Wrapped(du, 256)), 0.01) << name << ": triangle " << t;
            EXPECT_LE(std::fabs(Wrapped(dv, 256)), 0.01) << name << ": triangle " << t;
        }
    }
}

// Signed volume of the written polygons, each as a fan.
double Volume(const std::vector<WrittenPolygon>& polygons)
{
    // Adds the signed tetrahedra between the origin and each fan triangle. The sum is the enclosed
    // volume when the surface is closed, and a missing or reversed polygon changes it.
    double volume = 0;
    for (const WrittenPolygon& p : polygons)
        for (std::size_t i = 1; i + 1 < p.vertices.size(); ++i)
            volume += Dot(p.vertices[0], Cross(p.vertices[i], p.vertices[i + 1])) / 6;
    return volume;
}

} // namespace

TEST(MergePolygons, SmallScenes)
{
    for (const MergeCase& c : MergeCases()) {
        const std::vector<TEXTURESIZE> sizes(c.scene.materials.size(), TEXTURESIZE{256, 256});
        const std::string alone = DocumentOf(c.scene, sizes, 0);
        BrushPolygons merged;
        const std::string document = DocumentOf(c.scene, sizes, c.maxCorners, &merged);
        const std::vector<WrittenPolygon> polygons = ReadPolygons(document);
        EXPECT_EQ(polygons.size(), c.polygons) << c.name;
        for (const WrittenPolygon& p : polygons) {
            EXPECT_LE(p.vertices.size(), static_cast<std::size_t>(c.maxCorners)) << c.name;
            ExpectConvexPlanar(p, c.name);
        }
        ExpectTextureKept(alone, document, !c.scene.materials.empty(), c.name);
        // The second run also leaves out the polygon output, so asking for that output must not
        // alter the text.
        EXPECT_EQ(DocumentOf(c.scene, sizes, c.maxCorners), document) << c.name << ": not deterministic";
        std::size_t corners = 0, triangles = 0;
        for (const ObjectPolygons& o : merged)
            corners += o.corners.size();
        for (const ASE::GEOMOBJECT& o : c.scene.objects)
            triangles += static_cast<std::size_t>(o.mesh.numFaces);
        // Nothing merged: the same document as without the merge.
        if (c.polygons == triangles) {
            EXPECT_EQ(document, alone) << c.name;
        }
        EXPECT_GE(corners, polygons.size() * 3) << c.name;
    }
}

// Vertex 1 lies on the straight line from vertex 0 to vertex 2, so the outline would look the same
// without it. It must stay as a fifth corner, because dropping such a point opens a gap in the
// edge matching wherever an adjoining polygon still uses it.
TEST(MergePolygons, CornerSharedWithANeighbourStays)
{
    MeshBuilder shared;
    shared.vertices = {{0, 0, 0}, {64, 0, 0}, {128, 0, 0}, {128, 64, 0}, {0, 64, 0}};
    shared.faces = {{0, 1, 4}, {1, 3, 4}, {1, 2, 3}};
    const std::vector<WrittenPolygon> polygons = ReadPolygons(DocumentOf(SceneOf({shared.Object()}), {}, 16));
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].vertices.size(), 5u);
    bool middle = false;
    for (const Vec& v : polygons[0].vertices)
        middle = middle || Same(v, Vec{64, 0, 0});
    EXPECT_TRUE(middle) << "the corner between the neighbours is left out";
}

TEST(MergePolygons, WorkerThreadsWriteTheSameBytes)
{
    std::vector<ASE::GEOMOBJECT> objects;
    for (int i = 0; i < 5; ++i)
        objects.push_back(Textured(Fan(20)).objects[0]);
    const ASE scene = SceneOf(objects, {TexturedMaterial("brick.bmp")});
    const std::vector<TEXTURESIZE> sizes{{256, 256}};
    // The merge is done once and shared by all the runs, so a difference in the text can come from
    // the threaded writing alone.
    const BrushPolygons merged = MergeBrushPolygons(scene, sizes, 6);
    auto write = [&](const BrushThreads& threads) {
        StringSink sink;
        T3DStream out(sink);
        WriteBrush(scene, sizes, 0, true, out, threads, &merged);
        return sink.text;
    };
    // The reference uses one thread and a chunk size above the scene's 100 triangles. Five fans at
    // 4 triangles per polygon give the 25 polygons expected, and the small chunks tried afterwards
    // split the work inside an object.
    const std::string alone = write(BrushThreads{1, 1024});
    EXPECT_EQ(ReadPolygons(alone).size(), 25u);
    for (const BrushThreads threads : {BrushThreads{2, 1}, BrushThreads{3, 2}, BrushThreads{4, 7}})
        EXPECT_EQ(write(threads), alone) << threads.threads << " threads, chunks of " << threads.chunkFaces;
}

TEST(MergePolygons, BadIndexFailsTheDocument)
{
    ASE scene = SceneOf({Quad().Object()});
    // The quad has four vertices, so index 9 refers to none of them.
    scene.objects[0].mesh.faces[4] = 9;
    StringSink sink;
    EXPECT_NE(WriteT3DTo(scene, {}, 0, false, sink, T3DStream::kBlockSize, PolygonMerge{16, nullptr}), 0);
    // A face count far beyond the stored indices must be refused too. Three corners for 2^30 faces
    // is 3221225472, more than a 32-bit int can hold.
    scene.objects[0].mesh.numFaces = 1 << 30;
    EXPECT_NE(WriteT3DTo(scene, {}, 0, false, sink, T3DStream::kBlockSize, PolygonMerge{16, nullptr}), 0);
}

namespace {

// splitmix64, the same on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) { }
    double Uniform(double lo, double hi)
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Dropping 11 bits leaves 53, the precision of a double, and the factor 2^-53 scales them
        // to at least 0 and below 1 before they are stretched over the range.
        return lo + (hi - lo) * static_cast<double>(z >> 11) * 0x1.0p-53;
    }

private:
    std::uint64_t m_state;
};

// The convex hull of random points by brute force: a triple is a face when
// every other point lies behind it. Returns the hull's face count.
std::size_t RandomHull(Random& random, int points, MeshBuilder& m)
{
    m = MeshBuilder{};
    for (int i = 0; i < points; ++i)
        m.vertices.push_back({random.Uniform(-100, 100), random.Uniform(-100, 100), random.Uniform(-100, 100)});
    std::vector<std::array<int, 3>> hull;
    for (int i = 0; i < points; ++i)
        for (int j = i + 1; j < points; ++j)
            for (int k = j + 1; k < points; ++k) {
                const Vec& a = m.vertices[static_cast<std::size_t>(i)];
                const Vec n = Cross(Minus(m.vertices[static_cast<std::size_t>(j)], a),
                                    Minus(m.vertices[static_cast<std::size_t>(k)], a));
                int front = 0, back = 0;
                for (int l = 0; l < points; ++l)
                    if (l != i && l != j && l != k) {
                        const double d = Dot(Minus(m.vertices[static_cast<std::size_t>(l)], a), n);
                        (d > 0 ? front : back) += 1;
                    }
                // With no point in front, the normal of i, j, k already faces outwards. With none
                // behind, swapping j and k turns it round, so all hull faces wind the same way.
                // Points inside the hull stay in the vertex list unused.
                if (front == 0)
                    hull.push_back({i, j, k});
                else if (back == 0)
                    hull.push_back({i, k, j});
            }
    // Each face in four, midpoints shared with the neighbours.
    std::map<std::pair<int, int>, int> middles;
    // Ordering the two ends makes both directions of an edge find the same entry, so neighbouring
    // faces share one midpoint index. The new index is the vertex count before the push, so the
    // vertex has to be appended straight after its entry is added.
    auto middle = [&](int a, int b) {
        const auto key = std::minmax(a, b);
        const auto [at, added] = middles.try_emplace(key, static_cast<int>(m.vertices.size()));
        if (added) {
            const Vec& p = m.vertices[static_cast<std::size_t>(a)];
            const Vec& q = m.vertices[static_cast<std::size_t>(b)];
            m.vertices.push_back({(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2});
        }
        return at->second;
    };
    // Three corner triangles and the central one keep the winding of the face they replace. The
    // returned count is that of the undivided faces, a quarter of m.faces.
    for (const auto& [a, b, c] : hull) {
        const int ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
        m.faces.push_back({a, ab, ca});
        m.faces.push_back({ab, b, bc});
        m.faces.push_back({ca, bc, c});
        m.faces.push_back({ab, bc, ca});
    }
    return hull.size();
}

} // namespace

// Uses 8 to 16 points and textures every second hull. The unmerged mesh must be closed first, so
// that an open edge found afterwards points to the merge.
TEST(MergePolygons, ConvexHullsStayClosedWithTheirVolume)
{
    Random random(24);
    for (int trial = 0; trial < 40; ++trial) {
        MeshBuilder m;
        const std::size_t faces = RandomHull(random, 8 + trial % 9, m);
        const bool textured = trial % 2 == 1;
        if (textured)
            MapTexture(m, [&](const Vec& p, int f) {
                const auto& t = m.faces[static_cast<std::size_t>(f)];
                const Vec n = Cross(
                    Minus(m.vertices[static_cast<std::size_t>(t[1])], m.vertices[static_cast<std::size_t>(t[0])]),
                    Minus(m.vertices[static_cast<std::size_t>(t[2])], m.vertices[static_cast<std::size_t>(t[0])]));
                if (std::fabs(n.z) >= std::fabs(n.x) && std::fabs(n.z) >= std::fabs(n.y))
                    return std::pair{p.x / 64, p.y / 64};
                return std::fabs(n.y) >= std::fabs(n.x) ? std::pair{p.x / 64, p.z / 64} : std::pair{p.y / 64, p.z / 64};
            });
        const ASE scene = textured ? SceneOf({m.Object(0)}, {TexturedMaterial("brick.bmp")}) : SceneOf({m.Object()});
        const std::vector<TEXTURESIZE> sizes(scene.materials.size(), TEXTURESIZE{256, 256});
        const std::string alone = DocumentOf(scene, sizes, 0);
        BrushPolygons merged;
        const std::string document = DocumentOf(scene, sizes, 16, &merged);
        const std::vector<WrittenPolygon> polygons = ReadPolygons(document);
        ASSERT_TRUE(CountBrushEdges(scene).Closed()) << "trial " << trial;
        EXPECT_TRUE(CountBrushEdges(scene, &merged).Closed()) << "trial " << trial;
        EXPECT_NEAR(Volume(polygons), Volume(ReadPolygons(alone)), 1e-6 * std::fabs(Volume(ReadPolygons(alone))))
            << "trial " << trial;
        // An untextured face comes back as one polygon of six corners, its three ends and three
        // midpoints, well under the limit of 16. The midpoints are straight corners that the
        // neighbours use as well, so losing them on one side would break the closed edge count.
        if (!textured)
            EXPECT_EQ(polygons.size(), faces) << "trial " << trial << ": a hull face in four is one polygon";
        else
            EXPECT_LE(polygons.size(), m.faces.size()) << "trial " << trial;
        for (const WrittenPolygon& p : polygons)
            ExpectConvexPlanar(p, "hull");
        ExpectTextureKept(alone, document, textured, "hull");
    }
}
