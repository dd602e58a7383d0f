// The importer library read in a child process: the child's result crosses
// whole, and a crashing, hungry or endless importer (a stand-in, never the
// library itself) becomes a refusal of its one file.
#include "conversion/BatchConversion.h"
#include "conversion/CConverterCommandLine.h"
#include "import/IsolatedRead.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <future>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

WireResult SampleResult()
{
    WireResult r;
    r.outcome = static_cast<int>(ASSIMP_READ);
    r.format = "Stanford Polygon Library";
    r.reason = "";
    r.scene.axes = {true, 2, 1, 1, -1, 0, -1};
    ImportedMaterial m;
    m.name = "brick";
    m.diffuseTexture = "brick.bmp";
    m.twoSided = true;
    m.opacity = 0.5;
    m.shading = "Phong";
    m.embeddedWidth = 64;
    m.embeddedHeight = 32;
    r.scene.materials.push_back(m);
    ImportedMesh mesh;
    // 1e300 does not fit a float, so the sample would show a wire format that narrowed the
    // coordinates.
    mesh.positions = {{0, 0, 0}, {64, 0, 0}, {64, -1.5, 1e300}};
    // One texture coordinate shared by the three corners, so the two index lists differ and a
    // mix-up between them would be seen.
    mesh.uvs = {{0, 1, 0}};
    mesh.faceSizes = {3};
    mesh.positionIndices = {0, 1, 2};
    mesh.uvIndices = {0, 0, 0};
    mesh.material = 0;
    r.scene.meshes.push_back(mesh);
    ImportedNode node;
    node.name = "root";
    node.meshes = {0};
    node.transform[3] = 16;
    r.scene.nodes.push_back(node);
    // The copy keeps the root's mesh and transform. The empty name and the parent index 0 check
    // that an empty string and a link to the first node both cross.
    ImportedNode child = node;
    child.name = "";
    child.parent = 0;
    r.scene.nodes.push_back(child);
    return r;
}

// Numbers are compared exactly, since encoding must not round them. Sizes use ASSERT because the
// loops index both sides; a mismatch leaves this function but not the test that called it. A field
// added to the scene types goes unchecked until it is compared here.
void ExpectSame(const WireResult& a, const WireResult& b)
{
    EXPECT_EQ(a.outcome, b.outcome);
    EXPECT_EQ(a.format, b.format);
    EXPECT_EQ(a.reason, b.reason);
    const DeclaredAxes &p = a.scene.axes, &q = b.scene.axes;
    // Gathering the axes into two lists makes one comparison, and a failure prints the seven
    // values side by side.
    EXPECT_EQ(std::vector<int>({p.given, p.up, p.upSign, p.front, p.frontSign, p.coord, p.coordSign}),
              std::vector<int>({q.given, q.up, q.upSign, q.front, q.frontSign, q.coord, q.coordSign}));
    ASSERT_EQ(a.scene.materials.size(), b.scene.materials.size());
    for (std::size_t i = 0; i < a.scene.materials.size(); ++i) {
        const ImportedMaterial &x = a.scene.materials[i], &y = b.scene.materials[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.diffuseTexture, y.diffuseTexture);
        EXPECT_EQ(x.twoSided, y.twoSided);
        EXPECT_EQ(x.opacity, y.opacity);
        EXPECT_EQ(x.shading, y.shading);
        EXPECT_EQ(x.embeddedWidth, y.embeddedWidth);
        EXPECT_EQ(x.embeddedHeight, y.embeddedHeight);
    }
    ASSERT_EQ(a.scene.meshes.size(), b.scene.meshes.size());
    for (std::size_t i = 0; i < a.scene.meshes.size(); ++i) {
        const ImportedMesh &x = a.scene.meshes[i], &y = b.scene.meshes[i];
        ASSERT_EQ(x.positions.size(), y.positions.size());
        for (std::size_t k = 0; k < x.positions.size(); ++k) {
            EXPECT_EQ(x.positions[k].x, y.positions[k].x);
            EXPECT_EQ(x.positions[k].y, y.positions[k].y);
            EXPECT_EQ(x.positions[k].z, y.positions[k].z);
        }
        ASSERT_EQ(x.uvs.size(), y.uvs.size());
        for (std::size_t k = 0; k < x.uvs.size(); ++k) {
            EXPECT_EQ(x.uvs[k].x, y.uvs[k].x);
            EXPECT_EQ(x.uvs[k].y, y.uvs[k].y);
        }
        EXPECT_EQ(x.faceSizes, y.faceSizes);
        EXPECT_EQ(x.positionIndices, y.positionIndices);
        EXPECT_EQ(x.uvIndices, y.uvIndices);
        EXPECT_EQ(x.material, y.material);
    }
    ASSERT_EQ(a.scene.nodes.size(), b.scene.nodes.size());
    for (std::size_t i = 0; i < a.scene.nodes.size(); ++i) {
        EXPECT_EQ(a.scene.nodes[i].name, b.scene.nodes[i].name);
        EXPECT_EQ(a.scene.nodes[i].parent, b.scene.nodes[i].parent);
        EXPECT_EQ(a.scene.nodes[i].transform, b.scene.nodes[i].transform);
        EXPECT_EQ(a.scene.nodes[i].meshes, b.scene.nodes[i].meshes);
    }
}

TEST(SceneWire, RoundTripsEveryFieldAndRefusesEveryCutOrOverlongEncoding)
{
    const WireResult sample = SampleResult();
    const std::string bytes = EncodeWireResult(sample);
    WireResult back;
    ASSERT_TRUE(DecodeWireResult(bytes.data(), bytes.size(), back));
    ExpectSame(sample, back);
    // Tries every proper prefix, from no bytes at all to one byte short, so a cut inside a number,
    // a string or a list is covered wherever it falls.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        WireResult partial;
        EXPECT_FALSE(DecodeWireResult(bytes.data(), cut, partial)) << "cut at " << cut;
    }
    // A complete result with one byte after it is refused too: the decoder must use up exactly the
    // bytes it is given.
    const std::string longer = bytes + '\0';
    EXPECT_FALSE(DecodeWireResult(longer.data(), longer.size(), back));
    std::string huge = bytes;
    huge[8] = '\xff'; // the format's length: far beyond the bytes
    EXPECT_FALSE(DecodeWireResult(huge.data(), huge.size(), back));
}

// Raises the signal directly, since a write through a bad pointer is undefined and need not crash.
// It ends the process that runs it, so it must run in the child.
void Crash(const std::string&, WireResult&)
{
    std::raise(SIGSEGV);
}

// Each pass asks for 2^24 positions of at least three doubles, 384 MiB or more. A 256 MB cap
// therefore fails the first request and a 1024 MB cap the third at the latest; the failed
// allocation throws, and that is the way out of the loop.
void Hungry(const std::string&, WireResult& result)
{
    for (;;) // never touched: the address space runs out, not the machine's memory
        result.scene.meshes.emplace_back().positions.reserve(std::size_t{1} << 24);
}

// Sleeps instead of spinning, and the loop puts it back to sleep if a handled signal wakes it. The
// reader's time limit has to end it.
void Endless(const std::string&, WireResult&)
{
    for (;;)
        pause();
}

// The exception's text does not reach the user: the test below expects the same general reason
// whatever was thrown.
void Throws(const std::string&, WireResult&)
{
    throw std::runtime_error("no");
}

void GivesTheSample(const std::string&, WireResult& result)
{
    result = SampleResult();
}

// Crashes on files named bad*, as the library would on one bad file of a batch.
void CrashOnBad(const std::string& path, WireResult& result)
{
    // Looks at the start of the file name alone, so bad.off matches, while good.off or a folder
    // named bad does not.
    if (std::filesystem::path(path).filename().string().rfind("bad", 0) == 0)
        Crash(path, result);
    // The sample's 1e300 corner is no use for a real conversion, so it becomes (64, 64, 0). The
    // texture coordinates and their indices are cleared together, because indices into an empty
    // list would point at nothing.
    result = SampleResult();
    ImportedMesh& mesh = result.scene.meshes[0];
    mesh.positions[2] = {64, 64, 0};
    mesh.uvs.clear();
    mesh.uvIndices.clear();
}

// Held by a thread of the program while another reads.
std::mutex g_heldElsewhere;

// In a process born with this mutex locked the lock would never come free, as the thread that held
// it does not exist there.
void TakesALockOfTheProgram(const std::string&, WireResult& result)
{
    const std::lock_guard<std::mutex> lock(g_heldElsewhere);
    result = SampleResult();
}

class StandInImporter : public ::testing::Test {
protected:
    void TearDown() override { SetImporterStandIn(nullptr); }
    TempDir dir;
};

TEST_F(StandInImporter, EachWayOfDyingIsNamedAndTheSceneOfALiveChildArrivesWhole)
{
    // The limits are bytes of memory, then seconds. A memory limit of 0 does not mean no memory:
    // the row that returns the sample reads under it.
    struct Row {
        ImporterStandIn standIn;
        IsolationLimits limits;
        AssimpOutcome outcome;
        std::string reason;
        bool needsMemoryCap;
    };
    // 256u << 20 is 268,435,456 bytes, reported as 256 MB. The endless row gets 1 s because the
    // test has to sit out the whole limit; the others end by themselves well before 60 s.
    const Row rows[] = {
        {Crash, {0, 60}, ASSIMP_FAILED, "the importer crashed reading it (signal 11)", false},
        {Hungry, {256u << 20, 60}, ASSIMP_FAILED, "the importer ran out of memory reading it (limit 256 MB)", true},
        {Endless, {0, 1}, ASSIMP_FAILED, "the importer took longer than 1 s reading it", false},
        {Throws, {0, 60}, ASSIMP_FAILED, "the importer failed reading it", false},
        {GivesTheSample, {0, 60}, ASSIMP_READ, "", false},
    };
    const std::string file = dir / "scene.ply";
    WriteBytes(file, "ply\n");
    for (const Row& row : rows) {
        if (row.needsMemoryCap && !MemoryCapApplies())
            continue; // AddressSanitizer's shadow memory leaves no room for an address-space cap
        SetImporterStandIn(row.standIn);
        ImportedScene scene;
        std::string format, reason;
        EXPECT_EQ(ReadAssimpSceneIsolated(file, nullptr, row.limits, scene, format, reason), row.outcome) << row.reason;
        EXPECT_EQ(reason, row.reason);
        if (row.outcome == ASSIMP_READ) {
            EXPECT_EQ(format, "Stanford Polygon Library");
            ASSERT_EQ(scene.meshes.size(), 1u);
            EXPECT_EQ(scene.meshes[0].positionIndices, (std::vector<int>{0, 1, 2}));
        }
    }
}

// A reader forked from the reading thread would be born with the lock held
// and wait for it for ever: each reader is a copy of the program as it was
// when reads were prepared.
TEST_F(StandInImporter, AReaderHoldsNoLockThatAnotherThreadHeldWhenItStarted)
{
    // Must come before the thread takes the lock, so that the program is copied while the mutex is
    // free.
    PrepareIsolatedReads();
    std::promise<void> taken, done;
    std::thread holder([&] {
        const std::lock_guard<std::mutex> lock(g_heldElsewhere);
        taken.set_value();
        done.get_future().wait();
    });
    // Waits until the lock is really held; otherwise the read could finish first and prove
    // nothing.
    taken.get_future().wait();
    // Chosen after the reads were prepared, so the reader has to be told of it when the read
    // starts.
    SetImporterStandIn(TakesALockOfTheProgram);
    const std::string file = dir / "scene.ply";
    WriteBytes(file, "ply\n");
    ImportedScene scene;
    std::string format, reason;
    // The 10 s limit turns a stuck reader into a failed check instead of a hung test. This must
    // stay EXPECT: leaving here would destroy the thread while it is still joinable, which ends
    // the program.
    EXPECT_EQ(ReadAssimpSceneIsolated(file, nullptr, {0, 10}, scene, format, reason), ASSIMP_READ) << reason;
    EXPECT_EQ(format, "Stanford Polygon Library");
    // Before the join, because the holder waits for this and joining first would block for ever.
    done.set_value();
    holder.join();
}

// Memory is 64 times the file size but at least 1024 MiB; the two meet at 16 MiB, since 64 × 16 =
// 1024, and one byte more adds 64. Time is 60 s plus 2 s a MiB, so 100 MiB gives 60 + 200 = 260.
TEST(IsolationLimits, MemoryGrowsWithTheFileAboveItsFloorAndTimeWithItsMegabytes)
{
    const std::uint64_t MiB = 1 << 20;
    EXPECT_EQ(LimitsForFileSize(0).memoryBytes, 1024 * MiB);
    EXPECT_EQ(LimitsForFileSize(16 * MiB).memoryBytes, 1024 * MiB);
    EXPECT_EQ(LimitsForFileSize(16 * MiB + 1).memoryBytes, 64 * (16 * MiB + 1));
    EXPECT_EQ(LimitsForFileSize(0).seconds, 60);
    EXPECT_EQ(LimitsForFileSize(100 * MiB).seconds, 260);
}

struct Outcome {
    int status;
    std::string diagnostics;
};

Outcome CommandLine(const std::vector<std::string>& args)
{
    std::vector<const char*> argv = {"polyquill"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    CConverterCommandLine cmd;
    ParseCommandLine(cmd, static_cast<int>(argv.size()), argv.data());
    std::ostringstream diagnostics;
    const int status = ConvertFromCommandLine(cmd, &diagnostics);
    return {status, diagnostics.str()};
}

// A flat square of side 64 with nothing behind it: it converts, but as an open sheet it draws a
// warning.
const char kQuadObj[] = "v 0 0 0\nv 64 0 0\nv 64 0 -64\nv 0 0 -64\nf 1 2 3 4\n";

TEST_F(StandInImporter, ACrashingImporterRefusesItsFileAndLeavesTheOldTargetAsItWas)
{
    SetImporterStandIn(Crash);
    WriteBytes(dir / "bad.off", "OFF\n");
    // An earlier result at the target path. It is compared byte for byte afterwards, so emptying
    // the target before the read had succeeded would show.
    WriteBytes(dir / "out.t3d", "Begin Map\nEnd Map\n");
    const Outcome run = CommandLine({dir / "bad.off", dir / "out.t3d"});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.diagnostics.find("polyquill: " + (dir / "bad.off") +
                                   ": the importer crashed reading it (signal 11) (result 13)"),
              std::string::npos)
        << run.diagnostics;
    EXPECT_EQ(ReadBytes(dir / "out.t3d"), "Begin Map\nEnd Map\n");
}

TEST_F(StandInImporter, AHungryImporterIsRefusedAtItsMemoryCap)
{
    if (!MemoryCapApplies())
        GTEST_SKIP() << "AddressSanitizer's shadow memory leaves no room for an address-space cap";
    SetImporterStandIn(Hungry);
    WriteBytes(dir / "hungry.off", "OFF\n");
    const Outcome run = CommandLine({dir / "hungry.off", dir / "out.t3d"});
    EXPECT_EQ(run.status, 3);
    // No limits are given here, so they follow from the file: 4 bytes fall under the floor of 1024
    // MB. The whole output is compared, so a second message would fail the test.
    EXPECT_EQ(run.diagnostics, "polyquill: " + (dir / "hungry.off") +
                                   ": the importer ran out of memory reading it (limit 1024 MB) (result 13)\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.t3d"));
}

TEST_F(StandInImporter, ABatchGoesOnPastACrashingFileAndCountsItRefused)
{
    SetImporterStandIn(CrashOnBad);
    WriteBytes(dir / "a.obj", kQuadObj);
    WriteBytes(dir / "bad.off", "OFF\n");
    // Sorts nowhere special but is listed after bad.off, as is c.obj, so the batch has work left
    // when the crash comes.
    WriteBytes(dir / "good.off", "OFF\n");
    WriteBytes(dir / "c.obj", kQuadObj);
    std::filesystem::create_directory(dir.path() / "o");
    std::vector<BatchFile> files;
    std::string why;
    ASSERT_TRUE(
        PlanBatch({dir / "a.obj", dir / "bad.off", dir / "good.off", dir / "c.obj"}, false, dir / "o", "", files, why))
        << why;
    BatchSettings settings;
    // With two jobs another file may be in progress during the crash, and messages can arrive in
    // either order; the crash line is therefore searched for below, not compared with the whole
    // text.
    settings.jobs = 2;
    settings.conversionFor = [](const BatchFile& file) {
        FileConversion job;
        job.asePath = file.asePath;
        job.t3dPath = file.t3dPath;
        return job;
    };
    std::ostringstream diagnostics, output;
    // One refused file makes the whole batch return 3, the same status as a single refused
    // conversion, although three files were written.
    EXPECT_EQ(RunBatch(files, settings, &diagnostics, &output), 3);
    // Each open sheet that converted also says it is not a closed solid.
    EXPECT_EQ(output.str(), "4 files: 3 converted, 1 refused, 3 warnings\n");
    const std::string crashed =
        "polyquill: " + (dir / "bad.off") + ": the importer crashed reading it (signal 11) (result 13)\n";
    EXPECT_NE(diagnostics.str().find(crashed), std::string::npos) << diagnostics.str();
    for (const char* written : {"a.t3d", "good.t3d", "c.t3d"})
        EXPECT_EQ(ReadBytes(dir / (std::string("o/") + written)).rfind("Begin Brush", 0), 0u) << written;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "o" / "bad.t3d"));
}

} // namespace
