// The settings through the user's registry file, as the Linux program keeps them.
#include "settings/AdvancedSettings.h"

#include "platform/FileRegistryStore.h"
#include "platform/RegistryText.h"
#include "support/IsolatedConfigHome.h"
#include "support/RegistryFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The file left by saving untouched settings, compared byte for byte. Values stand in name order,
// not the order SaveSettings writes them, which starts with PolyFlags. Custom is 5 with both of
// its switches off, and 0x100 is the default size of 256.
const char* const kDefaultsText = "REGEDIT4\n"
                                  "\n"
                                  "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]\n"
                                  "\n"
                                  "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill]\n"
                                  "\"Custom\"=dword:00000005\n"
                                  "\"PolyFlags\"=dword:00000000\n"
                                  "\"TxHeight\"=dword:00000100\n"
                                  "\"TxOpt\"=dword:00000001\n"
                                  "\"TxWidth\"=dword:00000100\n"
                                  "\n";

class SettingsFile : public ::testing::Test {
protected:
    // Declaration order matters: path is built from dir, store from path, and scope refers to
    // store. Destruction runs backwards, so the scope ends before the store it names, and dir goes
    // last.
    TempDir dir;
    std::string path = dir / "polyquill/registry.reg";
    FileRegistryStore store{path};
    ScopedRegistryStore scope{store};
    ::AdvancedSettings settings;
};

TEST_F(SettingsFile, SavedDefaultsReadAsText)
{
    // A first load fails because it writes only PolyFlags, but it already creates the file, with
    // the maker key as an empty section of its own.
    EXPECT_FALSE(settings.LoadSettings());
    EXPECT_EQ(ReadBytes(path), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]\n\n"
                               "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill]\n"
                               "\"PolyFlags\"=dword:00000000\n\n");
    settings.SaveSettings();
    EXPECT_EQ(ReadBytes(path), kDefaultsText);
    EXPECT_TRUE(settings.LoadSettings());
}

TEST_F(SettingsFile, RoundTripAndHandEditSeenAtNextLoad)
{
    settings.m_bResetFiles = true;
    settings.m_nTxOpt = TXOPT_CUSTOM;
    settings.m_nTxWidth = 128;
    settings.m_nTxHeight = 64;
    settings.m_PolyFlags = 0x400091;
    settings.SaveSettings();
    ::AdvancedSettings other;
    // The new object is given no store; it reaches the same file through the fixture's scope.
    ASSERT_TRUE(other.LoadSettings());
    EXPECT_EQ(other.GetTextureWidth(), 128);
    EXPECT_EQ(other.GetTextureHeight(), 64);
    EXPECT_EQ(other.GetPolyFlags(), 0x400091u);
    EXPECT_TRUE(other.ResetFilesAfterConversion());
    EXPECT_FALSE(other.UseCustomFlags());

    std::string text = ReadBytes(path);
    const std::string from = "\"TxWidth\"=dword:00000080";
    // 128 was saved as 00000080. The edit adds spaces around the equals sign, drops the leading
    // zeros and leaves a stray CR before the line's LF; 0x200 must still read as 512. If the
    // searched text were absent, replace would throw std::out_of_range.
    text.replace(text.find(from), from.size(), "\"TxWidth\" = dword:200\r");
    WriteBytes(path, text);
    ASSERT_TRUE(other.LoadSettings());
    EXPECT_EQ(other.GetTextureWidth(), 512);
}

TEST_F(SettingsFile, DamagedFileLoadsWhatParsesAndNextSaveRewritesIt)
{
    std::filesystem::create_directories(dir / "polyquill");
    // The explicit length of 11 keeps the NUL inside the garbage line; without it the string would
    // end there. The last line is cut off in the middle of its type, and TxHeight never appears.
    WriteBytes(path, "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill]\n"
                     "\"PolyFlags\"=dword:00000040\n"
                     "\"Custom\"=dword:zz\n" +
                         std::string("\x01\xFF\0garbage\n", 11) +
                         "\"TxOpt\"=dword:00000002\n"
                         "\"TxWidth\"=dwo");
    EXPECT_FALSE(settings.LoadSettings()) << "TxHeight is missing";
    EXPECT_EQ(settings.m_PolyFlags, 0x40u);
    // An unparsable number counts as a missing value, so the default stays.
    EXPECT_FALSE(settings.m_bCustomFlags);
    EXPECT_TRUE(settings.IsPromptForSize());
    EXPECT_EQ(settings.m_nTxWidth, 256);
    settings.SaveSettings();
    const std::string text = ReadBytes(path);
    // A leftover of the garbage or of the cut-off line would not survive parsing and formatting,
    // and the two texts would differ.
    EXPECT_EQ(FormatRegistryText(ParseRegistryText(text)), text) << "the file is whole again";
    ::AdvancedSettings other;
    EXPECT_TRUE(other.LoadSettings());
    EXPECT_EQ(other.m_PolyFlags, 0x40u);
    EXPECT_EQ(other.m_nTxOpt, TXOPT_PROMPT);
}

TEST_F(SettingsFile, TwoProgramsSavingInTurn)
{
    // A second store on the same path plays the other program.
    FileRegistryStore second(path);
    settings.m_nTxWidth = 111;
    // Without the custom option GetTextureWidth could answer 256 instead of the stored width.
    settings.m_nTxOpt = TXOPT_CUSTOM;
    settings.SaveSettings();
    ::AdvancedSettings other;
    {
        ScopedRegistryStore theirs(second);
        ASSERT_TRUE(other.LoadSettings());
        EXPECT_EQ(other.GetTextureWidth(), 111);
        other.m_nTxWidth = 222;
        other.SaveSettings();
    }
    // The first store wrote 111 itself, so it sees 222 only if it goes back to the file.
    ASSERT_TRUE(settings.LoadSettings());
    EXPECT_EQ(settings.GetTextureWidth(), 222);
}

TEST_F(SettingsFile, RemovalKeepsOnlyTheMakerKey)
{
    settings.SaveSettings();
    settings.RemoveSettings();
    EXPECT_EQ(ReadBytes(path), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]\n\n");
    // Removing twice must be harmless: the second call finds no application key and leaves the
    // bytes as they are.
    settings.RemoveSettings();
    EXPECT_EQ(ReadBytes(path), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]\n\n");
}

// What the program does on its own: the default store is the user's file.
TEST(SettingsDefaultFile, UninstallThroughTheUsersFile)
{
    ::AdvancedSettings settings;
    settings.SaveSettings();
    const std::string path = UserRegistryFilePath();
    // The whole file is compared, so this test needs a user file that holds nothing else
    // beforehand.
    ASSERT_EQ(ReadBytes(path), kDefaultsText);
    settings.RemoveSettings();
    EXPECT_EQ(ReadBytes(path), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]\n\n");
}

} // namespace
