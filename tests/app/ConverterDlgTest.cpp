/*
 * Runs the converter's main dialog through scripted clicks and typing, then checks the controls,
 * the log of dialogs and message boxes, the saved settings and the bytes of the written file. A
 * test plants settings in a registry store held in memory, queues handlers for the dialogs that
 * will open on top, and then enters the modal loop, where its script plays the user. Everything
 * that will be asked for has to be queued beforehand, because a click that opens a dialog returns
 * after that dialog has closed. Conversions are mostly judged by comparison: the same scene goes
 * through the command line or straight through the writer, and the two files must match byte for
 * byte.
 */
#include "app/CConverterDlg.h"
#include "app/RunMainDialog.h"

#include "HeadlessFixture.h"
#include "conversion/CConverterCommandLine.h"
#include "conversion/ConvertFile.h"
#include "platform/CWinApp.h"
#include "res/FlagResources.h"
#include "support/ImageHeaders.h"
#include "support/RegistryFixture.h"
#include "support/TempDir.h"
#include "t3d/WriteT3D.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

using headless::RunningDialog;

// Ends in a slash so that a fixture's name can be appended directly.
const std::string kFixtures = std::string(PQ_TEST_DATA) + "/ase/";

// The fixture's only textured material replaced by four: wall.bmp, one
// without a map, wall.bmp again and floor.tga.
std::string FourMaterialScene()
{
    std::string text = ReadBytes(kFixtures + "UVTransform_Normal.ASE");
    // Both markers must be in the fixture, the material list first: what lies between them is
    // replaced, while the header before and the geometry after are kept as they are.
    const std::size_t first = text.find("*MATERIAL_LIST {");
    const std::size_t last = text.find("*GEOMOBJECT {");
    // Materials 0 and 2 name the same bitmap, once with a folder and once without. They must still
    // count as one texture, so the prompting tests expect two prompts for these four materials,
    // not three.
    const std::string materials = "*MATERIAL_LIST {\n"
                                  "\t*MATERIAL_COUNT 4\n"
                                  "\t*MATERIAL 0 {\n\t\t*MATERIAL_NAME \"Wall\"\n"
                                  "\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"C:\\maps\\wall.bmp\"\n\t\t}\n\t}\n"
                                  "\t*MATERIAL 1 {\n\t\t*MATERIAL_NAME \"Plain\"\n\t}\n"
                                  "\t*MATERIAL 2 {\n\t\t*MATERIAL_NAME \"Wall2\"\n"
                                  "\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"wall.bmp\"\n\t\t}\n\t}\n"
                                  "\t*MATERIAL 3 {\n\t\t*MATERIAL_NAME \"Floor\"\n"
                                  "\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"floor.tga\"\n\t\t}\n\t}\n"
                                  "}\n";
    return text.substr(0, first) + materials + text.substr(last);
}

class MainDialog : public HeadlessTest {
protected:
    // The dialog object is built before the test body runs, so these words take effect because the
    // settings are read when the dialog is run. Tests with several rows rely on this to change the
    // settings between two runs of the same object. As custom, 5 keeps the chosen files after a
    // conversion and 9 clears them.
    void Settings(std::uint32_t custom, std::uint32_t option, std::uint32_t flags = 0)
    {
        PlantSetting(store.tree, "PolyFlags", flags);
        PlantSetting(store.tree, "Custom", custom);
        PlantSetting(store.tree, "TxOpt", option);
        PlantSetting(store.tree, "TxWidth", 256);
        PlantSetting(store.tree, "TxHeight", 256);
    }
    // The script is registered first because DoModal does not return until the dialog is closed.
    // Each script therefore has to end by closing the dialog itself, with Escape, Exit or the
    // system menu.
    void Run(headless::Script script)
    {
        headless::OnDialog(res::IDD_CONVERTER_DIALOG, std::move(script));
        dlg.DoModal();
    }
    // The ASE file comes first because the T3D button stays disabled until one is chosen. Each
    // answer is queued before its click, since the file dialog opens and is answered inside the
    // click.
    static void Choose(RunningDialog& d, const std::string& ase, const std::string& t3d)
    {
        headless::AnswerFileDialog(ase);
        EXPECT_TRUE(d.Click(res::IDC_BROWSE_ASE));
        headless::AnswerFileDialog(t3d);
        EXPECT_TRUE(d.Click(res::IDC_BROWSE_T3D));
    }
    // Holds for a freshly opened dialog and again after a cancelled first choice, a reset or a
    // refused file, so those tests share it to show that nothing of the earlier choice is left on
    // screen.
    static void ExpectStart(RunningDialog& d)
    {
        EXPECT_EQ(d.Text(res::IDC_ASE_NAME), "empty");
        EXPECT_EQ(d.Text(res::IDC_T3D_NAME), "empty");
        EXPECT_TRUE(d.Enabled(res::IDC_BROWSE_ASE));
        EXPECT_FALSE(d.Enabled(res::IDC_BROWSE_T3D));
        EXPECT_FALSE(d.Enabled(res::IDC_CONVERT));
        EXPECT_TRUE(d.Enabled(res::IDC_ADVANCED));
        EXPECT_TRUE(d.Enabled(IDCANCEL));
        EXPECT_TRUE(d.ReadOnly(res::IDC_T3D_NAME));
        EXPECT_EQ(d.Focus(), res::IDC_BROWSE_ASE);
    }
    // The writer's output for the file with the given texture sizes.
    static std::string Expected(const std::string& ase, const std::vector<TEXTURESIZE>& sizes, const std::string& out)
    {
        // Goes past the dialog and the command line to the writer itself, so the sizes are exactly
        // those given. They are matched to the materials by position, which means that a material
        // without a map needs an entry too.
        ASE scene;
        EXPECT_EQ(scene.Load(ase), 0);
        EXPECT_EQ(WriteT3D(scene, out, sizes, 0, true), 0);
        return ReadBytes(out);
    }
    // The command-line program's output for the same file.
    static std::string CommandLineOutput(const std::vector<std::string>& args)
    {
        // The pointers borrow the text of the strings in args, which outlives the parsing. The
        // first entry stands for the program's name.
        std::vector<const char*> argv = {"polyquill"};
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        CConverterCommandLine cmdInfo;
        ParseCommandLine(cmdInfo, static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(ConvertFromCommandLine(cmdInfo, nullptr), STATUS_CONVERTED);
        // The output path has to be the second argument, so callers put the scene first, the
        // output next and options last.
        return ReadBytes(args.at(1));
    }
    std::size_t Count(const std::string& event) const
    {
        // Counts entries equal to the whole text, so an event that carries further words is not
        // found by its beginning. In these events 102 is the main dialog, 137 Results, 140 the
        // texture size prompt and 100 the About box.
        return static_cast<std::size_t>(std::count(headless::Events().begin(), headless::Events().end(), event));
    }

    // The order matters: members are destroyed in reverse, so the dialog goes first, then the
    // folder, and the scope lets go of the store while the store still exists.
    MemoryRegistryStore store;
    ScopedRegistryStore scope{store};
    TempDir dir;
    CConverterDlg dlg;
};

TEST_F(MainDialog, StartsWithOnlyTheAseButtonAdvancedAndExitResponding)
{
    Run([](RunningDialog& d) {
        EXPECT_EQ(d.Caption(), "Polyquill Convertor");
        ExpectStart(d);
        EXPECT_TRUE(d.ReadOnly(res::IDC_ASE_NAME));
        // Clicking a disabled button or typing into a read-only box reports false and has no
        // effect, as for a real user.
        EXPECT_FALSE(d.Click(res::IDC_CONVERT));
        EXPECT_FALSE(d.Click(res::IDC_BROWSE_T3D));
        EXPECT_FALSE(d.Type(res::IDC_T3D_NAME, "x.t3d"));
        EXPECT_FALSE(d.Type(res::IDC_ASE_NAME, "x.ase"));
        // The two disabled buttons are missing from the tab order as well as the name boxes.
        EXPECT_THAT(d.TabStops(), ::testing::ElementsAre(IDCANCEL, res::IDC_BROWSE_ASE, res::IDC_ADVANCED))
            << "name boxes are skipped";
        EXPECT_EQ(d.Icon(), 128);
        ASSERT_EQ(d.SystemMenu().size(), 2u);
        EXPECT_EQ(d.SystemMenu()[0].commandId, 0u);
        // The same number is sent as a system command in the test that opens the About box.
        EXPECT_EQ(d.SystemMenu()[1].commandId, 16u);
        EXPECT_EQ(d.SystemMenu()[1].text, "About Polyquill Convertor");
        d.Click(IDCANCEL);
    });
    // This test plants nothing, so the value does not come from the test itself.
    EXPECT_EQ(SettingWord(store.tree, "PolyFlags"), 0u) << "the settings were loaded";
}

TEST_F(MainDialog, ToolTipsOfTheSevenControlsAndNoneElsewhere)
{
    Run([](RunningDialog& d) {
        const std::pair<int, const char*> tips[] = {
            {res::IDC_ASE_NAME, "Name of ASE file to convert"},
            {res::IDC_T3D_NAME, "Name of T3D file to create"},
            {res::IDC_BROWSE_ASE, "Open ASE file"},
            {res::IDC_BROWSE_T3D, "Choose location of T3D file"},
            {res::IDC_ADVANCED, "Advanced options"},
            {IDCANCEL, "Exit application"},
            {res::IDC_CONVERT, "Convert ASE file to T3D file"},
        };
        for (const auto& [id, tip] : tips)
            EXPECT_EQ(d.ToolTip(id), std::string(tip)) << id;
        // These controls are addressed by their position in the dialog rather than by an id. The
        // expected nullopt means no tool tip at all, which differs from an empty one.
        for (std::size_t index : {6u, 7u, 9u}) // the two labels and the picture
            EXPECT_EQ(d.ToolTipAt(index), std::nullopt) << index;
        d.Escape();
    });
}

TEST_F(MainDialog, ChoosingFilesEnablesTheNextStep)
{
    Run([&](RunningDialog& d) {
        // An empty answer stands for a file dialog that the user cancels, which must leave the
        // start state untouched.
        headless::AnswerFileDialog(std::nullopt);
        d.Click(res::IDC_BROWSE_ASE);
        ExpectStart(d);

        headless::AnswerFileDialog(dir / "scene.ase");
        // Drawing may already have been requested while the dialog opened, so the test looks for
        // an increase and not for a fixed count.
        const int before = d.Invalidations();
        d.Click(res::IDC_BROWSE_ASE);
        EXPECT_EQ(d.Text(res::IDC_ASE_NAME), "scene.ase");
        EXPECT_EQ(d.Text(res::IDC_T3D_NAME), "empty");
        EXPECT_TRUE(d.Enabled(res::IDC_BROWSE_T3D));
        EXPECT_FALSE(d.Enabled(res::IDC_CONVERT));
        EXPECT_EQ(d.Focus(), res::IDC_BROWSE_T3D);
        EXPECT_GT(d.Invalidations(), before);

        // Cancelling the second choice must not enable Convert, although an ASE file is already
        // chosen.
        headless::AnswerFileDialog(std::nullopt);
        d.Click(res::IDC_BROWSE_T3D);
        EXPECT_FALSE(d.Enabled(res::IDC_CONVERT));
        headless::AnswerFileDialog(dir / "out.t3d");
        d.Click(res::IDC_BROWSE_T3D);
        EXPECT_EQ(d.Text(res::IDC_T3D_NAME), "out.t3d");
        EXPECT_TRUE(d.Enabled(res::IDC_CONVERT));
        EXPECT_EQ(d.Focus(), res::IDC_CONVERT);

        // Choosing another ASE file moves the focus back to the T3D button, although the earlier
        // T3D choice stays valid and Convert stays enabled.
        headless::AnswerFileDialog(dir / "other.ase");
        d.Click(res::IDC_BROWSE_ASE);
        EXPECT_EQ(d.Text(res::IDC_ASE_NAME), "other.ase");
        EXPECT_EQ(d.Text(res::IDC_T3D_NAME), "out.t3d");
        EXPECT_TRUE(d.Enabled(res::IDC_CONVERT)) << "a new ASE file keeps Convert";
        EXPECT_EQ(d.Focus(), res::IDC_BROWSE_T3D);
        d.Escape();
    });
    EXPECT_EQ(dlg.m_strASEPathName, dir / "other.ase");
    EXPECT_EQ(dlg.m_strASEFileName, "other.ase");
    EXPECT_EQ(dlg.m_strT3DPathName, dir / "out.t3d");

    // Cancelled dialogs are recorded too. The order is ASE cancelled, ASE, T3D cancelled, T3D,
    // ASE, so entry 0 is an open request and entry 2 the first save request.
    const std::vector<headless::FileDialogRecord>& files = headless::FileDialogs();
    ASSERT_EQ(files.size(), 5u);
    EXPECT_TRUE(files[0].request.open);
    EXPECT_EQ(files[0].request.defaultExt, "ase");
    EXPECT_EQ(files[0].request.flags, OFN_FILEMUSTEXIST);
    EXPECT_EQ(files[0].request.filter, "3ds ASE Files (*.ase)|*.ase|All Files (*.*)|*.*||");
    EXPECT_EQ(files[0].ownerTemplateId, res::IDD_CONVERTER_DIALOG);
    EXPECT_FALSE(files[2].request.open);
    EXPECT_EQ(files[2].request.defaultExt, "t3d");
    EXPECT_EQ(files[2].request.flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    EXPECT_EQ(files[2].request.filter, "Unreal T3D Files (*.t3d)|*.t3d|All Files (*.*)|*.*||");
}

TEST_F(MainDialog, ConvertWritesWhatTheCommandLineWritesAndShowsTheResults)
{
    const std::string ase = kFixtures + "ThreeCubesGreen.ASE";
    const std::string expected = CommandLineOutput({ase, dir / "cli.t3d"});
    // Loaded separately to get the face and skipped object counts that Results must show, so the
    // test holds no fixed numbers for them.
    ASE scene;
    ASSERT_EQ(scene.Load(ase), 0);
    Settings(5, 1); // derived flags, 256 x 256, re-use files
    // One handler serves one opening, in the order queued. The script converts twice, so this one
    // checks the first Results and the next merely closes the second.
    headless::OnDialog(res::IDD_RESULTS, [&](RunningDialog& d) {
        EXPECT_EQ(d.OwnerTemplateId(), res::IDD_CONVERTER_DIALOG);
        EXPECT_EQ(d.Text(res::IDC_FILENAME_GROUP), "out.t3d");
        EXPECT_EQ(d.Text(res::IDC_BRUSH_NAME), "ThreeCubesGreen");
        EXPECT_EQ(d.Text(res::IDC_POLYGON_COUNT), std::to_string(scene.CountFaces()));
        EXPECT_EQ(d.Text(res::IDC_TEXTURE_SIZES), "3");
        EXPECT_EQ(d.Text(res::IDC_WARNING_COUNT), std::to_string(scene.skippedObjects));
        d.Enter();
    });
    headless::OnDialog(res::IDD_RESULTS, [](RunningDialog& d) { d.Enter(); });
    Run([&](RunningDialog& d) {
        Choose(d, ase, dir / "out.t3d");
        d.Click(res::IDC_CONVERT);
        EXPECT_TRUE(d.Enabled(res::IDC_CONVERT)) << "Re-Use files keeps both files";
        EXPECT_EQ(d.Text(res::IDC_ASE_NAME), "ThreeCubesGreen.ASE");
        // With the first output gone, the comparison after the run can succeed only if the second
        // conversion wrote the file again from the paths that were kept.
        std::filesystem::remove(dir / "out.t3d");
        d.Click(res::IDC_CONVERT);
        d.Escape();
    });
    EXPECT_EQ(ReadBytes(dir / "out.t3d"), expected);
    // Two conversions give two pairs: the wait cursor goes up for each and is taken back before
    // the next.
    EXPECT_THAT(headless::Cursors(), ::testing::ElementsAre(platform::CursorKind::Wait, platform::CursorKind::Arrow,
                                                            platform::CursorKind::Wait, platform::CursorKind::Arrow));
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

// Another format than ASE converts as the command line converts it, with
// the same prompt and Results.
TEST_F(MainDialog, OtherFormatWritesWhatTheCommandLineWrites)
{
    const std::string obj = std::string(PQ_TEST_DATA) + "/obj/crate.obj";
    ASE scene;
    std::vector<TEXTURESIZE> embedded;
    std::string reason;
    // Read here with default options to learn the expected face count, and with ASSERT because the
    // rows below mean nothing if the scene cannot be read.
    ASSERT_EQ(ImportSceneFile(obj, ImportOptions{}, scene, embedded, reason), IMPORT_READ) << reason;
    // Each row pairs a way of setting sizes in the dialog with the arguments that must give the
    // same bytes. In the second row 64 x 32 is typed into both prompts, which equals one
    // --texture-size for all textures.
    const struct {
        std::uint32_t option; // 1: the settings' size, 2: prompting
        std::vector<std::string> args;
        std::vector<std::string> prompts;
    } rows[] = {
        {1, {obj, dir / "cli.t3d"}, {}},
        {2, {obj, dir / "cli.t3d", "--texture-size", "64x32"}, {"planks.pcx", "lid.pcx"}},
    };
    for (const auto& row : rows) {
        // Starts the row with a fresh record. Otherwise the second row would find two openings of
        // Results where one is expected.
        NextRow();
        const std::string expected = CommandLineOutput(row.args);
        Settings(5, row.option);
        std::vector<std::string> prompts;
        // Queues exactly as many prompt handlers as the row expects, none for the first and two
        // for the second. They capture prompts by reference, which is sound because they run
        // inside Run, in the same pass of the loop.
        for (std::size_t k = 0; k < row.prompts.size(); ++k)
            headless::OnDialog(res::IDD_TEXTURESIZE, [&](RunningDialog& d) {
                prompts.push_back(d.Caption());
                d.Type(res::IDC_WIDTH, "64");
                d.Type(res::IDC_HEIGHT, "32");
                d.Enter();
            });
        headless::OnDialog(res::IDD_RESULTS, [&](RunningDialog& d) {
            EXPECT_EQ(d.Text(res::IDC_FILENAME_GROUP), "out.t3d");
            EXPECT_EQ(d.Text(res::IDC_BRUSH_NAME), "crate");
            EXPECT_EQ(d.Text(res::IDC_POLYGON_COUNT), std::to_string(scene.CountFaces()));
            EXPECT_EQ(d.Text(res::IDC_TEXTURE_SIZES), "2");
            EXPECT_EQ(d.Text(res::IDC_WARNING_COUNT), "0");
            d.Enter();
        });
        Run([&](RunningDialog& d) {
            Choose(d, obj, dir / "out.t3d");
            d.Click(res::IDC_CONVERT);
            d.Escape();
        });
        // Compares names and order, so a prompt that is missing or comes out of turn shows up
        // here.
        EXPECT_EQ(prompts, row.prompts);
        EXPECT_EQ(ReadBytes(dir / "out.t3d"), expected);
        EXPECT_EQ(Count("open 137"), 1u);
        EXPECT_TRUE(headless::MessageBoxes().empty());
    }
}

TEST_F(MainDialog, RefusedSceneOfAnotherFormatNamesItsReason)
{
    // The face refers to vertices 2 and 3 while the file defines just one, so the reader has to
    // refuse it.
    WriteBytes(dir / "broken.obj", "v 0 0 0\nf 1 2 3\n");
    Settings(5, 1);
    Run([&](RunningDialog& d) {
        Choose(d, dir / "broken.obj", dir / "out.t3d");
        d.Click(res::IDC_CONVERT);
        // The files are cleared although the setting would keep them after a conversion: a refused
        // scene always leads back to the start.
        ExpectStart(d);
        d.Escape();
    });
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "Invalid scene file");
    // The pattern must cover the whole message. It fixes the format's name and leaves the reader's
    // own wording of the reason open.
    EXPECT_THAT(headless::MessageBoxes()[0].text,
                ::testing::MatchesRegex("The file could not be read \\(OBJ: .+\\)\\.\nAborting conversion\\."));
    EXPECT_EQ(headless::MessageBoxes()[0].style, MB_OK | MB_ICONWARNING);
    // Zero means that the box has no owner. The box for a failed write, by contrast, belongs to
    // the main dialog.
    EXPECT_EQ(headless::MessageBoxes()[0].ownerTemplateId, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.t3d"));
    EXPECT_EQ(Count("open 137"), 0u);
}

TEST_F(MainDialog, ResetFilesReturnsToStartButKeepsThePaths)
{
    // With 9 the dialog clears its files after a successful conversion, where 5 would have kept
    // them.
    Settings(9, 1);
    headless::OnDialog(res::IDD_RESULTS, [](RunningDialog& d) { d.Enter(); });
    Run([&](RunningDialog& d) {
        Choose(d, kFixtures + "ThreeCubesGreen.ASE", dir / "out.t3d");
        d.Click(res::IDC_CONVERT);
        ExpectStart(d);
        headless::AnswerFileDialog(kFixtures + "RotatingCube.ASE");
        d.Click(res::IDC_BROWSE_ASE);
        EXPECT_TRUE(d.Enabled(res::IDC_BROWSE_T3D));
        EXPECT_FALSE(d.Enabled(res::IDC_CONVERT)) << "the old T3D path does not enable Convert";
        d.Escape();
    });
    // The reset affects what is shown and enabled, not the stored T3D path, so code that reads
    // these members must not take a filled path for a file chosen since the reset.
    EXPECT_EQ(dlg.m_strT3DPathName, dir / "out.t3d");
    EXPECT_EQ(dlg.m_strT3DFileName, "out.t3d");
}

TEST_F(MainDialog, RefusedAseFileWarnsWithoutOwnerAndResetsEvenWhenReusing)
{
    WriteBytes(dir / "notes.ase", "hello\n");
    const struct {
        std::string path;
        const char* caption;
        const char* text;
    } rows[] = {
        {dir / "missing.ase", "ASE Read Error", "Anonynous error."},
        {dir / "notes.ase", "Invalid ASE file",
         "The file does not appear to be a valid ASE file.\nAborting conversion."},
    };
    for (const auto& row : rows) {
        NextRow();
        Settings(5, 1);
        Run([&](RunningDialog& d) {
            Choose(d, row.path, dir / "out.t3d");
            d.Click(res::IDC_CONVERT);
            ExpectStart(d);
            d.Escape();
        });
        ASSERT_EQ(headless::MessageBoxes().size(), 1u);
        EXPECT_EQ(headless::MessageBoxes()[0].caption, row.caption);
        EXPECT_EQ(headless::MessageBoxes()[0].text, row.text);
        EXPECT_EQ(headless::MessageBoxes()[0].style, MB_OK | MB_ICONWARNING);
        EXPECT_EQ(headless::MessageBoxes()[0].ownerTemplateId, 0);
        // The output must not be created before the scene has been accepted.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.t3d"));
        EXPECT_EQ(Count("open 137"), 0u);
        // The failure path has to restore the cursor as well, or the user would be left with the
        // wait cursor.
        EXPECT_EQ(headless::Cursors().back(), platform::CursorKind::Arrow);
    }
}

TEST_F(MainDialog, SceneChosenAsT3DFileWarnsAndConvertsNothing)
{
    const std::string scene = ReadBytes(kFixtures + "ThreeCubesGreen.ASE");
    WriteBytes(dir / "room.ase", scene);
    WriteBytes(dir / "other.ase", scene);
    // The first target is the source itself and the second another scene file. Comparing the two
    // chosen paths would therefore not be enough to pass this test.
    for (const char* target : {"room.ase", "other.ase"}) {
        NextRow();
        Settings(9, 2); // prompting, reset files: neither happens
        Run([&](RunningDialog& d) {
            Choose(d, dir / "room.ase", dir / target);
            d.Click(res::IDC_CONVERT);
            EXPECT_TRUE(d.Enabled(res::IDC_CONVERT)) << "the files stay chosen";
            EXPECT_EQ(d.Text(res::IDC_T3D_NAME), target);
            d.Escape();
        });
        ASSERT_EQ(headless::MessageBoxes().size(), 1u) << target;
        EXPECT_EQ(headless::MessageBoxes()[0].caption, "Invalid T3D file");
        EXPECT_EQ(headless::MessageBoxes()[0].text,
                  "The T3D file is an ASE file, which the conversion would\noverwrite. Aborting conversion.");
        EXPECT_EQ(headless::MessageBoxes()[0].style, MB_OK | MB_ICONWARNING);
        EXPECT_EQ(headless::MessageBoxes()[0].ownerTemplateId, 0);
        // Neither scene may change, whichever of them was the target in this row.
        EXPECT_EQ(ReadBytes(dir / "room.ase"), scene);
        EXPECT_EQ(ReadBytes(dir / "other.ase"), scene);
        EXPECT_EQ(Count("open 137"), 0u);
        EXPECT_EQ(Count("open 140"), 0u);
        // The refusal comes before the wait cursor is shown and before any prompt, unlike the
        // refusal of an unreadable scene, which has already touched the cursor.
        EXPECT_TRUE(headless::Cursors().empty());
    }
}

TEST_F(MainDialog, FailedWriteShowsConversionErrorAndNoResults)
{
    Settings(5, 1);
    headless::AnswerMessageBox(IDCANCEL); // the answer changes nothing
    Run([&](RunningDialog& d) {
        // The folder "gone" is never created, so the scene is read without trouble and the failure
        // comes when the output is written. That is why the files stay chosen here, while a
        // refused scene clears them.
        Choose(d, kFixtures + "ThreeCubesGreen.ASE", dir / "gone/out.t3d");
        d.Click(res::IDC_CONVERT);
        EXPECT_TRUE(d.Enabled(res::IDC_CONVERT)) << "Re-Use files";
        d.Escape();
    });
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "Conversion Error");
    EXPECT_EQ(headless::MessageBoxes()[0].text,
              "Unable to perform conversion. The ASE file may not contain the required data.");
    EXPECT_EQ(headless::MessageBoxes()[0].style, MB_OKCANCEL);
    EXPECT_EQ(headless::MessageBoxes()[0].ownerTemplateId, res::IDD_CONVERTER_DIALOG);
    EXPECT_EQ(Count("open 137"), 0u);
}

TEST_F(MainDialog, PromptsWallThenFloorWithTheSharedSizeAndRedraws)
{
    WriteBytes(dir / "four.ase", FourMaterialScene());
    // One size per material: 0 and 2 share the answer for the wall, 1 has no map and keeps 256 x
    // 256, and 3 gets the answer for the floor.
    const std::string expected =
        Expected(dir / "four.ase", {{64, 128}, {256, 256}, {64, 128}, {512, 32}}, dir / "expected.t3d");
    Settings(5, 2);
    headless::OnDialog(res::IDD_TEXTURESIZE, [](RunningDialog& d) {
        // The caption is the bitmap's name without its folder and with the extension replaced:
        // C:\maps\wall.bmp becomes wall.pcx.
        EXPECT_EQ(d.Caption(), "wall.pcx");
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "256");
        EXPECT_EQ(d.OwnerTemplateId(), res::IDD_CONVERTER_DIALOG);
        d.Type(res::IDC_WIDTH, "64");
        d.Type(res::IDC_HEIGHT, "128");
        d.Enter();
    });
    headless::OnDialog(res::IDD_TEXTURESIZE, [](RunningDialog& d) {
        EXPECT_EQ(d.Caption(), "floor.pcx");
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "64") << "starts with the size last given";
        EXPECT_EQ(d.Text(res::IDC_HEIGHT), "128");
        d.Type(res::IDC_WIDTH, "512");
        d.Type(res::IDC_HEIGHT, "32");
        d.Enter();
    });
    headless::OnDialog(res::IDD_RESULTS, [](RunningDialog& d) {
        // Results counts an entry for each of the four materials, not the two sizes that were
        // asked for.
        EXPECT_EQ(d.Text(res::IDC_TEXTURE_SIZES), "4");
        d.Enter();
    });
    Run([&](RunningDialog& d) {
        Choose(d, dir / "four.ase", dir / "out.t3d");
        d.Click(res::IDC_CONVERT);
        d.Escape();
    });
    EXPECT_EQ(ReadBytes(dir / "out.t3d"), expected);
    const std::vector<std::string>& events = headless::Events();
    // Looks for entries that begin with "close 140", since more text may follow, and checks the
    // entry right after each. The bound is asserted first so that a prompt closed as the very last
    // event fails the test instead of reading past the end.
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].rfind("close 140", 0) == 0) {
            ASSERT_LT(i + 1, events.size());
            EXPECT_EQ(events[i + 1], "invalidate 102 erase") << "the main dialog is redrawn after each prompt";
        }
    // Needed besides the loop, which would pass without checking anything if no prompt had
    // appeared.
    EXPECT_EQ(Count("open 140"), 2u);
}

TEST_F(MainDialog, PromptCaptionsOfBitmapsInForwardSlashFolders)
{
    Settings(5, 2);
    std::vector<std::string> captions;
    // Both prompts are accepted as they stand, since the captions alone matter here. They are
    // collected and compared after the run, which checks their order too.
    for (int i = 0; i < 2; ++i)
        headless::OnDialog(res::IDD_TEXTURESIZE, [&](RunningDialog& d) {
            captions.push_back(d.Caption());
            d.Enter();
        });
    headless::OnDialog(res::IDD_RESULTS, [](RunningDialog& d) { d.Enter(); });
    Run([&](RunningDialog& d) {
        Choose(d, kFixtures + "ForwardSlashBitmaps.ase", dir / "out.t3d");
        d.Click(res::IDC_CONVERT);
        d.Escape();
    });
    EXPECT_THAT(captions, ::testing::ElementsAre("tiles_rough_grey.pcx", "brick.pcx"));
}

TEST_F(MainDialog, EscapeAfterBrowseHandsTheBrowsedSizeToTheWriter)
{
    const std::string ase = kFixtures + "UVTransform_Normal.ASE";
    // A single size is enough because this fixture has one material.
    const std::string expected = Expected(ase, {{16, 16}}, dir / "expected.t3d");
    // A header alone serves as the picture. The least coordinates stay 0 and the greatest are 15,
    // so the size is 15 - 0 + 1 = 16 each way, the 16 x 16 expected above.
    std::string pcx(128, '\0');
    pcx[0] = 10;
    pcx[8] = pcx[10] = 15; // Xmax = Ymax = 15
    WriteBytes(dir / "img.pcx", pcx);
    Settings(5, 2);
    headless::OnDialog(res::IDD_TEXTURESIZE, [&](RunningDialog& d) {
        EXPECT_EQ(d.Caption(), "UVTransformTestImg.pcx");
        headless::AnswerFileDialog(dir / "img.pcx");
        d.Click(res::IDC_BROWSE_TEXTURE);
        // Escape does not take back the size read by Browse: the conversion goes on and uses it.
        d.Escape();
    });
    headless::OnDialog(res::IDD_RESULTS, [](RunningDialog& d) { d.Enter(); });
    Run([&](RunningDialog& d) {
        Choose(d, ase, dir / "out.t3d");
        d.Click(res::IDC_CONVERT);
        d.Escape();
    });
    EXPECT_EQ(ReadBytes(dir / "out.t3d"), expected);
}

// --textures gives the bytes of the sizes of its files typed into the prompt.
TEST_F(MainDialog, TexturesOptionWritesWhatThePromptWrites)
{
    WriteBytes(dir / "four.ase", FourMaterialScene());
    // The scene asks for wall.bmp and floor.tga. The files differ in extension, one also in case,
    // and one lies beside the scene while the other is in the --textures folder, so the lookup has
    // to cope with all of that.
    WriteBytes(dir / "WALL.png", images::Png(64, 128));
    std::filesystem::create_directory(dir.path() / "tex");
    WriteBytes(dir / "tex/floor.dds", images::Dds(512, 32));
    // Named variables keep the text alive for the pointers in argv.
    const std::string tex = dir / "tex", ase = dir / "four.ase", t3d = dir / "files.t3d";
    const char* argv[] = {"polyquill", "--textures", tex.c_str(), ase.c_str(), t3d.c_str()};
    CConverterCommandLine cmdInfo;
    ParseCommandLine(cmdInfo, 5, argv);
    std::ostringstream diagnostics;
    ASSERT_EQ(ConvertFromCommandLine(cmdInfo, &diagnostics), STATUS_CONVERTED);
    // The four materials' quads are open sheets.
    const std::string said = diagnostics.str();
    EXPECT_EQ(said.rfind("polyquill: warning: the brush is not a closed solid: ", 0), 0u) << said;
    // One line in all means that both pictures were found without a further warning.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    Settings(5, 2);
    // The handlers run later, inside Run, when the loop's variables are gone, so width and height
    // are captured by value. They point to string literals, which stay valid.
    for (const auto& [width, height] : {std::pair{"64", "128"}, std::pair{"512", "32"}})
        headless::OnDialog(res::IDD_TEXTURESIZE, [width, height](RunningDialog& d) {
            d.Type(res::IDC_WIDTH, width);
            d.Type(res::IDC_HEIGHT, height);
            d.Enter();
        });
    headless::OnDialog(res::IDD_RESULTS, [](RunningDialog& d) { d.Enter(); });
    Run([&](RunningDialog& d) {
        Choose(d, dir / "four.ase", dir / "out.t3d");
        d.Click(res::IDC_CONVERT);
        d.Escape();
    });
    EXPECT_EQ(ReadBytes(dir / "files.t3d"), ReadBytes(dir / "out.t3d"));
    // Guards against an empty success: if the sizes had no effect on the output, the comparison
    // above would hold even with sizes that were never read.
    EXPECT_NE(ReadBytes(dir / "out.t3d"), Expected(dir / "four.ase", std::vector<TEXTURESIZE>(4), dir / "default.t3d"))
        << "the sizes must matter to the document";
}

// --texture-size is the command line's "Use Custom Size".
TEST_F(MainDialog, TextureSizeOptionWritesWhatTheCustomSizeWrites)
{
    WriteBytes(dir / "four.ase", FourMaterialScene());
    const std::string expected = CommandLineOutput({dir / "four.ase", dir / "cli.t3d", "--texture-size=96x48"});
    Settings(5, 3);
    // Has to follow Settings, which plants 256 under the same two names.
    PlantSetting(store.tree, "TxWidth", 96);
    PlantSetting(store.tree, "TxHeight", 48);
    headless::OnDialog(res::IDD_RESULTS, [](RunningDialog& d) { d.Enter(); });
    Run([&](RunningDialog& d) {
        Choose(d, dir / "four.ase", dir / "out.t3d");
        d.Click(res::IDC_CONVERT);
        d.Escape();
    });
    EXPECT_EQ(ReadBytes(dir / "out.t3d"), expected);
    EXPECT_NE(expected, Expected(dir / "four.ase", std::vector<TEXTURESIZE>(4), dir / "default.t3d"))
        << "the size must matter to the document";
}

TEST_F(MainDialog, AdvancedOptionsReachTheNextConversion)
{
    const std::string ase = kFixtures + "ThreeCubesGreen.ASE";
    // The flags ticked in the Advanced dialog must give the same bytes as this number on the
    // command line.
    const std::string expected = CommandLineOutput({ase, dir / "cli.t3d", "-71"}); // 0x47
    Settings(5, 1);
    // Queued before Run because the click on Advanced opens this dialog and comes back once OK has
    // closed it. The conversion that follows in the same session must already use the new flags.
    headless::OnDialog(res::IDD_ADVANCED, [](RunningDialog& d) {
        EXPECT_EQ(d.OwnerTemplateId(), res::IDD_CONVERTER_DIALOG);
        d.Click(res::IDC_CUSTOM_FLAGS);
        d.Click(res::FlagBoxNamed("PF_NoOcclude"));
        d.Click(IDOK);
    });
    headless::OnDialog(res::IDD_RESULTS, [](RunningDialog& d) { d.Enter(); });
    Run([&](RunningDialog& d) {
        Choose(d, ase, dir / "out.t3d");
        d.Click(res::IDC_ADVANCED);
        EXPECT_TRUE(d.Enabled(res::IDC_CONVERT)) << "nothing in the main dialog changes";
        d.Click(res::IDC_CONVERT);
        d.Escape();
    });
    EXPECT_EQ(ReadBytes(dir / "out.t3d"), expected);
    // Choosing custom flags turned the planted 5 into 6, and OK stored it, so the choice also
    // lasts beyond this dialog.
    EXPECT_EQ(SettingWord(store.tree, "Custom"), 6u);
}

TEST_F(MainDialog, SystemMenuOpensAboutAndClosesAsUsual)
{
    headless::OnDialog(res::IDD_ABOUTBOX, [](RunningDialog& d) {
        EXPECT_EQ(d.OwnerTemplateId(), res::IDD_CONVERTER_DIALOG);
        d.Enter();
    });
    Run([](RunningDialog& d) {
        EXPECT_TRUE(d.SysCommand(16));
        EXPECT_TRUE(d.IsOpen());
        // The platform's own close command must still work, so the dialog may handle the About
        // item itself but has to pass other commands on.
        EXPECT_TRUE(d.SysCommand(0xF060));
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(Count("open 100"), 1u);
}

TEST_F(MainDialog, MinimisedItPaintsAndDragsItsIcon)
{
    Run([](RunningDialog& d) {
        // False means that the dialog left the painting to the platform. It draws its icon itself
        // just while it is minimised.
        EXPECT_FALSE(d.Paint()) << "restored, the platform paints";
        d.SetIconic(true);
        EXPECT_TRUE(d.Paint());
        EXPECT_EQ(d.DragIcon(), res::IDR_MAINFRAME);
        d.Escape();
    });
    // Exactly one, so the first paint, in the restored state, drew no icon.
    EXPECT_EQ(Count("paint icon " + std::to_string(res::IDR_MAINFRAME) + " on 102"), 1u);
}

TEST_F(MainDialog, InteractiveModeRunsTheMainDialogAsMainWindow)
{
    // Registered directly instead of through Run, because RunMainDialog makes its own dialog and
    // the fixture's one stays unused.
    headless::OnDialog(res::IDD_CONVERTER_DIALOG, [](RunningDialog& d) {
        EXPECT_NE(AfxGetMainWnd(), nullptr);
        EXPECT_EQ(d.OwnerTemplateId(), 0);
        d.Click(IDCANCEL);
    });
    EXPECT_EQ(RunMainDialog(), 0);
    // The main window pointer must be cleared on return, or it would go on pointing to a dialog
    // that has ended.
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

} // namespace
