// The pixel size of a texture's image file, from its header only: PCX, BMP,
// TGA, PNG, JPEG or DDS, told apart by their leading bytes.
#pragma once

#include "textures/HeaderSource.h"

#include <string>
#include <string_view>

enum ImageOutcome : int { IMAGE_SIZE_READ, IMAGE_SIZE_CANNOT_OPEN, IMAGE_SIZE_NOT_IMAGE };
enum class ImageFormat { None, PCX, BMP, TGA, PNG, JPEG, DDS };

struct ImageSize {
    ImageOutcome outcome = IMAGE_SIZE_CANNOT_OPEN;
    ImageFormat format = ImageFormat::None; // only for IMAGE_SIZE_READ
    int width = 0;                          // as the header gives it: PCX may give 0 or less
    int height = 0;
};

ImageSize ReadImageSize(const std::string& path);

// The same reading over any source. The file's extension only settles a
// file that both the PCX rule (first byte 10) and TGA could take.
ImageSize ReadImageSizeFrom(HeaderSource& source, std::string_view extension);

// The name of a format as the warnings and the README say it.
const char* FormatName(ImageFormat format);
