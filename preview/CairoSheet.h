// The sheet through cairo, for builds that have it.
#pragma once

#include "preview/Sheet.h"

#include <string>

// False when cairo could not draw or write the file.
bool WriteSheetPng(const Sheet& sheet, const std::string& path);
