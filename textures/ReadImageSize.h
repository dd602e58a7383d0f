// The pixel size of a texture's image file, from its header only: PCX, BMP,
// TGA, PNG, JPEG or DDS, told apart by their leading bytes.
#pragma once

#include "textures/HeaderSource.h"

#include <string>
#include <string_view>

enum class ImageOutcome { Read, CannotOpen, NotImage };
enum class ImageFormat { None, PCX, BMP, TGA, PNG, JPEG, DDS };

struct ImageSize {
    ImageOutcome outcome = ImageOutcome::CannotOpen;
    ImageFormat format = ImageFormat::None; // only for ImageOutcome::Read
    int width = 0;                          // as the header gives it: PCX may give 0 or less
    int height = 0;
};

ImageSize ReadImageSize(const std::string& path);

// The same reading over any source. The file's extension only settles a
// file that both the PCX rule (first byte 10) and TGA could take.
ImageSize ReadImageSizeFrom(HeaderSource& source, std::string_view extension);

// The name of a format as the warnings and the README say it.
const char* FormatName(ImageFormat format);
