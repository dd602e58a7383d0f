#include "preview/BrushPolygons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
    EXPECT_EQ(brush.polygons[0].texture, "old brick");
    EXPECT_EQ(brush.polygons[0].flags, 2097152u);
    ASSERT_EQ(brush.polygons[0].vertices.size(), 3u);
    EXPECT_EQ(brush.polygons[0].vertices[0].x, 128);
    EXPECT_EQ(brush.polygons[0].vertices[1].y, -3.5);
    EXPECT_EQ(brush.polygons[0].vertices[2].z, 123456.5);
    EXPECT_EQ(brush.polygons[1].texture, "");
    EXPECT_EQ(brush.polygons[1].flags, 0u);
    ASSERT_EQ(brush.polygons[1].vertices.size(), 1u);
    EXPECT_TRUE(std::isnan(brush.polygons[1].vertices[0].x));
    EXPECT_EQ(brush.polygons[1].vertices[0].z, 2);
}

TEST(BrushDocument, TextWithoutBrushGivesNoPolygons)
{
    EXPECT_TRUE(ReadBrushDocument("").polygons.empty());
    EXPECT_TRUE(ReadBrushDocument("Vertex 1,2,3\nnot a brush").polygons.empty());
}

}  // namespace
