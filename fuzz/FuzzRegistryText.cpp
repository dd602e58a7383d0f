// Any bytes as the registry file: the parse keeps what it can, and the text
// it formats from that tree parses back to the same tree and formats to the
// same text.
#include "platform/RegistryText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const RegistryTree tree = ParseRegistryText(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string text = FormatRegistryText(tree);
    const RegistryTree again = ParseRegistryText(text);
    if (again != tree)
        __builtin_trap();
    if (FormatRegistryText(again) != text)
        __builtin_trap();
    return 0;
}
