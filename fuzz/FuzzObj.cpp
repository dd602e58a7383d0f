// The OBJ reader on any text, faithful and lenient: a refusal gives a
// one-line reason; a scene it reads maps onto ours or is refused by the
// mapping in one line, and a mapped scene is written to its end. The text's
// material libraries are looked for in a folder that does not exist.
#include "fuzz/FuzzImported.h"
#include "import/ReadObjScene.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool lenient : {false, true}) {
        ImportedScene imported;
        std::string reason;
        if (!ReadObjText(text, "/nonexistent-polyquill-fuzz/", lenient, imported, reason)) {
            OneLineOrTrap(reason);
            continue;
        }
        MapAndWrite(imported);
    }
    return 0;
}
