// The importer child's result as the parent decodes it, from any bytes: a
// refusal is fine; what decodes encodes back to the very same bytes.
#include "import/SceneWire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WireResult result;
    if (!DecodeWireResult(reinterpret_cast<const char*>(data), size, result))
        return 0;
    const std::string again = EncodeWireResult(result);
    if (again.size() != size || again.compare(0, size, reinterpret_cast<const char*>(data), size) != 0)
        std::abort();
    return 0;
}
