// Small text helpers every layer uses.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The pieces one after the other, in one allocation. Messages are built with
// it rather than with "literal" + std::string, which GCC 12 misreads as an
// overlapping copy (-Wrestrict) once inlined.
std::string Joined(std::initializer_list<std::string_view> pieces);

// The text between double quotes, as messages name a file or a word.
std::string Quoted(std::string_view text);

// A decimal number as the flag word and the Advanced dialog's sizes are read:
// leading white space, one sign, the digits up to the first other character;
// no digits give 0; beyond the 32-bit range, the nearest limit.
int SaturatingAtoi(std::string_view text);

// The bytes in base64 (RFC 4648), padded with "=".
std::string Base64(std::string_view bytes);

// A library's message as one line of ours: line ends become spaces, and
// trailing spaces and full stops go. Inline, so that a loadable module that
// links no library of ours can take it too.
inline std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}
