/*
 * Fills small folders with one-byte files and checks which paths TextureFolders offers for a
 * bitmap name, and in what order. The lookup tests share a fixture: Files creates the folders a
 * and b, and Found runs a lookup over both and returns paths relative to the temporary folder, so
 * that expectations stay short. Files has to run before Found for there to be anything to find.
 * BitmapFileName, which cuts a name out of a path, has a test of its own.
 */
#include "textures/TextureFiles.h"

#include "support/TempDir.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class TextureFolderLookup : public ::testing::Test {
protected:
    // The folders "a" and "b", each with the files named.
    void Files(const std::vector<std::string>& inA, const std::vector<std::string>& inB)
    {
        for (const auto& [folder, names] : {std::pair{"a", inA}, std::pair{"b", inB}}) {
            // The folder is made even when its list is empty, so a test that passes {} has an
            // empty folder rather than a missing one.
            std::filesystem::create_directory(dir.path() / folder);
            for (const std::string& name : names)
                WriteBytes(dir / (std::string(folder) + "/" + name), "x");
        }
    }
    std::vector<std::string> Found(std::string_view bitmap) const
    {
        const TextureFolders folders({dir / "a", dir / "b"});
        std::vector<std::string> names;
        // relative also resolves symbolic links, so a link would be reported under its target's
        // name. generic_string gives forward slashes on Windows too.
        for (const std::string& path : folders.Candidates(bitmap))
            names.push_back(std::filesystem::relative(path, dir.path()).generic_string());
        return names;
    }

    TempDir dir;
};

TEST_F(TextureFolderLookup, NamedFileFirstThenOtherImageExtensionsInTheirOrder)
{
    Files({"brick.png", "brick.bmp", "brick.pcx", "brick.txt", "bricks.pcx", "brick.dds"}, {});
    EXPECT_THAT(Found("brick.bmp"), ElementsAre("a/brick.bmp", "a/brick.pcx", "a/brick.png", "a/brick.dds"));
    // No brick.tif exists, so the list starts with the other extensions. brick.txt is offered only
    // when it is asked for by its full name, as in the next check, and bricks.pcx has another
    // stem.
    EXPECT_THAT(Found("brick.tif"), ElementsAre("a/brick.pcx", "a/brick.bmp", "a/brick.png", "a/brick.dds"));
    EXPECT_THAT(Found("brick.txt"),
                ElementsAre("a/brick.txt", "a/brick.pcx", "a/brick.bmp", "a/brick.png", "a/brick.dds"));
}

TEST_F(TextureFolderLookup, NamesMatchWithoutCase)
{
    Files({"BRICK.PCX", "Wall.Jpeg"}, {});
    // The result carries the spelling found on disk, not the one asked for.
    EXPECT_THAT(Found("Brick.bmp"), ElementsAre("a/BRICK.PCX"));
    EXPECT_THAT(Found("brick.pcx"), ElementsAre("a/BRICK.PCX"));
    EXPECT_THAT(Found("WALL.tga"), ElementsAre("a/Wall.Jpeg"));
}

// Names that differ only in case are all taken, in their sorted order; a
// stem is split at the last "." of a name.
TEST_F(TextureFolderLookup, NamesThatDifferInCaseOnlyAndDottedStems)
{
#ifdef _WIN32
    GTEST_SKIP() << "names that differ in case only are one file on Windows";
#endif
    Files({"brick.png", "Brick.PNG", "BRICK.png", "brick.old.pcx", "brick.pcx.bak", "Brick.Bmp"}, {});
    // Brick.Bmp comes first as the named file. The rest sort by character code, where capitals
    // precede small letters: BRICK, Brick, brick.
    EXPECT_THAT(Found("brick.bmp"), ElementsAre("a/Brick.Bmp", "a/BRICK.png", "a/Brick.PNG", "a/brick.png"));
    EXPECT_THAT(Found("brick.old.bmp"), ElementsAre("a/brick.old.pcx"));
    EXPECT_THAT(Found("brick.pcx"), ElementsAre("a/Brick.Bmp", "a/BRICK.png", "a/Brick.PNG", "a/brick.png"));
    // The stem here is "brick.pcx", which only brick.pcx.bak shares, and "bak" is not among the
    // image extensions.
    EXPECT_THAT(Found("brick.pcx.bmp"), IsEmpty());
}

TEST_F(TextureFolderLookup, FoldersInTheirOrderEachWholeBeforeTheNext)
{
    Files({"brick.png"}, {"brick.bmp", "floor.pcx"});
    // The order of folders outranks the exact name: a's brick.png comes before b's brick.bmp
    // although the latter is the file asked for.
    EXPECT_THAT(Found("brick.bmp"), ElementsAre("a/brick.png", "b/brick.bmp"));
    EXPECT_THAT(Found("floor.bmp"), ElementsAre("b/floor.pcx"));
    const TextureFolders reversed({dir / "b", dir / "a"});
    // Stops the test here if the list is shorter, since the next line indexes into it.
    ASSERT_EQ(reversed.Candidates("brick.bmp").size(), 2u);
    EXPECT_EQ(std::filesystem::path(reversed.Candidates("brick.bmp")[0]).filename(), "brick.bmp");
}

TEST_F(TextureFolderLookup, OnlyTheFileNamePartOfTheBitmapCounts)
{
    Files({"brick.pcx"}, {});
    EXPECT_THAT(Found("C:\\maps\\brick.pcx"), ElementsAre("a/brick.pcx"));
    EXPECT_THAT(Found("../textures/brick.pcx"), ElementsAre("a/brick.pcx"));
    EXPECT_THAT(Found("maps\\sub/brick"), ElementsAre("a/brick.pcx")) << "a name without extension";
    // A path that ends in a slash leaves an empty file name, which matches nothing.
    EXPECT_THAT(Found("C:\\maps\\"), IsEmpty());
    EXPECT_THAT(Found(""), IsEmpty());
}

TEST_F(TextureFolderLookup, FoldersAndMissingFoldersHoldNoTexture)
{
    Files({}, {});
    std::filesystem::create_directory(dir.path() / "a" / "brick.pcx");
    EXPECT_THAT(Found("brick.pcx"), IsEmpty());
    const TextureFolders missing({dir / "absent"});
    EXPECT_THAT(missing.Candidates("brick.pcx"), IsEmpty());
}

// A link is taken as what it leads to.
TEST_F(TextureFolderLookup, LinksToFilesCountAndOthersDoNot)
{
#ifdef _WIN32
    GTEST_SKIP() << "links need rights of their own on Windows";
#endif
    Files({"real.pcx"}, {});
    std::filesystem::create_directory(dir.path() / "a" / "sub");
    // The targets are relative to the folder that holds the link, so "real.pcx" means a/real.pcx.
    // gone.pcx is never created, which leaves lost.pcx leading nowhere.
    std::filesystem::create_symlink("real.pcx", dir.path() / "a" / "wall.pcx");
    std::filesystem::create_symlink("gone.pcx", dir.path() / "a" / "lost.pcx");
    std::filesystem::create_directory_symlink("sub", dir.path() / "a" / "door.pcx");
    // Asks TextureFolders directly, because Found would turn a/wall.pcx into a/real.pcx.
    const TextureFolders folders({dir / "a"});
    EXPECT_THAT(folders.Candidates("wall.bmp"), ElementsAre(dir / "a/wall.pcx"));
    EXPECT_THAT(folders.Candidates("lost.bmp"), IsEmpty());
    EXPECT_THAT(folders.Candidates("door.bmp"), IsEmpty());
}

TEST(BitmapFileName, BothSlashesEndFolders)
{
    // Backslashes must split on every platform; std::filesystem::path would take them as ordinary
    // characters outside Windows.
    EXPECT_EQ(BitmapFileName("C:\\maps\\wall.bmp"), "wall.bmp");
    EXPECT_EQ(BitmapFileName("//base/textures/tiles.tga"), "tiles.tga");
    EXPECT_EQ(BitmapFileName("a/b\\c.pcx"), "c.pcx");
    EXPECT_EQ(BitmapFileName("plain.png"), "plain.png");
}

} // namespace
