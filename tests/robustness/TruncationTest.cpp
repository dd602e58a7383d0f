// Every truncation of the real scene files, at every line and at a sample of
// byte offsets (every byte of the small ones), loaded and written; a sample of
// them through the program too.
#include "RobustnessSupport.h"

#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

const char* const kFixtures[] = {"ase/ThreeCubesGreen.ASE",
                                 "ase/RotatingCube.ASE",
                                 "ase/UVTransform_Normal.ASE",
                                 "ase/UVTransform_ScaleUV2x_Rotate45.ASE",
                                 "ase/ThreeCubesGreen_UTF16LE.ASE",
                                 "ase/InvalidUVIndex.ase",
                                 "ase/anim.ASE",
                                 "ase/CameraRollAnim.ase"};

std::string Fixture(const char* name)
{
    return ReadBytes(std::string(PQ_TEST_DATA) + "/" + name);
}

// Lengths that end at a line end, and every 61st byte offset; every length
// at all for a file under 10,000 bytes when everyByte says so.
std::vector<std::size_t> CutLengths(const std::string& text, bool everyByte = false)
{
    const bool all = everyByte && text.size() < 10000;
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= text.size(); ++length)
        if (all || length == text.size() || length % 61 == 0 || text[length] == '\n')
            lengths.push_back(length);
    return lengths;
}

// A file that ends early can miss any record, but it holds no allocation
// failure and no object the loader drops on its own (those give 0).
bool IsCodeOfAnEarlyEnd(int load)
{
    return load == 0 || load == 4 || load == 6 || load == 7 || load == 8 || load == 11 ||
           (load < 0 && load != RESULT_PARSE_FAILURE);
}

void ExpectWholeDocument(const robust::Conversion& c)
{
    ASSERT_TRUE(c.write == 0 || c.write == RESULT_FAILURE) << c.write;
    ASSERT_GE(c.document.size(), 2u);
    EXPECT_EQ(c.document.substr(c.document.size() - 2), "\r\n");
    if (c.write == 0) {
        EXPECT_EQ(c.document.substr(c.document.size() - 11), "End Brush\r\n");
    }
}

TEST(Truncation, EveryCutOfTheRealFilesLoadsAndWritesWithACode)
{
    for (const char* file : kFixtures) {
        SCOPED_TRACE(file);
        const std::string text = Fixture(file);
        ASSERT_FALSE(text.empty());
        std::set<int> seen;
        for (const std::size_t length : CutLengths(text, true)) {
            SCOPED_TRACE(length);
            const robust::Conversion c = robust::Convert(std::string_view(text).substr(0, length), 0, true);
            seen.insert(c.load);
            ASSERT_TRUE(IsCodeOfAnEarlyEnd(c.load)) << c.load;
            if (c.load == 0)
                ExpectWholeDocument(c);
        }
        EXPECT_TRUE(seen.count(ASE::NOT_ASE_FILE)) << "the empty cut";
    }
}

// The program gives the library's result as its status, writes exactly the
// library's document when it converts, and leaves an existing T3D file alone
// when the scene is refused.
TEST(Truncation, ProgramAgreesWithTheLibraryOnCuts)
{
    TempDir dir;
    fs::create_directory(dir / "config");
    const std::string text = Fixture("ase/ThreeCubesGreen.ASE");
    std::vector<std::size_t> lengths;
    const std::vector<std::size_t> all = CutLengths(text);
    for (std::size_t i = 0; i < all.size(); i += 9)
        lengths.push_back(all[i]);
    lengths.push_back(text.size());
    std::set<int> statuses;
    for (const std::size_t length : lengths) {
        SCOPED_TRACE(length);
        const std::string cut = text.substr(0, length);
        WriteBytes(dir / "scene.ase", cut);
        WriteBytes(dir / "out.t3d", "Begin Map\r\nkeep me\r\n");
        const robust::Conversion c = robust::Convert(cut, 0, true);
        const int status = robust::RunProgram(dir, {"scene.ase", "out.t3d"});
        statuses.insert(status);
        EXPECT_EQ(status, robust::ExpectedStatus(c)) << "load " << c.load << " write " << c.write;
        EXPECT_EQ(ReadBytes(dir / "out.t3d"), c.load == 0 ? c.document : "Begin Map\r\nkeep me\r\n");
        EXPECT_EQ(ReadBytes(dir / "scene.ase"), cut);
    }
    EXPECT_TRUE(statuses.count(0) && statuses.count(3));
}

} // namespace
