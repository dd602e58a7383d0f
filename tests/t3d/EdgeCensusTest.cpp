#include "t3d/EdgeCensus.h"

#include "BrushDocument.h"
#include "t3d/MergePolygons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
