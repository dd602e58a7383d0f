// The glTF reader on any bytes, as .gltf text or .glb (by the first four
// bytes), reading no file beside it: a refusal gives a one-line reason; a
// scene it reads maps onto ours or is refused by the mapping in one line,
// and a mapped scene is written to its end.
#include "fuzz/FuzzImported.h"
#include "import/ReadGltfScene.h"
#include "textures/HeaderSource.h"
#include "textures/ReadImageSize.h"

#include <cstddef>
#include <cstdint>

namespace {

bool SizeOfImage(const unsigned char* bytes, std::size_t size, int& width, int& height)
{
    MemoryHeaderSource source(bytes, size);
    const ImageSize read = ReadImageSizeFrom(source, "");
    width = read.width;
    height = read.height;
    return read.outcome == IMAGE_SIZE_READ && width > 0 && height > 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImportedScene imported;
    std::string reason;
    if (!ReadGltfSceneFrom(data, size, "", false, SizeOfImage, imported, reason)) {
        OneLineOrTrap(reason);
        return 0;
    }
    MapAndWrite(imported);
    return 0;
}
