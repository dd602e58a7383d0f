/*
 * Checks how image sizes are found from the first bytes of a file, and how the byte source beneath
 * that bounds its reads and skips. One table of small images drives the main test, which reads
 * each row from a real file and again from memory and expects the same answer. Rows are made by
 * Readable and Refused, which fill in the outcome, so a table line states only what differs. The
 * separate source tests use plain bytes and follow the read position from call to call.
 */
#include "textures/ReadImageSize.h"

#include "support/ImageHeaders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters and digits. The bytes are a std::string because image headers contain zero bytes.
struct ImageCase {
    const char* name;
    const char* fileName;
    std::string bytes;
    ImageOutcome outcome;
    ImageFormat format;
    int width;
    int height;
};

// GoogleTest finds this by the argument's type and uses it to show a row in its messages; without
// it the raw bytes of the struct would be printed.
void PrintTo(const ImageCase& row, std::ostream* out)
{
    *out << row.name;
}

ImageCase Readable(const char* name, const char* fileName, std::string bytes, ImageFormat format, int width, int height)
{
    return {name, fileName, std::move(bytes), IMAGE_SIZE_READ, format, width, height};
}

// A refused image must also report no format and a size of 0 x 0, so nothing half-read gets out.
ImageCase Refused(const char* name, const char* fileName, std::string bytes)
{
    return {name, fileName, std::move(bytes), IMAGE_SIZE_NOT_IMAGE, ImageFormat::None, 0, 0};
}

// Shortens an image to its first bytes. A size beyond the present length would pad with zeros
// instead.
std::string Cut(std::string bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

class ReadImageSizeTable : public ::testing::TestWithParam<ImageCase> { };

TEST_P(ReadImageSizeTable, FromFileAndFromMemory)
{
    const ImageCase& row = GetParam();
    TempDir dir;
    const std::string path = dir / row.fileName;
    WriteBytes(path, row.bytes);
    const ImageSize size = ReadImageSize(path);
    EXPECT_EQ(size.outcome, row.outcome);
    EXPECT_EQ(size.format, row.format);
    EXPECT_EQ(size.width, row.width);
    EXPECT_EQ(size.height, row.height);

    const std::string_view name = row.fileName;
    // The source is given a pointer to the row's own bytes; the row is a reference to the test's
    // parameter and outlives it.
    MemoryHeaderSource memory(reinterpret_cast<const unsigned char*>(row.bytes.data()), row.bytes.size());
    // Passes the extension with its dot, such as ".tga", as the only hint from the name. Every
    // fileName in the table needs a dot, or substr would throw.
    const ImageSize inMemory = ReadImageSizeFrom(memory, name.substr(name.rfind('.')));
    EXPECT_EQ(inMemory.outcome, size.outcome);
    EXPECT_EQ(inMemory.format, size.format);
    EXPECT_EQ(inMemory.width, size.width);
    EXPECT_EQ(inMemory.height, size.height);
}

// A negative BMP height means rows stored top down and is reported as positive. A JPEG frame gives
// height before width, so 00 10 00 20 is 32 x 16. Literals with zero bytes carry an explicit
// length, or they would end at the first zero. The renamed TGA gives 1 x 1 because PCX limits are
// inclusive: 0 - 0 + 1. A zero width is passed on for PCX but refused for PNG and DDS, and
// 0x80000000 is one more than an int can hold.
INSTANTIATE_TEST_SUITE_P(
    Formats, ReadImageSizeTable,
    ::testing::Values(
        Readable("Pcx", "a.pcx", images::Pcx(128, 64), ImageFormat::PCX, 128, 64),
        Readable("Bmp", "a.bmp", images::Bmp(64, 32), ImageFormat::BMP, 64, 32),
        Readable("BmpTopDown", "a.bmp", images::Bmp(64, -32), ImageFormat::BMP, 64, 32),
        Readable("Tga", "a.tga", images::Tga(512, 256), ImageFormat::TGA, 512, 256),
        Readable("Png", "a.png", images::Png(1024, 16), ImageFormat::PNG, 1024, 16),
        Readable("Jpeg", "a.jpg", images::Jpeg(320, 200), ImageFormat::JPEG, 320, 200),
        Readable("JpegProgressiveFillBytes", "a.jpg",
                 std::string("\xFF\xD8\xFF\xFF\xFF\xC2\x00\x11\x08\x00\x10\x00\x20", 13), ImageFormat::JPEG, 32, 16),
        // The segments before the frame are skipped, not read.
        Readable("JpegLongSegmentFirst", "a.jpeg", images::Jpeg(48, 96, 65000), ImageFormat::JPEG, 48, 96),
        Readable("Dds", "a.dds", images::Dds(2048, 1024), ImageFormat::DDS, 2048, 1024),
        // The leading bytes decide, not the name.
        Readable("PngNamedBmp", "a.bmp", images::Png(32, 64), ImageFormat::PNG, 32, 64),
        Readable("PcxNamedBmp", "a.bmp", images::Pcx(256, 128), ImageFormat::PCX, 256, 128),
        // A TGA whose ID field is 10 bytes long begins as a PCX does.
        Readable("TgaWithTenByteIdAsTga", "a.tga", images::Tga(40, 20, 10), ImageFormat::TGA, 40, 20),
        // Named otherwise it is taken by the PCX rule: its bytes 4 to 11 are zero.
        Readable("TgaWithTenByteIdNamedPcx", "a.pcx", images::Tga(40, 20, 10), ImageFormat::PCX, 1, 1),
        Readable("PcxNamedTga", "a.tga", images::Pcx(64, 64), ImageFormat::PCX, 64, 64),
        Readable("PcxZeroWidthAsGiven", "a.pcx", images::Pcx(0, 8), ImageFormat::PCX, 0, 8),
        Refused("Empty", "a.png", ""), Refused("Text", "a.tga", "*3DSMAX_ASCIIEXPORT 200\n"),
        Refused("PngSignatureOnly", "a.png", Cut(images::Png(32, 32), 8)),
        Refused("PngCutInHeader", "a.png", Cut(images::Png(32, 32), 20)),
        Refused("PngZeroWidth", "a.png", images::Png(0, 32)), Refused("PngHuge", "a.png", images::Png(0x80000000u, 32)),
        Refused("BmpMarkOnly", "a.bmp", "BM"), Refused("BmpCut", "a.bmp", Cut(images::Bmp(64, 32), 20)),
        Refused("JpegStartOnly", "a.jpg", "\xFF\xD8\xFF"),
        Refused("JpegSegmentPastEnd", "a.jpg", Cut(images::Jpeg(48, 96, 65000), 1000)),
        Refused("JpegZeroHeight", "a.jpg", images::Jpeg(48, 0)),
        Refused("JpegEndBeforeFrame", "a.jpg", "\xFF\xD8\xFF\xD9"),
        Refused("JpegDataBeforeFrame", "a.jpg", std::string("\xFF\xD8\xFF\xDA\x00\x08", 6) + std::string(6, '\0')),
        // A table claiming more codes than it may hold, as fuzz_image found it.
        Refused("JpegHuffmanTableOverCount", "a.jpg",
                std::string("\xFF\xD8\xFF\xFF\xFF\xC4\x01\x00\x00\x01\x15\x00\xF5\x02\x00", 15)),
        Refused("TgaCut", "a.tga", Cut(images::Tga(512, 256), 10)),
        Refused("DdsWrongHeaderSize", "a.dds", images::Dds(64, 64, 100)),
        Refused("DdsCut", "a.dds", Cut(images::Dds(64, 64), 64)), Refused("DdsZeroWidth", "a.dds", images::Dds(0, 64)),
        Refused("DdsPastIntRange", "a.dds", images::Dds(0x80000000u, 64))),
    [](const ::testing::TestParamInfo<ImageCase>& row) { return std::string(row.param.name); });

// A path that cannot be opened as a file has its own outcome, distinct from a file that opens but
// holds no image.
TEST(ReadImageSize, MissingFileAndFolderCannotOpen)
{
    TempDir dir;
    EXPECT_EQ(ReadImageSize(dir / "absent.png").outcome, IMAGE_SIZE_CANNOT_OPEN);
    EXPECT_EQ(ReadImageSize(dir.path().string()).outcome, IMAGE_SIZE_CANNOT_OPEN);
}

// The source stops handing out bytes at its budget, whatever it holds.
TEST(HeaderSource, ReadsNoMoreThanItsBudget)
{
    // Holds 100 bytes more than the budget, so it is the budget that ends the read and not the end
    // of the data.
    const std::string big(HeaderSource::kReadBudget + 100, 'x');
    MemoryHeaderSource source(reinterpret_cast<const unsigned char*>(big.data()), big.size());
    std::string into(big.size(), '\0');
    // An oversized request is cut short and returns the count actually read. Once the budget is
    // used up, even a single byte is refused with 0, although 100 remain.
    EXPECT_EQ(source.Read(reinterpret_cast<unsigned char*>(into.data()), into.size()), HeaderSource::kReadBudget);
    EXPECT_EQ(source.Read(reinterpret_cast<unsigned char*>(into.data()), 1), 0u);
}

TEST(HeaderSource, SkipsStayWithinTheBytes)
{
    const std::string bytes = "abcdef";
    MemoryHeaderSource source(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    unsigned char c = 0;
    // Skips move relative to the current position and stop at either end. This one stays at 0 and
    // 'a' is read, leaving 1; +3 leads to 4, 'e', leaving 5; -2 leads to 3, 'd', leaving 4.
    source.Skip(-5);
    ASSERT_EQ(source.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'a');
    source.Skip(3);
    ASSERT_EQ(source.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'e');
    source.Skip(-2);
    ASSERT_EQ(source.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'd');
    // Adding this to the position 4 would overflow a 64-bit number, so the skip must be limited
    // before the sum is formed; it stops at the end, 6.
    source.Skip(INT64_MAX);
    EXPECT_TRUE(source.AtEnd());
    EXPECT_EQ(source.Read(&c, 1), 0u);
    // The opposite extreme stops at 0. Having reached the end is not final: after skipping back,
    // the source hands out bytes again.
    source.Skip(INT64_MIN);
    ASSERT_EQ(source.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'a');
}

} // namespace
