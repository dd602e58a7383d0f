/*
 * Turns single-byte text into UTF-8 in one pass: each byte is mapped to a code point, through the
 * table for 0x80 to 0x9F, and appended as one to three bytes.
 */
#include "preview/SheetText.h"

namespace {

// Windows-1252's 0x80 to 0x9F; 0 marks its five unassigned bytes.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are the most it can write, so c must stay below 0x10000. The largest value the table
// holds, 0x2122, becomes E2 84 A2.
void Append(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::string CodePageToUtf8(std::string_view text)
{
    std::string out;
    for (const char byte : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters without this cast.
        const auto b = static_cast<unsigned char>(byte);
        char32_t c = b;
        if (b < 0x20 || b == 0x7F)
            c = '?';
        else if (b >= 0x80 && b < 0xA0)
            c = kHigh[b - 0x80] ? kHigh[b - 0x80] : '?';
        Append(out, c);
    }
    return out;
}
