// Hostile ASE texts through the loader and the writer: each row's result code
// follows from the file rules, and nothing crashes, hangs or reads outside
// its text.
#include "RobustnessSupport.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

using robust::Conversion;
using robust::Convert;

// One textured material; one object of two faces with texture coordinates
// and no normals, every keyword in its place.
const std::string kScene = R"(*3DSMAX_ASCIIEXPORT 200
*SCENE {
 *SCENE_BACKGROUND_STATIC 0.1 0.2 0.3
}
*MATERIAL_LIST {
 *MATERIAL_COUNT 1
 *MATERIAL 0 {
  *MATERIAL_NAME "Brick"
  *MATERIAL_SHADING Blinn
  *MAP_DIFFUSE {
   *MAP_NAME "Map #1"
   *BITMAP "C:\maps\brick.bmp"
   *UVW_U_TILING 1.0
  }
 }
}
*GEOMOBJECT {
 *NODE_NAME "Quad"
 *NODE_TM {
  *NODE_NAME "Quad"
  *INHERIT_POS 0 0 0
  *INHERIT_ROT 0 0 0
  *INHERIT_SCL 0 0 0
  *TM_ROW0 1 0 0
  *TM_ROW1 0 1 0
  *TM_ROW2 0 0 1
  *TM_ROW3 0 0 0
  *TM_POS 0 0 0
  *TM_ROTAXIS 0 0 0
  *TM_ROTANGLE 0
  *TM_SCALE 1 1 1
  *TM_SCALEAXIS 0 0 0
  *TM_SCALEAXISANG 0
 }
 *MESH {
  *TIMEVALUE 0
  *MESH_NUMVERTEX 4
  *MESH_NUMFACES 2
  *MESH_VERTEX_LIST {
   *MESH_VERTEX 0 0 0 0
   *MESH_VERTEX 1 128 0 0
   *MESH_VERTEX 2 0 0 64
   *MESH_VERTEX 3 128 0 64
  }
  *MESH_FACE_LIST {
   *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID 0
   *MESH_FACE 1: A: 1 B: 3 C: 2 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID 0
  }
  *MESH_NUMTVERTEX 4
  *MESH_TVERTLIST {
   *MESH_TVERT 0 0 0 0
   *MESH_TVERT 1 1 0 0
   *MESH_TVERT 2 0 1 0
   *MESH_TVERT 3 1 1 0
  }
  *MESH_NUMTVFACES 2
  *MESH_TFACELIST {
   *MESH_TFACE 0 0 1 2
   *MESH_TFACE 1 1 3 2
  }
 }
 *PROP_MOTIONBLUR 0
 *PROP_CASTSHADOW 1
 *PROP_RECVSHADOW 1
 *MATERIAL_REF 0
}
)";

// kScene with its first occurrence of from replaced by to.
std::string With(std::string_view from, std::string_view to, std::string text = kScene)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "no " << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Where the head line of polygon n (from 0) begins.
std::size_t HeadAt(const std::string& document, int n)
{
    std::size_t at = 0;
    for (int k = 0; k <= n && at != std::string::npos; ++k)
        at = document.find("      Begin Polygon ", k == 0 ? 0 : at + 1);
    EXPECT_NE(at, std::string::npos) << "no head " << n;
    return at;
}

std::string BeforeHead(const std::string& document, int n)
{
    return document.substr(0, HeadAt(document, n));
}

std::string ThroughHead(const std::string& document, int n)
{
    return document.substr(0, document.find("\r\n", HeadAt(document, n)) + 2);
}

const std::string kBrushStart = "Begin Brush Name=scene\r\n   Begin PolyList\r\n";

struct Row {
    const char* what;
    std::string text;
    int load;
    int write; // -1 when the load refuses the file
    std::function<void(const ASE&, const std::string& document)> check;
};

// Each row through the library, then through the program with the custom flag
// word 0 (as the library ran): the status says the same, the file holds the
// same document, and a refused scene or a failed write leaves the old file.
void RunRows(const std::vector<Row>& rows)
{
    TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASE scene;
        const Conversion c = Convert(row.text, 0, false, &scene);
        EXPECT_EQ(c.load, row.load);
        EXPECT_EQ(c.write, row.write);
        if (c.write >= 0) {
            ASSERT_GE(c.document.size(), 2u);
            EXPECT_EQ(c.document.substr(c.document.size() - 2), "\r\n") << "whole lines only";
        }
        if (row.check && !testing::Test::HasFailure())
            row.check(scene, c.document);

        WriteBytes(dir / "scene.ase", row.text);
        WriteBytes(dir / "out.t3d", "Begin Map\r\nkeep me\r\n");
        EXPECT_EQ(robust::RunProgram(dir, {"scene.ase", "out.t3d", "-0"}), robust::ExpectedStatus(c));
        EXPECT_EQ(ReadBytes(dir / "out.t3d"), c.load == 0 && c.write == 0 ? c.document : "Begin Map\r\nkeep me\r\n");
    }
}

const std::string& GoodDocument()
{
    static const std::string document = [] {
        const Conversion c = Convert(kScene);
        EXPECT_EQ(c.load, 0);
        EXPECT_EQ(c.write, 0);
        return c.document;
    }();
    return document;
}

TEST(HostileInput, TheSceneItselfConverts)
{
    const std::string& document = GoodDocument();
    EXPECT_EQ(document.substr(0, kBrushStart.size()), kBrushStart);
    EXPECT_NE(document.find("      Begin Polygon Texture=brick Link=1\r\n"), std::string::npos);
    EXPECT_EQ(document.substr(document.size() - 11), "End Brush\r\n");
}

TEST(HostileInput, NulBytes)
{
    const std::string nul(1, '\0');
    RunRows({
        {"a NUL before the header word", nul + kScene, ASE::NOT_ASE_FILE, -1, {}},
        {"a NUL glued to the header word",
         With("*3DSMAX_ASCIIEXPORT", "*3DSMAX_ASCIIEXPORT" + nul),
         ASE::NOT_ASE_FILE,
         -1,
         {}},
        {"only NULs", std::string(4096, '\0'), ASE::NOT_ASE_FILE, -1, {}},
        // The word is another one: "*MESH_NUMFACES" is not found.
        {"a NUL glued to a keyword", With("*MESH_NUMFACES", "*MESH_NUMFACES" + nul), -3, -1, {}},
        // A real stops at the NUL; the next two reads fail and keep 0.
        {"a NUL behind a coordinate", With("*MESH_VERTEX 3 128 0 64", "*MESH_VERTEX 3 128" + nul + " 5 64"), 0, 0,
         [](const ASE& s, const std::string&) {
             const ASE::VECTOR3& v = s.objects[0].mesh.vertices[3];
             EXPECT_EQ(v.x, 128.0);
             EXPECT_EQ(v.y, 0.0);
             EXPECT_EQ(v.z, 0.0);
         }},
        // Names are bytes, but the document holds no NUL: it goes out as "_".
        {"a NUL inside the bitmap name", With("brick.bmp", "br" + nul + "ick.bmp"), 0, 0,
         [nul](const ASE&, const std::string& document) {
             EXPECT_NE(document.find("Texture=br_ick Link=0"), std::string::npos);
             EXPECT_EQ(document.find(nul), std::string::npos);
         }},
    });
}

std::string Utf16(const std::string& text, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : text) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

TEST(HostileInput, Utf16TextIsNotAnAseFile)
{
    RunRows({
        {"UTF-16 little endian", Utf16(kScene, false), ASE::NOT_ASE_FILE, -1, {}},
        {"UTF-16 big endian", Utf16(kScene, true), ASE::NOT_ASE_FILE, -1, {}},
        {"UTF-16 without its byte-order mark", Utf16(kScene, false).substr(2), ASE::NOT_ASE_FILE, -1, {}},
    });
}

TEST(HostileInput, HugeWords)
{
    const std::string word(10'000'000, 'A');
    const std::string digits(10'000'000, '9');
    RunRows({
        {"a single word of 10 MB", word, ASE::NOT_ASE_FILE, -1, {}},
        {"a word of 10 MB between two objects' keywords", With("*GEOMOBJECT", word + "\n*GEOMOBJECT"), 0, 0,
         [](const ASE& s, const std::string&) { EXPECT_EQ(s.objects.size(), 1u); }},
        // Out of range: the count fails to read and stays 0, so the object is dropped.
        {"a face count of 10 MB of digits", With("*MESH_NUMFACES 2", "*MESH_NUMFACES " + digits), 0, 0,
         [](const ASE& s, const std::string& document) {
             EXPECT_TRUE(s.objects.empty());
             EXPECT_EQ(s.skippedObjects, 1);
             EXPECT_EQ(document, kBrushStart + "   End PolyList\r\nEnd Brush\r\n");
         }},
    });
}

TEST(HostileInput, HundredMegabytesOfOneKeyword)
{
    std::string text = "*3DSMAX_ASCIIEXPORT\n";
    text.reserve(100'000'000 + 32);
    while (text.size() < 100'000'000)
        text += "*GEOMOBJECT\n";
    // The first object has no "*NODE_NAME" before the next "*GEOMOBJECT".
    EXPECT_EQ(Convert(text).load, -1);
    text.replace(0, 20, std::string(20, ' '));
    EXPECT_EQ(Convert(text).load, ASE::NOT_ASE_FILE);
}

TEST(HostileInput, NumbersOutOfTheOrdinary)
{
    const std::string digits400(400, '9');
    const std::string tiny = "0." + std::string(399, '0') + "1";
    auto vertex3 = [](double x, double y, double z) {
        return [=](const ASE& s, const std::string&) {
            const ASE::VECTOR3& v = s.objects[0].mesh.vertices[3];
            EXPECT_EQ(v.x, x);
            EXPECT_EQ(v.y, y);
            EXPECT_EQ(v.z, z);
        };
    };
    RunRows({
        // Too large: the read fails, the failed state skips y and z.
        {"a coordinate of 400 digits", With("*MESH_VERTEX 3 128 0 64", "*MESH_VERTEX 3 " + digits400 + " 7 9"), 0, 0,
         vertex3(0, 0, 0)},
        {"1e999 as a coordinate", With("*MESH_VERTEX 3 128 0 64", "*MESH_VERTEX 3 1e999 7 9"), 0, 0, vertex3(0, 0, 0)},
        // Too small: the nearest double, and the read goes on.
        {"a coordinate of 400 digits below 1", With("*MESH_VERTEX 3 128 0 64", "*MESH_VERTEX 3 " + tiny + " 7 9"), 0, 0,
         vertex3(0, 7, 9)},
        // An int stops at "e": one face.
        {"1e999 as the face count", With("*MESH_NUMFACES 2", "*MESH_NUMFACES 1e999"), 0, 0,
         [](const ASE& s, const std::string& document) {
             EXPECT_EQ(s.objects[0].mesh.numFaces, 1);
             EXPECT_EQ(document, BeforeHead(GoodDocument(), 1) + "   End PolyList\r\nEnd Brush\r\n");
         }},
        {"a vertex count of 400 digits", With("*MESH_NUMVERTEX 4", "*MESH_NUMVERTEX " + digits400), 0, 0,
         [](const ASE& s, const std::string&) { EXPECT_EQ(s.skippedObjects, 1); }},
        {"-0 everywhere a number stands",
         With("*MESH_VERTEX 0 0 0 0", "*MESH_VERTEX -0 -0 -0 -0", With("*MATERIAL_REF 0", "*MATERIAL_REF -0")), 0, 0,
         [](const ASE& s, const std::string& document) {
             const ASE::VECTOR3& v = s.objects[0].mesh.vertices[0];
             EXPECT_TRUE(std::signbit(v.x) && std::signbit(v.y) && std::signbit(v.z));
             EXPECT_EQ(s.objects[0].mesh.materialRef, 0);
             // y is written negated.
             EXPECT_NE(document.find("Vertex   -00000.000000,+00000.000000,-00000.000000\r\n"), std::string::npos);
         }},
    });
}

TEST(HostileInput, IndicesOutsideTheirArrays)
{
    const std::string& good = GoodDocument();
    const std::string noMaterialHead = kBrushStart + "      Begin Polygon Link=0\r\n";
    RunRows({
        // The head is written before the body fails.
        {"a face corner of -1", With("A: 1 B: 3 C: 2", "A: -1 B: 3 C: 2"), 0, RESULT_FAILURE,
         [&](const ASE&, const std::string& d) { EXPECT_EQ(d, ThroughHead(good, 1)); }},
        {"a face corner of 2^31-1", With("A: 1 B: 3 C: 2", "A: 1 B: 3 C: 2147483647"), 0, RESULT_FAILURE,
         [&](const ASE&, const std::string& d) { EXPECT_EQ(d, ThroughHead(good, 1)); }},
        {"a texture face corner of -1", With("*MESH_TFACE 1 1 3 2", "*MESH_TFACE 1 1 -1 2"), 0, RESULT_FAILURE,
         [&](const ASE&, const std::string& d) { EXPECT_EQ(d, ThroughHead(good, 1)); }},
        {"a texture face corner of 2^31-1", With("*MESH_TFACE 0 0 1 2", "*MESH_TFACE 0 2147483647 1 2"), 0,
         RESULT_FAILURE, [&](const ASE&, const std::string& d) { EXPECT_EQ(d, ThroughHead(good, 0)); }},
        // Texture vertices but no material: the body needs the material.
        {"a material reference of -1", With("*MATERIAL_REF 0", "*MATERIAL_REF -1"), 0, RESULT_FAILURE,
         [&](const ASE&, const std::string& d) { EXPECT_EQ(d, noMaterialHead); }},
        // Fails before anything of the polygon's head.
        {"a material reference of 2^31-1", With("*MATERIAL_REF 0", "*MATERIAL_REF 2147483647"), 0, RESULT_FAILURE,
         [&](const ASE&, const std::string& d) { EXPECT_EQ(d, kBrushStart); }},
        // Without texture vertices a missing material is no fault.
        {"a material reference of -1 without texture vertices",
         With("*MATERIAL_REF 0", "*MATERIAL_REF -1", With("*MESH_NUMTVERTEX 4", "*MESH_NUMTVERTEX 0")), 0, 0,
         [](const ASE&, const std::string& d) {
             EXPECT_NE(d.find("      Begin Polygon Link=1\r\n"), std::string::npos);
         }},
        // Face material ids are stored, never used by the writer.
        {"material ids of -1 and 2^31-1",
         With("*MESH_MTLID 0", "*MESH_MTLID -1", With("*MESH_MTLID 0", "*MESH_MTLID 2147483647")), 0, 0,
         [&](const ASE&, const std::string& d) { EXPECT_EQ(d, good); }},
    });
}

TEST(HostileInput, RepeatedMaterialWords)
{
    std::string repeated;
    for (int i = 0; i < 100000; ++i)
        repeated += "*MATERIAL ";
    std::string numbered;
    for (int i = 0; i < 20000; ++i)
        numbered += "*MATERIAL " + std::to_string(i) + " { } ";
    const std::string list = "*MATERIAL_LIST {\n *MATERIAL_COUNT 1\n *MATERIAL 0 {";
    RunRows({
        // The first record's number is a word: not a number, not 0.
        {"records without numbers",
         With(list, "*MATERIAL_LIST {\n *MATERIAL_COUNT 3\n " + repeated + "\n *MATERIAL 0 {"),
         ASE::NOT_ASE_FILE,
         -1,
         {}},
        // Every search of material 0 stops at the next "*MATERIAL" at once.
        {"a record followed by bare material words", With(list, list + " " + repeated), 0, 0,
         [](const ASE& s, const std::string&) {
             EXPECT_EQ(s.materials[0].flags, 0u);
             EXPECT_EQ(s.materials[0].name, "");
         }},
        {"twenty thousand empty records",
         With("*MATERIAL_LIST {\n *MATERIAL_COUNT 1\n", "*MATERIAL_LIST {\n *MATERIAL_COUNT 20001\n " + numbered),
         ASE::NOT_ASE_FILE,
         -1,
         {}},
        {"twenty thousand empty records, then the last",
         With(list, "*MATERIAL_LIST {\n *MATERIAL_COUNT 20001\n " + numbered + "\n *MATERIAL 20000 {"), 0, 0,
         [](const ASE& s, const std::string& document) {
             EXPECT_EQ(s.materials.size(), 20001u);
             // Material 0 is now an empty one: no texture.
             EXPECT_NE(document.find("      Begin Polygon Link=0\r\n"), std::string::npos);
         }},
    });
}

TEST(HostileInput, QuotedValuesAroundTheLimit)
{
    auto name = [](std::size_t length) { return With("\"Brick\"", "\"" + std::string(length, 'n') + "\""); };
    auto bitmap = [](std::size_t length) {
        return With("\"C:\\maps\\brick.bmp\"", "\"" + std::string(length, 'b') + "\"");
    };
    auto materialName = [](std::size_t length) {
        return [length](const ASE& s, const std::string&) {
            EXPECT_EQ(s.materials[0].name, std::string(length, 'n'));
            // The fields after the name are still read.
            EXPECT_EQ(s.materials[0].shading, "Blinn");
            EXPECT_TRUE(s.materials[0].IsTextured());
        };
    };
    RunRows({
        {"a name of 255 characters", name(255), 0, 0, materialName(255)},
        // 255 are kept; the rest of the value stays unread and is passed over.
        {"a name of 256 characters", name(256), 0, 0, materialName(255)},
        {"a name of 100,000 characters", name(100000), 0, 0, materialName(255)},
        {"a bitmap of 256 characters", bitmap(256), 0, 0,
         [](const ASE&, const std::string& document) {
             EXPECT_NE(document.find("Texture=" + std::string(255, 'b') + " Link=1\r\n"), std::string::npos);
         }},
        {"an object name of 100,000 characters", With("\"Quad\"", "\"" + std::string(100000, 'q') + "\""), 0, 0,
         [](const ASE& s, const std::string&) { EXPECT_EQ(s.objects[0].name, std::string(255, 'q')); }},
        // The value runs on to the next quote, the opening one of the map's name.
        {"a quote left open", With("\"Brick\"", "\"Brick"), 0, 0,
         [](const ASE& s, const std::string&) {
             EXPECT_EQ(s.materials[0].name, "Brick\n  *MATERIAL_SHADING Blinn\n  *MAP_DIFFUSE {\n   *MAP_NAME ");
             EXPECT_EQ(s.materials[0].shading, "Blinn");
         }},
    });
}

TEST(HostileInput, KeywordsAsNames)
{
    RunRows({
        // The quotes belong to the word: "\"*GEOMOBJECT\"" is no keyword.
        {"a material named *GEOMOBJECT", With("\"Brick\"", "\"*GEOMOBJECT\""), 0, 0,
         [](const ASE& s, const std::string&) {
             EXPECT_EQ(s.materials[0].name, "*GEOMOBJECT");
             EXPECT_EQ(s.objects.size(), 1u);
         }},
        // Standing alone inside the quotes it is the keyword, and the object
        // it starts has no "*NODE_NAME" before the real one.
        {"a material named *GEOMOBJECT between blanks", With("\"Brick\"", "\" *GEOMOBJECT \""), -1, -1, {}},
        // The list then looks for material 1 and finds the name's word, with
        // a quote where its number belongs.
        {"a material named *MATERIAL between blanks",
         With("\"Brick\"", "\" *MATERIAL \"", With("*MATERIAL_COUNT 1", "*MATERIAL_COUNT 2")),
         ASE::NOT_ASE_FILE,
         -1,
         {}},
        {"an object named *MESH_NUMFACES between blanks", With("\"Quad\"", "\" *MESH_NUMFACES 0 \""), 0, 0,
         [](const ASE& s, const std::string&) {
             // The mesh's searches begin behind the name.
             EXPECT_EQ(s.objects[0].mesh.numFaces, 2);
         }},
    });
}

} // namespace
