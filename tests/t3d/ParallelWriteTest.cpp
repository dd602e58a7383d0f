// Polygons formatted on worker threads in chunks must give the bytes of the
// single-threaded writer, and after a failure the same lines before it,
// wherever the failure falls against the chunk boundaries.
#include "t3d/OrderedChunks.h"
#include "t3d/WriteBrush.h"

#include "SceneBuilders.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Objects of 7, 0, 1, 12 and 5 textured triangles with distinct corners, a
// plain object between them, and materials that differ in bitmap.
ASE MixedScene()
{
    ASE scene;
    scene.name = "mixed.ase";
    scene.materials = {TexturedMaterial("brick.bmp"), TexturedMaterial("stone.tga")};
    scene.materials[1].vTiling = 3;
    // n runs on across the objects, so corner positions built from it do not repeat from one
    // object to the next. It also picks the materials: n is 7, 7, 8, 20 and 25 after the five
    // objects, which gives references 1, 1, 0, 0 and 1.
    int n = 0;
    for (int faces : {7, 0, 1, 12, 5}) {
        ASE::GEOMOBJECT object = Triangles({});
        for (int f = 0; f < faces; ++f, ++n) {
            const double d = n;
            ASE::GEOMOBJECT one = Triangles({{d, 0, 0}, {d + 128, d / 3, 0}, {0, d, 64 + d}});
            AddTextureCoordinates(one, {{0.25, 0.5}, {0.75, 0.5 + d / 64}, {0.25, 1.0}});
            for (int k = 0; k < 3; ++k) {
                object.mesh.faces.push_back(static_cast<int>(object.mesh.vertices.size()));
                object.mesh.vertices.push_back(one.mesh.vertices[static_cast<std::size_t>(k)]);
                object.mesh.textureFaces.push_back(static_cast<int>(object.mesh.textureVertices.size()));
                object.mesh.textureVertices.push_back(one.mesh.textureVertices[static_cast<std::size_t>(k)]);
            }
        }
        object.mesh.numFaces = faces;
        object.mesh.materialRef = n % 2;
        scene.objects.push_back(object);
    }
    // With the plain object at index 2 the face counts by index are 7, 0, 2, 1, 12 and 5. The
    // failure test relies on this when it spoils object 4, the one with 12 faces.
    scene.objects.insert(scene.objects.begin() + 2,
                         Triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}}));
    return scene;
}

// One size for each material of MixedScene. A third material therefore has no size, which one of
// the failure cases uses.
const std::vector<TEXTURESIZE> kSizes = {{128, 64}, {512, 256}};

struct Outcome {
    std::string bytes;
    bool threw = false;
};

// Catches std::out_of_range alone, so that an exception of another type fails the test and does
// not count as an expected outcome.
Outcome Write(const ASE& scene, BrushThreads threads, std::size_t blockSize = T3DStream::kBlockSize)
{
    StringSink sink;
    T3DStream out(sink, blockSize);
    Outcome outcome;
    try {
        WriteBrush(scene, kSizes, 0, true, out, threads);
    } catch (const std::out_of_range&) {
        outcome.threw = true;
    }
    // Flushed after a failure too: the lines written before the exception may still sit in the
    // stream's block, and they are what the failure test compares.
    out.Flush();
    outcome.bytes = sink.text;
    return outcome;
}

// Every thread count and chunk size, the writer's own choice included.
const BrushThreads kParallel[] = {{2, 1}, {2, 2}, {3, 3}, {4, 5}, {8, 4}, {16, 1}, {3, 1000}};

TEST(ParallelWrite, SameBytesAsOneThread)
{
    const ASE scene = MixedScene();
    const Outcome single = Write(scene, {1, 1024});
    ASSERT_FALSE(single.threw);
    ASSERT_EQ(single.bytes, Document(scene, kSizes, 0, true));
    for (const BrushThreads& t : kParallel) {
        for (std::size_t block : {std::size_t{1}, T3DStream::kBlockSize}) {
            const Outcome parallel = Write(scene, t, block);
            EXPECT_FALSE(parallel.threw);
            EXPECT_EQ(parallel.bytes, single.bytes) << t.threads << " threads, chunks of " << t.chunkFaces;
        }
    }
}

// A bad vertex index in each face in turn of the 12-face object (the fourth
// object written), and bad material references, which fail before any head
// of their object.
TEST(ParallelWrite, FailureKeepsTheSameLinesBefore)
{
    std::vector<std::pair<std::string, ASE>> cases;
    for (int face = 0; face < 12; ++face) {
        ASE scene = MixedScene();
        // Spoils the second corner of the face: entry 1 for face 0, entry 34 for face 11. The
        // object has 36 vertices, so 999 names none of them.
        scene.objects[4].mesh.faces[static_cast<std::size_t>(3 * face + 1)] = 999;
        cases.emplace_back("vertex of face " + std::to_string(face), scene);
    }
    for (std::size_t object : {0u, 3u, 4u, 5u}) {
        ASE scene = MixedScene();
        scene.objects[object].mesh.materialRef = 7;
        cases.emplace_back("material of object " + std::to_string(object), scene);
    }
    ASE shortSizes = MixedScene();
    // Reference 2 is made valid by the material pushed next, but kSizes ends at index 1, so the
    // failure comes from the sizes.
    shortSizes.objects[5].mesh.materialRef = 2;
    shortSizes.materials.push_back(TexturedMaterial("wood.bmp"));
    cases.emplace_back("texture size of the last object", shortSizes);
    ASE moreFaces = MixedScene();
    // Faces 0 to 11 still have their 36 entries; face 12 is the first that reads past them.
    moreFaces.objects[4].mesh.numFaces = 20;
    cases.emplace_back("more faces than entries", moreFaces);

    for (const auto& [what, scene] : cases) {
        const Outcome single = Write(scene, {1, 1024});
        ASSERT_TRUE(single.threw) << what;
        // Guards against two empty texts comparing equal: even a failure in the first object must
        // come after some output.
        ASSERT_GT(single.bytes.size(), 0u);
        for (const BrushThreads& t : kParallel) {
            const Outcome parallel = Write(scene, t);
            EXPECT_TRUE(parallel.threw) << what;
            EXPECT_EQ(parallel.bytes, single.bytes)
                << what << ": " << t.threads << " threads, chunks of " << t.chunkFaces;
        }
    }
}

// The writer's own choice for this machine on a scene large enough for it.
TEST(ParallelWrite, LargeSceneThroughTheDefaultChoice)
{
    ASE scene = MixedScene();
    const BrushThreads machine = BrushThreads::ForThisMachine();
    while (scene.CountFaces() < 5 * machine.chunkFaces)
        scene.objects.push_back(scene.objects[4]);
    StringSink sink;
    T3DStream out(sink);
    WriteBrush(scene, kSizes, 0, true, out);
    EXPECT_EQ(sink.text, Write(scene, {1, 1024}).bytes);
}

TEST(OrderedChunks, InOrderAndStopsAtTheFirstFailure)
{
    for (unsigned threads : {0u, 1u, 2u, 7u}) {
        for (std::size_t window : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
            std::string seen;
            const auto produce = [](std::uint64_t k, std::string& text) {
                // The text is set before the throw, so item 40 leaves a partial "40," behind
                // without its semicolon. ConsumeInOrder must still pass that part on before it
                // raises the error.
                text = std::to_string(k) + ",";
                if (k == 40)
                    throw std::runtime_error("forty");
                text += ";";
            };
            EXPECT_THROW(ConsumeInOrder(100, threads, window, produce, [&](std::string_view t) { seen += t; }),
                         std::runtime_error);
            std::string expected;
            for (int k = 0; k < 40; ++k)
                expected += std::to_string(k) + ",;";
            // Nothing from items 41 to 99 may show up, even if a worker had already produced it,
            // and zero threads or a window of zero must give the same result.
            EXPECT_EQ(seen, expected + "40,") << threads << " threads, window " << window;
        }
    }
}

} // namespace
