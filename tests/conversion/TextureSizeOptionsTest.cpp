/*
 * Checks how a command-line run finds a texture size for each material, and how a size such as
 * 512x256 is parsed. The fixture holds a temporary tree with a scene folder and two texture
 * folders; a test writes small image files there, changes the options if needed and calls Sizes.
 * That builds a scene from bitmap names and returns one size per material in the same order, while
 * messages gather in the shared warnings. The ParseTextureSize test stands apart and needs no
 * files.
 */
#include "conversion/TextureSizeOptions.h"

#include "support/ImageHeaders.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

// Found by argument lookup, so in TEXTURESIZE's own (global) namespace.
bool operator==(TEXTURESIZE a, TEXTURESIZE b)
{
    return a.width == b.width && a.height == b.height;
}

// GoogleTest calls this for its failure messages, which then show 256x128 instead of raw bytes.
void PrintTo(TEXTURESIZE size, std::ostream* out)
{
    *out << size.width << "x" << size.height;
}

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One material per bitmap name; "" is a material without a map.
ASE Scene(const std::vector<std::string>& bitmaps)
{
    ASE scene;
    for (const std::string& bitmap : bitmaps) {
        ASE::MATERIAL material;
        if (!bitmap.empty()) {
            material.bitmap = bitmap;
            // The flags go with a bitmap name; a material without one keeps its defaults.
            material.flags = ASE::MAT_MAP_DIFFUSE | ASE::MAT_BITMAP;
        }
        scene.materials.push_back(material);
    }
    return scene;
}

// dir is declared first because the initialisers of ase and options build their paths from it. The
// constructor body then makes the folders that WriteBytes writes into.
class CommandLineSizes : public ::testing::Test {
protected:
    CommandLineSizes()
    {
        std::filesystem::create_directory(dir.path() / "scene");
        std::filesystem::create_directory(dir.path() / "tex1");
        std::filesystem::create_directory(dir.path() / "tex2");
    }
    // Reads options at the time of the call, so a test can change them beforehand.
    std::vector<TEXTURESIZE> Sizes(const std::vector<std::string>& bitmaps)
    {
        return CommandLineTextureSizes(Scene(bitmaps), ase, options, warnings);
    }

    TempDir dir;
    std::string ase = dir / "scene/x.ase";
    TextureSizeOptions options{{256, 256}, true, {dir / "tex1", dir / "tex2"}};
    std::vector<std::string> warnings;
};

TEST_F(CommandLineSizes, WithoutFilesEveryMaterialTakesTheGivenSize)
{
    options.readFiles = false;
    options.size = {128, 64};
    // This file would give 32 x 32 if it were read; with readFiles off it must be ignored, and the
    // bitmaps that do not exist give no warning.
    WriteBytes(dir / "scene/wall.pcx", images::Pcx(32, 32));
    EXPECT_THAT(Sizes({"wall.bmp", "", "floor.tga"}),
                ElementsAre(TEXTURESIZE{128, 64}, TEXTURESIZE{128, 64}, TEXTURESIZE{128, 64}));
    EXPECT_THAT(warnings, IsEmpty());
}

TEST_F(CommandLineSizes, EachFormatFromItsFileWithThePromptsTwinRule)
{
    WriteBytes(dir / "scene/wall.png", images::Png(64, 128));
    WriteBytes(dir / "tex1/FLOOR.TGA", images::Tga(512, 32));
    WriteBytes(dir / "tex2/sky.dds", images::Dds(1024, 512));
    WriteBytes(dir / "tex2/rock.jpg", images::Jpeg(48, 96));
    WriteBytes(dir / "tex2/door.bmp", images::Bmp(40, 80));
    // The name without its extension decides, so wall.bmp is met by wall.png. Letter case does not
    // matter for FLOOR.TGA, and the folder in "C:\\maps\\wall.bmp" is dropped. The empty name and
    // NO_BITMAP take the default size without a warning.
    EXPECT_THAT(
        Sizes({"wall.bmp", "", "C:\\maps\\wall.bmp", "floor.tga", "sky.pcx", "rock.pcx", "door.bmp", "NO_BITMAP"}),
        ElementsAre(TEXTURESIZE{64, 128}, TEXTURESIZE{256, 256}, TEXTURESIZE{64, 128}, TEXTURESIZE{512, 32},
                    TEXTURESIZE{1024, 512}, TEXTURESIZE{48, 96}, TEXTURESIZE{40, 80}, TEXTURESIZE{256, 256}));
    EXPECT_THAT(warnings, IsEmpty());
}

TEST_F(CommandLineSizes, BesideTheSceneBeforeTheFoldersAndTheFoldersInOrder)
{
    WriteBytes(dir / "scene/a.pcx", images::Pcx(32, 32));
    WriteBytes(dir / "tex1/a.pcx", images::Pcx(64, 64));
    WriteBytes(dir / "tex1/b.pcx", images::Pcx(64, 64));
    WriteBytes(dir / "tex2/b.pcx", images::Pcx(128, 128));
    WriteBytes(dir / "tex2/c.pcx", images::Pcx(128, 128));
    // a lies beside the scene and in tex1, and the scene's 32 wins. b lies in both folders, and
    // tex1's 64 wins. c is in tex2 alone.
    EXPECT_THAT(Sizes({"a.bmp", "b.bmp", "c.bmp"}),
                ElementsAre(TEXTURESIZE{32, 32}, TEXTURESIZE{64, 64}, TEXTURESIZE{128, 128}));
}

TEST_F(CommandLineSizes, NotFoundTakesTheDefaultWithAWarningNamingIt)
{
    WriteBytes(dir / "scene/wall.pcx", images::Pcx(32, 32));
    EXPECT_THAT(Sizes({"wall.bmp", "lost.bmp", "lost.bmp"}),
                ElementsAre(TEXTURESIZE{32, 32}, TEXTURESIZE{256, 256}, TEXTURESIZE{256, 256}));
    EXPECT_THAT(warnings, ElementsAre(ase + ": texture \"lost.bmp\": not found beside the scene or in the "
                                            "--textures folders; taken as 256 x 256"))
        << "one warning per texture, its twin says nothing";
    // Cleared so that the count below covers the second call alone.
    warnings.clear();
    options.size = {512, 128};
    EXPECT_THAT(Sizes({"lost.bmp"}), ElementsAre(TEXTURESIZE{512, 128}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], ::testing::EndsWith("taken as 512 x 128"));
}

TEST_F(CommandLineSizes, UnreadableFileWarnsUnlessALaterOneReads)
{
    WriteBytes(dir / "scene/bad.pcx", "not an image");
    WriteBytes(dir / "scene/zero.pcx", images::Pcx(0, 64));
    WriteBytes(dir / "scene/mixed.bmp", "BM");
    WriteBytes(dir / "tex2/mixed.png", images::Png(16, 8));
    // The first two have no other file to fall back on and take the default with a warning.
    // mixed.bmp holds two bytes and no full header, but the search goes on to tex2/mixed.png and
    // its 16 x 8, so nothing is reported.
    EXPECT_THAT(Sizes({"bad.pcx", "zero.pcx", "mixed.bmp"}),
                ElementsAre(TEXTURESIZE{256, 256}, TEXTURESIZE{256, 256}, TEXTURESIZE{16, 8}));
    const std::string folder = dir / "scene/";
    EXPECT_THAT(warnings,
                ElementsAre(ase + ": texture \"bad.pcx\": " + folder +
                                "bad.pcx has no PCX, BMP, TGA, PNG, JPEG or DDS header it can read; taken as 256 x 256",
                            ase + ": texture \"zero.pcx\": " + folder +
                                "zero.pcx: its PCX header gives 0 x 64 pixels; taken as 256 x 256"));
}

TEST(ParseTextureSize, TwoPositiveNumbers)
{
    struct Row {
        const char* text;
        bool valid;
        TEXTURESIZE size;
    };
    // 2147483647 is the largest 32-bit signed number, and one more is refused. Either case of the
    // x will do, but signs, blanks, zero and a third number will not.
    for (const Row& row : {Row{"512x256", true, {512, 256}}, Row{"32X2048", true, {32, 2048}}, Row{"1x1", true, {1, 1}},
                           Row{"2147483647x5", true, {2147483647, 5}}, Row{"0x256", false, {}}, Row{"256", false, {}},
                           Row{"256x", false, {}}, Row{"x256", false, {}}, Row{"-256x256", false, {}},
                           Row{"+256x256", false, {}}, Row{"256x256x2", false, {}}, Row{" 256x256", false, {}},
                           Row{"2147483648x5", false, {}}, Row{"256 x 256", false, {}}, Row{"", false, {}}}) {
        // 7 x 7 appears in no row, so it shows that a refused text leaves the size as it was.
        TEXTURESIZE size{7, 7};
        EXPECT_EQ(ParseTextureSize(row.text, size), row.valid) << row.text;
        EXPECT_EQ(size, row.valid ? row.size : (TEXTURESIZE{7, 7})) << row.text;
    }
}

} // namespace
