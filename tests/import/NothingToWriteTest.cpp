// Scenes that would give an empty brush or write a number the editor cannot
// read are refused, saying what was found, with the old target left as it
// was; objects dropped from a brush that is written are each named once.
#include "conversion/CConverterCommandLine.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The one triangle these scenes write is an open sheet.
constexpr const char* kOpenTriangle =
    "polyquill: warning: the brush is not a closed solid: 3 open edges (the first from (64,0,0) to (0,0,0)); the "
    "editor's solid geometry may leak; use it as a non-solid brush or close the mesh\n";

// The t3d text is whatever the target file holds after the run, so after a refusal it shows
// whether an older file survived.
struct Converted {
    int status;
    std::string t3d, diagnostics;
};

Converted Convert(const std::string& in, const std::string& out, const std::vector<std::string>& options = {})
{
    // The program name comes first, as in a real command line. The pointers refer to the caller's
    // strings, which outlive the parsing and the conversion below.
    std::vector<const char*> argv = {"polyquill", in.c_str(), out.c_str()};
    for (const std::string& option : options)
        argv.push_back(option.c_str());
    CConverterCommandLine cmd;
    ParseCommandLine(cmd, static_cast<int>(argv.size()), argv.data());
    std::ostringstream diagnostics;
    const int status = ConvertFromCommandLine(cmd, &diagnostics);
    // The target is read only after the conversion has returned, so the text is the final state of
    // the file.
    return {status, ReadBytes(out), diagnostics.str()};
}

// The face has three corners and lies flat in a Y-up scene. OBJ counts vertices from 1, so a
// vertex appended to this text is number 4.
const std::string kTriangle = "o tri\nv 0 0 0\nv 64 0 0\nv 64 0 -64\nf 1 2 3\n";

// Fits ASCII text only: each character becomes one two-byte unit with a zero byte before it
// (big-endian) or after it. The mark is the byte order mark; without it the reader has to
// recognise UTF-16 from the bytes.
std::string Utf16(const std::string& text, bool bigEndian, bool mark)
{
    std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    // The braces build a string of exactly two characters. A string literal would not do, since
    // its length would be taken up to the zero byte.
    for (const char c : text)
        out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
}

TEST(NothingToWrite, AnEmptyOrUnreadableSceneIsRefusedSayingWhatItHolds)
{
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<std::string> options;
        int status;
        std::string said; // the line after "polyquill: <path>: "
    };
    const std::string old = "Begin Brush Name=old\nEnd Brush\n";
    // An infinite vertex matters only when a face uses it: 1e999 is too large for a double, yet
    // unusedinf.obj converts. In scaledtoinf.obj the file is fine, but 64 times 1e307 is beyond
    // the largest double, about 1.8e308. That is found after the import, hence result 14 instead
    // of 13 and a face counted from 0. A face of two corners, as in degenerate.obj, is no polygon.
    const std::vector<Row> rows = {
        {"lines.obj",
         "v 0 0 0\nv 1 0 0\nv 1 1 0\no a\nl 1 2\no b\nl 1 2 3\no c\np 1 2\n",
         {},
         3,
         "OBJ: 3 objects, all lines or points (result 13)"},
        {"line.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n", {}, 3, "OBJ: 1 object, of lines or points only (result 13)"},
        {"empty.obj", "", {}, 3, "OBJ: no objects (result 13)"},
        {"comments.obj", "# nothing here\nv 0 0 0\n", {}, 3, "OBJ: no objects (result 13)"},
        {"degenerate.obj", "v 0 0 0\nv 1 0 0\nf 1 2\n", {}, 3, "OBJ: 1 object, without a polygon (result 13)"},
        {"utf16le.obj",
         Utf16(kTriangle, false, true),
         {},
         3,
         "OBJ: UTF-16 text: save it as UTF-8, or convert it with --lenient (result 13)"},
        {"utf16be.obj",
         Utf16(kTriangle, true, false),
         {},
         3,
         "OBJ: UTF-16 text: save it as UTF-8, or convert it with --lenient (result 13)"},
        {"utf16lenient.obj", Utf16(kTriangle, false, true), {"--lenient"}, 0, ""},
        {"utf16belenient.obj", Utf16(kTriangle, true, false), {"--lenient"}, 0, ""},
        {"inf.obj",
         kTriangle + "v 1e999 0 0\nf 1 2 4\n",
         {},
         3,
         "OBJ: object \"tri\", polygon 2: a corner's position is not a finite number (infinite or not a number) "
         "(result 13)"},
        {"unusedinf.obj", kTriangle + "v 1e999 0 0\n", {}, 0, ""},
        {"scaledtoinf.obj",
         kTriangle,
         {"--scale", "1e307"},
         3,
         "object \"tri\", face 0: a corner's position is not a finite number (infinite or not a number) (result 14)"},
#ifndef _WIN32
        {"inf.ply",
         "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
         "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n64 0 0\n0 nan 64\n3 0 1 2\n",
         {},
         3,
         "Stanford Polygon Library (PLY): an unnamed object, polygon 1: a corner's position is not a finite number "
         "(infinite or not a number) (result 13)"},
#endif
    };
    TempDir dir;
    WriteBytes(dir / "m.mtl", "newmtl m\nmap_Kd brick.bmp\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes(dir / row.name, row.bytes);
        // Written afresh for each row, because a row that succeeds replaces the target and the
        // next refusal could not be checked against the old text.
        WriteBytes(dir / "out.t3d", old);
        const Converted c = Convert(dir / row.name, dir / "out.t3d", row.options);
        EXPECT_EQ(c.status, row.status) << c.diagnostics;
        // Rows that convert are asked only for a polygon in the output. Their diagnostics are not
        // compared.
        if (row.status == 0) {
            EXPECT_NE(c.t3d.find("Begin Polygon"), std::string::npos);
            continue;
        }
        // The whole output is compared, so a second line or an extra warning fails the row.
        EXPECT_EQ(c.diagnostics, "polyquill: " + (dir / row.name) + ": " + row.said + "\n");
        EXPECT_EQ(c.t3d, old);
    }
}

TEST(NothingToWrite, ANonFiniteTextureCoordinateIsRefusedAndAnAseSceneScaledPastTheLargestNumberToo)
{
    TempDir dir;
    WriteBytes(dir / "m.mtl", "newmtl m\nmap_Kd brick.bmp\n");
    // Corner 2 uses the second texture coordinate, which is too large for a double. The material
    // is needed: without one, texture coordinates are dropped and the bad number would not matter.
    WriteBytes(dir / "uv.obj", "mtllib m.mtl\n" + kTriangle + "vt 0 0\nvt 1e999 0\nusemtl m\nf 1/1 2/2 3/1\n");
    Converted c = Convert(dir / "uv.obj", dir / "uv.t3d");
    EXPECT_EQ(c.status, 3);
    EXPECT_NE(c.diagnostics.find("object \"tri\", polygon 1: a corner's texture coordinate is not a finite number"),
              std::string::npos)
        << c.diagnostics;
    // No file stood at this path before, so the empty text shows that the refusal left no output
    // behind.
    EXPECT_EQ(c.t3d, "");

    const std::string ase = std::string(PQ_TEST_DATA) + "/ase/UVTransform_ScaleUV2x_Rotate45.ASE";
    c = Convert(ase, dir / "ase.t3d", {"--scale", "1e307"});
    EXPECT_EQ(c.status, 3);
    EXPECT_NE(c.diagnostics.find(": a corner's position is not a finite number (infinite or not a number) (result 14)"),
              std::string::npos)
        << c.diagnostics;
    EXPECT_EQ(c.t3d, "");
    // A scale of 1e300 is just as absurd but stays within range, so it shows that the refusal
    // comes from the overflow and not from the size of the scale.
    EXPECT_EQ(Convert(ase, dir / "ase.t3d", {"--scale", "1e300"}).status, 0);
}

TEST(NothingToWrite, EveryObjectLeftOutOfAWrittenBrushIsNamedOnce)
{
    TempDir dir;
    // The object wire has two line elements and dots has two points, yet each is named once. The
    // third has an empty name and is reported as unnamed; the triangle is the part that gets
    // written.
    WriteBytes(dir / "mixed.obj", "v 0 0 0\nv 64 0 0\nv 64 0 -64\no wire\nl 1 2\nl 2 3\no dots\np 1\np 2\n"
                                  "o \nl 1 3\no tri\nf 1 2 3\n");
    const Converted c = Convert(dir / "mixed.obj", dir / "out.t3d");
    ASSERT_EQ(c.status, 0) << c.diagnostics;
    const std::string prefix = "polyquill: warning: " + (dir / "mixed.obj") + ": ";
    // Compared as a whole, so the order counts too: skipped objects in file order, then the
    // warning about the open brush.
    EXPECT_EQ(c.diagnostics, prefix + "object \"wire\": lines or points only, skipped\n" + prefix +
                                 "object \"dots\": lines or points only, skipped\n" + prefix +
                                 "an unnamed object: lines or points only, skipped\n" + kOpenTriangle);
}

} // namespace

namespace {

TEST(NothingToWrite, AFileNoImporterKnowsIsNamedByItsKindAndNoneOfItsBytesIsQuoted)
{
    struct Row {
        const char* name;
        std::string bytes;
        std::string said;
    };
    // 151 is odd, so the first 256 steps give each byte value once: 7, 158, 53 and so on. The
    // noise thus holds zero bytes, control characters and line breaks, which would show if the
    // message quoted any of them.
    std::string noise;
    for (int k = 0; k < 300; ++k)
        noise += static_cast<char>((k * 151 + 7) % 256);
    // The length 35 is given because the glTF bytes contain zeros; without it the string would end
    // after five bytes. It must be changed along with the literal.
    const std::vector<Row> rows = {
        {"v1.glb", std::string("glTF\x01\0\0\0\x20\0\0\0\x10\0\0\0\0\0\0\0{\"a\":1}        ", 35),
         "no importer of this build reads it (glTF 1 binary) (result 11)"},
        {"noise.dat", noise, "no importer of this build reads it (binary data) (result 11)"},
        // Text stays the ASE reader's to name, as it always was.
        {"notes.txt", "hello world\n",
         "not an ASE text: its first word is \"hello\", not *3DSMAX_ASCIIEXPORT (result 11)"},
        {"utf16.txt", Utf16("hello world\n", false, false),
         "not an ASE text: the file is UTF-16 text; save it as ANSI or UTF-8 (result 11)"},
    };
    TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes(dir / row.name, row.bytes);
        const Converted c = Convert(dir / row.name, dir / "out.t3d");
        EXPECT_EQ(c.status, 3);
        // An exact match proves that no byte of the file has slipped into the message, apart from
        // the first word quoted on purpose for plain text.
        EXPECT_EQ(c.diagnostics, "polyquill: " + (dir / row.name) + ": " + row.said + "\n");
    }
}

} // namespace

namespace {

TEST(NothingToWrite, TheSameWarningOfOneObjectComesOnceWithItsCount)
{
    TempDir dir;
    // Three separate objects share the name wire, two made of lines and one of a point. Their
    // warnings read the same, so they can be joined into one.
    WriteBytes(dir / "twice.obj", "v 0 0 0\nv 64 0 0\nv 64 0 -64\no wire\nl 1 2\no wire\nl 2 3\no wire\np 1\n"
                                  "o tri\nf 1 2 3\n");
    const Converted c = Convert(dir / "twice.obj", dir / "out.t3d");
    ASSERT_EQ(c.status, 0) << c.diagnostics;
    // The count is added at the end of the joined line. The warning about the open brush comes up
    // once and carries no count.
    EXPECT_EQ(c.diagnostics, "polyquill: warning: " + (dir / "twice.obj") +
                                 ": object \"wire\": lines or points only, skipped (3 times)\n" + kOpenTriangle);
}

} // namespace
