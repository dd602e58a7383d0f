// Real scene files through the reader and the writer, compared byte for byte
// with reviewed documents in tests/data/t3d.
#include "t3d/WriteT3D.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(FixtureDocument, MatchesTheReviewedDocument)
{
    struct Row {
        const char* scene;
        int result;
        const char* document;
    }; // no document: the result only
    const Row rows[] = {
        {"ThreeCubesGreen.ASE", 0, "ThreeCubesGreen.t3d"},
        {"UVTransform_Normal.ASE", 0, "UVTransform_Normal.t3d"},
        {"UVTransform_ScaleUV2x_Rotate45.ASE", 0, "UVTransform_ScaleUV2x_Rotate45.t3d"},
        // Bitmap folders ending at "/": Texture=tiles_rough_grey and Texture=brick.
        {"ForwardSlashBitmaps.ase", 0, "ForwardSlashBitmaps.t3d"},
        // Texture coordinates but no material: the first head, then 65535.
        {"RotatingCube.ASE", RESULT_FAILURE, "RotatingCube.t3d"},
        {"anim.ASE", RESULT_FAILURE, nullptr},
        {"CameraRollAnim.ase", RESULT_FAILURE, nullptr},
        {"../../../examples/room.ase", 0, nullptr},
    };
    const fs::path data = PQ_TEST_DATA;
    const fs::path out = fs::temp_directory_path() / ("pq-fixture-" + std::to_string(::getpid()) + ".t3d");
    for (const Row& row : rows) {
        ASE scene;
        ASSERT_EQ(scene.Load((data / "ase" / row.scene).string()), 0) << row.scene;
        const std::vector<TEXTURESIZE> sizes(scene.materials.size(), TEXTURESIZE{256, 256});
        StringSink sink;
        EXPECT_EQ(WriteT3DTo(scene, sizes, 0, true, sink), row.result) << row.scene;
        if (row.document) {
            EXPECT_EQ(sink.text, ReadFile(data / "t3d" / row.document)) << row.scene;
        }

        std::ofstream(out, std::ios::binary) << "previous";
        EXPECT_EQ(WriteT3D(scene, out.string(), sizes, 0, true), row.result) << row.scene;
        EXPECT_EQ(ReadFile(out), row.result == 0 ? sink.text : "previous") << row.scene;
    }
    fs::remove(out);
}
