#include "conversion/ConvertCommand.h"

#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Plays the main dialog and its dialogs; logs every call in order.
class FakeHost final : public ConvertHost {
public:
    ASE scene;
    int loadResult = 0;
    int writeResult = 0;
    std::deque<TEXTURESIZE> answers;
    std::vector<std::string> log;
    std::vector<TEXTURESIZE> written;
    PolyFlags writtenFlags = 0;
    bool writtenDerive = false;
    std::string writtenPath;
    ConversionResults results;

    void SetBusyCursor(bool busy) override { log.push_back(busy ? "busy" : "normal"); }
    int Load(ASE& target, const std::string& path) override
    {
        log.push_back("load " + path);
        target = scene;
        return loadResult;
    }
    void WarnRefused(const char* text, const char* caption) override
    {
        log.push_back(std::string("warn ") + caption + ": " + text);
    }
    TEXTURESIZE AskTextureSize(const std::string& title) override
    {
        log.push_back("ask " + title);
        TEXTURESIZE size = answers.front();
        answers.pop_front();
        return size;
    }
    int Write(const ASE&, const std::string& path, const std::vector<TEXTURESIZE>& sizes, PolyFlags flags,
              bool derive) override
    {
        log.push_back("write");
        written = sizes;
        writtenFlags = flags;
        writtenDerive = derive;
        writtenPath = path;
        return writeResult;
    }
    void ReportWriteFailure(const char* text, const char* caption) override
    {
        log.push_back(std::string("fail ") + caption + ": " + text);
    }
    void ShowResults(const ConversionResults& shown) override
    {
        log.push_back("results");
        results = shown;
    }
    void ResetControls() override { log.push_back("reset"); }
};

ASE::MATERIAL Material(const char* bitmap, bool textured = true)
{
    ASE::MATERIAL material;
    material.bitmap = bitmap;
    if (textured)
        material.flags = ASE::MAT_MAP_DIFFUSE | ASE::MAT_BITMAP;
    return material;
}

ConvertJob Job()
{
    ConvertJob job;
    job.asePathName = "/maps/room.ase";
    job.t3dPathName = "/out/room.t3d";
    job.t3dFileName = "room.t3d";
    return job;
}

std::vector<std::pair<int, int>> Pairs(const std::vector<TEXTURESIZE>& sizes)
{
    std::vector<std::pair<int, int>> pairs;
    for (const TEXTURESIZE& size : sizes)
        pairs.emplace_back(size.width, size.height);
    return pairs;
}

TEST(ConvertCommand, RefusedFileWarnsResetsAndWritesNothing)
{
    const std::string faces = "The ASE file contains at least one object that does not have\ntexture faces. "
                              "Aborting conversion.";
    const std::string normals = "The ASE file contains at least one object that does not have\nvalid mesh normals. "
                                "Aborting conversion.";
    const std::string notAse = "The file does not appear to be a valid ASE file.\nAborting conversion.";
    const struct {
        int result;
        std::string warning;
    } rows[] = {
        {4, "Invalid ASE file: " + faces},      {6, "Invalid ASE file: " + normals},
        {11, "Invalid ASE file: " + notAse},    {1, "ASE Read Error: Anonynous error."},
        {7, "ASE Read Error: Anonynous error."}, {8, "ASE Read Error: Anonynous error."},
        {RESULT_FAILURE, "ASE Read Error: Anonynous error."}, {RESULT_PARSE_FAILURE, "ASE Read Error: Anonynous error."},
        {2, "ASE Read Error: Anonynous error."},
    };
    for (const auto& row : rows) {
        FakeHost host;
        host.loadResult = row.result;
        ConvertJob job = Job();
        job.resetFiles = false; // reset anyway
        RunConvertCommand(job, host);
        EXPECT_THAT(host.log, ElementsAre("busy", "load /maps/room.ase", "warn " + row.warning, "reset", "normal"))
            << row.result;
    }
}

TEST(ConvertCommand, PromptsOncePerNewBitmapInMaterialOrderBeforeWriting)
{
    FakeHost host;
    host.scene.materials = {Material("wall.bmp"), Material("NO_BITMAP", false), Material("wall.bmp"),
                            Material("floor.tga")};
    host.answers = {{64, 128}, {512, 32}};
    ConvertJob job = Job();
    job.promptForSize = true;
    RunConvertCommand(job, host);
    EXPECT_THAT(host.log,
                ElementsAre("busy", "load /maps/room.ase", "ask wall.pcx", "ask floor.pcx", "write", "results", "normal"));
    EXPECT_THAT(Pairs(host.written), ElementsAre(std::pair{64, 128}, std::pair{256, 256}, std::pair{64, 128},
                                                 std::pair{512, 32}));
}

TEST(ConvertCommand, BitmapsAreComparedWholeAndCaseSensitive)
{
    const struct {
        const char* first;
        const char* second;
        std::vector<std::string> prompts;
    } rows[] = {
        {"Wall.bmp", "wall.bmp", {"ask Wall.pcx", "ask wall.pcx"}},
        {"wall.bmp", "wall.tga", {"ask wall.pcx", "ask wall.pcx"}},
        {"brick.wall.bmp", "brick.wall.bmp", {"ask brick.pcx"}},
        {".bmp", "x", {"ask .pcx", "ask x.pcx"}},
    };
    for (const auto& row : rows) {
        FakeHost host;
        host.scene.materials = {Material(row.first), Material(row.second)};
        host.answers = {{40, 40}, {50, 50}};
        ConvertJob job = Job();
        job.promptForSize = true;
        SettleTextureSizes(host.scene, job, host);
        EXPECT_EQ(host.log, row.prompts) << row.first << " " << row.second;
    }
}

// The caption and the results show each name as the document holds it.
TEST(ConvertCommand, NamesWithControlBytesAreShownAsWritten)
{
    FakeHost host;
    host.scene.name = "ro\r\nom.ase";
    host.scene.materials = {Material("wa\nll.bmp"), Material("wa\rll.bmp")};
    host.answers = {{64, 64}, {128, 128}};
    ConvertJob job = Job();
    job.promptForSize = true;
    RunConvertCommand(job, host);
    EXPECT_THAT(host.log, ElementsAre("busy", "load /maps/room.ase", "ask wa_ll.pcx", "ask wa_ll.pcx", "write",
                                      "results", "normal"));
    EXPECT_EQ(host.results.brushName, "ro__om");
}

TEST(ConvertCommand, TexturedNoBitmapWithoutTwinGetsTheDefaultSizeUnasked)
{
    FakeHost host;
    host.scene.materials = {Material("NO_BITMAP"), Material("a.bmp"), Material("NO_BITMAP")};
    host.answers = {{100, 200}};
    ConvertJob job = Job();
    job.promptForSize = true;
    const std::vector<TEXTURESIZE> sizes = SettleTextureSizes(host.scene, job, host);
    EXPECT_THAT(host.log, ElementsAre("ask a.pcx"));
    EXPECT_THAT(Pairs(sizes), ElementsAre(std::pair{256, 256}, std::pair{100, 200}, std::pair{256, 256}));
}

TEST(ConvertCommand, WithoutPromptingEveryMaterialGetsTheSettingsSize)
{
    FakeHost host;
    host.scene.materials = {Material("a.bmp"), Material("b.bmp", false)};
    ConvertJob job = Job();
    job.textureWidth = 512;
    job.textureHeight = 128;
    RunConvertCommand(job, host);
    EXPECT_THAT(Pairs(host.written), ElementsAre(std::pair{512, 128}, std::pair{512, 128}));
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "ask a.pcx"), 0);

    FakeHost none; // prompting, but nothing textured
    none.scene.materials = {Material("a.bmp", false)};
    job.promptForSize = true;
    RunConvertCommand(job, none);
    EXPECT_THAT(Pairs(none.written), ElementsAre(std::pair{256, 256}));
    EXPECT_EQ(none.log.size(), 5u) << "no prompt";
}

TEST(ConvertCommand, WriteFailureShowsConversionErrorAndResetsOnlyWhenAsked)
{
    for (int result : {int{RESULT_CANNOT_CREATE}, int{RESULT_FAILURE}, 3}) {
        for (bool reset : {false, true}) {
            FakeHost host;
            host.writeResult = result;
            ConvertJob job = Job();
            job.resetFiles = reset;
            RunConvertCommand(job, host);
            std::vector<std::string> expected = {"busy", "load /maps/room.ase", "write",
                                                 "fail Conversion Error: Unable to perform conversion. The ASE file "
                                                 "may not contain the required data."};
            if (reset)
                expected.push_back("reset");
            expected.push_back("normal");
            EXPECT_EQ(host.log, expected) << result << " " << reset;
        }
    }
}

TEST(ConvertCommand, SuccessShowsTheResultsOfTheWrittenScene)
{
    FakeHost host;
    host.scene.name = "room.ase";
    host.scene.materials = {Material("a.bmp"), Material("b.bmp", false), Material("c.bmp", false)};
    host.scene.objects.resize(2);
    host.scene.objects[0].mesh.numFaces = 12;
    host.scene.objects[1].mesh.numFaces = 1;
    host.scene.skippedObjects = 1;
    ConvertJob job = Job();
    job.polyFlags = 0x47;
    job.useCustomFlags = true;
    job.resetFiles = true;
    RunConvertCommand(job, host);
    EXPECT_THAT(host.log, ElementsAre("busy", "load /maps/room.ase", "write", "results", "reset", "normal"));
    EXPECT_EQ(host.writtenPath, "/out/room.t3d");
    EXPECT_EQ(host.writtenFlags, 0x47u);
    EXPECT_FALSE(host.writtenDerive);
    EXPECT_EQ(host.results.fileName, "room.t3d");
    EXPECT_EQ(host.results.brushName, "room");
    EXPECT_EQ(host.results.polygons, 13);
    EXPECT_EQ(host.results.textures, 3);
    EXPECT_EQ(host.results.warnings, 1);

    FakeHost derived;
    job.useCustomFlags = false;
    job.resetFiles = false;
    RunConvertCommand(job, derived);
    EXPECT_TRUE(derived.writtenDerive);
    EXPECT_EQ(derived.log.back(), "normal");
    EXPECT_EQ(std::count(derived.log.begin(), derived.log.end(), "reset"), 0);
}

TEST(ConvertCommand, TargetThatIsAScene)
{
    TempDir dir;
    WriteBytes(dir / "room.ase", "*3DSMAX_ASCIIEXPORT\t200\n");
    fs::create_directory(dir.path() / "folder");
    const struct {
        const char* name;
        const char* bytes; // nullptr: left as it is
        bool scene;
    } rows[] = {
        {"room.ase", nullptr, true},
        {"./room.ase", nullptr, true},
        {"other.ase", "*3DSMAX_ASCIIEXPORT\t200\r\n*COMMENT \"x\"\r\n", true},
        {"other.t3d", " \r\n\t*3DSMAX_ASCIIEXPORT", true},
        {"other.t3d", "*3dsmax_asciiexport 200\n", false},
        {"other.t3d", "*3DSMAX_ASCIIEXPORT200\n", false},
        {"other.t3d", "Begin Brush Name=room\r\n", false},
        {"other.t3d", "", false},
        {"missing.t3d", nullptr, false},
        {"folder", nullptr, false},
    };
    for (const auto& row : rows) {
        if (row.bytes != nullptr)
            WriteBytes(dir / row.name, row.bytes);
        EXPECT_EQ(WouldOverwriteScene(dir / "room.ase", dir / row.name), row.scene)
            << row.name << " " << (row.bytes != nullptr ? row.bytes : "");
    }
}

TEST(ConvertCommand, SceneAsTargetWarnsAndDoesNothingElse)
{
    TempDir dir;
    WriteBytes(dir / "other.ase", "*3DSMAX_ASCIIEXPORT\t200\n");
    for (bool reset : {false, true}) {
        FakeHost host;
        ConvertJob job = Job();
        job.t3dPathName = dir / "other.ase";
        job.resetFiles = reset;
        RunConvertCommand(job, host);
        EXPECT_THAT(host.log, ElementsAre("warn Invalid T3D file: The T3D file is an ASE file, which the conversion "
                                          "would\noverwrite. Aborting conversion."));
    }
}

} // namespace
