#include "base/OutputFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

bool Write(const std::string& path, const std::string& text)
{
    OutputFile file;
    if (!file.Open(path))
        return false;
    std::fputs(text.c_str(), file.File());
    return file.Finish() == OutputFile::OUTPUT_DONE;
}

#ifndef _WIN32
// A replaced file keeps every permission bit it had, and is writable by its owner.
TEST(OutputFile, ReplacedFileKeepsItsPermissions)
{
    TempDir dir;
    const std::string path = dir / "a.t3d";
    for (const fs::perms was : {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                                fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                                fs::perms::owner_all | fs::perms::group_all}) {
        WriteBytes(path, "old");
        fs::permissions(path, was);
        ASSERT_TRUE(Write(path, "new"));
        EXPECT_EQ(ReadBytes(path), "new");
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, was | fs::perms::owner_write);
    }
}
#endif

// The target turned into a folder while the file was written: the rename
// fails, the temporary goes and the folder stays as it was.
TEST(OutputFile, FailedRenameRemovesItsTemporary)
{
    TempDir dir;
    const std::string path = dir / "a.t3d";
    WriteBytes(path, "old");
    OutputFile file;
    ASSERT_TRUE(file.Open(path));
    std::fputs("new", file.File());
    fs::remove(path);
    fs::create_directory(path);
    WriteBytes(dir / "a.t3d/inside", "kept");
    EXPECT_EQ(file.Finish(), OutputFile::OUTPUT_NOT_PLACED);
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"a.t3d"});
    EXPECT_EQ(ReadBytes(dir / "a.t3d/inside"), "kept");
}

// A taken temporary name is passed over, and left as it was.
TEST(OutputFile, TakenTemporaryNameIsPassedOver)
{
    TempDir dir;
    const std::string path = dir / "a.t3d";
    OutputFile first;
    ASSERT_TRUE(first.Open(path));
    std::fputs("first", first.File());
    EXPECT_TRUE(Write(path, "second"));
    EXPECT_EQ(Names(dir.path()).size(), 2u) << "the first file's temporary and the target";
    EXPECT_EQ(first.Finish(), OutputFile::OUTPUT_DONE);
    EXPECT_EQ(ReadBytes(path), "first");
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"a.t3d"});
}

} // namespace
