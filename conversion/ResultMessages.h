// One line for every result of a refused scene or a failed write: what is
// wrong, where, and what to do, keeping the result itself for scripts.
#pragma once

#include "ase/ASE.h"
#include "t3d/WriteT3D.h"

#include <string>
#include <vector>

// "x.ase:84: face 0 of object "Box01" has no AB:, BC:, CA: fields (result -15)"
// from the scene's STOP after Load gave result.
std::string LoadFailureMessage(const std::string& asePath, const ASE& scene, int result);

// The first scene index the writer would find outside its array, said for
// the user; empty when there is none (the failure was the file's).
std::string SceneIndexFault(const ASE& scene, const std::vector<TEXTURESIZE>& sizes);

// "x.t3d: cannot write: No space left on device (result 65535)"; systemError
// is errno as the writer left it (0: unknown).
std::string WriteFailureMessage(const std::string& t3dPath, const ASE& scene, const std::vector<TEXTURESIZE>& sizes,
                                int result, int systemError);

// "x.ase: object "Box01", face 3: a corner's position is not a finite number
// (result 14)" for the first face the writer would take such a number from;
// empty when every one is finite.
std::string NonFiniteMessage(const std::string& path, const ASE& scene);

// "x.glb: no importer of this build reads it (glTF 1 binary) (result 11)"
std::string UnknownKindMessage(const std::string& path, const std::string& kind);

// "model.obj: OBJ: a face names a vertex that is not there (result 13)" from
// the importer's reason, which begins with the format's name.
std::string ImportFailureMessage(const std::string& path, const std::string& reason);
