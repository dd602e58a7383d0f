/*
 * Compiles stb_image for PNG alone, configured by macros set before the include.
 */
#define STBI_ONLY_PNG
#define PQ_STB_SIZE StbPngSize
#include "textures/StbInfo.inc"
