/*
 * Draws small brushes and checks the resulting sheet in memory: the colours in its views, its
 * lists and counts, and the texts it carries. Each brush is first written as a T3D document and
 * read back, so the reader is exercised along with the drawing. Expected values come either from
 * the geometry, such as the share of a square that is covered, or from a second sheet of a related
 * brush. Pixel comparisons between two sheets rely on both brushes having the same bounding box,
 * which gives them the same scale and position.
 */
#include "preview/Sheet.h"

#include "PreviewScenes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace preview_test;

Sheet Draw(const std::vector<Poly>& polys)
{
    return DrawSheet(ReadBrushDocument(Document(polys)));
}

constexpr int kTop = 0;

// Back faces are painted in two colours, a fill and a hatch, and both must count.
bool IsBackFace(Rgb c)
{
    return c == SheetColours::kBackFace || c == SheetColours::kBackFaceHatch;
}

template <class Pred>
int CountIn(const Sheet& sheet, int view, Pred pred)
{
    const SheetArea& a = sheet.views[view];
    int n = 0;
    for (int y = a.y; y < a.y + a.h; ++y)
        for (int x = a.x; x < a.x + a.w; ++x)
            n += pred(sheet.At(x, y)) ? 1 : 0;
    return n;
}

// Anything but the background counts, so edges and marks drawn over a face are included.
int Covered(const Sheet& sheet, int view)
{
    return CountIn(sheet, view, [](Rgb c) { return !(c == SheetColours::kViewBackground); });
}

// The flat views fit the brush's box into the view with 8 pixels to spare.
double FittedSide(const Sheet& sheet)
{
    // A brush that is square from above spans this many pixels each way. A view of 400 by 300
    // would give 284.
    return std::min(sheet.views[kTop].w, sheet.views[kTop].h) - 16.0;
}

TEST(Sheet, TopViewOfACubeCoversItsSquare)
{
    const Sheet sheet = Draw(Box({-128, -128, -128}, {128, 128, 128}, "stone"));
    const double side = FittedSide(sheet);
    // The tolerance of 1% leaves room for rounding at the border: for a side of 400 it is 1600
    // pixels, about one pixel all round.
    EXPECT_NEAR(Covered(sheet, kTop), side * side, side * side * 0.01);
    EXPECT_EQ(CountIn(sheet, kTop, IsBackFace), 0);
    ASSERT_EQ(sheet.textures, std::vector<std::string>{"stone"});
    EXPECT_EQ(sheet.droppedPolygons, 0);
}

TEST(Sheet, TopViewOfAnLShapeLeavesItsCornerOpen)
{
    // Three 100-unit boxes in an L; the square at +X, +Y is open.
    std::vector<Poly> l = Box({0, 0, 0}, {100, 100, 50}, "a");
    // The three boxes fill three of the four equal squares of a 200 by 200 outline, hence the 0.75
    // below.
    Append(l, Box({100, 0, 0}, {200, 100, 50}, "a"));
    Append(l, Box({0, 100, 0}, {100, 200, 50}, "a"));
    const Sheet sheet = Draw(l);
    const double side = FittedSide(sheet);
    EXPECT_NEAR(Covered(sheet, kTop), 0.75 * side * side, side * side * 0.01);
    // The editor's top view has +X to the right and +Y downwards.
    const SheetArea& a = sheet.views[kTop];
    // A quarter of the side from the centre, both ways, is the middle of one of the four squares,
    // well away from the edges.
    const int cx = a.x + a.w / 2, cy = a.y + a.h / 2, q = static_cast<int>(side / 4);
    EXPECT_EQ(sheet.At(cx + q, cy + q), SheetColours::kViewBackground);
    EXPECT_NE(sheet.At(cx - q, cy + q), SheetColours::kViewBackground);
    EXPECT_NE(sheet.At(cx + q, cy - q), SheetColours::kViewBackground);
    EXPECT_NE(sheet.At(cx - q, cy - q), SheetColours::kViewBackground);
}

TEST(Sheet, InsideOutCubeShowsBackFacesInEveryView)
{
    const Sheet sheet = Draw(Box({-128, -128, -128}, {128, 128, 128}, "stone", true));
    for (int view = 0; view < 4; ++view) {
        const int covered = Covered(sheet, view);
        // The minimum makes sure that the share below is measured on a real picture and not on a
        // few pixels.
        ASSERT_GT(covered, 10000) << view;
        // All but the one-pixel edges.
        EXPECT_GT(CountIn(sheet, view, IsBackFace), covered * 0.95) << view;
    }
}

TEST(Sheet, CubeInsideALargerCubeIsHiddenInEveryView)
{
    // The inner cube lies wholly within the outer one, so it does not change the bounding box and
    // both sheets can be compared pixel for pixel.
    const std::vector<Poly> outer = Box({-128, -128, -128}, {128, 128, 128}, "outer");
    std::vector<Poly> both = outer;
    Append(both, Box({-64, -64, -64}, {64, 64, 64}, "inner"));
    const Sheet alone = Draw(outer), nested = Draw(both);
    // Two textures prove that the inner cube was read. Without this, a reader that lost it would
    // pass the test too.
    ASSERT_EQ(nested.textures.size(), 2u);
    for (int view = 0; view < 4; ++view) {
        const SheetArea& a = alone.views[view];
        int differing = 0;
        for (int y = a.y; y < a.y + a.h; ++y)
            for (int x = a.x; x < a.x + a.w; ++x)
                differing += alone.At(x, y) == nested.At(x, y) ? 0 : 1;
        EXPECT_EQ(differing, 0) << view;
    }
}

TEST(Sheet, IntersectingPlanesShowTheNearerHalfOfEach)
{
    // Two planes crossing along the Y axis: z = x and z = -x. From above,
    // the first is nearer where x > 0; from -X (the side view), where z < 0.
    const Poly risingA{"plane", {{-100, -100, -100}, {100, -100, 100}, {100, 100, 100}}};
    const Poly risingB{"plane", {{-100, -100, -100}, {100, 100, 100}, {-100, 100, -100}}};
    const Poly fallingA{"plane", {{-100, -100, 100}, {100, -100, -100}, {100, 100, -100}}};
    const Poly fallingB{"plane", {{-100, -100, 100}, {100, 100, -100}, {-100, 100, 100}}};
    // All three sheets use one texture name and span -100 to 100 on each axis, so the same pixel
    // shows the same spot in each.
    const Sheet crossed = Draw({risingA, risingB, fallingA, fallingB});
    const Sheet rising = Draw({risingA, risingB});
    const Sheet falling = Draw({fallingA, fallingB});
    const int q = static_cast<int>(FittedSide(crossed) / 4);
    // Holds a pixel to look at and the sheet of the plane that should be in front there, drawn
    // alone.
    struct Probe {
        int view, x, y;
        const Sheet& nearer;
    };
    const SheetArea& top = crossed.views[kTop];
    const SheetArea& side = crossed.views[2];
    // Screen y grows downwards, so +q in the side view is where z < 0. The 7 pixels run along the
    // crossing line and keep the probes off the centre.
    const Probe probes[] = {
        {kTop, top.x + top.w / 2 + q, top.y + top.h / 2 + 7, rising},
        {kTop, top.x + top.w / 2 - q, top.y + top.h / 2 + 7, falling},
        {2, side.x + side.w / 2 + 7, side.y + side.h / 2 + q, rising},
        {2, side.x + side.w / 2 + 7, side.y + side.h / 2 - q, falling},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(crossed.At(p.x, p.y), p.nearer.At(p.x, p.y)) << p.view << " " << p.x << " " << p.y;
        // The planes must look different at the probe, or the check above would pass whichever was
        // in front.
        EXPECT_NE(rising.At(p.x, p.y), falling.At(p.x, p.y)) << p.view << " " << p.x << " " << p.y;
    }
}

TEST(Sheet, DegenerateTriangleIsRedAndCounted)
{
    std::vector<Poly> polys = Box({-128, -128, -128}, {128, 128, 128}, "stone");
    // The corners lie on one line, so the area is zero. At z = 200 the line is above the cube's
    // top at 128 and is not hidden from above.
    polys.push_back({"stone", {{-50, 10, 200}, {0, 10, 200}, {50, 10, 200}}});
    const Sheet sheet = Draw(polys);
    EXPECT_EQ(sheet.droppedPolygons, 1);
    auto red = [](Rgb c) { return c == SheetColours::kDropped; };
    // The line is 100 of the brush's 256 units long, so a side of 300 pixels would show it about
    // 117 pixels long.
    EXPECT_GT(CountIn(sheet, kTop, red), 50);
    EXPECT_EQ(CountIn(Draw(Box({-128, -128, -128}, {128, 128, 128}, "stone")), kTop, red), 0);
    EXPECT_TRUE(std::any_of(sheet.texts.begin(), sheet.texts.end(),
                            [](const SheetText& t) { return t.text == "dropped by the editor: 1"; }));
}

TEST(Sheet, MergedPolygonWithAStraightCornerFirstIsDrawn)
{
    // The first three corners lie on one line, as a merged polygon's may.
    const Sheet sheet = Draw({{"stone", {{0, 0, 0}, {64, 0, 0}, {128, 0, 0}, {128, 64, 0}, {0, 64, 0}}}});
    // The first two edges are parallel and give no normal, yet the polygon's area is 128 * 64 =
    // 8192, so it must not be taken for a degenerate one.
    EXPECT_EQ(sheet.droppedPolygons, 0);
    EXPECT_EQ(CountIn(sheet, kTop, [](Rgb c) { return c == SheetColours::kDropped; }), 0);
    EXPECT_GT(Covered(sheet, kTop), 1000);
}

TEST(Sheet, OpenEdgesAreMarkedAndCounted)
{
    auto marked = [](Rgb c) { return c == SheetColours::kOpenEdge; };
    const std::vector<Poly> box = Box({-128, -128, -128}, {128, 128, 128}, "stone");
    const Sheet closed = Draw(box);
    EXPECT_EQ(closed.openEdges, 0u);
    EXPECT_EQ(CountIn(closed, kTop, marked), 0);
    std::vector<Poly> open = box;
    // Removes one of the two triangles of the +Z face. Each of its three edges then belongs to a
    // single triangle, which makes three open edges.
    open.pop_back();
    const Sheet sheet = Draw(open);
    EXPECT_EQ(sheet.openEdges, 3u);
    EXPECT_GT(CountIn(sheet, 3, marked), 100);
    EXPECT_TRUE(std::any_of(sheet.texts.begin(), sheet.texts.end(),
                            [](const SheetText& t) { return t.text == "open edges: 3, flipped faces: 0"; }));
}

TEST(Sheet, LegendNamesEveryTextureAndRulersTheSize)
{
    std::vector<Poly> polys = Box({0, 0, 0}, {256, 128, 64}, "brick");
    // The first six triangles are both X faces and one Y face. They still reach every extreme of
    // the box, so the sizes stay 256, 128 and 64.
    polys.resize(6);
    // Document leaves out the Texture field for an empty name, so these two polygons arrive with
    // no texture at all.
    Append(polys, std::vector<Poly>(2, Poly{"", polys[0].corners}));
    polys[1].texture = "wood";
    const Sheet sheet = Draw(polys);
    // The names stand in order of first use. The counts add up to the eight polygons: five brick,
    // one wood and two without a texture.
    EXPECT_EQ(sheet.textures, (std::vector<std::string>{"brick", "wood", ""}));
    for (const char* text :
         {"brick (5)", "wood (1)", "(no texture) (2)", "X: 256 units", "Y: 128 units", "Z: 64 units"})
        EXPECT_TRUE(std::any_of(sheet.texts.begin(), sheet.texts.end(), [&](const SheetText& t) {
            return t.text == text;
        })) << text;
}

TEST(Sheet, EmptyBrushStillDrawsTheSheet)
{
    // With no polygons there is no bounding box to fit, and the sheet must still come out at full
    // width with an empty top view.
    const Sheet sheet = Draw({});
    EXPECT_EQ(sheet.width, kSheetWidth);
    EXPECT_EQ(Covered(sheet, kTop), 0);
}

} // namespace
