/*
 * Checks how a path is cut into folder and name under three separator rules, and how the two are
 * joined. One table serves both systems, with a second expected name where Windows cuts elsewhere.
 */
#include "base/PathNames.h"

#include <gtest/gtest.h>

namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Each rule on the same paths: where the name begins differs by rule and system.
TEST(PathNames, EachRuleCutsWhereItsSeparatorsStand)
{
    using R = SeparatorRule;
    const struct {
        const char* path;
        R rule;
        const char* name;
        const char* windowsName; // nullptr: the same
    } rows[] = {
        {"C:\\maps\\brick.pcx", R::kAnySlash, "brick.pcx", nullptr},
        {"maps/sub\\brick.pcx", R::kAnySlash, "brick.pcx", nullptr},
        {"brick.pcx", R::kAnySlash, "brick.pcx", nullptr},
        {"maps/", R::kAnySlash, "", nullptr},
        {"maps/a\\b.ase", R::kSceneName, "b.ase", nullptr},
        {"maps\\a/b.ase", R::kSceneName, "b.ase", "a/b.ase"},
        {"maps\\a.ase", R::kSystem, "maps\\a.ase", "a.ase"},
        {"C:a.ase", R::kSystem, "C:a.ase", "a.ase"},
        {"/home/me/a.ase", R::kSystem, "a.ase", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const std::string name = kWindows && row.windowsName != nullptr ? row.windowsName : row.name;
        EXPECT_EQ(NameOf(row.path, row.rule), name);
        // The folder part keeps its closing separator, so both parts put together give the path
        // back unchanged: "maps/" is folder "maps/" plus an empty name.
        EXPECT_EQ(FolderOf(row.path, row.rule) + name, row.path);
    }
}

TEST(PathNames, InFolderAddsASlashOnlyWhereNoneEnds)
{
    // An empty folder adds nothing, since a slash here would turn the relative "a.png" into
    // "/a.png" at the root.
    EXPECT_EQ(InFolder("", "a.png", SeparatorRule::kAnySlash), "a.png");
    EXPECT_EQ(InFolder("maps", "a.png", SeparatorRule::kAnySlash), "maps/a.png");
    EXPECT_EQ(InFolder("maps/", "a.png", SeparatorRule::kAnySlash), "maps/a.png");
    EXPECT_EQ(InFolder("C:\\maps\\", "a.png", SeparatorRule::kAnySlash), "C:\\maps\\a.png");
}

} // namespace
