#include "t3d/WriteT3D.h"

#include "SceneBuilders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class WriteT3DFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() /
                   ("pq-t3d-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
    const std::vector<TEXTURESIZE> m_sizes{{128, 64}};
};

} // namespace

TEST_F(WriteT3DFile, WritesTheDocument)
{
    const fs::path path = m_folder / "room.t3d";
    ASE scene = WorkedExample();
    EXPECT_EQ(WriteT3D(scene, path.string(), m_sizes, 0, true), 0);
    const std::string text = ReadFile(path);
    EXPECT_EQ(text, Document(scene, m_sizes, 0, true));
    EXPECT_EQ(text.substr(text.size() - 11), "End Brush\r\n");
}

TEST_F(WriteT3DFile, CannotOpen)
{
    const fs::path missing = m_folder / "missing" / "room.t3d";
    EXPECT_EQ(WriteT3D(WorkedExample(), missing.string(), m_sizes, 0, false), RESULT_CANNOT_CREATE);
    EXPECT_FALSE(fs::exists(missing.parent_path()));
    EXPECT_EQ(WriteT3D(WorkedExample(), m_folder.string(), m_sizes, 0, false), RESULT_CANNOT_CREATE);
    EXPECT_TRUE(fs::is_directory(m_folder));
    EXPECT_TRUE(fs::is_empty(m_folder));
}

TEST_F(WriteT3DFile, FailureLeavesTheLinesBefore)
{
    const fs::path path = m_folder / "room.t3d";
    WriteFile(path, std::string(5000, 'x'));
    ASE scene = WorkedExample();
    scene.objects[0].mesh.materialRef = -1; // texture vertices but no material
    EXPECT_EQ(WriteT3D(scene, path.string(), m_sizes, 0, false), RESULT_FAILURE);
    EXPECT_EQ(ReadFile(path), Lines({"Begin Brush Name=room", "   Begin PolyList", "      Begin Polygon Link=0"}));
}

TEST_F(WriteT3DFile, ReplacesReadOnlyAndLongerFiles)
{
    const fs::path path = m_folder / "room.t3d";
    const std::string document = Document(WorkedExample(), m_sizes);
    for (bool readOnly : {false, true}) {
        WriteFile(path, std::string(document.size() * 3, 'x'));
        if (readOnly)
            fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(WriteT3D(WorkedExample(), path.string(), m_sizes, 0, false), 0) << readOnly;
        EXPECT_EQ(ReadFile(path), document) << readOnly;
        EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none)
            << "the read-only mark stays";
    }
}

TEST_F(WriteT3DFile, FullDeviceIsAFailure)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    ASE big = WorkedExample(); // beyond one block: the write fails halfway
    big.objects[0].mesh.numFaces = 1;
    for (int i = 0; i < 3000; ++i)
        big.objects.push_back(big.objects[0]);
    for (const ASE& scene : {WorkedExample(), big})
        EXPECT_EQ(WriteT3D(scene, "/dev/full", m_sizes, 0, false), RESULT_FAILURE);
}
