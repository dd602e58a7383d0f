/*
 * Reads a 3DS file, a tree of chunks that each carry an id and a length, into an imported scene.
 * Read3dsScene loads the whole file into memory and Read3dsSceneFrom walks its top level, handing
 * the editor part to ReadEditor and the keyframer part to ReadKeyframer. Both only collect into a
 * File. Build runs once everything is read, because nodes refer to objects by name and material
 * groups refer to materials by name, in whatever order the chunks came. Data that does not fit its
 * chunk throws a Refusal, which Read3dsSceneFrom turns into the reason.
 */
#include "import/Read3dsScene.h"

#include "base/Utf8Path.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

// Carries a pointer only, so it must be given text that outlives the throw, such as the string
// literals used here.
struct Refusal {
    const char* text;
};

// Chunk ids. The readers step over an id they do not look for, by its length, so unknown chunks do
// no harm to what follows them.
enum : std::uint16_t {
    kMain = 0x4D4D,
    kEditor = 0x3D3D,
    kMasterScale = 0x0100,
    kObject = 0x4000,
    kTriangles = 0x4100,
    kPoints = 0x4110,
    kFaces = 0x4120,
    kFaceMaterial = 0x4130,
    kUvs = 0x4140,
    kMeshMatrix = 0x4160,
    kMaterial = 0xAFFF,
    kMaterialName = 0xA000,
    kTransparency = 0xA050,
    kTwoSided = 0xA081,
    kShading = 0xA100,
    kTextureMap = 0xA200,
    kMapName = 0xA300,
    kPercentInt = 0x0030,
    kPercentFloat = 0x0031,
    kKeyframer = 0xB000,
    kObjectNode = 0xB002,
    kNodeHeader = 0xB010,
    kPivot = 0xB013,
    kPositionTrack = 0xB020,
    kRotationTrack = 0xB021,
    kScaleTrack = 0xB022,
    kNodeId = 0xB030,
};

// Bytes from begin to end, read little-endian; never past end.
class Span {
public:
    // Holds two pointers into the file's bytes and owns nothing, so the bytes must outlive it.
    // Passing one by value gives the callee its own reading position.
    Span(const unsigned char* begin, const unsigned char* end) : m_at(begin), m_end(end) { }

    std::size_t Left() const { return static_cast<std::size_t>(m_end - m_at); }
    const unsigned char* At() const { return m_at; }
    const unsigned char* End() const { return m_end; }
    // The readers of counted lists call this for the whole list before their loop, so that a false
    // count is refused before anything is stored.
    void Need(std::size_t n) const
    {
        if (Left() < n)
            throw Refusal{"a chunk ends before its data"};
    }
    std::uint16_t U16()
    {
        Need(2);
        const std::uint16_t v = static_cast<std::uint16_t>(m_at[0] | (m_at[1] << 8));
        m_at += 2;
        return v;
    }
    std::uint32_t U32()
    {
        Need(4);
        // Each byte is widened before its shift: a plain byte would be promoted to int, and
        // shifting it by 24 could run into the sign bit.
        const std::uint32_t v = static_cast<std::uint32_t>(m_at[0]) | (static_cast<std::uint32_t>(m_at[1]) << 8) |
                                (static_cast<std::uint32_t>(m_at[2]) << 16) |
                                (static_cast<std::uint32_t>(m_at[3]) << 24);
        m_at += 4;
        return v;
    }
    double F32()
    {
        const std::uint32_t bits = U32();
        float f;
        // Copying the bits reinterprets them as a float without breaking the aliasing rules.
        // Infinities and NaN come through unchanged.
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // Braces evaluate their items from left to right, so x, y and z are read in file order;
    // function arguments would not promise that.
    ASE::VECTOR3 Vector() { return {F32(), F32(), F32()}; }
    std::string Text()
    {
        // The search stops at the end of the chunk, so a name without its closing zero is refused
        // rather than read on into the next chunk.
        const void* nul = std::memchr(m_at, 0, Left());
        if (nul == nullptr)
            throw Refusal{"a name runs to the end of its chunk"};
        const std::size_t length = static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - m_at);
        std::string text(reinterpret_cast<const char*>(m_at), length);
        // Steps over the zero as well, to whatever follows the name.
        m_at = static_cast<const unsigned char*>(nul) + 1;
        return text;
    }
    // The next sub-chunk: its id and its data; false at the end.
    bool Next(std::uint16_t& id, Span& data)
    {
        // Fewer bytes than a chunk header ends the list; a few stray bytes at the end are no
        // error.
        if (Left() < 6)
            return false;
        id = U16();
        const std::uint32_t length = U32();
        // The length counts the 6 bytes of the header itself: a length of 10 means 4 bytes of
        // data, and 6 an empty chunk. Testing for less than 6 first keeps the subtraction from
        // wrapping round.
        if (length < 6 || length - 6 > Left())
            throw Refusal{"a chunk is longer than the one that holds it"};
        data = Span(m_at, m_at + (length - 6));
        // Moves past the whole chunk at once, so the walk stays in step however little of data the
        // caller reads.
        m_at += length - 6;
        return true;
    }

private:
    const unsigned char* m_at;
    const unsigned char* m_end;
};

// One mesh as the file stores it. The faces hold indices into points, and uvs goes by the same
// indices.
struct Object {
    std::string name;
    std::vector<ASE::VECTOR3> points;
    std::vector<ASE::VECTOR3> uvs;
    std::vector<std::array<int, 3>> faces;
    std::vector<std::pair<std::string, std::vector<int>>> groups; // material name, its faces
    // Stays the identity when the mesh has no matrix chunk.
    Matrix4 matrix = kIdentity;
};

// One keyframer node. It finds its object by name and its parent by id; Build resolves both.
struct Node {
    int id = -1;
    int parent = -1; // a node id; -1: the root
    std::string name;
    ASE::VECTOR3 pivot{0, 0, 0};
    Matrix4 local = kIdentity;
};

// All that is collected before Build, kept in file order.
struct File {
    double masterScale = 1;
    std::vector<ImportedMaterial> materials;
    std::vector<Object> objects;
    std::vector<Node> nodes;
};

// The first percentage found counts, as a fraction: 50 gives 0.5. Without one the result is 0,
// which leaves a material fully opaque.
double Percent(Span data)
{
    std::uint16_t id;
    Span inner(nullptr, nullptr);
    while (data.Next(id, inner)) {
        if (id == kPercentInt)
            return inner.U16() / 100.0;
        if (id == kPercentFloat)
            return inner.F32() / 100.0;
    }
    return 0;
}

ImportedMaterial MaterialOf(Span data)
{
    ImportedMaterial m;
    std::uint16_t id;
    Span inner(nullptr, nullptr);
    while (data.Next(id, inner)) {
        switch (id) {
        case kMaterialName:
            m.name = inner.Text();
            break;
        case kTwoSided:
            m.twoSided = true;
            break;
        case kTransparency:
            // A transparency of 25 percent becomes an opacity of 0.75.
            m.opacity = 1 - Percent(inner);
            break;
        case kShading: {
            static const char* const words[] = {"Gouraud", "Flat", "Gouraud", "Phong", "CookTorrance", "Blinn"};
            const std::uint16_t shading = inner.U16();
            // A number past the table gives an empty word, which the mapping takes as no shading
            // given.
            m.shading = shading < 6 ? words[shading] : "";
            break;
        }
        case kTextureMap: {
            std::uint16_t mapId;
            Span map(nullptr, nullptr);
            // A map chunk holds more than its name, so its parts are walked too. If several names
            // occur, the last one read stays.
            while (inner.Next(mapId, map))
                if (mapId == kMapName)
                    m.diffuseTexture = map.Text();
            break;
        }
        default:
            break;
        }
    }
    return m;
}

// The face list comes first and its sub-chunks follow directly behind it in the same data, so the
// list must be read to its exact end before Next can find them.
void ReadFaces(Span data, Object& object)
{
    const std::uint16_t count = data.U16();
    // Eight bytes a face: three corners and the flags, two bytes each.
    data.Need(std::size_t{count} * 8);
    for (int f = 0; f < count; ++f) {
        std::array<int, 3> face{};
        // Corners are not compared with the points here; MapMesh refuses one that names a missing
        // vertex.
        for (int& corner : face)
            corner = data.U16();
        // Read only to move on to the next face.
        data.U16(); // edge visibility and wrapping flags
        object.faces.push_back(face);
    }
    std::uint16_t id;
    Span inner(nullptr, nullptr);
    while (data.Next(id, inner)) {
        if (id != kFaceMaterial)
            continue;
        // The material may not have been read yet, so the group keeps its name and AddMeshes looks
        // it up later.
        std::pair<std::string, std::vector<int>> group{inner.Text(), {}};
        const std::uint16_t n = inner.U16();
        inner.Need(std::size_t{n} * 2);
        for (int k = 0; k < n; ++k)
            group.second.push_back(inner.U16());
        object.groups.push_back(std::move(group));
    }
}

void ReadTriangles(Span data, Object& object)
{
    std::uint16_t id;
    Span inner(nullptr, nullptr);
    while (data.Next(id, inner)) {
        switch (id) {
        case kPoints: {
            const std::uint16_t n = inner.U16();
            // Three floats of four bytes a point; the texture coordinates below take two.
            inner.Need(std::size_t{n} * 12);
            for (int k = 0; k < n; ++k)
                object.points.push_back(inner.Vector());
            break;
        }
        case kUvs: {
            const std::uint16_t n = inner.U16();
            inner.Need(std::size_t{n} * 8);
            for (int k = 0; k < n; ++k) {
                const double u = inner.F32();
                object.uvs.push_back({u, inner.F32(), 0});
            }
            break;
        }
        case kFaces:
            ReadFaces(inner, object);
            break;
        case kMeshMatrix: {
            // Its X, Y and Z axes and its origin: the columns of the placement.
            Matrix4& m = object.matrix;
            // The file lists the matrix column by column, while Matrix4 is stored by rows: the
            // first three numbers go to elements 0, 4 and 8, the last three to 3, 7 and 11. The
            // bottom row keeps its identity values.
            for (int column = 0; column < 4; ++column)
                for (int row = 0; row < 3; ++row)
                    m[static_cast<std::size_t>(row * 4 + column)] = inner.F32();
            break;
        }
        default:
            break;
        }
    }
}

void ReadEditor(Span data, File& file)
{
    std::uint16_t id;
    Span inner(nullptr, nullptr);
    while (data.Next(id, inner)) {
        if (id == kMasterScale) {
            file.masterScale = inner.F32();
        } else if (id == kMaterial) {
            file.materials.push_back(MaterialOf(inner));
        } else if (id == kObject) {
            Object object;
            // The name stands before the sub-chunks and has to be read first, or its letters would
            // be taken for a chunk header.
            object.name = inner.Text();
            std::uint16_t part;
            Span body(nullptr, nullptr);
            // An object without a triangles chunk is not kept. A node of that name still takes its
            // place in the tree, without meshes.
            bool mesh = false;
            while (inner.Next(part, body))
                if (part == kTriangles) {
                    ReadTriangles(body, object);
                    mesh = true;
                }
            if (mesh)
                file.objects.push_back(std::move(object));
        }
    }
}

// The value of a track's first key: the header (flags, two unused words, the
// key count), then each key's frame, spline flags and their numbers.
bool FirstKey(Span data, int values, std::array<double, 4>& value)
{
    data.U16();
    data.U32();
    data.U32();
    // A track without keys leaves value as it was, and the caller keeps its identity.
    if (data.U32() == 0)
        return false;
    data.U32(); // frame
    // Each of the low five bits that is set means one more float before the key's values. Flags of
    // 5 have two bits set, so two floats are skipped; missing them would shift the values read
    // below.
    const std::uint16_t spline = data.U16();
    for (int bit = 0; bit < 5; ++bit)
        if (spline & (1u << bit))
            data.F32();
    for (int k = 0; k < values; ++k)
        value[static_cast<std::size_t>(k)] = data.F32();
    return true;
}

// A rotation track's angle turns the other way from the right hand's rule,
// as the importer library takes it.
Matrix4 Rotation(double angle, double x, double y, double z)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    // Written as a negation so that a NaN length is caught along with zero. Such an axis gives no
    // direction, and the node stays unrotated.
    if (!(length > 0))
        return kIdentity;
    x /= length;
    y /= length;
    z /= length;
    // The axis-angle formula for a unit axis, hence the division above. A quarter turn about Z
    // gives c = 0 and s = -1, which takes X to -Y, where the right hand's rule would give +Y.
    const double c = std::cos(-angle), s = std::sin(-angle), t = 1 - c;
    return {t * x * x + c,
            t * x * y - s * z,
            t * x * z + s * y,
            0,
            t * x * y + s * z,
            t * y * y + c,
            t * y * z - s * x,
            0,
            t * x * z - s * y,
            t * y * z + s * x,
            t * z * z + c,
            0,
            0,
            0,
            0,
            1};
}

// Gathers the tracks in whatever order they come and combines them only at the end. A track that
// is absent or has no keys counts as the identity.
Node NodeOf(Span data)
{
    Node node;
    Matrix4 translation = kIdentity, rotation = kIdentity, scale = kIdentity;
    std::uint16_t id;
    Span inner(nullptr, nullptr);
    std::array<double, 4> v{};
    while (data.Next(id, inner)) {
        switch (id) {
        case kNodeId:
            node.id = inner.U16();
            break;
        case kNodeHeader: {
            node.name = inner.Text();
            // Two words stand between the name and the parent and must be passed over to reach it.
            inner.U16();
            inner.U16();
            const std::uint16_t parent = inner.U16();
            // 0xFFFF marks a node without a parent.
            node.parent = parent == 0xFFFF ? -1 : parent;
            break;
        }
        case kPivot:
            node.pivot = inner.Vector();
            break;
        case kPositionTrack:
            if (FirstKey(inner, 3, v)) {
                translation[3] = v[0];
                translation[7] = v[1];
                translation[11] = v[2];
            }
            break;
        case kRotationTrack:
            // The angle comes first, then the three parts of the axis.
            if (FirstKey(inner, 4, v))
                rotation = Rotation(v[0], v[1], v[2], v[3]);
            break;
        case kScaleTrack:
            if (FirstKey(inner, 3, v)) {
                scale[0] = v[0];
                scale[5] = v[1];
                scale[10] = v[2];
            }
            break;
        default:
            break;
        }
    }
    // A point is scaled first, then rotated, then moved. With scale 2 and position (10, 0, 0) the
    // point (1, 0, 0) lands at (12, 0, 0); the other order would scale the position too and give
    // (22, 0, 0).
    node.local = Multiply(translation, Multiply(rotation, scale));
    return node;
}

void ReadKeyframer(Span data, File& file)
{
    std::uint16_t id;
    Span inner(nullptr, nullptr);
    while (data.Next(id, inner))
        if (id == kObjectNode) {
            file.nodes.push_back(NodeOf(inner));
            // A node without an id chunk goes by its place in the list, so the third node gets 2,
            // and children can refer to it by that number.
            if (file.nodes.back().id < 0)
                file.nodes.back().id = static_cast<int>(file.nodes.size()) - 1;
        }
}

// The object's points in its own axes, less the node's pivot: the node then
// places them.
std::vector<ASE::VECTOR3> LocalPoints(const Object& object, const ASE::VECTOR3& pivot)
{
    // Undoes the object's matrix by taking off its origin and multiplying by the inverse of its
    // 3x3 part, cofactors over determinant. With plain axes, origin (10, 0, 0) and pivot (1, 0,
    // 0), the point (12, 0, 0) becomes (2, 0, 0) and then (1, 0, 0).
    const Matrix4& m = object.matrix;
    const double a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    std::vector<ASE::VECTOR3> points;
    for (const ASE::VECTOR3& p : object.points) {
        ASE::VECTOR3 q = p;
        // A flat or non-finite matrix has no usable inverse; the points then stay as they are, and
        // only the pivot is taken off.
        if (det != 0 && std::isfinite(det)) {
            const double x = p.x - m[3], y = p.y - m[7], z = p.z - m[11];
            q = {((e * i - f * h) * x - (b * i - c * h) * y + (b * f - c * e) * z) / det,
                 (-(d * i - f * g) * x + (a * i - c * g) * y - (a * f - c * d) * z) / det,
                 ((d * h - e * g) * x - (a * h - b * g) * y + (a * e - b * d) * z) / det};
        }
        points.push_back({q.x - pivot.x, q.y - pivot.y, q.z - pivot.z});
    }
    return points;
}

// One mesh per material group, then one for the faces no group names.
std::vector<int> AddMeshes(const File& file, const Object& object, std::vector<ASE::VECTOR3> points,
                           ImportedScene& scene)
{
    std::vector<int> added;
    // Marks the faces some group has taken; the others go into a last mesh without a material.
    std::vector<bool> grouped(object.faces.size(), false);
    const auto add = [&](int material, const std::vector<int>& faces) {
        ImportedMesh mesh;
        // Each mesh gets all the object's points, so the face corners need no renumbering.
        mesh.positions = points;
        mesh.material = material;
        // Texture coordinates go by point index, so they are used only when there is exactly one
        // for each point.
        const bool textured = !object.uvs.empty() && object.uvs.size() == points.size();
        if (textured)
            mesh.uvs = object.uvs;
        for (const int f : faces) {
            if (f < 0 || static_cast<std::size_t>(f) >= object.faces.size())
                throw Refusal{"a material names a face that is not there"};
            mesh.faceSizes.push_back(3);
            for (const int corner : object.faces[static_cast<std::size_t>(f)])
                mesh.positionIndices.push_back(corner);
        }
        if (textured)
            mesh.uvIndices = mesh.positionIndices;
        // Taken before the push, the size is the index the new mesh is about to get.
        added.push_back(static_cast<int>(scene.meshes.size()));
        scene.meshes.push_back(std::move(mesh));
    };
    for (const auto& [name, faces] : object.groups) {
        // The first material of that name wins. A name that matches none leaves -1, and the faces
        // are kept without a material.
        int material = -1;
        for (std::size_t k = 0; k < file.materials.size() && material < 0; ++k)
            if (file.materials[k].name == name)
                material = static_cast<int>(k);
        add(material, faces);
        for (const int f : faces)
            if (f >= 0 && static_cast<std::size_t>(f) < grouped.size())
                grouped[static_cast<std::size_t>(f)] = true;
    }
    std::vector<int> rest;
    for (std::size_t f = 0; f < grouped.size(); ++f)
        if (!grouped[f])
            rest.push_back(static_cast<int>(f));
    // An object without groups gets one mesh here even when it has no faces, so the mapping can
    // count and report it as dropped.
    if (!rest.empty() || object.groups.empty())
        add(-1, rest);
    return added;
}

// Null when no object has the name, as for a node that only groups others. Of several objects with
// one name the first is found. The pointer leads into file.objects, and Build relies on that to
// work out the index.
const Object* ObjectNamed(const File& file, const std::string& name)
{
    for (const Object& object : file.objects)
        if (object.name == name)
            return &object;
    return nullptr;
}

void Build(const File& file, ImportedScene& scene)
{
    if (file.objects.empty())
        throw Refusal{"the scene holds no meshes"};
    scene.materials = file.materials;
    // Z up to Y up, and the master scale as the importer library applies it.
    const double s = file.masterScale > 0 && std::isfinite(file.masterScale) ? 1 / file.masterScale : 1;
    // The root takes (x, y, z) to (x, z, -y) times s, and the mapping's default yUp turn undoes
    // the swap. With a master scale of 2, the point (2, 4, 6) becomes (1, 3, -2) here and (1, 2,
    // 3) after that turn.
    scene.nodes.push_back({"3DSRoot", -1, {s, 0, 0, 0, 0, 0, s, 0, 0, -s, 0, 0, 0, 0, 0, 1}, {}});
    std::map<int, int> placedById; // node id: its index in scene.nodes
    std::vector<bool> placed(file.objects.size(), false);
    for (const Node& node : file.nodes) {
        // Only nodes already placed can be found, so a parent always gets a lower index than its
        // child, as Map demands. A node with no parent, an unknown one or one that comes later
        // hangs from the root at index 0.
        const auto parent = placedById.find(node.parent);
        ImportedNode out{node.name, parent == placedById.end() ? 0 : parent->second, node.local, {}};
        if (const Object* object = ObjectNamed(file, node.name)) {
            out.meshes = AddMeshes(file, *object, LocalPoints(*object, node.pivot), scene);
            // The distance from the start of the vector is the object's index.
            placed[static_cast<std::size_t>(object - file.objects.data())] = true;
        }
        placedById[node.id] = static_cast<int>(scene.nodes.size());
        scene.nodes.push_back(std::move(out));
    }
    // Objects no node names would otherwise be lost. Their points go in just as the file gives
    // them, without LocalPoints, since no node transform is there to put them back in place.
    for (std::size_t k = 0; k < file.objects.size(); ++k)
        if (!placed[k]) {
            ImportedNode out{file.objects[k].name, 0, kIdentity, {}};
            out.meshes = AddMeshes(file, file.objects[k], file.objects[k].points, scene);
            scene.nodes.push_back(std::move(out));
        }
}

} // namespace

// The scene is not touched until Build, so a refusal while reading chunks leaves it as it was.
// Build itself may refuse after it has begun to fill it.
bool Read3dsSceneFrom(const unsigned char* bytes, std::size_t size, ImportedScene& scene, std::string& reason)
{
    try {
        Span whole(bytes, bytes + size);
        std::uint16_t id;
        Span main(nullptr, nullptr);
        // The first chunk must be the main one and holds everything that is read; bytes behind it
        // are ignored.
        if (!whole.Next(id, main) || id != kMain) {
            reason = "not a 3DS file";
            return false;
        }
        File file;
        Span inner(nullptr, nullptr);
        while (main.Next(id, inner)) {
            if (id == kEditor)
                ReadEditor(inner, file);
            else if (id == kKeyframer)
                ReadKeyframer(inner, file);
        }
        Build(file, scene);
        return true;
    } catch (const Refusal& refusal) {
        reason = refusal.text;
    }
    return false;
}

// Opened as binary so that no byte is altered on the way in. The bytes live until the call
// returns, which suffices because the scene gets copies of all names and numbers. An empty file
// fails as not being a 3DS file.
bool Read3dsScene(const std::string& path, ImportedScene& scene, std::string& reason)
{
    std::ifstream in(FileSystemPath(path), std::ios::binary);
    if (!in) {
        reason = "cannot open the file";
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Read3dsSceneFrom(bytes.data(), bytes.size(), scene, reason);
}
