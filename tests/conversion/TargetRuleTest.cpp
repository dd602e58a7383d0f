/*
 * Checks which existing files a run may overwrite with its brush or its picture, and how a refusal
 * is worded. The files are made in a temporary folder, and the verdict depends on the path and on
 * the first bytes found there, not on the extension. CheckBrushTarget and CheckPictureTarget give
 * the verdict for one path. TargetsRefusal takes scene, brush and picture together and returns a
 * message, or an empty string when the run may go on.
 */
#include "conversion/TargetRule.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Every kind of file a run's brush or picture path may name, by its first bytes.
TEST(TargetRule, WhatABrushOrPictureMayReplace)
{
    TempDir dir;
    WriteBytes(dir / "room.ase", "*3DSMAX_ASCIIEXPORT\t200\n");
    fs::create_directory(dir.path() / "folder");
    // Windows makes no link without the right to.
    std::error_code noLink;
    // The link's target is relative, so it leads to the room.ase beside it. A failure goes into
    // noLink instead of throwing.
    fs::create_symlink("room.ase", dir / "link.t3d", noLink);
    using V = TargetVerdict;
    // Rows run in order on the same folder, and each one with bytes rewrites its file first.
    // Leading blanks are skipped and the first word must be whole: "Beginning" is no Begin. Case
    // matters for the ASE keyword but not for Begin. An empty file may be replaced by either
    // output.
    const struct {
        const char* name;
        const char* bytes; // nullptr: left as it is
        V brush, picture;
    } rows[] = {
        {"room.ase", nullptr, V::kTheScene, V::kTheScene},
        {"./room.ase", nullptr, V::kTheScene, V::kTheScene},
        {"link.t3d", nullptr, V::kTheScene, V::kTheScene},
        {"other.ase", "*3DSMAX_ASCIIEXPORT\t200\r\n*COMMENT \"x\"\r\n", V::kAseScene, V::kAseScene},
        {"other.t3d", " \r\n\t*3DSMAX_ASCIIEXPORT", V::kAseScene, V::kAseScene},
        {"other.t3d", "*3dsmax_asciiexport 200\n", V::kNotBrush, V::kNotPicture},
        {"other.t3d", "*3DSMAX_ASCIIEXPORT200\n", V::kNotBrush, V::kNotPicture},
        {"other.t3d", "Begin Brush Name=room\r\n", V::kWritable, V::kNotPicture},
        {"other.t3d", "\r\n  BEGIN Map\r\n", V::kWritable, V::kNotPicture},
        {"other.t3d",
         "\xEF\xBB\xBF"
         "Begin Map\r\n",
         V::kWritable, V::kNotPicture},
        {"other.t3d", "Beginning\r\n", V::kNotBrush, V::kNotPicture},
        {"other.t3d", "Begi\r\n", V::kNotBrush, V::kNotPicture},
        {"other.t3d", "", V::kWritable, V::kWritable},
        {"a.svg", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg/>", V::kNotBrush, V::kWritable},
        {"a.svg", "\n <svg xmlns=\"http://www.w3.org/2000/svg\"/>", V::kNotBrush, V::kWritable},
        {"a.png", "\x89PNG\r\n\x1a\n", V::kNotBrush, V::kWritable},
        {"a.png", "\x89PNG\r\n", V::kNotBrush, V::kNotPicture},
        {"crate.obj", "v 0 0 0\n", V::kNotBrush, V::kNotPicture},
        {"crate.mtl", "newmtl crate\n", V::kNotBrush, V::kNotPicture},
        {"missing.t3d", nullptr, V::kWritable, V::kWritable},
        {"folder", nullptr, V::kWritable, V::kWritable},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + (row.bytes != nullptr ? row.bytes : ""));
        // Without the link this name would be a missing file, which is writable, and the row would
        // fail.
        if (noLink && row.name == std::string("link.t3d"))
            continue;
        if (row.bytes != nullptr)
            WriteBytes(dir / row.name, row.bytes);
        EXPECT_EQ(CheckBrushTarget(dir / "room.ase", dir / row.name), row.brush);
        // The brush path out.t3d differs from the names in the table, so kTheBrush cannot come up
        // here.
        EXPECT_EQ(CheckPictureTarget(dir / "room.ase", dir / "out.t3d", dir / row.name), row.picture);
    }
#ifndef _WIN32
    // A device is the writer's to try.
    EXPECT_EQ(CheckBrushTarget(dir / "room.ase", "/dev/null"), V::kWritable);
#endif
}

TEST(TargetRule, PictureNeverReplacesTheBrushOfItsRun)
{
    TempDir dir;
    WriteBytes(dir / "room.ase", "*3DSMAX_ASCIIEXPORT\t200\n");
    // The brush is not written yet: the names alone decide.
    EXPECT_EQ(CheckPictureTarget(dir / "room.ase", dir / "z.png", dir / "z.png"), TargetVerdict::kTheBrush);
    // The same file spelled through "." must be recognised, so comparing the two texts would not
    // be enough.
    EXPECT_EQ(CheckPictureTarget(dir / "room.ase", dir / "z.png", (dir.path() / "." / "z.png").string()),
              TargetVerdict::kTheBrush);
    EXPECT_EQ(CheckPictureTarget(dir / "room.ase", dir / "z.t3d", dir / "z.png"), TargetVerdict::kWritable);
}

TEST(TargetRule, RefusalNamesTheFileAndTheBatch)
{
    TempDir dir;
    WriteBytes(dir / "room.ase", "*3DSMAX_ASCIIEXPORT\t200\n");
    // The s suffix keeps the zero bytes; a plain literal would end at the first one.
    WriteBytes(dir / "b.fbx", "Kaydara FBX Binary  \x00\x1a\x00"s);
    WriteBytes(dir / "b.svg", "<svg/>");
    const std::string scene = dir / "room.ase", fbx = dir / "b.fbx", svg = dir / "b.svg";
    // An empty picture path stands for a run without a picture.
    EXPECT_EQ(TargetsRefusal(scene, dir / "new.t3d", ""), "");
    EXPECT_EQ(TargetsRefusal(scene, dir / "new.t3d", svg), "");
    const std::string refused = TargetsRefusal(scene, fbx, "");
    // rfind with position 0 matches at the start alone, so this checks how the message begins and
    // leaves its ending open.
    EXPECT_EQ(refused.rfind("\"" + fbx + "\" is not a T3D file; it is left as it is.", 0), 0u) << refused;
    EXPECT_NE(refused.find("--batch"), std::string::npos) << refused;
    EXPECT_EQ(TargetsRefusal(scene, dir / "new.t3d", fbx).rfind("\"" + fbx + "\" is not an SVG or PNG picture", 0), 0u);
    EXPECT_EQ(TargetsRefusal(scene, scene, ""), "\"" + scene + "\" names the ASE file itself");
}

} // namespace
