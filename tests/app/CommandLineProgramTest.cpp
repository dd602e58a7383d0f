// The real polyquill executable in a temporary folder: what each command line
// writes, exits with and says, and what it leaves untouched.
#include "ase/ASE.h"
#include "conversion/CConverterCommandLine.h"
#include "support/ImageHeaders.h"
#include "support/TempDir.h"
#include "preview/BrushPolygons.h"
#include "preview/Sheet.h"
#include "preview/SvgSheet.h"
#include "preview/WritePreview.h"
#include "t3d/WriteT3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// PQ_TEST_DATA and PQ_POLYQUILL are macros that the build has to supply: the folder of test data
// and the path of the program.
const std::string kFixture = std::string(PQ_TEST_DATA) + "/ase/UVTransform_ScaleUV2x_Rotate45.ASE";

// What one run of the program left behind. status is the exit code, or -1 when the shell that ran
// it did not exit normally.
struct Outcome {
    int status;
    std::string out, err;
};

// Wraps text in single quotes for the shell, so spaces, backslashes and dollar signs reach the
// program as they are. A single quote cannot stand inside such quotes, so it closes them, adds an
// escaped quote and opens them again: it's becomes 'it'\''s'.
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
    // No corner is shared between triangles, so there are three vertices for each: 200000
    // triangles give 600000.
    const std::string n = std::to_string(triangles);
    const std::string corners = std::to_string(3 * triangles);
    text += "\t\t*MESH_NUMVERTEX " + corners + "\n\t\t*MESH_NUMFACES " + n + "\n\t\t*MESH_VERTEX_LIST {\n";
    // The triangles lie on a grid, 1000 to a row: number 1500 has its first corner at x 500, y 1.
    // The legs are half a unit long, so neighbours never touch. Since x and y are whole numbers,
    // the half is added simply by appending ".5" to the text.
    for (int i = 0; i < triangles; ++i) {
        const std::string x = std::to_string(i % 1000), y = std::to_string(i / 1000);
        text += "\t\t\t*MESH_VERTEX " + std::to_string(3 * i) + " " + x + " " + y + " 0\n";
        text += "\t\t\t*MESH_VERTEX " + std::to_string(3 * i + 1) + " " + x + ".5 " + y + " 0\n";
        text += "\t\t\t*MESH_VERTEX " + std::to_string(3 * i + 2) + " " + x + " " + y + ".5 0\n";
    }
    text += "\t\t}\n\t\t*MESH_FACE_LIST {\n";
    for (int i = 0; i < triangles; ++i)
        text += "\t\t\t*MESH_FACE " + std::to_string(i) + ": A: " + std::to_string(3 * i) +
                " B: " + std::to_string(3 * i + 1) + " C: " + std::to_string(3 * i + 2) + " AB: 1 BC: 1 CA: 1\n";
    // Three texture vertices serve all the faces, so each texture face below is the same 0 1 2.
    text += "\t\t}\n\t\t*MESH_NUMTVERTEX 3\n\t\t*MESH_TVERTLIST {\n\t\t\t*MESH_TVERT 0 0 0 0\n"
            "\t\t\t*MESH_TVERT 1 1 0 0\n\t\t\t*MESH_TVERT 2 0 1 0\n\t\t}\n\t\t*MESH_NUMTVFACES " +
            n + "\n\t\t*MESH_TFACELIST {\n";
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
        // For out.t3d this matches names such as .out.t3d.X.tmp: the leading dot and the suffix
        // keep the finished document itself from being taken for the temporary file.
        if (file.rfind("." + name + ".", 0) == 0 && file.ends_with(".tmp") && fs::file_size(entry.path(), ec) >= some)
            return entry.path();
    }
    return {};
}

// Runs the real executable through the shell in a fresh temporary folder. Each test starts with a
// copy of the fixture scene, so files written beside a scene land in that folder, and an empty
// config folder takes the place of the user's own.
class CommandLineProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy_file(kFixture, dir / "scene.ase");
        fs::create_directory(dir / "config");
    }

    Outcome Run(const std::vector<std::string>& args) { return RunProgram(PQ_POLYQUILL, args); }

    // Takes the program's path as an argument so that a test can also run a copy from another
    // folder; Run is the short form for the built one.
    Outcome RunProgram(const std::string& program, const std::vector<std::string>& args)
    {
        // The shell first changes to the temporary folder, so relative names in args resolve there
        // and messages quote them unchanged. XDG_CONFIG_HOME keeps the program off the real
        // settings of whoever runs the tests.
        std::string command =
            "cd " + Quote(dir.path().string()) + " && XDG_CONFIG_HOME=" + Quote(dir / "config") + " " + Quote(program);
        for (const std::string& arg : args)
            command += " " + Quote(arg);
        // Input comes from /dev/null, so a program that reads its input meets the end at once and
        // does not hang the test. Each run overwrites both output files.
        command += " >" + Quote(dir / "stdout") + " 2>" + Quote(dir / "stderr") + " </dev/null";
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not the exit code, so it has to be unpacked first.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(dir / "stdout"), ReadBytes(dir / "stderr")};
    }

    // What the library writes for the fixture with these options.
    std::string Expected(PolyFlags flags, bool derive, TEXTURESIZE size = {})
    {
        // Loads the same scene.ase that the program reads, because the brush in the document is
        // named after its scene file. Another file name would change the header and break the byte
        // comparison.
        ASE scene;
        EXPECT_EQ(scene.Load(dir / "scene.ase"), 0);
        // One size per material, all alike, since WriteT3D takes its sizes as a list matching the
        // scene's materials.
        const std::vector<TEXTURESIZE> sizes(scene.materials.size(), size);
        const std::string path = dir / "expected.t3d";
        EXPECT_EQ(WriteT3D(scene, path, sizes, flags, derive), 0);
        return ReadBytes(path);
    }

    TempDir dir;
};

// The fixture scene is one open sheet.
const std::string kOpenSheet =
    "polyquill: warning: the brush is not a closed solid: 16 open edges (the first from (-38.4615,43.0199,0) to "
    "(-38.4615,24.6439,0)); the editor's solid geometry may leak; use it as a non-solid brush or close the mesh\n";

} // namespace

TEST_F(CommandLineProgram, ConvertsAsAScriptExpects)
{
    struct Row {
        std::vector<std::string> args;
        const char* written;
        PolyFlags flags;
        bool derive;
        std::string err;
    };
    // The first minus only marks a flag word, so -64 means 64. In --64 the second minus is a sign:
    // -64 as 32 bits unsigned is 4294967232, which has every bit from 0x40 up set, 0x10000 among
    // them. -0x40 counts as 0 but still turns derived flags off. SCENE.ASE as a target relies on a
    // file system that tells case apart.
    const Row rows[] = {
        {{"scene.ase"}, "scene.t3d", 0, true, ""},
        {{"scene.ase", "out.t3d"}, "out.t3d", 0, true, ""},
        {{"scene.ase", "out.t3d", "-64"}, "out.t3d", 64, false, ""},
        {{"scene.ase", "out.t3d", "-0x40"},
         "out.t3d",
         0,
         false,
         "polyquill: warning: the flag word \"-0x40\" is not a decimal number; it was taken as 0\n"},
        {{"scene.ase", "out.t3d", "--64"},
         "out.t3d",
         4294967232u,
         false,
         "polyquill: warning: the flag word 4294967232 holds PF_NoMerge (0x10000), which the editor strips on "
         "import\n"},
        {{"scene.ase", "SCENE.ASE"}, "SCENE.ASE", 0, true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const Outcome outcome = Run(row.args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, "");
        // The whole of stderr is compared, so an added or reworded warning fails here. The
        // open-sheet warning comes last.
        EXPECT_EQ(outcome.err, row.err + kOpenSheet);
        EXPECT_EQ(ReadBytes(dir / row.written), Expected(row.flags, row.derive));
        // Without this a later row that wrote nothing could pass on the file of an earlier one.
        fs::remove(dir / row.written);
    }
}

TEST_F(CommandLineProgram, TextureOptionsSizeTheTexturesAndNameTheFilesNotFound)
{
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / "more");
    // The scene asks for UVTransformTestImg.png. This file differs in case and in extension and
    // still has to be found, with its size read from the picture's header.
    WriteBytes(dir / "more/uvtransformtestimg.PCX", images::Pcx(64, 32));
    const std::string missing = "polyquill: warning: scene.ase: texture \"UVTransformTestImg.png\": not found beside "
                                "the scene or in the --textures folders; taken as ";
    struct Row {
        std::vector<std::string> args;
        TEXTURESIZE size;
        std::string err;
    };
    // Options may stand before, between or after the paths, with the value as a separate word or
    // behind an equals sign. --textures may be repeated, and a folder without the file just passes
    // the search on. A texture not found takes the --texture-size given, or 256 x 256 without one.
    // The first row gives no folder and so gets no warning about the missing picture.
    const Row rows[] = {
        {{"--texture-size", "128x64", "scene.ase", "out.t3d"}, {128, 64}, ""},
        {{"scene.ase", "--textures", "empty", "out.t3d", "--textures=more"}, {64, 32}, ""},
        {{"--textures", "empty", "scene.ase", "out.t3d"}, {256, 256}, missing + "256 x 256\n"},
        {{"--textures", "empty", "--texture-size=16X1024", "scene.ase", "out.t3d"},
         {16, 1024},
         missing + "16 x 1024\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const Outcome outcome = Run(row.args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, row.err + kOpenSheet);
        EXPECT_EQ(ReadBytes(dir / "out.t3d"), Expected(0, true, row.size));
        fs::remove(dir / "out.t3d");
    }
    // A size needs two plain positive numbers with one x between them. Zero, a missing side, a
    // sign, a third number and a number too large are all refused before anything is written.
    for (const char* bad : {"0x64", "64", "64x", "x64", "-1x5", "64x64x", "99999999999x1"}) {
        const Outcome outcome = Run({"scene.ase", "out.t3d", "--texture-size", bad});
        EXPECT_EQ(outcome.status, 2) << bad;
        EXPECT_EQ(outcome.err.rfind("polyquill: --texture-size: \"" + std::string(bad) + "\" is not a size", 0), 0u)
            << outcome.err;
        EXPECT_FALSE(fs::exists(dir / "out.t3d"));
    }
    // A missing value and an empty one are both errors of the command line.
    EXPECT_EQ(Run({"scene.ase", "--textures"}).status, 2);
    EXPECT_EQ(Run({"scene.ase", "--textures="}).status, 2);
}

TEST_F(CommandLineProgram, PreviewDrawsTheBrushAsWritten)
{
    const Outcome svg = Run({"scene.ase", "--preview", "out.svg"});
    EXPECT_EQ(svg.status, 0) << svg.err;
    const std::string t3d = ReadBytes(dir / "scene.t3d");
    EXPECT_EQ(t3d, Expected(0, true));
    // The picture is drawn here from the document read back, not from the scene, so this holds
    // only while the program draws what it wrote. A preview alone does not change the brush
    // either.
    EXPECT_EQ(ReadBytes(dir / "out.svg"), SheetToSvg(DrawSheet(ReadBrushDocument(t3d))));
    if (PreviewWritesPng()) {
        const Outcome png = Run({"scene.ase", "out.t3d", "--preview=out.png", "-64"});
        EXPECT_EQ(png.status, 0) << png.err;
        // Only the eight signature bytes of the PNG are checked, not its picture content.
        EXPECT_EQ(ReadBytes(dir / "out.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(ReadBytes(dir / "out.t3d"), Expected(64, false));
    }
    // The brush is written whatever becomes of its picture.
    const Outcome failed = Run({"scene.ase", "again.t3d", "--preview", "no/such/folder/out.svg"});
    // 4 reports the failed picture, yet the message ends by saying that the brush is there.
    EXPECT_EQ(failed.status, 4);
    EXPECT_EQ(failed.err, kOpenSheet + "polyquill: no/such/folder/out.svg: cannot write the picture: No such file or "
                                       "directory; the brush is written\n");
    // again.t3d equals scene.t3d byte for byte: the brush takes its name from the scene, not from
    // the target.
    EXPECT_EQ(ReadBytes(dir / "again.t3d"), t3d);
}

// The importer library and cairo come from modules beside the program, loaded
// only for a scene or a picture that needs them: the program without them
// still converts ASE and draws SVG, and names the package that is missing.
TEST_F(CommandLineProgram, ModulesLoadedOnlyWhenNeededAndMissingOnesNamed)
{
    // The smallest scene in another format than ASE: one triangle, enough to need the importer.
    WriteBytes(dir / "tri.stl", "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 64 0 0\n"
                                "vertex 0 64 0\nendloop\nendfacet\nendsolid t\n");
    // First with the built program, whose modules are in place. This shows that the failure of the
    // lone copy further down comes from the missing module and not from the scene.
    const Outcome stl = Run({"tri.stl", "tri.t3d"});
    EXPECT_EQ(stl.status, 0) << stl.err;
    EXPECT_NE(ReadBytes(dir / "tri.t3d").find("Begin Polygon"), std::string::npos);

    fs::create_directory(dir / "bin");
    const std::string alone = dir / "bin/polyquill";
    // Only the executable is copied, so nothing lies beside it to load.
    fs::copy_file(PQ_POLYQUILL, alone);
    const Outcome ase = RunProgram(alone, {"scene.ase", "alone.t3d", "--preview", "alone.svg"});
    EXPECT_EQ(ase.status, 0) << ase.err;
    EXPECT_EQ(ReadBytes(dir / "alone.t3d"), Expected(0, true));
    EXPECT_TRUE(fs::exists(dir / "alone.svg"));

    const Outcome other = RunProgram(alone, {"tri.stl", "other.t3d"});
    // A scene that cannot be read for lack of the importer counts as a reading failure, 3, and
    // leaves no target behind.
    EXPECT_EQ(other.status, 3);
    EXPECT_NE(other.err.find("install the Debian package libassimp5"), std::string::npos) << other.err;
    EXPECT_FALSE(fs::exists(dir / "other.t3d"));
    if (PreviewWritesPng()) {
        const Outcome png = RunProgram(alone, {"scene.ase", "png.t3d", "--preview", "alone.png"});
        // Here the scene converts and only the picture fails, so the status is 4 and the brush
        // must still be complete.
        EXPECT_EQ(png.status, 4);
        EXPECT_NE(png.err.find("alone.png: cannot write the picture: cairo cannot be loaded"), std::string::npos)
            << png.err;
        EXPECT_NE(png.err.find("install the Debian package libcairo2; the brush is written"), std::string::npos)
            << png.err;
        EXPECT_EQ(ReadBytes(dir / "png.t3d"), Expected(0, true));
        EXPECT_FALSE(fs::exists(dir / "alone.png"));
    }
}

TEST_F(CommandLineProgram, AbsolutePathWritesBesideTheScene)
{
    const std::string scene = fs::absolute(dir / "scene.ase").string();
    // With no target named, the program derives it from the scene's path by putting .t3d in place
    // of the extension.
    const Outcome outcome = Run({scene});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(fs::exists(dir / "scene.t3d"));
}

TEST_F(CommandLineProgram, RefusesAndTouchesNothing)
{
    WriteBytes(dir / "bad.ase", "*3dsmax_asciiexport\n");
    // The old target begins like a brush document, which a run may replace. So where it stays
    // unchanged below, that is due to the refusal itself and not to what the target holds.
    WriteBytes(dir / "out.t3d", "Begin Map\r\nkeep me\r\n");
    const std::string sceneBytes = ReadBytes(dir / "scene.ase");
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string reason; // words of the first line
        bool usage;         // the usage line follows
    };
    // Status 2 is a fault of the command line, 3 a scene that cannot be read, 4 a target that
    // cannot be written. Some of the faults of the command line bring the usage line with them,
    // others only the message.
    const Row rows[] = {
        {{"scene.ase", "out.t3d", "64"}, 2, "\"64\": a flag word begins with -", true},
        {{"scene.ase", "out.t3d", "-64", "--frobnicate"}, 2, "unknown option --frobnicate", false},
        {{"--frobnicate=1", "scene.ase"}, 2, "unknown option --frobnicate", false},
        {{"scene.ase", "--help=yes"}, 2, "--help takes no value", true},
        {{"scene.ase", "out.t3d", "--preview", "out.jpg"}, 2, "--preview: the picture's name ends in .svg", true},
        {{"scene.ase", "out.t3d", "--preview"}, 2, "--preview needs a value: --preview FILE", true},
        {{"scene.ase", "scene.ase"}, 2, "\"scene.ase\" names the ASE file itself", true},
        {{"scene.ase", "./scene.ase"}, 2, "\"./scene.ase\" names the ASE file itself", true},
        {{"scene.ase", "-64"}, 2, "a flag word must come after the T3D path", true},
        {{"scene.ase", "out.t3d", "-1", "x"}, 2, "\"x\": too many parameters", true},
        {{"-help"}, 2, "\"-help\": the only flag that may come first is -UNINSTALL", true},
        {{"-uninstall"}, 2, "\"-uninstall\": the only flag", true},
        {{"-UNINSTALL", "-5"}, 2, "\"-5\": a flag word must come after the T3D path", true},
        {{"missing.ase", "out.t3d"},
         3,
         "polyquill: missing.ase: cannot open: No such file or directory (result 1)",
         false},
        {{"bad.ase", "out.t3d"},
         3,
         "polyquill: bad.ase: not an ASE text: its first word is \"*3dsmax_asciiexport\"",
         false},
        {{"scene.ase", "no/such/folder/out.t3d"},
         4,
         "polyquill: no/such/folder/out.t3d: cannot write: No such file or directory (result 12)",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const Outcome outcome = Run(row.args);
        EXPECT_EQ(outcome.status, row.status);
        // Splits stderr at its first newline: the reason must be in the first line, and what
        // follows must be exactly the usage line or nothing.
        const std::size_t end = outcome.err.find('\n');
        ASSERT_NE(end, std::string::npos);
        EXPECT_NE(outcome.err.substr(0, end).find(row.reason), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.substr(end + 1), row.usage ? "usage: polyquill scene.ase [out.t3d [-flags]] | "
                                                           "polyquill -UNINSTALL | polyquill --help\n"
                                                         : "");
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(ReadBytes(dir / "out.t3d"), "Begin Map\r\nkeep me\r\n");
        EXPECT_EQ(ReadBytes(dir / "scene.ase"), sceneBytes);
        // Covers the rows that name no target, where a run that went on would have written beside
        // the scene.
        EXPECT_FALSE(fs::exists(dir / "scene.t3d"));
    }
}

// Ctrl-C or a kill while the document is being written: the old file stays as
// it was, and what the killed run left does not stop the next one.
TEST_F(CommandLineProgram, KilledWhileWritingLeavesThePreviousFile)
{
    // At about 600 bytes a triangle the document comes to some 120 MB, which keeps the program
    // writing long enough to be caught in the act.
    WriteBytes(dir / "big.ase", LargeScene(200000));
    const std::string out = dir / "out.t3d";
    // A program may handle SIGINT and tidy up, but it can never catch SIGKILL, so after that one
    // the temporary file may stay behind.
    for (const int signal : {SIGINT, SIGKILL}) {
        SCOPED_TRACE(signal);
        WriteBytes(out, "Begin Map\r\nprevious\r\n");
        const std::string ase = dir / "big.ase";
        // posix_spawn gives the process id of the program itself, which the shell used by Run
        // would hide. The child starts in the test's own working folder, hence the paths built
        // from dir, and the argument list must end with a null pointer.
        const char* argv[] = {PQ_POLYQUILL, ase.c_str(), out.c_str(), nullptr};
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, PQ_POLYQUILL, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        fs::path temporary;
        int status = 0;
        bool ended = false;
        // Waits until the temporary file holds 1 << 20 bytes, 1 MiB, so that the signal surely
        // falls into the writing. It also stops when the child ends early or after 60 seconds, so
        // a broken program cannot hang the test.
        while (temporary.empty() && !ended && std::chrono::steady_clock::now() < deadline) {
            temporary = TemporaryOf(dir.path(), "out.t3d", 1 << 20);
            // A successful waitpid reaps the child, after which its id must be neither signalled
            // nor waited for again. ended records that, and no wait is tried once the temporary
            // file was seen.
            ended = temporary.empty() && ::waitpid(child, &status, WNOHANG) == child;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!ended) {
            ::kill(child, signal);
            // Reaping the child also makes sure that it is gone before the files are looked at.
            ASSERT_EQ(::waitpid(child, &status, 0), child);
        }
        ASSERT_FALSE(temporary.empty()) << "no temporary file seen while writing";
        // Without this check a child that finished before the signal arrived would make the round
        // meaningless. For SIGINT it also demands that the program dies of the signal and does not
        // turn it into an ordinary exit.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "it ended before it was killed";
        EXPECT_EQ(ReadBytes(out), "Begin Map\r\nprevious\r\n");
    }
    // Runs in the same folder after both kills, so leftovers of either are still around. The first
    // and last lines then show a document written from end to end.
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
    // The text may come on either stream, so both are joined. The first newline being the last
    // character means it is a single line.
    const std::string said = outcome.out + outcome.err;
    EXPECT_NE(said.find("polyquill scene.ase"), std::string::npos);
    EXPECT_EQ(said.find('\n'), said.size() - 1);
}

TEST_F(CommandLineProgram, UninstallRemovesTheKeyAndKeepsTheMaker)
{
    // This is the place the program looks in, because RunProgram points XDG_CONFIG_HOME at the
    // config folder.
    fs::create_directories(dir / "config/polyquill");
    WriteBytes(dir / "config/polyquill/registry.reg",
               "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]\n\n"
               "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill]\n\"Custom\"=dword:00000006\n"
               "\"PolyFlags\"=dword:00000040\n\"TxHeight\"=dword:00000100\n\"TxOpt\"=dword:00000001\n"
               "\"TxWidth\"=dword:00000100\n");
    // The second round runs on a registry whose key is already gone and must still report success.
    // It also shows that a flag word is accepted after -UNINSTALL once a parameter stands in
    // between.
    for (const char* flag : {"-UNINSTALL", "-UNINSTALL x -5"}) {
        SCOPED_TRACE(flag);
        std::vector<std::string> args;
        // Splits the string at its spaces: "-UNINSTALL x -5" gives three arguments. After the last
        // word rest becomes empty, which ends the loop.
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
        // The parent key has to survive on its own, while the program's key and all its values are
        // gone.
        const std::string left = ReadBytes(dir / "config/polyquill/registry.reg");
        EXPECT_NE(left.find("[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]"), std::string::npos);
        EXPECT_EQ(left.find("Polyquill"), std::string::npos);
        EXPECT_EQ(left.find("dword"), std::string::npos);
    }
}

namespace {

// A textured box side of two faces, every keyword on its own line.
const std::string kScene = R"(*3DSMAX_ASCIIEXPORT 200
*MATERIAL_LIST {
 *MATERIAL_COUNT 1
 *MATERIAL 0 {
  *MATERIAL_NAME "Stone"
  *MAP_DIFFUSE {
   *BITMAP "C:\maps\stone.pcx"
  }
 }
}
*GEOMOBJECT {
 *NODE_NAME "Box01"
 *NODE_TM {
  *INHERIT_POS 0 0 0
  *INHERIT_ROT 0 0 0
  *INHERIT_SCL 0 0 0
  *TM_ROW0 1 0 0
  *TM_ROW1 0 1 0
  *TM_ROW2 0 0 1
  *TM_POS 0 0 0
  *TM_ROTAXIS 0 0 0
  *TM_ROTANGLE 0
  *TM_SCALE 1 1 1
  *TM_SCALEAXIS 0 0 0
  *TM_SCALEAXISANG 0
 }
 *MESH {
  *MESH_NUMVERTEX 4
  *MESH_NUMFACES 2
  *MESH_VERTEX_LIST {
   *MESH_VERTEX 0 0 0 0
   *MESH_VERTEX 1 10 0 0
   *MESH_VERTEX 2 0 10 0
   *MESH_VERTEX 3 10 10 0
  }
  *MESH_FACE_LIST {
   *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID 0
   *MESH_FACE 1: A: 1 B: 3 C: 2 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID 0
  }
  *MESH_NUMTVERTEX 4
  *MESH_TVERTLIST {
   *MESH_TVERT 0 0 0 0
   *MESH_TVERT 1 1 0 0
   *MESH_TVERT 2 0 1 0
   *MESH_TVERT 3 1 1 0
  }
  *MESH_NUMTVFACES 2
  *MESH_TFACELIST {
   *MESH_TFACE 0 0 1 2
   *MESH_TFACE 1 1 3 2
  }
  *MESH_NORMALS {
   *MESH_FACENORMAL 0 0 0 1
    *MESH_VERTEXNORMAL 0 0 0 1
    *MESH_VERTEXNORMAL 1 0 0 1
    *MESH_VERTEXNORMAL 2 0 0 1
   *MESH_FACENORMAL 1 0 0 1
    *MESH_VERTEXNORMAL 1 0 0 1
    *MESH_VERTEXNORMAL 3 0 0 1
    *MESH_VERTEXNORMAL 2 0 0 1
  }
 }
 *PROP_MOTIONBLUR 0
 *PROP_CASTSHADOW 1
 *PROP_RECVSHADOW 0
 *MATERIAL_REF 0
}
)";

// Replaces the first occurrence of from. If from is missing, the test is marked as failed and the
// text comes back unchanged, so an edit that no longer fits the scene cannot pass unnoticed.
std::string Edited(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The line, from 1, of the first occurrence of marker.
std::size_t LineOf(const std::string& text, const std::string& marker)
{
    const std::size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    // One more than the number of newlines before the marker: a marker in the first line has none
    // before it and gives 1.
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

} // namespace

TEST_F(CommandLineProgram, EveryFailureSaysWhatWhereAndItsResult)
{
    struct Row {
        const char* what;
        std::string from, to;
        std::string marker; // the line the message names; empty: none
        int status;
        int result;
        std::vector<std::string> words;
    };
    const Row rows[] = {
        {"a face without its edge fields",
         "C: 2 AB: 1 BC: 1 CA: 0",
         "C: 2",
         "*MESH_FACE 0:",
         3,
         -11,
         {"face 0 of object \"Box01\"", "AB:, BC:, CA:"}},
        {"a missing vertex record",
         "   *MESH_VERTEX 3 10 10 0\n",
         "",
         "*MESH_VERTEX 2",
         3,
         -8,
         {"vertex 3 of object \"Box01\"", "no *MESH_VERTEX record"}},
        {"a vertex record numbered out of order",
         "*MESH_VERTEX 3 10",
         "*MESH_VERTEX 4 10",
         "*MESH_VERTEX 4",
         3,
         -8,
         {"vertex 3", "numbered \"4\""}},
        {"a missing transform row", "  *TM_ROW1 0 1 0\n", "", "*TM_ROW0", 3, -6, {"object \"Box01\"", "*TM_ROW1"}},
        {"no texture face list",
         "*MESH_TFACELIST",
         "*MESH_XFACELIST",
         "*MESH_TVERT 3",
         3,
         4,
         {"object \"Box01\"", "*MESH_TFACELIST"}},
        {"a face normal out of order",
         "*MESH_FACENORMAL 1",
         "*MESH_FACENORMAL 2",
         "*MESH_FACENORMAL 2",
         3,
         6,
         {"face normal 1"}},
        {"two vertex normals",
         "    *MESH_VERTEXNORMAL 2 0 0 1\n   *MESH_FACENORMAL 1",
         "   *MESH_FACENORMAL 1",
         "*MESH_VERTEXNORMAL 1 0 0 1",
         3,
         7,
         {"face normal 0", "2 *MESH_VERTEXNORMAL"}},
        {"no cast shadow property", " *PROP_CASTSHADOW 1\n", "", "*PROP_MOTIONBLUR", 3, 8, {"*PROP_CASTSHADOW"}},
        {"fewer materials than the count",
         "*MATERIAL_COUNT 1",
         "*MATERIAL_COUNT 2",
         "*MATERIAL_COUNT",
         3,
         11,
         {"material 1", "*MATERIAL_COUNT says 2"}},
        {"a lower-case header",
         "*3DSMAX_ASCIIEXPORT",
         "*3dsmax_asciiexport",
         "",
         3,
         11,
         {"not an ASE text", "upper case"}},
        {"a texture vertex beyond the list",
         "*MESH_TFACE 1 1 3 2",
         "*MESH_TFACE 1 1 7 2",
         "",
         4,
         65535,
         {"cannot write", "texture face 1 of object \"Box01\" uses texture vertex 7, the object has 4"}},
        {"texture coordinates without a material",
         " *MATERIAL_REF 0\n",
         "",
         "",
         4,
         65535,
         {"cannot write", "object \"Box01\" has texture coordinates but no material"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string text = Edited(kScene, row.from, row.to);
        WriteBytes(dir / "bad.ase", text);
        const Outcome outcome = Run({"bad.ase", "out.t3d"});
        EXPECT_EQ(outcome.status, row.status);
        // A failure to write names the target, any other names the scene. With a marker the prefix
        // reads like bad.ase:33: and without one like bad.ase: followed directly by the words.
        const std::string where =
            (row.status == 4 ? "out.t3d" : "bad.ase") +
            (row.marker.empty() ? std::string(": ") : ":" + std::to_string(LineOf(text, row.marker)) + ": ");
        EXPECT_EQ(outcome.err.rfind("polyquill: " + where, 0), 0u) << outcome.err;
        for (const std::string& word : row.words)
            EXPECT_NE(outcome.err.find(word), std::string::npos) << word << " in " << outcome.err;
        // The result is a finer code than the exit status: several results share status 3. It
        // closes the line, and the next check demands that there is no other line.
        EXPECT_NE(outcome.err.find("(result " + std::to_string(row.result) + ")\n"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line";
    }
}

TEST_F(CommandLineProgram, LenientReadsWhatTheRefusalsPointItTo)
{
    struct Row {
        const char* what;
        std::string text;
        std::string warning; // the whole warning, behind "polyquill: warning: bad.ase:"
        bool open = true;    // the scene's open quad warns as well
    };
    const std::string openQuad =
        "polyquill: warning: the brush is not a closed solid: 4 open edges (the first from (10,0,0) to (0,0,0)); the "
        "editor's solid geometry may leak; use it as a non-solid brush or close the mesh\n";
    // The edited texts are kept under names because each is used twice: as the scene to convert
    // and to find the line its warning must give.
    const std::string noEdges = Edited(kScene, "C: 2 AB: 1 BC: 1 CA: 0", "C: 2");
    const std::string noMaterial = Edited(kScene, " *MATERIAL_REF 0\n", "");
    // In the second row the line is looked up in the unedited scene, which works because the edit
    // stays within one line. The UTF-16 scene has no open edges, so its row expects no warning
    // about them.
    const Row rows[] = {
        {"a face without its edge fields", noEdges,
         std::to_string(LineOf(noEdges, "*MESH_FACE 0:")) +
             ": 1 face of object \"Box01\" lacks AB:, BC: or CA: fields; they were read as 1"},
        {"a texture vertex beyond the list", Edited(kScene, "*MESH_TFACE 1 1 3 2", "*MESH_TFACE 1 1 7 2"),
         std::to_string(LineOf(kScene, "*MESH_TFACE 1 1 3 2")) +
             ": texture face 1 of object \"Box01\" uses texture vertex 7, the object has 4; the object was written "
             "untextured"},
        {"texture coordinates without a material", noMaterial,
         std::to_string(LineOf(noMaterial, "*GEOMOBJECT")) +
             ": object \"Box01\" has texture coordinates but no material (*MATERIAL_REF); it was written untextured"},
        {"UTF-16 text", ReadBytes(std::string(PQ_TEST_DATA) + "/ase/ThreeCubesGreen_UTF16LE.ASE"),
         "1: the file is UTF-16 (little-endian) text; it was read as 8-bit text", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WriteBytes(dir / "bad.ase", row.text);
        // First without the option: the refusal itself has to point the user to --lenient.
        const Outcome refused = Run({"bad.ase", "out.t3d"});
        EXPECT_NE(refused.status, 0);
        EXPECT_NE(refused.err.find("--lenient"), std::string::npos) << refused.err;
        const Outcome lenient = Run({"--lenient", "bad.ase", "out.t3d", "-v"});
        EXPECT_EQ(lenient.status, 0);
        // Exact comparison: the repair is announced once, and the warning about open edges follows
        // it.
        EXPECT_EQ(lenient.err, "polyquill: warning: bad.ase:" + row.warning + "\n" + (row.open ? openQuad : ""));
        EXPECT_NE(lenient.out.find(row.open ? ", 2 warnings" : ", 1 warning"), std::string::npos) << lenient.out;
        EXPECT_TRUE(fs::exists(dir / "out.t3d"));
        // Removed so that the next row has to write its own file.
        fs::remove(dir / "out.t3d");
    }
    // What it cannot read stays refused, in the same words.
    WriteBytes(dir / "bad.ase", Edited(kScene, " *PROP_CASTSHADOW 1\n", ""));
    const Outcome faithful = Run({"bad.ase", "out.t3d"});
    const Outcome lenient = Run({"bad.ase", "out.t3d", "--lenient"});
    EXPECT_EQ(lenient.status, 3);
    // The same line with and without the option: a fault that --lenient does not cover must look
    // no different under it.
    EXPECT_EQ(lenient.err, faithful.err);
    EXPECT_FALSE(fs::exists(dir / "out.t3d"));
}

TEST_F(CommandLineProgram, NotAseTextSaysWhatTheFileIs)
{
    struct Row {
        const char* file;
        std::string bytes;
        const char* words;
    };
    // Strings with zero bytes are given with their length, as they would otherwise end at the
    // first zero. The big-endian sample has no byte-order mark and must be known by its zero
    // bytes. The UTF-32 sample begins with FF FE, which is also the mark of little-endian UTF-16,
    // so the two must be told apart by what follows. The last row is a right header behind a UTF-8
    // mark, which is refused as well.
    const Row rows[] = {
        {"empty.ase", "", "the file is empty"},
        {"utf16.ase", ReadBytes(std::string(PQ_TEST_DATA) + "/ase/ThreeCubesGreen_UTF16LE.ASE"), "UTF-16"},
        {"utf16be.ase", std::string("\0*\0003", 4), "UTF-16"},
        {"utf32.ase", std::string("\xFF\xFE\0\0*\0\0\0", 8), "UTF-32"},
        {"bom.ase", "\xEF\xBB\xBF*3DSMAX_ASCIIEXPORT 200\n", "byte-order mark"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        WriteBytes(dir / row.file, row.bytes);
        const Outcome outcome = Run({row.file});
        EXPECT_EQ(outcome.status, 3);
        EXPECT_EQ(outcome.err.rfind(std::string("polyquill: ") + row.file + ": not an ASE text: ", 0), 0u)
            << outcome.err;
        EXPECT_NE(outcome.err.find(row.words), std::string::npos) << outcome.err;
        // All of these share result 11, so only the words tell the cases apart.
        EXPECT_NE(outcome.err.find("(result 11)\n"), std::string::npos);
    }
}

TEST_F(CommandLineProgram, AnAseSceneAsTheTargetIsLeftAlone)
{
    // A shell's *.ase with two scenes.
    fs::copy_file(dir / "scene.ase", dir / "b.ase");
    // The header counts as one even after blank space and a line break, and with a tab behind it.
    WriteBytes(dir / "c.ase", "\r\n  *3DSMAX_ASCIIEXPORT\t200");
    for (const char* target : {"b.ase", "c.ase"}) {
        SCOPED_TRACE(target);
        const std::string before = ReadBytes(dir / target);
        const Outcome outcome = Run({"scene.ase", target});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err.rfind(std::string("polyquill: \"") + target + "\" is an ASE scene", 0), 0u)
            << outcome.err;
        // The message has to mention converting several files, since that is what such a command
        // line was most likely meant to do.
        EXPECT_NE(outcome.err.find("several"), std::string::npos);
        EXPECT_EQ(ReadBytes(dir / target), before);
    }
    // A brush document that only mentions the header is no scene.
    WriteBytes(dir / "d.t3d", "Begin Map *3DSMAX_ASCIIEXPORT");
    // The header stands in the middle of the line here, so the file is taken for a brush document
    // and replaced.
    EXPECT_EQ(Run({"scene.ase", "d.t3d"}).status, 0);
}

TEST_F(CommandLineProgram, WarnsOnceForEachThingTheEditorDropsOrMisreads)
{
    std::string text = kScene;
    // Face 1 collapses (corner 3 onto corner 1); face 0's texture triangle is a point.
    text = Edited(text, "*MESH_VERTEX 3 10 10 0", "*MESH_VERTEX 3 10.001 0 0");
    // All three corners use texture vertex 0, so the texture triangle has no area.
    text = Edited(text, "*MESH_TFACE 0 0 1 2", "*MESH_TFACE 0 0 0 0");
    text = Edited(text, "C:\\maps\\stone.pcx", "C:\\maps\\rough stone.pcx");
    // Adds a second object named Empty, made from the unedited scene from its transform onwards,
    // so the edits above do not reach it.
    text += "*GEOMOBJECT {\n *NODE_NAME \"Empty\"\n" + kScene.substr(kScene.find(" *NODE_TM {"));
    text = Edited(text,
                  "*MESH_NUMFACES 2\n  *MESH_VERTEX_LIST {\n   *MESH_VERTEX 0 0 0 0\n   *MESH_VERTEX 1 10 0 0\n"
                  "   *MESH_VERTEX 2 0 10 0\n   *MESH_VERTEX 3 10.001",
                  "*MESH_NUMFACES 2\n  *MESH_VERTEX_LIST {\n   *MESH_VERTEX 0 0 0 0\n   *MESH_VERTEX 1 10 0 0\n"
                  "   *MESH_VERTEX 2 0 10 0\n   *MESH_VERTEX 3 10.001");
    // Searching from the end finds the count of the second object. 16 is the length of the text
    // replaced, and with a count of 0 the object has no faces.
    const std::size_t second = text.rfind("*MESH_NUMFACES 2");
    text.replace(second, 16, "*MESH_NUMFACES 0");
    // The file name is part of the test: it becomes the brush name that draws a warning.
    WriteBytes(dir / "ENTITIES.ase", text);
    const Outcome outcome = Run({"ENTITIES.ase", "out.t3d", "-0x10000", "-v"});
    EXPECT_EQ(outcome.status, 0);
    // The order counts as well, since line i is compared with entry i. Each entry needs to be only
    // the beginning of its warning.
    const std::vector<std::string> expected = {
        "object \"Box01\": 1 triangle the editor drops on import",
        "object \"Box01\": 1 textured triangle has a collapsed texture triangle",
        // 1 of 2 triangles lost, 10 units long: a scene in metres, most likely
        "the editor drops 1 of the brush's 2 triangles and its longest side is 10.0 units: the scene is probably in "
        "metres; convert it with --scale 45",
        "texture name \"rough stone\" holds a space",
        "brush name \"ENTITIES\" holds \"ENTITIES\"",
        "object \"Empty\" was skipped: it has no faces",
        "the flag word \"-0x10000\" is not a decimal number; it was taken as 0",
        "the brush is not a closed solid: 3 open edges (the first from (10,0,0) to (0,0,0))",
    };
    std::vector<std::string> lines;
    // Cuts stderr at the newlines. Text behind the last newline would be left out, so the count
    // below covers complete lines only.
    for (std::size_t p = 0, e; (e = outcome.err.find('\n', p)) != std::string::npos; p = e + 1)
        lines.push_back(outcome.err.substr(p, e - p));
    // An assertion and not an expectation, because the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(lines.size(), expected.size()) << outcome.err;
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("polyquill: warning: " + expected[i], 0), 0u) << lines[i];
    // The summary still says 2 polygons: the triangle the editor would drop is written and only
    // warned about. Object Empty adds nothing, and 8 is the number of entries listed above.
    EXPECT_EQ(outcome.out, "ENTITIES.ase -> out.t3d: 2 polygons, 1 texture, 8 warnings, brush 10.0 x 10.0 x 0.0 units, "
                           "3 open edges\n");
}

TEST_F(CommandLineProgram, ExplainsItself)
{
    // --help wins over the scene named beside it: the program explains itself and converts
    // nothing.
    const Outcome help = Run({"scene.ase", "--help", "-v"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: polyquill ", 0), 0u);
    for (const char* words : {"--help", "--version", "-v, --verbose", "polyquill(1)", "Exit status", "  4  ", "Results",
                              "65535", "-999", "  12 ", "  11 "})
        EXPECT_NE(help.out.find(words), std::string::npos) << words;
    EXPECT_FALSE(fs::exists(dir / "scene.t3d"));
    // Every option is in the help and in the manual page.
    const std::string manual = ReadBytes(std::string(PQ_TEST_DATA) + "/../../docs/polyquill.1");
    ASSERT_FALSE(manual.empty());
    // Goes through the program's own option table, so a new option fails this test until both the
    // help and the manual page mention it.
    for (const CommandLineOption& option : CommandLineOptionTable()) {
        const std::string name = "--" + std::string(option.name);
        EXPECT_NE(help.out.find(name), std::string::npos) << name;
        // The manual page writes each hyphen of an option with a backslash before it, so --scale
        // is looked for as \-\-scale.
        std::string roff;
        for (char c : name)
            roff += c == '-' ? "\\-" : std::string(1, c);
        EXPECT_NE(manual.find(roff), std::string::npos) << name << " in the manual page";
    }

    const Outcome version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version is spelled out here and has to be changed together with the program's.
    EXPECT_EQ(version.out, "polyquill 1.0.2\n");
    EXPECT_EQ(version.err, "");

    const Outcome verbose = Run({"--verbose", "scene.ase"});
    EXPECT_EQ(verbose.status, 0);
    EXPECT_EQ(verbose.out.rfind("scene.ase -> scene.t3d: 32 polygons, 1 texture, 1 warning, brush ", 0), 0u)
        << verbose.out;
    // 16 is the length of the expected ending, its newline included, so this compares just the end
    // of the line.
    EXPECT_EQ(verbose.out.substr(verbose.out.size() - 16), ", 16 open edges\n");
    // Merging joins the 32 triangles into 4 polygons but leaves the outline alone, so there are
    // still 16 open edges.
    const Outcome merged = Run({"--verbose", "--merge", "scene.ase"});
    EXPECT_NE(merged.out.find(": 4 polygons, 1 texture, 1 warning, brush "), std::string::npos) << merged.out;
    EXPECT_NE(merged.out.find(" units, 32 triangles -> 4 polygons, 16 open edges\n"), std::string::npos) << merged.out;
}

TEST_F(CommandLineProgram, ScaleAndOffsetShowInTheSummary)
{
    // The scale comes before the offset. The first open edge starts at (-38.4615,43.0199,0)
    // without them, and doubling and then moving by -64 gives (-76.923,86.0398,-64). Moved first
    // and scaled after, its height would be -128.
    const Outcome outcome = Run({"scene.ase", "--scale", "2", "--offset=0,0,-64", "-v"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "polyquill: warning: the brush is not a closed solid: 16 open edges (the first from "
                           "(-76.923,86.0398,-64) to (-76.923,49.2878,-64)); the editor's solid geometry may leak; use "
                           "it as a non-solid brush or close the mesh\n");
    // The same scene without the options gives the size to compare with: 76.9 x 73.5 doubles to
    // 154 x 147, and the offset does not change it.
    const std::string plain = Run({"scene.ase", "plain.t3d", "-v"}).out;
    const std::size_t brush = plain.find("brush ");
    ASSERT_NE(brush, std::string::npos);
    // Three significant digits, whole units from 100 on.
    EXPECT_EQ(plain.substr(brush), "brush 76.9 x 73.5 x 0.0 units, 16 open edges\n");
    EXPECT_EQ(outcome.out,
              "scene.ase -> scene.t3d: 32 polygons, 1 texture, 1 warning, brush 154 x 147 x 0.0 units, scale 2, "
              "offset 0,0,-64, 16 open edges\n");
}

TEST_F(CommandLineProgram, BatchConvertsEachFileAsASingleRunWould)
{
    fs::create_directories(dir / "maps/sub");
    fs::copy_file(dir / "scene.ase", dir / "maps/a.ase");
    fs::copy_file(dir / "scene.ase", dir / "maps/B.ASE");
    fs::copy_file(dir / "scene.ase", dir / "maps/sub/c.ase");
    // One scene that has to fail, to show that the others are converted all the same.
    WriteBytes(dir / "maps/bad.ase", "*3dsmax_asciiexport\n");
    // The single run gives the bytes that the files of the batch are measured against.
    const Outcome single = Run({"maps/a.ase", "single.t3d", "--flags", "64"});
    ASSERT_EQ(single.status, 0);
    const std::string expected = ReadBytes(dir / "single.t3d");

    // The folder named by --out-dir does not exist yet, and the program has to make it. The scene
    // from maps/sub lands directly in it, without a folder of its own.
    const Outcome batch = Run({"--batch", "--flags", "64", "--jobs", "2", "--recursive", "--out-dir", "out", "maps"});
    // One refused scene is enough for status 3, although three files were written.
    EXPECT_EQ(batch.status, 3);
    // Each scene is an open sheet: one warning each.
    EXPECT_EQ(batch.out, "4 files: 3 converted, 1 refused, 3 warnings\n");
    // In a pipe: no progress, the failure in one line.
    EXPECT_EQ(batch.err.find('\r'), std::string::npos);
    // The leading newline in the search demands that the failure starts a line of its own with
    // another line before it. The four newlines below are one line for each of the four files.
    EXPECT_NE(batch.err.find("\npolyquill: maps/bad.ase: not an ASE text"), std::string::npos) << batch.err;
    EXPECT_EQ(std::count(batch.err.begin(), batch.err.end(), '\n'), 4);
    for (const char* name : {"a", "B", "c"}) {
        std::string bytes = ReadBytes(dir / ("out/" + std::string(name) + ".t3d"));
        // The brush is named after its file.
        const std::string header = "Begin Brush Name=" + std::string(name);
        ASSERT_EQ(bytes.rfind(header, 0), 0u) << name;
        // Compares what follows the brush name, the only part that may differ between copies of
        // one scene. Testing for true instead of equality keeps a failure from printing two whole
        // documents.
        EXPECT_TRUE(bytes.substr(header.size()) == expected.substr(std::string("Begin Brush Name=a").size())) << name;
    }

    // Beside the scenes, only the folder's own files; all converted gives 0.
    fs::remove(dir / "maps/bad.ase");
    // Without --recursive the scene in maps/sub is left out, which makes two files, and without
    // --out-dir each document goes beside its scene.
    const Outcome beside = Run({"--batch", "maps"});
    EXPECT_EQ(beside.status, 0);
    EXPECT_EQ(beside.out, "2 files: 2 converted, 0 refused, 2 warnings\n");
    EXPECT_TRUE(fs::exists(dir / "maps/a.t3d"));
    EXPECT_TRUE(fs::exists(dir / "maps/B.t3d"));
    EXPECT_FALSE(fs::exists(dir / "maps/sub/c.t3d"));
}

TEST_F(CommandLineProgram, BatchPreviewDrawsEachFileAsASingleRunWould)
{
    // The folder single has to be made here for the single runs. The folders out and pictures are
    // left to the batch run to create.
    fs::create_directories(dir / "maps");
    fs::create_directories(dir / "single");
    fs::copy_file(dir / "scene.ase", dir / "maps/a.ase");
    fs::copy_file(std::string(PQ_TEST_DATA) + "/ase/ThreeCubesGreen.ASE", dir / "maps/b.ase");
    for (const std::string name : {"a", "b"})
        ASSERT_EQ(
            Run({"maps/" + name + ".ase", "single/" + name + ".t3d", "--preview", "single/" + name + ".svg"}).status,
            0);

    // In a batch --preview names a folder, and each picture takes the name of its scene.
    const Outcome batch = Run({"--preview", "pictures", "--batch", "--out-dir", "out", "maps"});
    EXPECT_EQ(batch.status, 0) << batch.err;
    // a is an open sheet, b closed cubes.
    EXPECT_EQ(batch.out, "2 files: 2 converted, 0 refused, 1 warning\n");
    for (const std::string name : {"a", "b"}) {
        EXPECT_EQ(ReadBytes(dir / ("out/" + name + ".t3d")), ReadBytes(dir / ("single/" + name + ".t3d"))) << name;
        // The same comparison by truth as for the documents, so a mismatch does not fill the log
        // with two pictures.
        EXPECT_TRUE(ReadBytes(dir / ("pictures/" + name + ".svg")) == ReadBytes(dir / ("single/" + name + ".svg")))
            << name;
    }

    // A file where the folder should be: each picture fails, each brush is written.
    WriteBytes(dir / "blocked", "");
    // One job at a time: the exact comparison below expects the line of a before that of b.
    const Outcome failed = Run({"--batch", "--preview", "blocked", "--jobs", "1", "maps"});
    EXPECT_EQ(failed.status, 4);
    // Files with a failed picture still count as converted. The warning for a shows only as a
    // number here, since stderr holds nothing but the two picture failures.
    EXPECT_EQ(failed.out, "2 files: 2 converted, 0 refused, 2 pictures not written, 1 warning\n");
    EXPECT_EQ(failed.err,
              "polyquill: blocked/a.svg: cannot write the picture: Not a directory; the brush is written\n"
              "polyquill: blocked/b.svg: cannot write the picture: Not a directory; the brush is written\n");
    // No --out-dir was given, so these documents lie beside their scenes, and they must equal
    // those of the single runs.
    for (const std::string name : {"a", "b"})
        EXPECT_EQ(ReadBytes(dir / ("maps/" + name + ".t3d")), ReadBytes(dir / ("single/" + name + ".t3d"))) << name;
}

TEST_F(CommandLineProgram, BatchRefusesTwoFilesForOneTargetBeforeWritingAny)
{
    // The target's name ends at the first dot, so a.v1.ase and a.v2.ase both come down to a.t3d.
    fs::copy_file(dir / "scene.ase", dir / "a.v1.ase");
    fs::copy_file(dir / "scene.ase", dir / "a.v2.ase");
    const Outcome outcome = Run({"--batch", "scene.ase", "a.v1.ase", "a.v2.ase"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err,
              "polyquill: \"a.v1.ase\" and \"a.v2.ase\" would both write \"a.t3d\"; rename one or convert them "
              "apart; nothing was converted\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_FALSE(fs::exists(dir / "a.t3d"));
    // scene.ase comes first and has no clash of its own. That it was not converted either shows
    // that all targets are compared before any work starts.
    EXPECT_FALSE(fs::exists(dir / "scene.t3d"));
}

// A run replaces only an empty file, a brush document or (for the picture) a
// picture; whatever else its targets name stays byte for byte, whatever the
// scene's format.
TEST_F(CommandLineProgram, ReplacesOnlyWhatItCouldHaveWritten)
{
    // The material file goes along with the model, and one row below also names it as the target.
    fs::copy_file(std::string(PQ_TEST_DATA) + "/obj/crate.obj", dir / "crate.obj");
    fs::copy_file(std::string(PQ_TEST_DATA) + "/obj/crate.mtl", dir / "crate.mtl");
    using namespace std::string_literals;
    // The s suffix makes a std::string of the full literal. Without it the strings below that hold
    // zero bytes would end at the first of them.
    const std::string png = "\x89PNG\r\n\x1a\n"s + "IHDR";
    struct Row {
        std::vector<std::string> args;
        const char* target;
        std::string before; // the target's bytes
        int status;
        const char* says; // words of the first line of a refusal
    };
    // Refusals have words in says, accepted rows have nullptr. A target is judged by its content
    // and not by its extension. The mark and the text behind it are separate literals in one row,
    // because a b right after \xBF would be read as part of the hex escape; that row also shows
    // that the mark and lower case are accepted.
    const Row rows[] = {
        {{"crate.obj", "b.fbx"}, "b.fbx", "Kaydara FBX Binary  \x00\x1a\x00"s, 2, "\"b.fbx\" is not a T3D file"},
        {{"crate.obj", "crate.mtl"}, "crate.mtl", "newmtl crate\n", 2, "\"crate.mtl\" is not a T3D file"},
        {{"crate.obj", "b.gltf"}, "b.gltf", "{\"asset\":{\"version\":\"2.0\"}}", 2, "is not a T3D file"},
        {{"crate.obj", "b.bin"}, "b.bin", "\x00\x00\x80\x3f"s, 2, "is not a T3D file"},
        {{"crate.obj", "brick.png"}, "brick.png", png, 2, "is not a T3D file"},
        {{"crate.obj", "other.obj"}, "other.obj", "v 0 0 0\n", 2, "use --batch"},
        {{"crate.obj", "other.ase"}, "other.ase", "*3DSMAX_ASCIIEXPORT\t200\n", 2, "is an ASE scene, not a T3D file"},
        {{"scene.ase", "notes.txt"}, "notes.txt", "my notes\n", 2, "\"notes.txt\" is not a T3D file"},
        {{"crate.obj", "z.png", "--preview", "z.png"}, "z.png", "", 2, "\"z.png\" is the T3D file of the same run"},
        {{"crate.obj", "out.t3d", "--preview", "notes.svg"},
         "notes.svg",
         "my notes\n",
         2,
         "\"notes.svg\" is not an SVG or PNG picture"},
        // What the program could have written is replaced.
        {{"crate.obj", "old.t3d"}, "old.t3d", "Begin Map\r\nEnd Map\r\n", 0, nullptr},
        {{"crate.obj", "old.t3d"},
         "old.t3d",
         "\xEF\xBB\xBF"
         "begin map\r\n",
         0,
         nullptr},
        {{"crate.obj", "empty.t3d"}, "empty.t3d", "", 0, nullptr},
        {{"scene.ase", "out.t3d", "--preview", "old.svg"}, "old.svg", "<?xml version=\"1.0\"?>\n<svg/>\n", 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        // z.png is both the target and the picture of its row and must not exist beforehand: the
        // clash is between the two names, not with an old file.
        const bool existing = row.target != std::string("z.png");
        if (existing)
            WriteBytes(dir / row.target, row.before);
        const std::string before = ReadBytes(dir / row.target);
        const Outcome outcome = Run(row.args);
        EXPECT_EQ(outcome.status, row.status) << outcome.err;
        if (row.says != nullptr) {
            EXPECT_NE(outcome.err.substr(0, outcome.err.find('\n')).find(row.says), std::string::npos) << outcome.err;
            EXPECT_EQ(ReadBytes(dir / row.target), before);
            // Also holds for the row whose brush target is fine and only the picture's is not:
            // both are checked before either is written.
            EXPECT_FALSE(fs::exists(dir / "out.t3d"));
        } else {
            // For an accepted row the bytes must have changed, which proves that the old file was
            // really replaced.
            EXPECT_NE(ReadBytes(dir / row.target), before);
        }
        if (existing)
            fs::remove(dir / row.target);
        // The preview rows write out.t3d beside their own target. Left in place, it would fail the
        // check for its absence in a later refusal.
        fs::remove(dir / "out.t3d");
    }
}
