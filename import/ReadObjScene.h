#pragma once

#include "import/ImportedScene.h"

class TextPager;

#include <string>
#include <string_view>

// A Wavefront OBJ file and its material libraries, by the header-only reader
// that builds for every target. False with the reader's reason in one line.
// UTF-16 text is refused, or with lenient decoded as an ASE file's is. A
// shape of lines or points only gives a mesh of one- and two-corner
// primitives, for the mapping to drop and name.
bool ReadObjScene(const std::string& path, bool lenient, ImportedScene& scene, std::string& reason);

// The same for a file's text already in memory; its material libraries are
// looked for in folder (a path ending in its separator, or empty). pager,
// when given, hears of the stretches of text the reading has passed.
bool ReadObjText(std::string_view text, const std::string& folder, bool lenient, ImportedScene& scene,
                 std::string& reason, TextPager* pager = nullptr);
