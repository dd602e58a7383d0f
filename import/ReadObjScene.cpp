#include "import/ReadObjScene.h"

#include "import/TinyObjConfig.h"

#include "ase/FileText.h"
#include "ase/UnicodeText.h"
#include "base/Text.h"
#include "base/Utf8Path.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <map>
#include <istream>
#include <streambuf>
#include <string_view>
#include <utility>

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
    std::string text;
};

// The file's vertex numbers onto one mesh's: an array per kind for the whole
// file, each entry stamped with the mesh that set it, so that no mesh pays
// for a lookup per corner.
class VertexSlots {
public:
    explicit VertexSlots(std::size_t count) : m_slot(count, 0), m_owner(count, -1) { }

    std::size_t size() const { return m_slot.size(); }

    // The mesh's number for the file's index, and whether it was new to the mesh.
    std::pair<int, bool> Take(std::size_t index, int owner, int next)
    {
        if (m_owner[index] == owner)
            return {m_slot[index], false};
        m_owner[index] = owner;
        m_slot[index] = next;
        return {next, true};
    }

private:
    std::vector<int> m_slot, m_owner;
};

struct Slots {
    VertexSlots positions, uvs;
    int meshes = 0; // stamps given so far
};

// The faces of one shape that use one material, with only the vertices they
// name; every face of the mesh is added before the next mesh's.
class MeshBuilder {
public:
    MeshBuilder(const tinyobj::attrib_t& attrib, int material, Slots& slots)
        : m_attrib(attrib), m_slots(slots), m_stamp(slots.meshes++)
    {
        m_mesh.material = material;
    }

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
        if (index < 0 || static_cast<std::size_t>(index) >= m_slots.positions.size())
            throw Refused{"a face names a vertex that is not there"};
        const auto [at, added] =
            m_slots.positions.Take(static_cast<std::size_t>(index), m_stamp, static_cast<int>(m_mesh.positions.size()));
        if (added) {
            const double* v = &m_attrib.vertices[static_cast<std::size_t>(index) * 3];
            m_mesh.positions.push_back({v[0], v[1], v[2]});
        }
        return at;
    }

    int Uv(int index)
    {
        if (static_cast<std::size_t>(index) >= m_slots.uvs.size())
            throw Refused{"a face names a texture vertex that is not there"};
        const auto [at, added] =
            m_slots.uvs.Take(static_cast<std::size_t>(index), m_stamp, static_cast<int>(m_mesh.uvs.size()));
        if (added) {
            const double* t = &m_attrib.texcoords[static_cast<std::size_t>(index) * 2];
            m_mesh.uvs.push_back({t[0], t[1], 0});
        }
        return at;
    }

    const tinyobj::attrib_t& m_attrib;
    Slots& m_slots;
    int m_stamp;
    ImportedMesh m_mesh;
    bool m_allTextured = true;
};

struct FaceSpan {
    std::size_t first; // into the shape's indices
    int count;
};

// A shape of lines or points only, as primitives of one or two corners: the
// mapping drops it and names it.
void AddLinesAndPoints(const tinyobj::attrib_t& attrib, const tinyobj::shape_t& shape, Slots& slots,
                       ImportedScene& scene)
{
    MeshBuilder builder(attrib, -1, slots);
    std::size_t first = 0;
    for (const int count : shape.lines.num_line_vertices) {
        if (count < 0 || static_cast<std::size_t>(count) > shape.lines.indices.size() - first)
            throw Refused{"a line has more points than the file lists"};
        if (count > 0)
            builder.AddFace(&shape.lines.indices[first], std::min(count, 2));
        first += static_cast<std::size_t>(count);
    }
    for (const tinyobj::index_t& point : shape.points.indices)
        builder.AddFace(&point, 1);
    ImportedNode node;
    node.name = shape.name;
    node.meshes.push_back(static_cast<int>(scene.meshes.size()));
    scene.meshes.push_back(builder.Finish());
    scene.nodes.push_back(std::move(node));
}

// Each face's corners by material, the materials in the order the shape first uses them.
void AddShape(const tinyobj::attrib_t& attrib, const tinyobj::shape_t& shape, const std::vector<int>& faceSizes,
              int materialCount, Slots& slots, ImportedScene& scene)
{
    std::vector<int> bucketOf(static_cast<std::size_t>(materialCount) + 1, -1); // material + 1 -> bucket
    std::vector<int> materials;
    std::vector<std::vector<FaceSpan>> buckets;
    std::size_t first = 0;
    for (std::size_t f = 0; f < faceSizes.size(); ++f) {
        const int count = faceSizes[f];
        int material = f < shape.mesh.material_ids.size() ? shape.mesh.material_ids[f] : -1;
        if (material < 0 || material >= materialCount)
            material = -1; // "usemtl" of a material no library defines
        int& bucket = bucketOf[static_cast<std::size_t>(material + 1)];
        if (bucket < 0) {
            bucket = static_cast<int>(buckets.size());
            buckets.emplace_back();
            materials.push_back(material);
        }
        buckets[static_cast<std::size_t>(bucket)].push_back({first, count});
        first += static_cast<std::size_t>(count);
    }
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        MeshBuilder builder(attrib, materials[b], slots);
        for (const FaceSpan& face : buckets[b])
            builder.AddFace(&shape.mesh.indices[face.first], face.count);
        ImportedNode node;
        node.name = shape.name;
        node.meshes.push_back(static_cast<int>(scene.meshes.size()));
        scene.meshes.push_back(builder.Finish());
        scene.nodes.push_back(std::move(node));
    }
}

// The library keeps each face's corner count in one byte. Where the counts
// of the file add up to the corners it lists they are whole; otherwise every
// face line's corners are counted from the text, and taken only when they
// agree with the library's faces, count for count, in every shape.
class FaceSizes {
public:
    FaceSizes(std::string_view text, const std::vector<tinyobj::shape_t>& shapes) : m_text(text), m_shapes(shapes)
    {
        for (const tinyobj::shape_t& shape : shapes) {
            std::size_t sum = 0;
            for (const unsigned char count : shape.mesh.num_face_vertices)
                sum += count;
            if (sum != shape.mesh.indices.size())
                m_whole = false;
        }
        if (!m_whole)
            CountFromText();
    }

    std::vector<int> Of(std::size_t shape)
    {
        const std::vector<unsigned char>& stored = m_shapes[shape].mesh.num_face_vertices;
        if (m_whole)
            return std::vector<int>(stored.begin(), stored.end());
        if (stored.size() > m_counted.size() - m_next)
            throw Disagree();
        std::vector<int> sizes(m_counted.begin() + static_cast<std::ptrdiff_t>(m_next),
                               m_counted.begin() + static_cast<std::ptrdiff_t>(m_next + stored.size()));
        m_next += stored.size();
        std::size_t sum = 0;
        for (std::size_t f = 0; f < sizes.size(); ++f) {
            if (static_cast<unsigned char>(sizes[f]) != stored[f])
                throw Disagree();
            sum += static_cast<std::size_t>(sizes[f]);
        }
        if (sum != m_shapes[shape].mesh.indices.size())
            throw Disagree();
        return sizes;
    }

    // Every face counted from the text went to a shape.
    void Finish() const
    {
        if (!m_whole && m_next != m_counted.size())
            throw Disagree();
    }

private:
    static Refused Disagree() { return Refused{"the faces' corner counts disagree with the corners the file lists"}; }

    // As the library reads lines: ended by \n, \r\n or \r, the text cut at a
    // NUL, "f" and a space or tab after leading spaces and tabs; faces of
    // fewer than three corners are dropped as the library drops them.
    void CountFromText()
    {
        const std::string_view text = m_text;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find_first_of("\r\n", at);
            if (end == std::string::npos)
                end = text.size();
            CountLine(std::string_view(text).substr(at, end - at));
            at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        }
    }

    void CountLine(std::string_view line)
    {
        line = line.substr(0, line.find('\0'));
        std::size_t k = line.find_first_not_of(" \t");
        if (k == std::string_view::npos || line[k] != 'f' || k + 1 >= line.size() ||
            (line[k + 1] != ' ' && line[k + 1] != '\t'))
            return;
        int corners = 0;
        for (k += 1;;) {
            k = line.find_first_not_of(" \t", k);
            if (k == std::string_view::npos)
                break;
            ++corners;
            k = line.find_first_of(" \t", k);
            if (k == std::string_view::npos)
                break;
        }
        if (corners >= 3)
            m_counted.push_back(corners);
    }

    std::string_view m_text;
    const std::vector<tinyobj::shape_t>& m_shapes;
    bool m_whole = true;
    std::vector<int> m_counted;
    std::size_t m_next = 0;
};

// The material libraries the file names, beside it, opened by UTF-8 path as
// the file itself is (the library's own reader takes narrow paths).
class MaterialLibraries final : public tinyobj::MaterialReader {
public:
    explicit MaterialLibraries(std::string folder) : m_folder(std::move(folder)) { }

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

// The text as a stream, without a copy of it, a stretch at a time: the
// stretches read are given back to the pager, when there is one, so that a
// large mapped file is not resident all at once. The library reads only
// forward (no put-back), so a read-only mapping may stand behind it.
class TextBuffer final : public std::streambuf {
public:
    TextBuffer(std::string_view text, TextPager* pager) : m_text(text), m_pager(pager) { Show(0); }

private:
    static constexpr std::size_t kStretch = std::size_t{1} << 20;

    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        const auto end = static_cast<std::size_t>(egptr() - m_text.data());
        if (end == m_text.size())
            return traits_type::eof();
        if (m_pager != nullptr)
            m_pager->Passed(m_shown, end);
        Show(end);
        return traits_type::to_int_type(*gptr());
    }

    void Show(std::size_t from)
    {
        m_shown = from;
        char* at = const_cast<char*>(m_text.data()) + from;
        setg(at, at, at + std::min(kStretch, m_text.size() - from));
    }

    std::string_view m_text;
    TextPager* m_pager;
    std::size_t m_shown = 0;
};

struct Utf16 {
    bool found = false;
    bool bigEndian = false;
    bool marked = false;
};

// By its byte-order mark, or by NUL bytes at every second place of its start.
Utf16 Utf16Of(std::string_view text)
{
    const UnicodeText kind = UnicodeTextOf(text);
    if (kind.markSize == 2)
        return {true, kind.bigEndian, true};
    if (!kind.encoding.empty() || text.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4))
        return {};
    const std::size_t n = std::min<std::size_t>(text.size(), 64) / 2 * 2;
    std::size_t zeros[2] = {};
    for (std::size_t i = 0; i < n; ++i)
        zeros[i % 2] += text[i] == '\0' ? 1u : 0u;
    const std::size_t rows = n / 2;
    if (rows < 2 || (zeros[0] == rows) == (zeros[1] == rows))
        return {};
    return {true, zeros[0] == rows, false};
}

std::string Decoded(std::string_view text, const Utf16& utf16)
{
    const std::string marked =
        utf16.marked ? std::string(text) : (utf16.bigEndian ? "\xFE\xFF" : "\xFF\xFE") + std::string(text);
    std::size_t replaced = 0;
    return DecodedToLatin1(marked, UnicodeTextOf(marked), replaced);
}

} // namespace

bool ReadObjScene(const std::string& path, bool lenient, ImportedScene& scene, std::string& reason)
{
    // Mapped where the system can: a copy of a large file took a sixth of its reading.
    FileText file;
    if (!file.Open(path)) {
        reason = "cannot open the file";
        return false;
    }
    return ReadObjText(file.View(), FolderOfPath(path), lenient, scene, reason, &file);
}

bool ReadObjText(std::string_view text, const std::string& folder, bool lenient, ImportedScene& scene,
                 std::string& reason, TextPager* pager)
{
    std::string decoded;
    if (const Utf16 utf16 = Utf16Of(text); utf16.found) {
        if (!lenient) {
            reason = "UTF-16 text: save it as UTF-8, or convert it with --lenient";
            return false;
        }
        decoded = Decoded(text, utf16);
        text = decoded;
        pager = nullptr;
    }
    TextBuffer buffer(text, pager);
    std::istream stream(&buffer);
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning, error;
    MaterialLibraries libraries(folder);
    // Polygons stay whole (the mapping cuts them the same way for every
    // format); no vertex colours.
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, &stream, &libraries, false, false)) {
        reason = OneLine(error);
        if (reason.empty())
            reason = "the file could not be read";
        return false;
    }
    try {
        for (const tinyobj::material_t& m : materials)
            scene.materials.push_back(MaterialOf(m));
        FaceSizes sizes(text, shapes);
        Slots slots{VertexSlots(attrib.vertices.size() / 3), VertexSlots(attrib.texcoords.size() / 2)};
        for (std::size_t s = 0; s < shapes.size(); ++s) {
            if (shapes[s].mesh.num_face_vertices.empty())
                AddLinesAndPoints(attrib, shapes[s], slots, scene);
            else
                AddShape(attrib, shapes[s], sizes.Of(s), static_cast<int>(scene.materials.size()), slots, scene);
        }
        sizes.Finish();
    } catch (const Refused& refused) {
        reason = refused.text;
        return false;
    }
    return true;
}
