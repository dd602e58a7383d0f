// A PNG file of an RGB image with the standard library alone, for the
// builds without a drawing library.
#pragma once

#include "preview/Sheet.h"

#include <string>

// Rows are filtered by their left neighbour and deflated with the fixed
// codes, runs found one byte back: flat areas shrink to a few bits a pixel.
std::string EncodePng(int width, int height, const std::vector<Rgb>& pixels);
