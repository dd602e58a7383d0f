#include "app/CAdvancedDlg.h"

#include "HeadlessFixture.h"
#include "t3d/PolyFlagTable.h"
#include "support/RegistryFixture.h"

#include <gmock/gmock.h>

namespace {

using headless::RunningDialog;

constexpr int kCustomSizeControls[] = {1060, 1061, 1063, 1064, 1065};

class AdvancedDialog : public HeadlessTest {
protected:
    void Store(std::uint32_t flags, std::uint32_t custom, std::uint32_t option, std::uint32_t width = 256,
               std::uint32_t height = 256)
    {
        PlantSetting(store.tree, "PolyFlags", flags);
        PlantSetting(store.tree, "Custom", custom);
        PlantSetting(store.tree, "TxOpt", option);
        PlantSetting(store.tree, "TxWidth", width);
        PlantSetting(store.tree, "TxHeight", height);
    }
    std::uint32_t Stored(const char* name) { return SettingWord(store.tree, name).value_or(0xDEADu); }

    // Runs the dialog once with the script; the settings are saved afterwards.
    void Run(headless::Script script)
    {
        headless::OnDialog(136, std::move(script));
        dlg.DoModal();
    }

    MemoryRegistryStore store;
    ScopedRegistryStore scope{store};
    CAdvancedDlg dlg;
};

std::vector<int> CheckedFlags(RunningDialog& d)
{
    std::vector<int> ids;
    for (int id = 1009; id <= 1039; ++id)
        if (d.Check(id))
            ids.push_back(id);
    return ids;
}

TEST_F(AdvancedDialog, OpensWithDerivedFlagsShowingTheStoredWordDisabled)
{
    Store(0x47, 5, 1, 4096, 100);
    Run([](RunningDialog& d) {
        EXPECT_EQ(d.Caption(), "Advanced T3D Flags");
        EXPECT_EQ(d.Check(1055), 1);
        EXPECT_EQ(d.Check(1056), 0);
        EXPECT_THAT(CheckedFlags(d), ::testing::ElementsAre(1009, 1010, 1011, 1016, 1038));
        for (int id = 1009; id <= 1039; ++id)
            EXPECT_FALSE(d.Enabled(id)) << id;
        EXPECT_EQ(d.Check(1057), 1);
        EXPECT_EQ(d.Check(1058) + d.Check(1059), 0);
        for (int id : kCustomSizeControls)
            EXPECT_FALSE(d.Enabled(id)) << id;
        EXPECT_TRUE(d.Enabled(1074));
        EXPECT_TRUE(d.Enabled(1076));
        EXPECT_EQ(d.SpinRange(1074), (std::pair{32, 2048}));
        EXPECT_EQ(d.Text(1060), "100");
        EXPECT_EQ(d.Text(1061), "2048") << "a position outside the range shows as the nearest limit";
        EXPECT_EQ(d.Check(1088), 1);
        EXPECT_EQ(d.Check(1089), 0);
        EXPECT_EQ(d.Focus(), 1);
        d.Escape();
    });
}

TEST_F(AdvancedDialog, BoxesShowEveryRowWhoseBitsAreAllSet)
{
    const struct {
        std::uint32_t word;
        std::vector<int> checked;
    } rows[] = {
        {0x10, {1013, 1014}},
        {0x400091, {1009, 1013, 1014, 1017, 1034, 1039}},
        {0x46, {1010, 1011, 1016}},
        {0x1000000, {}},
    };
    for (const auto& row : rows) {
        Store(row.word, 6, 1);
        Run([&](RunningDialog& d) {
            EXPECT_EQ(CheckedFlags(d), row.checked) << std::hex << row.word;
            EXPECT_TRUE(d.Enabled(1009));
            d.Escape();
        });
    }
}

TEST_F(AdvancedDialog, CombinationBoxesCheckTheirComponentsAndComponentsUncheckThem)
{
    Store(0, 6, 1);
    Run([](RunningDialog& d) {
        d.Click(1038);
        EXPECT_THAT(CheckedFlags(d), ::testing::ElementsAre(1009, 1010, 1011, 1016, 1038));
        d.Click(1038); // unchecking leaves the components
        EXPECT_THAT(CheckedFlags(d), ::testing::ElementsAre(1009, 1010, 1011, 1016));
        d.Click(1039);
        EXPECT_THAT(CheckedFlags(d), ::testing::ElementsAre(1009, 1010, 1011, 1013, 1016, 1017, 1034, 1039));
        d.Click(1014); // shares a bit with 1013 but has no rule
        d.Click(1014);
        EXPECT_EQ(d.Check(1039), 1);
        d.Click(1038);
        d.Click(1009);
        EXPECT_EQ(d.Check(1038), 0);
        EXPECT_EQ(d.Check(1039), 0);
        d.Click(1009); // checking a component never checks a combination
        EXPECT_EQ(d.Check(1038) + d.Check(1039), 0);
        d.Click(1);
    });
    EXPECT_EQ(dlg.m_PolyFlags, 0x4000D7u);
    EXPECT_EQ(Stored("PolyFlags"), 0x4000D7u);
}

TEST_F(AdvancedDialog, EachComponentUnchecksItsCombination)
{
    const struct {
        int component;
        int combination;
    } rows[] = {{1010, 1038}, {1011, 1038}, {1016, 1038}, {1034, 1039}, {1013, 1039}, {1017, 1039}};
    for (const auto& row : rows) {
        Store(0x4000D7, 6, 1);
        Run([&](RunningDialog& d) {
            d.Click(row.component);
            EXPECT_EQ(d.Check(row.combination), 0) << row.component;
            EXPECT_EQ(d.Check(row.combination == 1038 ? 1039 : 1038), 1) << row.component;
            d.Escape();
        });
    }
}

TEST_F(AdvancedDialog, FlagSourceButtonsDiscardUnsavedChanges)
{
    Store(0x2, 10, 3, 512, 128);
    Run([](RunningDialog& d) {
        d.Click(1012);
        d.Type(1060, "999");
        d.Click(1088);
        d.Click(1056); // again the selected one: every control back from the members
        EXPECT_THAT(CheckedFlags(d), ::testing::ElementsAre(1010));
        EXPECT_EQ(d.Text(1060), "128");
        EXPECT_EQ(d.Check(1089), 1);
        EXPECT_EQ(d.Check(1088), 0);
        d.Click(1012);
        d.Click(1055);
        EXPECT_THAT(CheckedFlags(d), ::testing::ElementsAre(1010));
        EXPECT_FALSE(d.Enabled(1010));
        d.Click(1);
    });
    EXPECT_FALSE(dlg.UseCustomFlags());
    EXPECT_EQ(dlg.GetPolyFlags(), 0x2u);
    EXPECT_EQ(Stored("Custom"), 9u);
    EXPECT_EQ(Stored("PolyFlags"), 0x2u);
}

TEST_F(AdvancedDialog, OkReadsTheSizeOnlyUnderUseCustomSize)
{
    Store(0, 5, 2, 512, 128);
    Run([](RunningDialog& d) {
        EXPECT_FALSE(d.Type(1060, "64"));
        d.Type(1061, "64");
        d.Click(1);
    });
    EXPECT_EQ(dlg.m_nTxWidth, 512);
    EXPECT_EQ(dlg.m_nTxHeight, 128);

    Run([](RunningDialog& d) {
        d.Click(1059);
        for (int id : kCustomSizeControls)
            EXPECT_TRUE(d.Enabled(id)) << id;
        d.Type(1060, "");
        d.Type(1061, "5000");
        d.Click(1089);
        d.Click(1);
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
    Store(0, 5, 7, 300, 400);
    Run([](RunningDialog& d) {
        EXPECT_EQ(d.Check(1057) + d.Check(1058) + d.Check(1059), 0);
        for (int id : kCustomSizeControls)
            EXPECT_TRUE(d.Enabled(id)) << id;
        d.Type(1060, "64");
        d.Click(1);
    });
    EXPECT_EQ(dlg.m_nTxOpt, 7);
    EXPECT_EQ(dlg.m_nTxHeight, 400);
    EXPECT_EQ(Stored("TxOpt"), 7u);
}

TEST_F(AdvancedDialog, CancelDropsBoxesAndEditsButKeepsRadioChoicesAndSaves)
{
    Store(0x1, 6, 1, 512, 128);
    Run([](RunningDialog& d) {
        d.Click(1058);
        EXPECT_FALSE(d.Enabled(1060));
        d.Click(1012);
        d.Click(1089);
        d.Click(2);
    });
    EXPECT_EQ(dlg.m_nTxOpt, TXOPT_PROMPT);
    EXPECT_TRUE(dlg.IsPromptForSize());
    EXPECT_EQ(dlg.m_PolyFlags, 0x1u);
    EXPECT_FALSE(dlg.m_bResetFiles);
    EXPECT_EQ(Stored("TxOpt"), 2u);

    Run([](RunningDialog& d) {
        d.Click(1055);
        EXPECT_TRUE(d.Close());
    });
    EXPECT_FALSE(dlg.UseCustomFlags());
    EXPECT_EQ(Stored("Custom"), 5u);
}

TEST_F(AdvancedDialog, FailedLoadOpensWithDefaultWordSizeAndOption)
{
    PlantSetting(store.tree, "PolyFlags", 0x47);
    PlantSetting(store.tree, "Custom", 10);
    PlantSetting(store.tree, "TxOpt", 3);
    PlantSetting(store.tree, "TxWidth", 512); // no TxHeight: the load fails
    Run([](RunningDialog& d) {
        EXPECT_TRUE(CheckedFlags(d).empty());
        EXPECT_EQ(d.Check(1057), 1);
        EXPECT_EQ(d.Text(1061), "256");
        EXPECT_EQ(d.Check(1056), 1) << "the booleans keep what the load gave";
        EXPECT_EQ(d.Check(1089), 1);
        d.Escape();
    });
    EXPECT_EQ(Stored("TxHeight"), 256u);
}

TEST_F(AdvancedDialog, ToolTipsForFlagsAndOptionsOnly)
{
    Store(0, 5, 1);
    Run([](RunningDialog& d) {
        for (const PolyFlagRow& row : PolyFlagTable)
            EXPECT_EQ(d.ToolTip(row.checkBoxId), std::string(row.toolTip)) << row.name;
        const std::pair<int, const char*> options[] = {
            {1055, "Polygon flags in T3D file will be based on ASE polygon settings"},
            {1056, "Polygon flags in T3D will be those shown below"},
            {1057, "Uses default Unreal texture dimensions of 256 x 256 pixels"},
            {1058, "During conversion you will be prompted for each texture dimensions"},
            {1059, "Use custom texture dimensions"},
            {1060, "Height of texture in pixels"},
            {1061, "Width of texture in pixels"},
        };
        for (const auto& [id, tip] : options)
            EXPECT_EQ(d.ToolTip(id), std::string(tip)) << id;
        for (int id : {1, 2, 1051, 1052, 1045, 1063, 1064, 1065, 1074, 1076, 1086, 1088, 1089})
            EXPECT_EQ(d.ToolTip(id), std::nullopt) << id;
        EXPECT_EQ(d.ToolTipAt(33), std::nullopt) << "Combination Flags label";
        d.Escape();
    });
}

} // namespace
