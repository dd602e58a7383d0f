// Texture sizes on the command line: one size for every texture, or each
// texture's size read from its image file beside the scene or in the folders
// given, with the prompt's rule for twins and untextured materials.
#pragma once

#include "ase/ASE.h"
#include "t3d/WriteT3D.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TextureSizeOptions {
    TEXTURESIZE size;                 // every texture's, and the one a file that cannot be read takes
    bool readFiles = false;           // look each texture's file up
    std::vector<std::string> folders; // searched in order after the scene's own
};

// One size per material, element k for material k. Each texture whose file
// is not found or cannot be read adds one warning (without the program's
// prefix) naming the scene and the texture.
std::vector<TEXTURESIZE> CommandLineTextureSizes(const ASE& scene, const std::string& asePath,
                                                 const TextureSizeOptions& options, std::vector<std::string>& warnings);

// The same for a scene that embeds some of its images: embedded holds one
// size per material (0 x 0 where none is embedded, as far as it goes), and a
// material with one keeps it and is not looked up.
std::vector<TEXTURESIZE> CommandLineTextureSizes(const ASE& scene, const std::string& asePath,
                                                 const TextureSizeOptions& options,
                                                 const std::vector<TEXTURESIZE>& embedded,
                                                 std::vector<std::string>& warnings);

// The prompt's rule with any source of sizes: sizeOf is asked, in material
// order, for each textured material's bitmap that no earlier material had
// (except NO_BITMAP); the others take their twin's size or the default size.
std::vector<TEXTURESIZE> SizesPerBitmap(const ASE& scene, const std::function<TEXTURESIZE(const std::string&)>& sizeOf);

// "WxH" (or "WXH"): two positive decimal numbers within 32 bits.
bool ParseTextureSize(std::string_view text, TEXTURESIZE& size);
