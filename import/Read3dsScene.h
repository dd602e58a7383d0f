#pragma once

#include "import/ImportedScene.h"

#include <cstddef>
#include <string>

// A 3D Studio .3ds file by our own chunk reader, the same code on every
// platform: each object's triangles (split by material, as the importer
// library splits them), texture coordinates, materials with their texture
// map, and the keyframer's hierarchy where it places the objects (else the
// points as written). A root node turns the file's Z up into the Y up of the
// other formats. False with the reason in one line.
bool Read3dsScene(const std::string& path, ImportedScene& scene, std::string& reason);

bool Read3dsSceneFrom(const unsigned char* bytes, std::size_t size, ImportedScene& scene, std::string& reason);
