// The settings file under saves killed at random moments: whatever instant
// the kill lands on (creating the temporary, writing it, syncing, renaming),
// the file is the old text or the new one, whole.
#include "platform/FileRegistryStore.h"
#include "platform/RegistryText.h"
#include "support/RegistryFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

RegistryTree TreeWith(std::uint32_t word)
{
    RegistryTree tree = EmptyRegistryTree();
    // Long enough that a write is more than one system call away from done.
    for (int i = 0; i < 200; ++i)
        Plant(tree, kApplicationPath, "Note" + std::to_string(i),
              RegistryValue::AsRead("hex:" + std::string(190, static_cast<char>('0' + word))));
    for (const char* name : {"PolyFlags", "Custom", "TxOpt", "TxHeight", "TxWidth"})
        PlantSetting(tree, name, word);
    return tree;
}

TEST(SettingsCrash, KillAtAnyMomentOfASaveLeavesTheOldOrTheNewFile)
{
    TempDir dir;
    const std::string path = dir / "polyquill/registry.reg";
    FileRegistryStore store(path);
    ASSERT_EQ(store.Write(TreeWith(0)), ERROR_SUCCESS);
    const std::string texts[] = {FormatRegistryText(TreeWith(0)), FormatRegistryText(TreeWith(1)),
                                 FormatRegistryText(TreeWith(2))};
    // Kills spread over a few saves, however fast this disk saves.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(store.Write(TreeWith(0)), ERROR_SUCCESS);
    const auto save =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 5;
    std::uniform_int_distribution<long> delay(0, 4 * save.count() + 10);
    std::mt19937 random(7);
    int changed = 0;
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            FileRegistryStore mine(path);
            // Told once the first save is done; then saves until killed.
            for (std::uint32_t round = 0;; ++round) {
                if (mine.Write(TreeWith(1 + round % 2)) != ERROR_SUCCESS)
                    ::_exit(1);
                if (round == 0 && ::write(ready[1], "r", 1) != 1)
                    ::_exit(1);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own";

        const std::string text = ReadBytes(path);
        ASSERT_TRUE(text == texts[1] || text == texts[2]) << "a torn file of " << text.size() << " bytes";
        changed += text == texts[2];
        RegistryTree tree;
        ASSERT_EQ(store.Read(tree), ERROR_SUCCESS);
        EXPECT_TRUE(tree == TreeWith(1) || tree == TreeWith(2));
    }
    // The kills landed at different points of the saves.
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, 60);
    // The next save still works beside the temporaries the killed ones left.
    ASSERT_EQ(store.Write(TreeWith(0)), ERROR_SUCCESS);
    EXPECT_EQ(ReadBytes(path), texts[0]);
}

} // namespace
