#include "import/ReadObjScene.h"

// Doubles, as our own reader reads an ASE file's numbers.
#define TINYOBJLOADER_USE_DOUBLE
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>

#include "base/Utf8Path.h"

#include <cstddef>
#include <fstream>
#include <map>

namespace {

// MTL illumination models 2 to 9 light highlights by Blinn's model; the
// derived flags know that word.
std::string ShadingOf(int illum)
{
    if (illum == 0)
        return "Constant";
    if (illum == 1)
        return "Lambert";
    if (illum >= 2 && illum <= 9)
        return "Blinn";
    return "Flat";
}

ImportedMaterial MaterialOf(const tinyobj::material_t& in)
{
    ImportedMaterial m;
    m.name = in.name;
    m.diffuseTexture = in.diffuse_texname;
    m.opacity = in.dissolve;
    m.shading = ShadingOf(in.illum);
    return m;
}

struct Refused {
    const char* text;
};

// The faces of one shape that use one material, with only the vertices they name.
class MeshBuilder {
public:
    MeshBuilder(const tinyobj::attrib_t& attrib, int material) : m_attrib(attrib) { m_mesh.material = material; }

    void AddFace(const tinyobj::index_t* corners, int count)
    {
        m_mesh.faceSizes.push_back(count);
        for (int k = 0; k < count; ++k) {
            m_mesh.positionIndices.push_back(Position(corners[k].vertex_index));
            if (corners[k].texcoord_index < 0)
                m_allTextured = false;
            else
                m_mesh.uvIndices.push_back(Uv(corners[k].texcoord_index));
        }
    }

    ImportedMesh Finish()
    {
        if (!m_allTextured || m_mesh.uvIndices.empty()) { // texture corners for some faces only: none at all
            m_mesh.uvs.clear();
            m_mesh.uvIndices.clear();
        }
        return std::move(m_mesh);
    }

private:
    int Position(int index)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_attrib.vertices.size() / 3)
            throw Refused{"a face names a vertex that is not there"};
        const auto [at, added] = m_positions.try_emplace(index, static_cast<int>(m_mesh.positions.size()));
        if (added) {
            const double* v = &m_attrib.vertices[static_cast<std::size_t>(index) * 3];
            m_mesh.positions.push_back({v[0], v[1], v[2]});
        }
        return at->second;
    }

    int Uv(int index)
    {
        if (static_cast<std::size_t>(index) >= m_attrib.texcoords.size() / 2)
            throw Refused{"a face names a texture vertex that is not there"};
        const auto [at, added] = m_uvs.try_emplace(index, static_cast<int>(m_mesh.uvs.size()));
        if (added) {
            const double* t = &m_attrib.texcoords[static_cast<std::size_t>(index) * 2];
            m_mesh.uvs.push_back({t[0], t[1], 0});
        }
        return at->second;
    }

    const tinyobj::attrib_t& m_attrib;
    ImportedMesh m_mesh;
    std::map<int, int> m_positions, m_uvs; // the file's index -> the mesh's
    bool m_allTextured = true;
};

void AddShape(const tinyobj::attrib_t& attrib, const tinyobj::shape_t& shape, int materialCount, ImportedScene& scene)
{
    std::vector<int> order; // materials in the order the shape first uses them
    std::map<int, MeshBuilder> builders;
    std::size_t first = 0;
    for (std::size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f) {
        const int count = shape.mesh.num_face_vertices[f];
        if (first + static_cast<std::size_t>(count) > shape.mesh.indices.size())
            throw Refused{"a face has more corners than the file lists"};
        int material = f < shape.mesh.material_ids.size() ? shape.mesh.material_ids[f] : -1;
        if (material < 0 || material >= materialCount)
            material = -1; // "usemtl" of a material no library defines
        auto [at, added] = builders.try_emplace(material, attrib, material);
        if (added)
            order.push_back(material);
        at->second.AddFace(&shape.mesh.indices[first], count);
        first += static_cast<std::size_t>(count);
    }
    for (const int material : order) {
        ImportedNode node;
        node.name = shape.name;
        node.meshes.push_back(static_cast<int>(scene.meshes.size()));
        scene.meshes.push_back(builders.at(material).Finish());
        scene.nodes.push_back(std::move(node));
    }
}

// The material libraries the file names, beside it, opened by UTF-8 path as
// the file itself is (the library's own reader takes narrow paths).
class MaterialLibraries final : public tinyobj::MaterialReader {
public:
    explicit MaterialLibraries(std::string folder) : m_folder(std::move(folder)) {}

    bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* names, std::string* warning, std::string* error) override
    {
        std::ifstream in(FileSystemPath(m_folder + name));
        if (!in) {
            if (warning)
                *warning += "material library " + name + " not found beside the file\n";
            return false;
        }
        tinyobj::LoadMtl(names, materials, &in, warning, error);
        return true;
    }

private:
    std::string m_folder;
};

std::string OneLine(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

} // namespace

bool ReadObjScene(const std::string& path, ImportedScene& scene, std::string& reason)
{
    std::ifstream in(FileSystemPath(path), std::ios::binary);
    if (!in) {
        reason = "cannot open the file";
        return false;
    }
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning, error;
    MaterialLibraries libraries(FolderOfPath(path));
    // Polygons stay whole (the mapping cuts them the same way for every
    // format); no vertex colours.
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, &in, &libraries, false, false)) {
        reason = OneLine(error);
        if (reason.empty())
            reason = "the file could not be read";
        return false;
    }
    try {
        for (const tinyobj::material_t& m : materials)
            scene.materials.push_back(MaterialOf(m));
        for (const tinyobj::shape_t& shape : shapes)
            AddShape(attrib, shape, static_cast<int>(scene.materials.size()), scene);
    } catch (const Refused& refused) {
        reason = refused.text;
        return false;
    }
    return true;
}
