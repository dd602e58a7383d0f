#pragma once

#include "import/ImportedScene.h"
#include "import/MapImportedScene.h"

#include <cstddef>
#include <string>

// A glTF 2 scene, .gltf (with the buffers it names beside it) or .glb, by
// tinygltf, the same code on every platform. The default scene's nodes,
// parents first; one mesh per primitive; the base colour texture's image
// names the texture (an embedded one as the importer library names it, and
// sized by imageSize). False with the reason in one line.
bool ReadGltfScene(const std::string& path, ImageSizeReader imageSize, ImportedScene& scene, std::string& reason);

// The same from bytes in memory; folder is where the files it names are
// looked for, and with readFiles false none is read.
bool ReadGltfSceneFrom(const unsigned char* bytes, std::size_t size, const std::string& folder, bool readFiles,
                       ImageSizeReader imageSize, ImportedScene& scene, std::string& reason);

// The file's first bytes say glTF binary ("glTF").
bool IsGlbData(const unsigned char* bytes, std::size_t size);
