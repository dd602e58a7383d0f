/*
 * Reads a scene file through the Assimp library and copies the result into plain scene structures.
 * ReadAssimpScene runs the library, then appends materials, meshes and nodes in the library's
 * order, so the numbers by which a mesh names its material and a node its meshes carry over
 * unchanged. The library's scene belongs to a local importer and dies with it, so texts and lists
 * are copied, not pointed at. AssimpExtensions separately lists the file endings the library
 * knows.
 */
#include "import/ReadAssimpScene.h"

#include "base/Text.h"

#include <assimp/Importer.hpp>
#include <assimp/importerdesc.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace {

const char* ShadingWord(int mode)
{
    switch (mode) {
    case aiShadingMode_Flat:
        return "Flat";
    case aiShadingMode_Gouraud:
        return "Gouraud";
    case aiShadingMode_Phong:
        return "Phong";
    case aiShadingMode_Blinn:
        return "Blinn";
    case aiShadingMode_Toon:
        return "Toon";
    case aiShadingMode_OrenNayar:
        return "OrenNayar";
    case aiShadingMode_Minnaert:
        return "Minnaert";
    case aiShadingMode_CookTorrance:
        return "CookTorrance";
    case aiShadingMode_NoShading:
        return "Unlit";
    case aiShadingMode_Fresnel:
        return "Fresnel";
    case aiShadingMode_PBR_BRDF:
        return "PBR";
    default:
        return "";
    }
}

// An embedded image is named by its own file name, else after its material.
std::string EmbeddedName(const aiTexture& texture, const std::string& path, const std::string& material)
{
    // A name that starts with '*' is the library's reference to an embedded image by number, not a
    // file name.
    const std::string own = texture.mFilename.C_Str();
    if (!own.empty() && own[0] != '*')
        return own;
    if (path.empty() || path[0] != '*')
        return path;
    // Path "*0" on material "Wood" gives "Wood_0", and "texture_0" when the material has no name.
    return (material.empty() ? std::string("texture") : material) + "_" + path.substr(1);
}

// The sizes stay as they were when there is no size reader or it cannot read the image.
void SizeOf(const aiTexture& texture, ImageSizeReader imageSize, ImportedMaterial& m)
{
    if (texture.mHeight != 0) { // raw texels
        m.embeddedWidth = static_cast<int>(texture.mWidth);
        m.embeddedHeight = static_cast<int>(texture.mHeight);
        return;
    }
    int width = 0, height = 0; // mWidth is the size in bytes of a compressed image
    if (imageSize != nullptr &&
        imageSize(reinterpret_cast<const unsigned char*>(texture.pcData), texture.mWidth, width, height)) {
        m.embeddedWidth = width;
        m.embeddedHeight = height;
    }
}

// Each key is optional: where Get fails, the field keeps the default ImportedMaterial gives it.
ImportedMaterial MaterialOf(const aiScene& scene, const aiMaterial& in, ImageSizeReader imageSize)
{
    ImportedMaterial m;
    aiString text;
    if (in.Get(AI_MATKEY_NAME, text) == AI_SUCCESS)
        m.name = text.C_Str();
    int twoSided = 0;
    if (in.Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS)
        m.twoSided = twoSided != 0;
    float opacity = 1;
    if (in.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS)
        m.opacity = opacity;
    int shading = 0;
    if (in.Get(AI_MATKEY_SHADING_MODEL, shading) == AI_SUCCESS)
        m.shading = ShadingWord(shading);
    aiString path;
    // The base colour map is asked for only when there is no diffuse map; with neither, the
    // material goes back without a texture.
    if (in.GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS &&
        in.GetTexture(aiTextureType_BASE_COLOR, 0, &path) != AI_SUCCESS)
        return m;
    m.diffuseTexture = path.C_Str();
    // Null for a texture that lies in a file of its own; the path then stays as the file gives it.
    if (const aiTexture* embedded = scene.GetEmbeddedTexture(path.C_Str())) {
        m.diffuseTexture = EmbeddedName(*embedded, m.diffuseTexture, m.name);
        SizeOf(*embedded, imageSize, m);
    }
    return m;
}

// Faces keep their corner counts, as no triangulation is asked of the library: a quad and a
// triangle give faceSizes 4, 3 and seven positionIndices in a row.
ImportedMesh MeshOf(const aiMesh& in)
{
    ImportedMesh m;
    m.material = static_cast<int>(in.mMaterialIndex);
    m.positions.reserve(in.mNumVertices);
    for (unsigned i = 0; i < in.mNumVertices; ++i)
        m.positions.push_back({in.mVertices[i].x, in.mVertices[i].y, in.mVertices[i].z});
    // Only the first texture coordinate channel is taken.
    const bool hasUvs = in.mTextureCoords[0] != nullptr;
    if (hasUvs)
        for (unsigned i = 0; i < in.mNumVertices; ++i)
            m.uvs.push_back({in.mTextureCoords[0][i].x, in.mTextureCoords[0][i].y, 0});
    for (unsigned f = 0; f < in.mNumFaces; ++f) {
        const aiFace& face = in.mFaces[f];
        m.faceSizes.push_back(static_cast<int>(face.mNumIndices));
        for (unsigned k = 0; k < face.mNumIndices; ++k)
            m.positionIndices.push_back(static_cast<int>(face.mIndices[k]));
    }
    // The library keeps one coordinate per vertex, so the same indices serve both lists.
    if (hasUvs)
        m.uvIndices = m.positionIndices;
    return m;
}

// Parents before children, as the mapping wants them.
void AddNodes(const aiNode& node, int parent, ImportedScene& scene)
{
    ImportedNode n;
    n.name = node.mName.C_Str();
    n.parent = parent;
    const aiMatrix4x4& t = node.mTransformation;
    // Row by row, which puts the translation (a4, b4, c4) at elements 3, 7 and 11.
    n.transform = {t.a1, t.a2, t.a3, t.a4, t.b1, t.b2, t.b3, t.b4, t.c1, t.c2, t.c3, t.c4, t.d1, t.d2, t.d3, t.d4};
    for (unsigned i = 0; i < node.mNumMeshes; ++i)
        n.meshes.push_back(static_cast<int>(node.mMeshes[i]));
    // The index is taken before the push that makes it true. Children get this number and not a
    // pointer, since the vector may move its nodes as it grows.
    const int self = static_cast<int>(scene.nodes.size());
    scene.nodes.push_back(std::move(n));
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        AddNodes(*node.mChildren[i], self, scene);
}

// The importer the library chose, by its name: "glTF2 Importer" says "glTF2".
std::string FormatName(const Assimp::Importer& importer, const std::string& path)
{
    // ReadFile sets this property, so the name can be asked for only after it has run; -1 means no
    // importer was chosen.
    const int chosen = importer.GetPropertyInteger("importerIndex", -1);
    const aiImporterDesc* desc = chosen < 0 ? nullptr : importer.GetImporterInfo(static_cast<std::size_t>(chosen));
    if (desc == nullptr || desc->mName == nullptr) {
        const std::string extension = std::filesystem::path(path).extension().string();
        return extension.size() > 1 ? extension.substr(1) : std::string("the file's format");
    }
    std::string name = desc->mName;
    for (const char* tail : {" Importer", " importer", " Reader", " reader", " Loader", " loader"}) {
        const std::size_t n = std::strlen(tail);
        // The size test keeps a name that is nothing but the tail from becoming empty.
        if (name.size() > n && name.compare(name.size() - n, n, tail) == 0)
            name.erase(name.size() - n);
    }
    return name;
}

// FBX files keep their GlobalSettings in the scene's metadata; a file
// without all six keeps no declared axes.
DeclaredAxes DeclaredAxesOf(const aiScene& scene)
{
    DeclaredAxes axes;
    const aiMetadata* data = scene.mMetaData;
    if (data == nullptr)
        return axes;
    // Both lists go in the same order: keys[k] fills *fields[k].
    int* fields[] = {&axes.up, &axes.upSign, &axes.front, &axes.frontSign, &axes.coord, &axes.coordSign};
    const char* keys[] = {"UpAxis", "UpAxisSign", "FrontAxis", "FrontAxisSign", "CoordAxis", "CoordAxisSign"};
    for (std::size_t k = 0; k < 6; ++k) {
        int32_t value = 0;
        // A fresh value is returned, so the fields filled in earlier rounds do not leak out.
        if (!data->Get(keys[k], value))
            return DeclaredAxes{};
        *fields[k] = value;
    }
    axes.given = true;
    return axes;
}

} // namespace

std::vector<std::string> AssimpExtensions()
{
    aiString list; // "*.3ds;*.obj;..."
    Assimp::Importer().GetExtensionList(list);
    std::vector<std::string> out;
    const std::string text = list.C_Str();
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find(';', at);
        if (end == std::string::npos)
            end = text.size();
        std::string pattern = text.substr(at, end - at);
        if (pattern.rfind("*.", 0) == 0) {
            // Drops the star and keeps the dot: "*.3DS" becomes ".3ds" after the lower-casing.
            std::string extension = pattern.substr(1);
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            out.push_back(extension);
        }
        at = end + 1;
    }
    return out;
}

AssimpOutcome ReadAssimpScene(const std::string& path, ImageSizeReader imageSize, ImportedScene& scene,
                              std::string& format, std::string& reason)
{
    Assimp::Importer importer;
    // Validation is the only step asked for. It checks the scene's indices and pointers before the
    // copies below follow them.
    const aiScene* in = importer.ReadFile(path, aiProcess_ValidateDataStructure);
    // Comes before the failure test, so that a refused file has its format named too.
    format = FormatName(importer, path);
    if (in == nullptr) {
        reason = OneLine(importer.GetErrorString());
        // The library gives no code for this case, so the start of its message tells an unknown
        // format from a file that failed to read.
        return reason.rfind("No suitable reader found", 0) == 0 ? ASSIMP_NO_READER : ASSIMP_REFUSED;
    }
    if ((in->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0 || in->mRootNode == nullptr) {
        reason = "the scene holds no meshes";
        return ASSIMP_REFUSED;
    }
    // The lists are appended to, while the library's indices count from 0, so the caller has to
    // hand in an empty scene.
    for (unsigned i = 0; i < in->mNumMaterials; ++i)
        scene.materials.push_back(MaterialOf(*in, *in->mMaterials[i], imageSize));
    for (unsigned i = 0; i < in->mNumMeshes; ++i)
        scene.meshes.push_back(MeshOf(*in->mMeshes[i]));
    AddNodes(*in->mRootNode, -1, scene);
    scene.axes = DeclaredAxesOf(*in);
    return ASSIMP_READ;
}
