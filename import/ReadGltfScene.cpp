/*
 * Turns a glTF 2 file, binary or JSON text, into an ImportedScene of materials, meshes and nodes.
 * ReadGltfScene loads the bytes and passes them to ReadGltfSceneFrom, which has tinygltf parse
 * them through the file and image callbacks set here, then runs Build over the parsed model. Build
 * makes the materials, then one mesh per primitive, then the nodes, which refer to meshes by their
 * place in the scene's list. Functions at any depth refuse bad data by throwing Refusal;
 * ReadGltfSceneFrom catches it and returns false with its text as the reason.
 */
#include "import/ReadGltfScene.h"

#include "base/Text.h"
#include "base/Utf8Path.h"
#include "import/TinyGltfConfig.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace {

// A refusal, caught at the boundary and turned into the reason.
struct Refusal {
    // Goes to the caller as it is, without passing through OneLine as the loader's errors do, so
    // keep it free of line breaks.
    std::string text;
};

// An accessor without a buffer view is all zeros; more of them than this
// is taken for a broken file rather than allocated.
constexpr std::size_t kMostZeroElements = std::size_t{1} << 24;

// Bounds AddNode's recursion, and with it the call stack. Roots are at depth 0, so a node at depth
// 1000 is still taken and one at 1001 is refused.
constexpr int kMaxDepth = 1000;

// State for the file callbacks, which get it back as their void* user. ReadGltfSceneFrom keeps it
// on its stack, so it must live until the load call has returned.
struct Files {
    std::string folder;
    // Whether files named by the glTF may be opened. While false, FileExists finds nothing and
    // ReadWholeFile fails.
    bool read = false;
};

bool FileExists(const std::string& path, void* user)
{
    const Files& files = *static_cast<const Files*>(user);
    std::error_code error;
    // The overload with an error code reports a failed lookup as false instead of throwing through
    // the loader.
    return files.read && std::filesystem::is_regular_file(FileSystemPath(path), error);
}

// Paths are taken literally: no home folder or environment variable is expanded.
std::string ExpandFilePath(const std::string& path, void*)
{
    return path;
}

bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user)
{
    const Files& files = *static_cast<const Files*>(user);
    if (!files.read) {
        // Text added to err ends up in the loader's error string, which ReadGltfSceneFrom hands on
        // as the reason.
        if (err)
            *err += "names a file beside it: " + path + "\n";
        return false;
    }
    std::ifstream in(FileSystemPath(path), std::ios::binary);
    if (!in) {
        if (err)
            *err += "cannot open " + path + "\n";
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Importing writes nothing, so any request to write is answered with failure.
bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*)
{
    if (err)
        *err += "writes no file\n";
    return false;
}

// Embedded images are only measured; the size goes into width and height.
bool MeasureImage(tinygltf::Image* image, int, std::string*, std::string*, int, int, const unsigned char* bytes,
                  int size, void* user)
{
    const ImageSizeReader imageSize = *static_cast<const ImageSizeReader*>(user);
    int width = 0, height = 0;
    // A failed reader may have left something in width or height, so both go back to 0, which
    // stands for an unknown size.
    if (imageSize == nullptr || size <= 0 || !imageSize(bytes, static_cast<std::size_t>(size), width, height))
        width = height = 0;
    image->width = width;
    image->height = height;
    // True even when the size is unknown: false would tell the loader that the image is bad, and
    // an image in an unfamiliar format would then cost the whole scene.
    return true;
}

// The bounds check for indices that come from the file. The cast to size_t is done after the test
// for negatives, since -1 would otherwise turn into a huge number. The result refers into items
// and lives no longer than they do; what becomes the reason.
template <typename T>
const T& At(const std::vector<T>& items, int index, const char* what)
{
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        throw Refusal{what};
    return items[static_cast<std::size_t>(index)];
}

// Reads one number as a double, which holds 32-bit integers exactly, so the same path serves
// coordinates and indices. Normalized integers are scaled to 0..1 or -1..1; floats and unsigned
// ints come back as stored. The caller has already checked that the bytes are there.
double Component(const unsigned char* at, int type, bool normalized)
{
    switch (type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        // Copied rather than read through a cast pointer, because the address comes from file
        // offsets and need not be aligned for the type.
        std::memcpy(&f, at, sizeof f);
        return f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return normalized ? at[0] / 255.0 : at[0];
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const double v = static_cast<std::int8_t>(at[0]);
        // The signed range has one more value below zero than above: -128 / 127 is about -1.008,
        // so it is clamped to -1. Shorts get the same treatment for -32768.
        return normalized ? std::max(v / 127.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t v;
        std::memcpy(&v, at, sizeof v);
        return normalized ? v / 65535.0 : v;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        std::int16_t v;
        std::memcpy(&v, at, sizeof v);
        return normalized ? std::max(v / 32767.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        std::uint32_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    default:
        throw Refusal{"an accessor has a component type glTF does not define"};
    }
}

// The bytes of count elements of elementSize, stride apart, from offset
// into the view's buffer, all inside it.
const unsigned char* ViewBytes(const tinygltf::Model& model, int viewIndex, std::size_t offset, std::size_t count,
                               std::size_t elementSize, std::size_t& stride)
{
    const tinygltf::BufferView& view =
        At(model.bufferViews, viewIndex, "an accessor names a buffer view that is not there");
    const tinygltf::Buffer& buffer = At(model.buffers, view.buffer, "a buffer view names a buffer that is not there");
    // A stride of 0 in the file means tightly packed, so the elements follow each other at their
    // own size.
    stride = view.byteStride != 0 ? view.byteStride : elementSize;
    // Written as subtractions after the matching size test, because a sum of offset and length
    // taken from the file could wrap around and pass.
    if (stride < elementSize || view.byteOffset > buffer.data.size() ||
        view.byteLength > buffer.data.size() - view.byteOffset || offset > view.byteLength)
        throw Refusal{"a buffer view reaches beyond its buffer"};
    const std::size_t room = view.byteLength - offset;
    // The last element needs its own size, not a full stride. With room 100, element size 12 and
    // stride 16, (100 - 12) / 16 is 5, so six elements fit: the sixth covers bytes 80 to 91, while
    // a seventh would end at 108. Dividing avoids the overflow that count * stride could give. A
    // count of 0 reads nothing and passes.
    if (count > 0 && (room < elementSize || (count - 1) > (room - elementSize) / stride))
        throw Refusal{"an accessor reaches beyond its buffer view"};
    return buffer.data.data() + view.byteOffset + offset;
}

// count rows of the accessor's components (at most 4 used), sparse values
// applied.
std::vector<std::array<double, 4>> ReadAccessor(const tinygltf::Model& model, int index, int wantedComponents)
{
    const tinygltf::Accessor& accessor = At(model.accessors, index, "a primitive names an accessor that is not there");
    const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
    const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
    // More components than wanted are accepted and the surplus is skipped; fewer are refused.
    // wantedComponents must not exceed 4, the width of a row.
    if (components <= 0 || componentSize <= 0 || components < wantedComponents)
        throw Refusal{"an accessor has a type that does not fit its use"};
    const std::size_t count = accessor.count;
    // With a buffer view the count is held down by the bytes present, which ViewBytes checks
    // before rows are reserved. Without one nothing else limits it, so the limit must come before
    // the allocation below.
    if (accessor.bufferView < 0 && count > kMostZeroElements)
        throw Refusal{"an accessor without data has too many elements"};
    // The full element, surplus components included, as this is the distance between packed
    // elements.
    const std::size_t elementSize = static_cast<std::size_t>(components) * static_cast<std::size_t>(componentSize);
    std::vector<std::array<double, 4>> rows;
    if (accessor.bufferView < 0) {
        rows.assign(count, std::array<double, 4>{});
    } else {
        std::size_t stride = 0;
        const unsigned char* first =
            ViewBytes(model, accessor.bufferView, accessor.byteOffset, count, elementSize, stride);
        rows.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char* at = first + i * stride;
            std::array<double, 4> row{};
            for (int c = 0; c < wantedComponents; ++c)
                row[static_cast<std::size_t>(c)] =
                    Component(at + c * componentSize, accessor.componentType, accessor.normalized);
            rows.push_back(row);
        }
    }
    // Sparse values replace rows of the base, whether that came from a buffer view or is all
    // zeros, so the base has to be complete first.
    if (!accessor.sparse.isSparse)
        return rows;
    const auto& sparse = accessor.sparse;
    if (sparse.count < 0 || static_cast<std::size_t>(sparse.count) > count)
        throw Refusal{"a sparse accessor changes more elements than it has"};
    const std::size_t changed = static_cast<std::size_t>(sparse.count);
    const int indexSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(sparse.indices.componentType));
    if (indexSize <= 0)
        throw Refusal{"a sparse accessor's indices have a type glTF does not define"};
    std::size_t indexStride = 0, valueStride = 0;
    // Indices and values are two parallel arrays of the same length, each checked against its own
    // view. The values have the accessor's own element layout; the indices have their own
    // component type.
    const unsigned char* indices =
        ViewBytes(model, sparse.indices.bufferView, static_cast<std::size_t>(sparse.indices.byteOffset), changed,
                  static_cast<std::size_t>(indexSize), indexStride);
    const unsigned char* values =
        ViewBytes(model, sparse.values.bufferView, static_cast<std::size_t>(sparse.values.byteOffset), changed,
                  elementSize, valueStride);
    for (std::size_t k = 0; k < changed; ++k) {
        const double target = Component(indices + k * indexStride, sparse.indices.componentType, false);
        // Tested as a double before the cast, since casting a negative number or NaN to size_t is
        // undefined. The negated comparison is what catches NaN. If an index occurs twice, the
        // later value stays.
        if (!(target >= 0) || target >= static_cast<double>(count))
            throw Refusal{"a sparse accessor changes an element that is not there"};
        std::array<double, 4>& row = rows[static_cast<std::size_t>(target)];
        for (int c = 0; c < wantedComponents; ++c)
            row[static_cast<std::size_t>(c)] =
                Component(values + k * valueStride + static_cast<std::size_t>(c * componentSize),
                          accessor.componentType, accessor.normalized);
    }
    return rows;
}

// The vertex numbers in drawing order. Without an index accessor the vertices are used as they
// lie: 0, 1, 2 and so on. The returned numbers are below vertices, so AddTriangles can pass them
// on unchecked.
std::vector<int> Corners(const tinygltf::Model& model, const tinygltf::Primitive& primitive, std::size_t vertices)
{
    std::vector<int> corners;
    if (primitive.indices < 0) {
        corners.reserve(vertices);
        for (std::size_t i = 0; i < vertices; ++i)
            corners.push_back(static_cast<int>(i));
        return corners;
    }
    const tinygltf::Accessor& accessor =
        At(model.accessors, primitive.indices, "a primitive names an accessor that is not there");
    // Signed and float components are refused here, so the rows below hold whole numbers from zero
    // up and need a test against the upper end alone.
    if (accessor.type != TINYGLTF_TYPE_SCALAR || (accessor.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                                  accessor.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                                                  accessor.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
        throw Refusal{"a primitive's indices are not whole numbers"};
    for (const std::array<double, 4>& row : ReadAccessor(model, primitive.indices, 1)) {
        if (row[0] >= static_cast<double>(vertices))
            throw Refusal{"a primitive names a vertex that is not there"};
        corners.push_back(static_cast<int>(row[0]));
    }
    return corners;
}

// Triangles from the primitive's mode; points and lines give none.
void AddTriangles(int mode, const std::vector<int>& corners, ImportedMesh& mesh)
{
    const auto add = [&](int a, int b, int c) {
        mesh.faceSizes.push_back(3);
        for (const int corner : {a, b, c})
            mesh.positionIndices.push_back(corner);
    };
    const std::size_t n = corners.size();
    if (mode == TINYGLTF_MODE_TRIANGLES) {
        // Corners left over at the end are dropped: 7 corners give 2 triangles. The test is i + 2
        // < n because n is unsigned, and n - 2 would wrap around for a short list.
        for (std::size_t i = 0; i + 2 < n; i += 3)
            add(corners[i], corners[i + 1], corners[i + 2]);
    } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
        // Neighbouring triangles of a strip run in opposite directions, so the odd ones swap their
        // first two corners to face the same way. Corners 0 1 2 3 give 0 1 2 and 2 1 3.
        for (std::size_t i = 0; i + 2 < n; ++i)
            if (i % 2 == 0)
                add(corners[i], corners[i + 1], corners[i + 2]);
            else
                add(corners[i + 1], corners[i], corners[i + 2]);
    } else if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
        // The first corner is shared by the whole fan: corners 0 1 2 3 give 0 1 2 and 0 2 3.
        for (std::size_t i = 1; i + 1 < n; ++i)
            add(corners[0], corners[i], corners[i + 1]);
    }
}

// One primitive becomes one mesh, since a primitive has a single material. Positions are read
// first: their number is the limit for the indices and must match the number of texture
// coordinates.
ImportedMesh MeshOf(const tinygltf::Model& model, const tinygltf::Primitive& primitive)
{
    ImportedMesh mesh;
    const auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end())
        return mesh; // nothing to place: dropped as an empty mesh
    const tinygltf::Accessor& positions =
        At(model.accessors, position->second, "a primitive names an accessor that is not there");
    if (positions.type != TINYGLTF_TYPE_VEC3)
        throw Refusal{"a primitive's positions are not three numbers each"};
    for (const std::array<double, 4>& row : ReadAccessor(model, position->second, 3))
        mesh.positions.push_back({row[0], row[1], row[2]});
    AddTriangles(primitive.mode, Corners(model, primitive, mesh.positions.size()), mesh);
    if (primitive.material >= 0) {
        // Called for its check alone. The index can be stored unchanged because Build adds the
        // materials in the model's order.
        At(model.materials, primitive.material, "a primitive names a material that is not there");
        mesh.material = primitive.material;
    }
    const auto uv = primitive.attributes.find("TEXCOORD_0");
    if (uv != primitive.attributes.end()) {
        const std::vector<std::array<double, 4>> uvs = ReadAccessor(model, uv->second, 2);
        if (uvs.size() != mesh.positions.size())
            throw Refusal{"a primitive has another number of texture coordinates than of positions"};
        // glTF's texture origin is the image's top left corner.
        for (const std::array<double, 4>& row : uvs)
            mesh.uvs.push_back({row[0], 1 - row[1], 0});
        // glTF has one index list for all attributes of a vertex, so the same list serves here;
        // the equal counts checked above keep it in range.
        mesh.uvIndices = mesh.positionIndices;
    }
    return mesh;
}

// The node's transform relative to its parent, stored by rows with the translation in elements 3,
// 7 and 11. A full matrix takes precedence; otherwise it is built from translation, rotation and
// scale, where a missing part leaves its identity value.
Matrix4 TransformOf(const tinygltf::Node& node)
{
    Matrix4 m = kIdentity;
    if (node.matrix.size() == 16) { // column-major
        // Rows and columns are exchanged: the file's translation in elements 12, 13 and 14 lands
        // in 3, 7 and 11.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m[static_cast<std::size_t>(r * 4 + c)] = node.matrix[static_cast<std::size_t>(c * 4 + r)];
        return m;
    }
    const double x = node.rotation.size() == 4 ? node.rotation[0] : 0,
                 y = node.rotation.size() == 4 ? node.rotation[1] : 0,
                 z = node.rotation.size() == 4 ? node.rotation[2] : 0,
                 w = node.rotation.size() == 4 ? node.rotation[3] : 1;
    // The rotation matrix of a unit quaternion, by rows. A quarter turn about z has z and w near
    // 0.7071, which makes the first row 0 -1 0 and the second 1 0 0, so the x axis turns to y.
    const double rotation[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
                                2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
                                2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Scale multiplies by column, so a point is scaled first, then rotated, then moved.
            // Multiplying by row would scale after the rotation and skew a turned node with uneven
            // scale.
            const double s = node.scale.size() == 3 ? node.scale[static_cast<std::size_t>(c)] : 1;
            m[static_cast<std::size_t>(r * 4 + c)] = rotation[r * 3 + c] * s;
        }
        m[static_cast<std::size_t>(r * 4 + 3)] =
            node.translation.size() == 3 ? node.translation[static_cast<std::size_t>(r)] : 0;
    }
    return m;
}

bool IsDataUri(const std::string& uri)
{
    return uri.rfind("data:", 0) == 0;
}

// An image held in the file: in a buffer view, or in a data URI (tinygltf
// decodes only the image types it knows, and leaves the others as the URI).
bool IsEmbedded(const tinygltf::Image& image)
{
    return image.uri.empty() || IsDataUri(image.uri);
}

// Characters outside the base64 alphabet, such as padding and line breaks, are skipped. Six bits
// go in per character, and a byte comes out once eight are waiting: "TWE=" gives 0x4D and 0x61,
// and the two bits left at the end are dropped.
std::vector<unsigned char> Base64Decoded(const std::string& text)
{
    std::vector<unsigned char> bytes;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        if (v < 0)
            continue;
        // Old bits run off the top of the unsigned value harmlessly, as no more than 12 are
        // waiting at any time.
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<unsigned char>((bits >> count) & 0xFF));
        }
    }
    return bytes;
}

// Sets the size in out when the reader recognises the image, and otherwise leaves out as it was; a
// failure here does not refuse the scene.
void MeasureDataUri(const std::string& uri, ImageSizeReader imageSize, ImportedMaterial& out)
{
    const std::size_t comma = uri.find(',');
    // Searching backwards from the comma finds the marker in the header and not somewhere in the
    // data.
    if (imageSize == nullptr || comma == std::string::npos || uri.rfind(";base64", comma) == std::string::npos)
        return;
    const std::vector<unsigned char> bytes = Base64Decoded(uri.substr(comma + 1));
    int width = 0, height = 0;
    if (!bytes.empty() && imageSize(bytes.data(), bytes.size(), width, height)) {
        out.embeddedWidth = width;
        out.embeddedHeight = height;
    }
}

// As the importer library names an embedded image: its own name, else its
// material's name and its place among the embedded images.
std::string TextureName(const tinygltf::Model& model, const tinygltf::Material& material, ImageSizeReader imageSize,
                        ImportedMaterial& out)
{
    const int index = material.pbrMetallicRoughness.baseColorTexture.index;
    if (index < 0)
        return {};
    const tinygltf::Texture& texture = At(model.textures, index, "a material names a texture that is not there");
    if (texture.source < 0)
        return {};
    const tinygltf::Image& image = At(model.images, texture.source, "a texture names an image that is not there");
    if (!IsEmbedded(image))
        return image.uri;
    int embedded = 0;
    // Counts the embedded images before this one. If image 0 is a separate file and 1 and 2 are
    // embedded, image 2 of a nameless entry in material "wood" becomes "wood_1".
    for (int i = 0; i < texture.source; ++i)
        embedded += IsEmbedded(model.images[static_cast<std::size_t>(i)]) ? 1 : 0;
    // Images the loader decoded have been through MeasureImage and carry their size; one still
    // held as a URI has not, so it is measured now.
    if (IsDataUri(image.uri)) {
        MeasureDataUri(image.uri, imageSize, out);
    } else {
        out.embeddedWidth = image.width;
        out.embeddedHeight = image.height;
    }
    if (!image.name.empty())
        return image.name;
    return (material.name.empty() ? std::string("texture") : material.name) + "_" + std::to_string(embedded);
}

ImportedMaterial MaterialOf(const tinygltf::Model& model, const tinygltf::Material& in, ImageSizeReader imageSize)
{
    ImportedMaterial m;
    m.name = in.name;
    m.twoSided = in.doubleSided;
    m.shading = in.extensions.count("KHR_materials_unlit") != 0 ? "Unlit" : "PBR";
    // TextureName also writes the embedded size into m, besides returning the name.
    m.diffuseTexture = TextureName(model, in, imageSize, m);
    return m;
}

// Adds the node and then its subtree, so a parent stands before its children in scene.nodes.
// visited is shared by all roots and has one entry per model node; it stops cycles and keeps a
// node from being added twice.
void AddNode(const tinygltf::Model& model, int index, int parent, int depth, const std::vector<int>& firstMesh,
             std::vector<bool>& visited, ImportedScene& scene)
{
    const tinygltf::Node& node = At(model.nodes, index, "a scene names a node that is not there");
    if (visited[static_cast<std::size_t>(index)] || depth > kMaxDepth)
        throw Refusal{"a node is its own ancestor or has two parents"};
    visited[static_cast<std::size_t>(index)] = true;
    ImportedNode n;
    n.name = node.name;
    n.parent = parent;
    n.transform = TransformOf(node);
    if (node.mesh >= 0) {
        const tinygltf::Mesh& mesh = At(model.meshes, node.mesh, "a node names a mesh that is not there");
        // The primitives of a mesh lie side by side in scene.meshes. If mesh 0 has two primitives
        // and mesh 1 has three, firstMesh is 0, 2 and a node with mesh 1 gets 2, 3 and 4. Nodes
        // that share a mesh get the same numbers.
        for (std::size_t p = 0; p < mesh.primitives.size(); ++p)
            n.meshes.push_back(firstMesh[static_cast<std::size_t>(node.mesh)] + static_cast<int>(p));
    }
    // Children are given the index and not a reference, because scene.nodes may move its elements
    // as the recursion adds to it.
    const int self = static_cast<int>(scene.nodes.size());
    scene.nodes.push_back(std::move(n));
    for (const int child : node.children)
        AddNode(model, child, self, depth + 1, firstMesh, visited, scene);
}

// Expects scene.materials to be empty, since meshes keep the model's material numbers. What was
// added before a Refusal stays in scene, so the caller should use it only after success.
void Build(const tinygltf::Model& model, ImageSizeReader imageSize, ImportedScene& scene)
{
    for (const tinygltf::Material& material : model.materials)
        scene.materials.push_back(MaterialOf(model, material, imageSize));
    std::vector<int> firstMesh;
    for (const tinygltf::Mesh& mesh : model.meshes) {
        firstMesh.push_back(static_cast<int>(scene.meshes.size()));
        for (const tinygltf::Primitive& primitive : mesh.primitives)
            scene.meshes.push_back(MeshOf(model, primitive));
    }
    std::vector<int> roots;
    if (!model.scenes.empty()) {
        roots =
            At(model.scenes, model.defaultScene < 0 ? 0 : model.defaultScene, "the default scene is not there").nodes;
    } else { // every node that is nobody's child
        std::vector<bool> child(model.nodes.size(), false);
        // A child index out of range is passed over here, and AddNode refuses it when it reaches
        // the parent.
        for (const tinygltf::Node& node : model.nodes)
            for (const int c : node.children)
                if (c >= 0 && static_cast<std::size_t>(c) < child.size())
                    child[static_cast<std::size_t>(c)] = true;
        for (std::size_t i = 0; i < child.size(); ++i)
            if (!child[i])
                roots.push_back(static_cast<int>(i));
    }
    std::vector<bool> visited(model.nodes.size(), false);
    for (const int root : roots)
        AddNode(model, root, -1, 0, firstMesh, visited, scene);
    if (scene.nodes.empty())
        throw Refusal{"the scene holds no meshes"};
}

} // namespace

bool IsGlbData(const unsigned char* bytes, std::size_t size)
{
    // The size is tested first so that a shorter input is not read past its end.
    return size >= 4 && std::memcmp(bytes, "glTF", 4) == 0;
}

bool ReadGltfSceneFrom(const unsigned char* bytes, std::size_t size, const std::string& folder, bool readFiles,
                       ImageSizeReader imageSize, ImportedScene& scene, std::string& reason)
{
    Files files{folder, readFiles};
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks({FileExists, ExpandFilePath, ReadWholeFile, WriteWholeFile, &files});
    // The loader keeps the address of this parameter, which is valid until the function returns.
    loader.SetImageLoader(MeasureImage, &imageSize);
    tinygltf::Model model;
    std::string error, warning;
    // The loader takes the length as an unsigned int; a larger size would be cut short by the
    // casts below.
    if (size > std::numeric_limits<unsigned>::max()) {
        reason = "the file is too large";
        return false;
    }
    const bool loaded =
        IsGlbData(bytes, size)
            ? loader.LoadBinaryFromMemory(&model, &error, &warning, bytes, static_cast<unsigned>(size), folder)
            : loader.LoadASCIIFromString(&model, &error, &warning, reinterpret_cast<const char*>(bytes),
                                         static_cast<unsigned>(size), folder);
    if (!loaded) {
        reason = OneLine(error.empty() ? "not a glTF 2 file" : error);
        return false;
    }
    try {
        Build(model, imageSize, scene);
        return true;
    } catch (const Refusal& refusal) {
        reason = refusal.text;
    }
    return false;
}

bool ReadGltfScene(const std::string& path, ImageSizeReader imageSize, ImportedScene& scene, std::string& reason)
{
    std::ifstream in(FileSystemPath(path), std::ios::binary);
    if (!in) {
        reason = "cannot open the file";
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The folder of the path is where the loader looks for the buffers and images the file names,
    // and true lets it open them.
    return ReadGltfSceneFrom(bytes.data(), bytes.size(), FolderOfPath(path), true, imageSize, scene, reason);
}
