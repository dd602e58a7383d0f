#pragma once

#include "import/ImportedScene.h"

#include <string>

// A Wavefront OBJ file and its material libraries, by the header-only reader
// that builds for every target. False with the reader's reason in one line.
bool ReadObjScene(const std::string& path, ImportedScene& scene, std::string& reason);
