/*
 * Checks that saving registry values to a file is all or nothing, using real files in a temporary
 * folder. TreeWith builds trees that differ in a single word, so comparing the file with
 * FormatRegistryText shows which save it came from. The store's saveHook runs at the steps of a
 * save and lets a test fail a step or kill the process there, while forked children stand in for
 * other programs. Some tests install the store with ScopedRegistryStore to see its errors come out
 * of the Reg functions. The last tests cover how the user's file path follows from the
 * environment.
 */
#include "platform/FileRegistryStore.h"

#include "platform/RegistryText.h"
#include "support/IsolatedConfigHome.h"
#include "support/RegistryFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Puts the same word into five settings, so trees made from different words differ both in memory
// and as text.
RegistryTree TreeWith(std::uint32_t word)
{
    RegistryTree tree = EmptyRegistryTree();
    for (const char* name : {"PolyFlags", "Custom", "TxOpt", "TxHeight", "TxWidth"})
        PlantSetting(tree, name, word);
    return tree;
}

std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `work` in a child process and returns its wait status.
template <typename Work>
int InChild(Work work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // When work returns, _exit ends the child without running destructors or exit handlers.
        // The child therefore neither destroys the fixture's TempDir nor goes on with the
        // remaining tests.
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // This is the raw wait status; callers decode it with WIFSIGNALED and similar macros.
    return status;
}

class FileStore : public ::testing::Test {
protected:
    // The order of these members matters: each one is initialised from the one before it. The
    // folder itself is not created here, so a test starts without it.
    TempDir dir;
    fs::path folder = dir.path() / "config" / "polyquill";
    std::string path = (folder / "registry.reg").string();
    FileRegistryStore store{path};
};

TEST_F(FileStore, MissingFileIsEmptyAndFirstSaveMakesPrivateFolder)
{
    // The tree starts filled so that the check shows Read replacing old content and not merely
    // leaving an empty tree alone.
    RegistryTree tree = TreeWith(7);
    ASSERT_EQ(store.Read(tree), ERROR_SUCCESS);
    EXPECT_EQ(tree, EmptyRegistryTree());
    EXPECT_FALSE(fs::exists(folder)) << "reading creates nothing";

    ASSERT_EQ(store.Write(TreeWith(1)), ERROR_SUCCESS);
    // Only the owner gets rights: 0700 on the folder and 0600 on the file.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // A finished save leaves no temporary file behind.
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"registry.reg"});
    EXPECT_EQ(ReadBytes(path), FormatRegistryText(TreeWith(1)));
    ASSERT_EQ(store.Read(tree), ERROR_SUCCESS);
    EXPECT_EQ(tree, TreeWith(1));
}

TEST_F(FileStore, KillBeforeRenameLeavesOldFile)
{
    ASSERT_EQ(store.Write(TreeWith(1)), ERROR_SUCCESS);
    const std::string old = ReadBytes(path);
    for (const auto step :
         {FileRegistryStore::SaveStep::WriteTemporary, FileRegistryStore::SaveStep::RenameTemporary}) {
        const int status = InChild([&] {
            // Set after the fork, so the hook exists only in the child's copy of the store; the
            // parent's later Write runs without it.
            store.saveHook = [step](FileRegistryStore::SaveStep now) {
                if (now == step)
                    ::raise(SIGKILL);
                // Zero lets the save go on to its next step, so the second round gets past writing
                // and dies at the rename.
                return 0;
            };
            store.Write(TreeWith(2));
        });
        // Makes sure the child died at the hook. Had it finished its save, the checks on the old
        // content would mean nothing.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(ReadBytes(path), old);
    }
    // The killed saves left their temporary files; the stored values are untouched.
    EXPECT_EQ(FilesIn(folder).size(), 3u);
    RegistryTree tree;
    ASSERT_EQ(store.Read(tree), ERROR_SUCCESS);
    EXPECT_EQ(tree, TreeWith(1));
    // Leftover temporaries must not block a later save.
    ASSERT_EQ(store.Write(TreeWith(2)), ERROR_SUCCESS);
    EXPECT_EQ(ReadBytes(path), FormatRegistryText(TreeWith(2)));
}

TEST_F(FileStore, FailedSaveLeavesOldFileAndNoTemporary)
{
    ASSERT_EQ(store.Write(TreeWith(1)), ERROR_SUCCESS);
    const std::string old = ReadBytes(path);
    // A nonzero result is taken as the errno of the failed step and translated: ENOSPC becomes
    // ERROR_DISK_FULL, EIO becomes ERROR_WRITE_FAULT.
    store.saveHook = [](FileRegistryStore::SaveStep step) {
        return step == FileRegistryStore::SaveStep::WriteTemporary ? ENOSPC : 0;
    };
    EXPECT_EQ(store.Write(TreeWith(2)), ERROR_DISK_FULL);
    store.saveHook = [](FileRegistryStore::SaveStep step) {
        return step == FileRegistryStore::SaveStep::RenameTemporary ? EIO : 0;
    };
    EXPECT_EQ(store.Write(TreeWith(2)), ERROR_WRITE_FAULT);
    EXPECT_EQ(ReadBytes(path), old);
    // Unlike a killed process, a save that fails can still tidy up, so its temporary file is gone.
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"registry.reg"});

    // Through the registry functions the failure reaches the caller.
    ScopedRegistryStore scope(store);
    store.saveHook = [](FileRegistryStore::SaveStep) { return ENOSPC; };
    HKEY key = nullptr;
    // Opening an existing key does not save, so it succeeds although the hook would fail any step.
    // The error appears at the first change.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tarnwick\\Polyquill", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    const BYTE word[] = {9, 0, 0, 0};
    EXPECT_EQ(RegSetValueExA(key, "TxOpt", 0, REG_DWORD, word, 4), ERROR_DISK_FULL);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(ReadBytes(path), old);
}

TEST_F(FileStore, UnreadableFileIsNeverReplaced)
{
    fs::create_directories(path); // a folder where the file should be
    RegistryTree tree;
    EXPECT_EQ(store.Read(tree), ERROR_READ_FAULT);
    ScopedRegistryStore scope(store);
    HKEY key = nullptr;
    // Creating a key has to read the stored tree first. If a failed read passed for an empty tree,
    // the save that follows would wipe out the stored settings.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tarnwick", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_READ_FAULT);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"registry.reg"});
}

TEST_F(FileStore, FileWithoutReadRightIsNeverReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    ASSERT_EQ(store.Write(TreeWith(1)), ERROR_SUCCESS);
    const std::string old = ReadBytes(path);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    ScopedRegistryStore scope(store);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Other", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    // The right to read is given back only so that the test can compare the content.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(ReadBytes(path), old);
}

TEST_F(FileStore, TwoStoresOnOneFileLastSaveWins)
{
    FileRegistryStore other(path);
    ASSERT_EQ(store.Write(TreeWith(1)), ERROR_SUCCESS);
    // A save writes its whole tree and merges nothing from the file, so the result equals the
    // second tree alone.
    ASSERT_EQ(other.Write(TreeWith(2)), ERROR_SUCCESS);
    RegistryTree tree;
    ASSERT_EQ(store.Read(tree), ERROR_SUCCESS);
    EXPECT_EQ(tree, TreeWith(2));
}

// Two programs saving as fast as they can: every read sees a whole file from
// one of them, never a torn or empty one.
TEST_F(FileStore, ConcurrentSavesNeverTearTheFile)
{
    ASSERT_EQ(store.Write(TreeWith(0)), ERROR_SUCCESS);
    // The initial tree and one tree for each writer are the only contents a reader may ever see.
    const std::string texts[] = {FormatRegistryText(TreeWith(0)), FormatRegistryText(TreeWith(1)),
                                 FormatRegistryText(TreeWith(2))};
    pid_t writers[2];
    for (int i = 0; i < 2; ++i) {
        writers[i] = ::fork();
        if (writers[i] == 0) {
            // Each child uses its own store object, as two separate programs would.
            FileRegistryStore mine(path);
            for (int round = 0; round < 60; ++round)
                if (mine.Write(TreeWith(static_cast<std::uint32_t>(i + 1))) != ERROR_SUCCESS)
                    ::_exit(1);
            ::_exit(0);
        }
    }
    int reads = 0;
    int statuses[2] = {};
    bool finished[2] = {};
    bool torn = false;
    while (!(finished[0] && finished[1])) {
        // Reading goes on while the writers run, so a read can fall between any two steps of a
        // save.
        const std::string text = ReadBytes(path);
        torn = torn || !(text == texts[0] || text == texts[1] || text == texts[2]);
        ++reads;
        for (int i = 0; i < 2; ++i)
            finished[i] = finished[i] || ::waitpid(writers[i], &statuses[i], WNOHANG) == writers[i];
    }
    EXPECT_FALSE(torn);
    for (const int status : statuses)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(reads, 0);
    // Both writers have saved by now, so the initial content must be gone; which of the two came
    // last is open.
    const std::string final_text = ReadBytes(path);
    EXPECT_TRUE(final_text == texts[1] || final_text == texts[2]);
}

TEST(UserRegistryFile, FollowsXdgConfigHomeElseHome)
{
    // std::string cannot be built from null, so both variables have to be set before this test
    // starts. The old value of XDG_CONFIG_HOME is kept to be put back at the end.
    const std::string home = std::getenv("HOME");
    const std::string xdg = std::getenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserRegistryFilePath(), xdg + "/polyquill/registry.reg");
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    // A relative path is ignored and HOME is used, the same as for an empty or unset variable.
    EXPECT_EQ(UserRegistryFilePath(), home + "/.config/polyquill/registry.reg");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(UserRegistryFilePath(), home + "/.config/polyquill/registry.reg");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserRegistryFilePath(), home + "/.config/polyquill/registry.reg");
    ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
}

TEST(UserRegistryFile, IsTheDefaultStore)
{
    // Holds only while no ScopedRegistryStore is in force, since that replaces the current store.
    const auto* store = dynamic_cast<const FileRegistryStore*>(&CurrentRegistryStore());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->path(), UserRegistryFilePath());
}

} // namespace
