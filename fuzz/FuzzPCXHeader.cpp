// Any bytes as the start of a PCX file: Read or NotPCX, and the size follows
// from the four words whatever the other bytes hold.
#include "textures/ReadPCXSize.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const PCXSize read = ReadPCXSizeFromHeader(data, size);
    const auto byte = [&](std::size_t i) -> int { return i < size ? data[i] : 0; };
    if (byte(0) != 10) {
        if (read.outcome != PCX_NOT_PCX)
            __builtin_trap();
        return 0;
    }
    const int width = (byte(8) | byte(9) << 8) - (byte(4) | byte(5) << 8) + 1;
    const int height = (byte(10) | byte(11) << 8) - (byte(6) | byte(7) << 8) + 1;
    if (read.outcome != PCX_READ || read.width != width || read.height != height)
        __builtin_trap();
    return 0;
}
