#include "import/Triangulate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Triangles = std::vector<std::array<int, 3>>;

double Area(const std::vector<ASE::VECTOR3>& c, const std::array<int, 3>& t)
{
    const ASE::VECTOR3 &a = c[static_cast<std::size_t>(t[0])], &b = c[static_cast<std::size_t>(t[1])], &d = c[static_cast<std::size_t>(t[2])];
    return ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x)) / 2;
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
    const std::vector<ASE::VECTOR3> l{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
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
    const std::vector<ASE::VECTOR3> l{{0, 2, 0}, {1, 2, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}, {0, 0, 0}};
    double total = 0;
    for (const auto& triangle : Triangulate(l)) {
        EXPECT_LT(Area(l, triangle), 0);
        total += Area(l, triangle);
    }
    EXPECT_DOUBLE_EQ(total, -3);
}
