#include "preview/BrushPolygons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(BrushDocument, ReadsNameTextureFlagsAndVertices)
{
    const BrushDocument brush = ReadBrushDocument("Begin Brush Name=room\r\n"
                                                  "   Begin PolyList\r\n"
                                                  "      Begin Polygon Texture=old brick Flags=2097152 Link=0\r\n"
                                                  "         Origin   +00025.600000,-00000.000000,+00064.000000\r\n"
                                                  "         Vertex   +00128.000000,-00000.000000,+00000.000000\r\n"
                                                  "         Vertex   +00000.000000,-00003.500000,+00000.000000\r\n"
                                                  "         Vertex   +00000.000000,-00000.000000,+123456.500000\r\n"
                                                  "      End Polygon\r\n"
                                                  "      Begin Polygon Link=1\r\n"
                                                  "         Vertex   nan,+00001.000000,+00002.000000\r\n"
                                                  "      End Polygon\r\n"
                                                  "   End PolyList\r\n"
                                                  "End Brush\r\n");
    EXPECT_EQ(brush.name, "room");
    ASSERT_EQ(brush.polygons.size(), 2u);
    const BrushPolygon& first = brush.polygons[0];
    EXPECT_EQ(brush.TextureOf(first), "old brick");
    EXPECT_EQ(first.flags, 2097152u);
    ASSERT_EQ(brush.VerticesOf(first).size(), 3u);
    EXPECT_EQ(brush.VerticesOf(first)[0].x, 128);
    EXPECT_EQ(brush.VerticesOf(first)[1].y, -3.5);
    EXPECT_EQ(brush.VerticesOf(first)[2].z, 123456.5);
    const BrushPolygon& second = brush.polygons[1];
    EXPECT_EQ(brush.TextureOf(second), "");
    EXPECT_EQ(second.flags, 0u);
    ASSERT_EQ(brush.VerticesOf(second).size(), 1u);
    EXPECT_TRUE(std::isnan(brush.VerticesOf(second)[0].x));
    EXPECT_EQ(brush.VerticesOf(second)[0].z, 2);
    EXPECT_EQ(brush.vertices.size(), 4u);
}

// Each name once, in order of first use; vertices outside a polygon belong
// to none.
TEST(BrushDocument, TexturesOnceAndVerticesOfTheirPolygonOnly)
{
    const BrushDocument brush = ReadBrushDocument("Begin Brush Name=b\n"
                                                  "Begin Polygon Texture=b Link=0\nVertex 1,0,0\nEnd Polygon\n"
                                                  "Vertex 9,9,9\n"
                                                  "Begin Polygon Link=1\nVertex 2,0,0\nVertex 3,0,0\nEnd Polygon\n"
                                                  "Begin Polygon Texture=b Link=2\nVertex 4,0,0\nEnd Polygon\n"
                                                  "Begin Polygon Texture=a Link=3\nEnd Polygon\n"
                                                  "Begin Polygon Texture=a Link=4\nVertex 5,0,0");
    EXPECT_EQ(brush.textures, (std::vector<std::string>{"b", "", "a"}));
    ASSERT_EQ(brush.polygons.size(), 5u);
    std::vector<std::uint32_t> textures;
    std::vector<std::vector<double>> xs;
    for (const BrushPolygon& polygon : brush.polygons) {
        textures.push_back(polygon.texture);
        xs.emplace_back();
        for (const PreviewVertex& v : brush.VerticesOf(polygon))
            xs.back().push_back(v.x);
    }
    EXPECT_EQ(textures, (std::vector<std::uint32_t>{0, 1, 0, 2, 2}));
    EXPECT_EQ(xs, (std::vector<std::vector<double>>{{1}, {2, 3}, {4}, {}, {5}}));
}

TEST(BrushDocument, TextWithoutBrushGivesNoPolygons)
{
    EXPECT_TRUE(ReadBrushDocument("").polygons.empty());
    EXPECT_TRUE(ReadBrushDocument("Vertex 1,2,3\nnot a brush").polygons.empty());
}

} // namespace
