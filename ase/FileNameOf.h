#pragma once

#include <string>
#include <string_view>

// The part of text behind its last "\" or "/", cut before the last double
// quote of that part if it has one; text without either is returned unchanged.
// This is the rule for names written in an ASE file ("*BITMAP"): exporters
// write folders with either separator, and the editor knows only the name.
std::string FileNameOf(std::string_view text);

// The same for a path of this system, where only "\" ends a folder on Windows
// and "/" as well elsewhere, so a scene is named after its file.
std::string FileNameOfPath(std::string_view path);
