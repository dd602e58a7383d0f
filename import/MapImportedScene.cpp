/*
 * Turns an imported scene into the ASE model that the writer takes. MapImportedScene clears the
 * outputs and runs Map, which copies the materials first and then walks the nodes, multiplying
 * each node's transform onto its parent's. MapMesh does the work for one mesh under one node: it
 * places the vertices, turns the axes, cuts the polygons into triangles and appends an object, or
 * reports the mesh as dropped. Bad indices, sizes and numbers throw a Refusal, which becomes the
 * reason at the outer boundary. EditorAxesOf stands apart from that path and turns a file's
 * declared axes into the form Place reads from the options.
 */
#include "import/MapImportedScene.h"

#include "base/PathNames.h"
#include "base/Text.h"
#include "import/Triangulate.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

// A refusal of the mapping, caught at its boundary and turned into the reason.
struct Refusal {
    // Built at run time where it names an object and polygon, so it owns its text.
    std::string text;
};

// Applies the placement first and the turn of axes after it, so node transforms stay in the file's
// own axes. The matrix is stored row by row, with the translation in elements 3, 7 and 11.
ASE::VECTOR3 Place(const Matrix4& m, const ASE::VECTOR3& v, const ImportOptions& options)
{
    const ASE::VECTOR3 p{m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3], m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7],
                         m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11]};
    if (options.axesGiven) {
        const double file[3] = {p.x, p.y, p.z};
        // Axes count from 1 so that a sign can mark the opposite direction, which 0 could not
        // carry. Axes {1, -3, 2} give (x, -z, y), the same as the yUp turn below.
        auto take = [&](int axis) {
            const double value = file[(axis < 0 ? -axis : axis) - 1];
            return axis < 0 ? -value : value;
        };
        return {take(options.axes[0]), take(options.axes[1]), take(options.axes[2])};
    }
    if (!options.yUp)
        return p;
    return {p.x, -p.z, p.y};
}

// A placement that mirrors (negative determinant) turns every face inside
// out unless its corners are taken in the other order.
bool Mirrors(const Matrix4& m)
{
    // The determinant of the upper 3x3 part; translation plays no part in it. The yUp turn and the
    // axes from AxesOf are rotations, so they need no share in this test.
    const double det =
        m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) + m[2] * (m[4] * m[9] - m[5] * m[8]);
    return det < 0;
}

// The names some importers give a texture they made up ("$texture_dummy.bmp").
bool IsPlaceholder(const std::string& texture)
{
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // prefix test. The folder is cut off first.
    return TextureFileName(texture).rfind("$texture", 0) == 0;
}

// Sets a flag beside each optional value it fills, so a value without its flag counts as not
// given. An opacity of 0.25 becomes a transparency of 0.75 with its flag; an opacity of 1 sets
// neither.
ASE::MATERIAL MaterialOf(const ImportedMaterial& in, std::vector<std::string>* notes)
{
    ASE::MATERIAL m;
    m.name = in.name;
    m.flags = ASE::MAT_NAME;
    if (!in.shading.empty()) {
        m.shading = in.shading;
        m.flags |= ASE::MAT_SHADING;
    }
    if (in.opacity < 1) { // NaN stays opaque
        m.transparency = 1 - in.opacity;
        m.flags |= ASE::MAT_TRANSPARENCY;
    }
    m.twoSided = in.twoSided;
    std::string texture = in.diffuseTexture;
    if (IsPlaceholder(texture)) {
        if (notes != nullptr)
            notes->push_back("material \"" + in.name + "\": the importer's placeholder texture \"" +
                             TextureFileName(texture) + "\" is no texture of the file; " +
                             (in.name.empty() ? "its polygons are plain" : "the texture takes the material's name"));
        // May be empty when the material has no name; the test below then leaves the material
        // without a texture.
        texture = in.name;
    }
    if (!texture.empty()) {
        // The map name keeps the path as the file gives it, while the bitmap is the bare file
        // name.
        m.mapName = texture;
        m.bitmap = TextureFileName(texture);
        m.flags |= ASE::MAT_MAP_DIFFUSE | ASE::MAT_MAP_NAME | ASE::MAT_BITMAP;
    }
    return m;
}

// The model counts in int, so a size beyond INT_MAX is refused before the cast could change it.
int Count(std::size_t n, const char* what)
{
    if (n > static_cast<std::size_t>(INT_MAX))
        throw Refusal{what};
    return static_cast<int>(n);
}

// Looks up an index that came from the file, and refuses one outside the vector. The negative case
// is tested first, because the cast to size_t would turn it into a huge number. The result refers
// into the vector and lasts no longer than its elements do.
template <typename T>
const T& Named(const std::vector<T>& items, int index, const char* what)
{
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        throw Refusal{what};
    return items[static_cast<std::size_t>(index)];
}

bool Finite(const ASE::VECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Polygons counted from 1 within their object, as a modeller lists them.
std::string NotFinite(const std::string& object, std::size_t polygon, const char* what)
{
    return ObjectCalled(object) + ", polygon " + std::to_string(polygon + 1) + ": a corner's " + what +
           " is not a finite number (infinite or not a number)";
}

// The warning for a mesh whose polygons were not all simple.
std::string FannedNote(const std::string& object, std::size_t polygons)
{
    return ObjectCalled(object) + ": " + std::to_string(polygons) +
           (polygons == 1 ? " polygon crosses" : " polygons cross") +
           " or touches itself; cut as far as it allows, the rest as a fan, its triangles may not cover it exactly";
}

// True when the mesh was dropped. notes, when given, gets what the mesh's
// polygons could not be cut into exactly.
bool MapMesh(const ImportedScene& imported, const ImportedMesh& in, const Matrix4& place, const std::string& name,
             const ImportOptions& options, ASE& scene, std::vector<std::string>* notes)
{
    // Called for its check alone: -1 means no material, and any other index must exist because it
    // becomes the object's materialRef below.
    if (in.material != -1)
        Named(imported.materials, in.material, "a mesh names a material that is not there");
    // One position in the corner list serves both index lists in the loop below, so they must be
    // equally long.
    if (!in.uvIndices.empty() && in.uvIndices.size() != in.positionIndices.size())
        throw Refusal{"a mesh has texture corners that do not match its corners"};
    // Texture coordinates without a material would leave the writer no placement.
    const bool textured = !in.uvs.empty() && !in.uvIndices.empty() && in.material >= 0;

    ASE::GEOMOBJECT object;
    object.name = name;
    ASE::MESH& mesh = object.mesh;
    mesh.vertices.reserve(in.positions.size());
    // Every vertex is placed and kept in order, even one that no polygon uses, so the file's
    // position indices stay valid for the new mesh.
    for (const ASE::VECTOR3& p : in.positions)
        mesh.vertices.push_back(Place(place, p, options));

    const bool mirrored = Mirrors(place);
    // first is where the current polygon's corners begin in the index lists. It never passes their
    // end, because each size is checked against what is left before it is added.
    std::size_t first = 0, fannedPolygons = 0;
    std::vector<ASE::VECTOR3> corners;
    std::vector<std::array<int, 3>> triangles;
    mesh.faces.reserve(in.positionIndices.size());
    if (textured)
        mesh.textureFaces.reserve(in.positionIndices.size());
    for (std::size_t polygon = 0; polygon < in.faceSizes.size(); ++polygon) {
        const int size = in.faceSizes[polygon];
        // Comparing with the remainder avoids an overflowing sum: with 10 indices and first at 8,
        // a size of 3 exceeds the 2 left and is refused.
        if (size < 0 || static_cast<std::size_t>(size) > in.positionIndices.size() - first)
            throw Refusal{"a mesh's polygons have more corners than it lists"};
        corners.clear();
        for (int k = 0; k < size; ++k) {
            const std::size_t at = first + static_cast<std::size_t>(k);
            corners.push_back(
                Named(mesh.vertices, in.positionIndices[at], "a polygon names a vertex that is not there"));
            // Checked per corner, so a vertex that is not finite matters only when a polygon uses
            // it, and the message can name that polygon.
            if (!Finite(corners.back()))
                throw Refusal{NotFinite(name, polygon, "position")};
            if (textured &&
                !Finite(Named(in.uvs, in.uvIndices[at], "a polygon names a texture vertex that is not there")))
                throw Refusal{NotFinite(name, polygon, "texture coordinate")};
        }
        bool fanned = false;
        triangles.clear();
        // The triangles hold corner numbers within this polygon, not vertex indices. With first at
        // 4, the triangle 0, 2, 3 stands for entries 4, 6 and 7 of the index lists.
        AppendTriangles(corners, triangles, &fanned);
        fannedPolygons += fanned ? 1u : 0u;
        for (auto triangle : triangles) {
            // Swapping two corners reverses the winding, which undoes the turning inside out by a
            // mirroring placement. The texture corners follow, as they are read through the same
            // swapped numbers.
            if (mirrored)
                std::swap(triangle[1], triangle[2]);
            for (const int corner : triangle) {
                const std::size_t at = first + static_cast<std::size_t>(corner);
                mesh.faces.push_back(in.positionIndices[at]);
                if (textured)
                    mesh.textureFaces.push_back(in.uvIndices[at]);
            }
        }
        first += static_cast<std::size_t>(size);
    }

    if (fannedPolygons != 0 && notes != nullptr)
        notes->push_back(FannedNote(name, fannedPolygons));
    mesh.numVertices = Count(mesh.vertices.size(), "a mesh has too many vertices");
    mesh.numFaces = Count(mesh.faces.size() / 3, "a mesh has too many faces");
    // The object is still local here, so returning leaves nothing of it in the scene but the
    // count.
    if (mesh.numVertices == 0 || mesh.numFaces == 0) {
        ++scene.skippedObjects; // points, lines or an empty mesh: dropped as an ASE object would be
        return true;
    }
    // One entry per triangle corner, the same length as the faces.
    mesh.faceEdges.assign(mesh.faces.size(), 1);
    if (textured) {
        mesh.textureVertices.reserve(in.uvs.size());
        for (const ASE::VECTOR3& uv : in.uvs)
            mesh.textureVertices.push_back({uv.x, uv.y, 0});
        mesh.flags |= ASE::MESH_HAS_TVERTS;
    }
    // The index carries over unchanged because Map adds exactly one scene material per imported
    // material, in the same order.
    mesh.materialRef = in.material;
    scene.objects.push_back(std::move(object));
    return false;
}

// Primitives of one or two corners only: what the importers make of points and lines.
bool LinesOrPoints(const ImportedMesh& mesh)
{
    // Without this an empty mesh would pass the loop and be reported as lines or points.
    if (mesh.faceSizes.empty())
        return false;
    for (const int size : mesh.faceSizes)
        if (size < 1 || size > 2)
            return false;
    return true;
}

// Materials come before nodes, and embeddedSizes grows in step with them. A mesh that two nodes
// name is mapped twice, once under each placement, and the meshes of one node share its name.
void Map(const ImportedScene& imported, const ImportOptions& options, ASE& scene,
         std::vector<TEXTURESIZE>& embeddedSizes, std::vector<SkippedObject>* skipped, std::vector<std::string>* notes)
{
    for (const ImportedMaterial& m : imported.materials) {
        scene.materials.push_back(MaterialOf(m, notes));
        const bool known = m.embeddedWidth > 0 && m.embeddedHeight > 0;
        embeddedSizes.push_back(known ? TEXTURESIZE{m.embeddedWidth, m.embeddedHeight} : TEXTURESIZE{0, 0});
    }
    std::vector<Matrix4> placed;
    placed.reserve(imported.nodes.size());
    for (std::size_t i = 0; i < imported.nodes.size(); ++i) {
        const ImportedNode& node = imported.nodes[i];
        // Parents must come earlier, since their finished placement is read from placed just
        // below. This also rules out a node that is its own parent and any cycle.
        if (node.parent < -1 || node.parent >= static_cast<int>(i))
            throw Refusal{"a node's parent does not come before it"};
        // The parent stands on the left, so a point goes through the node's own transform first. A
        // child moved by (0, 5, 0) under a parent moved by (10, 0, 0) puts its origin at (10, 5,
        // 0).
        placed.push_back(node.parent < 0 ? node.transform
                                         : Multiply(placed[static_cast<std::size_t>(node.parent)], node.transform));
        // Gathered over the node's meshes to give one report per node, while skippedObjects counts
        // each dropped mesh. Kept meshes have no say in allLinesOrPoints.
        bool dropped = false, kept = false, allLinesOrPoints = true;
        for (const int meshIndex : node.meshes) {
            const ImportedMesh& mesh = Named(imported.meshes, meshIndex, "a node names a mesh that is not there");
            if (MapMesh(imported, mesh, placed.back(), node.name, options, scene, notes)) {
                dropped = true;
                allLinesOrPoints = allLinesOrPoints && LinesOrPoints(mesh);
            } else {
                kept = true;
            }
        }
        if (dropped && skipped != nullptr)
            skipped->push_back({node.name, allLinesOrPoints, kept});
    }
}

// The editor's axes in the file's: up becomes Z, front -Y, and X completes
// a right-handed system, so that no declaration mirrors the brush.
std::array<int, 3> AxesOf(const DeclaredAxes& d)
{
    // Each vector has a single entry of +1 or -1, and X is the cross product of Y and Z. Up +Y and
    // front +Z give Z = (0, 1, 0), Y = (0, 0, -1) and X = (1, 0, 0), which comes out as axes {1,
    // -3, 2}.
    int z[3] = {}, y[3] = {};
    z[d.up] = d.upSign;
    y[d.front] = -d.frontSign;
    const int x[3] = {y[1] * z[2] - y[2] * z[1], y[2] * z[0] - y[0] * z[2], y[0] * z[1] - y[1] * z[0]};
    auto axis = [](const int(&v)[3]) {
        for (int k = 0; k < 3; ++k)
            if (v[k] != 0)
                return v[k] * (k + 1);
        // Not reached for a usable declaration: two different axes have a cross product that is
        // not zero.
        return 0;
    };
    return {axis(x), axis(y), axis(z)};
}

// Must hold before AxesOf runs, which uses up and front as array indices and needs them to differ.
bool Usable(const DeclaredAxes& d)
{
    auto axis = [](int a) { return a >= 0 && a <= 2; };
    auto sign = [](int s) { return s == 1 || s == -1; };
    return d.given && axis(d.up) && axis(d.front) && d.up != d.front && sign(d.upSign) && sign(d.frontSign);
}

} // namespace

// Leaves axes as it was when the declaration is not usable.
bool EditorAxesOf(const DeclaredAxes& declared, std::array<int, 3>& axes)
{
    if (!Usable(declared))
        return false;
    axes = AxesOf(declared);
    return true;
}

// The scene's materials, objects and sizes start afresh, but skipped and notes are added to, not
// cleared. Map writes straight into the scene, so after a failure it may hold the part mapped so
// far; go by the return value. The reason is set on failure only.
int MapImportedScene(const ImportedScene& imported, const ImportOptions& options, ASE& scene,
                     std::vector<TEXTURESIZE>& embeddedSizes, std::string& reason, std::vector<SkippedObject>* skipped,
                     std::vector<std::string>* notes)
{
    scene.materials.clear();
    scene.objects.clear();
    scene.skippedObjects = 0;
    embeddedSizes.clear();
    try {
        Map(imported, options, scene, embeddedSizes, skipped, notes);
        return 0;
    } catch (const Refusal& refusal) {
        reason = refusal.text;
    } catch (const std::bad_alloc&) {
        // A vector asked for more than its largest possible size throws length_error rather than
        // bad_alloc; both get the same reason.
        reason = "out of memory";
    } catch (const std::length_error&) {
        reason = "out of memory";
    }
    return 1;
}

std::string TextureFileName(const std::string& path)
{
    return NameOf(path, SeparatorRule::kAnySlash);
}
