// A name as the brush document holds it: the rule the writer, its warnings
// and the texture-size prompt share.
#pragma once

#include <string>
#include <string_view>

// StemOf(name) with every control byte (below 0x20, and 0x7F) written as "_":
// no name can end, break or cut a line of the document. Every other byte is
// kept, and the length is that of the stem.
std::string WrittenName(std::string_view name);

// True when text holds a byte that WrittenName writes as "_".
bool HoldsControlBytes(std::string_view text);
