// tinyobjloader as every unit of ours sees it: doubles, as our own reader
// reads an ASE file's numbers.
#pragma once

#define TINYOBJLOADER_USE_DOUBLE
#include <tiny_obj_loader.h>
