// Every result the reader and the writer give, by name, and what each means.
// The values are fixed: scripts and the windows match them. Every result and
// outcome of the program (these, ConversionStatus, ImportResult, the image
// and picture outcomes) is named in one style: an int-valued enum of
// PREFIX_NAME values.
#pragma once

enum RESULT : int {
    RESULT_SUCCESS = 0,
    // ASE::Load and ASE::Parse
    RESULT_CANNOT_OPEN = 1,
    // An object's own result inside ASE::Parse, never a load's: the object
    // is skipped. Its 1 is not RESULT_CANNOT_OPEN.
    RESULT_OBJECT_WITHOUT_FACES = 1,
    RESULT_OBJECT_WITHOUT_VERTICES = 2, // likewise
    RESULT_NO_TEXTURE_FACES = 4,
    RESULT_INVALID_MESH_NORMALS = 6,
    RESULT_INVALID_VERTEX_NORMALS = 7,
    RESULT_NO_PROPERTIES = 8,
    RESULT_NOT_ASE_FILE = 11,
    // The command line's importers of other formats
    RESULT_IMPORT_REFUSED = 13,
    // The command line, before writing any format
    RESULT_NOT_FINITE = 14,
    RESULT_PARSE_FAILURE = -999,
    // Other negative values: the step of an object's record where a keyword
    // search or a record number failed; ASE::STOP says which.
    // WriteT3D
    RESULT_CANNOT_CREATE = 12,
    // Both
    RESULT_FAILURE = 65535,
};

struct ResultMeaning {
    const char* value; // as printed: a number or a range
    const char* meaning;
};

// In the order --help and the manual page list them.
inline constexpr ResultMeaning kResultMeanings[] = {
    {"0", "success"},
    {"1", "the ASE file could not be opened for reading"},
    {"4", "an object announces texture vertices but lacks *MESH_TVERTLIST or *MESH_TFACELIST"},
    {"6", "a face normal record is missing or out of order"},
    {"7", "fewer than three vertex normals stand behind a face normal"},
    {"8", "*PROP_MOTIONBLUR, *PROP_CASTSHADOW or *PROP_RECVSHADOW is missing"},
    {"11", "not an ASE text, or a material list that does not match *MATERIAL_COUNT"},
    {"-1 to -13", "an object's *NODE_NAME or node transform keyword is missing or out of order"},
    {"other negative", "a mesh keyword or record of an object is missing or numbered out of order"},
    {"-999", "the reader failed unexpectedly (memory exhausted)"},
    {"13", "a scene in another format was refused by its importer (the message names the format and why)"},
    {"14", "a corner's position or texture coordinate is infinite or not a number (the message names the object and "
           "face)"},
    {"12", "the T3D file could not be opened for writing"},
    {"65535", "reading: memory exhausted in a record; writing: a scene index outside its array "
              "(a face's vertex, an object's material) or a failed write"},
};
