/*
 * Drives the flags dialog headlessly: a test plants settings words in an in-memory registry,
 * queues a script of clicks and typing, and runs the modal dialog, which loads the settings, plays
 * the script and saves on the way out. Checks inside a script see the controls as a user would;
 * checks after the run see the dialog's members and the stored words. Some tests open the same
 * dialog object again, and such a second run starts from what is then in the registry.
 */
#include "app/CAdvancedDlg.h"

#include "HeadlessFixture.h"
#include "res/FlagResources.h"
#include "support/RegistryFixture.h"
#include "t3d/PolyFlagTable.h"

#include <gmock/gmock.h>

namespace {

using headless::RunningDialog;

// consteval makes the lookup part of the build: a name for which FlagBoxNamed yields no constant
// stops compilation instead of failing a run.
consteval int Box(std::string_view name)
{
    return res::FlagBoxNamed(name);
}

// These are enabled and disabled as one group with the size option. The two spin buttons are left
// out because they stay enabled even when the edits are not.
constexpr int kCustomSizeControls[] = {res::IDC_HEIGHT, res::IDC_WIDTH, res::IDC_CUSTOM_SIZE_GROUP,
                                       res::IDC_HEIGHT_LABEL, res::IDC_WIDTH_LABEL};

class AdvancedDialog : public HeadlessTest {
protected:
    // Custom packs two radio pairs: 1 derives the flags, 2 takes custom ones, 4 reuses the files,
    // 8 resets them. So 5 is derive and reuse, 6 custom and reuse, 9 derive and reset, 10 custom
    // and reset. Option 1 assumes 256, 2 prompts, 3 uses the custom size.
    void Store(std::uint32_t flags, std::uint32_t custom, std::uint32_t option, std::uint32_t width = 256,
               std::uint32_t height = 256)
    {
        PlantSetting(store.tree, "PolyFlags", flags);
        PlantSetting(store.tree, "Custom", custom);
        PlantSetting(store.tree, "TxOpt", option);
        PlantSetting(store.tree, "TxWidth", width);
        PlantSetting(store.tree, "TxHeight", height);
    }
    // An absent setting reads as 0xDEAD, which no test expects, so the comparison fails with a
    // telling number.
    std::uint32_t Stored(const char* name) { return SettingWord(store.tree, name).value_or(0xDEADu); }

    // Runs the dialog once with the script; the settings are saved afterwards.
    void Run(headless::Script script)
    {
        // The script has to be queued first, since DoModal returns only once the dialog has
        // closed. A script that no dialog picked up is caught in teardown.
        headless::OnDialog(res::IDD_ADVANCED, std::move(script));
        dlg.DoModal();
    }

    // Members are built in this order and destroyed in reverse, so the dialog lives only while the
    // registry store is in place.
    MemoryRegistryStore store;
    ScopedRegistryStore scope{store};
    CAdvancedDlg dlg;
};

// The names of the checked flag boxes, in the rows' order.
std::vector<std::string> CheckedFlags(RunningDialog& d)
{
    // The result follows the table's row order, not the order of the clicks, so the expected lists
    // must be written in that order too.
    std::vector<std::string> names;
    for (std::size_t row = 0; row < kPolyFlagCount; ++row)
        if (d.Check(res::FlagBox(row)))
            names.emplace_back(PolyFlagTable[row].name);
    return names;
}

TEST_F(AdvancedDialog, OpensWithDerivedFlagsShowingTheStoredWordDisabled)
{
    // 0x47 is 0x1 + 0x2 + 0x4 + 0x40, four component flags, so the PF_NoOcclude box is on as well.
    // Width 4096 lies above the spin range and height 100 inside it.
    Store(0x47, 5, 1, 4096, 100);
    Run([](RunningDialog& d) {
        EXPECT_EQ(d.Caption(), "Advanced T3D Flags");
        EXPECT_EQ(d.Check(res::IDC_DERIVE_FLAGS), 1);
        EXPECT_EQ(d.Check(res::IDC_CUSTOM_FLAGS), 0);
        EXPECT_THAT(CheckedFlags(d), ::testing::ElementsAre("PF_Invisible", "PF_Masked", "PF_Translucent",
                                                            "PF_Modulated", "PF_NoOcclude"));
        for (std::size_t row = 0; row < kPolyFlagCount; ++row)
            EXPECT_FALSE(d.Enabled(res::FlagBox(row))) << row;
        EXPECT_EQ(d.Check(res::IDC_ASSUME_256), 1);
        EXPECT_EQ(d.Check(res::IDC_PROMPT_SIZE) + d.Check(res::IDC_CUSTOM_SIZE), 0);
        for (int id : kCustomSizeControls)
            EXPECT_FALSE(d.Enabled(id)) << id;
        EXPECT_TRUE(d.Enabled(res::IDC_WIDTH_SPIN));
        EXPECT_TRUE(d.Enabled(res::IDC_HEIGHT_SPIN));
        EXPECT_EQ(d.SpinRange(res::IDC_WIDTH_SPIN), (std::pair{32, 2048}));
        EXPECT_EQ(d.Text(res::IDC_HEIGHT), "100");
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "2048") << "a position outside the range shows as the nearest limit";
        EXPECT_EQ(d.Check(res::IDC_REUSE_FILES), 1);
        EXPECT_EQ(d.Check(res::IDC_RESET_FILES), 0);
        EXPECT_EQ(d.Focus(), IDOK);
        d.Escape();
    });
}

TEST_F(AdvancedDialog, BoxesShowEveryRowWhoseBitsAreAllSet)
{
    // 0x10 belongs to two rows, so both show. 0x46 lacks 0x1, so PF_Invisible and the combination
    // 0x47 stay off. 0x1000000 completes no row.
    const struct {
        std::uint32_t word;
        std::vector<std::string> checked;
    } rows[] = {
        {0x10, {"PF_Environment", "PF_ForceViewZone"}},
        {0x400091,
         {"PF_Invisible", "PF_Environment", "PF_ForceViewZone", "PF_FakeBackdrop", "PF_Unlit", "PF_NoShadows"}},
        {0x46, {"PF_Masked", "PF_Translucent", "PF_Modulated"}},
        {0x1000000, {}},
    };
    // One dialog object serves all rows, which works because each run loads the settings afresh.
    for (const auto& row : rows) {
        Store(row.word, 6, 1);
        Run([&](RunningDialog& d) {
            EXPECT_EQ(CheckedFlags(d), row.checked) << std::hex << row.word;
            EXPECT_TRUE(d.Enabled(Box("PF_Invisible")));
            d.Escape();
        });
    }
}

TEST_F(AdvancedDialog, CombinationBoxesCheckTheirComponentsAndComponentsUncheckThem)
{
    Store(0, 6, 1);
    Run([](RunningDialog& d) {
        d.Click(Box("PF_NoOcclude"));
        EXPECT_THAT(CheckedFlags(d), ::testing::ElementsAre("PF_Invisible", "PF_Masked", "PF_Translucent",
                                                            "PF_Modulated", "PF_NoOcclude"));
        d.Click(Box("PF_NoOcclude")); // unchecking leaves the components
        EXPECT_THAT(CheckedFlags(d),
                    ::testing::ElementsAre("PF_Invisible", "PF_Masked", "PF_Translucent", "PF_Modulated"));
        d.Click(Box("PF_NoShadows"));
        EXPECT_THAT(CheckedFlags(d),
                    ::testing::ElementsAre("PF_Invisible", "PF_Masked", "PF_Translucent", "PF_Environment",
                                           "PF_Modulated", "PF_FakeBackdrop", "PF_Unlit", "PF_NoShadows"));
        d.Click(Box("PF_ForceViewZone")); // shares a bit with PF_Environment but has no rule
        d.Click(Box("PF_ForceViewZone"));
        EXPECT_EQ(d.Check(Box("PF_NoShadows")), 1);
        // PF_NoOcclude goes back on so that both combinations are checked when PF_Invisible, a
        // component of each, is cleared.
        d.Click(Box("PF_NoOcclude"));
        d.Click(Box("PF_Invisible"));
        EXPECT_EQ(d.Check(Box("PF_NoOcclude")), 0);
        EXPECT_EQ(d.Check(Box("PF_NoShadows")), 0);
        d.Click(Box("PF_Invisible")); // checking a component never checks a combination
        EXPECT_EQ(d.Check(Box("PF_NoOcclude")) + d.Check(Box("PF_NoShadows")), 0);
        d.Click(IDOK);
    });
    // 0x1 + 0x2 + 0x4 + 0x10 + 0x40 + 0x80 + 0x400000: the word holds all bits of both
    // combinations although their own boxes end unchecked.
    EXPECT_EQ(dlg.m_PolyFlags, 0x4000D7u);
    EXPECT_EQ(Stored("PolyFlags"), 0x4000D7u);
}

TEST_F(AdvancedDialog, EachComponentUnchecksItsCombination)
{
    // PF_Invisible has no row here: it belongs to both combinations, so the check that the other
    // one stays on would not hold for it.
    const struct {
        int component;
        int combination;
    } rows[] = {
        {Box("PF_Masked"), Box("PF_NoOcclude")},      {Box("PF_Translucent"), Box("PF_NoOcclude")},
        {Box("PF_Modulated"), Box("PF_NoOcclude")},   {Box("PF_Unlit"), Box("PF_NoShadows")},
        {Box("PF_Environment"), Box("PF_NoShadows")}, {Box("PF_FakeBackdrop"), Box("PF_NoShadows")},
    };
    for (const auto& row : rows) {
        // 0x4000D7 is 0x47 | 0x400091, so both combinations start checked.
        Store(0x4000D7, 6, 1);
        Run([&](RunningDialog& d) {
            d.Click(row.component);
            EXPECT_EQ(d.Check(row.combination), 0) << row.component;
            const int other = row.combination == Box("PF_NoOcclude") ? Box("PF_NoShadows") : Box("PF_NoOcclude");
            EXPECT_EQ(d.Check(other), 1) << row.component;
            d.Escape();
        });
    }
}

TEST_F(AdvancedDialog, FlagSourceButtonsDiscardUnsavedChanges)
{
    // Custom flags with reset, and option 3 so that the height can be typed.
    Store(0x2, 10, 3, 512, 128);
    Run([](RunningDialog& d) {
        d.Click(Box("PF_NotSolid"));
        d.Type(res::IDC_HEIGHT, "999");
        d.Click(res::IDC_REUSE_FILES);
        d.Click(res::IDC_CUSTOM_FLAGS); // again the selected one: every control back from the members
        EXPECT_THAT(CheckedFlags(d), ::testing::ElementsAre("PF_Masked"));
        EXPECT_EQ(d.Text(res::IDC_HEIGHT), "128");
        EXPECT_EQ(d.Check(res::IDC_RESET_FILES), 1);
        EXPECT_EQ(d.Check(res::IDC_REUSE_FILES), 0);
        d.Click(Box("PF_NotSolid"));
        d.Click(res::IDC_DERIVE_FLAGS);
        EXPECT_THAT(CheckedFlags(d), ::testing::ElementsAre("PF_Masked"));
        EXPECT_FALSE(d.Enabled(Box("PF_Masked")));
        d.Click(IDOK);
    });
    EXPECT_FALSE(dlg.UseCustomFlags());
    EXPECT_EQ(dlg.GetPolyFlags(), 0x2u);
    // 9 is 1 + 8: the source went from custom to derived while reset stayed. The flag word is
    // saved as it was loaded, though it is not in use.
    EXPECT_EQ(Stored("Custom"), 9u);
    EXPECT_EQ(Stored("PolyFlags"), 0x2u);
}

TEST_F(AdvancedDialog, OkReadsTheSizeOnlyUnderUseCustomSize)
{
    // Option 2 leaves the edits disabled, so typing is refused and OK must keep 512 x 128.
    Store(0, 5, 2, 512, 128);
    Run([](RunningDialog& d) {
        EXPECT_FALSE(d.Type(res::IDC_HEIGHT, "64"));
        d.Type(res::IDC_WIDTH, "64");
        d.Click(IDOK);
    });
    EXPECT_EQ(dlg.m_nTxWidth, 512);
    EXPECT_EQ(dlg.m_nTxHeight, 128);

    Run([](RunningDialog& d) {
        d.Click(res::IDC_CUSTOM_SIZE);
        for (int id : kCustomSizeControls)
            EXPECT_TRUE(d.Enabled(id)) << id;
        // An emptied edit reads as 0, and 5000 is kept although the spin range ends at 2048: OK
        // does not clamp.
        d.Type(res::IDC_HEIGHT, "");
        d.Type(res::IDC_WIDTH, "5000");
        d.Click(res::IDC_RESET_FILES);
        d.Click(IDOK);
    });
    EXPECT_EQ(dlg.m_nTxOpt, TXOPT_CUSTOM);
    EXPECT_EQ(dlg.m_nTxHeight, 0);
    EXPECT_EQ(dlg.m_nTxWidth, 5000);
    EXPECT_EQ(dlg.GetTextureWidth(), 5000);
    EXPECT_TRUE(dlg.ResetFilesAfterConversion());
    EXPECT_EQ(Stored("TxHeight"), 0u);
    EXPECT_EQ(Stored("TxWidth"), 5000u);
    EXPECT_EQ(Stored("TxOpt"), 3u);
    EXPECT_EQ(Stored("Custom"), 9u);
}

TEST_F(AdvancedDialog, StoredOptionOutsideTheThreeSelectsNoSizeButton)
{
    // 7 matches none of the radio buttons. The edits are enabled all the same, but OK reads them
    // only under option 3, so the typed 64 is dropped and 7 is saved back.
    Store(0, 5, 7, 300, 400);
    Run([](RunningDialog& d) {
        EXPECT_EQ(d.Check(res::IDC_ASSUME_256) + d.Check(res::IDC_PROMPT_SIZE) + d.Check(res::IDC_CUSTOM_SIZE), 0);
        for (int id : kCustomSizeControls)
            EXPECT_TRUE(d.Enabled(id)) << id;
        d.Type(res::IDC_HEIGHT, "64");
        d.Click(IDOK);
    });
    EXPECT_EQ(dlg.m_nTxOpt, 7);
    EXPECT_EQ(dlg.m_nTxHeight, 400);
    EXPECT_EQ(Stored("TxOpt"), 7u);
}

TEST_F(AdvancedDialog, CancelDropsBoxesAndEditsButKeepsRadioChoicesAndSaves)
{
    // A click on a size button reaches its member at once, while the flag boxes and the file
    // choice wait for OK. Cancel therefore saves option 2 but keeps the word 0x1 and the reuse of
    // files.
    Store(0x1, 6, 1, 512, 128);
    Run([](RunningDialog& d) {
        d.Click(res::IDC_PROMPT_SIZE);
        EXPECT_FALSE(d.Enabled(res::IDC_HEIGHT));
        d.Click(Box("PF_NotSolid"));
        d.Click(res::IDC_RESET_FILES);
        d.Click(IDCANCEL);
    });
    EXPECT_EQ(dlg.m_nTxOpt, TXOPT_PROMPT);
    EXPECT_TRUE(dlg.IsPromptForSize());
    EXPECT_EQ(dlg.m_PolyFlags, 0x1u);
    EXPECT_FALSE(dlg.m_bResetFiles);
    EXPECT_EQ(Stored("TxOpt"), 2u);

    Run([](RunningDialog& d) {
        d.Click(res::IDC_DERIVE_FLAGS);
        EXPECT_TRUE(d.Close());
    });
    EXPECT_FALSE(dlg.UseCustomFlags());
    // 5 is 1 + 4: closing the window keeps the click on derived flags, and the reset chosen in the
    // first run never got saved.
    EXPECT_EQ(Stored("Custom"), 5u);
}

TEST_F(AdvancedDialog, FailedLoadOpensWithDefaultWordSizeAndOption)
{
    // Planted one by one because Store would write all five settings, and this test needs one to
    // be absent.
    PlantSetting(store.tree, "PolyFlags", 0x47);
    PlantSetting(store.tree, "Custom", 10);
    PlantSetting(store.tree, "TxOpt", 3);
    PlantSetting(store.tree, "TxWidth", 512); // no TxHeight: the load fails
    Run([](RunningDialog& d) {
        EXPECT_TRUE(CheckedFlags(d).empty());
        EXPECT_EQ(d.Check(res::IDC_ASSUME_256), 1);
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "256");
        EXPECT_EQ(d.Check(res::IDC_CUSTOM_FLAGS), 1) << "the booleans keep what the load gave";
        EXPECT_EQ(d.Check(res::IDC_RESET_FILES), 1);
        d.Escape();
    });
    // Leaving with Escape saves too, so the default height fills the gap in the registry.
    EXPECT_EQ(Stored("TxHeight"), 256u);
}

TEST_F(AdvancedDialog, ToolTipsForFlagsAndOptionsOnly)
{
    Store(0, 5, 1);
    Run([](RunningDialog& d) {
        for (std::size_t row = 0; row < kPolyFlagCount; ++row)
            EXPECT_EQ(d.ToolTip(res::FlagBox(row)), std::string(PolyFlagTable[row].toolTip)) << row;
        const std::pair<int, const char*> options[] = {
            {res::IDC_DERIVE_FLAGS, "Polygon flags in T3D file will be based on ASE polygon settings"},
            {res::IDC_CUSTOM_FLAGS, "Polygon flags in T3D will be those shown below"},
            {res::IDC_ASSUME_256, "Uses default Unreal texture dimensions of 256 x 256 pixels"},
            {res::IDC_PROMPT_SIZE, "During conversion you will be prompted for each texture dimensions"},
            {res::IDC_CUSTOM_SIZE, "Use custom texture dimensions"},
            {res::IDC_HEIGHT, "Height of texture in pixels"},
            {res::IDC_WIDTH, "Width of texture in pixels"},
        };
        for (const auto& [id, tip] : options)
            EXPECT_EQ(d.ToolTip(id), std::string(tip)) << id;
        for (int id : {IDOK, IDCANCEL, res::IDC_POLYGON_FLAGS, res::IDC_CUSTOM_FLAGS_GROUP, res::IDC_TEXTURE_SIZES,
                       res::IDC_CUSTOM_SIZE_GROUP, res::IDC_HEIGHT_LABEL, res::IDC_WIDTH_LABEL, res::IDC_WIDTH_SPIN,
                       res::IDC_HEIGHT_SPIN, res::IDC_AFTER_CONVERSION, res::IDC_REUSE_FILES, res::IDC_RESET_FILES})
            EXPECT_EQ(d.ToolTip(id), std::nullopt) << id;
        EXPECT_EQ(d.ToolTipAt(33), std::nullopt) << "Combination Flags label";
        d.Escape();
    });
}

} // namespace
