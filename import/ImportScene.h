// Scenes of other formats than ASE, read by an importer and mapped onto our
// scene model for the same writer.
#pragma once

#include "import/MapImportedScene.h"

#include <string>
#include <vector>

enum ImportResult : int {
    IMPORT_READ = 0,
    IMPORT_NO_READER = 1, // no importer of this build knows the file
    IMPORT_REFUSED = 2,   // reason says why, naming the format
};

// True when the file goes to our own ASE reader: its first word is
// "*3DSMAX_ASCIIEXPORT", its extension is .ase in any case, or it cannot be
// opened (so that the ASE reader's refusal names why).
bool ReadsAsASE(const std::string& path);

// The extensions (".ase", ".obj", ... in lower case) of the files this
// build reads as scenes: ASE, OBJ and every format of the importer library,
// less the kinds that are companions of a scene (images, material
// libraries, buffers, archives, plain text).
std::vector<std::string> SceneExtensions();

// What a file no importer knows is, where its first bytes tell: "glTF 1
// binary", "binary data"; empty for text.
std::string DetectedKind(const std::string& path);

// Call while the program has one thread, before starting threads that
// import: what the importer library reads in a child process is then read
// by a copy of the program as it is now.
void PrepareImports();

// OBJ, glTF (.gltf, .glb) and 3DS by their extension, with the readers of
// every platform; any other format through the Open Asset Import Library
// where the build has it.
// On IMPORT_READ embeddedSizes holds one element per material (0 x 0 where
// none is embedded); the scene's name is left to the caller. A scene that
// gives no polygon is refused, saying what it held.
struct ImportNotes {
    std::vector<std::string> warnings; // one per object dropped ("object "a": lines or points only, skipped")
    std::string axis;                  // the up axis taken and why ("Z up by its GlobalSettings")
};
int ImportScene(const std::string& path, const ImportOptions& options, ASE& scene,
                std::vector<TEXTURESIZE>& embeddedSizes, std::string& reason, ImportNotes* notes = nullptr);
