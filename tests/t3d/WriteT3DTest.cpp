/*
 * Checks what writing a brush does to the file system: the return code, the bytes of the target
 * and the names left in its folder. Each fixture test works in a fresh folder, calls WriteT3D with
 * a path, and compares the file with the text that Document produces in memory. The recurring rule
 * is that a failed write leaves the previous file as it was and no temporary behind. The
 * exceptions are devices and names too long for a temporary, where the target itself is written.
 */
#include "t3d/WriteT3D.h"

#include "SceneBuilders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string; tests that must tell missing from empty
// compare the folder's names as well.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& text)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are in place before the next call.
    std::ofstream(path, std::ios::binary) << text;
}

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Past the writer's first block, so a failing device fails halfway.
ASE BigScene()
{
    // A polygon of this scene takes about 488 bytes, so 3001 of them come to over 1.4 million, far
    // beyond the 64 KiB limit set in the write error test.
    ASE big = WorkedExample();
    big.objects[0].mesh.numFaces = 1;
    for (int i = 0; i < 3000; ++i)
        big.objects.push_back(big.objects[0]);
    return big;
}

class WriteT3DFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests apart when they run in parallel; a
        // leftover folder of the same name is cleared first.
        m_folder = fs::temp_directory_path() / ("pq-t3d-" + std::to_string(::getpid()) + "-" +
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
    // The closing line is 9 letters and spaces plus CR LF, 11 bytes in all.
    EXPECT_EQ(text.substr(text.size() - 11), "End Brush\r\n");
}

TEST_F(WriteT3DFile, CannotOpen)
{
    // The parent folder does not exist, and the writer must fail without creating it. The second
    // call names an existing folder as the target, which must stay a folder and stay empty.
    const fs::path missing = m_folder / "missing" / "room.t3d";
    EXPECT_EQ(WriteT3D(WorkedExample(), missing.string(), m_sizes, 0, false), RESULT_CANNOT_CREATE);
    EXPECT_FALSE(fs::exists(missing.parent_path()));
    EXPECT_EQ(WriteT3D(WorkedExample(), m_folder.string(), m_sizes, 0, false), RESULT_CANNOT_CREATE);
    EXPECT_TRUE(fs::is_directory(m_folder));
    EXPECT_TRUE(fs::is_empty(m_folder));
}

TEST_F(WriteT3DFile, FailureLeavesThePreviousFileAndNoOther)
{
    const fs::path path = m_folder / "room.t3d";
    ASE scene = WorkedExample();
    scene.objects[0].mesh.materialRef = -1; // texture vertices but no material
    // The first round has a previous file to keep, the second has none and must not leave one. The
    // remove at the end of the loop sets up the second round.
    for (bool existed : {true, false}) {
        if (existed)
            WriteFile(path, std::string(5000, 'x'));
        EXPECT_EQ(WriteT3D(scene, path.string(), m_sizes, 0, false), RESULT_FAILURE) << existed;
        if (existed) {
            EXPECT_EQ(ReadFile(path), std::string(5000, 'x'));
        }
        EXPECT_EQ(Names(m_folder), existed ? std::set<std::string>{"room.t3d"} : std::set<std::string>{});
        fs::remove(path);
    }
}

// Left by a run that was killed: the names this process would take first.
TEST_F(WriteT3DFile, StaleTemporariesChangeNothing)
{
    const fs::path path = m_folder / "room.t3d";
    std::set<std::string> stale;
    for (int n = 0; n < 3; ++n) {
        stale.insert(".room.t3d." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp");
        // The names differ only in one digit, so the one just inserted sorts last and rbegin()
        // finds it. This holds only while n has a single digit.
        WriteFile(m_folder / *stale.rbegin(), "stale");
    }
    std::set<std::string> expected = stale;
    expected.insert("room.t3d");
    EXPECT_EQ(WriteT3D(WorkedExample(), path.string(), m_sizes, 0, false), 0);
    EXPECT_EQ(ReadFile(path), Document(WorkedExample(), m_sizes));
    EXPECT_EQ(Names(m_folder), expected);
    for (const std::string& name : stale)
        EXPECT_EQ(ReadFile(m_folder / name), "stale");
}

TEST_F(WriteT3DFile, ReplacesReadOnlyAndLongerFiles)
{
    const fs::path path = m_folder / "room.t3d";
    const std::string document = Document(WorkedExample(), m_sizes);
    for (bool readOnly : {false, true}) {
        // The old file is three times as long as the document, so any of its bytes left over after
        // the write would show in the comparison.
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
    // Writes to /dev/full fail for lack of space. The small scene fits in one block and fails only
    // when that is finally sent out, while the big one fails during the writing; both must be
    // reported.
    for (const ASE& scene : {WorkedExample(), BigScene()})
        EXPECT_EQ(WriteT3D(scene, "/dev/full", m_sizes, 0, false), RESULT_FAILURE);
    EXPECT_TRUE(fs::is_character_file("/dev/full")) << "a device is written, never replaced";
}

#ifndef _WIN32
// The folder's device refuses to grow the file halfway (as a full disk does).
TEST_F(WriteT3DFile, WriteErrorLeavesThePreviousFile)
{
    const fs::path path = m_folder / "room.t3d";
    WriteFile(path, "previous");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered, to 65536 bytes; the hard limit stays, so the process may
    // raise it again afterwards.
    small.rlim_cur = 64 << 10;
    // By default the signal for exceeding the limit ends the process. Ignored, it lets the write
    // fail with an error that the writer can report. The limit and the handler are both restored
    // before the result is checked, so that later file writes are not affected.
    auto* const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = WriteT3D(BigScene(), path.string(), m_sizes, 0, false);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, RESULT_FAILURE);
    EXPECT_EQ(ReadFile(path), "previous");
    EXPECT_EQ(Names(m_folder), std::set<std::string>{"room.t3d"});
}

// The temporary's name is longer than a file name can be (255 bytes): the file itself is written,
// and a failure leaves the lines before it, as a plain open would.
TEST_F(WriteT3DFile, WritesInPlaceWhereNoTemporaryCanBeMade)
{
    // The name has 254 bytes and is itself valid, but a temporary adds a leading dot and a suffix
    // and so passes 255.
    const fs::path path = m_folder / (std::string(250, 'r') + ".t3d");
    // The document is much shorter than these 5000 bytes, so writing in place has to cut the old
    // file off as well.
    WriteFile(path, std::string(5000, 'x'));
    EXPECT_EQ(WriteT3D(WorkedExample(), path.string(), m_sizes, 0, false), 0);
    EXPECT_EQ(ReadFile(path), Document(WorkedExample(), m_sizes));
    ASE scene = WorkedExample();
    scene.objects[0].mesh.materialRef = -1;
    EXPECT_EQ(WriteT3D(scene, path.string(), m_sizes, 0, false), RESULT_FAILURE);
    // The old content is gone here: with no temporary to discard, the file keeps the three lines
    // written before the missing material was found.
    EXPECT_EQ(ReadFile(path), Lines({"Begin Brush Name=room", "   Begin PolyList", "      Begin Polygon Link=0"}));
    EXPECT_EQ(Names(m_folder).size(), 1u);
}

// The link's file takes the document; the link stays.
TEST_F(WriteT3DFile, LinkedTargetIsReplacedBehindItsLink)
{
    fs::create_directory(m_folder / "real");
    WriteFile(m_folder / "real" / "room.t3d", "previous");
    // The link's target is relative to the folder that holds the link, so it means m_folder /
    // "real" / "room.t3d".
    fs::create_symlink("real/room.t3d", m_folder / "room.t3d");
    EXPECT_EQ(WriteT3D(WorkedExample(), (m_folder / "room.t3d").string(), m_sizes, 0, false), 0);
    EXPECT_TRUE(fs::is_symlink(m_folder / "room.t3d"));
    EXPECT_EQ(ReadFile(m_folder / "real" / "room.t3d"), Document(WorkedExample(), m_sizes));
    EXPECT_EQ(Names(m_folder / "real"), std::set<std::string>{"room.t3d"});
}
#endif
