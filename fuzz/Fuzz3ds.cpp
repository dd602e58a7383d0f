// The 3DS chunk reader on any bytes: a refusal gives a one-line reason; a
// scene it reads maps onto ours or is refused by the mapping in one line,
// and a mapped scene is written to its end.
#include "fuzz/FuzzImported.h"
#include "import/Read3dsScene.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImportedScene imported;
    std::string reason;
    if (!Read3dsSceneFrom(data, size, imported, reason)) {
        OneLineOrTrap(reason);
        return 0;
    }
    MapAndWrite(imported);
    return 0;
}
