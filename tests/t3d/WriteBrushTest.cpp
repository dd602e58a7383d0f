/*
 * Checks the brush text line by line, along with the two helpers that supply its names and flag
 * words. Scenes are built in memory and passed through Document, or through a T3DStream directly
 * where a test needs the partial output or its own block size. The result is then compared whole,
 * by its polygon heads, or by a fragment. Failure tests rely on the writer sending lines out in
 * order, so that what precedes the exception can be compared with the start of a good document.
 * The helper tests are tables of inputs and expected results.
 */
#include "t3d/WriteBrush.h"

#include "SceneBuilders.h"
#include "t3d/DerivePolyFlags.h"
#include "t3d/StemOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// Cuts at CR LF and drops the line ends. The closing check fails the test, without stopping it, if
// text follows the last CR LF, so a lone LF or an unfinished line cannot slip through.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The step of 2 passes over both CR and LF; after the last line, start equals the text's
    // length.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

// Keeps only the lines that open a polygon, so a test of names, flags or links does not depend on
// the coordinates.
std::vector<std::string> Heads(const std::string& document)
{
    std::vector<std::string> heads;
    for (const std::string& line : SplitLines(document))
        if (line.rfind("      Begin Polygon", 0) == 0)
            heads.push_back(line);
    return heads;
}

// Builds one object from copies of the same right triangle, with three vertices of its own per
// face and neither texture coordinates nor a material.
ASE::GEOMOBJECT SquareTriangles(int faces)
{
    ASE::GEOMOBJECT object;
    for (int i = 0; i < faces; ++i) {
        ASE::GEOMOBJECT one = Triangles({{0, 0, 0}, {64, 0, 0}, {0, 64, 0}});
        // The vertices present so far are the offset: for the second triangle, 0, 1, 2 become 3,
        // 4, 5. The indices must be added before the vertices below, or the offset would be 3 too
        // large.
        for (int index : one.mesh.faces)
            object.mesh.faces.push_back(index + static_cast<int>(object.mesh.vertices.size()));
        object.mesh.vertices.insert(object.mesh.vertices.end(), one.mesh.vertices.begin(), one.mesh.vertices.end());
    }
    object.mesh.numFaces = faces;
    object.mesh.numVertices = static_cast<int>(object.mesh.vertices.size());
    return object;
}

// The corners (0,0,0), (64,0,0), (0,64,0) come out in the order second, first, third, with y
// negated; this is why a y of 0 prints with a minus sign. Without texture coordinates the origin
// is the first vertex written.
const std::string kPlainSquareBody = Lines({
    "         Origin   +00064.000000,-00000.000000,+00000.000000",
    "         Normal   -00000.000000,+00000.000000,+00001.000000",
    "         Vertex   +00064.000000,-00000.000000,+00000.000000",
    "         Vertex   +00000.000000,-00000.000000,+00000.000000",
    "         Vertex   +00000.000000,-00064.000000,+00000.000000",
});

} // namespace

TEST(WriteBrush, CompleteDocument)
{
    ASE scene = WorkedExample();
    scene.materials[0].shading = "Blinn";
    // On the U axis, u rises by 0.5 over 128 units, is tiled twice and scaled by the width of 128:
    // 0.5 / 128 * 2 * 128 = 1. On the V axis, 0.5 / 64 * 64 = 0.5, with the sign turned. The flags
    // are the derived 0x200000 for Blinn, printed in decimal; the custom 0x100 is dropped because
    // deriving is on.
    EXPECT_EQ(Document(scene, {{128, 64}}, 0x100, true),
              Lines({
                  "Begin Brush Name=room",
                  "   Begin PolyList",
                  "      Begin Polygon Texture=brick Flags=2097152 Link=0",
                  "         Origin   +00025.600000,-00000.000000,+00064.000000",
                  "         Normal   -00000.000000,-00001.000000,+00000.000000",
                  "         TextureU +00001.000000,-00000.000000,+00000.000000",
                  "         TextureV +00000.000000,-00000.000000,-00000.500000",
                  "         Vertex   +00128.000000,-00000.000000,+00000.000000",
                  "         Vertex   +00000.000000,-00000.000000,+00000.000000",
                  "         Vertex   +00000.000000,-00000.000000,+00064.000000",
                  "      End Polygon",
                  "   End PolyList",
                  "End Brush",
              }));
}

TEST(WriteBrush, SceneWithoutObjectsHasFourLines)
{
    ASE scene;
    // The brush name ends at the first dot, not the last: "my", not "my.room".
    scene.name = "my.room.ase";
    EXPECT_EQ(Document(scene), Lines({"Begin Brush Name=my", "   Begin PolyList", "   End PolyList", "End Brush"}));
}

TEST(WriteBrush, PlainPolygonWithoutMaterial)
{
    // With no name set the brush is called NO_NAME. With no material and a flag word of 0, the
    // head has neither Texture nor Flags, and the body has no texture axes.
    ASE scene;
    scene.objects.push_back(SquareTriangles(1));
    EXPECT_EQ(Document(scene, {}, 0, false),
              Lines({"Begin Brush Name=NO_NAME", "   Begin PolyList", "      Begin Polygon Link=0"}) +
                  kPlainSquareBody + Lines({"      End Polygon", "   End PolyList", "End Brush"}));
}

TEST(WriteBrush, LinkCountsFacesWithinEachObject)
{
    ASE scene;
    scene.objects = {SquareTriangles(2), SquareTriangles(1), SquareTriangles(3)};
    // The objects now hold 2, 0, 1 and 3 faces. Link restarts at 0 for each object that has faces,
    // giving 0 1, 0, 0 1 2, and the empty one leaves no gap.
    scene.objects.insert(scene.objects.begin() + 1, ASE::GEOMOBJECT{}); // no faces: nothing written
    const std::vector<std::string> expected = {
        "      Begin Polygon Link=0", "      Begin Polygon Link=1", "      Begin Polygon Link=0",
        "      Begin Polygon Link=0", "      Begin Polygon Link=1", "      Begin Polygon Link=2",
    };
    EXPECT_EQ(Heads(Document(scene)), expected);
}

TEST(WriteBrush, HeadPieces)
{
    // One scene with a single triangle per row; head is the text expected after "Begin Polygon ".
    struct Case {
        const char* what;
        std::uint32_t materialFlags; // 0: the object has no material
        const char* bitmap;
        PolyFlags customFlags;
        bool derive;
        bool receiveShadow;
        const char* head;
    };
    const std::uint32_t textured = ASE::MAT_MAP_DIFFUSE | ASE::MAT_BITMAP;
    // A flag word of 0 is left out, and bit 31 prints as an unsigned number: 0x80000001 is
    // 2147483649. Texture needs both the diffuse map and the bitmap flag, but is written even when
    // the stem is empty. Deriving replaces the custom word outright: a receiving object gives
    // 0x8000 = 32768 without the 0x100, and a derived 0 does not fall back to it.
    const Case cases[] = {
        {"custom word 0", textured, "brick.bmp", 0, false, true, "Texture=brick Link=0"},
        {"bits 31 and 0", textured, "brick.bmp", 0x80000001, false, false, "Texture=brick Flags=2147483649 Link=0"},
        {"name to its first dot", textured, "brick.wall.bmp", 0, false, false, "Texture=brick Link=0"},
        {"spaces kept", textured, "old brick.pcx", 0, false, false, "Texture=old brick Link=0"},
        {"only a suffix", textured, ".bmp", 0, false, false, "Texture= Link=0"},
        {"no diffuse map", ASE::MAT_BITMAP, "brick.bmp", 0, false, false, "Link=0"},
        {"no bitmap name", ASE::MAT_MAP_DIFFUSE, "NO_BITMAP", 0, false, false, "Link=0"},
        {"derived replaces custom", textured, "brick.bmp", 0x100, true, true, "Texture=brick Flags=32768 Link=0"},
        {"derived 0", textured, "brick.bmp", 0x100, true, false, "Texture=brick Link=0"},
        {"no material, derived", 0, "", 0x100, true, true, "Flags=32768 Link=0"},
    };
    for (const Case& c : cases) {
        ASE scene;
        scene.objects.push_back(SquareTriangles(1));
        scene.objects[0].mesh.receiveShadow = c.receiveShadow;
        if (c.materialFlags != 0) {
            scene.materials.push_back(TexturedMaterial(c.bitmap));
            // Overwrites the full set of flags from TexturedMaterial, so the row alone decides
            // which map flags are present.
            scene.materials[0].flags = c.materialFlags;
            scene.objects[0].mesh.materialRef = 0;
        }
        EXPECT_EQ(Heads(Document(scene, {{128, 64}}, c.customFlags, c.derive)),
                  std::vector<std::string>{"      Begin Polygon " + std::string(c.head)})
            << c.what;
    }
}

TEST(WriteBrush, TextureSizeOnlyForTexturedMaterials)
{
    // Texture coordinates (0,0) (1,0) (0,1) on a 64-unit triangle: the axes
    // are the texture size over 64.
    ASE scene = WorkedExample();
    // A fresh material drops the worked example's offset and tiling, which would otherwise change
    // the axes.
    scene.materials[0] = TexturedMaterial("brick.bmp");
    scene.objects[0] = SquareTriangles(1);
    AddTextureCoordinates(scene.objects[0], {{0, 0}, {1, 0}, {0, 1}});
    scene.objects[0].mesh.materialRef = 0;
    // u rises by 1 over 64 units on a width of 128, so the axis is 128 / 64 = 2. With the fallback
    // width below it is 256 / 64 = 4.
    EXPECT_NE(Document(scene, {{128, 64}}).find("TextureU +00002.000000"), std::string::npos);
    scene.materials[0].flags = ASE::MAT_MAP_DIFFUSE; // no bitmap: 256 x 256 whatever the list holds
    EXPECT_NE(Document(scene, {{128, 64}}).find("TextureU +00004.000000"), std::string::npos);
    // An empty list is accepted here because no size is looked up for a material without a bitmap;
    // for a textured one it would be too short.
    EXPECT_NE(Document(scene, {}).find("TextureU +00004.000000"), std::string::npos);
}

TEST(WriteBrush, FailureKeepsTheLinesBefore)
{
    // Two copies of the worked example's object; a good document has 2 lines,
    // 9 per polygon (head, 7 body lines, end), then 2.
    ASE good = WorkedExample();
    good.objects.push_back(good.objects[0]);
    const std::vector<std::string> goodLines = SplitLines(Document(good, {{128, 64}}));
    struct Case {
        const char* what;
        void (*spoil)(ASE&);
        // Counts the lines taken from the good document: 11 is the 2 opening lines and the whole
        // first polygon, 20 adds the second polygon. lastHead is the head already written when the
        // failure comes, or null if it comes earlier.
        std::size_t kept;
        const char* lastHead;
    };
    // Each row spoils only the second object, or the lists it refers to, so the first polygon
    // always comes out complete. In the last row, 2 faces are claimed over 3 face entries: face 0
    // is written in full, then the head with Link=1, and only then does reading entry 3 fail.
    const Case cases[] = {
        {"materialRef beyond the list: before the head", [](ASE& s) { s.objects[1].mesh.materialRef = 1; }, 11,
         nullptr},
        {"texture vertices without material: after the head", [](ASE& s) { s.objects[1].mesh.materialRef = -1; }, 11,
         "      Begin Polygon Link=0"},
        {"sizes list too short: after the head",
         [](ASE& s) {
             // Makes reference 1 valid among the materials while the list of sizes still has one
             // entry, so it is the size lookup that fails and not the material lookup.
             s.materials.push_back(s.materials[0]);
             s.objects[1].mesh.materialRef = 1;
         },
         11, "      Begin Polygon Texture=brick Link=0"},
        {"vertex index beyond", [](ASE& s) { s.objects[1].mesh.faces[0] = 7; }, 11,
         "      Begin Polygon Texture=brick Link=0"},
        {"texture vertex index beyond", [](ASE& s) { s.objects[1].mesh.textureFaces[2] = -1; }, 11,
         "      Begin Polygon Texture=brick Link=0"},
        {"more faces than face entries", [](ASE& s) { s.objects[1].mesh.numFaces = 2; }, 20,
         "      Begin Polygon Texture=brick Link=1"},
    };
    for (const Case& c : cases) {
        // A fresh copy per case, so that one spoiled scene does not carry over into the next.
        ASE scene = good;
        c.spoil(scene);
        StringSink sink;
        T3DStream out(sink);
        EXPECT_THROW(WriteBrush(scene, {{128, 64}}, 0, false, out), std::out_of_range) << c.what;
        // After an exception the last lines may still sit in the stream's block; without this
        // flush they would be missing from sink.text.
        out.Flush();
        std::vector<std::string> expected(goodLines.begin(), goodLines.begin() + static_cast<std::ptrdiff_t>(c.kept));
        if (c.lastHead)
            expected.push_back(c.lastHead);
        EXPECT_EQ(SplitLines(sink.text), expected) << c.what;
    }
}

TEST(WriteBrush, SmallBlocksGiveTheSameBytes)
{
    ASE scene = WorkedExample();
    // Makes 301 objects. Passing an element of the vector to its own push_back is allowed by the
    // standard library, even when the vector has to grow.
    for (int i = 0; i < 300; ++i)
        scene.objects.push_back(scene.objects[0]);
    scene.materials[0].bitmap = std::string(10000, 'b'); // a head longer than a block
    const std::string whole = Document(scene, {{128, 64}});
    // Counts the calls as well as collecting the text, so the test can tell a stream that hands
    // over many blocks from one that gathers everything first.
    struct CountingSink final : T3DSink {
        void Write(const char* data, std::size_t size) override
        {
            text.append(data, size);
            ++writes;
        }
        std::string text;
        int writes = 0;
    } sink;
    // Asks for blocks of one byte, while Document above used the default size; the bytes must
    // agree, whatever the division.
    T3DStream out(sink, 1);
    WriteBrush(scene, {{128, 64}}, 0, false, out);
    EXPECT_EQ(sink.text, whole);
    // Shows that the block size took effect: output held back to the end would arrive in far fewer
    // writes than there are polygons.
    EXPECT_GT(sink.writes, 300);
}

TEST(StemOf, TextUpToTheFirstDot)
{
    struct Row {
        const char* name;
        const char* stem;
    };
    // The first dot counts wherever it stands, even in a folder's name: "C:\maps.v2\wall" gives
    // "C:\maps". A name without a dot is returned whole, and one that starts with a dot gives an
    // empty stem.
    const Row rows[] = {
        {"brick.wall.bmp", "brick"},
        {"room.ase", "room"},
        {"rock", "rock"},
        {".bmp", ""},
        {"", ""},
        {"a.", "a"},
        {"old brick.pcx", "old brick"},
        {"C:\\maps.v2\\wall", "C:\\maps"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(StemOf(row.name), row.stem) << row.name;
}

TEST(DerivePolyFlags, WordFromShadowShadingAndTransparency)
{
    struct Row {
        bool receiveShadow;
        bool hasMaterial;
        std::uint32_t flags;
        const char* shading;
        double transparency;
        PolyFlags word;
    };
    const std::uint32_t textured = ASE::MAT_MAP_DIFFUSE | ASE::MAT_BITMAP;
    const double nan = std::nan("");
    // The word is a sum of bits: 0x8000 for receiving shadows, 0x200000 for Blinn shading, 0x4 for
    // transparency above 0, so the first row gives 0x208004. The last two need both the diffuse
    // map and the bitmap flag. Shading must match exactly, including case and trailing spaces, and
    // neither -1 nor NaN counts as transparent.
    const Row rows[] = {
        {true, true, textured, "Blinn", 0.5, 0x208004},
        {true, true, textured, "Phong", 0.5, 0x8004},
        {false, true, textured, "Blinn", 0, 0x200000},
        {false, true, textured, "blinn", 0.1, 0x4},
        {false, true, textured, "Blinn2", -1, 0},
        {false, true, textured, "Blinn ", nan, 0},
        {false, true, ASE::MAT_MAP_DIFFUSE, "Blinn", 0.5, 0},
        {false, true, ASE::MAT_BITMAP, "Blinn", 0.5, 0},
        {true, true, ASE::MAT_MAP_DIFFUSE, "Blinn", 0.5, 0x8000},
        {true, false, 0, "", 0, 0x8000},
        {false, false, 0, "", 0, 0},
    };
    for (const Row& row : rows) {
        ASE::GEOMOBJECT object;
        object.mesh.receiveShadow = row.receiveShadow;
        ASE::MATERIAL m;
        m.flags = row.flags;
        m.shading = row.shading;
        m.transparency = row.transparency;
        // A null material stands for an object that has none; the shadow bit is still derived from
        // the object.
        EXPECT_EQ(DerivePolyFlags(object, row.hasMaterial ? &m : nullptr), row.word)
            << row.shading << " " << row.transparency;
    }
}
