#pragma once

#include <string>
#include <string_view>

// The text of name up to, not including, its first "."; all of it when it
// has none. brick.wall.bmp gives brick, .bmp gives an empty text.
std::string StemOf(std::string_view name);
