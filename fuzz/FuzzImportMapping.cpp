// The mapping of an imported scene onto ours, on scenes built from the input
// bytes: any node tree, polygon sizes, indices and reals. A refusal is fine;
// a mapped scene must hold only valid indices, so that the writer finishes
// every document it is given.
#include "fuzz/FuzzBytes.h"
#include "import/MapImportedScene.h"
#include "t3d/T3DStream.h"
#include "t3d/WriteBrush.h"

#include <cstddef>
#include <cstdint>

namespace {

// Turns the input bytes into a small scene of materials, meshes and nodes, maps it, and traps when
// the result breaks a rule. The builders all draw from one shared byte reader, so the order of the
// draws decides what an input means. Meshes are built after the materials and nodes after the
// meshes, because their indices are drawn around the counts already made. A refused scene has only
// its reason checked; a mapped one has its counts and indices checked before the writer runs over
// it.
class Bytes : public FuzzBytes {
public:
    using FuzzBytes::FuzzBytes;

    // Mostly small values, sometimes any bit pattern.
    double Real()
    {
        const auto choice = Take<std::uint8_t>();
        // Choices 0 to 254 give quarter steps from -25 to 38.5; 255 takes a raw double, which may
        // be NaN or infinite.
        return choice == 255 ? Take<double>() : (static_cast<int>(choice) - 100) / 4.0;
    }

    // The remainder keeps its sign, so range 3 gives -4 to 4, of which 0 to 2 are valid; the + 2
    // also keeps the divisor above zero when range is 0.
    int Index(int range) { return static_cast<int>(Take<std::int8_t>()) % (range + 2); }
};

ImportedMesh Mesh(Bytes& in, int materials)
{
    ImportedMesh m;
    for (int i = in.Take<std::uint8_t>() % 9; i > 0; --i)
        m.positions.push_back({in.Real(), in.Real(), in.Real()});
    for (int i = in.Take<std::uint8_t>() % 6; i > 0; --i)
        m.uvs.push_back({in.Real(), in.Real(), 0});
    int corners = 0;
    for (int i = in.Take<std::uint8_t>() % 5; i > 0; --i) {
        // From -7 to 7: a size of zero or less stays in the list but adds no corners.
        m.faceSizes.push_back(in.Take<std::int8_t>() % 8);
        corners += m.faceSizes.back() > 0 ? m.faceSizes.back() : 0;
    }
    const auto shape = in.Take<std::uint8_t>();
    // An odd shape lists exactly the corners the sizes add up to; an even one may be off by one:
    // shape 6 gives one fewer, 4 the same, 2 one more.
    const int listed = corners + (shape & 1 ? 0 : shape % 3 - 1);
    for (int i = 0; i < listed; ++i)
        m.positionIndices.push_back(in.Index(static_cast<int>(m.positions.size())));
    if (shape & 2)
        for (int i = 0; i < listed + (shape & 4 ? 1 : 0); ++i)
            m.uvIndices.push_back(in.Index(static_cast<int>(m.uvs.size())));
    m.material = in.Index(materials) - 1;
    return m;
}

void CheckMapped(const ASE& scene, const std::vector<TEXTURESIZE>& sizes)
{
    if (sizes.size() != scene.materials.size())
        __builtin_trap();
    for (const ASE::GEOMOBJECT& o : scene.objects) {
        const ASE::MESH& m = o.mesh;
        if (m.numFaces <= 0 || m.numVertices <= 0 || m.faces.size() != 3 * static_cast<std::size_t>(m.numFaces) ||
            m.vertices.size() != static_cast<std::size_t>(m.numVertices) || m.faceEdges.size() != m.faces.size())
            __builtin_trap();
        for (const int f : m.faces)
            if (f < 0 || f >= m.numVertices)
                __builtin_trap();
        // Without texture vertices, neither the texture faces nor the material reference is
        // checked.
        if (m.textureVertices.empty())
            continue;
        if (m.textureFaces.size() != m.faces.size() || m.materialRef < 0 ||
            static_cast<std::size_t>(m.materialRef) >= scene.materials.size())
            __builtin_trap();
        for (const int t : m.textureFaces)
            if (t < 0 || static_cast<std::size_t>(t) >= m.textureVertices.size())
                __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    ImportedScene imported;
    for (int i = in.Take<std::uint8_t>() % 4; i > 0; --i) {
        ImportedMaterial m;
        const auto bits = in.Take<std::uint8_t>();
        m.diffuseTexture = bits & 1 ? "maps\\brick.wall.png" : "";
        m.twoSided = bits & 2;
        m.shading = bits & 4 ? "Blinn" : "";
        m.opacity = in.Real();
        imported.materials.push_back(m);
    }
    const int materials = static_cast<int>(imported.materials.size());
    for (int i = in.Take<std::uint8_t>() % 4; i > 0; --i)
        imported.meshes.push_back(Mesh(in, materials));
    for (int i = in.Take<std::uint8_t>() % 5; i > 0; --i) {
        ImportedNode node;
        // The new node is not in the list yet, so the largest value drawn is its own index: a node
        // may be its own parent.
        node.parent = in.Index(static_cast<int>(imported.nodes.size())) - 1;
        for (double& t : node.transform)
            if (in.Take<std::uint8_t>() & 1)
                t = in.Real();
        for (int k = in.Take<std::uint8_t>() % 3; k > 0; --k)
            node.meshes.push_back(in.Index(static_cast<int>(imported.meshes.size())) - 1);
        imported.nodes.push_back(node);
    }
    const ImportOptions options{(in.Take<std::uint8_t>() & 1) == 0};

    ASE scene;
    std::vector<TEXTURESIZE> sizes;
    std::string reason;
    if (MapImportedScene(imported, options, scene, sizes, reason) != 0) {
        if (reason.empty() || reason.find('\n') != std::string::npos)
            __builtin_trap();
        return 0;
    }
    CheckMapped(scene, sizes);
    for (TEXTURESIZE& s : sizes)
        if (s.width <= 0 || s.height <= 0)
            s = TEXTURESIZE{256, 256};
    StringSink sink;
    T3DStream out(sink, 65536);
    WriteBrush(scene, sizes, 0, true, out); // any throw is a fault: the mapping checked every index
    out.Flush();
    return 0;
}
