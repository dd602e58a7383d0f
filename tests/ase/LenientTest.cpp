// A lenient load: each case is a small scene the faithful rules refuse and
// its faithful twin (the same scene written as they want it), which must
// give the same document; what the faithful rules take, a lenient load takes
// unchanged.
#include "AseTestSupport.h"

#include "conversion/ResultMessages.h"
#include "t3d/WriteT3D.h"

#include <filesystem>

namespace {

using ase_test::ReadBytes;
using ase_test::Replaced;

// Builds small ASE texts from a few variable pieces, runs them through the faithful and the
// lenient load and the T3D writer, and compares documents, warnings and refusal messages. Scene
// turns the pieces into text, which Utf16 and Utf8WithMark can re-encode; Faithful and Lenient
// parse that text into a scene the caller owns and pass the load result to Convert, which writes
// only after a successful load. Because the caller keeps the scene, a test can still read its stop
// reason, accommodations and objects afterwards. The last tests do the same with fixture files.
struct Parts {
    std::string name = "Box01";
    // What follows "*MESH_FACE n: " on each face line. The object has four vertices, so A, B and C
    // stay within 0 to 3.
    std::string faces[2] = {"A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0",
                            "A: 2 B: 1 C: 3 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0"};
    // The three texture vertex indices of texture face 1; 0 to 3 are valid, so 4 is the first one
    // out of range.
    std::string lastTextureFace = "2 1 3";
    bool textured = true;
    // Holds its own tab and newline, so an empty string removes the whole line and leaves no blank
    // one behind.
    std::string materialRef = "\t*MATERIAL_REF 0\n";
};

// An identity transform at the origin, shared by both objects. Its fifteen lines count towards the
// line numbers the rows expect, so adding or removing one shifts every expected line from 39 on.
constexpr std::string_view kNodeTm =
    "\t*NODE_TM {\n\t\t*INHERIT_POS 0 0 0\n\t\t*INHERIT_ROT 0 0 0\n\t\t*INHERIT_SCL 0 0 0\n"
    "\t\t*TM_ROW0 1 0 0\n\t\t*TM_ROW1 0 1 0\n\t\t*TM_ROW2 0 0 1\n\t\t*TM_ROW3 0 0 0\n\t\t*TM_POS 0 0 0\n"
    "\t\t*TM_ROTAXIS 0 0 0\n\t\t*TM_ROTANGLE 0\n\t\t*TM_SCALE 1 1 1\n\t\t*TM_SCALEAXIS 0 0 0\n"
    "\t\t*TM_SCALEAXISANG 0\n\t}\n";

// One textured material; the object of parts (line 12 its *GEOMOBJECT, line
// 39 its first face, 52 its last texture face, 58 its *MATERIAL_REF), then a plain second object that every row leaves
// as it is.
std::string Scene(const Parts& p)
{
    std::string text = "*3DSMAX_ASCIIEXPORT\t200\n*MATERIAL_LIST {\n\t*MATERIAL_COUNT 1\n\t*MATERIAL 0 {\n"
                       "\t\t*MATERIAL_NAME \"Brick\"\n\t\t*SHADING Blinn\n\t\t*MAP_DIFFUSE {\n"
                       "\t\t\t*BITMAP \"C:\\maps\\brick.bmp\"\n\t\t}\n\t}\n}\n";
    text += "*GEOMOBJECT {\n\t*NODE_NAME \"" + p.name + "\"\n" + std::string(kNodeTm);
    text += "\t*MESH {\n\t\t*MESH_NUMVERTEX 4\n\t\t*MESH_NUMFACES 2\n\t\t*MESH_VERTEX_LIST {\n"
            "\t\t\t*MESH_VERTEX 0 0 0 0\n\t\t\t*MESH_VERTEX 1 10 0 0\n\t\t\t*MESH_VERTEX 2 0 10 0\n"
            "\t\t\t*MESH_VERTEX 3 10 10 5\n\t\t}\n\t\t*MESH_FACE_LIST {\n";
    for (int i = 0; i < 2; ++i)
        text += "\t\t\t*MESH_FACE " + std::to_string(i) + ": " + p.faces[i] + "\n";
    text += "\t\t}\n";
    if (p.textured)
        text += "\t\t*MESH_NUMTVERTEX 4\n\t\t*MESH_TVERTLIST {\n\t\t\t*MESH_TVERT 0 0 0 0\n"
                "\t\t\t*MESH_TVERT 1 1 0 0\n\t\t\t*MESH_TVERT 2 0 1 0\n\t\t\t*MESH_TVERT 3 1 1 0\n\t\t}\n"
                "\t\t*MESH_NUMTVFACES 2\n\t\t*MESH_TFACELIST {\n\t\t\t*MESH_TFACE 0 0 1 2\n"
                "\t\t\t*MESH_TFACE 1 " +
                p.lastTextureFace + "\n\t\t}\n";
    text += "\t}\n\t*PROP_MOTIONBLUR 0\n\t*PROP_CASTSHADOW 1\n\t*PROP_RECVSHADOW 1\n" + p.materialRef + "}\n";
    // This object has a material but no texture lists, which the faithful rules accept. It shows
    // that an accommodation for the first object leaves its neighbour alone.
    text += "*GEOMOBJECT {\n\t*NODE_NAME \"Box02\"\n" + std::string(kNodeTm) +
            "\t*MESH {\n\t\t*MESH_NUMVERTEX 3\n\t\t*MESH_NUMFACES 1\n\t\t*MESH_VERTEX_LIST {\n"
            "\t\t\t*MESH_VERTEX 0 0 0 9\n\t\t\t*MESH_VERTEX 1 4 0 9\n\t\t\t*MESH_VERTEX 2 0 4 9\n\t\t}\n"
            "\t\t*MESH_FACE_LIST {\n\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1\n\t\t}\n\t}\n"
            "\t*PROP_MOTIONBLUR 0\n\t*PROP_CASTSHADOW 1\n\t*PROP_RECVSHADOW 0\n\t*MATERIAL_REF 0\n}\n";
    return text;
}

// Each byte as the character of its Latin-1 value, except '~' (the euro
// sign) and '^' (a character beyond the 16-bit range).
std::string Utf16(std::string_view latin1, bool bigEndian)
{
    // The byte-order mark U+FEFF in the chosen byte order.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Appends one 16-bit unit: 0x20AC becomes AC 20 in little-endian order and 20 AC in big-endian
    // order.
    auto unit = [&](unsigned u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    for (const char c : latin1) {
        if (c == '~') {
            unit(0x20AC);
        } else if (c == '^') {
            // U+1F600 needs a surrogate pair: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits
            // 0x3D give D83D and whose lower ten bits 0x200 give DE00. The twin has a single "_"
            // for it, so the pair must be read as one character.
            unit(0xD83D);
            unit(0xDE00);
        } else {
            // The cast keeps the value below 256. Where char is signed, 0xF8 would otherwise widen
            // to a unit of 0xFFF8.
            unit(static_cast<unsigned char>(c));
        }
    }
    return out;
}

std::string Utf8WithMark(std::string_view latin1)
{
    std::string out = "\xEF\xBB\xBF";
    for (const char c : latin1) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '~')
            out += "\xE2\x82\xAC";
        else if (c == '^')
            out += "\xF0\x9F\x98\x80";
        else if (b < 0x80)
            out += c;
        else
            out += {static_cast<char>(0xC0 | (b >> 6)), static_cast<char>(0x80 | (b & 0x3F))};
    }
    return out;
}

// The outcome of both stages. After a refused load, written stays -1 and document stays empty, so
// a caller has to look at loaded first.
struct Converted {
    int loaded = -1;
    int written = -1;
    std::string document;
};

Converted Convert(const ASE& scene, int loaded)
{
    Converted c;
    c.loaded = loaded;
    if (loaded != RESULT_SUCCESS)
        return c;
    StringSink sink;
    // The writer gets one value-initialized texture size for each material the load produced, so
    // the vector always matches the scene.
    c.written = WriteT3DTo(scene, std::vector<TEXTURESIZE>(scene.materials.size()), 0, true, sink);
    c.document = sink.text;
    return c;
}

Converted Faithful(std::string_view text, ASE& scene)
{
    return Convert(scene, ase_test::ParseExact(text, scene));
}

Converted Lenient(std::string_view text, ASE& scene)
{
    // The copy is gone once this returns, so whatever the tests read from the scene later must not
    // point into the text.
    const std::string copy(text);
    return Convert(scene, scene.ParseLenient(copy));
}

// A scene may be refused by the load or only by the writer, so both results count. A texture
// without a material, for example, can load and still fail to be written.
bool Refused(const Converted& c)
{
    return c.loaded != RESULT_SUCCESS || c.written != RESULT_SUCCESS;
}

} // namespace

TEST(Lenient, EachCaseConvertsAsItsFaithfulTwin)
{
    // Applies a change to default parts, so that a row states only how it differs from the plain
    // scene.
    auto parts = [](auto change) {
        Parts p;
        change(p);
        return p;
    };
    const Parts plain;
    const Parts noEdges = parts([](Parts& p) {
        p.faces[0] = "A: 0 B: 1 C: 2 *MESH_SMOOTHING 1 *MESH_MTLID 0";
        p.faces[1] = "A: 2 B: 1 C: 3 *MESH_SMOOTHING 1 *MESH_MTLID 0";
    });
    // The twin for a missing or out-of-range material: both the texture lists and the reference
    // are gone.
    const Parts untextured = parts([](Parts& p) {
        p.textured = false;
        p.materialRef = "";
    });
    // The twin for a bad texture index: only the texture lists go, because the object's material
    // reference is itself valid and must survive.
    const Parts untexturedKeepsMaterial = parts([](Parts& p) { p.textured = false; });
    struct Row {
        const char* name;
        std::string lenient, twin;
        std::size_t line;    // of the first warning
        const char* warning; // part of its text
        std::size_t count;   // of warnings
    };
    // A name such as "B\xF8x~^" pairs with "B\xF8x__": the Latin-1 byte is kept, while the two
    // characters outside Latin-1 turn into one underscore each and are counted in the warning.
    const Row rows[] = {
        {"faces without edge fields", Scene(noEdges), Scene(plain), 39,
         "2 faces of object \"Box01\" lack AB:, BC: or CA: fields; they were read as 1", 1},
        {"faces without edge fields or anything behind them", Scene(parts([](Parts& p) {
             p.faces[0] = "A: 0 B: 1 C: 2";
             p.faces[1] = "A: 2 B: 1 C: 3";
         })),
         Scene(parts([](Parts& p) {
             p.faces[0] = "A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1";
             p.faces[1] = "A: 2 B: 1 C: 3 AB: 1 BC: 1 CA: 1";
         })),
         39, "2 faces of object", 1},
        {"a face with only some edge fields", Scene(parts([](Parts& p) {
             // Only the missing fields become 1, so this face reads as 1 1 0 and its given CA: 0
             // is kept.
             p.faces[0] = "A: 0 B: 1 C: 2 CA: 0";
             // A complete face whose fields are all 0 is not counted as lacking them, hence "1
             // face" in the warning.
             p.faces[1] = "A: 2 B: 1 C: 3 AB: 0 BC: 0 CA: 0";
         })),
         Scene(parts([](Parts& p) {
             p.faces[0] = "A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0";
             p.faces[1] = "A: 2 B: 1 C: 3 AB: 0 BC: 0 CA: 0";
         })),
         39, "1 face of object \"Box01\" lacks", 1},
        {"a face missing only CA:", Scene(parts([](Parts& p) { p.faces[0] = "A: 0 B: 1 C: 2 AB: 1 BC: 1"; })),
         Scene(parts([](Parts& p) { p.faces[0] = "A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1"; })), 39,
         "1 face of object \"Box01\" lacks AB:, BC: or CA: fields; they were read as 1", 1},
        {"texture coordinates without *MATERIAL_REF", Scene(parts([](Parts& p) { p.materialRef = ""; })),
         Scene(untextured), 12,
         "object \"Box01\" has texture coordinates but no material (*MATERIAL_REF); it was written untextured", 1},
        {"a material past the list", Scene(parts([](Parts& p) { p.materialRef = "\t*MATERIAL_REF 5\n"; })),
         Scene(untextured), 58,
         "object \"Box01\" uses material 5 (*MATERIAL_REF), the scene has 1; it was written untextured", 1},
        {"the material just past the list", Scene(parts([](Parts& p) { p.materialRef = "\t*MATERIAL_REF 1\n"; })),
         Scene(untextured), 58,
         "object \"Box01\" uses material 1 (*MATERIAL_REF), the scene has 1; it was written untextured", 1},
        {"the texture vertex just past the list", Scene(parts([](Parts& p) { p.lastTextureFace = "2 1 4"; })),
         Scene(untexturedKeepsMaterial), 52,
         "texture face 1 of object \"Box01\" uses texture vertex 4, the object has 4; the object was written "
         "untextured",
         1},
        {"a texture face past the texture vertices", Scene(parts([](Parts& p) { p.lastTextureFace = "2 1 9"; })),
         Scene(untexturedKeepsMaterial), 52,
         "texture face 1 of object \"Box01\" uses texture vertex 9, the object has 4; the object was written "
         "untextured",
         1},
        {"UTF-16, little-endian", Utf16(Scene(parts([](Parts& p) { p.name = "B\xF8x~^"; })), false),
         Scene(parts([](Parts& p) { p.name = "B\xF8x__"; })), 1,
         "the file is UTF-16 (little-endian) text; it was read as 8-bit text, with 2 characters outside Latin-1 read "
         "as \"_\"",
         1},
        {"UTF-16, big-endian", Utf16(Scene(plain), true), Scene(plain), 1,
         "the file is UTF-16 (big-endian) text; it was read as 8-bit text", 1},
        {"UTF-8 with a byte-order mark", Utf8WithMark(Scene(parts([](Parts& p) { p.name = "B\xF8x~^"; }))),
         Scene(parts([](Parts& p) { p.name = "B\xF8x__"; })), 1,
         "the file is UTF-8 with a byte-order mark text; it was read as 8-bit text, with 2 characters", 1},
        {"UTF-16 with faces without edge fields and no material",
         Utf16(Scene(parts([&](Parts& p) {
                   // The assignment replaces all the parts, so it has to come before the material
                   // reference is cleared.
                   p = noEdges;
                   p.materialRef = "";
               })),
               true),
         Scene(untextured), 1, "UTF-16 (big-endian)", 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASE refused, lenient, twin;
        // Proves that the row needs the lenient load at all; a text the faithful rules take would
        // test nothing here.
        EXPECT_TRUE(Refused(Faithful(row.lenient, refused)));
        const Converted got = Lenient(row.lenient, lenient);
        const Converted want = Faithful(row.twin, twin);
        // The twin must convert, since otherwise two failures with empty documents would compare
        // as equal.
        ASSERT_EQ(want.loaded, 0);
        ASSERT_EQ(want.written, 0);
        EXPECT_EQ(got.loaded, 0) << lenient.stop.reason;
        EXPECT_EQ(got.written, 0);
        EXPECT_EQ(got.document, want.document);
        // Stops the test on a wrong count, because the next lines index the first warning.
        ASSERT_EQ(lenient.accommodations.size(), row.count);
        EXPECT_EQ(lenient.accommodations[0].line, row.line);
        EXPECT_NE(lenient.accommodations[0].text.find(row.warning), std::string::npos)
            << lenient.accommodations[0].text;
        EXPECT_EQ(lenient.objects.size(), 2u);
        EXPECT_EQ(lenient.objects[1].mesh.materialRef, 0); // the rest as without the option
    }
    // The combined row, the last, warns in file order: the text, the faces, the material.
    ASE combined;
    // Picks the combined row by its position, so new rows belong before it.
    Lenient(rows[std::size(rows) - 1].lenient, combined);
    ASSERT_EQ(combined.accommodations.size(), 3u);
    EXPECT_EQ(combined.accommodations[1].line, 39u);
    EXPECT_EQ(combined.accommodations[2].line, 12u);
}

TEST(Lenient, FaceFieldsAreReadByTheirLabels)
{
    Parts p;
    p.faces[0] = "A: 0 B: 1 C: 2 BC: 7";
    p.faces[1] = "A: 2 B: 1 C: 3 CA: 5 AB: 4";
    ASE scene;
    ASSERT_EQ(Lenient(Scene(p), scene).loaded, 0);
    // Three values for each face in the order AB, BC, CA, whatever order the text has. "BC: 7"
    // gives 1 7 1 and "CA: 5 AB: 4" gives 4 1 5.
    EXPECT_EQ(scene.objects[0].mesh.faceEdges, (std::vector<int>{1, 7, 1, 4, 1, 5}));
    EXPECT_EQ(scene.objects[0].mesh.faces, (std::vector<int>{0, 1, 2, 2, 1, 3}));
}

// Leniency covers a fixed set of departures. Anything else must stop at the same line, with the
// same result and reason, as in a faithful load.
TEST(Lenient, OtherRefusalsStayRefusalsWithTheirMessage)
{
    const std::string good = Scene(Parts{});
    // A missing property, a face without B:, a vertex numbered 3 where 2 is due, a UTF-32 mark, a
    // lower-case header and an incomplete node transform. The UTF-32 text begins with the UTF-16
    // mark FF FE and needs its explicit length because it contains NULs.
    const std::string rows[] = {
        Replaced(good, "\t*PROP_CASTSHADOW 1\n", ""),
        Replaced(good, "A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0", "A: 0 C: 2"),
        Replaced(good, "*MESH_VERTEX 2 0 10 0", "*MESH_VERTEX 3 0 10 0"),
        std::string("\xFF\xFE\0\0*\0\0\0", 8),
        Replaced(good, "*3DSMAX_ASCIIEXPORT", "*3dsmax_asciiexport"),
        ReadBytes(ase_test::DataPath("InvalidUVIndex.ase")),
    };
    for (const std::string& text : rows) {
        SCOPED_TRACE(text.substr(0, 40));
        ASE faithful, lenient;
        const int result = ase_test::ParseExact(text, faithful);
        ASSERT_NE(result, 0);
        EXPECT_EQ(lenient.ParseLenient(text), result);
        EXPECT_EQ(lenient.stop.reason, faithful.stop.reason);
        EXPECT_EQ(lenient.stop.line, faithful.stop.line);
        // The message must not suggest an option that would not help.
        EXPECT_EQ(faithful.stop.reason.find("--lenient"), std::string::npos) << faithful.stop.reason;
    }
}

TEST(Lenient, RefusalsALenientLoadReadsNameTheOption)
{
    Parts noEdges;
    noEdges.faces[0] = "A: 0 B: 1 C: 2";
    Parts noMaterial;
    noMaterial.materialRef = "";
    Parts pastList;
    pastList.materialRef = "\t*MATERIAL_REF 3\n";
    Parts badTextureFace;
    // A negative index, the other way out of range from the 4 and 9 tried in the rows above.
    badTextureFace.lastTextureFace = "-1 1 3";
    const std::string rows[] = {
        Scene(noEdges),  Utf16(Scene(Parts{}), false), Utf8WithMark(Scene(Parts{})), Scene(noMaterial),
        Scene(pastList), Scene(badTextureFace)};
    for (const std::string& text : rows) {
        ASE scene;
        const Converted c = Faithful(text, scene);
        const std::vector<TEXTURESIZE> sizes(scene.materials.size());
        // The refusal comes from the load or from the writer, and each has its own message
        // function. The sizes are made after the load, one for each material, as in Convert.
        const std::string message = c.loaded != 0 ? LoadFailureMessage("x.ase", scene, c.loaded)
                                                  : WriteFailureMessage("x.t3d", scene, sizes, c.written, 0);
        EXPECT_NE(message.find("--lenient"), std::string::npos) << message;
    }
}

// Every real file: what converts without the option converts to the same
// bytes with it; what is refused for a reason the option reads converts.
TEST(Lenient, RealFiles)
{
    namespace fs = std::filesystem;
    // Counted so that the test cannot pass on an empty folder or with one of the two outcomes
    // absent.
    int converted = 0, readLeniently = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(std::string(PQ_TEST_DATA) + "/ase")) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() == ".md")
            continue;
        SCOPED_TRACE(file);
        const std::string text = ReadBytes(entry.path().string());
        ASE faithful, lenient;
        const Converted want = Faithful(text, faithful);
        const Converted got = Lenient(text, lenient);
        // This file's node transform is incomplete, which the option does not cover, so both loads
        // must stop for the same reason.
        if (file == "InvalidUVIndex.ase") {
            EXPECT_EQ(got.loaded, want.loaded);
            EXPECT_NE(got.loaded, 0);
            EXPECT_EQ(lenient.stop.reason, faithful.stop.reason);
            continue;
        }
        EXPECT_EQ(got.loaded, 0) << lenient.stop.reason;
        EXPECT_EQ(got.written, 0);
        if (!Refused(want)) {
            ++converted;
            EXPECT_EQ(got.document, want.document);
            // A file the faithful rules take must give no warning, and one they refuse must give
            // at least one.
            EXPECT_TRUE(lenient.accommodations.empty());
        } else {
            ++readLeniently;
            EXPECT_FALSE(lenient.accommodations.empty());
        }
    }
    EXPECT_GE(converted, 4);
    EXPECT_GE(readLeniently, 4);
}

TEST(Lenient, Utf16FixtureEqualsItsEightBitTwin)
{
    const std::string wide = ReadBytes(ase_test::DataPath("ThreeCubesGreen_UTF16LE.ASE"));
    ASSERT_GT(wide.size(), 2u);
    std::string narrow;
    // Starts behind the two-byte mark and takes the low byte of each unit, which comes first in
    // little-endian order.
    for (std::size_t i = 2; i + 1 < wide.size(); i += 2) {
        ASSERT_EQ(wide[i + 1], '\0'); // ASCII only: the twin is every other byte
        narrow += wide[i];
    }
    ASE lenient, twin;
    const Converted got = Lenient(wide, lenient);
    const Converted want = Faithful(narrow, twin);
    ASSERT_EQ(want.written, 0);
    EXPECT_EQ(got.document, want.document);
}
