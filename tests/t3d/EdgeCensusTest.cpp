#include "t3d/EdgeCensus.h"

#include "BrushDocument.h"
#include "t3d/MergePolygons.h"
#include "t3d/OrderedEdgeCensus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <string>

namespace {

struct CensusCase {
    const char* name;
    MeshBuilder mesh;
    std::size_t open, crowded, flipped;
};

// A cube with a fin: one more triangle on the edge from corner 0 to corner 1.
MeshBuilder Fin()
{
    MeshBuilder m = Cube();
    m.vertices.push_back({32, -64, -64});
    m.faces.push_back({0, 1, 8});
    return m;
}

// A cube whose corner 7 is written as a second vertex by so much, for the
// faces of one side.
MeshBuilder SplitCorner(double by)
{
    MeshBuilder m = Cube();
    m.vertices.push_back({64 + by, 64, 64 - by});
    for (std::size_t f = 2; f < 4; ++f) // the top side's triangles
        for (int& i : m.faces[f])
            if (i == 7)
                i = 8;
    return m;
}

std::vector<CensusCase> CensusCases()
{
    return {
        {"closed cube", Cube(), 0, 0, 0},
        {"cube without its bottom", Cube(1), 4, 0, 0},
        {"cube without two sides", Cube(1 | 2), 8, 0, 0},
        {"cube with its bottom turned", Cube(0, 1), 0, 0, 2},
        {"cube with two sides turned", Cube(0, 4 | 8), 0, 0, 4},
        {"fin on an edge", Fin(), 2, 1, 0},
        {"corner split by 0.001", SplitCorner(0.001), 0, 0, 0},
        {"corner split by 0.003", SplitCorner(0.003), 4, 0, 0},
    };
}

} // namespace

TEST(EdgeCensus, Counts)
{
    for (const CensusCase& c : CensusCases()) {
        const ASE scene = SceneOf({c.mesh.Object()});
        const EdgeCensus census = CountBrushEdges(scene);
        EXPECT_EQ(census.openEdges, c.open) << c.name;
        EXPECT_EQ(census.crowdedEdges, c.crowded) << c.name;
        EXPECT_EQ(census.flippedFaces, c.flipped) << c.name;
        EXPECT_EQ(census.Closed(), c.open + c.crowded + c.flipped == 0) << c.name;
        // Merged, a side is one polygon: the same edges are open or crowded.
        const BrushPolygons merged = MergeBrushPolygons(scene, {}, 16);
        const EdgeCensus after = CountBrushEdges(scene, &merged);
        EXPECT_EQ(after.openEdges, c.open) << c.name << ", merged";
        EXPECT_EQ(after.crowdedEdges, c.crowded) << c.name << ", merged";
        EXPECT_EQ(after.flippedFaces, c.flipped / 2) << c.name << ", merged";
        // Read back from the document, as the picture reads it: the same count.
        std::vector<std::vector<ASE::VECTOR3>> written;
        for (const WrittenPolygon& p : ReadPolygons(DocumentOf(scene, {}, 0)))
            written.push_back(p.vertices);
        std::vector<WrittenEdge> open;
        const EdgeCensus read = CountPolygonEdges(written, &open);
        EXPECT_EQ(read.openEdges, c.open) << c.name << ", read back";
        EXPECT_EQ(read.crowdedEdges, c.crowded) << c.name << ", read back";
        EXPECT_EQ(read.flippedFaces, c.flipped) << c.name << ", read back";
        ASSERT_EQ(open.size(), c.open) << c.name;
        // Each point once, the polygons naming them: the same count and the
        // same open edges in the same order.
        std::vector<ASE::VECTOR3> points;
        std::vector<std::vector<std::size_t>> named;
        for (const std::vector<ASE::VECTOR3>& polygon : written) {
            named.emplace_back();
            for (const ASE::VECTOR3& v : polygon) {
                auto same = [&](const ASE::VECTOR3& q) { return q.x == v.x && q.y == v.y && q.z == v.z; };
                const auto at = std::find_if(points.begin(), points.end(), same);
                named.back().push_back(static_cast<std::size_t>(at - points.begin()));
                if (at == points.end())
                    points.push_back(v);
            }
        }
        std::vector<WrittenEdge> indexedOpen;
        const EdgeCensus indexed = CountIndexedPolygonEdges(
            named.size(), [&](std::size_t i) { return named[i].size(); },
            [&](std::size_t i, std::size_t n) { return named[i][n]; }, points.size(),
            [&](std::size_t k) { return points[k]; }, &indexedOpen);
        EXPECT_EQ(indexed.openEdges, read.openEdges) << c.name << ", points named";
        EXPECT_EQ(indexed.crowdedEdges, read.crowdedEdges) << c.name << ", points named";
        EXPECT_EQ(indexed.flippedFaces, read.flippedFaces) << c.name << ", points named";
        ASSERT_EQ(indexedOpen.size(), open.size()) << c.name << ", points named";
        for (std::size_t k = 0; k < open.size(); ++k) {
            EXPECT_EQ(indexedOpen[k].from.x, open[k].from.x) << c.name << ", open edge " << k;
            EXPECT_EQ(indexedOpen[k].from.y, open[k].from.y) << c.name << ", open edge " << k;
            EXPECT_EQ(indexedOpen[k].to.z, open[k].to.z) << c.name << ", open edge " << k;
        }
        if (!open.empty()) {
            EXPECT_EQ(open[0].from.x, census.firstFrom.x) << c.name;
            EXPECT_EQ(open[0].from.y, census.firstFrom.y) << c.name;
            EXPECT_EQ(open[0].to.z, census.firstTo.z) << c.name;
        }
    }
}

TEST(EdgeCensus, FirstOpenEdgeAsWritten)
{
    const EdgeCensus census = CountBrushEdges(SceneOf({Cube(1).Object()}));
    // The bottom's edges as written (y mirrored): z is 0 at both ends, which
    // differ along one axis by the whole side.
    EXPECT_EQ(census.firstFrom.z, 0);
    EXPECT_EQ(census.firstTo.z, 0);
    const double dx = std::fabs(census.firstFrom.x - census.firstTo.x);
    const double dy = std::fabs(census.firstFrom.y - census.firstTo.y);
    EXPECT_EQ(dx + dy, 64);
    EXPECT_TRUE(dx == 0 || dy == 0);
    EXPECT_LE(census.firstFrom.y, 0);
    EXPECT_LE(census.firstTo.y, 0);
}

TEST(EdgeCensus, DroppedTrianglesAreLeftOut)
{
    MeshBuilder m = Cube();
    m.vertices.push_back({0.001, 0, 0});
    m.faces.push_back({0, 8, 1}); // two corners the editor merges
    EXPECT_TRUE(CountBrushEdges(SceneOf({m.Object()})).Closed());
}

TEST(EdgeCensus, CornersFarOutAreOnlyIdentifiedWhenEqual)
{
    MeshBuilder m = Cube();
    for (ASE::VECTOR3& v : m.vertices)
        v = {v.x * 1e12, v.y, v.z};
    EXPECT_TRUE(CountBrushEdges(SceneOf({m.Object()})).Closed());
    // One triangle's corner 1 moved by 0.001: too far out to be merged.
    m.vertices.push_back({64e12, 0.001, 0});
    ASSERT_EQ(m.faces[4][1], 1);
    m.faces[4][1] = 8;
    EXPECT_EQ(CountBrushEdges(SceneOf({m.Object()})).openEdges, 4u);
}

namespace {

// The same mesh in several objects: object k holds the faces whose index i
// has i % parts == k, all objects every vertex, each moved by shift[k].
std::vector<MeshBuilder> Split(const MeshBuilder& whole, std::size_t parts, std::vector<ASE::VECTOR3> shift = {})
{
    shift.resize(parts, {0, 0, 0});
    std::vector<MeshBuilder> objects(parts);
    for (std::size_t k = 0; k < parts; ++k)
        for (const ASE::VECTOR3& v : whole.vertices)
            objects[k].vertices.push_back({v.x + shift[k].x, v.y + shift[k].y, v.z + shift[k].z});
    for (std::size_t i = 0; i < whole.faces.size(); ++i)
        objects[i % parts].faces.push_back(whole.faces[i]);
    return objects;
}

// The same mesh in parts objects, each all the vertices and the next run of
// faces.
std::vector<MeshBuilder> Runs(const MeshBuilder& whole, std::size_t parts)
{
    std::vector<MeshBuilder> objects(parts);
    for (MeshBuilder& m : objects)
        m.vertices = whole.vertices;
    for (std::size_t i = 0; i < whole.faces.size(); ++i)
        objects[i * parts / whole.faces.size()].faces.push_back(whole.faces[i]);
    return objects;
}

// A cube of side 64 whose every side is a grid of n by n squares, two
// triangles each, the sides in flipped turned.
MeshBuilder GridCube(int n, unsigned flipped = 0)
{
    struct Side {
        ASE::VECTOR3 origin, u, v;
    };
    const Side sides[6] = {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 64}, {1, 0, 0}, {0, 1, 0}},
                           {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 64, 0}, {0, 0, 1}, {1, 0, 0}},
                           {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{64, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    MeshBuilder m;
    std::map<std::array<double, 3>, int> index;
    auto vertex = [&](const Side& s, int i, int j) {
        const double a = 64.0 * i / n, b = 64.0 * j / n;
        const std::array<double, 3> p{s.origin.x + a * s.u.x + b * s.v.x, s.origin.y + a * s.u.y + b * s.v.y,
                                      s.origin.z + a * s.u.z + b * s.v.z};
        const auto [at, added] = index.try_emplace(p, static_cast<int>(m.vertices.size()));
        if (added)
            m.vertices.push_back({p[0], p[1], p[2]});
        return at->second;
    };
    for (unsigned k = 0; k < 6; ++k)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const int a = vertex(sides[k], i, j), b = vertex(sides[k], i + 1, j);
                const int c = vertex(sides[k], i + 1, j + 1), d = vertex(sides[k], i, j + 1);
                if (flipped & (1u << k)) {
                    m.faces.push_back({a, c, b});
                    m.faces.push_back({a, d, c});
                } else {
                    m.faces.push_back({a, b, c});
                    m.faces.push_back({a, c, d});
                }
            }
    return m;
}

// A strip of quads around a ring with a half twist: one surface that
// cannot face one way throughout.
MeshBuilder Moebius(int quads)
{
    MeshBuilder m;
    for (int i = 0; i < quads; ++i) {
        const double a = 2 * 3.14159265358979 * i / quads;
        const double tilt = a / 2;
        for (int side : {-1, 1})
            m.vertices.push_back({(100 + side * 20 * std::cos(tilt)) * std::cos(a),
                                  (100 + side * 20 * std::cos(tilt)) * std::sin(a), side * 20 * std::sin(tilt)});
    }
    for (int i = 0; i < quads; ++i) {
        const int a0 = 2 * i, a1 = 2 * i + 1;
        // The last quad meets the first turned over.
        const bool last = i == quads - 1;
        const int b0 = last ? 1 : 2 * i + 2, b1 = last ? 0 : 2 * i + 3;
        m.faces.push_back({a0, b0, b1});
        m.faces.push_back({a0, b1, a1});
    }
    return m;
}

ASE SceneOfObjects(const std::vector<MeshBuilder>& meshes)
{
    std::vector<ASE::GEOMOBJECT> objects;
    for (const MeshBuilder& m : meshes)
        objects.push_back(m.Object());
    return SceneOf(objects);
}

void ExpectSameCensus(const EdgeCensus& a, const EdgeCensus& b, const std::string& what)
{
    EXPECT_EQ(a.openEdges, b.openEdges) << what;
    EXPECT_EQ(a.crowdedEdges, b.crowdedEdges) << what;
    EXPECT_EQ(a.flippedFaces, b.flippedFaces) << what;
    EXPECT_EQ(a.firstFrom.x, b.firstFrom.x) << what;
    EXPECT_EQ(a.firstFrom.y, b.firstFrom.y) << what;
    EXPECT_EQ(a.firstFrom.z, b.firstFrom.z) << what;
    EXPECT_EQ(a.firstTo.x, b.firstTo.x) << what;
    EXPECT_EQ(a.firstTo.y, b.firstTo.y) << what;
    EXPECT_EQ(a.firstTo.z, b.firstTo.z) << what;
}

// Counted object by object on any number of threads, as one polygon after
// another, and from the written document as the picture counts it: the same.
void ExpectSameOnAnyThreads(const ASE& scene, const std::string& name, const BrushPolygons* merged = nullptr)
{
    const EdgeCensus ordered = CountBrushEdgesInOrder(scene, merged);
    for (unsigned threads : {1u, 2u, 3u, 8u})
        ExpectSameCensus(CountBrushEdges(scene, merged, threads), ordered,
                         name + ", " + std::to_string(threads) + " threads" + (merged ? ", merged" : ""));
    if (merged != nullptr)
        return;
    std::vector<std::vector<ASE::VECTOR3>> written;
    for (const WrittenPolygon& p : ReadPolygons(DocumentOf(scene, {}, 0)))
        written.push_back(p.vertices);
    std::vector<WrittenEdge> open;
    const EdgeCensus read = CountPolygonEdges(written, &open);
    EXPECT_EQ(read.openEdges, ordered.openEdges) << name << ", read back";
    EXPECT_EQ(read.crowdedEdges, ordered.crowdedEdges) << name << ", read back";
    EXPECT_EQ(read.flippedFaces, ordered.flippedFaces) << name << ", read back";
    if (!open.empty()) {
        EXPECT_EQ(open[0].from.x, ordered.firstFrom.x) << name << ", read back";
        EXPECT_EQ(open[0].to.y, ordered.firstTo.y) << name << ", read back";
    }
}

struct ObjectsCase {
    const char* name;
    std::vector<MeshBuilder> objects;
    std::size_t open, crowded;
    // None: a surface that cannot face one way has no one count; the ordered
    // census's is taken.
    std::optional<std::size_t> flipped;
};

std::vector<ObjectsCase> ObjectsCases()
{
    MeshBuilder fin;
    fin.vertices = {{0, 0, 0}, {64, 0, 0}, {32, -64, -64}};
    fin.faces = {{0, 1, 2}};
    const MeshBuilder turned = Cube(0, 0x3F);
    std::vector<MeshBuilder> halfTurned = Split(Cube(), 2);
    halfTurned[1] = Split(turned, 2)[1];
    // In two runs the objects' own joins come before those across them: an
    // order that gives another count than the ordered census's.
    std::vector<MeshBuilder> moebiusAndCube = Runs(Moebius(8), 2);
    moebiusAndCube.push_back(Cube());
    return {
        {"cube in two objects", Split(Cube(), 2), 0, 0, 0},
        {"cube in twelve objects", Split(Cube(), 12), 0, 0, 0},
        {"cube in three objects, one moved by 0.001", Split(Cube(), 3, {{}, {0.001, -0.001, 0.001}}), 0, 0, 0},
        // Each side's two triangles lie in different objects, and so does every
        // edge's pair: all 18 edges open on both sides.
        {"cube in two objects, one moved by 0.003", Split(Cube(), 2, {{}, {0.003, 0, 0}}), 36, 0, 0},
        {"cube in two objects, one turned", halfTurned, 0, 0, 6},
        {"cube and a fin in another object", {Cube(), fin}, 2, 1, 0},
        // The third object lies within the merge distance of the second only:
        // its corners join those of the second the first lacks, and no others.
        {"cube in three objects moved by 0.0015 each", Split(Cube(), 3, {{}, {0.0015, 0, 0}, {0.003, 0, 0}}), 10, 0, 0},
        // The fourth lies within the merge distance of the second, which joined
        // the first, and of the third, which did not: it joins the third.
        {"cube in four objects moved by 0, 0.0015, 0.003, 0.0025",
         Split(Cube(), 4, {{}, {0.0015, 0, 0}, {0.003, 0, 0}, {0.0025, 0, 0}}), 12, 0, 0},
        {"grid cube, a side turned, in runs of five objects", Runs(GridCube(3, 4), 5), 0, 0, 18},
        {"cube without its bottom in four objects", Split(Cube(1), 4), 4, 0, 0},
        {"two cubes, one turned, in six objects",
         [&] {
             std::vector<MeshBuilder> all = Split(Cube(), 3);
             for (MeshBuilder& m : Split(turned, 3, {{100, 0, 0}, {100, 0, 0}, {100, 0, 0}}))
                 all.push_back(m);
             return all;
         }(),
         0, 0, 0},
        {"Moebius strip in two objects beside a cube", moebiusAndCube, 16, 0, std::nullopt},
        {"Moebius strip in three objects", Split(Moebius(9), 3), 18, 0, std::nullopt},
    };
}

} // namespace

TEST(EdgeCensus, ObjectsSharingCorners)
{
    for (const ObjectsCase& c : ObjectsCases()) {
        const ASE scene = SceneOfObjects(c.objects);
        const EdgeCensus census = CountBrushEdges(scene);
        EXPECT_EQ(census.openEdges, c.open) << c.name;
        EXPECT_EQ(census.crowdedEdges, c.crowded) << c.name;
        if (c.flipped) {
            EXPECT_EQ(census.flippedFaces, *c.flipped) << c.name;
        }
        ExpectSameOnAnyThreads(scene, c.name);
        const BrushPolygons merged = MergeBrushPolygons(scene, {}, 16);
        ExpectSameOnAnyThreads(scene, c.name, &merged);
    }
}

// Cubes that overlap, touch or lie apart, sides turned or left out, cut
// into objects moved by less or more than the merge distance: every count
// and the first edge as the ordered census gives them.
TEST(EdgeCensus, ObjectsOfCubesAsOrdered)
{
    std::mt19937 random(25);
    auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    const double places[] = {0, 32, 64, 200};
    const double shifts[] = {0, 0.001, -0.0015, 0.003};
    for (int round = 0; round < 40; ++round) {
        MeshBuilder whole;
        for (std::uint32_t c = 0, cubes = 1 + pick(3); c < cubes; ++c) {
            MeshBuilder cube = pick(2) == 0 ? Cube(0, pick(64)) : GridCube(1 + static_cast<int>(pick(3)), pick(64));
            if (pick(4) == 0)
                cube.faces.erase(cube.faces.begin() +
                                 static_cast<std::ptrdiff_t>(pick(static_cast<std::uint32_t>(cube.faces.size()))));
            const ASE::VECTOR3 at{places[pick(4)], places[pick(4)], 0};
            const int first = static_cast<int>(whole.vertices.size());
            for (const ASE::VECTOR3& v : cube.vertices)
                whole.vertices.push_back({v.x + at.x, v.y + at.y, v.z + at.z});
            for (std::array<int, 3> f : cube.faces)
                whole.faces.push_back({f[0] + first, f[1] + first, f[2] + first});
        }
        const std::size_t parts = 1 + pick(6);
        std::vector<ASE::VECTOR3> moved;
        for (std::size_t k = 0; k < parts; ++k)
            moved.push_back({shifts[pick(4)], 0, shifts[pick(4)]});
        const std::vector<MeshBuilder> objects = pick(2) == 0 ? Split(whole, parts, moved) : Runs(whole, parts);
        const ASE scene = SceneOfObjects(objects);
        const std::string name = "round " + std::to_string(round);
        ExpectSameOnAnyThreads(scene, name);
        const BrushPolygons merged = MergeBrushPolygons(scene, {}, 16);
        ExpectSameOnAnyThreads(scene, name, &merged);
    }
}

namespace {

// Polygons over one list of points, given by their indices.
struct IndexedCase {
    const char* name;
    std::vector<ASE::VECTOR3> points;
    std::vector<std::vector<std::size_t>> polygons;
};

std::vector<IndexedCase> IndexedCases()
{
    const std::vector<ASE::VECTOR3> square{{0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}};
    std::vector<ASE::VECTOR3> fan{{0, 0, 0}};
    std::vector<std::vector<std::size_t>> fanPolygons;
    for (std::size_t k = 0; k < 40; ++k) {
        const double a = 0.15 * static_cast<double>(k);
        fan.push_back({64 * std::cos(a), 64 * std::sin(a), static_cast<double>(k % 3)});
        if (k > 0)
            fanPolygons.push_back(k % 4 == 0 ? std::vector<std::size_t>{0, k, k + 1}
                                             : std::vector<std::size_t>{0, k + 1, k});
    }
    std::vector<ASE::VECTOR3> near = square;
    near.push_back({64.001, 0, 0});      // the editor merges it with point 1
    near.push_back({0.0015, 64.001, 0}); // and this with point 3
    return {
        {"a square's two halves", square, {{0, 1, 2}, {0, 2, 3}}},
        {"the halves facing opposite ways", square, {{0, 1, 2}, {0, 3, 2}}},
        {"points the editor merges", near, {{0, 4, 2}, {0, 2, 5}, {5, 2, 1, 0}}},
        {"three polygons on one edge", square, {{0, 1, 2}, {0, 2, 3}, {2, 0, 1}}},
        {"an edge used twice by one polygon", square, {{0, 1, 2, 0, 3}}},
        {"a triangle the editor drops", square, {{0, 1, 2}, {0, 0, 1}, {0, 2, 3}}},
        {"points listed against written order", square, {{3, 2, 1}, {3, 1, 0}, {2, 3, 0, 1}}},
        {"a fan of mixed facings", fan, fanPolygons},
    };
}

} // namespace

// Polygons naming shared points are counted as when each corner is given.
TEST(EdgeCensus, IndexedCountsAsCornerByCorner)
{
    for (const IndexedCase& c : IndexedCases()) {
        std::vector<std::vector<ASE::VECTOR3>> corners;
        for (const std::vector<std::size_t>& polygon : c.polygons) {
            corners.emplace_back();
            for (const std::size_t k : polygon)
                corners.back().push_back(c.points[k]);
        }
        std::vector<WrittenEdge> open, indexedOpen;
        const EdgeCensus each = CountPolygonEdges(corners, &open);
        const EdgeCensus indexed = CountIndexedPolygonEdges(
            c.polygons.size(), [&](std::size_t i) { return c.polygons[i].size(); },
            [&](std::size_t i, std::size_t n) { return c.polygons[i][n]; }, c.points.size(),
            [&](std::size_t k) { return c.points[k]; }, &indexedOpen);
        EXPECT_EQ(indexed.openEdges, each.openEdges) << c.name;
        EXPECT_EQ(indexed.crowdedEdges, each.crowdedEdges) << c.name;
        EXPECT_EQ(indexed.flippedFaces, each.flippedFaces) << c.name;
        auto same = [](const ASE::VECTOR3& a, const ASE::VECTOR3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
        EXPECT_TRUE(same(indexed.firstFrom, each.firstFrom) && same(indexed.firstTo, each.firstTo)) << c.name;
        ASSERT_EQ(indexedOpen.size(), open.size()) << c.name;
        for (std::size_t k = 0; k < open.size(); ++k)
            EXPECT_TRUE(same(indexedOpen[k].from, open[k].from) && same(indexedOpen[k].to, open[k].to))
                << c.name << ", open edge " << k;
    }
}

// What the cases above must show, so that agreeing proves something.
TEST(EdgeCensus, IndexedCasesCoverEachKind)
{
    std::map<std::string, EdgeCensus> counted;
    for (const IndexedCase& c : IndexedCases())
        counted[c.name] = CountIndexedPolygonEdges(
            c.polygons.size(), [&](std::size_t i) { return c.polygons[i].size(); },
            [&](std::size_t i, std::size_t n) { return c.polygons[i][n]; }, c.points.size(),
            [&](std::size_t k) { return c.points[k]; });
    EXPECT_EQ(counted["a square's two halves"].openEdges, 4u);
    EXPECT_EQ(counted["the halves facing opposite ways"].flippedFaces, 1u);
    EXPECT_TRUE(counted["points the editor merges"].Closed());
    EXPECT_EQ(counted["three polygons on one edge"].crowdedEdges, 1u);
    EXPECT_EQ(counted["a triangle the editor drops"].openEdges, 4u);
    EXPECT_GT(counted["a fan of mixed facings"].flippedFaces, 0u);
}
