// The 3DS chunk reader: real files against the importer library where the
// build has it, hand-made chunks for what the samples do not hold, and the
// faults a broken file can hold.
#include "import/Read3dsScene.h"
#ifdef POLYQUILL_ASSIMP
#include "import/ReadAssimpScene.h"
#endif

#include "support/ImportedTriangles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kSamples = std::string(PQ_TEST_DATA) + "/3ds/";

#ifdef POLYQUILL_ASSIMP
ImportedScene ReadOurs(const std::string& path)
{
    ImportedScene scene;
    std::string reason;
    EXPECT_TRUE(Read3dsScene(path, scene, reason)) << path << ": " << reason;
    return scene;
}
#endif

// A chunk: its id, its length with the six header bytes, its data.
std::string Chunk(std::uint16_t id, const std::string& data)
{
    std::string out;
    const std::uint32_t length = static_cast<std::uint32_t>(data.size() + 6);
    out += static_cast<char>(id & 0xFF);
    out += static_cast<char>(id >> 8);
    for (int k = 0; k < 4; ++k)
        out += static_cast<char>((length >> (8 * k)) & 0xFF);
    return out + data;
}

std::string U16(std::uint16_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string F32(float f)
{
    std::string out(4, '\0');
    std::memcpy(out.data(), &f, 4);
    return out;
}

// A triangle (0,0,0) (10,0,0) (0,10,0) named "tri", textured with brick.bmp,
// and whatever the keyframer holds.
std::string Triangle3ds(const std::string& keyframer, const std::string& meshMatrix = "")
{
    std::string points = U16(3);
    for (const float v : {0.f, 0.f, 0.f, 10.f, 0.f, 0.f, 0.f, 10.f, 0.f})
        points += F32(v);
    std::string uvs = U16(3);
    for (const float v : {0.f, 0.f, 1.f, 0.f, 0.f, 1.f})
        uvs += F32(v);
    const std::string faces =
        U16(1) + U16(0) + U16(1) + U16(2) + U16(7) + Chunk(0x4130, std::string("brick\0", 6) + U16(1) + U16(0));
    const std::string mesh = Chunk(0x4110, points) + Chunk(0x4140, uvs) + Chunk(0x4120, faces) +
                             (meshMatrix.empty() ? "" : Chunk(0x4160, meshMatrix));
    const std::string material = Chunk(0xA000, std::string("brick\0", 6)) + Chunk(0xA081, "") +
                                 Chunk(0xA050, Chunk(0x0030, U16(25))) + Chunk(0xA100, U16(5)) +
                                 Chunk(0xA200, Chunk(0xA300, std::string("maps\\brick.bmp\0", 15)));
    const std::string editor = Chunk(0xAFFF, material) + Chunk(0x4000, std::string("tri\0", 4) + Chunk(0x4100, mesh));
    return Chunk(0x4D4D, Chunk(0x3D3D, editor) + (keyframer.empty() ? "" : Chunk(0xB000, keyframer)));
}

// A track of one key at frame 0 without spline numbers.
std::string Track(std::uint16_t id, const std::vector<float>& values)
{
    std::string data = U16(0) + std::string(8, '\0') + std::string("\1\0\0\0", 4) + std::string(4, '\0') + U16(0);
    for (const float v : values)
        data += F32(v);
    return Chunk(id, data);
}

std::string NodeChunk(std::uint16_t id, const std::string& name, std::uint16_t parent, const std::string& tracks)
{
    return Chunk(0xB002, Chunk(0xB030, U16(id)) +
                             Chunk(0xB010, name + std::string("\0", 1) + U16(0) + U16(0) + U16(parent)) + tracks);
}

bool Read(const std::string& bytes, ImportedScene& scene, std::string& reason)
{
    return Read3dsSceneFrom(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), scene, reason);
}

} // namespace

#ifdef POLYQUILL_ASSIMP
TEST(ThreeDsReader, ReadsTheSamplesAsTheImporterLibraryDoes)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kSamples)) {
        if (entry.path().extension() != ".3ds")
            continue;
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        ++files;
        ImportedScene theirs;
        std::string format, reason;
        ASSERT_EQ(ReadAssimpScene(path, nullptr, theirs, format, reason), ASSIMP_READ) << reason;
        ExpectSameTriangles(Triangles(Mapped(ReadOurs(path))), Triangles(Mapped(theirs)));
    }
    EXPECT_EQ(files, 8);
}

// Axes, pivot, the three tracks and a parent, as the importer library
// places them.
TEST(ThreeDsReader, KeyframerPlacesAsTheImporterLibraryDoes)
{
    std::string axes;
    for (const float v : {0.f, 1.f, 0.f, -1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 5.f, 6.f, 7.f})
        axes += F32(v);
    const std::string keyframer =
        NodeChunk(0, "$$$DUMMY", 0xFFFF,
                  Track(0xB020, {0, 0, 50}) + Track(0xB021, {0.5f, 0, 0, 1}) + Track(0xB022, {2, 2, 2})) +
        NodeChunk(1, "tri", 0,
                  Chunk(0xB013, F32(1) + F32(2) + F32(3)) + Track(0xB020, {100, 0, 0}) +
                      Track(0xB021, {1.0f, 0, 1, 0}) + Track(0xB022, {1, 3, 1}));
    TempDir dir;
    WriteBytes(dir / "placed.3ds", Triangle3ds(keyframer, axes));
    ImportedScene theirs;
    std::string format, reason;
    ASSERT_EQ(ReadAssimpScene(dir / "placed.3ds", nullptr, theirs, format, reason), ASSIMP_READ) << reason;
    ExpectSameTriangles(Triangles(Mapped(ReadOurs(dir / "placed.3ds"))), Triangles(Mapped(theirs)));
}
#endif

// The material's texture map, two sides, transparency and shading; the
// faces of its group; the points as written without a keyframer.
TEST(ThreeDsReader, MaterialsAndPointsAsWritten)
{
    ImportedScene imported;
    std::string reason;
    ASSERT_TRUE(Read(Triangle3ds(""), imported, reason)) << reason;
    ASSERT_EQ(imported.materials.size(), 1u);
    const ImportedMaterial& m = imported.materials[0];
    EXPECT_EQ(m.name, "brick");
    EXPECT_EQ(m.diffuseTexture, "maps\\brick.bmp");
    EXPECT_TRUE(m.twoSided);
    EXPECT_DOUBLE_EQ(m.opacity, 0.75);
    EXPECT_EQ(m.shading, "Blinn");
    const std::vector<Triangle> t = Triangles(Mapped(imported, true));
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].bitmap, "brick.bmp");
    // Z up as written: the root's turn and the mapping's cancel.
    EXPECT_TRUE(Near(t[0].corners[1], {10, 0, 0}) || Near(t[0].corners[2], {10, 0, 0}));
    EXPECT_TRUE(Near(t[0].corners[1], {0, 10, 0}) || Near(t[0].corners[2], {0, 10, 0}));
}

// A keyframer node places its object: the points are taken back into the
// object's own axes (its mesh matrix), less the pivot, and then moved,
// turned and scaled by the node's first keys under its parent.
TEST(ThreeDsReader, KeyframerPlacesTheObjects)
{
    // The object's axes put it at (5, 0, 0); its node moves it to (100, 0, 0)
    // under a parent at (0, 0, 50) that doubles its size.
    std::string axes;
    for (const float v : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 5.f, 0.f, 0.f})
        axes += F32(v);
    const std::string keyframer =
        NodeChunk(0, "$$$DUMMY", 0xFFFF, Track(0xB020, {0, 0, 50}) + Track(0xB022, {2, 2, 2})) +
        NodeChunk(1, "tri", 0, Track(0xB020, {100, 0, 0}));
    ImportedScene imported;
    std::string reason;
    ASSERT_TRUE(Read(Triangle3ds(keyframer, axes), imported, reason)) << reason;
    const std::vector<Triangle> t = Triangles(Mapped(imported, true));
    ASSERT_EQ(t.size(), 1u);
    // Point (0,0,0) is (-5,0,0) in the object's axes: 2 * (100 - 5, 0, 0) + (0, 0, 50).
    EXPECT_TRUE(Near(t[0].corners[0], {190, 0, 50})) << t[0].corners[0].x << " " << t[0].corners[0].z;
}

TEST(ThreeDsReader, RefusesBrokenFilesInOneLine)
{
    const std::string good = Triangle3ds("");
    std::string longer = good;
    longer[2] = static_cast<char>(0xFF); // the main chunk claims more than the file holds
    std::string badFace = good;
    const std::size_t face = badFace.find(std::string("\0\0\1\0\2\0\7\0", 8));
    ASSERT_NE(face, std::string::npos);
    badFace[face + 4] = 9; // a corner past the three points
    const struct {
        const char* what;
        std::string bytes;
    } rows[] = {
        {"empty", ""},
        {"not 3DS", "hello, world"},
        {"a chunk past its parent", longer},
        {"cut short", good.substr(0, good.size() / 2)},
        {"no objects", Chunk(0x4D4D, Chunk(0x3D3D, ""))},
        {"a name without its end", Chunk(0x4D4D, Chunk(0x3D3D, Chunk(0x4000, "tri")))},
    };
    for (const auto& row : rows) {
        ImportedScene imported;
        std::string reason;
        EXPECT_FALSE(Read(row.bytes, imported, reason)) << row.what;
        EXPECT_FALSE(reason.empty()) << row.what;
        EXPECT_EQ(reason.find('\n'), std::string::npos) << row.what;
    }
    // A corner past the points is the mapping's to refuse.
    ImportedScene imported;
    std::string reason;
    ASSERT_TRUE(Read(badFace, imported, reason)) << reason;
    ASE scene;
    std::vector<TEXTURESIZE> sizes;
    EXPECT_NE(MapImportedScene(imported, ImportOptions{}, scene, sizes, reason), 0);
}
