#pragma once

#include "ase/ASE.h"
#include "t3d/PolyFlags.h"

// The flag word made from the scene: a shadow property of the object, the
// shading, transparency and two sides of its material when that material is
// textured.
// material is the object's material, nullptr when it has none.
PolyFlags DerivePolyFlags(const ASE::GEOMOBJECT& object, const ASE::MATERIAL* material);
