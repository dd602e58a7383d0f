#include "t3d/WrittenName.h"

#include "t3d/StemOf.h"

#include <algorithm>

namespace {

bool IsControlByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

} // namespace

std::string WrittenName(std::string_view name)
{
    std::string written = StemOf(name);
    std::replace_if(written.begin(), written.end(), IsControlByte, '_');
    return written;
}

bool HoldsControlBytes(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), IsControlByte);
}

std::string EscapedControlBytes(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (!IsControlByte(c)) {
            out += c;
            continue;
        }
        out += '\\';
        switch (c) {
        case '\r':
            out += 'r';
            break;
        case '\n':
            out += 'n';
            break;
        case '\t':
            out += 't';
            break;
        case '\0':
            out += '0';
            break;
        default: {
            const auto byte = static_cast<unsigned char>(c);
            out += 'x';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
        }
    }
    return out;
}
