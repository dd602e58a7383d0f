// The registry functions' Win32 behaviour over the in-memory store.
#include "platform/Registry.h"

#include "support/RegistryFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using ::testing::ElementsAre;

class Registry : public ::testing::Test {
protected:
    // Each test has to close the keys it opens. The check runs before the members are destroyed,
    // so the scoped store is still in place.
    void TearDown() override { EXPECT_EQ(OpenRegistryKeyCount(), 0u); }

    // Returns an open key that the caller must close. A failure is reported with EXPECT, because
    // ASSERT cannot be used in a function that returns a value; the key may then be null.
    HKEY Create(const char* path)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }

    // Must be declared before scope: members are destroyed in reverse order, so the scope lets go
    // of the store while it still exists.
    MemoryRegistryStore store;
    ScopedRegistryStore scope{store};
};

TEST_F(Registry, CreateMakesParentsAndOpenFindsThemWithoutCase)
{
    // A value other than null, to show that a failed open clears the caller's handle.
    HKEY missing = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tarnwick", 0, KEY_ALL_ACCESS, &missing),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);

    DWORD disposition = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Polyquill", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_TRUE(store.tree.contains(kMakerPath));
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Names are compared without case, so this opens the key created above instead of adding
    // another.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\tarnwick\\POLYQUILL", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The two entries are the maker's key and the application's key. Software gets no entry of its
    // own.
    EXPECT_EQ(store.tree.size(), 2u) << "no second spelling of the key";

    HKEY maker = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\TARNWICK", 0, KEY_ALL_ACCESS, &maker), ERROR_SUCCESS);
    // A path is relative to the key it is opened from, here the maker's key and not the root.
    ASSERT_EQ(RegOpenKeyExA(maker, "Polyquill", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(maker), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(maker), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, QueryGivesTypeAndSizeAndRefusesSmallBuffers)
{
    HKEY key = Create("Software\\Tarnwick\\Polyquill");
    const BYTE eight[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Planted straight into the tree, because RegSetValueExA accepts only DWORD values.
    Plant(store.tree, kApplicationPath, "Big", RegistryValue{REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}});

    DWORD type = 0;
    BYTE buffer[4] = {9, 9, 9, 9};
    // The size goes in as the room in the buffer and comes out as the size of the data: 4 goes in,
    // 8 comes out, and the caller learns how much to provide.
    DWORD size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(key, "big", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 8u);
    EXPECT_THAT(buffer, ElementsAre(9, 9, 9, 9)) << "nothing is written past or into a small buffer";

    BYTE large[16] = {};
    // Has to be set again, since the previous call overwrote it with 8.
    size = sizeof large;
    EXPECT_EQ(RegQueryValueExA(key, "BIG", nullptr, &type, large, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_QWORD);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::memcmp(large, eight, 8), 0);

    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(key, "Absent", nullptr, &type, buffer, &size), ERROR_FILE_NOT_FOUND);
    // The settings always read into a buffer.
    EXPECT_EQ(RegQueryValueExA(key, "Big", nullptr, &type, nullptr, &size), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(key, "Big", nullptr, &type, buffer, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(Registry, SetReplacesUnderFirstSpellingAndDeleteValue)
{
    HKEY key = Create("Software\\Tarnwick\\Polyquill");
    const BYTE one[] = {1, 0, 0, 0};
    const BYTE two[] = {2, 0, 0, 0};
    ASSERT_EQ(RegSetValueExA(key, "TxOpt", 0, REG_DWORD, one, 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "TXOPT", 0, REG_DWORD, two, 4), ERROR_SUCCESS);
    // The reference remains usable below because the key stays in the tree, even after its last
    // value has been deleted.
    const RegistryValues& values = store.tree.at(kApplicationPath);
    ASSERT_EQ(values.size(), 1u);
    // The second write changed the data but kept the spelling the value was first stored under.
    EXPECT_EQ(values.begin()->first, "TxOpt");
    EXPECT_EQ(values.begin()->second, Dword(2));
    EXPECT_EQ(RegSetValueExA(key, "Line\nBreak", 0, REG_DWORD, one, 4), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExA(key, "Null", 0, REG_DWORD, nullptr, 4), ERROR_INVALID_PARAMETER);
    // The store keeps DWORDs only.
    EXPECT_EQ(RegSetValueExA(key, "Short", 0, REG_DWORD, one, 2), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExA(key, "Binary", 0, REG_BINARY, one, 4), ERROR_INVALID_PARAMETER);
    // None of the four refused calls left a value behind.
    EXPECT_EQ(values.size(), 1u);
    EXPECT_EQ(RegDeleteValueA(key, "txopt"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "TxOpt"), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(Registry, AKeyOpenedTwiceStaysOpenUntilClosedTwice)
{
    HKEY first = Create("Software\\Tarnwick\\Polyquill");
    HKEY second = Create("Software\\Tarnwick\\Polyquill");
    EXPECT_EQ(OpenRegistryKeyCount(), 2u);
    // Closing one handle must not end the other: the second still writes, and only its own close
    // makes it invalid.
    EXPECT_EQ(RegCloseKey(first), ERROR_SUCCESS);
    const BYTE word[] = {3, 0, 0, 0};
    EXPECT_EQ(RegSetValueExA(second, "TxOpt", 0, REG_DWORD, word, 4), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(second), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(second), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExA(second, "TxOpt", 0, REG_DWORD, word, 4), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SettingWord(store.tree, "TxOpt"), 3u);
}

TEST_F(Registry, DeleteKeyOnlyWithoutSubkeysAndStaleHandlesFail)
{
    HKEY maker = Create("Software\\Tarnwick");
    HKEY app = Create("Software\\Tarnwick\\Polyquill");
    // A key that has a subkey cannot be deleted, so the application's key has to go first.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Tarnwick"), ERROR_ACCESS_DENIED);
    // Not found rather than denied, because Software is only part of the path and not a key the
    // store keeps.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(maker, "Other"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(maker, ""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteKeyA(maker, "polyquill"), ERROR_SUCCESS);
    EXPECT_FALSE(store.tree.contains(kApplicationPath));

    const BYTE word[] = {1, 0, 0, 0};
    // The handle is still open but its key is gone, which gives a different error from a closed
    // handle.
    EXPECT_EQ(RegSetValueExA(app, "A", 0, REG_DWORD, word, 4), ERROR_KEY_DELETED);
    HKEY again = nullptr;
    // A null subkey means the key itself, so this fails for the same reason.
    EXPECT_EQ(RegOpenKeyExA(app, nullptr, 0, KEY_ALL_ACCESS, &again), ERROR_KEY_DELETED);
    EXPECT_FALSE(store.tree.contains(kApplicationPath)) << "a stale handle must not bring the key back";
    // A stale handle still counts as open and has to be closed, or the check in TearDown fails.
    EXPECT_EQ(RegCloseKey(app), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(maker), ERROR_SUCCESS);
}

TEST_F(Registry, BadArgumentsAndKeysTheStoreDoesNotKeep)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(0x7777), "Software", 0, KEY_ALL_ACCESS, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_ALL_ACCESS, nullptr), ERROR_INVALID_PARAMETER);
    // These are another maker, a level below the application, a leading, a trailing and a doubled
    // backslash, and a line break in a name. Creating such a key is denied, while opening it
    // reports that it does not exist.
    for (const char* path : {"Software\\Other", "Software\\Tarnwick\\Polyquill\\Backup", "\\Software\\Tarnwick",
                             "Software\\Tarnwick\\", "Software\\\\Tarnwick", "Soft\nware"}) {
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_ACCESS_DENIED)
            << path;
        EXPECT_EQ(key, nullptr);
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key), ERROR_FILE_NOT_FOUND) << path;
    }
    const BYTE word[] = {1, 0, 0, 0};
    EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "A", 0, REG_DWORD, word, 4), ERROR_ACCESS_DENIED)
        << "a root holds no values";
    // None of the refused calls may leave a partly created path in the tree.
    EXPECT_EQ(store.tree, EmptyRegistryTree());
}

TEST_F(Registry, CurrentUserKeysAreKeptApartFromTheMachines)
{
    HKEY user = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Tarnwick\\Polyquill", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &user, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const BYTE word[] = {7, 0, 0, 0};
    EXPECT_EQ(RegSetValueExA(user, "TxOpt", 0, REG_DWORD, word, 4), ERROR_SUCCESS);
    EXPECT_EQ(store.tree.at("HKEY_CURRENT_USER\\Software\\Tarnwick\\Polyquill").at("TxOpt"), Dword(7));
    EXPECT_TRUE(store.tree.contains("HKEY_CURRENT_USER\\Software\\Tarnwick"));
    // The same path under the other root is a separate key, so neither the tree nor an open by way
    // of the machine's root finds it.
    EXPECT_FALSE(store.tree.contains(kApplicationPath));
    HKEY machine = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Polyquill", 0, KEY_ALL_ACCESS, &machine),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(user), ERROR_SUCCESS);
    // Closing a predefined root succeeds and changes nothing in the count of open keys.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_THAT(store.calls, ::testing::Contains(R"(RegCreateKeyExA(HKCU, Software\Tarnwick\Polyquill) = 0)"));
}

TEST_F(Registry, RefusedStoreDeniesTheMachinesKeysOnly)
{
    // Created while access is still allowed, so the denial below cannot come from a missing key.
    RegCloseKey(Create("Software\\Tarnwick\\Polyquill"));
    store.refuseKeyAccess = true;
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Polyquill", 0, KEY_ALL_ACCESS, &key),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tarnwick", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(key, nullptr);
    // The refusal covers the machine's root only; the user's root still accepts new keys.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Tarnwick\\Polyquill", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(Registry, CallsAreLoggedInOrder)
{
    HKEY key = Create("Software\\Tarnwick");
    const BYTE word[] = {0x2a, 0, 0, 0};
    // The bytes are little-endian, so 2a 00 00 00 appears in the log as dword:0000002a.
    RegSetValueExA(key, "Answer", 0, REG_DWORD, word, 4);
    RegSetValueExA(key, "Short", 0, REG_BINARY, word, 2);
    RegCloseKey(HKEY_LOCAL_MACHINE);
    RegDeleteValueA(key, "Gone");
    RegCloseKey(key);
    // Each entry ends with the call's result, and failed calls are logged too: 87 is
    // ERROR_INVALID_PARAMETER for the binary value, 2 is ERROR_FILE_NOT_FOUND for the absent one.
    // Roots appear under their short names, and keys below them without the root.
    EXPECT_THAT(store.calls, ElementsAre(R"(RegCreateKeyExA(HKLM, Software\Tarnwick) = 0)",
                                         R"(RegSetValueExA(Software\Tarnwick, Answer, dword:0000002a) = 0)",
                                         R"(RegSetValueExA(Software\Tarnwick, Short, type 3, 2 bytes) = 87)",
                                         R"(RegCloseKey(HKLM) = 0)", R"(RegDeleteValueA(Software\Tarnwick, Gone) = 2)",
                                         R"(RegCloseKey(Software\Tarnwick) = 0)"));
}

} // namespace
