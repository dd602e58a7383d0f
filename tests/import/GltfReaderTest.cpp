// The glTF reader: real files against the importer library where the build
// has it, and the faults a broken file can hold.
#include "base/Text.h"
#include "import/MapImportedScene.h"
#include "import/ReadGltfScene.h"
#ifdef POLYQUILL_ASSIMP
#include "import/ReadAssimpScene.h"
#endif

#include "support/ImportedTriangles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The trailing slash matters: tests append a bare file name to this path.
const std::string kSamples = std::string(PQ_TEST_DATA) + "/gltf/";

// Copies the value's bytes as the machine holds them, so T must be plain data and its width sets
// how far the buffer grows: a float adds 4 bytes, a std::uint16_t 2. glTF buffers are
// little-endian, so the documents come out right on a little-endian machine.
template <typename T>
void Append(std::string& bytes, T value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A unit square's four corners (48 bytes of floats), six ushort indices, a
// sparse value (at 64) and its index (at 76) in one buffer; parts fills in
// the rest of the document.
std::string Document(const std::string& parts)
{
    std::string buffer;
    // Corners 0 to 3 run (0,0,0), (1,0,0), (1,1,0), (0,1,0). The expected corners in the tests
    // below depend on this order.
    for (const float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f})
        Append(buffer, v);
    // Two triangles that both start at corner 0, in bytes 48 to 59.
    for (const std::uint16_t k : std::initializer_list<std::uint16_t>{0, 1, 2, 0, 2, 3})
        Append(buffer, k);
    Append(buffer, std::uint32_t{0}); // to 64
    for (const float v : {5.f, 5.f, 5.f})
        Append(buffer, v);            // at 64: a sparse value
    // Names corner 3, so a sparse accessor using it replaces (0, 1, 0) with (5, 5, 5).
    Append(buffer, std::uint16_t{3}); // at 76: its index
    Append(buffer, std::uint16_t{0});
    // The byteLength is the size before Base64, 80 here. The parts go in as bare JSON members
    // after a comma, so they must end without a comma of their own and without the closing brace,
    // which is added here.
    return R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":)" + std::to_string(buffer.size()) +
           R"(,"uri":"data:application/octet-stream;base64,)" + Base64(buffer) + R"("}],)" + parts + "}";
}

// Views 0 to 3 are the positions, the indices, the sparse value and the sparse index. Their
// offsets repeat the layout built in Document and must change with it. The text ends in a comma,
// so another member has to follow.
const std::string kViews =
    R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},)"
    R"({"buffer":0,"byteOffset":48,"byteLength":12},{"buffer":0,"byteOffset":64,"byteLength":12},)"
    R"({"buffer":0,"byteOffset":76,"byteLength":2}],)";
// Four corners of three 4-byte floats take 48 bytes and fill view 0 exactly; a count of 5 would
// need 60.
const std::string kPositions = R"({"bufferView":0,"componentType":5126,"count":4,"type":"VEC3"})";
// Six 2-byte indices fill the 12 bytes of view 1. The meshes refer to accessors by position, so in
// a document this one must come second, after the positions.
const std::string kIndices = R"({"bufferView":1,"componentType":5123,"count":6,"type":"SCALAR"})";
const std::string kOneNode = R"("scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"name":"n","mesh":0}],)";

// Hands back the scene whether or not the read succeeded; the caller must look at read before
// using it, and at reason for the cause of a refusal.
ImportedScene ReadText(const std::string& text, bool& read, std::string& reason)
{
    ImportedScene scene;
    read = ReadGltfSceneFrom(reinterpret_cast<const unsigned char*>(text.data()), text.size(), "", false, nullptr,
                             scene, reason);
    return scene;
}

// Uses EXPECT_TRUE because GoogleTest's ASSERT macros return without a value and do not compile in
// a function that returns one. After a failed read the test is marked failed but goes on with
// whatever scene there is.
ImportedScene ReadOurs(const std::string& path)
{
    ImportedScene scene;
    std::string reason;
    EXPECT_TRUE(ReadGltfScene(path, nullptr, scene, reason)) << path << ": " << reason;
    return scene;
}

} // namespace

#ifdef POLYQUILL_ASSIMP
// Same triangles, corners and texture coordinates within 1e-4, and texture
// names as the importer library reads them from every sample.
TEST(GltfReader, ReadsTheSamplesAsTheImporterLibraryDoes)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kSamples)) {
        const std::string path = entry.path().string();
        if (entry.path().extension() != ".glb" && entry.path().extension() != ".gltf")
            continue;
        SCOPED_TRACE(path);
        ++files;
        ImportedScene theirs;
        std::string format, reason;
        // A sample the library cannot read ends the whole test here, so the samples after it go
        // uncompared.
        ASSERT_EQ(ReadAssimpScene(path, nullptr, theirs, format, reason), ASSIMP_READ) << reason;
        // Both scenes pass through the same mapping and are compared as triangles, so the two
        // readers may number their vertices differently.
        ExpectSameTriangles(Triangles(Mapped(ReadOurs(path))), Triangles(Mapped(theirs)));
    }
    // Without the count, a folder holding no samples would pass. Adding or removing a sample means
    // changing this number.
    EXPECT_EQ(files, 8);
}
#endif

// A broken file is refused with its reason in one line, never read past its
// buffers.
TEST(GltfReader, RefusesBrokenFilesInOneLine)
{
    // With no mode given, glTF takes a primitive as triangles. Rows whose fault lies in the
    // primitive write their own mesh instead.
    const std::string mesh = R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)";
    // The faults are small sums against the 80-byte buffer: a view of 48 bytes at 40 would end at
    // 88, and two positions leave indices 2 and 3 with no vertex. The huge accessor names no view,
    // so there is no byte range to refuse it by; filling it would take 2,000,000,000 × 12 bytes,
    // about 24 GB.
    const struct {
        const char* what;
        std::string parts;
    } rows[] = {
        {"positions past their view",
         kOneNode + mesh + kViews + R"("accessors":[{"bufferView":0,"componentType":5126,"count":5,"type":"VEC3"},)" +
             kIndices + "]"},
        {"a view past its buffer", kOneNode + mesh +
                                       R"("bufferViews":[{"buffer":0,"byteOffset":40,"byteLength":48},)"
                                       R"({"buffer":0,"byteOffset":48,"byteLength":12}],"accessors":[)" +
                                       kPositions + "," + kIndices + "]"},
        {"an index past the vertices",
         kOneNode + mesh + kViews + R"("accessors":[{"bufferView":0,"componentType":5126,"count":2,"type":"VEC3"},)" +
             kIndices + "]"},
        {"a node its own child", R"("scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0,"children":[0]}],)" + mesh +
                                     kViews + R"("accessors":[)" + kPositions + "," + kIndices + "]"},
        {"a material that is not there",
         kOneNode + R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"material":3}]}],)" + kViews +
             R"("accessors":[)" + kPositions + "," + kIndices + "]"},
        {"positions of two numbers",
         kOneNode + mesh + kViews + R"("accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC2"},)" +
             kIndices + "]"},
        {"indices of floats", kOneNode + mesh + kViews + R"("accessors":[)" + kPositions +
                                  R"(,{"bufferView":0,"componentType":5126,"count":6,"type":"SCALAR"}])"},
        {"a huge accessor without data",
         kOneNode + R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"accessors":[)"
                    R"({"componentType":5126,"count":2000000000,"type":"VEC3"}])"},
        {"no nodes", R"("scenes":[{"nodes":[]}])"},
        {"not JSON", "]["},
    };
    for (const auto& row : rows) {
        bool read = true;
        // Fresh for each row, so that a reason left by an earlier row cannot satisfy the check
        // below.
        std::string reason;
        ReadText(Document(row.parts), read, reason);
        EXPECT_FALSE(read) << row.what;
        EXPECT_FALSE(reason.empty()) << row.what;
        EXPECT_EQ(reason.find('\n'), std::string::npos) << row.what << ": " << reason;
    }
    bool read = true;
    std::string reason;
    // Goes round Document, so here the whole text is cut off, not just one part of it.
    ReadText("{", read, reason);
    EXPECT_FALSE(read);
    const std::string external = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4,"uri":"x.bin"}]})";
    ReadText(external, read, reason);
    EXPECT_FALSE(read) << "a file beside it is not read from memory";
}

// Strips and fans become triangles, points and lines none; a node's
// translation, rotation and scale, or its matrix, place the mesh; a sparse
// accessor changes the elements it names.
TEST(GltfReader, ModesTransformsAndSparseAccessors)
{
    // Mode 4 is triangles, 5 a strip and 6 a fan. Without indices the corners are taken in buffer
    // order, which is how the strip and fan rows use it.
    const auto primitive = [](int mode, bool indexed) {
        return R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"mode":)" + std::to_string(mode) +
               (indexed ? R"(,"indices":1)" : "") + "}]}],";
    };
    // Has no trailing comma, so it must be the last part of a document.
    const std::string accessors = R"("accessors":[)" + kPositions + "," + kIndices + "]";
    // The second strip triangle is expected to start at corner 2, (1, 1, 0), which fits the order
    // 2, 1, 3: the strip's second triangle with its winding kept. In the matrix row the
    // translation 7, 8, 9 stands in the fourth column, so reading the sixteen numbers by rows
    // would lose it.
    const struct {
        const char* what;
        std::string parts;
        std::vector<std::array<double, 3>> firstCorners; // of each triangle, as written
    } rows[] = {
        {"triangles", kOneNode + primitive(4, true) + kViews + accessors, {{0, 0, 0}, {0, 0, 0}}},
        {"strip", kOneNode + primitive(5, false) + kViews + accessors, {{0, 0, 0}, {1, 1, 0}}},
        {"fan", kOneNode + primitive(6, false) + kViews + accessors, {{0, 0, 0}, {0, 0, 0}}},
        {"translation, rotation and scale",
         R"("scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0,"translation":[10,20,30],)"
         R"("rotation":[0,0,0.7071067811865476,0.7071067811865476],"scale":[2,2,2]}],)" +
             primitive(4, true) + kViews + accessors,
         {{10, 20, 30}, {10, 20, 30}}},
        {"matrix, column by column",
         R"("scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0,"matrix":[1,0,0,0,0,1,0,0,0,0,1,0,7,8,9,1]}],)" +
             primitive(4, true) + kViews + accessors,
         {{7, 8, 9}, {7, 8, 9}}},
        {"sparse",
         kOneNode + primitive(4, true) + kViews +
             R"("accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","sparse":{"count":1,)"
             R"("indices":{"bufferView":3,"componentType":5123},"values":{"bufferView":2}}},)" +
             kIndices + "]",
         {{0, 0, 0}, {0, 0, 0}}},
    };
    for (const auto& row : rows) {
        bool read = false;
        std::string reason;
        const ImportedScene imported = ReadText(Document(row.parts), read, reason);
        ASSERT_TRUE(read) << row.what << ": " << reason;
        const ASE scene = Mapped(imported, false);
        ASSERT_EQ(scene.objects.size(), 1u) << row.what;
        const ASE::MESH& mesh = scene.objects[0].mesh;
        // The faces are a flat list of vertex indices, three to a triangle, so two triangles give
        // 6. A wrong count must stop the test before the loop indexes the list.
        ASSERT_EQ(mesh.faces.size(), 3 * row.firstCorners.size()) << row.what;
        for (std::size_t t = 0; t < row.firstCorners.size(); ++t) {
            const ASE::VECTOR3& v = mesh.vertices[static_cast<std::size_t>(mesh.faces[3 * t])];
            EXPECT_NEAR(v.x, row.firstCorners[t][0], 1e-9) << row.what << " triangle " << t;
            EXPECT_NEAR(v.y, row.firstCorners[t][1], 1e-9) << row.what << " triangle " << t;
            EXPECT_NEAR(v.z, row.firstCorners[t][2], 1e-9) << row.what << " triangle " << t;
        }
        // Corner 0 lies at the origin, where rotation and scale change nothing, so the loop above
        // proves just the translation. Corner 1 shows the other two, and relies on the mapping
        // keeping the vertex order.
        if (std::string(row.what) == "translation, rotation and scale") {
            // (1, 0, 0) turned a quarter about z and doubled: (0, 2, 0).
            const ASE::VECTOR3& v = mesh.vertices[1];
            EXPECT_NEAR(v.x, 10, 1e-9);
            EXPECT_NEAR(v.y, 22, 1e-9);
            EXPECT_NEAR(v.z, 30, 1e-9);
        }
        // Corner 3 begins neither triangle, so the loop above cannot see the replaced value. The
        // comparison is exact because 5 has an exact float form.
        if (std::string(row.what) == "sparse") {
            EXPECT_EQ(mesh.vertices[3].x, 5);
            EXPECT_EQ(mesh.vertices[3].z, 5);
        }
    }
    // Points, lines and line strips are no fault in the file: the read succeeds, and the dropped
    // primitive shows up as a skipped object after mapping.
    for (const int mode : {0, 1, 3}) {
        bool read = false;
        std::string reason;
        const ImportedScene imported =
            ReadText(Document(kOneNode + primitive(mode, true) + kViews + accessors), read, reason);
        ASSERT_TRUE(read) << mode << ": " << reason;
        EXPECT_EQ(Mapped(imported).skippedObjects, 1) << "mode " << mode << " is dropped";
    }
}

// A .gltf with its image embedded as a data URI and its .glb twin naming the
// image's file give one scene.
TEST(GltfReader, TextAndBinaryTwinsGiveOneScene)
{
    const std::vector<Triangle> text = Triangles(Mapped(ReadOurs(kSamples + "zbrush_d20_7500_binary.gltf")));
    ExpectSameTriangles(text, Triangles(Mapped(ReadOurs(kSamples + "zbrush_d20_7500_binary.glb"))));
    // Two empty lists would also have compared equal, and text[0] below needs an element.
    ASSERT_FALSE(text.empty());
    // The bitmap keeps its file name even though the .gltf carries the image inside itself.
    EXPECT_EQ(text[0].bitmap, "PolyMesh3D1_TXTR.tga");
}
