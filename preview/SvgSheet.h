// The sheet as an SVG document, with the standard library alone: the view
// image embedded as PNG, the rulers, labels and legend as SVG shapes.
#pragma once

#include "preview/Sheet.h"

#include <string>

std::string SheetToSvg(const Sheet& sheet);
