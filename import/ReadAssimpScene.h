#pragma once

#include "import/ImportedScene.h"
#include "import/MapImportedScene.h"

#include <string>
#include <vector>

// Failed: the read did not finish (the reason names why, without the format).
enum AssimpOutcome : int { ASSIMP_READ, ASSIMP_NO_READER, ASSIMP_REFUSED, ASSIMP_FAILED };

// Any scene the Open Asset Import Library reads, chosen by it by extension
// and content. format names the format (its importer's name) when one was
// chosen; reason holds the library's reason in one line when not Read.
// imageSize, when given, sizes the compressed images the file embeds.
// The library's extensions, ".x" in lower case, without reading any file.
std::vector<std::string> AssimpExtensions();

AssimpOutcome ReadAssimpScene(const std::string& path, ImageSizeReader imageSize, ImportedScene& scene,
                              std::string& format, std::string& reason);
