/*
 * Checks the lines written for one polygon: Origin, Normal, TextureU and TextureV for a textured
 * one only, then three Vertex lines. Textured and Plain each run a writer on object 0 of a small
 * scene and return its text, so most tests compare strings or single lines found by LineAfter. The
 * scenes have known geometry, which lets the expected numbers be worked out by hand. Where the
 * texture placement or the triangle cannot give usable axes, the tests expect a fallback: the
 * origin is the first vertex written and both axes repeat the normal.
 */
#include "t3d/PolygonBody.h"

#include "SceneBuilders.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

namespace {

std::string Textured(const ASE& scene, int width, int height, int face = 0)
{
    StringSink sink;
    T3DStream out(sink);
    WriteTexturedPolygon(scene, 0, face, width, height, out);
    out.Flush();
    return sink.text;
}

std::string Plain(const ASE& scene, int face = 0)
{
    StringSink sink;
    T3DStream out(sink);
    WritePlainPolygon(scene, 0, face, out);
    out.Flush();
    return sink.text;
}

// The 64 x 64 triangle in the xy plane, texture (0,0) (1,0) (0,1) unless
// all three corners are given one texture point.
ASE SquareCorner(std::initializer_list<std::pair<double, double>> uv = {{0, 0}, {1, 0}, {0, 1}})
{
    // One texture tile covers 64 units along x and along y with the default coordinates, so a
    // bitmap of W pixels should give an axis of W / 64 pixels a unit.
    ASE scene;
    scene.materials.push_back(TexturedMaterial("rock.pcx"));
    ASE::GEOMOBJECT object = Triangles({{0, 0, 0}, {64, 0, 0}, {0, 64, 0}});
    AddTextureCoordinates(object, uv);
    object.mesh.materialRef = 0;
    scene.objects.push_back(object);
    return scene;
}

// The y of a point is negated when written and the sign of zero is kept, hence -00000.000000 for y
// = 0.
const std::string kWorkedVertices = Lines({
    "         Vertex   +00128.000000,-00000.000000,+00000.000000",
    "         Vertex   +00000.000000,-00000.000000,+00000.000000",
    "         Vertex   +00000.000000,-00000.000000,+00064.000000",
});

} // namespace

TEST(PolygonBody, WorkedExampleTextured)
{
    // The axes count pixels a unit: 1 is 128 pixels over 128 units and 0.5 is 64 pixels over 128
    // units. The origin is a point where both texture coordinates are zero once whole tiles are
    // taken off, so it need not be a corner.
    EXPECT_EQ(Textured(WorkedExample(), 128, 64), Lines({
                                                      "         Origin   +00025.600000,-00000.000000,+00064.000000",
                                                      "         Normal   -00000.000000,-00001.000000,+00000.000000",
                                                      "         TextureU +00001.000000,-00000.000000,+00000.000000",
                                                      "         TextureV +00000.000000,-00000.000000,-00000.500000",
                                                  }) + kWorkedVertices);
}

TEST(PolygonBody, WorkedExampleQuarterTurn)
{
    // U now runs along z and V along x. The lengths change with them: 2 pixels a unit is 1/64 of a
    // tile 128 pixels wide, and 0.25 is 1/256 of a tile 64 pixels high. Normal and vertices stay
    // as they were.
    EXPECT_EQ(Textured(WorkedExample(1.5707963267948966), 128, 64),
              Lines({
                  "         Origin   +00192.000000,-00000.000000,-00044.800000",
                  "         Normal   -00000.000000,-00001.000000,+00000.000000",
                  "         TextureU +00000.000000,-00000.000000,-00002.000000",
                  "         TextureV -00000.250000,-00000.000000,+00000.000000",
              }) + kWorkedVertices);
}

TEST(PolygonBody, WorkedExamplePlain)
{
    EXPECT_EQ(Plain(WorkedExample()), Lines({
                                          "         Origin   +00128.000000,-00000.000000,+00000.000000",
                                          "         Normal   -00000.000000,-00001.000000,+00000.000000",
                                      }) + kWorkedVertices);
}

TEST(PolygonBody, TexturedTriangles)
{
    using UV = std::pair<double, double>;
    struct Row {
        const char* what;
        Vec p2; // P0 = (0, 0, 0) and P1 = (64, 0, 0) in every row
        UV uv0, uv1, uv2;
        int width, height;
        std::string body; // Origin, Normal, TextureU, TextureV
    };
    // The triangles in the rows all face along +z. The x of a normal is negated when written,
    // which turns its zero into -0.
    const std::string kUp = "-00000.000000,+00000.000000,+00001.000000";
    const std::string kFallback = Lines({
        "         Origin   +00064.000000,-00000.000000,+00000.000000",
        "         Normal   " + kUp,
        "         TextureU " + kUp,
        "         TextureV " + kUp,
    });
    // A texture triangle of determinant Q = -a * b on the 64-unit square
    // corner; the fallback is taken when |Q| is 1e-11 or less.
    const double a = std::ldexp(1.0, -17);
    // With v = 0 at P0 the default placement gives V_0 = 2, from 1.5 - (0 - 0.5); two whole tiles
    // are taken off, and the origin stays at P0. The limit rows build on a power of two, so their
    // products are exact and fall on the intended side.
    const Row rows[] = {
        {"square corner",
         {0, 64, 0},
         {0, 0},
         {1, 0},
         {0, 1},
         256,
         256,
         Lines({
             "         Origin   +00000.000000,-00000.000000,+00000.000000",
             "         Normal   " + kUp,
             "         TextureU +00004.000000,-00000.000000,+00000.000000",
             "         TextureV +00000.000000,+00004.000000,+00000.000000",
         })},
        {"square corner, 128 x 64",
         {0, 64, 0},
         {0, 0},
         {1, 0},
         {0, 1},
         128,
         64,
         Lines({
             "         Origin   +00000.000000,-00000.000000,+00000.000000",
             "         Normal   " + kUp,
             "         TextureU +00002.000000,-00000.000000,+00000.000000",
             "         TextureV +00000.000000,+00001.000000,+00000.000000",
         })},
        {"square corner, 64 x 128: only the axes swap",
         {0, 64, 0},
         {0, 0},
         {1, 0},
         {0, 1},
         64,
         128,
         Lines({
             "         Origin   +00000.000000,-00000.000000,+00000.000000",
             "         Normal   " + kUp,
             "         TextureU +00001.000000,-00000.000000,+00000.000000",
             "         TextureV +00000.000000,+00002.000000,+00000.000000",
         })},
        // e1 . e2 = 2048: the cross terms K of the gradients are at work, and
        // still U grows 1/64 a unit along x and V 1/64 along y.
        {"edges not perpendicular",
         {32, 64, 0},
         {0, 0},
         {1, 0},
         {0.5, 1},
         256,
         256,
         Lines({
             "         Origin   +00000.000000,-00000.000000,+00000.000000",
             "         Normal   " + kUp,
             "         TextureU +00004.000000,-00000.000000,+00000.000000",
             "         TextureV +00000.000000,+00004.000000,+00000.000000",
         })},
        // V_0 = 1.5 - (1.25 - 0.5) = 0.75 lies within the first tile, so no
        // shift hides the constant: V is 0 at y = 48.
        {"v_0 of 1.25 in the default placement",
         {0, 64, 0},
         {0, 1.25},
         {1, 1.25},
         {0, 2.25},
         256,
         256,
         Lines({
             "         Origin   +00000.000000,-00048.000000,+00000.000000",
             "         Normal   " + kUp,
             "         TextureU +00004.000000,-00000.000000,+00000.000000",
             "         TextureV +00000.000000,+00004.000000,+00000.000000",
         })},
        // |Q| = 1.5 * 2^-37, about 1.09e-11: regular, axes of 2^-15 and
        // 1.5 * 2^-18 pixels a unit.
        {"just above the degenerate limit",
         {0, 64, 0},
         {0, 0},
         {a, 0},
         {0, 1.5 * a / 8},
         256,
         256,
         Lines({
             "         Origin   +00000.000000,-00000.000000,+00000.000000",
             "         Normal   " + kUp,
             "         TextureU +00000.000031,-00000.000000,+00000.000000",
             "         TextureV +00000.000000,+00000.000006,+00000.000000",
         })},
        // |Q| = 1.25 * 2^-37, about 9.09e-12.
        {"just below the degenerate limit", {0, 64, 0}, {0, 0}, {a, 0}, {0, 1.25 * a / 8}, 256, 256, kFallback},
        {"equal texture coordinates", {0, 64, 0}, {0.3, 0.3}, {0.3, 0.3}, {0.3, 0.3}, 256, 256, kFallback},
    };
    for (const Row& row : rows) {
        ASE scene;
        scene.materials.push_back(TexturedMaterial("rock.pcx"));
        ASE::GEOMOBJECT object = Triangles({{0, 0, 0}, {64, 0, 0}, row.p2});
        AddTextureCoordinates(object, {row.uv0, row.uv1, row.uv2});
        object.mesh.materialRef = 0;
        scene.objects.push_back(object);
        const std::string body = Textured(scene, row.width, row.height);
        // Compares only as many characters as the row holds, which leaves out the vertex lines;
        // they are checked once, after the loop.
        EXPECT_EQ(body.substr(0, row.body.size()), row.body) << row.what;
    }
    // The vertex lines follow: P1, P0, P2.
    const std::string body = Textured(SquareCorner(), 256, 256);
    EXPECT_EQ(body.substr(body.find("         Vertex")),
              Lines({
                  "         Vertex   +00064.000000,-00000.000000,+00000.000000",
                  "         Vertex   +00000.000000,-00000.000000,+00000.000000",
                  "         Vertex   +00000.000000,-00064.000000,+00000.000000",
              }));
}

TEST(PolygonBody, WholeTileShiftTruncatesTowardZero)
{
    // U_0 = -1.2 here: shifted by -1 the origin lies 0.2 tiles (12.8 units)
    // along +x; shifted by -2 (floor) it would lie at -51.2.
    ASE scene = SquareCorner({{-0.2, 0}, {0.8, 0}, {-0.2, 1}});
    // The u of -0.2 at P0 becomes U_0 = -1.2 because the default placement takes 1 off. Whole
    // tiles do not change the look of a repeating texture, so the shift only moves the origin, and
    // its rounding shows in that line alone.
    std::string body = Textured(scene, 256, 256);
    EXPECT_EQ(body.substr(0, body.find("\r\n")), "         Origin   +00012.800000,-00000.000000,+00000.000000");
}

TEST(PolygonBody, WholeTileShiftOfHugeOrUndefinedCoordinates)
{
    // U_0 = 2999999999 is beyond 32 bits: the shift is then -2^31, so U_0
    // becomes 5147483647 and the origin lies that many tiles of 64 units
    // back along x.
    ASE scene = SquareCorner({{3e9, 0}, {3e9 + 1, 0}, {3e9, 1}});
    std::string body = Textured(scene, 256, 256);
    // 5147483647 * 64 = 329438953408. Five digits before the point are a minimum width, so larger
    // numbers are written out in full.
    EXPECT_EQ(body.substr(0, body.find("\r\n")), "         Origin   -329438953408.000000,-00000.000000,+00000.000000");
    scene.materials[0].uOffset = std::numeric_limits<double>::quiet_NaN();
    body = Textured(scene, 256, 256);
    EXPECT_NE(body.find("TextureU -00000.000000,+00000.000000,+00001.000000"), std::string::npos) << body;
}

TEST(PolygonBody, UndefinedAngleTurnsNothing)
{
    // Unlike an undefined offset, an undefined angle does not lead to the fallback: the output
    // must equal that of the unturned example.
    EXPECT_EQ(Textured(WorkedExample(std::numeric_limits<double>::quiet_NaN()), 128, 64),
              Textured(WorkedExample(), 128, 64));
}

TEST(PolygonBody, PointsMirrorYAndNormalNegatesX)
{
    // The edges are (0, 3, 0) and (0, 0, 3), so the normal is (1, 0, 0) and is written with x =
    // -1. The corners at y = -3 are written with +3, and P1 comes before P0.
    ASE scene;
    scene.objects.push_back(Triangles({{1, -3, 2}, {1, 0, 2}, {1, -3, 5}}));
    EXPECT_EQ(Plain(scene), Lines({
                                "         Origin   +00001.000000,-00000.000000,+00002.000000",
                                "         Normal   -00001.000000,+00000.000000,+00000.000000",
                                "         Vertex   +00001.000000,-00000.000000,+00002.000000",
                                "         Vertex   +00001.000000,+00003.000000,+00002.000000",
                                "         Vertex   +00001.000000,+00003.000000,+00005.000000",
                            }));
}

TEST(PolygonBody, BadIndicesRaiseBeforeAnyLine)
{
    // plainToo says whether the fault also stops WritePlainPolygon, which must succeed with bad
    // texture indices or a bad material.
    struct Case {
        const char* what;
        void (*spoil)(ASE&);
        bool plainToo;
    };
    const Case cases[] = {
        {"vertex index beyond the vertices", [](ASE& s) { s.objects[0].mesh.faces[1] = 3; }, true},
        {"negative vertex index", [](ASE& s) { s.objects[0].mesh.faces[2] = -1; }, true},
        {"face entries missing", [](ASE& s) { s.objects[0].mesh.faces.pop_back(); }, true},
        {"texture vertex index beyond", [](ASE& s) { s.objects[0].mesh.textureFaces[2] = 3; }, false},
        {"texture face entries missing", [](ASE& s) { s.objects[0].mesh.textureFaces.resize(2); }, false},
        {"no material", [](ASE& s) { s.objects[0].mesh.materialRef = -1; }, false},
        {"material beyond the list", [](ASE& s) { s.objects[0].mesh.materialRef = 1; }, false},
    };
    for (const Case& c : cases) {
        ASE scene = SquareCorner();
        c.spoil(scene);
        StringSink sink;
        T3DStream out(sink);
        EXPECT_THROW(WriteTexturedPolygon(scene, 0, 0, 256, 256, out), std::out_of_range) << c.what;
        if (c.plainToo)
            EXPECT_THROW(WritePlainPolygon(scene, 0, 0, out), std::out_of_range) << c.what;
        else
            EXPECT_NO_THROW(WritePlainPolygon(scene, 0, 0, out)) << c.what;
        out.Flush();
        // Both writers share this sink. An empty or purely plain text therefore shows that the
        // textured call wrote nothing before it threw, and that the texture faults do not alter
        // the plain lines.
        EXPECT_EQ(sink.text, c.plainToo ? "" : Plain(SquareCorner())) << c.what;
    }
    ASE scene = SquareCorner();
    StringSink sink;
    T3DStream out(sink);
    EXPECT_THROW(WritePlainPolygon(scene, 0, 1, out), std::out_of_range);
    EXPECT_THROW(WritePlainPolygon(scene, 1, 0, out), std::out_of_range);
}

namespace {

// The text after the label of the line that starts with label.
std::string LineAfter(const std::string& body, std::string_view label)
{
    // A missing label gives a readable text that fails the comparison; adding to npos would wrap
    // round and cut at a wrong place.
    std::size_t at = body.find(label);
    if (at == std::string::npos)
        return "(no " + std::string(label) + ")";
    at += label.size();
    return body.substr(at, body.find("\r\n", at) - at);
}

const std::string kZeroNormal = "-00000.000000,+00000.000000,+00000.000000";

ASE OneTriangle(const Vec& p0, const Vec& p1, const Vec& p2)
{
    ASE scene;
    scene.objects.push_back(Triangles({p0, p1, p2}));
    return scene;
}

} // namespace

TEST(PolygonBody, ZeroAreaTriangleHasZeroNormal)
{
    struct Case {
        Vec p0, p1, p2;
    };
    // Products such as 1e300 * 1e300 in the last case exceed the double range, and infinity less
    // infinity is NaN, so multiplying the edges as they stand would not give zero.
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
        {{0, 0, 0}, {0, 0, 0}, {5, 0, 0}},
        {{0, 0, 0}, {1e300, 1e300, 0}, {-1e300, -1e300, 0}}, // collinear, edges overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineAfter(Plain(OneTriangle(c.p0, c.p1, c.p2)), "Normal   "), kZeroNormal);
}

TEST(PolygonBody, ZeroAreaTexturedTriangleTakesTheFallback)
{
    // The cross product of these edges is exactly zero in doubles, yet the
    // Gram determinant is not, and the texture test alone would pass them.
    ASE scene = SquareCorner({{0, 0}, {1e4, 0}, {0, 1e4}});
    // The three corners lie on one line through the origin, within rounding: 0.3 * 3 is not
    // exactly 0.9 in doubles. The texture triangle itself is large, with |Q| = 1e8, far above the
    // limit.
    scene.objects[0].mesh.vertices = {{0, 0, 0}, {0.3, 0.6, 0.3 * 3}, {10, 20, 30}};
    std::string body = Textured(scene, 256, 256);
    EXPECT_EQ(LineAfter(body, "Origin   "), "+00000.300000,-00000.600000,+00000.900000");
    EXPECT_EQ(LineAfter(body, "Normal   "), kZeroNormal);
    EXPECT_EQ(LineAfter(body, "TextureU "), kZeroNormal);
    EXPECT_EQ(LineAfter(body, "TextureV "), kZeroNormal);
}

TEST(PolygonBody, NormalOfHugeAndTinyTrianglesIsFinite)
{
    struct Case {
        Vec p0, p1, p2;
        const char* normal;
    };
    // Plain arithmetic leaves the double range here: 1e308 - (-1e308) exceeds the largest value of
    // about 1.8e308, and 3e-200 * 4e-200 rounds to zero, which would look like a triangle without
    // area. So the edges cannot simply be multiplied as they stand.
    const Case cases[] = {
        // Edges overflow.
        {{-1e308, 0, 0}, {1e308, 0, 0}, {-1e308, 1e308, 0}, "-00000.000000,+00000.000000,+00001.000000"},
        // The cross product overflows.
        {{0, 0, 0}, {0, 0, 1e200}, {1e200, 0, 0}, "-00000.000000,+00001.000000,+00000.000000"},
        // Its squared length underflows.
        {{0, 0, 0}, {1e-100, 0, 0}, {0, 0, 1e-100}, "-00000.000000,-00001.000000,+00000.000000"},
        // The cross product itself underflows to zero.
        {{0, 0, 0}, {0, 3e-200, 0}, {0, 0, 4e-200}, "-00001.000000,+00000.000000,+00000.000000"},
        {{0, 0, 0}, {DBL_TRUE_MIN, 0, 0}, {DBL_TRUE_MIN, DBL_TRUE_MIN, 0}, "-00000.000000,+00000.000000,+00001.000000"},
        // A regular one for comparison: the diagonal normal.
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, "-00000.577350,+00000.577350,+00000.577350"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineAfter(Plain(OneTriangle(c.p0, c.p1, c.p2)), "Normal   "), c.normal) << c.p1.x << " " << c.p2.z;
    // The same direction at every scale.
    for (double scale : {1e-300, 1e-160, 1e-20, 1.0, 1e150, 1e300}) {
        // The cross product is 12 * scale * scale along z, about 1.2e-599 and 1.2e601 at the ends
        // of the list, both outside the double range. UnitNormal is called directly here, so x has
        // not been negated for writing.
        Vec n = UnitNormal({0, 0, 0}, {3 * scale, 0, 0}, {0, 4 * scale, 0});
        EXPECT_EQ(n.x, 0.0);
        EXPECT_EQ(n.y, 0.0);
        EXPECT_EQ(n.z, 1.0) << scale;
    }
}

TEST(PolygonBody, InfiniteTextureAxesTakeTheFallback)
{
    // Regular texture placement whose U axis overflows only once it is
    // scaled by the texture width.
    ASE scene = SquareCorner({{0, 0}, {1e304, 0}, {0, 1}});
    std::string body = Textured(scene, 256, 256);
    const std::string axis = LineAfter(body, "TextureU "); // about 4e304 along x
    EXPECT_EQ(axis.substr(0, 4), "+399");
    // A sign, 305 digits, the point and six decimals come before the comma: 1 + 305 + 1 + 6 = 313.
    EXPECT_EQ(axis.find(','), 305 + 8u);
    // The same axis scaled by 2147483647 would be about 3.4e311, past the double range. The
    // fallback then replaces both axes and the origin, though V alone would have been finite.
    body = Textured(scene, 2147483647, 256);
    EXPECT_EQ(body.find("inf"), std::string::npos) << body;
    EXPECT_EQ(LineAfter(body, "Origin   "), "+00064.000000,-00000.000000,+00000.000000");
    EXPECT_EQ(LineAfter(body, "TextureU "), "-00000.000000,+00000.000000,+00001.000000");
    EXPECT_EQ(LineAfter(body, "TextureV "), "-00000.000000,+00000.000000,+00001.000000");
}

TEST(PolygonBody, FiniteScenesNeverWriteInfOrNan)
{
    // Components from zero to the extremes of the double range, often
    // repeated so that coincident and collinear corners come up.
    std::mt19937_64 random(4242);
    const double picks[] = {0, 1, -1, 0.5, 64, 1e-300, -1e-300, 1e300, -1e300, DBL_MAX, -DBL_MAX, DBL_TRUE_MIN, 3e9};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(picks) - 1);
    std::uniform_int_distribution<int> exponent(-1074, 1023);
    std::uniform_int_distribution<int> kind(0, 3);
    // Half of the draws are multiples of 1/8 from -12.5 to 12.5, where repeats are likely; a
    // quarter come from picks; a quarter are positive numbers from the whole range of exponents.
    // The shift by 12 leaves 52 random bits for the fraction, so the factor stays below 2 and even
    // 2^1023 times it is finite.
    auto value = [&] {
        switch (kind(random)) {
        case 0:
            return picks[pick(random)];
        case 1:
            return std::ldexp(1.0 + std::ldexp(static_cast<double>(random() >> 12), -52), exponent(random));
        default:
            return static_cast<double>(static_cast<int>(random() % 201) - 100) / 8;
        }
    };
    for (int i = 0; i < 20000; ++i) {
        ASE scene = SquareCorner();
        // The coordinates and material values drawn are finite throughout, so an infinity or NaN
        // in the text can only have arisen in the arithmetic of the writers.
        for (Vec& p : scene.objects[0].mesh.vertices)
            p = {value(), value(), value()};
        for (Vec& t : scene.objects[0].mesh.textureVertices)
            t = {value(), value(), 0};
        ASE::MATERIAL& m = scene.materials[0];
        m.uOffset = value();
        m.vOffset = value();
        m.uTiling = value();
        m.vTiling = value();
        m.uvwAngle = kind(random) == 0 ? value() : 0;
        // Keeps the low 32 bits, so the width may also be zero, negative or very large.
        const int width = static_cast<int>(random());
        const std::string body = Textured(scene, width, 256) + Plain(scene);
        EXPECT_EQ(body.find("nan"), std::string::npos) << body;
        EXPECT_EQ(body.find("inf"), std::string::npos) << body;
        // Stops at the first bad scene, as each failure prints the whole text of its polygons.
        if (::testing::Test::HasFailure())
            break;
    }
}
