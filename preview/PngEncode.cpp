/*
 * Turns an array of RGB pixels into the bytes of a PNG file, held in a string. EncodePng filters
 * the rows, Deflate packs them into a single zlib stream, and Chunk frames the parts with length
 * and checksum. BitWriter appends to a string it only refers to, so Finish must run before whole
 * bytes are added behind the bit stream.
 */
#include "preview/PngEncode.h"

#include <array>
#include <cstdint>

namespace {

class BitWriter {
public:
    explicit BitWriter(std::string& out) : m_out(out) { }

    // Deflate packs fields from the lowest bit up.
    void Bits(std::uint32_t value, int count)
    {
        // Fewer than 8 bits are pending here, as the loop below drains whole bytes. A value wider
        // than count would spill into the next field.
        m_acc |= static_cast<std::uint64_t>(value) << m_count;
        m_count += count;
        while (m_count >= 8) {
            m_out.push_back(static_cast<char>(m_acc & 0xFF));
            m_acc >>= 8;
            m_count -= 8;
        }
    }
    // Huffman codes go in from their highest bit.
    void Code(std::uint32_t code, int length)
    {
        std::uint32_t reversed = 0;
        // Code 1 of length 7 becomes 64, so Bits sends its six zeros first.
        for (int i = 0; i < length; ++i)
            reversed |= ((code >> i) & 1u) << (length - 1 - i);
        Bits(reversed, length);
    }
    void Finish()
    {
        // A partly filled last byte is padded with zero bits at its high end.
        if (m_count > 0)
            m_out.push_back(static_cast<char>(m_acc & 0xFF));
        m_acc = 0;
        m_count = 0;
    }

private:
    std::string& m_out;
    std::uint64_t m_acc = 0;
    int m_count = 0;
};

// Takes length symbols and the end mark as well as bytes. Symbol 150 becomes 0x196 in nine bits.
void Literal(BitWriter& bits, unsigned symbol)
{
    if (symbol < 144)
        bits.Code(0x30 + symbol, 8);
    else if (symbol < 256)
        bits.Code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        bits.Code(symbol - 256, 7);
    else
        bits.Code(0xC0 + symbol - 280, 8);
}

// A copy of the previous byte, 3 to 258 times.
void Run(BitWriter& bits, unsigned length)
{
    static constexpr std::array<unsigned, 29> kBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr std::array<int, 29> kExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    // The search needs a length of at least 3, or the index would pass below zero. Length 20 stops
    // at base 19, index 12: symbol 269, then 1 in two extra bits.
    std::size_t code = kBase.size() - 1;
    while (kBase[code] > length)
        --code;
    Literal(bits, static_cast<unsigned>(257 + code));
    bits.Bits(length - kBase[code], kExtra[code]);
    bits.Code(0, 5); // distance 1
}

std::string Deflate(const std::string& data)
{
    std::string out = "\x78\x01";
    BitWriter bits(out);
    bits.Bits(1, 1); // the last block
    bits.Bits(1, 2); // fixed codes
    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t run = 0;
        // Five equal bytes at the start become one literal and a run of 4. Matches of 1 or 2 go
        // out as literals, 3 being the shortest copy.
        while (i > 0 && i + run < data.size() && run < 258 && data[i + run] == data[i - 1])
            ++run;
        if (run >= 3) {
            Run(bits, static_cast<unsigned>(run));
            i += run;
        } else {
            Literal(bits, static_cast<unsigned char>(data[i]));
            ++i;
        }
    }
    // Symbol 256 ends the block and is needed even for empty data.
    Literal(bits, 256);
    bits.Finish();
    // Adler-32 covers the bytes before packing; the remainders keep both sums within 16 bits.
    std::uint32_t a = 1, b = 0;
    for (const char byte : data) {
        a = (a + static_cast<unsigned char>(byte)) % 65521;
        b = (b + a) % 65521;
    }
    const std::uint32_t adler = (b << 16) | a;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((adler >> shift) & 0xFF));
    return out;
}

std::uint32_t Crc32(const std::string& data, std::size_t from)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < data.size(); ++i)
        c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void Word(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void Chunk(std::string& png, const char* type, const std::string& data)
{
    Word(png, static_cast<std::uint32_t>(data.size()));
    // The checksum starts at the type, leaving out the length.
    const std::size_t start = png.size();
    png += type;
    png += data;
    Word(png, Crc32(png, start));
}

} // namespace

std::string EncodePng(int width, int height, const std::vector<Rgb>& pixels)
{
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(1); // Sub: each byte less the one a pixel to its left
        Rgb left{0, 0, 0};
        for (int x = 0; x < width; ++x) {
            const Rgb p = pixels[PixelOffset(x, y, width)];
            // Differences wrap modulo 256: 10 after 20 is stored as 246.
            raw.push_back(static_cast<char>(p.r - left.r));
            raw.push_back(static_cast<char>(p.g - left.g));
            raw.push_back(static_cast<char>(p.b - left.b));
            left = p;
        }
    }
    std::string header;
    Word(header, static_cast<std::uint32_t>(width));
    Word(header, static_cast<std::uint32_t>(height));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    std::string png = "\x89PNG\r\n\x1a\n";
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", Deflate(raw));
    Chunk(png, "IEND", "");
    return png;
}
