/*
 * Builds a polygon flag word in two steps: the object's shadow bit is settled first, so it
 * survives when the material is missing or untextured.
 */
#include "t3d/DerivePolyFlags.h"

#include "t3d/PolyFlagTable.h"

PolyFlags DerivePolyFlags(const ASE::GEOMOBJECT& object, const ASE::MATERIAL* material)
{
    PolyFlags word = 0;
    if (object.mesh.receiveShadow)
        word |= PF_LowShadowDetail;
    if (material == nullptr || !material->IsTextured())
        return word;
    if (material->shading == "Blinn")
        word |= PF_Gouraud;
    if (material->transparency > 0) // false for NaN as well
        word |= PF_Translucent;
    if (material->twoSided)
        word |= PF_TwoSided;
    return word;
}
