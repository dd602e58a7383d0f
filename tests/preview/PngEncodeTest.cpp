// The PNG encoder's files read back by zlib, which checks every checksum the
// format carries (each chunk's CRC, the stream's Adler-32).
#include "preview/PngEncode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// PNG stores its numbers with the most significant byte first, so 00 00 02 05 reads as 517. The
// cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the bits
// already gathered.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k)
        value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
    return value;
}

struct Decoded {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
};

// A strict reader of what the encoder writes: 8-bit RGB, rows filtered with
// None or Sub; any bad checksum, length or filter fails the test.
Decoded Decode(const std::string& png)
{
    Decoded image;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::string deflated;
    bool ended = false;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so it takes 12 bytes
    // more than its data.
    for (std::size_t at = 8; at < png.size() && !ended;) {
        EXPECT_LE(at + 12, png.size());
        const std::uint32_t length = BigEndian(png, at);
        const std::string type = png.substr(at + 4, 4);
        EXPECT_LE(at + 12 + length, png.size());
        const auto* typeAndData = reinterpret_cast<const Bytef*>(png.data() + at + 4);
        // The CRC covers the type and the data but not the length field, hence the start at at + 4
        // and the count of length + 4.
        EXPECT_EQ(crc32(0, typeAndData, static_cast<uInt>(length + 4)), BigEndian(png, at + 8 + length)) << type;
        const std::string data = png.substr(at + 8, length);
        if (type == "IHDR") {
            image.width = static_cast<int>(BigEndian(data, 0));
            image.height = static_cast<int>(BigEndian(data, 4));
            // The explicit length of 5 keeps the zero bytes, which would otherwise end the literal
            // after two.
            EXPECT_EQ(data.substr(8), std::string("\x08\x02\x00\x00\x00", 5)) << "8-bit RGB, no interlace";
        } else if (type == "IDAT") {
            // One zlib stream may be split over several IDAT chunks, so the parts are joined
            // before anything is inflated.
            deflated += data;
        }
        ended = type == "IEND";
        at += 12 + length;
    }
    EXPECT_TRUE(ended);
    // Each row is one filter byte and three bytes per pixel: 517 pixels take 1552 bytes.
    const std::size_t stride = static_cast<std::size_t>(image.width) * 3 + 1;
    // The spare byte lets a stream that is one byte too long show up as a wrong size below.
    std::vector<Bytef> raw(stride * static_cast<std::size_t>(image.height) + 1);
    uLongf size = static_cast<uLongf>(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(deflated.data()),
                         static_cast<uLong>(deflated.size())),
              Z_OK);
    EXPECT_EQ(size, stride * static_cast<std::size_t>(image.height));
    // EXPECT does not stop the function, so this return keeps the loop from unfiltering rows of
    // the wrong size. The caller then fails on the pixel count.
    if (size != stride * static_cast<std::size_t>(image.height))
        return image;
    for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
        const Bytef* row = raw.data() + stride * y;
        EXPECT_LE(row[0], 1) << "filter of row " << y;
        // Sub takes the pixel before the first one as zero, so this starts afresh on each row.
        unsigned char left[3] = {};
        for (std::size_t x = 0; x < static_cast<std::size_t>(image.width); ++x) {
            unsigned char rgb[3];
            // Sub adds modulo 256, which the cast does: a stored 10 after a left value of 250
            // gives 4.
            for (std::size_t k = 0; k < 3; ++k)
                rgb[k] = static_cast<unsigned char>(row[1 + 3 * x + k] + (row[0] == 1 ? left[k] : 0));
            image.pixels.push_back({rgb[0], rgb[1], rgb[2]});
            std::copy(rgb, rgb + 3, left);
        }
    }
    return image;
}

TEST(PngEncode, StrictDecoderReadsBackEveryPixel)
{
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {3, 2}, {64, 64}, {517, 3}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        std::vector<Rgb> pixels;
        // Flat runs, gradients and noise: every kind of match and literal.
        std::uint32_t noise = 12345;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                // The fixed seed gives the same pixels on each run, and unsigned overflow wraps by
                // definition.
                noise = noise * 1103515245u + 12345u;
                const auto n = static_cast<unsigned char>(noise >> 24);
                // Each row is split in thirds. At width 517 the gradient runs from x = 172 to 343,
                // and its red wraps to 0 at x = 256; at width 1 the only pixel is noise.
                pixels.push_back(x < size.width / 3 ? Rgb{246, 246, 242}
                                 : x < 2 * size.width / 3
                                     ? Rgb{static_cast<unsigned char>(x), static_cast<unsigned char>(y), 7}
                                     : Rgb{n, static_cast<unsigned char>(n ^ 0x5A), 0});
            }
        const Decoded decoded = Decode(EncodePng(size.width, size.height, pixels));
        EXPECT_EQ(decoded.width, size.width);
        EXPECT_EQ(decoded.height, size.height);
        ASSERT_EQ(decoded.pixels.size(), pixels.size());
        for (std::size_t i = 0; i < pixels.size(); ++i)
            ASSERT_TRUE(decoded.pixels[i] == pixels[i]) << "pixel " << i;
    }
}

} // namespace
