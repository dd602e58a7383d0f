/*
 * Finds an image's pixel size by trying three header parsers in turn, PNG, JPEG and then BMP, and
 * stopping at the first that succeeds. Each parser checks its own leading bytes and the buffer's
 * length before it reads a size field. All of them finish through Take, the one place that writes
 * width and height, so a parser that fails leaves both as they were for the next.
 */
#include "import/EmbeddedImageSize.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

std::uint32_t BigEndian(const unsigned char* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

std::int32_t LittleEndian32(const unsigned char* p)
{
    const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    std::int32_t s;
    std::memcpy(&s, &v, sizeof s);
    return s;
}

// Both sides are tested before either is written, so a zero or a value beyond INT_MAX never leaves
// a half-set pair.
bool Take(std::uint32_t w, std::uint32_t h, int& width, int& height)
{
    if (w == 0 || h == 0 || w > INT_MAX || h > INT_MAX)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool PNGSize(const unsigned char* b, std::size_t size, int& width, int& height)
{
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The size ends at byte 24: eight of signature, four of chunk length, four of "IHDR", then
    // width and height.
    if (size < 24 || std::memcmp(b, kSignature, sizeof kSignature) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0)
        return false;
    return Take(BigEndian(b + 16, 4), BigEndian(b + 20, 4), width, height);
}

// The frame header (SOF0 to SOF15, less DHT, JPG and DAC) holds the size.
bool JPEGSize(const unsigned char* b, std::size_t size, int& width, int& height)
{
    if (size < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (b[at] != 0xFF)
            return false;
        const unsigned char marker = b[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length follows
            at += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker's two, so a segment at 2 with
        // length 16 leads to 2 + 2 + 16 = 20.
        const std::size_t length = BigEndian(b + at + 2, 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // Height comes before width here, at offsets 5 and 7, hence the swapped arguments.
        if (frame)
            return at + 9 <= size && Take(BigEndian(b + at + 7, 2), BigEndian(b + at + 5, 2), width, height);
        if (marker == 0xD9 || marker == 0xDA || length < 2)
            return false;
        at += 2 + length;
    }
    return false;
}

bool BMPSize(const unsigned char* b, std::size_t size, int& width, int& height)
{
    if (size < 26 || b[0] != 'B' || b[1] != 'M')
        return false;
    const std::int32_t header = LittleEndian32(b + 14);
    if (header == 12) // the old core header: 16-bit sizes
        return Take(b[18] | b[19] << 8, b[20] | b[21] << 8, width, height);
    const std::int32_t w = LittleEndian32(b + 18);
    const std::int32_t h = LittleEndian32(b + 22);
    // INT32_MIN has no positive counterpart, so std::abs could not take it.
    if (w <= 0 || h == INT32_MIN)
        return false;
    return Take(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(std::abs(h)), width, height); // top-down when negative
}

} // namespace

bool EmbeddedImageSize(const unsigned char* bytes, std::size_t size, int& width, int& height)
{
    if (bytes == nullptr)
        return false;
    return PNGSize(bytes, size, width, height) || JPEGSize(bytes, size, width, height) ||
           BMPSize(bytes, size, width, height);
}
