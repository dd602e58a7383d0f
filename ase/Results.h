// Every result the reader and the writer give, by name. The values are the
// ones scripts and the windows have always seen; 0 is success.
#pragma once

enum RESULT : int {
    RESULT_SUCCESS = 0,

    // ASE::Load and ASE::Parse
    RESULT_CANNOT_OPEN = 1,            // the ASE file could not be opened for reading
    RESULT_NO_FACES = 1,               // an object's "*MESH_NUMFACES" is 0 (the object is skipped)
    RESULT_NO_VERTICES = 2,            // an object's "*MESH_NUMVERTEX" is 0 (the object is skipped)
    RESULT_NO_TEXTURE_FACES = 4,       // texture vertices announced, "*MESH_TVERTLIST" or "*MESH_TFACELIST" missing
    RESULT_INVALID_MESH_NORMALS = 6,   // a face normal record missing or out of order
    RESULT_INVALID_VERTEX_NORMALS = 7, // fewer than three vertex normals behind a face normal
    RESULT_NO_PROPERTIES = 8,          // "*PROP_MOTIONBLUR", "*PROP_CASTSHADOW" or "*PROP_RECVSHADOW" missing
    RESULT_NOT_ASE_FILE = 11,          // not ASE text, or a material list that does not match its count
    RESULT_PARSE_FAILURE = -999,       // an unexpected failure outside the record parsers
    // Other negative values: the step of an object's record where a search or
    // a record number failed (ASE::STOP tells which).

    // WriteT3D
    RESULT_CANNOT_CREATE = 12,         // the T3D file could not be opened for writing

    // Both
    RESULT_FAILURE = 65535,            // reader: memory exhausted in a record; writer: a scene index
                                       // outside its array, or a failed write
};
