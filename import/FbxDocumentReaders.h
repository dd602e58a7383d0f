// The two encodings of an FBX file, each to the same node tree.
#pragma once

#include "import/FbxDocument.h"

#include <cstddef>
#include <string>

// Deeper nesting than any exporter writes; the readers recurse per level.
constexpr int kFbxMaxDepth = 128;

// The bytes start with the binary magic.
bool IsBinaryFbx(const unsigned char* bytes, std::size_t size);

// Both may throw std::bad_alloc; ReadFbxDocument turns it into a reason.
bool ReadBinaryFbx(const unsigned char* bytes, std::size_t size, FbxDocument& document, std::string& reason);
bool ReadAsciiFbx(const unsigned char* bytes, std::size_t size, FbxDocument& document, std::string& reason);
