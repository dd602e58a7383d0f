// Many files at once: the grammar, the files a batch takes and where each
// goes, and a run in which one file fails among good ones.
#include "conversion/BatchConversion.h"
#include "conversion/CConverterCommandLine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Holds copies of what the getters return, because the command line object is local to Parse and
// gone when a row is checked.
struct Parsed {
    bool valid;
    std::string reason;
    CommandLineOptions options;
    std::vector<std::string> paths;
    bool hasFlags;
    int flags;
};

Parsed Parse(const std::vector<std::string>& args)
{
    // The first entry stands for the program name, as in main. The others point into the strings
    // of args, which outlive the parse.
    std::vector<const char*> argv{"polyquill"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    CConverterCommandLine cmd;
    ParseCommandLine(cmd, static_cast<int>(argv.size()), argv.data());
    // A command line counts as valid only if it has parameters and none was refused.
    return {cmd.HasParams() && cmd.IsValid(),
            cmd.GetInvalidReason(),
            cmd.GetOptions(),
            cmd.GetBatchPaths(),
            cmd.HasPolyFlags(),
            cmd.GetPolyFlags()};
}

const std::string kScene = std::string(PQ_TEST_DATA) + "/ase/UVTransform_ScaleUV2x_Rotate45.ASE";

std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // The search goes on one character after the start of a match, so overlapping matches count
    // too: "aa" is found twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(BatchGrammar, OptionsAndPaths)
{
    struct Row {
        std::vector<std::string> args;
        bool valid;
        const char* reason; // part of it
        std::vector<std::string> paths;
        unsigned jobs;
        int flags; // -1: none
    };
    // A value may follow its option as the next argument or after "=", and options may stand
    // before, between or after the paths. Without --batch the second path is the target of a
    // single conversion, so "a.ase b.t3d" leaves the batch paths empty.
    const Row rows[] = {
        {{"--batch", "a.ase", "maps"}, true, "", {"a.ase", "maps"}, 0, -1},
        {{"a.ase", "--batch", "--jobs", "3", "b.ase"}, true, "", {"a.ase", "b.ase"}, 3, -1},
        {{"--batch", "--flags=64", "--recursive", "--out-dir", "out", "maps"}, true, "", {"maps"}, 0, 64},
        {{"--batch", "a.ase", "b.ase", "c.ase", "d.ase"}, true, "", {"a.ase", "b.ase", "c.ase", "d.ase"}, 0, -1},
        {{"--batch"}, false, "--batch needs the files or folders", {}, 0, -1},
        {{"--batch", "a.ase", "-64"}, false, "\"-64\": with --batch the flag word is given as --flags N", {}, 0, -1},
        {{"--batch", "--jobs", "0", "a.ase"}, false, "--jobs: the number of jobs must be 1 to 1024", {}, 0, -1},
        {{"--batch", "--jobs=x", "a.ase"}, false, "the number of jobs", {}, 0, -1},
        {{"--batch", "--out-dir="}, false, "--out-dir: the folder is empty", {}, 0, -1},
        {{"--preview", "pictures", "--batch", "maps"}, true, "", {"maps"}, 0, -1},
        {{"--batch", "--preview=", "maps"}, false, "--preview: needs the picture's name", {}, 0, -1},
        {{"a.ase", "--preview", "pictures"}, false, "--preview: the picture's name ends in .svg", {}, 0, -1},
        {{"--recursive", "a.ase"}, false, "--recursive belongs to --batch", {}, 0, -1},
        {{"a.ase", "--out-dir", "x"}, false, "--out-dir belongs to --batch", {}, 0, -1},
        {{"a.ase", "--jobs", "2"}, false, "--jobs belongs to --batch", {}, 0, -1},
        {{"a.ase", "b.t3d", "--flags", "64"}, true, "", {}, 0, 64},
        {{"a.ase", "b.t3d", "-1", "--flags", "64"}, false, "two flag words", {}, 0, -1},
        {{"--flags", "64"}, false, "no scene to convert", {}, 0, -1},
        {{"--scale", "2"}, false, "no scene to convert", {}, 0, -1},
        {{"a.ase", "--scale", "0"}, false, "--scale: the scale must be a number greater than 0", {}, 0, -1},
        {{"a.ase", "--offset", "1,2"}, false, "--offset: the offset must be three numbers", {}, 0, -1},
        {{"a.ase", "--offset", "-1,-2,-3", "--scale=2"}, true, "", {}, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const Parsed parsed = Parse(row.args);
        EXPECT_EQ(parsed.valid, row.valid);
        EXPECT_NE(parsed.reason.find(row.reason), std::string::npos) << parsed.reason;
        // An empty row.reason is found in whatever text there is, so for valid rows only this
        // check proves that no reason was given.
        EXPECT_EQ(parsed.reason.empty(), row.valid);
        if (!row.valid)
            continue;
        // Refused rows stop before this point; their paths, jobs and flags are fillers that
        // nothing compares.
        EXPECT_EQ(parsed.paths, row.paths);
        EXPECT_EQ(parsed.options.jobs, row.jobs);
        // Because -1 means no flag word, a valid row can't expect -1 as the word itself.
        EXPECT_EQ(parsed.hasFlags, row.flags >= 0);
        if (row.flags >= 0) {
            EXPECT_EQ(parsed.flags, row.flags);
        }
    }
    // The table has no column for the placement, so its last row is parsed again here. The value
    // "-1,-2,-3" starts with a minus and must still be read as the offset, not as a flag word.
    const Parsed placed = Parse({"a.ase", "--offset", "-1,-2,-3", "--scale=2"});
    EXPECT_EQ(placed.options.placement.scale, 2);
    EXPECT_EQ(placed.options.placement.offsetY, -2);
}

// Each test gets a fresh fixture and so its own folder, which Put fills with scenes. Inputs turns
// a plan into text that doesn't depend on where that folder lies.
class BatchFiles : public ::testing::Test {
protected:
    void Put(const std::string& name, const std::string& from = kScene)
    {
        // The copy doesn't create missing folders, so they come first. It also throws if the name
        // is already there, so a test can put each name once.
        fs::create_directories(fs::path(dir / name).parent_path());
        fs::copy_file(from, dir / name);
    }

    std::vector<std::string> Inputs(const std::vector<BatchFile>& files)
    {
        std::vector<std::string> names;
        // Gives entries such as "maps/b.ase > maps/b.t3d", with forward slashes on every system.
        for (const BatchFile& file : files)
            names.push_back(fs::relative(file.asePath, dir.path()).generic_string() + " > " +
                            fs::relative(file.t3dPath, dir.path()).generic_string());
        return names;
    }

    TempDir dir;
};

TEST_F(BatchFiles, FoldersGiveTheirAseFilesInAnyCase)
{
    for (const char* name : {"maps/b.ase", "maps/A.ASE", "maps/c.Ase", "maps/notes.txt", "maps/sub/d.ase",
                             "maps/sub/deeper/e.ASE", "x.v1.ase"})
        Put(name);
    fs::create_directory(dir / "maps/folder.ase"); // a folder is no file, whatever its name
    struct Row {
        bool recursive;
        std::string outDir;
        std::vector<std::string> expected;
    };
    // With an output folder the source's own folder is dropped: maps/b.ase goes to out/b.t3d, not
    // out/maps/b.t3d. The target of x.v1.ase is x.t3d, so "v1" is lost as well.
    const Row rows[] = {
        {false,
         "",
         {"maps/A.ASE > maps/A.t3d", "maps/b.ase > maps/b.t3d", "maps/c.Ase > maps/c.t3d", "x.v1.ase > x.t3d"}},
        {true,
         "",
         {"maps/A.ASE > maps/A.t3d", "maps/b.ase > maps/b.t3d", "maps/c.Ase > maps/c.t3d",
          "maps/sub/d.ase > maps/sub/d.t3d", "maps/sub/deeper/e.ASE > maps/sub/deeper/e.t3d", "x.v1.ase > x.t3d"}},
        {false,
         dir / "out",
         {"maps/A.ASE > out/A.t3d", "maps/b.ase > out/b.t3d", "maps/c.Ase > out/c.t3d", "x.v1.ase > out/x.t3d"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.outDir + (row.recursive ? " recursive" : ""));
        std::vector<BatchFile> files;
        std::string why;
        // A file named twice, once through its folder, is converted once.
        ASSERT_TRUE(PlanBatch({dir / "maps", dir / "x.v1.ase", dir / "maps/./b.ase"}, row.recursive, row.outDir, "",
                              files, why))
            << why;
        // Comparing vectors also fixes the order and catches duplicates: maps/b.ase and
        // maps/./b.ase are spelled differently but must give one entry.
        EXPECT_EQ(Inputs(files), row.expected);
    }
}

// One conflict refuses the plan as a whole, and the reason names the files concerned. What an
// existing target holds matters, not just its name: a T3D name over an ASE scene or over plain
// notes is not overwritten.
TEST_F(BatchFiles, TwoFilesForOneTargetOrAnInputAsTargetWriteNothing)
{
    Put("a.v1.ase");
    Put("a.v2.ase");
    Put("maps/a.ase");
    Put("b.ase");
    Put("b.t3d"); // an ASE scene under a T3D name
    Put("c.ase");
    Put("pictures/c.svg"); // an ASE scene under a picture's name
    Put("d.ase");
    WriteBytes(dir / "d.t3d", "my notes\n");
    Put("e.ase");
    fs::create_directories(dir.path() / "shown");
    WriteBytes(dir / "shown/e.svg", "my notes\n");
    struct Row {
        std::vector<std::string> paths;
        std::string outDir;
        // The reason contains full paths into the temporary folder, so it is matched in pieces
        // that leave out the changing parts.
        std::vector<std::string> words;
        std::string pictureDir = {};
    };
    // In the second row only the output folder makes the targets meet: maps/a.ase and a.v1.ase
    // would otherwise go to maps/a.t3d and a.t3d, but both become out/a.t3d.
    const Row rows[] = {
        {{dir / "a.v1.ase", dir / "a.v2.ase"}, "", {"a.v1.ase\" and \"", "a.v2.ase\" would both write \"", "a.t3d\""}},
        {{dir / "maps", dir / "a.v1.ase"}, dir / "out", {"a.ase\" and \"", "a.v1.ase\" would both write"}},
        {{dir / "b.ase"}, "", {"b.ase\" would write \"", "b.t3d\", which is an ASE scene"}},
        {{dir / "b.ase", dir / "b.t3d"}, "", {"which is the input \"", "b.t3d\""}},
        {{dir / "b.t3d"}, "", {"which is the file itself"}},
        // maps/a.t3d and a.t3d differ; their pictures would not.
        {{dir / "maps", dir / "a.v1.ase"},
         "",
         {"a.ase\" and \"", "a.v1.ase\" would both write \"", (fs::path("shown") / "a.svg").string() + "\""},
         dir / "shown"},
        {{dir / "c.ase"}, "", {"c.ase\" would write \"", "c.svg\", which is an ASE scene"}, dir / "pictures"},
        {{dir / "d.ase"}, "", {"d.ase\" would write \"", "d.t3d\", which is not a T3D file"}},
        {{dir / "e.ase"}, "", {"e.svg\", which is not an SVG or PNG picture"}, dir / "shown"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.paths));
        std::vector<BatchFile> files;
        std::string why;
        EXPECT_FALSE(PlanBatch(row.paths, false, row.outDir, row.pictureDir, files, why));
        for (const std::string& word : row.words)
            EXPECT_NE(why.find(word), std::string::npos) << word << " in " << why;
    }
}

// Runs the same four files with different numbers of jobs and compares each result with a single
// conversion made beforehand. One refused file must neither stop the others nor change their
// bytes, yet it must show in the status.
TEST_F(BatchFiles, AFailingFileAmongGoodOnesGivesItsStatusAndLeavesTheOthersConverted)
{
    Put("good1.ase");
    Put("good2.ase");
    Put("good3.ase");
    WriteBytes(dir / "bad.ase", "*3dsmax_asciiexport\n");
    // What a single conversion of each writes (the brush takes the file's name).
    std::map<std::string, std::string> expected;
    // The three scenes are equal copies, but the brush name differs, so a result written to the
    // wrong file would show up in the comparison.
    for (const char* good : {"good1", "good2", "good3"}) {
        FileConversion single;
        single.asePath = dir / (std::string(good) + ".ase");
        single.t3dPath = dir / "single.t3d";
        ASSERT_EQ(ConvertFile(single, true).status, 0);
        expected[good] = ReadBytes(dir / "single.t3d");
        fs::remove(dir / "single.t3d");
    }

    struct Row {
        unsigned jobs;
        bool progress;
        bool unwritable; // good3's T3D path is a folder
        int status;
        const char* count;
    };
    // The counts add up to the four files. In the last row good3 is converted but can't be
    // written, so its warning drops out and 3 becomes 2; the status is 4 although a refused file
    // alone gives 3.
    const Row rows[] = {
        // Each good file is an open sheet: one warning each.
        {1, false, false, 3, "4 files: 3 converted, 1 refused, 3 warnings\n"},
        {4, true, false, 3, "4 files: 3 converted, 1 refused, 3 warnings\n"},
        {3, false, true, 4, "4 files: 2 converted, 1 refused, 1 not written, 2 warnings\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.jobs);
        // The folder in the way doesn't refuse the plan; the failure comes in the run. Nothing
        // removes it afterwards, so this row has to stay last.
        if (row.unwritable)
            fs::create_directory(dir / "good3.t3d");
        std::vector<BatchFile> files;
        std::string why;
        ASSERT_TRUE(PlanBatch({dir.path().string()}, false, "", "", files, why)) << why;
        BatchSettings settings;
        settings.jobs = row.jobs;
        settings.progress = row.progress;
        // Sets nothing but the two paths, as the single conversions above do, so that the bytes
        // can be compared.
        settings.conversionFor = [](const BatchFile& file) {
            FileConversion job;
            job.asePath = file.asePath;
            job.t3dPath = file.t3dPath;
            return job;
        };
        std::ostringstream diagnostics, output;
        EXPECT_EQ(RunBatch(files, settings, &diagnostics, &output), row.status);
        EXPECT_EQ(output.str(), row.count);
        std::string said = diagnostics.str();
        if (row.progress) {
            for (const char* step : {"[1/4] ", "[2/4] ", "[3/4] ", "[4/4] "})
                EXPECT_NE(said.find(std::string("\r") + step), std::string::npos) << step;
            // The last carriage return ends the progress display. Before it only the characters of
            // the counters, the file names and blanks may appear, so a message mixed in would be
            // caught by a letter such as "n" or "t".
            const std::size_t cleared = said.rfind('\r');
            ASSERT_NE(cleared, std::string::npos);
            EXPECT_EQ(said.substr(0, cleared).find_first_not_of(" \r[]/0123456789abdgo.se", 0), std::string::npos)
                << "only progress before the end";
            // With the progress cut off, the checks below hold for rows with and without it.
            said = said.substr(cleared + 1);
        } else {
            EXPECT_EQ(said.find('\r'), std::string::npos);
        }
        std::string lines = "polyquill: " + (dir / "bad.ase") + ": not an ASE text";
        EXPECT_NE(said.find(lines), std::string::npos) << said;
        // One line per file: three warnings and a refusal, or in the last row two warnings, a
        // refusal and the file that could not be written.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 4) << said;
        EXPECT_EQ(CountOf(said, ": the brush is not a closed solid: "), row.unwritable ? 2u : 3u) << said;
        for (const char* good : {"good1", "good2", "good3"}) {
            if (row.unwritable && std::string(good) == "good3")
                continue;
            // Compared inside EXPECT_TRUE, so a mismatch prints the file's name instead of two
            // whole T3D texts.
            EXPECT_TRUE(ReadBytes(dir / (std::string(good) + ".t3d")) == expected[good]) << good;
            // Without this a file left by an earlier row could pass for the output of the next
            // one.
            fs::remove(dir / (std::string(good) + ".t3d"));
        }
    }
}

// All these files hold the same ASE scene, so only the extension can decide which ones the folder
// gives.
TEST_F(BatchFiles, AFolderGivesEveryKindOfSceneThisBuildReadsButNoCompanionFile)
{
    // Each base name occurs once, because a.obj and a.ase would both claim a.t3d and the plan
    // would be refused.
    std::vector<std::string> scenes = {"maps/a.obj", "maps/B.OBJ", "maps/c.ase"};
#ifndef _WIN32
    scenes.insert(scenes.end(), {"maps/d.fbx", "maps/e.gltf", "maps/f.glb", "maps/g.dae", "maps/h.ply", "maps/i.stl",
                                 "maps/j.3ds", "maps/k.off", "maps/l.x"});
#endif
    const std::vector<std::string> companions = {"maps/a.mtl",     "maps/e.bin",     "maps/brick.png",
                                                 "maps/brick.bmp", "maps/brick.tga", "maps/notes.txt",
                                                 "maps/f.json",    "maps/z.t3d",     "maps/z.svg"};
    for (const std::string& name : scenes)
        Put(name.c_str());
    for (const std::string& name : companions)
        Put(name.c_str());
    std::vector<BatchFile> files;
    std::string why;
    ASSERT_TRUE(PlanBatch({dir / "maps"}, false, "", "", files, why)) << why;
    std::vector<std::string> expected;
    // Cutting at the last dot is enough here, as no name has a second one: "maps/B.OBJ" expects
    // "maps/B.t3d".
    for (const std::string& name : scenes)
        expected.push_back(name + " > " + name.substr(0, name.rfind('.')) + ".t3d");
    // Both lists are sorted, so this test checks which files are taken and not their order.
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> planned = Inputs(files);
    std::sort(planned.begin(), planned.end());
    EXPECT_EQ(planned, expected);
}
