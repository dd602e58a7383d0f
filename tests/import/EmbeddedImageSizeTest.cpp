/*
 * Checks that the width and height of an image held in memory are read from its PNG, JPEG or BMP
 * header. The headers are built byte by byte and passed to EmbeddedImageSize in one table,
 * together with shortened and foreign bytes that it has to refuse.
 */
#include "import/EmbeddedImageSize.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes ints because values such as 0x89 do not fit a signed char inside braces.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// PNG stores its sizes high byte first: 0, 0, 1, 0 is 256 and 0, 0, 0, 64 is 64.
const std::string kPng = Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                0, 0, 1, 0, 0, 0, 0, 64, 8, 6, 0, 0, 0});
// SOI, an APP0 segment of 4 bytes, then SOF2 (progressive) with 48 x 300.
const std::string kJpeg = Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 'J', 'F', 0xFF, 0xC2, 0, 11, 8, 0x01, 0x2C, 0, 48,
                                 3, 1, 0x11, 0});
// Writes the 14-byte file header and then the info header. A header size of 12 has two-byte
// dimensions, the others four-byte ones.
std::string Bmp(int headerSize, int w, int h)
{
    std::string s = Bytes({'B', 'M'}) + std::string(12, '\0');
    // Low byte first; a height of -16 becomes F0 FF FF FF, which marks rows stored from the top
    // down.
    auto le = [&](long long v, int n) {
        for (int i = 0; i < n; ++i)
            s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    le(headerSize, 4);
    le(w, headerSize == 12 ? 2 : 4);
    le(h, headerSize == 12 ? 2 : 4);
    s += std::string(16, '\0');
    return s;
}

} // namespace

TEST(EmbeddedImageSize, HeadersGiveTheirSize)
{
    struct Row {
        const char* what;
        std::string bytes;
        bool read;
        int width, height;
    };
    // 20 bytes of the PNG end right after the width. 8 bytes of the JPEG end after its APP0
    // segment, so the end marker follows without a frame.
    const Row rows[] = {
        {"png", kPng, true, 256, 64},
        {"png cut short", kPng.substr(0, 20), false, 0, 0},
        {"jpeg", kJpeg, true, 48, 300},
        {"jpeg without a frame", kJpeg.substr(0, 8) + Bytes({0xFF, 0xD9}), false, 0, 0},
        {"bmp", Bmp(40, 32, 16), true, 32, 16},
        {"bmp top-down", Bmp(40, 32, -16), true, 32, 16},
        {"bmp core header", Bmp(12, 20, 10), true, 20, 10},
        {"tga or anything else", Bytes({0, 0, 2, 0, 0, 0, 0, 0}), false, 0, 0},
        {"empty", "", false, 0, 0},
    };
    for (const Row& row : rows) {
        int w = 0, h = 0;
        EXPECT_EQ(EmbeddedImageSize(reinterpret_cast<const unsigned char*>(row.bytes.data()), row.bytes.size(), w, h),
                  row.read)
            << row.what;
        EXPECT_EQ(w, row.width) << row.what;
        EXPECT_EQ(h, row.height) << row.what;
    }
}
