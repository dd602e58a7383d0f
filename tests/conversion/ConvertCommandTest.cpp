/*
 * Runs the convert command against a fake host instead of real dialogs, readers and writers, and
 * checks what it asked of that host. A test presets the host's scene, result codes and size
 * answers, fills a job, and calls RunConvertCommand, or SettleTextureSizes when only the sizing
 * step matters. The host's log then shows which steps ran and in what order, and its captured
 * fields show what reached the writer and the results dialog. Presets must be in place before the
 * call, because the host hands them out as it is called. Tests that depend on real files create
 * them in a temporary directory.
 */
#include "conversion/ConvertCommand.h"

#include "import/ImportScene.h"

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
    // Copied into the command's target by both Load and Import, so a test sets the scene once
    // whichever reader is chosen. It is handed over even when the result code reports a failure.
    ASE scene;
    int loadResult = 0;
    int importResult = IMPORT_READ;
    // One size per material, in material order, as an importer reports them; {0, 0} stands for a
    // material without an embedded image.
    std::vector<TEXTURESIZE> embedded;
    int writeResult = 0;
    // Consumed from the front, one per prompt. A test must queue at least as many as the prompts
    // it expects, since front() on an empty deque is undefined behaviour.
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
    int Import(ASE& target, const std::string& path, std::vector<TEXTURESIZE>& sizes, std::string& reason) override
    {
        // Only the file name is logged, so expectations need not contain the temporary directory.
        // Load logs the full path instead.
        log.push_back("import " + fs::path(path).filename().string());
        target = scene;
        sizes = embedded;
        // Filled in whatever the result, but expected in a message only when importResult is
        // IMPORT_REFUSED.
        reason = "OBJ: line 2: a face names vertex 9 of 3";
        return importResult;
    }
    void WarnRefused(const char* text, const char* caption) override
    {
        // Caption and text are joined into one entry, so a single string comparison covers both,
        // and the entry's place in the log covers the timing.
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
        // The arguments are kept in fields rather than in the entry, so tests about call order
        // need not spell them out.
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

// With textured false the flags keep their default, which lets a test give a material a bitmap
// name that must still not be prompted for.
ASE::MATERIAL Material(const char* bitmap, bool textured = true)
{
    ASE::MATERIAL material;
    material.bitmap = bitmap;
    if (textured)
        material.flags = ASE::MAT_MAP_DIFFUSE | ASE::MAT_BITMAP;
    return material;
}

// The paths need not exist, as the fake host never opens them. Tests change only the fields they
// are about.
ConvertJob Job()
{
    ConvertJob job;
    job.asePathName = "/maps/room.ase";
    job.t3dPathName = "/out/room.t3d";
    job.t3dFileName = "room.t3d";
    return job;
}

// Turns sizes into std::pair, which has the equality and printing that ElementsAre needs for
// matching and for readable failures.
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
    // Results 4, 6 and 11 each have a text of their own under one caption; the other codes,
    // negative or not, share a general message under another. A new code with its own text needs a
    // row here.
    const struct {
        int result;
        std::string warning;
    } rows[] = {
        {4, "Invalid ASE file: " + faces},
        {6, "Invalid ASE file: " + normals},
        {11, "Invalid ASE file: " + notAse},
        {1, "ASE Read Error: Anonynous error."},
        {7, "ASE Read Error: Anonynous error."},
        {8, "ASE Read Error: Anonynous error."},
        {RESULT_FAILURE, "ASE Read Error: Anonynous error."},
        {RESULT_PARSE_FAILURE, "ASE Read Error: Anonynous error."},
        {2, "ASE Read Error: Anonynous error."},
    };
    for (const auto& row : rows) {
        FakeHost host;
        host.loadResult = row.result;
        ConvertJob job = Job();
        job.resetFiles = false; // reset anyway
        RunConvertCommand(job, host);
        // The reset comes before the cursor returns to normal, and neither "write" nor "results"
        // may appear after a refusal.
        EXPECT_THAT(host.log, ElementsAre("busy", "load /maps/room.ase", "warn " + row.warning, "reset", "normal"))
            << row.result;
    }
}

TEST(ConvertCommand, PromptsOncePerNewBitmapInMaterialOrderBeforeWriting)
{
    FakeHost host;
    host.scene.materials = {Material("wall.bmp"), Material("NO_BITMAP", false), Material("wall.bmp"),
                            Material("floor.tga")};
    // Two answers serve four materials: wall.bmp takes 64 x 128 and its repeat at index 2 reuses
    // it, floor.tga takes 512 x 32, and the untextured material at index 1 gets 256 x 256 without
    // using an answer.
    host.answers = {{64, 128}, {512, 32}};
    ConvertJob job = Job();
    job.promptForSize = true;
    RunConvertCommand(job, host);
    EXPECT_THAT(host.log, ElementsAre("busy", "load /maps/room.ase", "ask wall.pcx", "ask floor.pcx", "write",
                                      "results", "normal"));
    EXPECT_THAT(Pairs(host.written),
                ElementsAre(std::pair{64, 128}, std::pair{256, 256}, std::pair{64, 128}, std::pair{512, 32}));
}

TEST(ConvertCommand, BitmapsAreComparedWholeAndCaseSensitive)
{
    // The prompt's title is the name up to its first dot plus ".pcx", so brick.wall.bmp is asked
    // as brick.pcx. Repeats are found by the full bitmap name instead: wall.bmp and wall.tga show
    // the same title yet are asked separately.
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
        // Enough for two different names; where both names are equal the second answer stays in
        // the queue.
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
    // The two names differ only in their control byte. Both are shown as wa_ll.pcx, yet each gets
    // its own prompt because the comparison uses the raw names.
    host.scene.materials = {Material("wa\nll.bmp"), Material("wa\rll.bmp")};
    host.answers = {{64, 64}, {128, 128}};
    ConvertJob job = Job();
    job.promptForSize = true;
    RunConvertCommand(job, host);
    EXPECT_THAT(host.log, ElementsAre("busy", "load /maps/room.ase", "ask wa_ll.pcx", "ask wa_ll.pcx", "write",
                                      "results", "normal"));
    // Each control byte becomes one underscore, so CR LF gives two, and the extension is dropped.
    EXPECT_EQ(host.results.brushName, "ro__om");
}

TEST(ConvertCommand, TexturedNoBitmapWithoutTwinGetsTheDefaultSizeUnasked)
{
    FakeHost host;
    // These carry the texture flags, so it is the name NO_BITMAP that keeps them from being asked
    // about. The single queued answer must go to a.bmp.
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
    // Without prompting the texture flags make no difference: the untextured b.bmp gets 512 x 128
    // too.
    EXPECT_THAT(Pairs(host.written), ElementsAre(std::pair{512, 128}, std::pair{512, 128}));
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "ask a.pcx"), 0);

    FakeHost none; // prompting, but nothing textured
    none.scene.materials = {Material("a.bmp", false)};
    job.promptForSize = true;
    RunConvertCommand(job, none);
    // The job still holds 512 x 128 from the first run, so 256 x 256 shows that prompting ignores
    // the settings size even when nobody is asked.
    EXPECT_THAT(Pairs(none.written), ElementsAre(std::pair{256, 256}));
    EXPECT_EQ(none.log.size(), 5u) << "no prompt";
}

// A file of another format goes to its importer; one no importer knows is
// refused by the ASE reader as before.
TEST(ConvertCommand, OtherFormatsGoThroughTheirImporter)
{
    TempDir dir;
    WriteBytes(dir / "crate.obj", "v 0 0 0\n");
    WriteBytes(dir / "room.ase", "v 0 0 0\n"); // by its extension an ASE file, whatever it holds
    const std::string refused = "Invalid scene file: The file could not be read (OBJ: line 2: a face names vertex 9 "
                                "of 3).\nAborting conversion.";
    // IMPORT_NO_READER is not a refusal: the same file then goes to Load and the run continues as
    // for an ASE file. IMPORT_REFUSED stops with the importer's reason inside the warning, and
    // Load is not tried.
    const struct {
        const char* file;
        int importResult;
        std::vector<std::string> log;
    } rows[] = {
        {"crate.obj", IMPORT_READ, {"busy", "import crate.obj", "write", "results", "normal"}},
        {"crate.obj", IMPORT_REFUSED, {"busy", "import crate.obj", "warn " + refused, "reset", "normal"}},
        {"crate.obj",
         IMPORT_NO_READER,
         {"busy", "import crate.obj", "load " + (dir / "crate.obj"), "write", "results", "normal"}},
        {"room.ase", IMPORT_READ, {"busy", "load " + (dir / "room.ase"), "write", "results", "normal"}},
    };
    for (const auto& row : rows) {
        FakeHost host;
        host.importResult = row.importResult;
        ConvertJob job = Job();
        job.asePathName = dir / row.file;
        RunConvertCommand(job, host);
        EXPECT_EQ(host.log, row.log) << row.file << " " << row.importResult;
    }
}

// An image the scene embeds has its size: never asked about, whatever the
// settings say; its twins without an image of their own are asked.
TEST(ConvertCommand, EmbeddedImagesKeepTheirSizeUnasked)
{
    TempDir dir;
    WriteBytes(dir / "crate.glb", "glTF");
    for (bool prompt : {false, true}) {
        FakeHost host;
        host.scene.materials = {Material("inside.png"), Material("wall.bmp"), Material("inside.png")};
        // Matched to the materials by index, so only wall.bmp in the middle lacks a size and falls
        // back to the prompt or the settings.
        host.embedded = {{64, 32}, {0, 0}, {64, 32}};
        host.answers = {{128, 128}};
        ConvertJob job = Job();
        job.asePathName = dir / "crate.glb";
        job.promptForSize = prompt;
        job.textureWidth = 512;
        job.textureHeight = 512;
        RunConvertCommand(job, host);
        // The 512 x 512 settings differ from both the answer and the embedded size, so a size from
        // the wrong source shows up.
        const std::pair<int, int> other = prompt ? std::pair{128, 128} : std::pair{512, 512};
        EXPECT_THAT(Pairs(host.written), ElementsAre(std::pair{64, 32}, other, std::pair{64, 32})) << prompt;
        EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "ask wall.pcx"), prompt ? 1 : 0);
        EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "ask inside.pcx"), 0);
    }
}

TEST(ConvertCommand, WriteFailureShowsConversionErrorAndResetsOnlyWhenAsked)
{
    // The braces make all three elements int, as a braced list in a range-for must have one
    // element type. Every code is expected to give the same message.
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
            // Unlike a refused read, a failed write resets the controls only if the job asks for
            // it, and still before the cursor returns to normal.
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
    // All three count towards the textures shown, including the two without texture flags.
    host.scene.materials = {Material("a.bmp"), Material("b.bmp", false), Material("c.bmp", false)};
    host.scene.objects.resize(2);
    // The polygon total is the sum over the objects, 12 + 1 = 13, and the one skipped object
    // becomes the one warning.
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
    // Without custom flags the writer is told to derive them. This second run also shows that a
    // successful conversion leaves the controls alone unless a reset is requested.
    job.useCustomFlags = false;
    job.resetFiles = false;
    RunConvertCommand(job, derived);
    EXPECT_TRUE(derived.writtenDerive);
    EXPECT_EQ(derived.log.back(), "normal");
    EXPECT_EQ(std::count(derived.log.begin(), derived.log.end(), "reset"), 0);
}

// Any file the conversion could not have written gets the scene's warning.
TEST(ConvertCommand, SceneAsTargetWarnsAndDoesNothingElse)
{
    TempDir dir;
    WriteBytes(dir / "other.ase", "*3DSMAX_ASCIIEXPORT\t200\n");
    WriteBytes(dir / "crate.obj", "v 0 0 0\n");
    // Neither target is the job's own source, /maps/room.ase, so the refusal does not depend on
    // the two paths being equal. The OBJ target gets the same ASE wording.
    for (const char* target : {"other.ase", "crate.obj"}) {
        for (bool reset : {false, true}) {
            FakeHost host;
            ConvertJob job = Job();
            job.t3dPathName = dir / target;
            job.resetFiles = reset;
            RunConvertCommand(job, host);
            // The warning is the whole log: the target is checked before the busy cursor and
            // before loading, and even resetFiles leads to no reset.
            EXPECT_THAT(host.log, ElementsAre("warn Invalid T3D file: The T3D file is an ASE file, which the "
                                              "conversion would\noverwrite. Aborting conversion."));
        }
    }
}

} // namespace
