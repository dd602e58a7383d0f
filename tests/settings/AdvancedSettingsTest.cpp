/*
 * Runs the settings object against an in-memory registry and checks both the values left in the
 * tree and the exact calls that put or read them there. The fixture puts its store in force for
 * the whole test, so a second settings object made in a test body reads what the first one saved.
 * Tests plant values straight into the tree, which leaves the call log to the settings alone.
 * Derived fixtures reuse this setup for tables of stored values and for a user who is refused the
 * machine's key. After each test the count of open registry keys must be back at zero.
 */
#include "settings/AdvancedSettings.h"

#include "support/RegistryFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

// The fixture bears the name of the class it tests, so inside it and its tests the real class must
// be written ::AdvancedSettings.
class AdvancedSettings : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(OpenRegistryKeyCount(), 0u) << "a registry handle was left open"; }

    // Fills the machine's key with all five values, the state in which a load succeeds. The
    // arguments follow the order in which LoadSettings reads them.
    void PlantAll(std::uint32_t flags, std::uint32_t custom, std::uint32_t option, std::uint32_t width,
                  std::uint32_t height)
    {
        PlantSetting(store.tree, "PolyFlags", flags);
        PlantSetting(store.tree, "Custom", custom);
        PlantSetting(store.tree, "TxOpt", option);
        PlantSetting(store.tree, "TxWidth", width);
        PlantSetting(store.tree, "TxHeight", height);
    }

    // The store must come before the scope that refers to it, so that it is built first and
    // destroyed last.
    MemoryRegistryStore store;
    ScopedRegistryStore scope{store};
    ::AdvancedSettings settings;
};

TEST_F(AdvancedSettings, FirstRunCreatesKeyWithPolyFlagsOnly)
{
    EXPECT_FALSE(settings.LoadSettings());
    ASSERT_TRUE(store.tree.contains(kApplicationPath));
    EXPECT_EQ(store.tree.at(kApplicationPath).size(), 1u);
    EXPECT_EQ(SettingWord(store.tree, "PolyFlags"), 0u);
    // The maker key exists only as the parent of the application key and gets no value of its own.
    EXPECT_TRUE(store.tree.at(kMakerPath).empty());
    EXPECT_THAT(CallsStartingWith(store.calls, "RegSetValueExA"),
                ElementsAre(R"(RegSetValueExA(Software\Tarnwick\Polyquill, PolyFlags, dword:00000000) = 0)"));
    EXPECT_FALSE(settings.m_bResetFiles);
    EXPECT_EQ(settings.m_nTxWidth, 256);
    EXPECT_EQ(settings.m_nTxHeight, 256);
    EXPECT_EQ(settings.m_nTxOpt, TXOPT_ASSUME256);
    EXPECT_EQ(settings.m_PolyFlags, 0u);
    EXPECT_FALSE(settings.m_bCustomFlags);
    // The second run finds the key and still lacks four values.
    EXPECT_FALSE(settings.LoadSettings());
    // The second load adds nothing: PolyFlags is still the only value stored.
    EXPECT_EQ(store.tree.at(kApplicationPath).size(), 1u);
}

TEST_F(AdvancedSettings, LoadOpensAfreshForEachValueInOrder)
{
    PlantAll(0x40, 6, 3, 512, 128);
    EXPECT_TRUE(settings.LoadSettings());
    const std::string open = R"(RegOpenKeyExA(HKLM, Software\Tarnwick\Polyquill) = 0)";
    const std::string close = R"(RegCloseKey(Software\Tarnwick\Polyquill) = 0)";
    const auto query = [](const char* name) {
        return std::string(R"(RegQueryValueExA(Software\Tarnwick\Polyquill, )") + name + ") = 0";
    };
    // ElementsAre fixes the whole log, so keeping one handle open for several values would fail
    // here. The order counts too: TxHeight is read last, and its query decides what LoadSettings
    // returns.
    EXPECT_THAT(store.calls,
                ElementsAre(open, query("PolyFlags"), close, open, query("Custom"), close, open, query("TxOpt"), close,
                            open, query("TxWidth"), close, open, query("TxHeight"), close));
    EXPECT_EQ(settings.m_PolyFlags, 0x40u);
    EXPECT_TRUE(settings.m_bCustomFlags);
    EXPECT_FALSE(settings.m_bResetFiles);
    EXPECT_EQ(settings.m_nTxOpt, TXOPT_CUSTOM);
    EXPECT_EQ(settings.m_nTxWidth, 512);
    EXPECT_EQ(settings.m_nTxHeight, 128);
}

TEST_F(AdvancedSettings, SavingDefaultsWritesFiveValuesHeightBeforeWidth)
{
    settings.SaveSettings();
    const std::string key = R"(Software\Tarnwick\Polyquill)";
    // The first open gives 2, file not found, so the key is created and PolyFlags is written
    // through the handle from that creation. The four later values find the key and only open it.
    // Height goes before width here, the reverse of loading.
    EXPECT_THAT(
        store.calls,
        ElementsAre("RegOpenKeyExA(HKLM, " + key + ") = 2", "RegCreateKeyExA(HKLM, " + key + ") = 0",
                    "RegSetValueExA(" + key + ", PolyFlags, dword:00000000) = 0", "RegCloseKey(" + key + ") = 0",
                    "RegOpenKeyExA(HKLM, " + key + ") = 0", "RegSetValueExA(" + key + ", Custom, dword:00000005) = 0",
                    "RegCloseKey(" + key + ") = 0", "RegOpenKeyExA(HKLM, " + key + ") = 0",
                    "RegSetValueExA(" + key + ", TxOpt, dword:00000001) = 0", "RegCloseKey(" + key + ") = 0",
                    "RegOpenKeyExA(HKLM, " + key + ") = 0", "RegSetValueExA(" + key + ", TxHeight, dword:00000100) = 0",
                    "RegCloseKey(" + key + ") = 0", "RegOpenKeyExA(HKLM, " + key + ") = 0",
                    "RegSetValueExA(" + key + ", TxWidth, dword:00000100) = 0", "RegCloseKey(" + key + ") = 0"));
    EXPECT_EQ(store.tree.at(kApplicationPath).size(), 5u);
    for (const char* name : {"PolyFlags", "Custom", "TxOpt", "TxHeight", "TxWidth"})
        EXPECT_TRUE(SettingWord(store.tree, name).has_value()) << name << " is not a 4-byte REG_DWORD";
}

TEST_F(AdvancedSettings, RoundTripThroughStore)
{
    settings.m_bResetFiles = true;
    settings.m_nTxWidth = 1024;
    // Sizes are signed in the object but stored as an unsigned word: -5 becomes 0xFFFFFFFB and
    // must come back as -5.
    settings.m_nTxHeight = -5;
    // No range check may step in on saving or loading; an option of 7 comes back as 7.
    settings.m_nTxOpt = static_cast<TXOPT>(7);
    settings.m_PolyFlags = 0x80000001u;
    settings.m_bCustomFlags = true;
    settings.SaveSettings();
    // Custom packs two switches into two bit pairs, each 01 for off and 10 for on. Custom flags
    // use the low pair and resetting files the next, so both on gives 2 + 8 = 10.
    EXPECT_EQ(SettingWord(store.tree, "Custom"), 10u);
    EXPECT_EQ(SettingWord(store.tree, "TxHeight"), 0xFFFFFFFBu);
    ::AdvancedSettings other;
    EXPECT_TRUE(other.LoadSettings());
    EXPECT_TRUE(other.m_bResetFiles);
    EXPECT_EQ(other.m_nTxWidth, 1024);
    EXPECT_EQ(other.m_nTxHeight, -5);
    EXPECT_EQ(other.m_nTxOpt, 7);
    EXPECT_EQ(other.m_PolyFlags, 0x80000001u);
    EXPECT_TRUE(other.m_bCustomFlags);
}

// One row of the Custom table: the word found in the registry, the two switches it loads as, and
// the word that saving them again writes.
struct CustomCase {
    std::uint32_t stored;
    bool customFlags;
    bool resetFiles;
    std::uint32_t saved;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CustomCase; otherwise a failure would print the row's raw bytes.
void PrintTo(const CustomCase& row, std::ostream* out)
{
    *out << "Custom=" << row.stored;
}

class CustomValues : public AdvancedSettings, public ::testing::WithParamInterface<CustomCase> { };

// Loading looks at bits 1 and 3 alone, while saving always writes complete pairs, so a word that
// was not well formed is normalised by one load and save.
TEST_P(CustomValues, LoadFromBitsOneAndThreeSavePacked)
{
    const CustomCase& row = GetParam();
    PlantAll(0, row.stored, 1, 256, 256);
    EXPECT_TRUE(settings.LoadSettings());
    EXPECT_EQ(settings.UseCustomFlags(), row.customFlags);
    EXPECT_EQ(settings.ResetFilesAfterConversion(), row.resetFiles);
    settings.SaveSettings();
    EXPECT_EQ(SettingWord(store.tree, "Custom"), row.saved);
}

// A stored 2 has bit 1 set and bit 3 clear: custom flags on, resetting off, saved as 2 + 4 = 6.
// 0xF5 has both bits clear and saves as 5, losing its upper half; 0xFFFFFFFF has both set and
// saves as 10. The stored number makes each test name, so it must differ from row to row.
INSTANTIATE_TEST_SUITE_P(
    Table, CustomValues,
    ::testing::Values(CustomCase{5, false, false, 5}, CustomCase{6, true, false, 6}, CustomCase{9, false, true, 9},
                      CustomCase{10, true, true, 10}, CustomCase{0, false, false, 5}, CustomCase{2, true, false, 6},
                      CustomCase{8, false, true, 9}, CustomCase{1, false, false, 5}, CustomCase{4, false, false, 5},
                      CustomCase{0xF5, false, false, 5}, CustomCase{0xFFFFFFFF, true, true, 10}),
    [](const ::testing::TestParamInfo<CustomCase>& row) { return "Stored" + std::to_string(row.param.stored); });

TEST_F(AdvancedSettings, TextureOptionThroughAccessors)
{
    for (std::int32_t option = 0; option <= 7; ++option) {
        SCOPED_TRACE(option);
        // Width and height differ, so a getter that returned the wrong one would show.
        PlantAll(0, 5, static_cast<std::uint32_t>(option), 512, 300);
        ASSERT_TRUE(settings.LoadSettings());
        EXPECT_EQ(settings.m_nTxOpt, option) << "stored unchanged";
        // Options 1 and 2 hide the stored size behind 256; the others, 0 and 4 to 7 included, let
        // it through like the custom option 3.
        const bool fixed = option == 1 || option == 2;
        EXPECT_EQ(settings.IsPromptForSize(), option == 2);
        EXPECT_EQ(settings.GetTextureWidth(), fixed ? 256 : 512);
        EXPECT_EQ(settings.GetTextureHeight(), fixed ? 256 : 300);
    }
    settings.m_nTxOpt = TXOPT_CUSTOM;
    settings.m_nTxWidth = 0;
    settings.m_nTxHeight = -1;
    // The getters do not clamp: zero and negative sizes reach the caller, who must be ready for
    // them.
    EXPECT_EQ(settings.GetTextureWidth(), 0);
    EXPECT_EQ(settings.GetTextureHeight(), -1);
}

TEST_F(AdvancedSettings, MissingTxHeightFailsLoadButKeepsWhatWasRead)
{
    PlantAll(0x10, 10, 3, 640, 480);
    store.tree.at(kApplicationPath).erase("TxHeight");
    EXPECT_FALSE(settings.LoadSettings());
    EXPECT_EQ(settings.m_PolyFlags, 0x10u);
    EXPECT_TRUE(settings.m_bCustomFlags);
    EXPECT_TRUE(settings.m_bResetFiles);
    EXPECT_EQ(settings.m_nTxOpt, TXOPT_CUSTOM);
    EXPECT_EQ(settings.m_nTxWidth, 640);
    // The values before the gap were taken over; only the missing one stands at its default.
    EXPECT_EQ(settings.m_nTxHeight, 256);
    // Only the last attempt counts: a missing earlier value does not.
    PlantSetting(store.tree, "TxHeight", 480);
    store.tree.at(kApplicationPath).erase("PolyFlags");
    EXPECT_TRUE(settings.LoadSettings());
    // The earlier load had left 0x10 here. The 0 shows that a load starts from the defaults and
    // does not keep what the object held before.
    EXPECT_EQ(settings.m_PolyFlags, 0u);
}

// One row of the odd value table: the test's name, the registry value to replace, the type and
// bytes to put there, and the outcome of the load.
struct OddValueCase {
    const char* name;
    const char* value;
    RegistryValue stored;
    std::int32_t width;
    std::int32_t height;
    bool loaded;
};

void PrintTo(const OddValueCase& row, std::ostream* out)
{
    *out << row.name;
}

class OddValues : public AdvancedSettings, public ::testing::WithParamInterface<OddValueCase> { };

// Four bytes are read whatever the type; fewer replace only the low bytes of
// the default, more do not fit and leave the default.
TEST_P(OddValues, ReadAtMostFourBytes)
{
    const OddValueCase& row = GetParam();
    // Both sizes start at 512, which is not the default, so the size that a row leaves alone must
    // still read 512 and a rejected one shows as 256.
    PlantAll(0, 5, 3, 512, 512);
    Plant(store.tree, kApplicationPath, row.value, row.stored);
    EXPECT_EQ(settings.LoadSettings(), row.loaded);
    EXPECT_EQ(settings.m_nTxWidth, row.width);
    EXPECT_EQ(settings.m_nTxHeight, row.height);
}

// The default 256 is the bytes 00 01 00 00. A single 0x20 replaces the first and gives 0x120,
// while 80 00 also clears the second and gives 0x80. The string's bytes 36 34 00 00 read as
// 0x3436. An oversized TxWidth does not fail the load, because TxHeight is read after it; an
// oversized TxHeight does. An empty value still counts as read.
INSTANTIATE_TEST_SUITE_P(
    Table, OddValues,
    ::testing::Values(OddValueCase{"StringOfThree", "TxWidth", {REG_SZ, {'6', '4', 0, 0}}, 0x3436, 512, true},
                      OddValueCase{"BinaryFour", "TxWidth", {REG_BINARY, {0, 2, 0, 0}}, 512, 512, true},
                      OddValueCase{"BinaryTwo", "TxWidth", {REG_BINARY, {0x80, 0}}, 0x80, 512, true},
                      OddValueCase{"BinaryOneKeepsHighBytes", "TxWidth", {REG_BINARY, {0x20}}, 0x120, 512, true},
                      OddValueCase{"EmptyBinary", "TxHeight", {REG_BINARY, {}}, 512, 256, true},
                      OddValueCase{"NoneTypeFour", "TxHeight", {REG_NONE, {64, 0, 0, 0}}, 512, 64, true},
                      OddValueCase{"QwordTooLarge", "TxWidth", {REG_QWORD, {1, 1, 0, 0, 0, 0, 0, 0}}, 256, 512, true},
                      OddValueCase{
                          "FiveBytesInLastFailsLoad", "TxHeight", {REG_BINARY, {1, 1, 1, 1, 1}}, 512, 256, false}),
    [](const ::testing::TestParamInfo<OddValueCase>& row) { return std::string(row.param.name); });

TEST_F(AdvancedSettings, RemovalDeletesValuesAndKeyButNotMaker)
{
    PlantAll(1, 5, 1, 256, 256);
    // A value in the maker key shows that removal spares the key and its contents.
    Plant(store.tree, kMakerPath, "Owner", Dword(3));
    settings.RemoveSettings();
    EXPECT_FALSE(store.tree.contains(kApplicationPath));
    ASSERT_TRUE(store.tree.contains(kMakerPath));
    EXPECT_EQ(store.tree.at(kMakerPath).size(), 1u);
    const std::string app = R"(Software\Tarnwick\Polyquill)";
    // Each name is deleted as a value and then tried as a subkey, which gives 2 because there is
    // none. The application key itself goes last, through its parent.
    EXPECT_THAT(CallsStartingWith(store.calls, "RegDelete"),
                ElementsAre("RegDeleteValueA(" + app + ", PolyFlags) = 0", "RegDeleteKeyA(" + app + ", PolyFlags) = 2",
                            "RegDeleteValueA(" + app + ", Custom) = 0", "RegDeleteKeyA(" + app + ", Custom) = 2",
                            "RegDeleteValueA(" + app + ", TxOpt) = 0", "RegDeleteKeyA(" + app + ", TxOpt) = 2",
                            "RegDeleteValueA(" + app + ", TxHeight) = 0", "RegDeleteKeyA(" + app + ", TxHeight) = 2",
                            "RegDeleteValueA(" + app + ", TxWidth) = 0", "RegDeleteKeyA(" + app + ", TxWidth) = 2",
                            R"(RegDeleteKeyA(Software\Tarnwick, Polyquill) = 0)"));
    // The next run starts over as a first run.
    EXPECT_FALSE(settings.LoadSettings());
    EXPECT_EQ(store.tree.at(kApplicationPath).size(), 1u);
}

TEST_F(AdvancedSettings, RemovalWithoutApplicationKey)
{
    AddRegistryKey(store.tree, kMakerPath);
    // A copy, to be compared with the tree after the removal.
    RegistryTree before = store.tree;
    settings.RemoveSettings();
    EXPECT_EQ(store.tree, before);
    // With no application key to open, no value is tried; only the deletion from the maker key is,
    // and it finds nothing.
    EXPECT_THAT(CallsStartingWith(store.calls, "RegDelete"),
                ElementsAre(R"(RegDeleteKeyA(Software\Tarnwick, Polyquill) = 2)"));
    // Nor does anything happen without the maker key.
    store.tree = EmptyRegistryTree();
    // The log still holds the deletion tried above, which would spoil the check for none below.
    store.calls.clear();
    settings.RemoveSettings();
    EXPECT_EQ(store.tree, EmptyRegistryTree());
    EXPECT_TRUE(CallsStartingWith(store.calls, "RegDelete").empty());
}

// A standard user may not have the machine's key with full access: the
// settings live under the same path in HKEY_CURRENT_USER, with the same rules.
class StandardUserSettings : public AdvancedSettings {
protected:
    // The store refuses the machine's key from the first call on, while the user's hive stays
    // usable.
    void SetUp() override { store.refuseKeyAccess = true; }
};

TEST_F(StandardUserSettings, FirstRunSaveAndLoadUseTheUserKey)
{
    EXPECT_FALSE(settings.LoadSettings());
    ASSERT_TRUE(store.tree.contains(kUserApplicationPath));
    EXPECT_EQ(store.tree.at(kUserApplicationPath).size(), 1u);
    settings.m_PolyFlags = 0x147;
    settings.m_bCustomFlags = true;
    settings.m_nTxOpt = TXOPT_CUSTOM;
    settings.m_nTxWidth = 64;
    settings.m_nTxHeight = 32;
    settings.SaveSettings();
    EXPECT_EQ(SettingWord(store.tree, "PolyFlags", kUserApplicationPath), 0x147u);
    EXPECT_EQ(SettingWord(store.tree, "Custom", kUserApplicationPath), 6u);
    EXPECT_EQ(SettingWord(store.tree, "TxHeight", kUserApplicationPath), 32u);
    ::AdvancedSettings next;
    EXPECT_TRUE(next.LoadSettings());
    EXPECT_EQ(next.m_PolyFlags, 0x147u);
    EXPECT_TRUE(next.m_bCustomFlags);
    EXPECT_EQ(next.m_nTxOpt, TXOPT_CUSTOM);
    EXPECT_EQ(next.m_nTxWidth, 64);
    EXPECT_EQ(next.m_nTxHeight, 32);
    // Falling back must not leave an empty maker key behind in the machine's hive.
    EXPECT_FALSE(store.tree.contains(kMakerPath));
    // Each value still tries the machine's key first.
    EXPECT_EQ(CallsStartingWith(store.calls, "RegOpenKeyExA(HKLM").size(),
              CallsStartingWith(store.calls, "RegOpenKeyExA(HKCU").size());
}

TEST_F(StandardUserSettings, MachineValuesAreNotReadWithoutFullAccess)
{
    PlantAll(0x40, 10, 3, 512, 512);
    const RegistryValues machine = store.tree.at(kApplicationPath);
    // The machine's key holds all five values, yet the load fails: it ends up in the user's key,
    // which still lacks TxHeight.
    EXPECT_FALSE(settings.LoadSettings());
    EXPECT_EQ(settings.m_PolyFlags, 0u);
    EXPECT_EQ(settings.m_nTxWidth, 256);
    settings.SaveSettings();
    // Saving must leave the machine's values untouched and put all five into the user's key.
    EXPECT_EQ(store.tree.at(kApplicationPath), machine);
    EXPECT_EQ(store.tree.at(kUserApplicationPath).size(), 5u);
}

TEST_F(AdvancedSettings, WhereTheMachineKeyWorksTheUserKeyIsLeftAlone)
{
    PlantAll(0x40, 6, 1, 256, 256);
    // A differing value in the user's key would give itself away as 0x99 if the load looked there.
    Plant(store.tree, kUserApplicationPath, "PolyFlags", Dword(0x99));
    const RegistryValues user = store.tree.at(kUserApplicationPath);
    EXPECT_TRUE(settings.LoadSettings());
    EXPECT_EQ(settings.m_PolyFlags, 0x40u);
    settings.SaveSettings();
    EXPECT_EQ(store.tree.at(kUserApplicationPath), user);
    // Neither the load nor the save may even open the user's hive while the machine's key works.
    EXPECT_TRUE(CallsStartingWith(store.calls, "RegOpenKeyExA(HKCU").empty());
}

TEST_F(AdvancedSettings, RemovalDeletesTheKeyFromBothHivesButNotTheMakers)
{
    PlantAll(1, 5, 1, 256, 256);
    // Here the application key exists in both hives at once, and one removal must clear both.
    Plant(store.tree, kUserApplicationPath, "TxOpt", Dword(3));
    Plant(store.tree, kUserMakerPath, "Owner", Dword(3));
    settings.RemoveSettings();
    EXPECT_FALSE(store.tree.contains(kApplicationPath));
    EXPECT_FALSE(store.tree.contains(kUserApplicationPath));
    EXPECT_TRUE(store.tree.contains(kMakerPath));
    ASSERT_TRUE(store.tree.contains(kUserMakerPath));
    EXPECT_EQ(store.tree.at(kUserMakerPath).size(), 1u);
    // A standard user removes what is in its own hive.
    Plant(store.tree, kUserApplicationPath, "TxOpt", Dword(3));
    PlantAll(1, 5, 1, 256, 256);
    store.refuseKeyAccess = true;
    settings.RemoveSettings();
    EXPECT_FALSE(store.tree.contains(kUserApplicationPath));
    // The refused machine key stays with its values, and the refusal does not stop the removal
    // from the user's hive.
    EXPECT_TRUE(store.tree.contains(kApplicationPath));
}

} // namespace
