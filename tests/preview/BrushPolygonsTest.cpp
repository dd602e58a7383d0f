/*
 * Exercises the reader that turns brush text into polygons for the preview. A document keeps each
 * texture name and each distinct point once: a polygon refers to its texture by index, and its
 * corners are indexes into the list of points. The same text can come in whole through
 * ReadBrushDocument, in pieces through BrushDocumentReader, which gives up its result with Take,
 * or in blocks from a file through ReadBrushFile. LongDocument supplies a large text, and
 * ExpectSameDocument checks that these ways give the same polygons, textures and points.
 */
#include "preview/BrushFile.h"
#include "preview/BrushPolygons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(BrushDocument, ReadsNameTextureFlagsAndVertices)
{
    // The third vertex has six digits before the point, one more than the padding of the others,
    // so numbers cannot be cut out at fixed columns. The texture name holds a blank and ends at
    // Flags=, not at the first space.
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
    // The word nan is read as a number, not replaced by 0; a comparison with == would fail, since
    // NaN equals nothing.
    EXPECT_TRUE(std::isnan(brush.VerticesOf(second)[0].x));
    EXPECT_EQ(brush.VerticesOf(second)[0].z, 2);
    EXPECT_EQ(brush.vertices.size(), 4u);
}

// Each name once, in order of first use; vertices outside a polygon belong
// to none.
TEST(BrushDocument, TexturesOnceAndVerticesOfTheirPolygonOnly)
{
    // The second polygon names no texture, which takes a place in the list as the empty name. The
    // last one stops without End Polygon or a line end and still counts.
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

// A corner shared by polygons is one point; only the same bits are the same
// point, so -0 stays apart from +0.
TEST(BrushDocument, EachPointOnceInOrderOfFirstUse)
{
    const BrushDocument brush = ReadBrushDocument("Begin Polygon\nVertex +1.500000,+2.000000,+3.000000\n"
                                                  "Vertex -0.000000,+0.000000,+0.000000\nEnd Polygon\n"
                                                  "Begin Polygon\nVertex +0.000000,+0.000000,+0.000000\n"
                                                  "Vertex +1.500000,+2.000000,+3.000000\n"
                                                  "Vertex -0.000000,+0.000000,+0.000000\nEnd Polygon\n");
    // The first polygon brings in points 0 and 1. The second starts with a new one, +0, as point 2
    // and then uses 0 and 1 again, so five corners share three points.
    EXPECT_EQ(brush.corners, (std::vector<std::uint32_t>{0, 1, 2, 0, 1}));
    ASSERT_EQ(brush.vertices.size(), 3u);
    // signbit is needed because -0 == +0 is true.
    EXPECT_TRUE(std::signbit(brush.vertices[1].x));
    EXPECT_FALSE(std::signbit(brush.vertices[2].x));
    EXPECT_EQ(brush.VerticesOf(brush.polygons[1])[1].x, 1.5);
}

// Numbers as the writer puts them take a shortcut; every one must read as
// from_chars reads it, bit for bit, and the others as before.
TEST(BrushDocument, NumbersReadAsFromChars)
{
    // Several entries sit at the limits of exact arithmetic: a double holds whole numbers without
    // gaps up to 9007199254740992, and powers of ten exactly up to the 22nd, hence 1e-22 and 1e-23
    // written out. Without its point, 1234567890123456789.5 fits in 64 unsigned bits, while
    // 12345678901234567890.5 does not. Of 0x10 only the leading 0 is read.
    const char* const numbers[] = {
        "+00074.431600",
        "-00074.431600",
        "-00000.000000",
        "+123456.500000",
        "0.1",
        "0.30000000000000004",
        "9007199254740992.0",
        "9007199254740993.0",
        "1234567890123456789.5",
        "12345678901234567890.5",
        "0.0000000000000000000001",
        "0.00000000000000000000001",
        "1.5e3",
        "5.",
        "5",
        ".5",
        "-.5",
        "1e5",
        "2.5E-3",
        "0x10",
    };
    for (const char* number : numbers) {
        const std::string text = std::string("Begin Polygon\nVertex ") + number + ",7,7\nEnd Polygon\n";
        const BrushDocument brush = ReadBrushDocument(text);
        ASSERT_EQ(brush.vertices.size(), 1u) << number;
        std::string_view digits(number);
        if (digits.front() == '+')
            digits.remove_prefix(1);
        double expected = 0;
        if (std::from_chars(digits.data(), digits.data() + digits.size(), expected).ec != std::errc())
            expected = 0;
        // Compares bits, because == would take -0 for +0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(brush.vertices[0].x), std::bit_cast<std::uint64_t>(expected)) << number;
    }
}

// A long document is read in stretches on several threads: the same brush
// as its lines handed over a few at a time, where a stretch can begin
// inside a polygon, after a vertex that belongs to none, or between a
// texture's polygons.
// A long brush of three- and four-cornered polygons, with stray vertex lines
// outside them, CRLF corner lines, and a last line without its end.
std::string LongDocument(int polygons)
{
    std::string text = "Begin Brush Name=long\n   Begin PolyList\n";
    for (int i = 0; i < polygons; ++i) {
        // Polygon 0 takes b, 1 takes a and 3 takes "c d", so the order of first use is not the
        // alphabetical one.
        text += "      Begin Polygon Texture=" +
                std::string(i % 7 == 0   ? "b"
                            : i % 3 == 0 ? "c d"
                                         : "a") +
                " Flags=" + std::to_string(i % 5) + " Link=" + std::to_string(i) + "\n";
        text += "         Origin   +00000.000000,+00000.000000,+00000.000000\n";
        // Odd polygons have four corners. For a given k, x repeats every 997 polygons and z every
        // 13, so the same point returns after 997 * 13 = 12961 polygons at the earliest, far from
        // its first use.
        for (int k = 0; k < 3 + i % 2; ++k)
            text += "         Vertex   +" + std::to_string((i + k) % 997) + ".250000,-" + std::to_string(k) +
                    ".500000,+" + std::to_string(i % 13) + ".000000\r\n";
        text += "      End Polygon\n";
        if (i % 1000 == 999)
            text += "Vertex 9,9,9\n";
    }
    // This polygon lies after End Brush and has no end of its own, so the document holds one
    // polygon more than asked for.
    text += "   End PolyList\nEnd Brush\nBegin Polygon Texture=last\nVertex 1,2,3";
    return text;
}

// The sizes are asserted before the loops so that no index runs past the shorter list. A failed
// assertion ends just this function, not the test that called it. Coordinates are compared with
// ==, so a NaN would never match; LongDocument writes none.
void ExpectSameDocument(const BrushDocument& whole, const BrushDocument& lines)
{
    EXPECT_EQ(whole.name, lines.name);
    EXPECT_EQ(whole.textures, lines.textures);
    ASSERT_EQ(whole.polygons.size(), lines.polygons.size());
    for (std::size_t i = 0; i < whole.polygons.size(); ++i) {
        const BrushPolygon &a = whole.polygons[i], &b = lines.polygons[i];
        ASSERT_TRUE(a.texture == b.texture && a.flags == b.flags && a.first == b.first && a.count == b.count)
            << "polygon " << i;
    }
    EXPECT_EQ(whole.corners, lines.corners);
    ASSERT_EQ(whole.vertices.size(), lines.vertices.size());
    for (std::size_t k = 0; k < whole.vertices.size(); ++k)
        ASSERT_TRUE(whole.vertices[k].x == lines.vertices[k].x && whole.vertices[k].y == lines.vertices[k].y &&
                    whole.vertices[k].z == lines.vertices[k].z)
            << "vertex " << k;
}

// The text in pieces of five lines each.
template <class Give>
void InPiecesOfFiveLines(std::string_view rest, const Give& give)
{
    while (!rest.empty()) {
        std::size_t cut = 0;
        for (int lines = 0; lines < 5 && cut != std::string_view::npos; ++lines)
            cut = rest.find('\n', cut == 0 ? 0 : cut + 1);
        // The piece includes its last line feed, so no line is split; when fewer than five line
        // feeds are left, it takes the whole rest, and the loop ends.
        const std::size_t take = cut == std::string_view::npos ? rest.size() : cut + 1;
        give(rest.substr(0, take));
        rest.remove_prefix(take);
    }
}

TEST(BrushDocument, ReadInStretchesAsLineByLine)
{
    const std::string text = LongDocument(40000);
    ASSERT_GT(text.size(), std::size_t{4} << 20);

    const BrushDocument whole = ReadBrushDocument(text);
    BrushDocumentReader reader;
    InPiecesOfFiveLines(text, [&](std::string_view piece) { reader.Text(piece); });
    const BrushDocument lines = reader.Take();

    EXPECT_EQ(whole.name, "long");
    EXPECT_EQ(whole.textures, (std::vector<std::string>{"b", "a", "c d", "last"}));
    ASSERT_EQ(whole.polygons.size(), 40001u);
    ExpectSameDocument(whole, lines);
    EXPECT_EQ(whole.polygons[1].count, 4u);
    EXPECT_EQ(whole.VerticesOf(whole.polygons[1])[3].x, 4.25);
    EXPECT_EQ(whole.VerticesOf(whole.polygons.back())[0].z, 3);
}

// Each piece is copied into one of two buffers in turn, and a buffer is
// spoilt once it may be reused: a reader that held a text longer than the
// next call would read the spoilt bytes.
TEST(BrushDocument, TextKeptNeedsItsTextUntilTheNextCallOnly)
{
    const std::string text = LongDocument(4000);
    std::string buffers[2];
    std::size_t turn = 0;
    BrushDocumentReader reader;
    InPiecesOfFiveLines(text, [&](std::string_view piece) {
        // The first piece goes into buffer 0 and the second into buffer 1; only after that second
        // call is buffer 0 filled with X. A text is thus intact during the call that follows its
        // own, and spoilt from then on.
        std::string& buffer = buffers[turn];
        buffer.assign(piece);
        reader.TextKept(buffer);
        turn = 1 - turn;
        std::fill(buffers[turn].begin(), buffers[turn].end(), 'X');
    });
    ExpectSameDocument(ReadBrushDocument(text), reader.Take());
}

// Blocks far shorter than the document's lines and blocks of many lines.
TEST(BrushDocument, AFileReadInBlocksIsTheDocumentOfItsText)
{
    const std::string text = LongDocument(1000);
    const BrushDocument whole = ReadBrushDocument(text);
    // Blocks of 16 bytes cut through the middle of lines and numbers, so the reader has to carry a
    // line over several blocks; 65536 takes in many lines at once.
    for (const std::size_t block : {std::size_t{16}, std::size_t{1000}, std::size_t{1} << 16}) {
        SCOPED_TRACE(block);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
        BrushDocument read;
        // Writing leaves the file position at the end and the test does not rewind, so
        // ReadBrushFile has to go back to the beginning by itself.
        EXPECT_TRUE(ReadBrushFile(file, read, block));
        std::fclose(file);
        ExpectSameDocument(whole, read);
    }
}

} // namespace
