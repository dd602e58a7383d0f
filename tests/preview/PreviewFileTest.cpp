/*
 * Writes previews to real files and compares what comes back with a sheet drawn in memory from the
 * same brush text. SVG output is rendered to PNG by an external converter, PNG output is decoded
 * directly by cairo, and both are then compared pixel by pixel inside the views. The tests that
 * start from a T3D file on disk compare the SVG text byte for byte instead. The fixture gives each
 * test an empty scratch folder, and every path goes through it.
 */
#include "preview/Sheet.h"
#include "preview/SvgSheet.h"
#include "preview/WritePreview.h"

#include "PreviewScenes.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using namespace preview_test;
namespace fs = std::filesystem;

class PreviewFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the folder's name, so tests running side by side do not
        // remove each other's files.
        m_dir = fs::temp_directory_path() /
                ("pq-preview-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left files here, and some tests check that a
        // file does not exist.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const char* name) const { return (m_dir / name).string(); }

    fs::path m_dir;
};

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// On a bad or missing file cairo returns a surface with an error status, not null, so callers
// check the status before they read pixels.
Surface Decode(const std::string& png)
{
    Surface s(cairo_image_surface_create_from_png(png.c_str()), cairo_surface_destroy);
    return s;
}

// Cairo keeps a 32-bit pixel as one native-endian number with red in bits 16 to 23, so shifts work
// on either byte order: 0xFFF6F6F2 gives 246, 246, 242. Rows are found by the stride, which may be
// larger than 4 times the width.
Rgb PixelOf(cairo_surface_t* s, int x, int y)
{
    const unsigned char* row =
        cairo_image_surface_get_data(s) + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s);
    std::uint32_t p;
    std::memcpy(&p, row + 4 * x, 4);
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p)};
}

// Pixels of the views that differ from the sheet's image by more than a
// little rounding.
int DifferingViewPixels(cairo_surface_t* s, const Sheet& sheet)
{
    // Counts pixels, not channels: one that is off in all three still adds 1. A channel may be off
    // by 3, so 243 passes for 246 and 242 does not. Nothing outside the views is compared.
    int differing = 0;
    for (const SheetArea& a : sheet.views)
        for (int y = a.y; y < a.y + a.h; ++y)
            for (int x = a.x; x < a.x + a.w; ++x) {
                const Rgb p = PixelOf(s, x, y), q = sheet.At(x, y);
                differing += std::abs(p.r - q.r) > 3 || std::abs(p.g - q.g) > 3 || std::abs(p.b - q.b) > 3;
            }
    return differing;
}

// A sound cube, an inside-out box and a triangle with its corners on one line, so that ordinary,
// back-facing and degenerate polygons all reach the writers. The box's texture name holds
// characters that XML reserves and a byte that is not UTF-8 by itself.
std::vector<Poly> CubeWithDegenerate()
{
    std::vector<Poly> polys = Box({-128, -128, -128}, {128, 128, 128}, "stone");
    Append(polys, Box({-300, -20, -20}, {-200, 20, 20}, "wood & <glass>\xe9", true));
    polys.push_back({"stone", {{-50, 10, 200}, {0, 10, 200}, {50, 10, 200}}});
    return polys;
}

TEST_F(PreviewFile, SvgParsesAndRendersAsTheSheet)
{
    const std::string document = Document(CubeWithDegenerate());
    ASSERT_EQ(WritePreview(document, Path("brush.svg")), PREVIEW_WRITTEN);
    // The quotes keep a temporary folder with spaces in its name as one argument. The converter's
    // errors go to a file, which is printed if it fails.
    const std::string command = std::string(PQ_RSVG_CONVERT) + " -o '" + Path("rendered.png") + "' '" +
                                Path("brush.svg") + "' 2>'" + Path("err") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(Path("err")).rdbuf();
    const Surface png = Decode(Path("rendered.png"));
    ASSERT_EQ(cairo_surface_status(png.get()), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(png.get()), kSheetWidth);
    ASSERT_EQ(cairo_image_surface_get_height(png.get()), kSheetHeight);
    const Sheet sheet = DrawSheet(ReadBrushDocument(document));
    EXPECT_EQ(DifferingViewPixels(png.get(), sheet), 0);
}

TEST_F(PreviewFile, PngDecodesWithTheSheetsSize)
{
    const std::string document = Document(CubeWithDegenerate());
    // The ending in capitals must choose PNG just as a small one would; the decoding below shows
    // that it did.
    ASSERT_EQ(WritePreview(document, Path("brush.PNG")), PREVIEW_WRITTEN);
    const Surface png = Decode(Path("brush.PNG"));
    ASSERT_EQ(cairo_surface_status(png.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png.get()), kSheetWidth);
    EXPECT_EQ(cairo_image_surface_get_height(png.get()), kSheetHeight);
    EXPECT_EQ(DifferingViewPixels(png.get(), DrawSheet(ReadBrushDocument(document))), 0);
}

TEST_F(PreviewFile, OtherNamesAndUnwritablePathsFail)
{
    const std::string document = Document(Box({0, 0, 0}, {1, 1, 1}, "a"));
    EXPECT_EQ(WritePreview(document, Path("brush.jpg")), PREVIEW_UNSUPPORTED);
    // The ending is a supported one here, so the missing folder must give a different status from
    // the unknown ending above.
    EXPECT_EQ(WritePreview(document, Path("no/such/folder/brush.svg")), PREVIEW_NOT_WRITTEN);
    EXPECT_EQ(WritePreview(document, Path("no/such/folder/brush.png")), PREVIEW_NOT_WRITTEN);
    EXPECT_FALSE(fs::exists(Path("brush.jpg")));
}

TEST_F(PreviewFile, FromAT3DFileOnDisk)
{
    const std::string document = Document(Box({0, 0, 0}, {64, 64, 64}, "a"));
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // it is read. Binary mode keeps the line ends as they are.
    std::ofstream(Path("brush.t3d"), std::ios::binary) << document;
    ASSERT_EQ(WritePreviewOfFile(Path("brush.t3d"), Path("brush.svg")), PREVIEW_WRITTEN);
    std::ifstream svg(Path("brush.svg"), std::ios::binary);
    std::ostringstream bytes;
    bytes << svg.rdbuf();
    EXPECT_EQ(bytes.str(), SheetToSvg(DrawSheet(ReadBrushDocument(document))));
    EXPECT_EQ(WritePreviewOfFile(Path("missing.t3d"), Path("other.svg")), PREVIEW_NOT_READ);
    EXPECT_FALSE(fs::exists(Path("other.svg")));
}

// The file is read in blocks: lines they cut, a last line without its end
// and lines ending in "\n" alone must read as the whole text does.
TEST_F(PreviewFile, FileReadInBlocksGivesThePictureOfItsText)
{
    std::vector<Poly> many;
    // Boxes 6 units wide stand 8 units apart. With 12 triangles each, 400 of them give 4800
    // polygons, in seven textures and with every third box inside out.
    for (int i = 0; i < 400; ++i)
        Append(many, Box({i * 8.0, 0, -i * 2.0}, {i * 8.0 + 6, 50, 40}, "tex" + std::to_string(i % 7), i % 3 == 0));
    const std::string big = Document(many);
    // 3 << 16 is 196608 bytes. The check stops the test if the scene ever becomes too small to
    // exercise reading in blocks.
    ASSERT_GT(big.size(), std::size_t{3} << 16);
    std::string unixLines = big;
    std::erase(unixLines, '\r');
    // The second case cuts the final "\r\n", two bytes, so the text ends right after "End Brush".
    const std::pair<const char*, std::string> cases[] = {
        {"several blocks", big},
        {"no end on the last line", big.substr(0, big.size() - 2)},
        {"lines ending in a line feed alone", unixLines},
    };
    for (const auto& [what, document] : cases) {
        SCOPED_TRACE(what);
        std::ofstream(Path("big.t3d"), std::ios::binary) << document;
        ASSERT_EQ(WritePreviewOfFile(Path("big.t3d"), Path("big.svg")), PREVIEW_WRITTEN);
        std::ifstream svg(Path("big.svg"), std::ios::binary);
        std::ostringstream bytes;
        bytes << svg.rdbuf();
        // The expected picture comes from the same variant of the text, read whole from memory, so
        // only the way of reading differs.
        EXPECT_EQ(bytes.str(), SheetToSvg(DrawSheet(ReadBrushDocument(document))));
    }
}

} // namespace
