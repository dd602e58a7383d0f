// Unicode text marked by its byte-order mark, turned into the 8-bit text the
// reader takes: each character up to U+00FF becomes its Latin-1 byte, any
// other character (or a broken sequence) one "_".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct UnicodeText {
    std::string_view encoding; // "UTF-16 (little-endian)"; empty: no mark, or UTF-32
    std::size_t markSize = 0;  // 2: UTF-16, 3: UTF-8
    bool bigEndian = false;
};

// The encoding the text's first bytes announce.
UnicodeText UnicodeTextOf(std::string_view text);

// The text behind the mark as 8-bit text; replaced counts the "_" written
// for characters outside Latin-1.
std::string DecodedToLatin1(std::string_view text, const UnicodeText& kind, std::size_t& replaced);
