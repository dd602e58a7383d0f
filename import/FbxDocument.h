#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// An FBX file as its node tree, binary (6.1 and 7.x, 32- and 64-bit offsets,
// zlib-compressed arrays) and ASCII alike, before any meaning is given to it.

// One value of a node's property list.
struct FbxProperty {
    enum Kind : int {
        FBX_INTEGER,  // binary Y, C (bool), I, L; ASCII a whole number
                      // (binary C and Z: the byte as written, 0/1 or 'T', 'Y', ...)
        FBX_REAL,     // binary F, D; ASCII a number with a point or exponent
        FBX_TEXT,     // binary S; ASCII a quoted string (escapes as written)
        FBX_BYTES,    // binary R (raw bytes, in text)
        FBX_INTEGERS, // binary b, i, l arrays; ASCII "*N { a: ... }" of whole numbers
        FBX_REALS,    // binary f, d arrays; ASCII "*N { a: ... }" with any real
    };
    Kind kind = FBX_INTEGER;
    std::int64_t integer = 0;
    double real = 0;
    std::string text; // FBX_TEXT and FBX_BYTES; a binary name keeps its "\0\1" separator
    std::vector<std::int64_t> integers;
    std::vector<double> reals;
};

struct FbxNode {
    std::string name;
    std::vector<FbxProperty> properties;
    std::vector<FbxNode> children;

    // The first child of that name; nullptr if none.
    const FbxNode* Child(std::string_view childName) const;
};

struct FbxDocument {
    int version = 0; // 6100, 7400, ...; ASCII: from FBXHeaderExtension's FBXVersion, 0 if absent
    bool binary = false;
    FbxNode root; // no name or properties: its children are the file's top-level nodes
};

// False with the reason in one line; never reads past size, never throws.
bool ReadFbxDocument(const unsigned char* bytes, std::size_t size, FbxDocument& document, std::string& reason);

// A node's numbers as one list, whichever way the file writes them: one
// array property (7.x), or many single numbers (6.1 ASCII writes a long
// list as that many properties). False if any property is not a number of
// the kind asked (an integer list takes no real; a real list takes both).
bool RealsOf(const FbxNode& node, std::vector<double>& reals);
bool IntegersOf(const FbxNode& node, std::vector<std::int64_t>& integers);
