// Every field a read gives, as text: two reads that give the same text gave
// the same scene, result, refusal and notes.
#pragma once

#include "ase/ASE.h"

#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace scene_summary {

// Flattens a scene into one string through a single output stream, so that comparing scenes
// becomes comparing text. Of is the entry point: it sets the number format, writes the result and
// stop details, then hands materials and objects to their own writers, which pass vectors, colours
// and lists down to Put and PutAll. Elements are written in stored order, so the same items in
// another order give different text.
inline void Put(std::ostream& out, const ASE::VECTOR3& v)
{
    out << v.x << ' ' << v.y << ' ' << v.z << ';';
}

inline void Put(std::ostream& out, const ASE::COLOR& c)
{
    out << c.r << ' ' << c.g << ' ' << c.b << ';';
}

// The count comes first, so {1, 2} gives "2:1,2," and an empty list still leaves "0:" in its
// place.
template <class T>
void PutAll(std::ostream& out, const std::vector<T>& values)
{
    out << values.size() << ':';
    for (const T& value : values) {
        // Must be if constexpr: the branch not taken is discarded, and there is no Put for int
        // that the other one could call.
        if constexpr (std::is_same_v<T, int>)
            out << value << ',';
        else
            Put(out, value);
    }
    out << '\n';
}

inline void PutMaterial(std::ostream& out, const ASE::MATERIAL& m)
{
    out << "material " << m.name << '|' << m.shading << '|' << m.mapName << '|' << m.bitmap << '|' << m.flags << ' '
        << m.error << ' ' << m.shine << ' ' << m.shineStrength << ' ' << m.transparency << ' ' << m.wireSize << ' '
        << m.mapAmount << ' ' << m.uOffset << ' ' << m.vOffset << ' ' << m.uTiling << ' ' << m.vTiling << ' '
        << m.uvwAngle << ' ' << m.uvwBlur << ' ' << m.uvwBlurOffset << ' ' << m.twoSided << ' ';
    Put(out, m.ambient);
    Put(out, m.diffuse);
    Put(out, m.specular);
    out << '\n';
}

inline void PutObject(std::ostream& out, const ASE::GEOMOBJECT& o)
{
    out << "object " << o.name << '|' << o.nodeError << ' ' << o.error << ' ' << o.tmRotAngle << ' ' << o.tmScaleAxisAng
        << ' ';
    for (const ASE::VECTOR3* v : {&o.inheritPos, &o.inheritRot, &o.inheritScl, &o.tmRow0, &o.tmRow1, &o.tmRow2,
                                  &o.tmPos, &o.tmRotAxis, &o.tmScale, &o.tmScaleAxis})
        Put(out, *v);
    const ASE::MESH& m = o.mesh;
    // The stored counts are written as well as the list sizes PutAll adds, so a count that
    // disagrees with its list shows in the text.
    out << "\nmesh " << m.timeValue << ' ' << m.numFaces << ' ' << m.numVertices << ' ' << m.motionBlur << ' '
        << m.castShadow << ' ' << m.receiveShadow << ' ' << m.materialRef << ' ' << m.error << ' ' << m.flags << '\n';
    PutAll(out, m.vertices);
    PutAll(out, m.faces);
    PutAll(out, m.faceEdges);
    PutAll(out, m.faceMaterialIds);
    PutAll(out, m.textureVertices);
    PutAll(out, m.textureFaces);
}

inline std::string Of(const ASE& scene, int result)
{
    std::ostringstream out;
    // Seventeen significant digits tell any two different doubles apart; with the default six,
    // 64.00001 and 64 would both print as 64. The setting stays with the stream, so it has to come
    // before the first number and then holds in the helpers too.
    out.precision(17);
    out << "result " << result << "\nstop " << scene.stop.reason << '|' << scene.stop.line << ' '
        << scene.stop.systemError << ' ' << scene.stop.lenientReads << "\nscene " << scene.name << ' ';
    Put(out, scene.background);
    Put(out, scene.ambient);
    out << '\n';
    for (const ASE::MATERIAL& material : scene.materials)
        PutMaterial(out, material);
    for (const ASE::GEOMOBJECT& object : scene.objects)
        PutObject(out, object);
    out << "skipped " << scene.skippedObjects << '\n';
    for (const ASE::SKIPPED& skipped : scene.skipped)
        out << skipped.name << ' ' << skipped.error << '\n';
    for (const ASE::ACCOMMODATION& note : scene.accommodations)
        out << "note " << note.line << ' ' << note.text << '\n';
    return out.str();
}

} // namespace scene_summary
