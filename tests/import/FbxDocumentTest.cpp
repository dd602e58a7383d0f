// The FBX document reader: records built here read back in both offset
// widths, real exports give the values they hold, and broken files are
// refused with a reason.
#include "import/FbxDocument.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// PQ_TEST_DATA comes from the build as a string literal; the trailing slash lets file names be
// appended directly.
const std::string kSamples = std::string(PQ_TEST_DATA) + "/fbx/";

// Writes the low bytes of value, lowest first, and drops the rest. Negative numbers therefore work
// through their unsigned form: -2 in two bytes is FE FF.
std::string Little(std::uint64_t value, int bytes)
{
    std::string out;
    for (int k = 0; k < bytes; ++k)
        out += static_cast<char>((value >> (8 * k)) & 0xFF);
    return out;
}

// A property is a type letter followed by its value: type 'I' with 7400 gives the letter and then
// E8 1C 00 00. Reals are passed in as their bit pattern.
std::string Scalar(char type, std::uint64_t bits, int bytes)
{
    return type + Little(bits, bytes);
}

// The length goes before the text, so zero bytes inside it survive.
std::string Text(char type, const std::string& text)
{
    return type + Little(text.size(), 4) + text;
}

// Makes a zlib stream. compressBound gives the room for the worst case, and compress then sets
// size to what it used.
std::string Compressed(const std::string& raw)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                       static_cast<uLong>(raw.size())),
              Z_OK);
    // Without this cut the unused room would be stored as part of the stream and counted in its
    // length.
    out.resize(size);
    return out;
}

// An array of count elements whose bytes are raw, stored plainly or deflated.
std::string Array(char type, std::uint32_t count, const std::string& raw, bool compressed)
{
    const std::string stored = compressed ? Compressed(raw) : raw;
    // The header holds the number of elements, 1 for deflated or 0 for plain, and the number of
    // stored bytes. Two plain floats give 2, 0 and 8; deflated, the count stays 2 and the byte
    // number is that of the stream.
    return type + Little(count, 4) + Little(compressed ? 1 : 0, 4) + Little(stored.size(), 4) + stored;
}

// The bit patterns are written, not decimals, so a test can compare the doubles exactly after
// reading.
std::string Doubles(const std::vector<double>& values, bool compressed)
{
    std::string raw;
    for (const double v : values)
        raw += Little(std::bit_cast<std::uint64_t>(v), 8);
    return Array('d', static_cast<std::uint32_t>(values.size()), raw, compressed);
}

// Goes through the unsigned type so that -3 becomes FD FF FF FF.
std::string Ints(const std::vector<std::int32_t>& values, bool compressed)
{
    std::string raw;
    for (const std::int32_t v : values)
        raw += Little(static_cast<std::uint32_t>(v), 4);
    return Array('i', static_cast<std::uint32_t>(values.size()), raw, compressed);
}

// A node to be written. The properties are already encoded bytes, as Scalar, Text and Array return
// them, so a test can also put in broken ones.
struct Record {
    std::string name;
    std::vector<std::string> properties;
    std::vector<Record> children;
};

// A node record written at offset: its end offset counts from the file's
// start; a node with children, or with nothing at all, ends in a null record.
std::string Write(const Record& record, std::size_t offset, int width)
{
    std::string list;
    for (const std::string& p : record.properties)
        list += p;
    // Three fields of the given width and one byte for the name's length: 13 bytes with 32-bit
    // offsets, 25 with 64-bit ones. A null record is the same number of zero bytes.
    const std::size_t header = static_cast<std::size_t>(3 * width + 1);
    std::string body = record.name + list;
    const bool terminated = !record.children.empty() || record.properties.empty();
    // body already holds the name, the properties and the earlier children, so its size gives the
    // place where the next child starts. A wrong start would make the end offsets inside that
    // child wrong too.
    for (const Record& child : record.children)
        body += Write(child, offset + header + body.size(), width);
    if (terminated)
        body += std::string(header, '\0');
    // The end offset includes the closing null record if there is one. A node "A" at 27 with one
    // 'I' property ends at 27 + 13 + 1 + 5 = 46.
    return Little(offset + header + body.size(), width) + Little(record.properties.size(), width) +
           Little(list.size(), width) + static_cast<char>(record.name.size()) + body;
}

// Builds a whole file: 23 bytes of signature, four of version, the top nodes from offset 27 on and
// a closing null record. It has no footer behind that record.
std::string Binary(int version, const std::vector<Record>& top)
{
    // From version 7500 on the three header fields of a node take eight bytes instead of four.
    const int width = version >= 7500 ? 8 : 4;
    // The length is given because the signature contains zero bytes.
    std::string file("Kaydara FBX Binary  \0\x1a\0", 23);
    file += Little(static_cast<std::uint64_t>(version), 4);
    // The size so far is the offset of the next record.
    for (const Record& record : top)
        file += Write(record, file.size(), width);
    return file + std::string(static_cast<std::size_t>(3 * width + 1), '\0');
}

// Passes pointer and length, so zero bytes do not end the input.
bool Read(const std::string& bytes, FbxDocument& document, std::string& reason)
{
    return ReadFbxDocument(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), document, reason);
}

// Binary mode keeps the line ends as they are. A file that cannot be opened gives an empty string,
// which the reader refuses as no FBX file.
std::string Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The node at a path of names from the root, each the first of its name.
const FbxNode* At(const FbxNode& root, const std::vector<std::string_view>& path)
{
    const FbxNode* node = &root;
    // A missing name ends the walk with null, so callers must test the result before they use it.
    // An empty path gives the root.
    for (const std::string_view name : path)
        if (!node || !(node = node->Child(name)))
            return nullptr;
    return node;
}

// A mesh with one of every property type, its corners deflated, its indices
// plain, and an empty node.
std::vector<Record> Scene()
{
    // The name holds a zero byte and a 1 between its two parts, so its length of 14 has to be
    // given.
    const std::string name("Cube\0\1Geometry", 14);
    // The arrays cover the types d, i, f, l and b, some deflated and some plain. The last one has
    // no elements but is still deflated, so its stream inflates to nothing.
    Record geometry{"Geometry",
                    {Scalar('L', 0x0123456789ABCDEFull, 8), Text('S', name), Text('S', "Mesh")},
                    {{"Vertices", {Doubles({0, 0, 0, 1.5, -2, 3e10}, true)}, {}},
                     {"PolygonVertexIndex", {Ints({0, 1, -3}, false)}, {}},
                     {"Floats", {Array('f', 2, Little(std::bit_cast<std::uint32_t>(0.25f), 4) +
                                                   Little(std::bit_cast<std::uint32_t>(-8.f), 4), true)}, {}},
                     {"Longs", {Array('l', 1, Little(static_cast<std::uint64_t>(-5), 8), false)}, {}},
                     {"Bools", {Array('b', 3, std::string("\1\0\1", 3), true)}, {}},
                     {"Empty", {Doubles({}, true)}, {}}}};
    // The values show how the reader widens to 64 bits: -2 in two bytes and -70000 in four must
    // keep their sign, while the single byte 200 must not turn into -56.
    Record flags{"Flags",
                 {Scalar('Y', static_cast<std::uint16_t>(-2), 2), Scalar('C', 'T', 1), Scalar('Z', 200, 1),
                  Scalar('I', static_cast<std::uint32_t>(-70000), 4), Scalar('L', static_cast<std::uint64_t>(-1), 8),
                  Scalar('F', std::bit_cast<std::uint32_t>(0.5f), 4), Scalar('D', std::bit_cast<std::uint64_t>(-1.25), 8),
                  Text('R', std::string("\0\xff", 2))},
                 {}};
    // References has neither properties nor children, so it is written with a null record inside,
    // and the reader must not take that for the end of the file.
    return {{"FBXHeaderExtension", {}, {{"FBXVersion", {Scalar('I', 7400, 4)}, {}}}},
            {"References", {}, {}},
            {"Objects", {}, {geometry, flags}}};
}

TEST(FbxBinary, RecordsReadBackInBothOffsetWidths)
{
    // Versions on both sides of 7500, and 7500 itself, where the offsets change width.
    for (const int version : {6100, 7400, 7500, 7700}) {
        SCOPED_TRACE(version);
        FbxDocument document;
        std::string reason;
        ASSERT_TRUE(Read(Binary(version, Scene()), document, reason)) << reason;
        EXPECT_TRUE(document.binary);
        EXPECT_EQ(document.version, version);
        // The null record that closes the file must not count as a fourth node.
        ASSERT_EQ(document.root.children.size(), 3u);
        EXPECT_TRUE(document.root.children[1].properties.empty());
        EXPECT_TRUE(document.root.children[1].children.empty());

        const FbxNode* geometry = At(document.root, {"Objects", "Geometry"});
        ASSERT_NE(geometry, nullptr);
        ASSERT_EQ(geometry->properties.size(), 3u);
        // All eight bytes differ, so a swapped or dropped byte would show.
        EXPECT_EQ(geometry->properties[0].integer, 0x0123456789ABCDEFll);
        EXPECT_EQ(geometry->properties[1].kind, FbxProperty::FBX_TEXT);
        EXPECT_EQ(geometry->properties[1].text, std::string("Cube\0\1Geometry", 14));

        std::vector<double> reals;
        ASSERT_TRUE(RealsOf(*geometry->Child("Vertices"), reals));
        EXPECT_EQ(reals, (std::vector<double>{0, 0, 0, 1.5, -2, 3e10}));
        std::vector<std::int64_t> integers;
        ASSERT_TRUE(IntegersOf(*geometry->Child("PolygonVertexIndex"), integers));
        EXPECT_EQ(integers, (std::vector<std::int64_t>{0, 1, -3}));
        // 0.25 and -8 are exact as floats, so widening them to double changes nothing. reals still
        // holds the corners at this point, and the result must replace them.
        ASSERT_TRUE(RealsOf(*geometry->Child("Floats"), reals));
        EXPECT_EQ(reals, (std::vector<double>{0.25, -8}));
        ASSERT_TRUE(IntegersOf(*geometry->Child("Longs"), integers));
        EXPECT_EQ(integers, (std::vector<std::int64_t>{-5}));
        ASSERT_TRUE(IntegersOf(*geometry->Child("Bools"), integers));
        EXPECT_EQ(integers, (std::vector<std::int64_t>{1, 0, 1}));
        // An array without elements is a valid list, so this is success with nothing in it.
        ASSERT_TRUE(RealsOf(*geometry->Child("Empty"), reals));
        EXPECT_TRUE(reals.empty());

        const FbxNode* flags = At(document.root, {"Objects", "Flags"});
        ASSERT_NE(flags, nullptr);
        ASSERT_EQ(flags->properties.size(), 8u);
        const std::vector<std::int64_t> wholes{-2, 'T', 200, -70000, -1};
        for (std::size_t k = 0; k < wholes.size(); ++k) {
            EXPECT_EQ(flags->properties[k].kind, FbxProperty::FBX_INTEGER) << k;
            EXPECT_EQ(flags->properties[k].integer, wholes[k]) << k;
        }
        EXPECT_EQ(flags->properties[5].kind, FbxProperty::FBX_REAL);
        EXPECT_EQ(flags->properties[5].real, 0.5);
        EXPECT_EQ(flags->properties[6].real, -1.25);
        // Raw bytes are a kind of their own, apart from text, and keep their zero byte.
        EXPECT_EQ(flags->properties[7].kind, FbxProperty::FBX_BYTES);
        EXPECT_EQ(flags->properties[7].text, std::string("\0\xff", 2));
    }
}

// A whole file with the exact values an independent reading of it gave.
struct KnownNode {
    const char* file;
    bool binary;
    int version;
    std::vector<std::string_view> path;
    std::size_t count;
    // The leading values alone; count above gives the length of the whole list.
    std::vector<double> first;
};

TEST(FbxDocumentSamples, KnownNodesHoldTheirValues)
{
    // In PolygonVertexIndex a negative number closes a polygon and stands for -n - 1, so 3, 7, 4,
    // -1 is the polygon 3, 7, 4, 0. The reader hands these numbers on as written.
    const std::vector<KnownNode> known{
        // Deflated corners, plain indices, 32-bit offsets.
        {"blender_279_uv_sets_7400_binary.fbx", true, 7400, {"Objects", "Geometry", "Vertices"}, 24,
         {-0.4999999701976776, 0.5, 0.5, -0.5000002384185791}},
        {"blender_279_uv_sets_7400_binary.fbx", true, 7400, {"Objects", "Geometry", "LayerElementUV", "UV"}, 28,
         {0.5853821039199829, 0.5029782056808472}},
        {"blender_279_uv_sets_7400_binary.fbx", true, 7400, {"Objects", "Geometry", "PolygonVertexIndex"}, 24,
         {3, 7, 4, -1, 5, 1}},
        // 64-bit offsets.
        {"maya_tri_cone_7500_binary.fbx", true, 7500, {"Objects", "Geometry", "Vertices"}, 18,
         {0.3090171217918396, -1.0, -0.9510565996170044}},
        {"maya_tri_cone_7500_binary.fbx", true, 7500, {"Objects", "Geometry", "LayerElementUV", "UVIndex"}, 16,
         {10, 4, 5, 6, 7, 10}},
        // "*N { a: ... }".
        {"maya_cube_blinky_7500_ascii.fbx", false, 7500, {"Objects", "Geometry", "Vertices"}, 24,
         {-0.5, -0.5, 0.5, 0.5}},
        {"maya_cube_blinky_7500_ascii.fbx", false, 7500, {"Objects", "Geometry", "PolygonVertexIndex"}, 24,
         {0, 1, 3, -3, 2}},
        // 6.1 lists of single whole numbers.
        {"max_geometry_transform_6100_ascii.fbx", false, 6100, {"Objects", "Model", "Vertices"}, 24,
         {-10, -10, 0, 10, -10, 0}},
        {"max_geometry_transform_6100_ascii.fbx", false, 6100, {"Objects", "Model", "PolygonVertexIndex"}, 24,
         {0, 2, 3, -2}},
    };
    for (const KnownNode& k : known) {
        SCOPED_TRACE(k.file);
        FbxDocument document;
        std::string reason;
        ASSERT_TRUE(Read(Load(kSamples + k.file), document, reason)) << reason;
        EXPECT_EQ(document.binary, k.binary);
        EXPECT_EQ(document.version, k.version);
        const FbxNode* node = At(document.root, k.path);
        ASSERT_NE(node, nullptr);
        std::vector<double> reals;
        // RealsOf accepts whole numbers too, so one column of doubles serves corners and indices
        // alike.
        ASSERT_TRUE(RealsOf(*node, reals));
        ASSERT_EQ(reals.size(), k.count);
        // No tolerance: the decimals in the table must give the very doubles in the file. The
        // count was checked before, so the index stays inside the list.
        for (std::size_t i = 0; i < k.first.size(); ++i)
            EXPECT_EQ(reals[i], k.first[i]) << i;
    }
}

TEST(FbxDocumentSamples, EveryCopiedSampleReads)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kSamples)) {
        if (entry.path().extension() != ".fbx")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string name = entry.path().filename().string();
        FbxDocument document;
        std::string reason;
        EXPECT_TRUE(Read(Load(entry.path().string()), document, reason)) << reason;
        // The sample's file name tells its encoding, so a new sample needs "_binary" in its name
        // exactly when it is one.
        EXPECT_EQ(document.binary, name.find("_binary") != std::string::npos);
        // Before 6.0 the models stand at the top, without an Objects section.
        EXPECT_TRUE(document.version < 6000 || document.root.Child("Objects") != nullptr) << document.version;
        ++files;
    }
    // Guards against an empty or incomplete sample folder, where the loop would pass without
    // reading much.
    EXPECT_GE(files, 6);
}

// The spellings of infinity and NaN that exporters write, in a 6.1 list
// that runs over lines with comments between its numbers.
TEST(FbxAscii, InfinitiesAndNaNsAsExportersSpellThem)
{
    FbxDocument document;
    std::string reason;
    ASSERT_TRUE(Read(Load(kSamples + "synthetic_inf_nan_6100_ascii.fbx"), document, reason)) << reason;
    const FbxNode* objects = document.root.Child("Objects");
    ASSERT_NE(objects, nullptr);
    std::vector<const FbxNode*> vertices;
    // Takes the Model nodes with a Vertices list in file order: the first is to hold the
    // infinities, the second the NaNs.
    for (const FbxNode& child : objects->children)
        if (child.name == "Model" && child.Child("Vertices"))
            vertices.push_back(child.Child("Vertices"));
    ASSERT_EQ(vertices.size(), 2u);
    std::vector<double> reals;
    ASSERT_TRUE(RealsOf(*vertices[0], reals));
    ASSERT_EQ(reals.size(), 12u);
    // Six positive infinities come first, then six negative ones.
    for (std::size_t k = 0; k < reals.size(); ++k)
        EXPECT_EQ(reals[k], k < 6 ? INFINITY : -INFINITY) << k;
    ASSERT_TRUE(RealsOf(*vertices[1], reals));
    ASSERT_EQ(reals.size(), 12u);
    // NaN equals nothing, not even itself, so it cannot be compared with EXPECT_EQ.
    for (std::size_t k = 0; k < reals.size(); ++k)
        EXPECT_TRUE(std::isnan(reals[k])) << k;
}

// A small ASCII document and what its first node must hold. The length of kinds is also the
// expected number of properties.
struct AsciiCase {
    const char* what;
    const char* text;
    std::vector<FbxProperty::Kind> kinds; // of the first node's properties
    std::size_t children;                 // of the first node
};

TEST(FbxAscii, GrammarOfTheExporters)
{
    // A point or an exponent makes a number real, and so does 9223372036854775808, one past the
    // largest 64-bit integer. A list goes on over a line end after a comma. After "Name:" the next
    // line decides: "Other:" starts a new node, while "1,2" are values of this one. A "*N" array
    // is one property, and a single real among its elements makes the whole array real.
    const std::vector<AsciiCase> cases{
        {"a node alone", "Name:\n", {}, 0},
        {"a node alone before another", "Name:\nOther: 1\n", {}, 0},
        {"empty braces", "References:  {\n}\n", {}, 0},
        {"whole and real numbers", "N: 7, -0, +3, 1e-05, .5, -2.5E3\n",
         {FbxProperty::FBX_INTEGER, FbxProperty::FBX_INTEGER, FbxProperty::FBX_INTEGER, FbxProperty::FBX_REAL,
          FbxProperty::FBX_REAL, FbxProperty::FBX_REAL},
         0},
        {"a whole number past 64 bits is a real", "N: 9223372036854775808\n", {FbxProperty::FBX_REAL}, 0},
        {"bare words", "Shading: T, Y, W\n", {FbxProperty::FBX_TEXT, FbxProperty::FBX_TEXT, FbxProperty::FBX_TEXT}, 0},
        {"a semicolon in a string is no comment", "S: \"a;b\", \"\" ; note\n",
         {FbxProperty::FBX_TEXT, FbxProperty::FBX_TEXT}, 0},
        {"a list over lines with comments", "V: 1, ; one\n  2.5,\n  3\n",
         {FbxProperty::FBX_INTEGER, FbxProperty::FBX_REAL, FbxProperty::FBX_INTEGER}, 0},
        {"values on the line after the name", "V:\n  1,2\n", {FbxProperty::FBX_INTEGER, FbxProperty::FBX_INTEGER}, 0},
        {"whole array", "A: *3 {\n a: 1,2,-3\n}\n", {FbxProperty::FBX_INTEGERS}, 0},
        {"real array", "A: *3 {\n a: 1,2.5,-3\n}\n", {FbxProperty::FBX_REALS}, 0},
        {"empty array", "A: *0 {\n a: \n}\n", {FbxProperty::FBX_INTEGERS}, 0},
        {"a name with a dash", "Pre-Extrapolation:  {\n Type: A\n Repetition: 2\n}\n", {}, 2},
        {"embedded content after a comma", "Content: ,\n \"abc\",\n \"def\"\n",
         {FbxProperty::FBX_TEXT, FbxProperty::FBX_TEXT}, 0},
        {"values and children", "Model: 12, \"Model::Box\", \"Mesh\" {\n Version: 232\n}\n",
         {FbxProperty::FBX_INTEGER, FbxProperty::FBX_TEXT, FbxProperty::FBX_TEXT}, 1},
        {"a byte-order mark", "\xEF\xBB\xBFName: 1\n", {FbxProperty::FBX_INTEGER}, 0},
        {"comments first, no final line end", "; FBX 7.4.0 project file\n;---\nName: 1", {FbxProperty::FBX_INTEGER}, 0},
    };
    for (const AsciiCase& c : cases) {
        SCOPED_TRACE(c.what);
        FbxDocument document;
        std::string reason;
        ASSERT_TRUE(Read(c.text, document, reason)) << reason;
        EXPECT_FALSE(document.binary);
        // The next line takes the first child, so the test has to stop here if there is none.
        ASSERT_FALSE(document.root.children.empty());
        const FbxNode& first = document.root.children[0];
        ASSERT_EQ(first.properties.size(), c.kinds.size());
        for (std::size_t k = 0; k < c.kinds.size(); ++k)
            EXPECT_EQ(first.properties[k].kind, c.kinds[k]) << k;
        EXPECT_EQ(first.children.size(), c.children);
    }
}

TEST(FbxAscii, ValuesAsWritten)
{
    FbxDocument document;
    std::string reason;
    ASSERT_TRUE(Read("FBXHeaderExtension: {\n FBXVersion: 7300\n}\n"
                     "P: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",1,-2.5,3e2\n"
                     "A: *4 {\n a: 1,2,\n 3.5,4\n}\nW: Y\n",
                     document, reason))
        << reason;
    // Shows that an ASCII document's version is taken from FBXVersion inside the header extension.
    EXPECT_EQ(document.version, 7300);
    const FbxNode* p = document.root.Child("P");
    ASSERT_NE(p, nullptr);
    // The empty string counts as a value, and blanks after the commas are optional.
    ASSERT_EQ(p->properties.size(), 7u);
    EXPECT_EQ(p->properties[0].text, "Lcl Translation");
    EXPECT_EQ(p->properties[2].text, "");
    EXPECT_EQ(p->properties[4].integer, 1);
    EXPECT_EQ(p->properties[5].real, -2.5);
    EXPECT_EQ(p->properties[6].real, 300);
    std::vector<double> reals;
    ASSERT_TRUE(RealsOf(*document.root.Child("A"), reals));
    // 3.5 turns the whole array to reals, and the line end after "2," does not end it.
    EXPECT_EQ(reals, (std::vector<double>{1, 2, 3.5, 4}));
    EXPECT_EQ(document.root.Child("W")->properties[0].text, "Y");
    EXPECT_EQ(document.root.Child("Missing"), nullptr);
}

TEST(FbxNumbers, ListsTakeOnlyTheirKind)
{
    FbxDocument document;
    std::string reason;
    ASSERT_TRUE(Read("Ints: 1,2,3\nMixed: 1,2.5\nWords: 1,\"x\"\nReals: *2 {\n a: 1.5,2\n}\nNone:\n", document,
                     reason))
        << reason;
    // The 99 stands for old contents; the comparisons below show that a successful read replaces
    // them.
    std::vector<std::int64_t> integers{99};
    std::vector<double> reals{99};
    EXPECT_TRUE(IntegersOf(*document.root.Child("Ints"), integers));
    EXPECT_EQ(integers, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_TRUE(RealsOf(*document.root.Child("Mixed"), reals));
    EXPECT_EQ(reals, (std::vector<double>{1, 2.5}));
    // One real is enough to refuse the list as integers, even though 1 would fit.
    EXPECT_FALSE(IntegersOf(*document.root.Child("Mixed"), integers));
    // The element 2 is whole, but the array's kind is real, and that decides.
    EXPECT_FALSE(IntegersOf(*document.root.Child("Reals"), integers));
    EXPECT_FALSE(RealsOf(*document.root.Child("Words"), reals));
    EXPECT_FALSE(IntegersOf(*document.root.Child("Words"), integers));
    // A node without properties counts as an empty list, and it clears what the vector held.
    EXPECT_TRUE(RealsOf(*document.root.Child("None"), reals));
    EXPECT_TRUE(reals.empty());
}

// A file cut anywhere before its last record is refused, in both widths.
TEST(FbxBroken, TruncatedBinaryAtEveryByte)
{
    for (const int version : {7400, 7500}) {
        const std::string file = Binary(version, Scene());
        // The cuts go up to one byte short of the end, so a closing null record that is not whole
        // is refused too.
        for (std::size_t size = 0; size < file.size(); ++size) {
            FbxDocument document;
            std::string reason;
            ASSERT_FALSE(Read(file.substr(0, size), document, reason)) << version << " cut at " << size;
            ASSERT_FALSE(reason.empty());
            // A reason must stay on one line, whatever the file contains.
            ASSERT_EQ(reason.find('\n'), std::string::npos) << reason;
            // A refused file must leave no partly built tree behind.
            ASSERT_TRUE(document.root.children.empty());
        }
    }
}

// Real exports cut short: a binary anywhere before its footer, an ASCII
// file anywhere inside its Objects block.
TEST(FbxBroken, TruncatedSamples)
{
    const std::string binary = Load(kSamples + "blender_279_uv_sets_7400_binary.fbx");
    const std::string ascii = Load(kSamples + "maya_cube_blinky_7500_ascii.fbx");
    const std::size_t objects = ascii.find("\nObjects:  {");
    // Searches backwards from the Connections section for the brace at the start of a line, which
    // closes the Objects block.
    const std::size_t objectsEnd = ascii.rfind("\n}\n", ascii.find("\nConnections:"));
    // Also keeps the subtraction of 200 below from wrapping around.
    ASSERT_GT(binary.size(), 1000u);
    ASSERT_NE(objects, std::string::npos);
    ASSERT_NE(objectsEnd, std::string::npos);
    struct Cuts {
        const std::string* file;
        std::size_t from, to;
    };
    // The 200 bytes keep the cuts clear of the footer, where the nodes are already complete. The
    // 12 characters of "\nObjects:  {" put the first ASCII cut right after the open brace, and the
    // last one falls before the closing brace. Outside the block a cut could leave a complete
    // document.
    for (const Cuts& cuts : {Cuts{&binary, 0, binary.size() - 200}, Cuts{&ascii, objects + 12, objectsEnd + 1}}) {
        // Steps of 7 take a sample of the cuts instead of all of them.
        for (std::size_t size = cuts.from; size < cuts.to; size += 7) {
            FbxDocument document;
            std::string reason;
            ASSERT_FALSE(Read(cuts.file->substr(0, size), document, reason)) << "cut at " << size;
            ASSERT_FALSE(reason.empty());
            ASSERT_EQ(reason.find('\n'), std::string::npos) << reason;
        }
    }
}

// Wraps a leaf in depth nodes from the inside out, so the tree has depth + 1 levels.
std::string Nested(int depth, int version)
{
    Record record{"Leaf", {Scalar('I', 1, 4)}, {}};
    // The old chain is copied into the new node before the assignment replaces it.
    for (int k = 0; k < depth; ++k)
        record = Record{"N", {}, {record}};
    return Binary(version, {record});
}

// Opens and closes the same number of braces, so a refusal comes from the depth and not from a
// missing brace.
std::string NestedAscii(int depth)
{
    std::string text;
    for (int k = 0; k < depth; ++k)
        text += "N: {\n";
    for (int k = 0; k < depth; ++k)
        text += "}\n";
    return text;
}

// One node with the given record fields and bytes after them, at offset 27.
std::string RawNode(std::uint64_t end, std::uint64_t count, std::uint64_t listLength, const std::string& rest)
{
    // Nothing is computed here, so end, count and listLength may contradict the bytes. The
    // header's last byte, the name's length, is the first byte of rest. With a one-letter name the
    // property list therefore starts at 27 + 13 + 1 = 41.
    return std::string("Kaydara FBX Binary  \0\x1a\0", 23) + Little(7400, 4) + Little(end, 4) + Little(count, 4) +
           Little(listLength, 4) + rest;
}

// A node "A" at 27 holding the one property list.
std::string WithProperty(const std::string& property)
{
    // Binary works out correct record sizes around the property, so the property itself is the one
    // thing that can be broken.
    return Binary(7400, {{"A", {property}, {}}});
}

struct BrokenCase {
    const char* what;
    std::string bytes;
    const char* reason; // a piece of the reason
};

TEST(FbxBroken, RefusedWithAReason)
{
    // Claims three doubles, which is 24 bytes, over a stream that inflates to 16.
    const std::string wrongSize = std::string("d") + Little(3, 4) + Little(1, 4) +
                                  Little(Compressed(std::string(16, '\0')).size(), 4) + Compressed(std::string(16, '\0'));
    // Literals such as "\x01" "AC\x01" are split because A and C are hex digits and would be read
    // as part of the escape. Cutting at 27 + 19 = 46 keeps the whole node and drops the closing
    // null record. The huge count would need some 34 GB of doubles, and the expected reason
    // concerns the count, not the inflating. A line break in a node's name is shown as "?".
    const std::vector<BrokenCase> cases{
        {"empty", "", "not an FBX file"},
        {"neither binary nor ASCII", "*3DSMAX_ASCIIEXPORT 200\n", "not an FBX file"},
        {"an OBJ", "v 1 2 3\n", "not an FBX file"},
        {"header cut short", std::string("Kaydara FBX Binary  \0\x1a\0\x1c", 24), "header"},
        {"no null record at the end", Binary(7400, {{"A", {Scalar('I', 1, 4)}, {}}}).substr(0, 27 + 19),
         "cut short"},
        {"a node ending before its start", RawNode(27, 0, 0, std::string("\0", 1) + std::string(13, '\0')),
         "before its start"},
        {"a node ending past the file", RawNode(4000, 0, 0, std::string("\0", 1) + std::string(13, '\0')),
         "past its parent"},
        {"a node ending inside its own record", RawNode(27 + 1, 0, 0, std::string("\0", 1) + std::string(13, '\0')),
         "name runs past"},
        {"a name past the node's end", RawNode(27 + 14, 0, 0, std::string("\x09", 1) + "abcdefghi"), "name"},
        {"a property list past the node's end", RawNode(27 + 14 + 2, 1, 500, "\x01" "AC\x01"), "run past"},
        {"a line break in the name of a broken node", RawNode(27 + 16 + 2, 1, 500, "\x03" "a\nbC\x01"), "\"a?b\""},
        {"more properties than the list holds", RawNode(27 + 14 + 3, 9, 2, "\x01" "AC\x01" + std::string(13, '\0')),
         "more properties"},
        {"a string past its list", WithProperty(Text('S', "abc").substr(0, 1) + Little(1000, 4) + "abc"), "runs past"},
        {"an unknown property type", WithProperty(Scalar('Q', 0, 4)), "unknown type"},
        {"an unknown array encoding", WithProperty(std::string("i") + Little(1, 4) + Little(2, 4) + Little(4, 4) + "abcd"),
         "encoding"},
        {"a plain array longer than its bytes", WithProperty(std::string("d") + Little(3, 4) + Little(0, 4) +
                                                             Little(8, 4) + std::string(8, '\0')),
         "fewer bytes"},
        {"a huge compressed count", WithProperty(std::string("d") + Little(0xFFFFFFFF, 4) + Little(1, 4) + Little(4, 4) +
                                                 std::string("\x78\x9c\x03\x00", 4)),
         "more values"},
        {"a compressed array of another size", WithProperty(wrongSize), "does not inflate"},
        {"compressed bytes that are no zlib stream",
         WithProperty(std::string("i") + Little(2, 4) + Little(1, 4) + Little(8, 4) + std::string(8, 'x')),
         "does not inflate"},
        {"binary nodes nested too deep", Nested(1000, 7500), "deeper"},
        {"ASCII nodes nested too deep", NestedAscii(1000), "deeper"},
        {"an unterminated string", "Name: \"abc\n", "closing quote"},
        {"an array count mismatch", "A: *3 {\n a: 1,2\n}\n", "holds 2 values, not the 3"},
        {"an array with too many values", "A: *1 {\n a: 1.5,2\n}\n", "holds 2 values, not the 1"},
        {"an array without its closing brace", "A: *1 {\n a: 1\n", "no \"}\""},
        {"an array count without braces", "A: *1 a: 1\n", "no \"{\""},
        {"a word in an array", "A: *1 {\n a: T\n}\n", "word"},
        {"a missing closing brace", "A: {\n B: 1\n", "no \"}\""},
        {"a closing brace too many", "A: 1\n}\n", "closes no node"},
        {"a number running into letters", "A: 12abc\n", "other characters"},
        {"a number out of range", "A: 1e999\n", "out of range"},
        {"a stray character", "A: 1\n@\n", "name was expected"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        FbxDocument document;
        std::string reason;
        EXPECT_FALSE(Read(c.bytes, document, reason));
        // A piece of the reason is enough, so the wording around it can change, but it must still
        // name the fault meant by the row.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
        // The tree must be empty even when the fault comes after nodes that were read in full, as
        // with the stray character in the last row.
        EXPECT_TRUE(document.root.children.empty());
    }
}

// Nesting an exporter could write is read, in both encodings.
TEST(FbxBroken, DeepButSaneNestingReads)
{
    FbxDocument document;
    std::string reason;
    // 100 levels must read while the table above has 1000 refused, so the reader's limit has to
    // lie between the two.
    EXPECT_TRUE(Read(Nested(100, 7500), document, reason)) << reason;
    EXPECT_TRUE(Read(NestedAscii(100), document, reason)) << reason;
}

} // namespace
