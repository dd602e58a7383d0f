// One scene file converted as the command line converts it, with what it
// has to say kept as text: the single conversion prints it at once, a batch
// prints it whole for each file, whatever thread converted it.
#pragma once

#include "conversion/Placement.h"
#include "conversion/TextureSizeOptions.h"
#include "import/ImportScene.h"
#include "t3d/PolyFlags.h"

#include <string>
#include <vector>

// Everything a conversion of one file takes; a batch gives every file the
// same one with its own two paths.
struct FileConversion {
    std::string asePath;
    std::string t3dPath;
    PolyFlags customFlags = 0;
    bool deriveFlags = true;
    // The flag word as typed behind its marker, for the warning on a word
    // that is no plain number; flagWordGiven false: none was given.
    bool flagWordGiven = false;
    std::string flagWordText;
    std::string flagWordMarker = "-"; // "-" or "--flags "
    bool lenient = false;
    ImportOptions import; // a scene in another format than ASE
    Placement placement;
    TextureSizeOptions textureSizes;
    // Triangles merged into polygons of at most this many corners; 0: one
    // polygon per triangle.
    int mergeCorners = 0;
    // The picture of the brush to write after it (.svg, or .png where the
    // build writes it); empty: none.
    std::string picturePath;
    // The program ends after this file: its scene is left to go with the
    // program rather than freed block by block (kept in reach, and replaced
    // by the next scene left so).
    bool programEndsAfter = false;
};

struct FileOutcome {
    int status = 0;          // a ConversionStatus
    std::string failure;     // one line, without the program's name; empty on success
    bool t3dWritten = false; // also when its picture then failed
    // What was read leniently ("x.ase:12: ..."), also when it then failed,
    // then, after a success, what the editor will drop or misread.
    std::vector<std::string> warnings;
    std::string summary; // the verbose line; empty unless the T3D file was written
};

// A scene in another format than ASE through its importer, as the command
// line reads it: an ImportResult, and on IMPORT_READ the scene named after
// its file and one size per material in embedded (0 x 0 where the file
// embeds no image).
int ImportSceneFile(const std::string& path, const ImportOptions& options, ASE& scene,
                    std::vector<TEXTURESIZE>& embedded, std::string& reason, ImportNotes* notes = nullptr);

// Loads (an ASE scene by our reader, another format by its importer),
// places, writes, then draws the picture when one is asked for: one that
// cannot be written gives STATUS_NOT_WRITTEN with the T3D file written. With
// report false only the status and the failure are filled (the editor's
// warnings cost a pass over the faces).
FileOutcome ConvertFile(const FileConversion& job, bool report);
