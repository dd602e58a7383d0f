// The 3DS chunk reader on any bytes: a refusal gives a one-line reason; a
// scene it reads maps onto ours or is refused by the mapping in one line,
// and a mapped scene is written to its end.
#include "import/MapImportedScene.h"
#include "import/Read3dsScene.h"
#include "t3d/T3DStream.h"
#include "t3d/WriteBrush.h"

#include <cstddef>
#include <cstdint>

namespace {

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
    if (!Read3dsSceneFrom(data, size, imported, reason)) {
        OneLineOrTrap(reason);
        return 0;
    }
    ASE scene;
    std::vector<TEXTURESIZE> sizes;
    if (MapImportedScene(imported, ImportOptions{}, scene, sizes, reason) != 0) {
        OneLineOrTrap(reason);
        return 0;
    }
    std::vector<TEXTURESIZE> written(sizes.size(), TEXTURESIZE{256, 256});
    StringSink sink;
    T3DStream out(sink, 65536);
    WriteBrush(scene, written, 0, true, out);
    out.Flush();
    return 0;
}
