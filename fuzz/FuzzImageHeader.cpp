// Any bytes as the start of a texture file, named as a PCX and as a TGA: a
// size or NotImage, never CannotOpen; DDS and PCX sizes follow from their
// header fields whatever the other bytes hold.
#include "textures/ReadImageSize.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void Check(const std::uint8_t* data, std::size_t size, std::string_view extension)
{
    MemoryHeaderSource source(data, size);
    const ImageSize read = ReadImageSizeFrom(source, extension);
    const auto byte = [&](std::size_t i) -> std::uint32_t { return i < size ? data[i] : 0; };
    const auto dword = [&](std::size_t i) {
        return byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | byte(i + 3) << 24;
    };
    if (read.outcome == IMAGE_SIZE_CANNOT_OPEN ||
        (read.outcome == IMAGE_SIZE_READ) == (read.format == ImageFormat::None))
        __builtin_trap();
    if (read.format == ImageFormat::DDS &&
        (read.width <= 0 || read.height <= 0 || static_cast<std::uint32_t>(read.width) != dword(16) ||
         static_cast<std::uint32_t>(read.height) != dword(12)))
        __builtin_trap();
    if (read.format == ImageFormat::PCX) {
        const int width = static_cast<int>(byte(8) | byte(9) << 8) - static_cast<int>(byte(4) | byte(5) << 8) + 1;
        const int height = static_cast<int>(byte(10) | byte(11) << 8) - static_cast<int>(byte(6) | byte(7) << 8) + 1;
        if (byte(0) != 10 || read.width != width || read.height != height)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Check(data, size, ".pcx");
    Check(data, size, ".tga");
    return 0;
}
