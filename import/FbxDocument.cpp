/*
 * Chooses the binary or the ASCII reader by the file's first bytes and gives back a whole tree or
 * an empty one. The tree is then queried in two ways: a child by its name, or a node's properties
 * flattened into one list of numbers. Those lists are all or nothing too: one property of a wrong
 * kind empties the list and gives false.
 */
#include "import/FbxDocument.h"

#include "import/FbxDocumentReaders.h"

#include <new>
#include <stdexcept>

const FbxNode* FbxNode::Child(std::string_view childName) const
{
    for (const FbxNode& child : children)
        if (child.name == childName)
            return &child;
    return nullptr;
}

bool ReadFbxDocument(const unsigned char* bytes, std::size_t size, FbxDocument& document, std::string& reason)
{
    document = FbxDocument{};
    try {
        const bool read = IsBinaryFbx(bytes, size) ? ReadBinaryFbx(bytes, size, document, reason)
                                                   : ReadAsciiFbx(bytes, size, document, reason);
        // A reader that refuses may have built part of the tree already; its reason stays, its
        // nodes go.
        if (!read)
            document = FbxDocument{};
        return read;
    } catch (const std::bad_alloc&) {
        reason = "not enough memory for the FBX file";
    } catch (const std::length_error&) {
        reason = "not enough memory for the FBX file";
    }
    document = FbxDocument{};
    return false;
}

bool RealsOf(const FbxNode& node, std::vector<double>& reals)
{
    reals.clear();
    reals.reserve(node.properties.size());
    for (const FbxProperty& property : node.properties) {
        switch (property.kind) {
        case FbxProperty::FBX_INTEGER:
            // Beyond 2^53 a double no longer holds every whole number, so a very large integer is
            // rounded here; IntegersOf keeps it exact.
            reals.push_back(static_cast<double>(property.integer));
            break;
        case FbxProperty::FBX_REAL:
            reals.push_back(property.real);
            break;
        case FbxProperty::FBX_INTEGERS:
            for (const std::int64_t value : property.integers)
                reals.push_back(static_cast<double>(value));
            break;
        case FbxProperty::FBX_REALS:
            reals.insert(reals.end(), property.reals.begin(), property.reals.end());
            break;
        default:
            reals.clear();
            return false;
        }
    }
    // A node without properties also ends here, so true can come with an empty list.
    return true;
}

bool IntegersOf(const FbxNode& node, std::vector<std::int64_t>& integers)
{
    integers.clear();
    integers.reserve(node.properties.size());
    for (const FbxProperty& property : node.properties) {
        if (property.kind == FbxProperty::FBX_INTEGER) {
            integers.push_back(property.integer);
        } else if (property.kind == FbxProperty::FBX_INTEGERS) {
            integers.insert(integers.end(), property.integers.begin(), property.integers.end());
        } else {
            integers.clear();
            return false;
        }
    }
    return true;
}
