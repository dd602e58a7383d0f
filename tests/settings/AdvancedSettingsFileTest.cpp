// The settings through the user's registry file, as the Linux program keeps them.
#include "settings/CAdvancedDlg.h"

#include "platform/FileRegistryStore.h"
#include "platform/RegistryText.h"
#include "support/IsolatedConfigHome.h"
#include "support/RegistryFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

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
    TempDir dir;
    std::string path = dir / "polyquill/registry.reg";
    FileRegistryStore store{path};
    ScopedRegistryStore scope{store};
    CAdvancedDlg dlg;
};

TEST_F(SettingsFile, SavedDefaultsReadAsText)
{
    EXPECT_FALSE(dlg.LoadSettings());
    EXPECT_EQ(ReadBytes(path), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]\n\n"
                               "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill]\n"
                               "\"PolyFlags\"=dword:00000000\n\n");
    dlg.SaveSettings();
    EXPECT_EQ(ReadBytes(path), kDefaultsText);
    EXPECT_TRUE(dlg.LoadSettings());
}

TEST_F(SettingsFile, RoundTripAndHandEditSeenAtNextLoad)
{
    dlg.m_bResetFiles = true;
    dlg.m_nTxOpt = TXOPT_CUSTOM;
    dlg.m_nTxWidth = 128;
    dlg.m_nTxHeight = 64;
    dlg.m_PolyFlags = 0x400091;
    dlg.SaveSettings();
    CAdvancedDlg other;
    ASSERT_TRUE(other.LoadSettings());
    EXPECT_EQ(other.GetTextureWidth(), 128);
    EXPECT_EQ(other.GetTextureHeight(), 64);
    EXPECT_EQ(other.GetPolyFlags(), 0x400091u);
    EXPECT_TRUE(other.ResetFilesAfterConversion());
    EXPECT_FALSE(other.UseCustomFlags());

    std::string text = ReadBytes(path);
    const std::string from = "\"TxWidth\"=dword:00000080";
    text.replace(text.find(from), from.size(), "\"TxWidth\" = dword:200\r");
    WriteBytes(path, text);
    ASSERT_TRUE(other.LoadSettings());
    EXPECT_EQ(other.GetTextureWidth(), 512);
}

TEST_F(SettingsFile, DamagedFileLoadsWhatParsesAndNextSaveRewritesIt)
{
    std::filesystem::create_directories(dir / "polyquill");
    WriteBytes(path, "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill]\n"
                     "\"PolyFlags\"=dword:00000040\n"
                     "\"Custom\"=dword:zz\n" +
                         std::string("\x01\xFF\0garbage\n", 11) +
                         "\"TxOpt\"=dword:00000002\n"
                         "\"TxWidth\"=dwo");
    EXPECT_FALSE(dlg.LoadSettings()) << "TxHeight is missing";
    EXPECT_EQ(dlg.m_PolyFlags, 0x40u);
    EXPECT_FALSE(dlg.m_bCustomFlags);
    EXPECT_TRUE(dlg.IsPromptForSize());
    EXPECT_EQ(dlg.m_nTxWidth, 256);
    dlg.SaveSettings();
    const std::string text = ReadBytes(path);
    EXPECT_EQ(FormatRegistryText(ParseRegistryText(text)), text) << "the file is whole again";
    CAdvancedDlg other;
    EXPECT_TRUE(other.LoadSettings());
    EXPECT_EQ(other.m_PolyFlags, 0x40u);
    EXPECT_EQ(other.m_nTxOpt, TXOPT_PROMPT);
}

TEST_F(SettingsFile, TwoProgramsSavingInTurn)
{
    FileRegistryStore second(path);
    dlg.m_nTxWidth = 111;
    dlg.m_nTxOpt = TXOPT_CUSTOM;
    dlg.SaveSettings();
    CAdvancedDlg other;
    {
        ScopedRegistryStore theirs(second);
        ASSERT_TRUE(other.LoadSettings());
        EXPECT_EQ(other.GetTextureWidth(), 111);
        other.m_nTxWidth = 222;
        other.SaveSettings();
    }
    ASSERT_TRUE(dlg.LoadSettings());
    EXPECT_EQ(dlg.GetTextureWidth(), 222);
}

TEST_F(SettingsFile, RemovalKeepsOnlyTheMakerKey)
{
    dlg.SaveSettings();
    dlg.RemoveSettings();
    EXPECT_EQ(ReadBytes(path), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]\n\n");
    dlg.RemoveSettings();
    EXPECT_EQ(ReadBytes(path), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]\n\n");
}

// What the program does on its own: the default store is the user's file.
TEST(SettingsDefaultFile, UninstallThroughTheUsersFile)
{
    CAdvancedDlg dlg;
    dlg.SaveSettings();
    const std::string path = UserRegistryFilePath();
    ASSERT_EQ(ReadBytes(path), kDefaultsText);
    dlg.RemoveSettings();
    EXPECT_EQ(ReadBytes(path), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]\n\n");
}

} // namespace
