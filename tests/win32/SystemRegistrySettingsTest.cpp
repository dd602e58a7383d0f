// The settings on the system's registry as a standard user has it: the
// application key under HKEY_LOCAL_MACHINE exists but grants only reading, so
// loading and saving go to HKEY_CURRENT_USER.
#include "platform/Registry.h"
#include "app/CAdvancedDlg.h"

#include <sddl.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr const wchar_t* kApplicationKey = L"Software\\Tarnwick\\Polyquill";
constexpr const wchar_t* kMakerKey = L"Software\\Tarnwick";

// Opens the key with WRITE_DAC alone, a right the key's owner keeps when the DACL grants only
// reading, so TearDown can lift the lock that SetUp puts on. Returns false if the key does not
// open or the SDDL text does not convert.
bool SetKeySecurity(const wchar_t* sddl)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kApplicationKey, 0, WRITE_DAC, &key) != ERROR_SUCCESS)
        return false;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    bool done = ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr) &&
                RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
    // The descriptor is still null if the conversion failed, which LocalFree accepts.
    LocalFree(descriptor);
    RegCloseKey(key);
    return done;
}

bool KeyExists(HKEY hive, const wchar_t* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Gives nullopt for a missing key, a missing value or one that is not a DWORD, so a stored 0 stays
// distinct from nothing stored.
std::optional<DWORD> Word(HKEY hive, const wchar_t* name)
{
    DWORD word = 0;
    DWORD size = sizeof word;
    if (RegGetValueW(hive, kApplicationKey, name, RRF_RT_REG_DWORD, nullptr, &word, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return word;
}

class StandardUserRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A run that was broken off can leave the key read-only, and creating it with full access
        // would then fail.
        TearDown();
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kApplicationKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        // Everyone may read the key and nothing else.
        ASSERT_TRUE(SetKeySecurity(L"D:P(A;OICI;KR;;;WD)"));
        // An account that gets full access in spite of the DACL is no standard user, so the test
        // is skipped there.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kApplicationKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            RegCloseKey(key);
            GTEST_SKIP() << "this system grants full access to a key that denies it";
        }
    }

    void TearDown() override
    {
        // Full access has to come back first, since the read-only DACL would block the deletion.
        SetKeySecurity(L"D:P(A;OICI;KA;;;WD)");
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kMakerKey);
        RegDeleteTreeW(HKEY_CURRENT_USER, kMakerKey);
    }
};

TEST_F(StandardUserRegistry, SettingsStickUnderTheCurrentUser)
{
    CAdvancedDlg dlg;
    EXPECT_FALSE(dlg.LoadSettings());
    // The first load reports no stored settings, yet leaves a PolyFlags of 0 under the current
    // user.
    EXPECT_EQ(Word(HKEY_CURRENT_USER, L"PolyFlags"), 0u);
    dlg.m_PolyFlags = 0x147;
    dlg.m_bCustomFlags = true;
    dlg.m_nTxOpt = TXOPT_CUSTOM;
    dlg.m_nTxWidth = 64;
    dlg.m_nTxHeight = 32;
    dlg.SaveSettings();
    EXPECT_EQ(Word(HKEY_CURRENT_USER, L"PolyFlags"), 0x147u);
    EXPECT_EQ(Word(HKEY_CURRENT_USER, L"Custom"), 6u);
    EXPECT_EQ(Word(HKEY_CURRENT_USER, L"TxOpt"), 3u);
    EXPECT_EQ(Word(HKEY_LOCAL_MACHINE, L"PolyFlags"), std::nullopt);

    // A fresh object shows that the values come from the registry and not from the members set
    // above.
    CAdvancedDlg next;
    EXPECT_TRUE(next.LoadSettings());
    EXPECT_EQ(next.m_PolyFlags, 0x147u);
    EXPECT_TRUE(next.m_bCustomFlags);
    EXPECT_EQ(next.m_nTxWidth, 64);
    EXPECT_EQ(next.m_nTxHeight, 32);

    next.RemoveSettings();
    // Only the application key goes; its parent stays.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kApplicationKey));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kMakerKey));
}

} // namespace
