// The FBX scene reader: real files against the importer library where the
// build has it, node trees made here for what the samples do not show, and
// the faults a broken document can hold.
#include "import/ReadFbxScene.h"
#ifdef POLYQUILL_ASSIMP
#include "import/ReadAssimpScene.h"
#endif

#include "support/FbxNodes.h"
#include "support/ImportedTriangles.h"
#include "t3d/T3DStream.h"
#include "t3d/WriteBrush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string kSamples = std::string(PQ_TEST_DATA) + "/fbx/";

std::string Binary(const std::string& name, const std::string& kind)
{
    return name + std::string("\0\1", 2) + kind;
}

// A 7.x Properties70 entry of three numbers.
FbxNode Vector70(const std::string& name, double x, double y, double z)
{
    return Node("P", {Text(name), Text(name), Text(""), Text("A"), Real(x), Real(y), Real(z)});
}

// The triangle (0,0,0) (1,0,0) (0,1,0) and the quad (0,0,1) (1,0,1) (1,1,1)
// (0,1,1), with whatever layer elements the case adds.
FbxNode Geometry(std::int64_t id, std::vector<FbxNode> layers, std::vector<std::int64_t> corners = {0, 1, ~2, 3, 4, 5,
                                                                                                     ~6})
{
    std::vector<FbxNode> children = {
        Node("Vertices", {Reals({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1})}),
        Node("PolygonVertexIndex", {Ints(corners)}),
    };
    for (FbxNode& layer : layers)
        children.push_back(std::move(layer));
    return Node("Geometry", {Int(id), Text(Binary("shape", "Geometry")), Text("Mesh")}, std::move(children));
}

FbxNode Model(std::int64_t id, const std::string& name, std::vector<FbxNode> properties = {})
{
    return Node("Model", {Int(id), Text(Binary(name, "Model")), Text("Mesh")},
                {Node("Properties70", {}, std::move(properties))});
}

FbxNode Connect(std::int64_t child, std::int64_t parent, const std::string& property = "")
{
    if (property.empty())
        return Node("C", {Text("OO"), Int(child), Int(parent)});
    return Node("C", {Text("OP"), Int(child), Int(parent), Text(property)});
}

FbxDocument Document(std::vector<FbxNode> objects, std::vector<FbxNode> connections,
                     std::vector<FbxNode> more = {})
{
    FbxDocument d;
    d.version = 7400;
    d.binary = true;
    d.root.children.push_back(Node("Objects", {}, std::move(objects)));
    d.root.children.push_back(Node("Connections", {}, std::move(connections)));
    for (FbxNode& node : more)
        d.root.children.push_back(std::move(node));
    return d;
}

// One model (id 1) under the root holding one geometry (id 2).
FbxDocument OneMesh(std::vector<FbxNode> layers, std::vector<FbxNode> properties = {})
{
    return Document({Model(1, "m", std::move(properties)), Geometry(2, std::move(layers))},
                    {Connect(2, 1), Connect(1, 0)});
}

ImportedScene ReadOf(const FbxDocument& document, bool& read, std::string& reason, ImageSizeReader size = nullptr)
{
    ImportedScene scene;
    read = ReadFbxSceneOf(document, size, scene, reason);
    return scene;
}

ImportedScene ReadOk(const FbxDocument& document)
{
    bool read = false;
    std::string reason;
    ImportedScene scene = ReadOf(document, read, reason);
    EXPECT_TRUE(read) << reason;
    return scene;
}

// The scene's corner positions, placed by the node transforms, as written
// (no turn of the axes).
std::vector<ASE::VECTOR3> PlacedCorners(const ImportedScene& imported)
{
    const ASE scene = Mapped(imported, false);
    std::vector<ASE::VECTOR3> corners;
    for (const ASE::GEOMOBJECT& object : scene.objects)
        for (const int f : object.mesh.faces)
            corners.push_back(object.mesh.vertices[static_cast<std::size_t>(f)]);
    return corners;
}

FbxNode Element(const std::string& name, const std::string& mapping, const std::string& reference,
                std::vector<FbxNode> data)
{
    std::vector<FbxNode> children = {Node("MappingInformationType", {Text(mapping)}),
                                     Node("ReferenceInformationType", {Text(reference)})};
    for (FbxNode& d : data)
        children.push_back(std::move(d));
    return Node(name, {Int(0)}, std::move(children));
}
} // namespace

#ifdef POLYQUILL_ASSIMP
// The triangles the mapping makes of a scene; none where it refuses it.
std::vector<Triangle> TrianglesIfMapped(const ImportedScene& imported)
{
    ASE scene;
    std::vector<TEXTURESIZE> sizes;
    std::string reason;
    if (MapImportedScene(imported, ImportOptions{}, scene, sizes, reason) != 0)
        return {};
    return Triangles(scene);
}

// The brush the program writes of a scene, with the axes it declares.
std::string Brush(const ImportedScene& imported)
{
    ImportOptions options;
    options.axesGiven = EditorAxesOf(imported.axes, options.axes);
    ASE scene;
    std::vector<TEXTURESIZE> sizes;
    std::string reason;
    EXPECT_EQ(MapImportedScene(imported, options, scene, sizes, reason), 0) << reason;
    for (TEXTURESIZE& s : sizes)
        s = TEXTURESIZE{};
    StringSink sink;
    T3DStream out(sink, 65536);
    WriteBrush(scene, sizes, 0, true, out);
    out.Flush();
    return sink.text;
}

// Same triangles, corners and texture coordinates within 1e-4, texture names
// and declared axes as the importer library reads them from every sample it
// reads. The unit is applied by neither. Where the library reads nothing,
// ours is checked against the triangles the file holds and, where the
// samples have one, against the library's reading of a newer export of the
// same mesh.
TEST(FbxReader, ReadsTheSamplesAsTheImporterLibraryDoes)
{
    struct Refused {
        std::size_t triangles; // ours; 0: refused, or nothing the mapping takes
        const char* twin;      // the same mesh in a file the library reads
        const char* why;
    };
    const char* const kOld = "the library reads no FBX before 7.0 (\"FBX-DOM unsupported, old format version\")";
    const char* const kNoMesh = "no mesh in it: both refuse";
    const std::map<std::string, Refused> refusedByTheLibrary = {
        {"blender_279_ball_6100_ascii.fbx", {80, nullptr, kOld}},
        {"blender_279_empty_cube_6100_ascii.fbx", {0, nullptr, "6.1 without a mesh: ours refuses it"}},
        {"max2009_cube_anim_5800_ascii.fbx", {0, nullptr, "5.8: another layout, which neither reads"}},
        {"max7_skin_5000_binary.fbx", {0, nullptr, "5.0: another layout, which neither reads"}},
        {"max_geometry_transform_6100_ascii.fbx", {24, nullptr, kOld}},
        {"max_nurbs_curve_rational_7500_ascii.fbx", {0, nullptr, kNoMesh}},
        {"max_physical_material_properties_6100_binary.fbx", {12, nullptr, kOld}},
        {"max_selection_sets_6100_binary.fbx", {12, nullptr, kOld}},
        {"max_transformed_skin_6100_ascii.fbx", {176, nullptr, kOld}},
        {"maya_advanced_skinned_pivot_6100_ascii.fbx", {36, nullptr, kOld}},
        {"maya_audio_clips_7700_binary.fbx",
         {12, "maya_cube_7100_binary.fbx", "the library stops at the one-byte 'Z' property 7.7 writes"}},
        {"maya_blend_shape_cube_6100_ascii.fbx", {12, "maya_cube_7100_binary.fbx", kOld}},
        {"maya_camera_light_axes_y_up_6100_ascii.fbx", {0, nullptr, "6.1 without a mesh: ours refuses it"}},
        {"maya_cube_6100_binary.fbx", {12, "maya_cube_7100_binary.fbx", kOld}},
        {"maya_game_sausage_6100_ascii_deform.fbx", {44, "maya_game_sausage_7500_ascii_wiggle.fbx", kOld}},
        {"maya_node_attribute_zoo_6100_ascii.fbx", {212, nullptr, kOld}},
        {"maya_nurbs_curve_form_6100_ascii.fbx", {0, nullptr, "6.1 without a mesh: ours refuses it"}},
        {"maya_nurbs_surface_plane_7500_ascii.fbx", {0, nullptr, kNoMesh}},
        {"maya_textured_cube_6100_ascii.fbx", {12, nullptr, kOld}},
        {"maya_zero_scale_pivot_6100_ascii.fbx", {96, nullptr, kOld}},
        {"synthetic_duplicate_id_7700_ascii.fbx",
         {12, "maya_cube_7100_binary.fbx",
          "two objects of one id: the library hangs one mesh twice on a node and fails its own check; ours keeps "
          "the first"}},
        {"synthetic_inf_nan_6100_ascii.fbx", {0, nullptr, "ours reads it; the mapping refuses its infinite corners"}},
    };
    int compared = 0, refused = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kSamples)) {
        if (entry.path().extension() != ".fbx")
            continue;
        const std::string path = entry.path().string();
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ImportedScene theirs, ours;
        std::string format, reason, why;
        const bool theyRead = ReadAssimpScene(path, nullptr, theirs, format, reason) == ASSIMP_READ;
        const bool weRead = ReadFbxScene(path, nullptr, ours, why);
        EXPECT_EQ(why.find('\n'), std::string::npos);
        if (!theyRead) {
            ++refused;
            const auto expected = refusedByTheLibrary.find(name);
            ASSERT_NE(expected, refusedByTheLibrary.end()) << "the library: " << reason << "; ours: " << why;
            const std::vector<Triangle> got = weRead ? TrianglesIfMapped(ours) : std::vector<Triangle>();
            EXPECT_EQ(got.size(), expected->second.triangles) << expected->second.why << "; ours: " << why;
            if (expected->second.twin != nullptr) {
                ImportedScene twin;
                ASSERT_EQ(ReadAssimpScene(kSamples + expected->second.twin, nullptr, twin, format, reason), ASSIMP_READ);
                ExpectSameTriangles(got, Triangles(Mapped(twin)));
            }
            continue;
        }
        EXPECT_EQ(refusedByTheLibrary.count(name), 0u);
        ASSERT_TRUE(weRead) << why;
        ++compared;
        EXPECT_EQ(ours.axes.up, theirs.axes.up);
        EXPECT_EQ(ours.axes.upSign, theirs.axes.upSign);
        EXPECT_EQ(ours.axes.front, theirs.axes.front);
        EXPECT_EQ(ours.axes.frontSign, theirs.axes.frontSign);
        ExpectSameTriangles(Triangles(Mapped(ours)), Triangles(Mapped(theirs)));
        // The library's single-precision steps are kept: the same brush, byte for byte.
        EXPECT_EQ(Brush(ours), Brush(theirs));
    }
    EXPECT_EQ(compared, 35);
    EXPECT_EQ(refused, static_cast<int>(refusedByTheLibrary.size()));
}

// The 6.1 textured cube: its diffuse texture through the texture layer, its
// corners as the 7.1 cube's.
TEST(FbxReader, Version6TexturedCubeIsTheNewerCubeWithItsTexture)
{
    ImportedScene ours, twin;
    std::string format, reason;
    ASSERT_TRUE(ReadFbxScene(kSamples + "maya_textured_cube_6100_ascii.fbx", nullptr, ours, reason)) << reason;
    ASSERT_EQ(ReadAssimpScene(kSamples + "maya_cube_7100_binary.fbx", nullptr, twin, format, reason), ASSIMP_READ);
    std::vector<Triangle> got = Triangles(Mapped(ours));
    ASSERT_EQ(got.size(), 12u);
    for (Triangle& t : got) {
        EXPECT_EQ(t.bitmap, "checkerboard_diffuse.png");
        t.bitmap.clear();
        t.uvs = {};
    }
    std::vector<Triangle> expected = Triangles(Mapped(twin));
    for (Triangle& t : expected) {
        t.bitmap.clear(); // untextured there
        t.uvs = {};
    }
    ExpectSameTriangles(got, expected);
}
#endif

// Lcl Translation, Rotation with its order, Scaling, pre and post rotation,
// the pivots and offsets, as the format composes them; the geometric
// transform moves the node's own mesh only.
TEST(FbxReader, NodeTransformsAsTheFormatDefinesThem)
{
    const double h = std::sqrt(0.5);
    const struct {
        const char* what;
        std::vector<FbxNode> properties;
        ASE::VECTOR3 corner1; // where (1, 0, 0) goes
    } rows[] = {
        {"translation", {Vector70("Lcl Translation", 5, 6, 7)}, {6, 6, 7}},
        {"scaling", {Vector70("Lcl Scaling", 2, 3, 4)}, {2, 0, 0}},
        {"rotation about z", {Vector70("Lcl Rotation", 0, 0, 90)}, {0, 1, 0}},
        // XYZ turns about x first: (1,0,0) stays, then about z to (0,1,0).
        {"order XYZ", {Vector70("Lcl Rotation", 90, 0, 90)}, {0, 1, 0}},
        // ZYX turns about z first to (0,1,0), then about x to (0,0,1).
        {"order ZYX",
         {Vector70("Lcl Rotation", 90, 0, 90), Node("P", {Text("RotationOrder"), Text("enum"), Text(""), Text(""), Int(5)})},
         {0, 0, 1}},
        // The rotation about x first leaves (1,0,0); the pre-rotation then turns it.
        {"pre-rotation after the rotation",
         {Vector70("PreRotation", 0, 0, 90), Vector70("Lcl Rotation", 90, 0, 0)},
         {0, 1, 0}},
        {"post-rotation inverted", {Vector70("PostRotation", 0, 0, 90)}, {0, -1, 0}},
        {"rotation about its pivot",
         {Vector70("Lcl Rotation", 0, 0, 90), Vector70("RotationPivot", 1, 0, 0)},
         {1, 0, 0}},
        {"rotation offset", {Vector70("RotationOffset", 0, 0, 3)}, {1, 0, 3}},
        {"scaling about its pivot", {Vector70("Lcl Scaling", 2, 2, 2), Vector70("ScalingPivot", 1, 0, 0)}, {1, 0, 0}},
        {"scaling offset", {Vector70("ScalingOffset", 0, 2, 0)}, {1, 2, 0}},
        {"geometric translation", {Vector70("GeometricTranslation", 0, 0, 9)}, {1, 0, 9}},
        {"geometric rotation then translation",
         {Vector70("GeometricRotation", 0, 0, 45), Vector70("GeometricTranslation", 1, 0, 0)},
         {1 + h, h, 0}},
        {"geometric scaling under the node's scaling",
         {Vector70("GeometricScaling", 3, 1, 1), Vector70("Lcl Scaling", 2, 1, 1)},
         {6, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<ASE::VECTOR3> corners = PlacedCorners(ReadOk(OneMesh({}, row.properties)));
        ASSERT_EQ(corners.size(), 9u); // the triangle and the quad's two
        EXPECT_TRUE(Near(corners[1], row.corner1) || Near(corners[2], row.corner1))
            << corners[1].x << " " << corners[1].y << " " << corners[1].z;
    }
}

// A child under a parent takes the parent's transform but not its geometric
// one; the template of Definitions gives what a model leaves out.
TEST(FbxReader, ChildrenTemplatesAndParents)
{
    FbxDocument d = Document(
        {Model(1, "parent", {Vector70("Lcl Translation", 10, 0, 0), Vector70("GeometricTranslation", 0, 100, 0)}),
         Model(3, "child", {}), Geometry(2, {}), Geometry(4, {})},
        {Connect(2, 1), Connect(4, 3), Connect(3, 1), Connect(1, 0)},
        {Node("Definitions", {},
              {Node("ObjectType", {Text("Model")},
                    {Node("PropertyTemplate", {Text("FbxNode")},
                          {Node("Properties70", {}, {Vector70("Lcl Scaling", 2, 2, 2)})})})})});
    const ImportedScene scene = ReadOk(d);
    ASSERT_EQ(scene.nodes.size(), 2u);
    EXPECT_EQ(scene.nodes[0].name, "parent");
    EXPECT_EQ(scene.nodes[1].name, "child");
    EXPECT_EQ(scene.nodes[1].parent, 0);
    const std::vector<ASE::VECTOR3> corners = PlacedCorners(scene);
    ASSERT_EQ(corners.size(), 18u);
    // The parent's (0,0,0): scaled by the template, moved 100 up by its own
    // geometry; the child's: under the parent's translation and scaling only.
    std::vector<ASE::VECTOR3> origins;
    for (const ASE::VECTOR3& c : corners)
        if (Near(c, {10, 200, 0}) || Near(c, {10, 0, 0}))
            origins.push_back(c);
    EXPECT_EQ(origins.size(), 2u); // one corner of each mesh's triangle
}

// The first UV layer in each of its mappings; a layer that does not fit
// leaves the mesh untextured rather than refusing the file.
TEST(FbxReader, UvLayersInEveryMapping)
{
    const std::vector<double> perPoint = {0, 0, 0.1, 0, 0.2, 0, 0.3, 0, 0.4, 0, 0.5, 0, 0.6, 0};
    const struct {
        const char* what;
        FbxNode element;
        std::vector<double> us; // per corner, polygon after polygon; empty: no coordinates
    } rows[] = {
        {"by polygon vertex, direct",
         Element("LayerElementUV", "ByPolygonVertex", "Direct", {Node("UV", {Reals(perPoint)})}),
         {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6}},
        {"by polygon vertex, indexed",
         Element("LayerElementUV", "ByPolygonVertex", "IndexToDirect",
                 {Node("UV", {Reals({0, 0, 0.5, 0})}), Node("UVIndex", {Ints({1, 1, 0, 0, 1, 0, 1})})}),
         {0.5, 0.5, 0, 0, 0.5, 0, 0.5}},
        {"by control point, direct",
         Element("LayerElementUV", "ByControlPoint", "Direct", {Node("UV", {Reals(perPoint)})}),
         {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6}},
        {"by vertice, indexed",
         Element("LayerElementUV", "ByVertice", "IndexToDirect",
                 {Node("UV", {Reals({0, 0, 0.5, 0})}), Node("UVIndex", {Ints({0, 1, 0, 1, 0, 1, 0})})}),
         {0, 0.5, 0, 0.5, 0, 0.5, 0}},
        {"an index past the list",
         Element("LayerElementUV", "ByPolygonVertex", "IndexToDirect",
                 {Node("UV", {Reals({0, 0})}), Node("UVIndex", {Ints({0, 0, 0, 0, 0, 0, 9})})}),
         {}},
        {"a negative index",
         Element("LayerElementUV", "ByPolygonVertex", "IndexToDirect",
                 {Node("UV", {Reals({0, 0})}), Node("UVIndex", {Ints({0, -1, 0, 0, 0, 0, 0})})}),
         {}},
        {"fewer values than corners",
         Element("LayerElementUV", "ByPolygonVertex", "Direct", {Node("UV", {Reals({0, 0, 1, 1})})}), {}},
        {"a mapping not known", Element("LayerElementUV", "ByEdge", "Direct", {Node("UV", {Reals(perPoint)})}), {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const ImportedScene scene = ReadOk(OneMesh({row.element}));
        ASSERT_EQ(scene.meshes.size(), 1u);
        const ImportedMesh& mesh = scene.meshes[0];
        ASSERT_EQ(mesh.faceSizes, (std::vector<int>{3, 4}));
        ASSERT_EQ(mesh.uvIndices.size(), row.us.size());
        for (std::size_t k = 0; k < row.us.size(); ++k)
            EXPECT_FLOAT_EQ(static_cast<float>(mesh.uvs[static_cast<std::size_t>(mesh.uvIndices[k])].x),
                            static_cast<float>(row.us[k])) << "corner " << k;
    }
}

// ByPolygon materials split the mesh, one part per material in the model's
// order of connections; an index past the list takes the default material;
// each material's diffuse texture by its relative name, else its file name.
TEST(FbxReader, MaterialsSplitTheMeshAndNameTheirTextures)
{
    const auto material = [](std::int64_t id, const std::string& name) {
        return Node("Material", {Int(id), Text(Binary(name, "Material")), Text("")},
                    {Node("ShadingModel", {Text("phong")})});
    };
    const auto texture = [](std::int64_t id, const std::string& relative, const std::string& file) {
        return Node("Texture", {Int(id), Text(Binary("t", "Texture")), Text("")},
                    {Node("RelativeFilename", {Text(relative)}), Node("FileName", {Text(file)})});
    };
    const auto document = [&](std::vector<std::int64_t> perPolygon) {
        const FbxNode element = Element("LayerElementMaterial", "ByPolygon", "IndexToDirect",
                                        {Node("Materials", {Ints(std::move(perPolygon))})});
        return Document({Model(1, "m"), Geometry(2, {element}), material(10, "brick"), material(11, "wood"),
                         texture(20, "maps\\brick.bmp", "C:\\x\\brick.bmp"), texture(21, "", "D:/y/wood.pcx")},
                        {Connect(2, 1), Connect(1, 0), Connect(11, 1), Connect(10, 1), Connect(20, 10, "DiffuseColor"),
                         Connect(21, 11, "DiffuseColor")});
    };
    const struct {
        const char* what;
        std::vector<std::int64_t> perPolygon;
        std::vector<std::string> materials; // of the triangle, then of the quad
        std::vector<std::string> textures;
    } rows[] = {
        {"one each", {0, 1}, {"wood", "brick"}, {"D:/y/wood.pcx", "maps\\brick.bmp"}},
        {"both the second", {1, 1}, {"brick", "brick"}, {"maps\\brick.bmp", "maps\\brick.bmp"}},
        {"one past the list", {0, 2}, {"wood", "DefaultMaterial"}, {"D:/y/wood.pcx", ""}},
        {"a list of another length", {1}, {"wood", "wood"}, {"D:/y/wood.pcx", "D:/y/wood.pcx"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const ImportedScene scene = ReadOk(document(row.perPolygon));
        const bool split = row.materials[0] != row.materials[1];
        ASSERT_EQ(scene.meshes.size(), split ? 2u : 1u);
        std::vector<std::string> materials, textures;
        for (const ImportedMesh& mesh : scene.meshes)
            for (const int size : mesh.faceSizes) {
                (void)size;
                const ImportedMaterial& m = scene.materials[static_cast<std::size_t>(mesh.material)];
                materials.push_back(m.name);
                textures.push_back(m.diffuseTexture);
                EXPECT_EQ(m.shading, m.name == "DefaultMaterial" ? "" : "Phong");
            }
        // The triangle comes first in its mesh; meshes follow the materials' order.
        if (split && scene.meshes[0].faceSizes[0] == 4) {
            std::swap(materials[0], materials[1]);
            std::swap(textures[0], textures[1]);
        }
        EXPECT_EQ(materials, row.materials);
        EXPECT_EQ(textures, row.textures);
    }
}

// An embedded image in the texture's Video is sized by the reader given:
// raw bytes in a binary file, base64 text in an ASCII one.
TEST(FbxReader, EmbeddedImagesAreSized)
{
    const ImageSizeReader firstTwoBytes = [](const unsigned char* bytes, std::size_t size, int& width, int& height) {
        if (size < 2)
            return false;
        width = bytes[0];
        height = bytes[1];
        return true;
    };
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ASCII");
        FbxProperty content = Text(binary ? std::string("\x40\x20", 2) : std::string("QCA="));
        content.kind = binary ? FbxProperty::FBX_BYTES : FbxProperty::FBX_TEXT;
        FbxDocument d = Document(
            {Model(1, "m"), Geometry(2, {}), Node("Material", {Int(10), Text(Binary("mat", "Material")), Text("")}),
             Node("Texture", {Int(20), Text(Binary("t", "Texture")), Text("")},
                  {Node("RelativeFilename", {Text("skin.png")})}),
             Node("Video", {Int(30), Text(Binary("v", "Video")), Text("Clip")}, {Node("Content", {content})})},
            {Connect(2, 1), Connect(1, 0), Connect(10, 1), Connect(20, 10, "DiffuseColor"), Connect(30, 20)});
        d.binary = binary;
        bool read = false;
        std::string reason;
        const ImportedScene scene = ReadOf(d, read, reason, firstTwoBytes);
        ASSERT_TRUE(read) << reason;
        ASSERT_EQ(scene.materials.size(), 1u);
        EXPECT_EQ(scene.materials[0].diffuseTexture, "skin.png");
        EXPECT_EQ(scene.materials[0].embeddedWidth, 64);
        EXPECT_EQ(scene.materials[0].embeddedHeight, 32);
    }
}

// GlobalSettings' axes, at the top (7.x) or in Objects (6.1), with the
// format's defaults for what they leave out; none without GlobalSettings.
TEST(FbxReader, AxesOfGlobalSettings)
{
    const auto settings = [](std::vector<FbxNode> properties) {
        return Node("GlobalSettings", {}, {Node("Properties70", {}, std::move(properties))});
    };
    const auto entry = [](const char* name, std::int64_t v) {
        return Node("P", {Text(name), Text("int"), Text("Integer"), Text(""), Int(v)});
    };
    FbxDocument zUp = OneMesh({});
    zUp.root.children.push_back(settings({entry("UpAxis", 2), entry("FrontAxis", 1), entry("FrontAxisSign", -1)}));
    const DeclaredAxes axes = ReadOk(zUp).axes;
    EXPECT_TRUE(axes.given);
    EXPECT_EQ(axes.up, 2);
    EXPECT_EQ(axes.upSign, 1);
    EXPECT_EQ(axes.front, 1);
    EXPECT_EQ(axes.frontSign, -1);
    EXPECT_EQ(axes.coord, 0);
    FbxDocument old = OneMesh({});
    old.root.children[0].children.push_back(
        Node("GlobalSettings", {}, {Node("Properties60", {}, {Node("Property", {Text("UpAxis"), Text("int"), Text(""), Int(2)})})}));
    EXPECT_EQ(ReadOk(old).axes.up, 2);
    EXPECT_FALSE(ReadOk(OneMesh({})).axes.given);
}

// 6.1 names objects by "Class::name", keeps the mesh in its model and
// connects textures to the model, picked by the texture layer.
TEST(FbxReader, Version6NamesObjectsAndKeepsTheMeshInTheModel)
{
    FbxDocument d;
    d.version = 6100;
    const FbxNode textures = Element("LayerElementTexture", "AllSame", "IndexToDirect", {Node("TextureId", {Int(1)})});
    d.root.children.push_back(Node(
        "Objects", {},
        {Node("Model", {Text("Model::box"), Text("Mesh")},
              {Node("Properties60", {}, {Node("Property", {Text("Lcl Translation"), Text("Lcl Translation"), Text("A"),
                                                           Real(0), Real(0), Real(5)})}),
               Node("Vertices", {Real(0), Real(0), Real(0), Real(1), Real(0), Real(0), Real(0), Real(1), Real(0)}),
               Node("PolygonVertexIndex", {Int(0), Int(1), Int(-3)}), textures}),
         Node("Material", {Text("Material::paint"), Text("")}, {}),
         Node("Texture", {Text("Texture::a"), Text("")}, {Node("RelativeFilename", {Text("a.bmp")})}),
         Node("Texture", {Text("Texture::b"), Text("")}, {Node("RelativeFilename", {Text("b.bmp")})})}));
    d.root.children.push_back(Node(
        "Connections", {},
        {Node("Connect", {Text("OO"), Text("Model::box"), Text("Model::Scene")}),
         Node("Connect", {Text("OO"), Text("Material::paint"), Text("Model::box")}),
         Node("Connect", {Text("OO"), Text("Texture::a"), Text("Model::box")}),
         Node("Connect", {Text("OO"), Text("Texture::b"), Text("Model::box")})}));
    const ImportedScene scene = ReadOk(d);
    ASSERT_EQ(scene.meshes.size(), 1u);
    ASSERT_EQ(scene.materials.size(), 1u);
    EXPECT_EQ(scene.materials[0].name, "paint");
    EXPECT_EQ(scene.materials[0].diffuseTexture, "b.bmp");
    const std::vector<ASE::VECTOR3> corners = PlacedCorners(scene);
    ASSERT_EQ(corners.size(), 3u);
    EXPECT_TRUE(Near(corners[0], {0, 0, 5}) || Near(corners[1], {0, 0, 5}) || Near(corners[2], {0, 0, 5}));
}

// A broken document is refused with its reason in one line; what the
// mapping cannot take is left to it.
TEST(FbxReader, RefusesBrokenDocumentsInOneLine)
{
    FbxDocument textInIndices = OneMesh({});
    textInIndices.root.children[0].children[1].children[1] = Node("PolygonVertexIndex", {Text("x")});
    FbxDocument loop = Document({Model(1, "a"), Model(3, "b"), Geometry(2, {})},
                                {Connect(2, 1), Connect(1, 3), Connect(3, 1)});
    FbxDocument version5 = OneMesh({});
    version5.root.children.push_back(Node("FBXHeaderExtension", {}, {Node("FBXVersion", {Int(5800)})}));
    const struct {
        const char* what;
        FbxDocument document;
    } rows[] = {
        {"FBX 5.8, another layout", version5},
        {"no objects", FbxDocument{}},
        {"a model without a mesh", Document({Model(1, "m")}, {Connect(1, 0)})},
        {"a corner past the points", Document({Model(1, "m"), Geometry(2, {}, {0, 1, ~7})}, {Connect(2, 1), Connect(1, 0)})},
        {"a negative corner past the points",
         Document({Model(1, "m"), Geometry(2, {}, {0, 1, -100})}, {Connect(2, 1), Connect(1, 0)})},
        {"text for indices", textInIndices},
    };
    for (const auto& row : rows) {
        bool read = true;
        std::string reason;
        ReadOf(row.document, read, reason);
        EXPECT_FALSE(read) << row.what;
        EXPECT_FALSE(reason.empty()) << row.what;
        EXPECT_EQ(reason.find('\n'), std::string::npos) << row.what;
        if (std::string(row.what).rfind("FBX 5", 0) == 0) {
            EXPECT_EQ(reason, "FBX 5800 is older than the versions read (6.0 and later)");
        }
    }
    // Parents in a loop: each model once, none its own ancestor.
    const ImportedScene looped = ReadOk(loop);
    ASSERT_EQ(looped.nodes.size(), 2u);
    for (std::size_t k = 0; k < looped.nodes.size(); ++k)
        EXPECT_LT(looped.nodes[k].parent, static_cast<int>(k));
    // A polygon left open at the end is dropped.
    const ImportedScene open = ReadOk(Document({Model(1, "m"), Geometry(2, {}, {0, 1, ~2, 3, 4})}, {Connect(2, 1), Connect(1, 0)}));
    ASSERT_EQ(open.meshes.size(), 1u);
    EXPECT_EQ(open.meshes[0].faceSizes, std::vector<int>{3});
}

// Whole files from bytes: the document reader's refusal passes through.
TEST(FbxReader, BytesThatAreNoFbxAreRefused)
{
    for (const std::string& bytes : {std::string(), std::string("hello"), std::string("Kaydara FBX Binary  \0", 21)}) {
        ImportedScene scene;
        std::string reason;
        EXPECT_FALSE(ReadFbxSceneFrom(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr,
                                      scene, reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(reason.find('\n'), std::string::npos);
    }
}
