// tinyobjloader's one implementation unit.
#define TINYOBJLOADER_IMPLEMENTATION
#include "import/TinyObjConfig.h"
