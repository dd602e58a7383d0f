// The real polyquill executable in a temporary folder: what each command line
// writes, exits with and says, and what it leaves untouched.
#include "ase/ASE.h"
#include "support/TempDir.h"
#include "t3d/WriteT3D.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kFixture = std::string(PQ_TEST_DATA) + "/ase/UVTransform_ScaleUV2x_Rotate45.ASE";

struct Outcome {
    int status;
    std::string out, err;
};

std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// One textured object of the given number of separate triangles: its document
// is about 600 bytes a triangle.
std::string LargeScene(int triangles)
{
    std::string text = "*3DSMAX_ASCIIEXPORT\t200\n*MATERIAL_LIST {\n\t*MATERIAL_COUNT 1\n\t*MATERIAL 0 {\n"
                       "\t\t*MATERIAL_NAME \"Ground\"\n\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"ground.bmp\"\n\t\t}\n"
                       "\t}\n}\n*GEOMOBJECT {\n\t*NODE_NAME \"Ground\"\n\t*NODE_TM {\n\t\t*NODE_NAME \"Ground\"\n"
                       "\t\t*INHERIT_POS 0 0 0\n\t\t*INHERIT_ROT 0 0 0\n\t\t*INHERIT_SCL 0 0 0\n"
                       "\t\t*TM_ROW0 1 0 0\n\t\t*TM_ROW1 0 1 0\n\t\t*TM_ROW2 0 0 1\n\t\t*TM_ROW3 0 0 0\n"
                       "\t\t*TM_POS 0 0 0\n\t\t*TM_ROTAXIS 0 0 0\n\t\t*TM_ROTANGLE 0\n\t\t*TM_SCALE 1 1 1\n"
                       "\t\t*TM_SCALEAXIS 0 0 0\n\t\t*TM_SCALEAXISANG 0\n\t}\n\t*MESH {\n";
    const std::string n = std::to_string(triangles);
    const std::string corners = std::to_string(3 * triangles);
    text += "\t\t*MESH_NUMVERTEX " + corners + "\n\t\t*MESH_NUMFACES " + n + "\n\t\t*MESH_VERTEX_LIST {\n";
    for (int i = 0; i < triangles; ++i) {
        const std::string x = std::to_string(i % 1000), y = std::to_string(i / 1000);
        text += "\t\t\t*MESH_VERTEX " + std::to_string(3 * i) + " " + x + " " + y + " 0\n";
        text += "\t\t\t*MESH_VERTEX " + std::to_string(3 * i + 1) + " " + x + ".5 " + y + " 0\n";
        text += "\t\t\t*MESH_VERTEX " + std::to_string(3 * i + 2) + " " + x + " " + y + ".5 0\n";
    }
    text += "\t\t}\n\t\t*MESH_FACE_LIST {\n";
    for (int i = 0; i < triangles; ++i)
        text += "\t\t\t*MESH_FACE " + std::to_string(i) + ": A: " + std::to_string(3 * i) + " B: " +
                std::to_string(3 * i + 1) + " C: " + std::to_string(3 * i + 2) + " AB: 1 BC: 1 CA: 1\n";
    text += "\t\t}\n\t\t*MESH_NUMTVERTEX 3\n\t\t*MESH_TVERTLIST {\n\t\t\t*MESH_TVERT 0 0 0 0\n"
            "\t\t\t*MESH_TVERT 1 1 0 0\n\t\t\t*MESH_TVERT 2 0 1 0\n\t\t}\n\t\t*MESH_NUMTVFACES " + n +
            "\n\t\t*MESH_TFACELIST {\n";
    for (int i = 0; i < triangles; ++i)
        text += "\t\t\t*MESH_TFACE " + std::to_string(i) + " 0 1 2\n";
    return text + "\t\t}\n\t}\n\t*PROP_MOTIONBLUR 0\n\t*PROP_CASTSHADOW 1\n\t*PROP_RECVSHADOW 1\n"
                  "\t*MATERIAL_REF 0\n}\n";
}

// The temporary file of a conversion to name in folder, once it holds at
// least some bytes; empty if there is none.
fs::path TemporaryOf(const fs::path& folder, const std::string& name, std::uintmax_t some)
{
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("." + name + ".", 0) == 0 && file.ends_with(".tmp") && fs::file_size(entry.path(), ec) >= some)
            return entry.path();
    }
    return {};
}

class CommandLineProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy_file(kFixture, dir / "scene.ase");
        fs::create_directory(dir / "config");
    }

    Outcome Run(const std::vector<std::string>& args)
    {
        std::string command = "cd " + Quote(dir.path().string()) + " && XDG_CONFIG_HOME=" +
                              Quote(dir / "config") + " " + Quote(PQ_POLYQUILL);
        for (const std::string& arg : args)
            command += " " + Quote(arg);
        command += " >" + Quote(dir / "stdout") + " 2>" + Quote(dir / "stderr") + " </dev/null";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(dir / "stdout"), ReadBytes(dir / "stderr")};
    }

    // What the library writes for the fixture with these options.
    std::string Expected(PolyFlags flags, bool derive)
    {
        ASE scene;
        EXPECT_EQ(scene.Load(dir / "scene.ase"), 0);
        const std::vector<TEXTURESIZE> sizes(scene.materials.size());
        const std::string path = dir / "expected.t3d";
        EXPECT_EQ(WriteT3D(scene, path, sizes, flags, derive), 0);
        return ReadBytes(path);
    }

    TempDir dir;
};

}  // namespace

TEST_F(CommandLineProgram, ConvertsAsAScriptExpects)
{
    struct Row {
        std::vector<std::string> args;
        const char* written;
        PolyFlags flags;
        bool derive;
    };
    const Row rows[] = {
        {{"scene.ase"}, "scene.t3d", 0, true},
        {{"scene.ase", "out.t3d"}, "out.t3d", 0, true},
        {{"scene.ase", "out.t3d", "-64"}, "out.t3d", 64, false},
        {{"scene.ase", "out.t3d", "-0x40"}, "out.t3d", 0, false},
        {{"scene.ase", "out.t3d", "--64"}, "out.t3d", 4294967232u, false},
        {{"scene.ase", "SCENE.ASE"}, "SCENE.ASE", 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const Outcome outcome = Run(row.args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out + outcome.err, "");
        EXPECT_EQ(ReadBytes(dir / row.written), Expected(row.flags, row.derive));
        fs::remove(dir / row.written);
    }
}

TEST_F(CommandLineProgram, AbsolutePathWritesBesideTheScene)
{
    const std::string scene = fs::absolute(dir / "scene.ase").string();
    const Outcome outcome = Run({scene});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(fs::exists(dir / "scene.t3d"));
}

TEST_F(CommandLineProgram, RefusesAndTouchesNothing)
{
    WriteBytes(dir / "bad.ase", "*3dsmax_asciiexport\n");
    WriteBytes(dir / "out.t3d", "keep me");
    const std::string sceneBytes = ReadBytes(dir / "scene.ase");
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string err;  // a prefix
    };
    const Row rows[] = {
        {{"scene.ase", "out.t3d", "64"}, 2, "usage: polyquill"},
        {{"scene.ase", "scene.ase"}, 2, "usage: polyquill"},
        {{"scene.ase", "./scene.ase"}, 2, "usage: polyquill"},
        {{"scene.ase", "out.t3d", "-1", "x"}, 2, "usage: polyquill"},
        {{"-help"}, 2, "usage: polyquill"},
        {{"-uninstall"}, 2, "usage: polyquill"},
        {{"-UNINSTALL", "-5"}, 2, "usage: polyquill"},
        {{"missing.ase", "out.t3d"}, 3, "polyquill: cannot read \"missing.ase\": result 1\n"},
        {{"bad.ase", "out.t3d"}, 3, "polyquill: cannot read \"bad.ase\": result 11\n"},
        {{"scene.ase", "no/such/folder/out.t3d"}, 4,
         "polyquill: cannot write \"no/such/folder/out.t3d\": result 12\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const Outcome outcome = Run(row.args);
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.err.substr(0, row.err.size()), row.err);
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line";
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(ReadBytes(dir / "out.t3d"), "keep me");
        EXPECT_EQ(ReadBytes(dir / "scene.ase"), sceneBytes);
        EXPECT_FALSE(fs::exists(dir / "scene.t3d"));
    }
}

// Ctrl-C or a kill while the document is being written: the old file stays as
// it was, and what the killed run left does not stop the next one.
TEST_F(CommandLineProgram, KilledWhileWritingLeavesThePreviousFile)
{
    WriteBytes(dir / "big.ase", LargeScene(200000));
    const std::string out = dir / "out.t3d";
    for (const int signal : {SIGINT, SIGKILL}) {
        SCOPED_TRACE(signal);
        WriteBytes(out, "previous");
        const std::string ase = dir / "big.ase";
        const char* argv[] = {PQ_POLYQUILL, ase.c_str(), out.c_str(), nullptr};
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, PQ_POLYQUILL, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        fs::path temporary;
        int status = 0;
        bool ended = false;
        while (temporary.empty() && !ended && std::chrono::steady_clock::now() < deadline) {
            temporary = TemporaryOf(dir.path(), "out.t3d", 1 << 20);
            ended = temporary.empty() && ::waitpid(child, &status, WNOHANG) == child;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!ended) {
            ::kill(child, signal);
            ASSERT_EQ(::waitpid(child, &status, 0), child);
        }
        ASSERT_FALSE(temporary.empty()) << "no temporary file seen while writing";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "it ended before it was killed";
        EXPECT_EQ(ReadBytes(out), "previous");
    }
    const Outcome outcome = Run({"big.ase", "out.t3d"});
    EXPECT_EQ(outcome.status, 0);
    const std::string document = ReadBytes(out);
    EXPECT_EQ(document.rfind("Begin Brush Name=big\r\n", 0), 0u);
    EXPECT_TRUE(document.ends_with("End Brush\r\n"));
}

TEST_F(CommandLineProgram, NoParametersWithoutWindowsSaysHow)
{
    const Outcome outcome = Run({});
    EXPECT_EQ(outcome.status, 2);
    const std::string said = outcome.out + outcome.err;
    EXPECT_NE(said.find("polyquill scene.ase"), std::string::npos);
    EXPECT_EQ(said.find('\n'), said.size() - 1);
}

TEST_F(CommandLineProgram, UninstallRemovesTheKeyAndKeepsTheMaker)
{
    fs::create_directories(dir / "config/polyquill");
    WriteBytes(dir / "config/polyquill/registry.reg",
               "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]\n\n"
               "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill]\n\"Custom\"=dword:00000006\n"
               "\"PolyFlags\"=dword:00000040\n\"TxHeight\"=dword:00000100\n\"TxOpt\"=dword:00000001\n"
               "\"TxWidth\"=dword:00000100\n");
    for (const char* flag : {"-UNINSTALL", "-UNINSTALL x -5"}) {
        SCOPED_TRACE(flag);
        std::vector<std::string> args;
        for (std::string rest = flag; !rest.empty();) {
            const std::size_t space = rest.find(' ');
            args.push_back(rest.substr(0, space));
            rest = space == std::string::npos ? "" : rest.substr(space + 1);
        }
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out,
                  "All registry entries for this application have \nbeen removed. Running this application\n"
                  "again will restore them.\n");
        const std::string left = ReadBytes(dir / "config/polyquill/registry.reg");
        EXPECT_NE(left.find("[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]"), std::string::npos);
        EXPECT_EQ(left.find("Polyquill"), std::string::npos);
        EXPECT_EQ(left.find("dword"), std::string::npos);
    }
}
