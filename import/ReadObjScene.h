#pragma once

#include "import/ImportedScene.h"

#include <string>

// A Wavefront OBJ file and its material libraries, by the header-only reader
// that builds for every target. False with the reader's reason in one line.
// UTF-16 text is refused, or with lenient decoded as an ASE file's is. A
// shape of lines or points only gives a mesh of one- and two-corner
// primitives, for the mapping to drop and name.
bool ReadObjScene(const std::string& path, bool lenient, ImportedScene& scene, std::string& reason);
