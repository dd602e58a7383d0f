// The FBX document reader on any bytes, binary or ASCII by the magic: a
// refusal gives a one-line reason and an empty document; a document it reads
// gives its number lists consistently.
#include "fuzz/FuzzImported.h"
#include "import/FbxDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// A node's whole numbers are its reals too, one for one.
void CheckLists(const FbxNode& node)
{
    std::vector<std::int64_t> integers;
    std::vector<double> reals;
    const bool integral = IntegersOf(node, integers);
    const bool real = RealsOf(node, reals);
    if (integral && (!real || reals.size() != integers.size()))
        __builtin_trap();
    if ((!integral && !integers.empty()) || (!real && !reals.empty()))
        __builtin_trap();
    for (const FbxNode& child : node.children) {
        if (node.Child(child.name) == nullptr)
            __builtin_trap();
        CheckLists(child);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FbxDocument document;
    std::string reason;
    if (!ReadFbxDocument(data, size, document, reason)) {
        OneLineOrTrap(reason);
        if (!document.root.children.empty())
            __builtin_trap();
        return 0;
    }
    const bool magic = size >= 23 && std::memcmp(data, "Kaydara FBX Binary  \0\x1a\0", 23) == 0;
    if (document.binary != magic)
        __builtin_trap();
    CheckLists(document.root);
    return 0;
}
