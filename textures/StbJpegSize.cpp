/*
 * Builds stb_image with its JPEG decoder only; both macros must precede the include.
 */
#define STBI_ONLY_JPEG
#define PQ_STB_SIZE StbJpegSize
#include "textures/StbInfo.inc"
