// An imported scene as bytes, for the importer's child process to hand its
// result to the parent: host byte order, the same build at both ends.
#pragma once

#include "import/ImportedScene.h"

#include <cstddef>
#include <string>

struct WireResult {
    int outcome = 0; // an AssimpOutcome
    std::string format;
    std::string reason;
    ImportedScene scene;
};

std::string EncodeWireResult(const WireResult& result);
// False on bytes that are not a whole encoding: a short or overlong read, a
// count the remaining bytes cannot hold. Indices are left to the mapping.
bool DecodeWireResult(const char* bytes, std::size_t size, WireResult& result);
