// Whole FBX files, binary or ASCII, on any bytes: the document reader and
// the scene reader refuse in one line; a scene they read maps onto ours or
// is refused by the mapping in one line, and a mapped scene is written to
// its end. Embedded images go through the texture header readers.
#include "fuzz/FuzzImported.h"
#include "import/ReadFbxScene.h"
#include "textures/HeaderSource.h"
#include "textures/ReadImageSize.h"

#include <cstddef>
#include <cstdint>

namespace {

bool EmbeddedImageSize(const unsigned char* bytes, std::size_t size, int& width, int& height)
{
    MemoryHeaderSource source(bytes, size);
    const ImageSize read = ReadImageSizeFrom(source, "");
    width = read.width;
    height = read.height;
    return read.outcome == IMAGE_SIZE_READ;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImportedScene imported;
    std::string reason;
    if (!ReadFbxSceneFrom(data, size, EmbeddedImageSize, imported, reason)) {
        OneLineOrTrap(reason);
        return 0;
    }
    MapAndWrite(imported);
    return 0;
}
