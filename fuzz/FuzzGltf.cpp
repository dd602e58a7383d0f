// The glTF reader on any bytes, as .gltf text or .glb (by the first four
// bytes), reading no file beside it: a refusal gives a one-line reason; a
// scene it reads maps onto ours or is refused by the mapping in one line,
// and a mapped scene is written to its end.
#include "import/MapImportedScene.h"
#include "import/ReadGltfScene.h"
#include "t3d/T3DStream.h"
#include "t3d/WriteBrush.h"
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

void OneLineOrTrap(const std::string& reason)
{
    if (reason.empty() || reason.find('\n') != std::string::npos)
        __builtin_trap();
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
    ASE scene;
    std::vector<TEXTURESIZE> sizes;
    if (MapImportedScene(imported, ImportOptions{}, scene, sizes, reason) != 0) {
        OneLineOrTrap(reason);
        return 0;
    }
    for (TEXTURESIZE& s : sizes)
        if (s.width <= 0 || s.height <= 0)
            s = TEXTURESIZE{256, 256};
    StringSink sink;
    T3DStream out(sink, 65536);
    WriteBrush(scene, sizes, 0, true, out);
    out.Flush();
    return 0;
}
