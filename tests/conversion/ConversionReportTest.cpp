// The warnings and the summary line of a conversion, and the messages of
// a failed write, on scenes built in code.
#include "conversion/ConversionReport.h"
#include "conversion/ResultMessages.h"
#include "t3d/EditorLimits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using testing::StartsWith;

namespace {

using Vec = ASE::VECTOR3;

// Builds a mesh in which no two triangles share a vertex: each three corners in a row make one
// face, and corner k is vertex k. The number of corners should be a multiple of 3, as the division
// for numFaces drops a remainder.
ASE::GEOMOBJECT Object(std::string name, std::vector<Vec> corners)
{
    ASE::GEOMOBJECT object;
    object.name = std::move(name);
    for (const Vec& p : corners) {
        // Must come before the vertex is added: the size at this point is the index the new vertex
        // will get.
        object.mesh.faces.push_back(static_cast<int>(object.mesh.vertices.size()));
        object.mesh.vertices.push_back(p);
    }
    object.mesh.numVertices = static_cast<int>(object.mesh.vertices.size());
    object.mesh.numFaces = object.mesh.numVertices / 3;
    return object;
}

// The texture name in the messages is the bitmap's file name without folder and extension, so
// "a,b.pcx" is reported as "a,b".
ASE::MATERIAL Textured(std::string bitmap)
{
    ASE::MATERIAL m;
    m.flags = ASE::MAT_MAP_DIFFUSE | ASE::MAT_BITMAP;
    m.bitmap = std::move(bitmap);
    return m;
}

// Gives every corner of the object texture coordinates (u, v) from uv.
void Texture(ASE::GEOMOBJECT& object, int material, std::vector<Vec> uv)
{
    // Meant to be called once for an object without texture faces, since the indices start at 0
    // and are appended. The list uv is used in turn and must not be empty: three entries give each
    // triangle the same texture triangle, a single entry puts all corners on one point.
    object.mesh.materialRef = material;
    for (std::size_t k = 0; k < object.mesh.faces.size(); ++k) {
        object.mesh.textureFaces.push_back(static_cast<int>(k));
        object.mesh.textureVertices.push_back(uv[k % uv.size()]);
    }
}

// A right triangle with sides of 10, far above the editor's limits, so it draws no warning by
// itself.
const std::vector<Vec> kGood = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
const std::vector<Vec> kUV = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

} // namespace

TEST(EditorLimits, DropsTrianglesWithMergedCornersOrNoArea)
{
    struct Row {
        Vec a, b, c;
        bool dropped;
    };
    // Two corners merge when they are less than 0.002 apart on all three axes. A triangle is also
    // dropped when the squared length of its cross product is below 1e-4, that is, a cross product
    // shorter than 0.01. The third row has 0.002 * 1 = 0.002, squared 4e-6, and goes; the fourth
    // has 0.0021 * 10 = 0.021, squared 4.4e-4, and stays.
    const Row rows[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false},
        {{0, 0, 0}, {0.0019, 0.0019, -0.0019}, {0, 1, 0}, true}, // a and b merge
        {{0, 0, 0}, {0.002, 0, 0}, {0, 1, 0}, true},             // no merge, but area too small
        {{0, 0, 0}, {0.0021, 0, 0}, {0, 10, 0}, false},          // cross 0.021: squared above 1e-4
        {{0, 0, 0}, {0.0009, 0, 0}, {0, 10, 0}, true},           // merged on every axis
        {{0, 0, 0}, {5, 0, 0}, {10, 0.0001, 0}, true},           // long and thin: squared cross 2.5e-7
        {{0, 0, 0}, {0, 1, 0}, {0.0019, 0.0019, 0}, true},       // c merges with a
    };
    for (const Row& row : rows)
        EXPECT_EQ(EditorDropsTriangle(row.a, row.b, row.c), row.dropped) << row.b.x << " " << row.c.x << " " << row.c.y;
}

TEST(ConversionReport, OneWarningForEachThingTheEditorDropsOrMisreads)
{
    ASE scene;
    scene.name = "Tri-mesh,room.ase";
    // Materials 0 to 3 each have a name that earns one warning; number 4 is plain, so that the
    // object using it is reported for its texture triangles alone.
    scene.materials = {Textured(std::string(64, 'w') + ".pcx"), Textured("a,b.pcx"), Textured(".pcx"),
                       Textured("ENTITIES.pcx"), Textured("ok.pcx")};
    // Three triangles: a good one, a long thin one and one with two equal corners. Faces count
    // from 0, so the first one dropped is face 1.
    ASE::GEOMOBJECT dropped = Object(
        "Thin",
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {5, 0, 0}, {10, 0.0001, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}});
    ASE::GEOMOBJECT collapsed = Object("Flat", {kGood[0], kGood[1], kGood[2], kGood[0], kGood[1], kGood[2]});
    // One coordinate for all corners collapses both texture triangles, while the triangles
    // themselves are good and are not dropped.
    Texture(collapsed, 4, {{0.5, 0.5, 0}});
    std::vector<ASE::GEOMOBJECT> named;
    for (int m = 0; m < 4; ++m) {
        named.push_back(Object("Named" + std::to_string(m), kGood));
        Texture(named.back(), m, kUV);
    }
    // 65,537 polygons in all.
    ASE::GEOMOBJECT many = Object("Many", kGood);
    // Thin has 3 faces, Flat 2 and the four Named objects 1 each, so this one gets the other
    // 65,528. All of them use the same three vertices, which keeps the scene small.
    many.mesh.faces.resize(3 * (65537 - 3 - 2 - 4), 0);
    for (std::size_t k = 0; k < many.mesh.faces.size(); ++k)
        many.mesh.faces[k] = static_cast<int>(k % 3);
    // Object() had set this to 1 for the three corners it was given; the count has to follow the
    // longer face list.
    many.mesh.numFaces = static_cast<int>(many.mesh.faces.size() / 3);
    scene.objects = {dropped, collapsed, named[0], named[1], named[2], named[3], many};
    scene.skipped = {{"Empty", ASE::NO_FACES}, {"", ASE::NO_VERTICES}};
    scene.skippedObjects = 2;
    // The expected text names 65537 polygons, so a slip in the sum above stops the test here.
    ASSERT_EQ(scene.CountFaces(), 65537);

    const std::vector<TEXTURESIZE> sizes(scene.materials.size());
    // 0x10040 is 65600: 0x40 and the PF_NoMerge bit 0x10000. The false says that the word was not
    // derived but given, which the warning about the bit needs.
    const std::vector<std::string> warnings = ConversionWarnings(scene, sizes, 0x10040, false);
    // In the order the warnings must come. The first two matchers both belong to the first
    // warning, so there is one matcher more than there are warnings.
    const std::vector<testing::Matcher<const std::string&>> expected = {
        StartsWith("object \"Thin\": 2 triangles the editor drops on import"),
        testing::HasSubstr("the first is face 1"),
        StartsWith("object \"Flat\": 2 textured triangles have a collapsed texture triangle"),
        StartsWith("texture name \"" + std::string(64, 'w') + "\" is 64 characters long"),
        StartsWith("texture name \"a,b\" holds a comma; the editor cuts the name there, to \"a\""),
        StartsWith("the texture name of object \"Named2\" is empty"),
        StartsWith("texture name \"ENTITIES\" holds \"ENTITIES\""),
        StartsWith("brush name \"Tri-mesh,room\" holds \"Tri-mesh,\""),
        StartsWith("the brush has 65537 polygons"),
        StartsWith("the flag word 65600 holds PF_NoMerge (0x10000)"),
        StartsWith("object \"Empty\" was skipped: it has no faces"),
        StartsWith("an unnamed object was skipped: it has no vertices"),
    };
    // Has to stop the test on a mismatch, because the loop below indexes both lists; from the
    // second warning on, warning i goes with matcher i + 1.
    ASSERT_EQ(warnings.size(), expected.size() - 1) << testing::PrintToString(warnings);
    EXPECT_THAT(warnings[0], testing::AllOf(expected[0], expected[1]));
    for (std::size_t i = 1; i < warnings.size(); ++i)
        EXPECT_THAT(warnings[i], expected[i + 1]);

    // Derived flags never strip; 65,536 polygons still render.
    scene.objects.back().mesh.numFaces -= 1;
    // Two fewer: the warning about the polygon count and the one about the flag word.
    EXPECT_EQ(ConversionWarnings(scene, sizes, 0x10040, true).size(), warnings.size() - 2);
    // Merged into fewer polygons, it renders; written as more, it does not.
    scene.objects.back().mesh.numFaces += 1;
    // The last argument is the number of polygons written and takes the place of the scene's own
    // count. With 65536 both warnings go although the scene has 65537 faces; with 65537 only the
    // one about the flag word does.
    EXPECT_EQ(ConversionWarnings(scene, sizes, 0x10040, true, 65536).size(), warnings.size() - 2);
    EXPECT_EQ(ConversionWarnings(scene, sizes, 0x10040, true, 65537).size(), warnings.size() - 1);
}

TEST(ConversionReport, ControlBytesInANameAreSaidOnceEscapedAndTheOtherWarningsNameItAsWritten)
{
    ASE scene;
    scene.name = "ro\nom.ase";
    // The first two bitmaps give the same texture name and are reported once. The last has nothing
    // before its dot, so its name is empty: the control bytes show up only in the file name quoted
    // by that warning.
    scene.materials = {Textured("evil\r\nEnd Brush.pcx"), Textured("evil\r\nEnd Brush.bmp"), Textured("ta\tb.pcx"),
                       Textured(".b\r\nmp")};
    for (int m = 0; m < 4; ++m) {
        scene.objects.push_back(Object("N" + std::to_string(m), kGood));
        Texture(scene.objects.back(), m, kUV);
    }
    // Begins with the quote that closes the escaped name and ends with the one that opens the
    // written name. Each control byte becomes one underscore, so \r\n turns into two.
    const std::string control =
        "\" holds control characters, which would break the document's lines; it is written as \"";
    // ElementsAre fixes number and order: the texture names as the objects use them, the brush
    // name last. The warning about the space quotes "evil__End Brush", the name as it is written.
    EXPECT_THAT(ConversionWarnings(scene, std::vector<TEXTURESIZE>(4), 0, true),
                testing::ElementsAre("texture name \"evil\\r\\nEnd Brush" + control + "evil__End Brush\"",
                                     "texture name \"evil__End Brush\" holds a space; the editor cuts the name there, "
                                     "to \"evil__End\"",
                                     "texture name \"ta\\tb" + control + "ta_b\"",
                                     StartsWith("the texture name of object \"N3\" is empty (its *BITMAP file name is "
                                                "\".b\\r\\nmp\");"),
                                     "brush name \"ro\\nom" + control + "ro_om\""));
}

TEST(ConversionReport, NothingToSayAboutAPlainScene)
{
    ASE scene;
    scene.name = "room.ase";
    scene.materials = {Textured("C:\\maps\\brick.pcx")};
    scene.objects = {Object("Wall", kGood)};
    Texture(scene.objects[0], 0, kUV);
    // The word 64 is given, not derived, but lacks the PF_NoMerge bit, so it draws no warning.
    EXPECT_THAT(ConversionWarnings(scene, {TEXTURESIZE{}}, 64, false), testing::IsEmpty());
    EXPECT_EQ(ConversionSummary("room.ase", "room.t3d", scene, 0),
              "room.ase -> room.t3d: 1 polygon, 1 texture, 0 warnings, brush 10.0 x 10.0 x 0.0 units");
}

TEST(ConversionReport, FlagWordsThatAreNoPlainNumberSayWhatWasTaken)
{
    struct Row {
        std::string text; // behind the marker
        int value;        // as the parser took it
        const char* warning;
    };
    // A sign and leading zeros are fine, and the last row shows that the value decides about the
    // range, not the number of digits. INT_MIN is written as a difference because 2147483648 does
    // not fit an int. The value is handed in as the parser took it; the function only judges
    // whether the text says the same.
    const Row rows[] = {
        {"64", 64, ""},
        {"-64", -64, ""},
        {"+64", 64, ""},
        {"2147483647", 2147483647, ""},
        {"-2147483648", -2147483647 - 1, ""},
        {"x64", 0, "the flag word \"-x64\" is not a decimal number; it was taken as 0"},
        {"0x40", 0, "the flag word \"-0x40\" is not a decimal number; it was taken as 0"},
        {"64k", 64, "the flag word \"-64k\" is not a decimal number; it was taken as 64"},
        {"", 0, "the flag word \"-\" is not a decimal number; it was taken as 0"},
        {"2147483648", 2147483647,
         "the flag word \"-2147483648\" is out of the 32-bit range; it was taken as 2147483647"},
        {"00000000000064", 64, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FlagWordWarning(row.text, row.value), row.warning) << row.text;
}

TEST(ResultMessages, AWriteFailureTellsTheSceneFromTheFile)
{
    ASE scene;
    scene.objects = {Object("Box01", kGood)};
    const std::vector<TEXTURESIZE> sizes;
    // The scene has no fault, so the message falls back on the text of the error number.
    EXPECT_EQ(WriteFailureMessage("x.t3d", scene, sizes, RESULT_FAILURE, ENOSPC),
              "x.t3d: cannot write: " + std::string(std::strerror(ENOSPC)) + " (result 65535)");
    EXPECT_EQ(WriteFailureMessage("x.t3d", scene, sizes, RESULT_CANNOT_CREATE, EACCES),
              "x.t3d: cannot write: " + std::string(std::strerror(EACCES)) + " (result 12)");

    struct Row {
        const char* what;
        // A plain function pointer is enough, as the lambdas in the rows capture nothing.
        void (*spoil)(ASE::GEOMOBJECT&);
        const char* fault;
    };
    // Each row breaks one rule of the mesh. Vertex 3 is the first index past the three corners,
    // and material 2 is named in a scene without materials. The last row also has a texture corner
    // of -1, but the absent material is reported before it.
    const Row rows[] = {
        {"a corner", [](ASE::GEOMOBJECT& o) { o.mesh.faces[2] = 3; },
         "face 0 of object \"Box01\" uses vertex 3, the object has 3"},
        {"a material", [](ASE::GEOMOBJECT& o) { o.mesh.materialRef = 2; },
         "object \"Box01\" uses material 2 (*MATERIAL_REF), the scene has 0"},
        {"texture coordinates", [](ASE::GEOMOBJECT& o) { Texture(o, -1, kUV); },
         "object \"Box01\" has texture coordinates but no material"},
        {"a texture corner",
         [](ASE::GEOMOBJECT& o) {
             o.mesh.materialRef = -1;
             o.mesh.textureVertices = {{0, 0, 0}};
             o.mesh.textureFaces = {0, 0, -1};
         },
         "object \"Box01\" has texture coordinates but no material"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row spoils its own copy, so the faults do not add up.
        ASE spoilt = scene;
        row.spoil(spoilt.objects[0]);
        // ENOSPC is passed here too: a fault found in the scene must win over the error number.
        EXPECT_THAT(WriteFailureMessage("x.t3d", spoilt, sizes, RESULT_FAILURE, ENOSPC),
                    StartsWith(std::string("x.t3d: cannot write: ") + row.fault));
    }
}

// The editor reads the document's six decimals: a triangle is dropped or
// kept by the numbers as written, whatever the scene held before rounding.
TEST(ConversionReport, TheDropRuleCountsTheCornersAsWritten)
{
    struct Row {
        const char* what;
        std::vector<Vec> corners;
        bool warned;
    };
    // In the second row the cross product is about 0.02, well above the limit of 0.01, so only the
    // merging of the two corners drops the triangle. In the third, 0.0100004 * 0.9999994 lies just
    // above 0.01, but the written 0.010000 * 0.999999 lies just below it. In the fourth, the
    // written 0.010000 * 1.000000 reaches the limit and is kept.
    const Row rows[] = {
        {"corners 0.0019996 apart are written 0.002 apart: kept", {{0, 0, 0}, {0.0019996, 0, 0}, {0, 10, 0}}, false},
        {"corners 0.0019994 apart are written 0.001999 apart: dropped",
         {{0, 0, 0}, {0.0019994, 0, 0}, {0, 10, 0}},
         true},
        {"an area just above the limit written just below it: dropped",
         {{0, 0, 0}, {0.0100004, 0, 0}, {0, 0.9999994, 0}},
         true},
        {"an area just below the limit written at it: kept", {{0, 0, 0}, {0.0099996, 0, 0}, {0, 1.0000004, 0}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASE scene;
        scene.name = "edge.ase";
        std::vector<Vec> corners = row.corners;
        // Its sides are 100 long. One of two triangles lost is more than a tenth, so a smaller
        // brush would bring a second warning and upset the count.
        for (const Vec& p : kGood) // a large triangle beside it, so that no metre warning comes
            corners.push_back({p.x * 10, p.y * 10, p.z});
        scene.objects = {Object("Edge", corners)};
        const std::vector<std::string> warnings = ConversionWarnings(scene, {}, 0, true);
        EXPECT_EQ(warnings.size(), row.warned ? 1u : 0u) << testing::PrintToString(warnings);
    }
}

TEST(ConversionReport, ASmallBrushLosingMoreThanATenthIsProbablyInMetres)
{
    struct Row {
        const char* what;
        double size; // of the brush's one good triangle
        int tiny;    // triangles the editor drops, beside 9 good ones
        bool metres;
    };
    // Both conditions must hold: more than a tenth of the triangles lost, and a longest side below
    // 64. Two of 11 is about 18 percent and enough, while 1 of 10 is exactly a tenth and is not.
    const Row rows[] = {
        {"2 of 11 lost, 1.72 long", 1.72, 2, true},
        {"1 of 10 lost: a tenth only", 1.72, 1, false},
        {"2 of 11 lost, 64 long", 64, 2, false},
        {"2 of 11 lost, 63.9 long", 63.9, 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<Vec> corners;
        // The sides of kGood are 10, so size / 10 scales them to the row's size. The nine
        // triangles lie at heights up to 0.08, too little to become the longest side.
        for (int k = 0; k < 9; ++k)
            for (const Vec& p : kGood)
                corners.push_back({p.x * row.size / 10, p.y * row.size / 10, k * 0.01});
        // With corners 0.001 apart these merge on every axis, so the editor drops them all.
        for (int k = 0; k < row.tiny; ++k)
            corners.insert(corners.end(), {{0, 0, 0}, {0.001, 0, 0}, {0, 0.001, 0}});
        ASE scene;
        scene.name = "small.ase";
        scene.objects = {Object("Small", corners)};
        const std::vector<std::string> warnings = ConversionWarnings(scene, {}, 0, true);
        // Stops the test before back() is called on an empty list. Even a row without the metre
        // warning has the one about the dropped triangles.
        ASSERT_FALSE(warnings.empty());
        const std::string metres = "the editor drops " + std::to_string(row.tiny) + " of the brush's " +
                                   std::to_string(9 + row.tiny) + " triangles and its longest side is ";
        // The metre warning comes last, so the last entry is either that one or, in the other
        // rows, something else.
        EXPECT_EQ(warnings.back().rfind(metres, 0) == 0, row.metres) << warnings.back();
        if (row.metres) {
            EXPECT_THAT(warnings.back(), testing::HasSubstr("units: the scene is probably in metres; convert it "
                                                            "with --scale 45"));
        }
    }
}

TEST(ConversionReport, TheSummaryGivesTheSizeInThreeSignificantDigits)
{
    struct Row {
        double x;
        const char* text;
    };
    // Digits before the point are never rounded away: 1723.4 gives 1723, not 1720. Trailing zeros
    // stay, as in 7.90, and zero is written 0.0.
    const Row rows[] = {{0, "0.0"},       {0.0123456, "0.0123"}, {0.000123, "0.000123"},
                        {1.7249, "1.72"}, {7.9, "7.90"},         {12.345, "12.3"},
                        {99.4, "99.4"},   {172.46, "172"},       {1723.4, "1723"}};
    for (const Row& row : rows) {
        ASE scene;
        scene.name = "s.ase";
        // Only one corner has the tested x, so the brush is x long, 1 wide and flat. With x = 0
        // the triangle has no area, yet the summary still counts it as a polygon.
        scene.objects = {Object("S", {{0, 0, 0}, {row.x, 0, 0}, {0, 1, 0}})};
        EXPECT_EQ(ConversionSummary("s.ase", "s.t3d", scene, 0),
                  std::string("s.ase -> s.t3d: 1 polygon, 0 textures, 0 warnings, brush ") + row.text +
                      " x 1.00 x 0.0 units");
    }
}

TEST(ConversionReport, TheSummaryCountsTheTextureNamesThePolygonsCarry)
{
    ASE scene;
    scene.name = "t.ase";
    ASE::MATERIAL plain;
    // The first two both give the name "brick", the plain one has no bitmap and so no name, and no
    // object uses the last.
    scene.materials = {Textured("brick.pcx"), Textured("brick.bmp"), plain, Textured("wood.bmp"),
                       Textured("unused.bmp")};
    scene.objects = {Object("A", kGood), Object("B", kGood), Object("C", kGood), Object("D", kGood)};
    Texture(scene.objects[0], 0, kUV);
    Texture(scene.objects[1], 1, kUV); // written with the same name as A's
    scene.objects[2].mesh.materialRef = 2;
    // Object D has no material yet, and C uses the plain one, so "brick" is the only name.
    EXPECT_THAT(ConversionSummary("t.ase", "t.t3d", scene, 0), testing::HasSubstr(": 4 polygons, 1 texture, "));
    scene.objects[3].mesh.materialRef = 3; // named on its polygons, even without texture coordinates
    EXPECT_THAT(ConversionSummary("t.ase", "t.t3d", scene, 0), testing::HasSubstr(": 4 polygons, 2 textures, "));
}

// Large enough to be measured and checked on several threads: the same
// extent and the same first fault as one pass over the objects.
TEST(ConversionReport, ASceneOfManyObjectsIsMeasuredAndCheckedAsInOnePass)
{
    ASE scene;
    scene.name = "many.ase";
    // Makes 100,000 triangles. The largest x is 4999 * 0.01 + 19 * 0.0001 + 0.5 = 50.4919, written
    // 50.5; y runs from 0 to 2 and z from -1 to 3.
    for (int i = 0; i < 5000; ++i) {
        std::vector<Vec> corners;
        for (int f = 0; f < 20; ++f) {
            const double x = i * 0.01 + f * 0.0001;
            corners.insert(corners.end(), {{x, 0, -1}, {x + 0.5, 2, 0}, {x, 0, 3}});
        }
        scene.objects.push_back(Object("O" + std::to_string(i), corners));
    }
    EXPECT_THAT(ConversionSummary("many.ase", "many.t3d", scene, 0),
                testing::EndsWith("brush 50.5 x 2.00 x 4.00 units"));
    // Asked before the scene is spoilt: without a fault the message is empty.
    EXPECT_EQ(NonFiniteMessage("many.ase", scene), "");
    // The later object gets its fault first, and the message must still name O3000, whichever
    // thread finds its fault sooner. Vertex 7 belongs to face 7 / 3 = 2, as Object() shares no
    // vertices.
    scene.objects[4000].mesh.vertices[5].z = std::numeric_limits<double>::infinity();
    scene.objects[3000].mesh.vertices[7].y = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(NonFiniteMessage("many.ase", scene),
              "many.ase: object \"O3000\", face 2: a corner's position is not a finite number (infinite or not a "
              "number) (result " +
                  std::to_string(RESULT_NOT_FINITE) + ")");
}
