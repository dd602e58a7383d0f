/*
 * Feeds the converter's command-line parser lists of words written in tables and checks what the
 * parsed object answers. ParseInto puts a program name before the words and hands them over as
 * main would; Parse goes through it and returns a copy of the basic answers for the tests of the
 * plain grammar. The tests of options and messages keep the parser object itself, because they
 * also read its options and the reason of a rejected line. Rows under _WIN32 hold what differs
 * between the builds, such as the slash as a marker.
 */
#include "ase/Results.h"
#include "conversion/CConverterCommandLine.h"
#include "conversion/ConvertFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Parse fills this by position, so the fields must keep the order of its return list: two
// neighbours of the same type, such as ase and t3d, would swap without a compile error.
struct Parsed {
    bool hasParams, valid, uninstall;
    std::string ase, t3d;
    bool hasFlags;
    int flags;
};

// The pointers in argv point into the strings of args, so args must outlive the call. Word 0 is
// the program name, which is why the rows below hold only what a user types after it.
void ParseInto(CConverterCommandLine& cmd, const std::vector<std::string>& args)
{
    std::vector<const char*> argv{"polyquill"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    // An empty args gives a count of 1. No null pointer follows the last word, so the parser has
    // to stop by the count.
    ParseCommandLine(cmd, static_cast<int>(argv.size()), argv.data());
}

Parsed Parse(std::vector<std::string> args)
{
    CConverterCommandLine cmd;
    ParseInto(cmd, args);
    // The parser object ends with this function; the strings of the result are copies and stay
    // valid.
    return {cmd.HasParams(),  cmd.IsValid(),      cmd.IsUninstall(), cmd.GetASEPath(),
            cmd.GetT3DPath(), cmd.HasPolyFlags(), cmd.GetPolyFlags()};
}

// Has no column for HasParams, since each row gives at least one word and the loop expects true
// throughout.
struct Row {
    std::vector<std::string> args;
    bool valid, uninstall;
    const char* t3d;
    bool hasFlags;
    int flags;
};

} // namespace

TEST(CommandLine, NoParameters)
{
    // A bare call is no error: the line is valid, and HasParams alone tells it from a real one.
    Parsed p = Parse({});
    EXPECT_FALSE(p.hasParams);
    EXPECT_TRUE(p.valid);
    EXPECT_FALSE(p.uninstall);
}

TEST(CommandLine, Grammar)
{
    // One marker character is taken off the flag word and the rest is read as a decimal number:
    // "-64" gives 64, "--64" gives -64, and "-0x40" stops at the x and gives 0. Leading blanks and
    // trailing letters do no harm ("- 7z" is 7), and a number too large stops at the limit of int.
    // The two paths may not be equal, but the comparison minds case, so SCENE.ASE passes.
    // UNINSTALL counts in capitals only, and then stands in the place of the ASE path, hence
    // UNINSTALL.t3d.
    const Row rows[] = {
        {{"scene.ase"}, true, false, "scene.t3d", false, 0},
        {{"scene.ase", "out.t3d"}, true, false, "out.t3d", false, 0},
        {{"scene.ase", "out.t3d", "-64"}, true, false, "out.t3d", true, 64},
        {{"scene.ase", "out.t3d", "-0x40"}, true, false, "out.t3d", true, 0},
        {{"scene.ase", "out.t3d", "--64"}, true, false, "out.t3d", true, -64},
        {{"scene.ase", "out.t3d", "- 7z"}, true, false, "out.t3d", true, 7},
        {{"scene.ase", "out.t3d", "-99999999999"}, true, false, "out.t3d", true, INT_MAX},
        {{"scene.ase", "out.t3d", "--99999999999"}, true, false, "out.t3d", true, INT_MIN},
        {{"scene.ase", "out.t3d", "64"}, false, false, "out.t3d", false, 64},
        {{"scene.ase", "scene.ase"}, false, false, "scene.ase", false, 0},
        {{"scene.ase", "SCENE.ASE"}, true, false, "SCENE.ASE", false, 0},
        {{"scene.ase", "-out.t3d"}, false, false, "out.t3d", false, 0},
        {{"a", "b", "-1", "d"}, false, false, "b", false, 1},
        {{"-help"}, false, false, "", false, 0},
        {{"-?"}, false, false, "", false, 0},
        {{"-UNINSTALL"}, true, true, "UNINSTALL.t3d", false, 0},
        {{"-uninstall"}, false, false, "", false, 0},
        {{"-Uninstall"}, false, false, "", false, 0},
        {{"-UNINSTALL", "x"}, true, true, "x", false, 0},
        {{"-UNINSTALL", "x", "-5"}, true, true, "x", true, 5},
        {{"-UNINSTALL", "-5"}, false, true, "5", false, 0},
#ifdef _WIN32
        {{"scene.ase", "out.t3d", "/64"}, true, false, "out.t3d", true, 64},
        {{"/UNINSTALL"}, true, true, "UNINSTALL.t3d", false, 0},
        {{"/UNINSTALL", "x"}, true, true, "x", false, 0},
        {{"/help"}, false, false, "", false, 0},
#else
        {{"/home/me/scene.ase"}, true, false, "/home/me/scene.t3d", false, 0},
#endif
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        Parsed p = Parse(row.args);
        EXPECT_TRUE(p.hasParams);
        // The remaining columns are compared for rejected lines too, so they pin what the parser
        // had stored by then: "64" without a marker is invalid and sets no flag word, yet leaves
        // 64 in the flags.
        EXPECT_EQ(p.valid, row.valid);
        EXPECT_EQ(p.uninstall, row.uninstall);
        EXPECT_EQ(p.t3d, row.t3d);
        EXPECT_EQ(p.hasFlags, row.hasFlags);
        EXPECT_EQ(p.flags, row.flags);
    }
}

TEST(CommandLine, DerivedPathKeepsTheFolderWhole)
{
    // The name is cut at its first dot, so "a.b.ase" becomes "a.t3d", but only dots behind the
    // last separator count: "my.maps" and ".." stay whole. Both slashes separate folders in every
    // build, as these rows stand under no platform check.
    const std::pair<const char*, const char*> rows[] = {
        {"scene.ase", "scene.t3d"},
        {"scene", "scene.t3d"},
        {"a.b.ase", "a.t3d"},
        {"C:\\maps\\scene.ase", "C:\\maps\\scene.t3d"},
        {"C:\\my.maps\\scene.ase", "C:\\my.maps\\scene.t3d"},
        {"..\\scene.ase", "..\\scene.t3d"},
        {"../scene.ase", "../scene.t3d"},
        {"/home/me.v2/scene.ase", "/home/me.v2/scene.t3d"},
        {".ase", ".t3d"},
        {"", ".t3d"},
    };
    for (const auto& [ase, t3d] : rows)
        EXPECT_EQ(DerivedT3DPath(ase), t3d) << ase;
}

TEST(CommandLine, NamedOptionsStandAnywhereAndLeaveTheRestItsGrammar)
{
    struct OptionRow {
        std::vector<std::string> args;
        bool valid, verbose, help;
        const char* t3d;
        bool hasFlags;
        int flags;
        const char* reason; // start of the reason of an invalid line
        bool usage;
    };
    // Options are taken out wherever they stand, and the words left over keep their places:
    // without -v, the second row is an ASE path, a T3D path and the flag word --64. Two dashes
    // before a letter make an option name, before a digit or an underscore a flag word, so "--_1"
    // is valid and gives 0. Option names mind case, the .svg ending does not. The usage line is
    // held back just for the unknown options, whose reason already points to --help.
    const OptionRow rows[] = {
        {{"--verbose", "scene.ase"}, true, true, false, "scene.t3d", false, 0, "", true},
        {{"scene.ase", "-v", "out.t3d", "--64"}, true, true, false, "out.t3d", true, -64, "", true},
        {{"scene.ase", "out.t3d", "--help", "-64"}, true, false, true, "out.t3d", true, 64, "", true},
        {{"scene.ase", "--v"}, false, false, false, "", false, 0, "unknown option --v ", false},
        {{"--Verbose", "scene.ase"}, false, false, false, "", false, 0, "unknown option --Verbose ", false},
        {{"scene.ase", "--verbose=yes"}, false, false, false, "", false, 0, "--verbose takes no value", true},
        {{"scene.ase", "--"}, false, false, false, "", false, 0, "\"--\": a flag word must come", true},
        {{"scene.ase", "out.t3d", "--_1"}, true, false, false, "out.t3d", true, 0, "", true},
        {{"--preview", "p.svg", "scene.ase", "out.t3d"}, true, false, false, "out.t3d", false, 0, "", true},
        {{"scene.ase", "--preview=P.SVG"}, true, false, false, "scene.t3d", false, 0, "", true},
        {{"scene.ase", "--preview", "p.gif"}, false, false, false, "", false, 0, "--preview: the picture's name", true},
    };
    for (const OptionRow& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        CConverterCommandLine cmd;
        ParseInto(cmd, row.args);
        EXPECT_EQ(cmd.IsValid(), row.valid);
        // Checked on rejected lines as well: "--verbose=yes" must not switch verbose on.
        EXPECT_EQ(cmd.GetOptions().verbose, row.verbose);
        EXPECT_EQ(cmd.GetOptions().help, row.help);
        // rfind with position 0 can match at the start only, which makes this a test for a prefix;
        // a failure prints the whole reason.
        EXPECT_EQ(cmd.GetInvalidReason().rfind(row.reason, 0), 0u) << cmd.GetInvalidReason();
        EXPECT_EQ(cmd.ShowsUsage(), row.usage);
        // In a rejected row the path and flag columns are mere fillers, so they are compared for
        // valid lines alone.
        if (row.valid) {
            EXPECT_EQ(cmd.GetT3DPath(), row.t3d);
            EXPECT_EQ(cmd.HasPolyFlags(), row.hasFlags);
            EXPECT_EQ(cmd.GetPolyFlags(), row.flags);
        }
    }
}

TEST(CommandLine, ValueOptionsStoreWhatTheyAreGiven)
{
    struct ValueRow {
        std::vector<std::string> args;
        const char* reason; // start of the reason of an invalid line; empty: valid
        TEXTURESIZE size;
        std::vector<std::string> folders;
        bool yUp;
    };
    // A rejected value leaves the default standing, 256 x 256 or Y up. Repeated --textures add up
    // in the order typed, giving {"a", "b b"}, and "1X2" and "Y" show that case is ignored in
    // values. "--textures=" has a value that is empty while "--up" at the end has none, so their
    // reasons differ.
    const ValueRow rows[] = {
        {{"scene.ase"}, "", {256, 256}, {}, true},
        {{"scene.ase", "--texture-size", "64x32"}, "", {64, 32}, {}, true},
        {{"--textures=a", "scene.ase", "--textures", "b b", "--texture-size=1X2"}, "", {1, 2}, {"a", "b b"}, true},
        {{"scene.ase", "--up", "z"}, "", {256, 256}, {}, false},
        {{"--up=Y", "scene.ase"}, "", {256, 256}, {}, true},
        {{"scene.ase", "--up", "x"}, "--up: \"x\" is not an axis", {256, 256}, {}, true},
        {{"scene.ase", "--texture-size", "64"}, "--texture-size: \"64\" is not a size", {256, 256}, {}, true},
        {{"scene.ase", "--textures="}, "--textures: needs a folder", {256, 256}, {}, true},
        {{"scene.ase", "--up"}, "--up needs a value: --up y|z", {256, 256}, {}, true},
    };
    for (const ValueRow& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        CConverterCommandLine cmd;
        ParseInto(cmd, row.args);
        EXPECT_EQ(cmd.IsValid(), *row.reason == '\0');
        EXPECT_EQ(cmd.GetInvalidReason().rfind(row.reason, 0), 0u) << cmd.GetInvalidReason();
        const CommandLineOptions& options = cmd.GetOptions();
        EXPECT_EQ(options.textures.size.width, row.size.width);
        EXPECT_EQ(options.textures.size.height, row.size.height);
        EXPECT_EQ(options.textures.folders, row.folders);
        // No option of its own sets readFiles: it must be on exactly when a folder was given.
        EXPECT_EQ(options.textures.readFiles, !row.folders.empty());
        EXPECT_EQ(options.yUp, row.yUp);
    }
}

TEST(CommandLine, MergeTakesItsCornerLimitIntoEveryFilesConversion)
{
    struct MergeRow {
        std::vector<std::string> args;
        const char* reason; // start of the reason of an invalid line; empty: valid
        int mergeCorners;   // of the file's conversion
    };
    // --merge alone brings a limit of 16, and without it the conversion gets 0. The range includes
    // both ends: 3 and 32 pass, 2 and 33 fail. Unlike a flag word, "8x" is refused rather than
    // read as 8. --max-corners may stand before --merge, so whether the two belong together can be
    // judged only after the whole line is read.
    const MergeRow rows[] = {
        {{"scene.ase"}, "", 0},
        {{"scene.ase", "--merge"}, "", 16},
        {{"--merge", "scene.ase", "--max-corners", "32"}, "", 32},
        {{"--max-corners=3", "--merge", "scene.ase"}, "", 3},
        {{"--batch", "--merge", "--max-corners", "8", "maps"}, "", 8},
        {{"scene.ase", "--merge", "--max-corners", "2"},
         "--max-corners: the most corners of a polygon must be 3 to 32",
         0},
        {{"scene.ase", "--merge", "--max-corners", "33"}, "--max-corners: the most corners", 0},
        {{"scene.ase", "--merge", "--max-corners", "8x"}, "--max-corners: the most corners", 0},
        {{"scene.ase", "--merge", "--max-corners="}, "--max-corners: the most corners", 0},
        {{"scene.ase", "--max-corners", "8"}, "--max-corners belongs to --merge", 0},
        {{"--batch", "--max-corners", "8", "maps"}, "--max-corners belongs to --merge", 0},
        {{"scene.ase", "--merge=1"}, "--merge takes no value", 0},
    };
    for (const MergeRow& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        CConverterCommandLine cmd;
        ParseInto(cmd, row.args);
        EXPECT_EQ(cmd.IsValid(), *row.reason == '\0');
        EXPECT_EQ(cmd.GetInvalidReason().rfind(row.reason, 0), 0u) << cmd.GetInvalidReason();
        if (cmd.IsValid()) {
            // The paths are fixed and have nothing to do with the row; the limit has to come from
            // cmd, for a --batch line too.
            EXPECT_EQ(FileConversionFor(cmd, "a.ase", "a.t3d").mergeCorners, row.mergeCorners);
        }
    }
}

TEST(CommandLine, EveryOptionOfTheTableIsInTheHelp)
{
    const std::string help = CommandLineHelp();
    // Walks the parser's own table, so an option added there without its line in the help fails
    // here.
    for (const CommandLineOption& option : CommandLineOptionTable()) {
        EXPECT_NE(help.find("--" + std::string(option.name)), std::string::npos) << option.name;
        // The help text must appear unbroken, so CommandLineHelp may not wrap or indent inside it.
        EXPECT_NE(help.find(option.help), std::string::npos) << option.name;
    }
    for (const ResultMeaning& result : kResultMeanings)
        EXPECT_NE(help.find(result.meaning), std::string::npos) << result.value;
}

// Each build's hints name the program a user of it types, and the place
// that lists the flag names.
TEST(CommandLine, HintsNameTheProgramOfThisBuild)
{
#ifdef _WIN32
    const std::string program = "polyquill-cli";
    const std::string folder = "maps\\";
    const std::string flagNames = "README.txt lists the flag names";
    const std::string several = "; to convert several scenes: polyquill-cli --batch a.ase b.ase (or a folder), or "
                                "for %f in (*.ase) do polyquill-cli \"%f\" (in a .bat file %%f)";
    EXPECT_EQ(std::string(CommandLineUsage()),
              "usage: polyquill-cli scene.ase [out.t3d [/flags]] | polyquill-cli /UNINSTALL | polyquill-cli --help");
#else
    const std::string program = "polyquill";
    const std::string folder = "maps/";
    const std::string flagNames = "polyquill(1) lists the flag names";
    // The hint about several scenes belongs to the Windows build; with nothing to add here, the
    // last row below serves both builds.
    const std::string several;
    EXPECT_EQ(std::string(CommandLineUsage()),
              "usage: polyquill scene.ase [out.t3d [-flags]] | polyquill -UNINSTALL | polyquill --help");
#endif
    const struct {
        std::vector<std::string> args;
        std::string reason;
    } rows[] = {
        {{"scene.ase", "--frobnicate"}, "unknown option --frobnicate (" + program + " --help lists the options)"},
        {{"--batch"}, "--batch needs the files or folders to convert (" + program + " --batch " + folder + ")"},
        {{"scene.ase", "--jobs", "2"}, "--jobs belongs to --batch (" + program + " --batch --jobs ...)"},
        {{"a.ase", "b.t3d", "-1", "d.ase"},
         "\"d.ase\": too many parameters; give an ASE path, a T3D path and a flag word at most" + several},
    };
    for (const auto& row : rows) {
        CConverterCommandLine cmd;
        ParseInto(cmd, row.args);
        // Compares the whole reason, not its start as the tests above do, because the program name
        // and the hints stand at its end.
        EXPECT_EQ(cmd.GetInvalidReason(), row.reason) << testing::PrintToString(row.args);
    }
    const std::string help = CommandLineHelp();
    EXPECT_NE(help.find(flagNames), std::string::npos);
    EXPECT_NE(help.find("Many files at once: " + program + " --batch [options] PATH..."), std::string::npos);
    EXPECT_EQ(help.rfind(CommandLineUsage(), 0), 0u);
}

// The flag word is echoed with the marker typed before it.
TEST(CommandLine, FlagWordMarkerIsTheOneTyped)
{
    // For a named option the marker includes the blank after it, so that marker and text joined
    // give back what was typed: "--flags " and "0x40".
    const struct {
        std::vector<std::string> args;
        const char* marker;
    } rows[] = {
        {{"scene.ase", "out.t3d", "-0x40"}, "-"},
        {{"scene.ase", "out.t3d", "--flags", "0x40"}, "--flags "},
#ifdef _WIN32
        {{"scene.ase", "out.t3d", "/0x40"}, "/"},
#endif
    };
    for (const auto& row : rows) {
        CConverterCommandLine cmd;
        ParseInto(cmd, row.args);
        ASSERT_TRUE(cmd.IsValid()) << testing::PrintToString(row.args);
        EXPECT_STREQ(cmd.GetPolyFlagsMarker(), row.marker) << testing::PrintToString(row.args);
        // The text stays as typed, although a flag word of 0x40 is taken as the number 0.
        EXPECT_EQ(cmd.GetPolyFlagsText(), "0x40");
    }
}
