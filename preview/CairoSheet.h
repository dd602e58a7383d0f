// The sheet through cairo, for builds that have it.
#pragma once

#include "preview/Sheet.h"

#include <string>

// The PNG file's bytes; false when cairo could not draw or encode them.
bool SheetToPng(const Sheet& sheet, std::string& png);

// Why SheetToPng cannot draw at all, naming the package to install; empty
// when it can.
std::string PngLibraryProblem();
