/*
 * Turns failed results into one-line messages that name the file, the cause and the result number.
 * Two searches find the cause in the scene itself: one looks for corners that are not finite, the
 * other retraces the material and index tests of a failed write. Both go through the objects in
 * order, only read the scene, and return an empty string when they find nothing. The first leaves
 * indices outside their arrays to the second.
 */
#include "conversion/ResultMessages.h"

#include "base/EachOnThreads.h"
#include "base/Text.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::string Suffix(int result)
{
    return " (result " + std::to_string(result) + ")";
}

// In the writer's order for one face: its material, its texture corners,
// then its corners.
std::string FaceIndexFault(const ASE::GEOMOBJECT& object, std::int64_t j)
{
    const ASE::MESH& mesh = object.mesh;
    const std::string who = ObjectCalled(object.name);
    // An object without texture vertices skips this whole block, so it may have no material and no
    // texture faces.
    if (!mesh.textureVertices.empty()) {
        if (mesh.materialRef < 0)
            return who + " has texture coordinates but no material; give it a material (*MATERIAL_REF), "
                         "export it without texture coordinates, or convert it untextured with --lenient";
        // Each face takes three consecutive entries, so face 2 uses 6, 7 and 8. The 64-bit index
        // keeps 3 * j from overflowing at high face numbers.
        for (std::int64_t k = 3 * j; k < 3 * j + 3; ++k) {
            // j comes from numFaces, which is a separate count from the array's length, so the
            // entry's existence is tested before it is read.
            if (k >= static_cast<std::int64_t>(mesh.textureFaces.size()))
                return "texture face " + std::to_string(j) + " of " + who + " is missing";
            const int t = mesh.textureFaces[static_cast<std::size_t>(k)];
            if (t < 0 || static_cast<std::size_t>(t) >= mesh.textureVertices.size())
                return "texture face " + std::to_string(j) + " of " + who + " uses texture vertex " +
                       std::to_string(t) + ", the object has " + std::to_string(mesh.textureVertices.size()) +
                       "; fix its texture faces, or convert the object untextured with --lenient";
        }
    }
    for (std::int64_t k = 3 * j; k < 3 * j + 3; ++k) {
        if (k >= static_cast<std::int64_t>(mesh.faces.size()))
            return "face " + std::to_string(j) + " of " + who + " is missing";
        const int v = mesh.faces[static_cast<std::size_t>(k)];
        if (v < 0 || static_cast<std::size_t>(v) >= mesh.vertices.size())
            return "face " + std::to_string(j) + " of " + who + " uses vertex " + std::to_string(v) +
                   ", the object has " + std::to_string(mesh.vertices.size());
    }
    return {};
}

bool Finite(const ASE::VECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The corner's vertex is finite or outside the array (the writer's own check
// reports that).
bool FiniteAt(const std::vector<ASE::VECTOR3>& vertices, int index)
{
    // The range test must come first, since the index may be negative or past the end.
    return index < 0 || static_cast<std::size_t>(index) >= vertices.size() ||
           Finite(vertices[static_cast<std::size_t>(index)]);
}

// Faces numbered as the ASE file numbers them, from 0.
std::string NonFiniteFace(const ASE::GEOMOBJECT& object)
{
    const ASE::MESH& mesh = object.mesh;
    auto fault = [&](std::size_t k, const char* what) {
        // k counts corners, so corner 7 belongs to face 2.
        return ObjectCalled(object.name) + ", face " + std::to_string(k / 3) + ": a corner's " + what +
               " is not a finite number (infinite or not a number)";
    };
    // The walk goes by the faces' corners, not by the vertex array: a bad vertex that no face uses
    // is not reported.
    for (std::size_t k = 0; k < mesh.faces.size(); ++k) {
        if (!FiniteAt(mesh.vertices, mesh.faces[k]))
            return fault(k, "position");
        // The two arrays run in step, corner for corner. textureFaces may be shorter or empty, so
        // its length is tested before the read.
        if (k < mesh.textureFaces.size() && !FiniteAt(mesh.textureVertices, mesh.textureFaces[k]))
            return fault(k, "texture coordinate");
    }
    return {};
}

} // namespace

// The objects are checked on several threads for a large scene; the first
// that fails is named, as one pass would name it.
std::string NonFiniteMessage(const std::string& path, const ASE& scene)
{
    // 262144 corners, about 87381 faces. The work is measured in corners because objects can
    // differ greatly in size.
    constexpr std::size_t kCornersPerHelper = std::size_t{1} << 18;
    std::size_t corners = 0;
    for (const ASE::GEOMOBJECT& object : scene.objects)
        corners += object.mesh.faces.size();
    // One slot per object, allocated before the threads start: the call for object i writes only
    // slot i, so no lock is needed and the vector must not grow meanwhile.
    std::vector<std::string> faults(scene.objects.size());
    ForEachOnThreads(scene.objects.size(), WorkersFor(corners, kCornersPerHelper, 4),
                     [&](std::size_t i, unsigned) { faults[i] = NonFiniteFace(scene.objects[i]); });
    // Reading the slots in object order makes the message independent of which thread finished
    // first.
    for (const std::string& fault : faults)
        if (!fault.empty())
            return path + ": " + fault + Suffix(RESULT_NOT_FINITE);
    return {};
}

std::string LoadFailureMessage(const std::string& asePath, const ASE& scene, int result)
{
    std::string where = asePath;
    if (scene.stop.line != 0)
        where += Joined({":", std::to_string(scene.stop.line)});
    // Both branches yield a temporary string, a copy in the second case, which the reference keeps
    // alive to the end of the function.
    const std::string& reason = scene.stop.reason.empty() ? std::string("the scene was refused") : scene.stop.reason;
    return where + ": " + reason + Suffix(result);
}

std::string UnknownKindMessage(const std::string& path, const std::string& kind)
{
    return path + ": no importer of this build reads it (" + kind + ")" + Suffix(RESULT_NOT_ASE_FILE);
}

std::string ImportFailureMessage(const std::string& path, const std::string& reason)
{
    return path + ": " + reason + Suffix(RESULT_IMPORT_REFUSED);
}

std::string SceneIndexFault(const ASE& scene, const std::vector<TEXTURESIZE>& sizes)
{
    for (const ASE::GEOMOBJECT& object : scene.objects) {
        // An object without faces is passed over, so its material reference is not blamed.
        if (object.mesh.numFaces <= 0)
            continue;
        const int ref = object.mesh.materialRef;
        // With 3 materials, references 0 to 2 pass and 3 is a fault. A negative one passes here
        // and becomes a fault in FaceIndexFault only if the object has texture vertices.
        if (ref >= 0 && static_cast<std::size_t>(ref) >= scene.materials.size())
            return ObjectCalled(object.name) + " uses material " + std::to_string(ref) +
                   " (*MATERIAL_REF), the scene has " + std::to_string(scene.materials.size()) +
                   (object.mesh.textureVertices.empty() ? ""
                                                        : "; fix it, or convert the object untextured with --lenient");
        // A size is required only when the material is textured and the object has texture
        // vertices. The range test above makes the access to materials valid.
        if (ref >= 0 && scene.materials[static_cast<std::size_t>(ref)].IsTextured() &&
            !object.mesh.textureVertices.empty() && static_cast<std::size_t>(ref) >= sizes.size())
            return "no texture size for material " + std::to_string(ref);
        for (std::int64_t j = 0; j < object.mesh.numFaces; ++j) {
            std::string fault = FaceIndexFault(object, j);
            if (!fault.empty())
                return fault;
        }
    }
    return {};
}

std::string WriteFailureMessage(const std::string& t3dPath, const ASE& scene, const std::vector<TEXTURESIZE>& sizes,
                                int result, int systemError)
{
    std::string reason;
    // Only this result starts the search through the scene. A fault found there takes precedence
    // over the system's error.
    if (result == RESULT_FAILURE)
        reason = SceneIndexFault(scene, sizes);
    // systemError is errno as the caller saved it right after the write, because later calls may
    // change it; 0 selects the general text. The assignment copies strerror's text out of its
    // shared buffer.
    if (reason.empty())
        reason = systemError != 0 ? std::strerror(systemError) : "the file could not be written completely";
    return t3dPath + ": cannot write: " + reason + Suffix(result);
}
