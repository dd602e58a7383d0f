#pragma once

#include <cstddef>

// The pixel size of an image file held in memory, from its header: PNG, JPEG
// and BMP. False, with width and height untouched, for anything else.
bool EmbeddedImageSize(const unsigned char* bytes, std::size_t size, int& width, int& height);
