// A read through the importer library in a child process, so that a crash,
// a runaway allocation or an endless loop inside the library costs one
// file's conversion and never the program.
#pragma once

#include "import/ReadAssimpScene.h"
#include "import/SceneWire.h"

#include <cstdint>
#include <string>

struct IsolationLimits {
    std::uint64_t memoryBytes = 0; // address space the read may add to the program's; 0: no cap
    int seconds = 0;               // wall-clock time of the whole read
};

// The caps for a file of this many bytes (README.md gives the numbers).
IsolationLimits LimitsForFileSize(std::uint64_t size);

// False where the memory cap cannot be applied (a build with
// AddressSanitizer, whose shadow memory no address-space cap leaves room for).
bool MemoryCapApplies();

// Call while the program has one thread, before it starts threads that
// read: each reader is then a copy of the program as it is now, holding no
// lock another thread took. Without it, the first read prepares.
void PrepareIsolatedReads();

// Fills the result in the child in place of the library; for tests that need
// a crashing or a hungry importer. Null: the library reads.
using ImporterStandIn = void (*)(const std::string& path, WireResult& result);
void SetImporterStandIn(ImporterStandIn standIn);

// As ReadAssimpScene; a child that dies, runs out of memory or overstays its
// time gives ASSIMP_FAILED with reason saying which, in one line.
AssimpOutcome ReadAssimpSceneIsolated(const std::string& path, ImageSizeReader imageSize, const IsolationLimits& limits,
                                      ImportedScene& scene, std::string& format, std::string& reason);
