// An imported scene as our scene model, ready for the same writer as an ASE
// scene: node transforms applied, Y turned into Z, polygons cut into triangles.
#pragma once

#include "import/ImportedScene.h"
#include "t3d/WriteT3D.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// The pixel size of an image held in memory, from its header; false when
// it has none that the reader knows.
using ImageSizeReader = bool (*)(const unsigned char* bytes, std::size_t size, int& width, int& height);

struct ImportOptions {
    // The file's up axis is Y (every importer's convention): (x, y, z)
    // becomes (x, -z, y). False keeps the axes as they come.
    bool yUp = true;
    // --up was given: it overrides what the file declares.
    bool upGiven = false;
    // The editor's x, y and z as the file's axes, in place of yUp's turn:
    // +1, +2, +3 for the file's x, y, z, negative for their opposites; set
    // by the importer from what the file declares.
    bool axesGiven = false;
    std::array<int, 3> axes{1, 2, 3};
    // Sizes the images a file embeds; none: their sizes stay unknown.
    ImageSizeReader embeddedImageSize = nullptr;
    // --lenient: UTF-16 OBJ text is decoded rather than refused.
    bool lenient = false;
};

// An object the mapping dropped, for its warning: once per node.
struct SkippedObject {
    std::string name;
    bool linesOrPoints = false; // else a mesh without any polygon of three corners
    bool partly = false;        // other meshes of the node were kept
};

// 0 and the scene's materials and objects; or non-zero with the reason in
// one line. embeddedSizes gets one element per material, 0 x 0 where the
// file embeds no image for it. Never touches scene.name.
// The editor's axes (as ImportOptions::axes) for what a file declares: its
// up axis becomes Z, its front axis -Y, and X completes a right-handed
// system whatever the file's coordinate axis says, so no brush is mirrored.
// False when the declaration names no two different axes.
bool EditorAxesOf(const DeclaredAxes& declared, std::array<int, 3>& axes);

// skipped, when given, gets the objects dropped; notes the warnings of the
// mapping (a placeholder texture name the importer made up, which gives way
// to the material's own name, or to plain polygons when it has none).
int MapImportedScene(const ImportedScene& imported, const ImportOptions& options, ASE& scene,
                     std::vector<TEXTURESIZE>& embeddedSizes, std::string& reason,
                     std::vector<SkippedObject>* skipped = nullptr, std::vector<std::string>* notes = nullptr);

// The part of a texture path behind its last "/" or "\": files made on
// either system name their textures with either.
std::string TextureFileName(const std::string& path);
