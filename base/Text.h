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

// A byte below 0x20, or 0x7F: one that can end, break or cut a line.
bool IsControlByte(char c);

// text for a one-line message: its control bytes as C escapes (\r \n \t \0,
// the others \xhh), every other byte as it is.
std::string EscapedControlBytes(std::string_view text);

// How every message names an object of a scene: "an unnamed object", or
// "object" and its name quoted, escaped as above, since a name from a file
// may hold any byte.
std::string ObjectCalled(std::string_view name);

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
