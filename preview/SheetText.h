// Brush texts are bytes of the system's code page; pictures want UTF-8.
#pragma once

#include <string>
#include <string_view>

// Each byte taken as Windows-1252 (Latin-1 where it leaves a gap); control
// characters, which XML cannot hold, become '?'.
std::string CodePageToUtf8(std::string_view text);
