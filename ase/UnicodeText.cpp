/*
 * UnicodeTextOf compares a text's first bytes with the marks, and DecodedToLatin1 uses the mark
 * size it found both to skip the mark and to choose the decoder. The decoders write through Put,
 * except for ASCII bytes in UTF-8, and Put adds one byte per call and counts replacements. For
 * broken input they pass 0x10000, which is above 0xFF and so becomes "_" like a character that
 * does not fit.
 */
#include "ase/UnicodeText.h"

#include <cstdint>

namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

void Put(std::string& out, std::uint32_t c, std::size_t& replaced)
{
    if (c <= 0xFF) {
        out += static_cast<char>(static_cast<unsigned char>(c));
    } else {
        out += '_';
        ++replaced;
    }
}

void DecodeUtf16(std::string_view bytes, bool bigEndian, std::string& out, std::size_t& replaced)
{
    auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<std::uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    // Rounded down to whole units, so that unit(i) can read byte i + 1: 7 bytes give n = 6, and
    // the last byte is left for after the loop.
    const std::size_t n = bytes.size() / 2 * 2;
    for (std::size_t i = 0; i < n; i += 2) {
        const std::uint32_t u = unit(i);
        // A surrogate pair is one character, and never Latin-1.
        if (u >= 0xD800 && u <= 0xDBFF && i + 2 < n && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF)
            i += 2;
        Put(out, u >= 0xD800 && u <= 0xDFFF ? 0x10000 : u, replaced);
    }
    if (n != bytes.size())
        Put(out, 0x10000, replaced); // half a code unit at the end
}

// Length of the UTF-8 sequence at i and its character; 0 when broken.
std::size_t Utf8Sequence(std::string_view bytes, std::size_t i, std::uint32_t& c)
{
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || i + length > bytes.size())
        return 0;
    // Keeps the lead's payload bits: for length 2 the mask is 0x1F, so C3 A9 gives 3, then (3 <<
    // 6) | 0x29 = 0xE9.
    c = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms: E0 80 80 decodes to 0, below the 0x800 a three-byte sequence must
    // reach.
    return c >= least[length] && c <= 0x10FFFF ? length : 0;
}

void DecodeUtf8(std::string_view bytes, std::string& out, std::size_t& replaced)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::uint32_t c = 0;
        const std::size_t length = b < 0x80 ? 0 : Utf8Sequence(bytes, i, c);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
        } else if (length == 0) {
            Put(out, 0x10000, replaced);
            // Only one byte is skipped, so a good character right after a broken lead survives: E2
            // 41 gives "_A".
            ++i;
        } else {
            Put(out, c, replaced);
            i += length;
        }
    }
}

} // namespace

UnicodeText UnicodeTextOf(std::string_view text)
{
    // UTF-32's marks begin like UTF-16's: those files are not decoded.
    if (StartsWith(text, std::string_view("\xFF\xFE\0\0", 4)) || StartsWith(text, std::string_view("\0\0\xFE\xFF", 4)))
        return {};
    if (StartsWith(text, "\xFF\xFE"))
        return {"UTF-16 (little-endian)", 2, false};
    if (StartsWith(text, "\xFE\xFF"))
        return {"UTF-16 (big-endian)", 2, true};
    if (StartsWith(text, "\xEF\xBB\xBF"))
        return {"UTF-8 with a byte-order mark", 3, false};
    return {};
}

std::string DecodedToLatin1(std::string_view text, const UnicodeText& kind, std::size_t& replaced)
{
    replaced = 0;
    // substr throws when markSize is beyond the end, so kind must come from this same text.
    const std::string_view bytes = text.substr(kind.markSize);
    std::string out;
    if (kind.markSize == 2) {
        out.reserve(bytes.size() / 2);
        DecodeUtf16(bytes, kind.bigEndian, out, replaced);
    } else {
        out.reserve(bytes.size());
        DecodeUtf8(bytes, out, replaced);
    }
    return out;
}
