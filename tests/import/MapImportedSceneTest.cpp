/*
 * Feeds small scenes built in memory to MapImportedScene and compares the ASE scene, the texture
 * sizes and the refusal reason it fills in. The scenes start as Quad() and are then altered in the
 * respect under test; Map() makes the call and returns its outputs together. Where a test needs
 * the list of skipped objects or the notes it calls MapImportedScene itself, because Map() asks
 * for neither. TextureFileName and EditorAxesOf are also tried directly, without a scene. Each
 * test builds its own input, so they can run in any order.
 */
#include "import/MapImportedScene.h"

#include "t3d/PolyFlagTable.h"
#include "t3d/DerivePolyFlags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One textured quad in the floor plane of a Y-up scene, under one node.
ImportedScene Quad()
{
    ImportedScene s;
    ImportedMaterial m;
    m.name = "brick";
    // The folder ends in a backslash and the file name holds an extra dot, so splitting on slashes
    // alone or cutting at the first dot would not give brick.wall.png.
    m.diffuseTexture = "textures\\brick.wall.png";
    s.materials.push_back(m);
    ImportedMesh mesh;
    // Seen from above (+Y) the corners run counter-clockwise: (64, 0, 0) x (64, 0, -64) is (0,
    // 4096, 0), so the quad faces up. The mirroring test relies on this order.
    mesh.positions = {{0, 0, 0}, {64, 0, 0}, {64, 0, -64}, {0, 0, -64}};
    mesh.uvs = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // One entry per polygon. The corners of successive polygons follow one another in the index
    // lists, so the sizes may not add up to more than positionIndices holds, here 4.
    mesh.faceSizes = {4};
    mesh.positionIndices = {0, 1, 2, 3};
    mesh.uvIndices = {0, 1, 2, 3};
    mesh.material = 0;
    s.meshes.push_back(mesh);
    ImportedNode node;
    node.name = "Floor";
    node.meshes = {0};
    s.nodes.push_back(node);
    return s;
}

// A result of 0 means the scene was mapped. After a refusal only result and reason are looked at,
// not the scene or the sizes.
struct Mapped {
    int result;
    ASE scene;
    std::vector<TEXTURESIZE> sizes;
    std::string reason;
};

// With the default options the Y-up quad is turned to Z up; a test that wants other axes passes
// its own options.
Mapped Map(const ImportedScene& s, ImportOptions options = {})
{
    Mapped m;
    m.result = MapImportedScene(s, options, m.scene, m.sizes, m.reason);
    return m;
}

// EXPECT_DOUBLE_EQ allows a few units in the last place and takes -0.0 as equal to 0.0, so a zero
// negated by the change of axes still passes. A NaN fails.
void ExpectPoint(const ASE::VECTOR3& p, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_DOUBLE_EQ(p.y, y);
    EXPECT_DOUBLE_EQ(p.z, z);
}

} // namespace

TEST(MapImportedScene, QuadBecomesATexturedObjectWithZUp)
{
    const Mapped m = Map(Quad());
    // ASSERT rather than EXPECT: a refusal stops the test here, before objects[0] is read from a
    // list that may be empty.
    ASSERT_EQ(m.result, 0) << m.reason;
    ASSERT_EQ(m.scene.objects.size(), 1u);
    const ASE::GEOMOBJECT& o = m.scene.objects[0];
    EXPECT_EQ(o.name, "Floor");
    EXPECT_EQ(o.mesh.numFaces, 2);
    EXPECT_EQ(o.mesh.numVertices, 4);
    // The four corners are cut as a fan from corner 0: (0, 1, 2) and (0, 2, 3). The texture
    // corners must be cut the same way, or the picture would shear.
    EXPECT_EQ(o.mesh.faces, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(o.mesh.textureFaces, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(o.mesh.faceEdges.size(), 6u);
    EXPECT_EQ(o.mesh.flags, ASE::MESH_HAS_TVERTS);
    EXPECT_EQ(o.mesh.materialRef, 0);
    ExpectPoint(o.mesh.vertices[2], 64, 64, 0); // (x, y, z) -> (x, -z, y)

    ASSERT_EQ(m.scene.materials.size(), 1u);
    const ASE::MATERIAL& mat = m.scene.materials[0];
    EXPECT_TRUE(mat.IsTextured());
    EXPECT_EQ(mat.bitmap, "brick.wall.png");
    EXPECT_EQ(mat.uOffset, 0);
    EXPECT_EQ(mat.uTiling, 1);
    EXPECT_EQ(mat.uvwAngle, 0);
    // One size per material, even when the image is not embedded; its width is then 0.
    EXPECT_EQ(m.sizes.size(), 1u);
    EXPECT_EQ(m.sizes[0].width, 0);
}

TEST(MapImportedScene, UpZKeepsTheAxes)
{
    // The false turns off the change to Z up, so corner 2 keeps the scene's own (64, 0, -64).
    const Mapped m = Map(Quad(), ImportOptions{false});
    ASSERT_EQ(m.result, 0);
    ExpectPoint(m.scene.objects[0].mesh.vertices[2], 64, 0, -64);
}

// A mirroring transform keeps each face facing the way the modeller shows it:
// the floor, facing up, still faces up when mirrored across a wall, and down
// when mirrored across the floor itself.
TEST(MapImportedScene, MirroringTransformsKeepTheFacesFacing)
{
    struct Row {
        const char* what;
        // The parent matrix goes to an added root node and the child matrix to the quad's node, so
        // a mirror is tried at either level and at both.
        Matrix4 parent, child;
        double facing; // the sign of z of every triangle's (b - a) x (c - a)
        std::vector<int> faces;
    };
    // Matrices are written row by row, with any translation in the fourth column. Each of these
    // negates one axis and so has determinant -1.
    const Matrix4 mirrorX{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Matrix4 mirrorY{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Matrix4 mirrorZ{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    // Across a wall, corners 0, 1, 2 land on (0, 0), (-64, 0), (-64, 64), whose cross product is
    // -4096; swapping the last two corners makes it +4096 again. Across the floor no corner moves,
    // since y is 0, but the swap still happens and turns the face down. Two mirrors multiply to
    // determinant +1, so the order stays.
    const Row rows[] = {
        {"none", kIdentity, kIdentity, 1, {0, 1, 2, 0, 2, 3}},
        {"across a wall", kIdentity, mirrorX, 1, {0, 2, 1, 0, 3, 2}},
        {"across the other wall", mirrorZ, kIdentity, 1, {0, 2, 1, 0, 3, 2}},
        {"across the floor", kIdentity, mirrorY, -1, {0, 2, 1, 0, 3, 2}},
        {"twice: a turn", mirrorX, mirrorZ, 1, {0, 1, 2, 0, 2, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ImportedScene s = Quad();
        ImportedNode root;
        root.transform = row.parent;
        // Index 0 means the root that is inserted in front below. Until then it is the quad's own
        // index, so the node must be set up before the insert, which moves it to index 1.
        s.nodes[0].parent = 0;
        s.nodes[0].transform = row.child;
        s.nodes.insert(s.nodes.begin(), root);
        const Mapped m = Map(s);
        ASSERT_EQ(m.result, 0) << m.reason;
        const ASE::MESH& mesh = m.scene.objects.at(0).mesh;
        EXPECT_EQ(mesh.faces, row.faces);
        EXPECT_EQ(mesh.textureFaces, row.faces); // each corner keeps its texture corner
        for (std::size_t f = 0; f + 2 < mesh.faces.size(); f += 3) {
            const ASE::VECTOR3& a = mesh.vertices[static_cast<std::size_t>(mesh.faces[f])];
            const ASE::VECTOR3& b = mesh.vertices[static_cast<std::size_t>(mesh.faces[f + 1])];
            const ASE::VECTOR3& c = mesh.vertices[static_cast<std::size_t>(mesh.faces[f + 2])];
            // The z part of the cross product of two triangle edges: positive when the triangle
            // faces up in the editor's axes. Multiplied by the expected sign it must be above 0,
            // which also rules out a triangle without area.
            const double z = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            EXPECT_GT(z * row.facing, 0) << "face " << f / 3;
        }
    }
}

TEST(MapImportedScene, NodeTransformsApplyParentFirst)
{
    ImportedScene s = Quad();
    ImportedNode root;
    root.name = "Root";
    root.transform = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};          // scale 2
    s.nodes[0].transform = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30, 0, 0, 0, 1}; // move
    s.nodes[0].parent = 0;
    s.nodes.insert(s.nodes.begin(), root);
    // The child's move must act before the parent's scale. The other order would take corner 2 to
    // (128, 0, -128), then (138, 20, -98), and give (138, 98, 20) after the change of axes.
    const Mapped m = Map(s);
    ASSERT_EQ(m.result, 0) << m.reason;
    // (64, 0, -64) moved to (74, 20, -34), scaled to (148, 40, -68), then Z up.
    ExpectPoint(m.scene.objects[0].mesh.vertices[2], 148, 68, 40);
}

TEST(MapImportedScene, RefusalsNameWhatIsWrong)
{
    struct Row {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each one breaks
        // a single rule of an otherwise valid quad, so the reason can only come from that rule.
        void (*spoil)(ImportedScene&);
        const char* reason;
    };
    // The values sit at or near the edge of what is allowed: the only node names itself as parent,
    // material 1 is one past the only material, and vertex 4 is one past the last of four. A
    // texture index of -1 is refused too; it does not mean a corner without a coordinate.
    const Row rows[] = {
        {"later parent", [](ImportedScene& s) { s.nodes[0].parent = 0; }, "a node's parent does not come before it"},
        {"missing mesh", [](ImportedScene& s) { s.nodes[0].meshes = {3}; }, "a node names a mesh that is not there"},
        {"missing material", [](ImportedScene& s) { s.meshes[0].material = 1; },
         "a mesh names a material that is not there"},
        {"missing vertex", [](ImportedScene& s) { s.meshes[0].positionIndices[3] = 4; },
         "a polygon names a vertex that is not there"},
        {"missing texture vertex", [](ImportedScene& s) { s.meshes[0].uvIndices[3] = -1; },
         "a polygon names a texture vertex that is not there"},
        {"corners beyond the list",
         [](ImportedScene& s) {
             // The sizes now ask for 5 corners while positionIndices still lists 4, so reading the
             // second polygon would run past the end.
             s.meshes[0].faceSizes = {4, 1};
         },
         "a mesh's polygons have more corners than it lists"},
        {"texture corners short", [](ImportedScene& s) { s.meshes[0].uvIndices.pop_back(); },
         "a mesh has texture corners that do not match its corners"},
    };
    for (const Row& row : rows) {
        ImportedScene s = Quad();
        row.spoil(s);
        const Mapped m = Map(s);
        EXPECT_NE(m.result, 0) << row.what;
        EXPECT_EQ(m.reason, row.reason) << row.what;
    }
}

TEST(MapImportedScene, MeshWithoutFacesIsDroppedAndCounted)
{
    ImportedScene s = Quad();
    ImportedMesh lines;
    lines.positions = {{0, 0, 0}, {1, 0, 0}};
    // A polygon needs at least three corners, so this two-corner face is a line and leaves the
    // mesh with nothing to draw.
    lines.faceSizes = {2};
    lines.positionIndices = {0, 1};
    s.meshes.push_back(lines);
    // The node now holds the quad and the lines. The quad must still become an object; only the
    // other mesh is dropped and counted.
    s.nodes[0].meshes.push_back(1);
    const Mapped m = Map(s);
    ASSERT_EQ(m.result, 0);
    EXPECT_EQ(m.scene.objects.size(), 1u);
    EXPECT_EQ(m.scene.skippedObjects, 1);
}

TEST(MapImportedScene, TextureCoordinatesWithoutAMaterialAreDropped)
{
    ImportedScene s = Quad();
    // Here -1 is a valid value meaning no material, unlike index 1 in the refusal table. The
    // quad's texture lists are still filled, so their absence afterwards is the mapping's doing.
    s.meshes[0].material = -1;
    const Mapped m = Map(s);
    ASSERT_EQ(m.result, 0);
    EXPECT_TRUE(m.scene.objects[0].mesh.textureVertices.empty());
    EXPECT_TRUE(m.scene.objects[0].mesh.textureFaces.empty());
    EXPECT_EQ(m.scene.objects[0].mesh.materialRef, -1);
}

TEST(MapImportedScene, EmbeddedSizesFollowTheMaterials)
{
    ImportedScene s = Quad();
    s.materials[0].embeddedWidth = 128;
    s.materials[0].embeddedHeight = 32;
    // No mesh uses this second material, yet it must get an entry, so that sizes and materials can
    // be read with the same index. It has no embedded image, hence width 0.
    s.materials.push_back(ImportedMaterial{});
    const Mapped m = Map(s);
    ASSERT_EQ(m.sizes.size(), 2u);
    EXPECT_EQ(m.sizes[0].width, 128);
    EXPECT_EQ(m.sizes[0].height, 32);
    EXPECT_EQ(m.sizes[1].width, 0);
}

// What the importers give, through the derived-flag rules.
TEST(MapImportedScene, DerivedFlagsFromTwoSidesOpacityAndShading)
{
    struct Row {
        bool textured, twoSided;
        double opacity;
        const char* shading;
        PolyFlags flags;
    };
    // The flags are compared whole, so an extra flag fails as well. Blinn shading gives PF_Gouraud
    // but Phong does not, a NaN opacity counts as opaque, and without a texture the other settings
    // give no flag at all.
    const Row rows[] = {
        {true, false, 1.0, "", 0},
        {true, false, 1.0, "Blinn", PF_Gouraud},
        {true, false, 1.0, "Phong", 0},
        {true, false, 0.5, "", PF_Translucent},
        {true, false, NAN, "", 0},
        {true, true, 1.0, "", PF_TwoSided},
        {true, true, 0.25, "Blinn", PF_TwoSided | PF_Translucent | PF_Gouraud},
        {false, true, 0.25, "Blinn", 0},
    };
    for (const Row& row : rows) {
        ImportedScene s = Quad();
        s.materials[0].twoSided = row.twoSided;
        s.materials[0].opacity = row.opacity;
        s.materials[0].shading = row.shading;
        if (!row.textured)
            s.materials[0].diffuseTexture.clear();
        const Mapped m = Map(s);
        ASSERT_EQ(m.result, 0);
        // The flags are worked out from the mapped object and material, so a row fails if either
        // the mapping loses a setting or the rule reads it wrongly.
        EXPECT_EQ(DerivePolyFlags(m.scene.objects[0], &m.scene.materials[0]), row.flags)
            << row.shading << " " << row.opacity << " " << row.twoSided;
    }
}

TEST(MapImportedScene, TextureFileNameDropsEitherFolderSeparator)
{
    // The cut is at the last separator of either kind. Looking for one kind alone would leave
    // b\c.png here, or b/c.png in the next line.
    EXPECT_EQ(TextureFileName("a/b\\c.png"), "c.png");
    EXPECT_EQ(TextureFileName("a\\b/c.png"), "c.png");
    EXPECT_EQ(TextureFileName("c.png"), "c.png");
}

TEST(MapImportedScene, ADroppedObjectIsNamedOnceWhateverItsMeshes)
{
    ImportedScene s = Quad();
    ImportedMesh lines;
    lines.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    lines.faceSizes = {2, 2};
    lines.positionIndices = {0, 1, 1, 2};
    ImportedMesh points = lines;
    points.faceSizes = {1, 1, 1};
    points.positionIndices = {0, 1, 2};
    ImportedMesh empty;
    // Index 0 is the only mesh with a real polygon; 1 holds two lines, 2 holds three single points
    // and 3 holds nothing at all.
    s.meshes = {s.meshes[0], lines, points, empty};
    ImportedNode wires{"Wires", -1, kIdentity, {1, 2}};
    ImportedNode floorAndDots{"FloorAndDots", -1, kIdentity, {0, 2}};
    // One of its meshes is empty and the other holds lines, so it is not reported as made of lines
    // or points only.
    ImportedNode hollow{"", -1, kIdentity, {3, 1}};
    s.nodes = {wires, floorAndDots, hollow};
    ASE scene;
    std::vector<TEXTURESIZE> sizes;
    std::string reason;
    std::vector<SkippedObject> skipped;
    ASSERT_EQ(MapImportedScene(s, {}, scene, sizes, reason, &skipped), 0) << reason;
    EXPECT_EQ(scene.objects.size(), 1u);
    // Two meshes from Wires, one from FloorAndDots and two from the unnamed node make 5, while the
    // skipped list has one entry per node.
    EXPECT_EQ(scene.skippedObjects, 5); // meshes, as an ASE scene counts its objects
    ASSERT_EQ(skipped.size(), 3u);
    EXPECT_EQ(skipped[0].name, "Wires");
    EXPECT_TRUE(skipped[0].linesOrPoints);
    EXPECT_FALSE(skipped[0].partly);
    EXPECT_EQ(skipped[1].name, "FloorAndDots");
    // Partly means that something of the node was kept: its quad is the one object in the scene.
    EXPECT_TRUE(skipped[1].partly);
    EXPECT_EQ(skipped[2].name, "");
    EXPECT_FALSE(skipped[2].linesOrPoints);
}

TEST(MapImportedScene, ANonFiniteCornerIsRefusedNamingItsObjectAndPolygon)
{
    struct Row {
        const char* what;
        // Tells where value goes: into the added texture coordinate, or else into the x of the
        // added position.
        bool uv;
        double value;
        Matrix4 place;
        const char* reason;
    };
    const double inf = std::numeric_limits<double>::infinity();
    Matrix4 huge = kIdentity;
    // All inputs are finite in this case, but 64 times 1e308 is beyond the largest double and
    // becomes infinite. The check must therefore look at placed positions. The quad itself
    // overflows, so polygon 1 is named and not the added polygon 2.
    huge[0] = 1e308;
    huge[5] = 1e308;
    huge[10] = 1e308;
    const Row rows[] = {
        {"inf position", false, inf, kIdentity,
         "object \"Floor\", polygon 2: a corner's position is not a finite number (infinite or not a number)"},
        {"nan position", false, std::nan(""), kIdentity,
         "object \"Floor\", polygon 2: a corner's position is not a finite number (infinite or not a number)"},
        {"nan texture coordinate", true, std::nan(""), kIdentity,
         "object \"Floor\", polygon 2: a corner's texture coordinate is not a finite number (infinite or not a "
         "number)"},
        {"placed beyond the largest number", false, 64, huge,
         "object \"Floor\", polygon 1: a corner's position is not a finite number (infinite or not a number)"},
        {"finite", false, 64, kIdentity, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ImportedScene s = Quad();
        ImportedMesh& mesh = s.meshes[0];
        mesh.positions.push_back({row.uv ? 8 : row.value, 0, 0});
        mesh.uvs.push_back({row.uv ? row.value : 0.5, 0, 0});
        mesh.faceSizes.push_back(3);
        // The added triangle shares corners 0 and 1 with the quad and takes its third from the new
        // entry, index 4 in both lists. Only polygon 2 uses the value under test.
        for (const int k : {0, 1, 4}) {
            mesh.positionIndices.push_back(k);
            mesh.uvIndices.push_back(k);
        }
        s.nodes[0].transform = row.place;
        const Mapped m = Map(s);
        // An empty reason in the table stands for a scene that is accepted.
        EXPECT_EQ(m.result, row.reason[0] == '\0' ? 0 : 1);
        EXPECT_EQ(m.reason, row.reason);
    }
}

// A node's name may hold any byte; the refusal stays one line.
TEST(MapImportedScene, ARefusalNamesAnObjectOnOneLine)
{
    ImportedScene s = Quad();
    s.nodes[0].name = "Floor\nEnd Brush";
    s.meshes[0].positions[2].y = std::nan("");
    const Mapped m = Map(s);
    EXPECT_EQ(m.result, 1);
    // The line break comes out as a backslash and an n, so the name cannot split the message.
    EXPECT_EQ(m.reason, "object \"Floor\\nEnd Brush\", polygon 1: a corner's position is not a finite number "
                        "(infinite or not a number)");
}

TEST(MapImportedScene, DeclaredAxesGiveTheEditorsAxesAndNeverMirror)
{
    struct Row {
        const char* what;
        DeclaredAxes declared;
        bool usable;
        std::array<int, 3> axes;
    };
    // In the usable rows the third entry is the up axis, the second is the front axis negated, and
    // the first completes a right-handed set. Entries count file axes from 1 and carry a sign: {1,
    // -3, 2} reads x, -z, y. The declared coordinate axis does not decide the result: flipping its
    // sign in the third row changes nothing.
    const Row rows[] = {
        {"Y up (Maya, Blender's FBX)", {true, 1, 1, 2, 1, 0, 1}, true, {1, -3, 2}},
        {"Z up (3ds Max)", {true, 2, 1, 1, -1, 0, 1}, true, {1, 2, 3}},
        {"Z up with a coordinate axis that would mirror", {true, 2, 1, 1, -1, 0, -1}, true, {1, 2, 3}},
        {"-Y up", {true, 1, -1, 2, 1, 0, 1}, true, {-1, -3, -2}},
        {"X up", {true, 0, 1, 2, 1, 1, 1}, true, {-2, -3, 1}},
        {"up and front the same axis", {true, 1, 1, 1, 1, 0, 1}, false, {}},
        {"an axis 3", {true, 3, 1, 2, 1, 0, 1}, false, {}},
        {"a sign 0", {true, 2, 0, 1, 1, 0, 1}, false, {}},
        {"nothing declared", {}, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::array<int, 3> axes{};
        ASSERT_EQ(EditorAxesOf(row.declared, axes), row.usable);
        if (row.usable) {
            EXPECT_EQ(axes, row.axes);
        }
    }
    // Every declaration a file can make: a proper rotation, never a mirror.
    for (int up = 0; up < 3; ++up)
        for (int front = 0; front < 3; ++front)
            for (const int upSign : {1, -1})
                for (const int frontSign : {1, -1}) {
                    std::array<int, 3> axes{};
                    if (!EditorAxesOf({true, up, upSign, front, frontSign, 0, 1}, axes)) {
                        // The only reason to refuse such a declaration is that up and front share
                        // an axis; any other refusal fails here.
                        EXPECT_EQ(up, front);
                        continue;
                    }
                    // The signed entries written out as a matrix: -3 in row 1 puts -1 in column 2.
                    // The determinant is 1 for a rotation, -1 for a mirror and 0 if two rows use
                    // the same axis.
                    int m[3][3] = {};
                    for (int r = 0; r < 3; ++r)
                        m[r][std::abs(axes[static_cast<std::size_t>(r)]) - 1] =
                            axes[static_cast<std::size_t>(r)] > 0 ? 1 : -1;
                    const int det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                                    m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                                    m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
                    EXPECT_EQ(det, 1) << up << upSign << front << frontSign;
                }
}

TEST(MapImportedScene, GivenAxesTakeEachCornerFromTheFilesAxis)
{
    ImportOptions options;
    options.axesGiven = true;
    // Corner 2 is (64, 0, -64), so -2 gives -0, -3 gives 64 and 1 gives 64.
    options.axes = {-2, -3, 1}; // X up
    const Mapped m = Map(Quad(), options);
    ASSERT_EQ(m.result, 0) << m.reason;
    ExpectPoint(m.scene.objects[0].mesh.vertices[2], -0.0, 64, 64);
}

TEST(MapImportedScene, APlaceholderTextureGivesWayToTheMaterialsNameOrPlainPolygons)
{
    struct Row {
        const char* material;
        const char* texture;
        bool textured;
        const char* bitmap;
        const char* note;
    };
    // The folder is removed before the name is judged, so models\$texture.png is a placeholder and
    // the note quotes it without the folder. The name must begin with $texture: my$texture.bmp is
    // kept as an ordinary file. Without a material name to fall back on, the polygons become
    // plain.
    const Row rows[] = {
        {"skin", "$texture_dummy.bmp", true, "skin",
         "material \"skin\": the importer's placeholder texture \"$texture_dummy.bmp\" is no texture of the file; "
         "the texture takes the material's name"},
        {"", "models\\$texture.png", false, "NO_BITMAP",
         "material \"\": the importer's placeholder texture \"$texture.png\" is no texture of the file; its polygons "
         "are plain"},
        {"brick", "brick.bmp", true, "brick.bmp", nullptr},
        {"odd", "my$texture.bmp", true, "my$texture.bmp", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.texture);
        ImportedScene s = Quad();
        s.materials[0].name = row.material;
        s.materials[0].diffuseTexture = row.texture;
        ASE scene;
        std::vector<TEXTURESIZE> sizes;
        std::string reason;
        std::vector<std::string> notes;
        ASSERT_EQ(MapImportedScene(s, {}, scene, sizes, reason, nullptr, &notes), 0) << reason;
        EXPECT_EQ(scene.materials[0].IsTextured(), row.textured);
        EXPECT_EQ(scene.materials[0].bitmap, row.bitmap);
        // The whole list is compared, so a null note means that nothing may be said.
        EXPECT_EQ(notes, row.note == nullptr ? std::vector<std::string>{} : std::vector<std::string>{row.note});
    }
}

// A polygon that crosses itself is cut as well as it can be, and said once
// per mesh; a simple one says nothing.
TEST(MapImportedScene, APolygonThatCrossesItselfIsSaid)
{
    for (const bool bowTie : {false, true}) {
        SCOPED_TRACE(bowTie);
        ImportedScene s = Quad();
        // The order 0, 2, 1, 3 makes both diagonals into edges, 0 to 2 and 1 to 3, which cross in
        // the middle of the square at (32, 32).
        if (bowTie)
            s.meshes[0].positionIndices = {0, 2, 1, 3};
        ASE scene;
        std::vector<TEXTURESIZE> sizes;
        std::string reason;
        std::vector<std::string> notes;
        ASSERT_EQ(MapImportedScene(s, {}, scene, sizes, reason, nullptr, &notes), 0) << reason;
        // Both shapes give two triangles, so the count alone cannot tell them apart; the note
        // does.
        EXPECT_EQ(scene.objects.at(0).mesh.numFaces, 2);
        EXPECT_EQ(notes, bowTie ? std::vector<std::string>{"object \"Floor\": 1 polygon crosses or touches itself; cut "
                                                           "as far as it allows, the rest as a fan, its triangles may "
                                                           "not cover it exactly"}
                                : std::vector<std::string>{});
    }
}
