#pragma once

#include "import/FbxDocument.h"
#include "import/ImportedScene.h"
#include "import/MapImportedScene.h"

#include <cstddef>
#include <string>

// An FBX scene, binary or ASCII, 6.1 and 7.x, by our own reader, the same
// code on every platform: every Model as a node under its parent with the
// transform the format defines, each mesh's polygons split by material as
// the importer library splits them, the first UV layer, each material's
// diffuse texture (an embedded image sized by imageSize), and GlobalSettings'
// axes. The unit is not applied, as the importer library does not apply it.
// False with the reason in one line; a file without a mesh is refused.
bool ReadFbxScene(const std::string& path, ImageSizeReader imageSize, ImportedScene& scene, std::string& reason);

bool ReadFbxSceneFrom(const unsigned char* bytes, std::size_t size, ImageSizeReader imageSize, ImportedScene& scene,
                      std::string& reason);

// The same from a node tree already read.
bool ReadFbxSceneOf(const FbxDocument& document, ImageSizeReader imageSize, ImportedScene& scene,
                    std::string& reason);
