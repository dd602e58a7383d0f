/*
 * Compiles stb_image for TGA alone, so no other format is tried.
 */
#define STBI_ONLY_TGA
#define PQ_STB_SIZE StbTgaSize
#include "textures/StbInfo.inc"
