// The real polyquill executable in a temporary folder: what each command line
// writes, exits with and says, and what it leaves untouched.
#include "ase/ASE.h"
#include "support/TempDir.h"
#include "t3d/WriteT3D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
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
        std::string err;
    };
    const Row rows[] = {
        {{"scene.ase"}, "scene.t3d", 0, true, ""},
        {{"scene.ase", "out.t3d"}, "out.t3d", 0, true, ""},
        {{"scene.ase", "out.t3d", "-64"}, "out.t3d", 64, false, ""},
        {{"scene.ase", "out.t3d", "-0x40"}, "out.t3d", 0, false,
         "polyquill: warning: the flag word \"-0x40\" is not a decimal number; it was taken as 0\n"},
        {{"scene.ase", "out.t3d", "--64"}, "out.t3d", 4294967232u, false,
         "polyquill: warning: the flag word 4294967232 holds PF_NoMerge (0x10000), which the editor strips on "
         "import\n"},
        {{"scene.ase", "SCENE.ASE"}, "SCENE.ASE", 0, true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const Outcome outcome = Run(row.args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, row.err);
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
        std::string reason; // words of the first line
        bool usage;         // the usage line follows
    };
    const Row rows[] = {
        {{"scene.ase", "out.t3d", "64"}, 2, "\"64\": a flag word begins with -", true},
        {{"scene.ase", "out.t3d", "-64", "--frobnicate"}, 2, "unknown option --frobnicate", false},
        {{"--frobnicate=1", "scene.ase"}, 2, "unknown option --frobnicate", false},
        {{"scene.ase", "--help=yes"}, 2, "--help takes no value", true},
        {{"scene.ase", "scene.ase"}, 2, "\"scene.ase\" names the ASE file itself", true},
        {{"scene.ase", "./scene.ase"}, 2, "\"./scene.ase\" names the ASE file itself", true},
        {{"scene.ase", "-64"}, 2, "a flag word must come after the T3D path", true},
        {{"scene.ase", "out.t3d", "-1", "x"}, 2, "\"x\": too many parameters", true},
        {{"-help"}, 2, "\"-help\": the only flag that may come first is -UNINSTALL", true},
        {{"-uninstall"}, 2, "\"-uninstall\": the only flag", true},
        {{"-UNINSTALL", "-5"}, 2, "\"-5\": a flag word must come after the T3D path", true},
        {{"missing.ase", "out.t3d"}, 3, "polyquill: missing.ase: cannot open: No such file or directory (result 1)", false},
        {{"bad.ase", "out.t3d"}, 3, "polyquill: bad.ase: not an ASE text: its first word is \"*3dsmax_asciiexport\"", false},
        {{"scene.ase", "no/such/folder/out.t3d"}, 4,
         "polyquill: no/such/folder/out.t3d: cannot write: No such file or directory (result 12)", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const Outcome outcome = Run(row.args);
        EXPECT_EQ(outcome.status, row.status);
        const std::size_t end = outcome.err.find('\n');
        ASSERT_NE(end, std::string::npos);
        EXPECT_NE(outcome.err.substr(0, end).find(row.reason), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.substr(end + 1), row.usage ? "usage: polyquill scene.ase [out.t3d [-flags]] | "
                                                           "polyquill -UNINSTALL | polyquill --help\n"
                                                         : "");
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(ReadBytes(dir / "out.t3d"), "keep me");
        EXPECT_EQ(ReadBytes(dir / "scene.ase"), sceneBytes);
        EXPECT_FALSE(fs::exists(dir / "scene.t3d"));
    }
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
