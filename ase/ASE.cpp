#include "ase/ASE.h"

int ASE::CountFaces() const
{
    // Counts are never negative in a loaded scene, but the sum may still
    // exceed int; wrap as 32-bit arithmetic does rather than overflow.
    std::uint32_t total = 0;
    for (const GEOMOBJECT& object : objects)
        total += static_cast<std::uint32_t>(object.mesh.numFaces);
    return static_cast<int>(total);
}
