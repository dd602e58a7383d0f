/*
 * Builds and reads short strings without regard to locale: quoting and escaping for messages, a
 * number parser that clamps, and base64. ObjectCalled escapes a name before it quotes it, so a
 * line end in the name cannot split the message.
 */
#include "base/Text.h"

#include <climits>
#include <cstdint>

std::string Joined(std::initializer_list<std::string_view> pieces)
{
    std::size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    std::string text;
    text.reserve(size);
    for (const std::string_view piece : pieces)
        text.append(piece);
    return text;
}

std::string Quoted(std::string_view text)
{
    return Joined({"\"", text, "\""});
}

bool IsControlByte(char c)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below 0x20, so
    // UTF-8 letters would be escaped as control bytes.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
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
            // Two digits, high half first: 0x1B becomes \x1b.
            out += 'x';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
        }
    }
    return out;
}

std::string ObjectCalled(std::string_view name)
{
    return name.empty() ? std::string("an unnamed object") : Joined({"object ", Quoted(EscapedControlBytes(name))});
}

int SaturatingAtoi(std::string_view text)
{
    std::size_t i = 0;
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    // Widened before the sign is turned, since -INT_MIN does not fit an int.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping after each digit, not at the end, keeps the next multiplication by ten far
        // inside long long, however many digits follow.
        if (value > limit)
            value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

std::string Base64(std::string_view data)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((data.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < data.size(); i += 3) {
        // The bytes left, this one included. A last group of one byte gives two digits and two
        // pads: "M" is 0x4D, so v is 0x4D0000 and the result "TQ==".
        const std::size_t n = data.size() - i;
        std::uint32_t v = std::uint32_t{static_cast<unsigned char>(data[i])} << 16;
        if (n > 1)
            v |= std::uint32_t{static_cast<unsigned char>(data[i + 1])} << 8;
        if (n > 2)
            v |= static_cast<unsigned char>(data[i + 2]);
        out.push_back(kDigits[(v >> 18) & 63]);
        out.push_back(kDigits[(v >> 12) & 63]);
        out.push_back(n > 1 ? kDigits[(v >> 6) & 63] : '=');
        out.push_back(n > 2 ? kDigits[v & 63] : '=');
    }
    return out;
}
