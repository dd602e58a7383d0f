/*
 * Builds stb_image's BMP header reader alone, so other formats fail here.
 */
#define STBI_ONLY_BMP
#define PQ_STB_SIZE StbBmpSize
#include "textures/StbInfo.inc"
