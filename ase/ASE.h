// The scene of one ASE file, stored exactly as the file gives it: no unit
// conversion, no coordinate change, and the node transform is kept beside the
// mesh, never applied to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TokenReader;

class ASE {
public:
    struct VECTOR3 {
        double x = 0, y = 0, z = 0;
    };

    struct COLOR {
        double r = 0, g = 0, b = 0;
    };

    // Results of a refused file; 0 is success and has no name.
    enum ERRORCODE : int {
        NO_FACES = 1,
        NO_VERTICES = 2,
        NO_TEXTURE_FACES = 4,
        INVALID_MESH_NORMALS = 6,
        INVALID_VERTEX_NORMALS = 7,
        NO_PROPERTIES = 8,
        NOT_ASE_FILE = 11,
    };

    // Bits of MATERIAL::flags: set when the keyword was found, even if its
    // value then failed to read. Bits from MAT_MAP_DIFFUSE up are only ever
    // set together with it.
    enum : std::uint32_t {
        MAT_NAME = 0x1,
        MAT_AMBIENT = 0x2,
        MAT_DIFFUSE = 0x4,
        MAT_SPECULAR = 0x8,
        MAT_SHINE = 0x10,
        MAT_SHINESTRENGTH = 0x20,
        MAT_TRANSPARENCY = 0x40,
        MAT_WIRESIZE = 0x80,
        MAT_SHADING = 0x100,
        MAT_MAP_DIFFUSE = 0x200,
        MAT_MAP_NAME = 0x400,
        MAT_BITMAP = 0x800,
        MAT_MAP_AMOUNT = 0x1000,
        MAT_U_OFFSET = 0x2000,
        MAT_V_OFFSET = 0x4000,
        MAT_U_TILING = 0x8000,
        MAT_V_TILING = 0x10000,
        MAT_UVW_ANGLE = 0x20000,
        MAT_UVW_BLUR = 0x40000,
        MAT_UVW_BLUR_OFFSET = 0x80000,
    };

    // Bits of MESH::flags.
    enum : std::uint32_t {
        MESH_HAS_TIMEVALUE = 0x1,
        MESH_HAS_TVERTS = 0x2,
        MESH_HAS_NORMALS = 0x4,
    };

    struct MATERIAL {
        std::string name;
        COLOR ambient{0.2, 0.2, 0.2};
        COLOR diffuse{0.8, 0.8, 0.8};
        COLOR specular{0, 0, 0};
        double shine = 0;
        double shineStrength = 0;
        double transparency = 0;
        double wireSize = 1.0;
        std::string shading = "Flat";
        std::string mapName = "NO_MAP";
        std::string bitmap = "NO_BITMAP";
        double mapAmount = 1.0;
        double uOffset = 0;
        double vOffset = 0;
        double uTiling = 1.0;
        double vTiling = 1.0;
        double uvwAngle = 0;
        double uvwBlur = 1.0;
        double uvwBlurOffset = 0;
        int error = 0;
        std::uint32_t flags = 0;
        // Not read from ASE files: the importers of other formats set it.
        bool twoSided = false;

        // A diffuse map with a bitmap name: the one test the writer and the
        // Convert command use.
        bool IsTextured() const
        {
            return (flags & (MAT_MAP_DIFFUSE | MAT_BITMAP)) == (MAT_MAP_DIFFUSE | MAT_BITMAP);
        }
    };

    struct MESH {
        double timeValue = 0;
        int numFaces = 0;
        int numVertices = 0;
        std::vector<VECTOR3> vertices;
        std::vector<int> faces;          // A, B, C of face i at 3i .. 3i+2
        std::vector<int> faceEdges;      // AB, BC, CA of face i at 3i .. 3i+2
        std::vector<int> faceMaterialIds; // one per face that has "*MESH_MTLID"
        std::vector<VECTOR3> textureVertices;
        std::vector<int> textureFaces;   // three per face
        std::vector<VECTOR3> faceNormals;
        std::vector<VECTOR3> vertexNormals; // three per face
        bool motionBlur = false;
        bool castShadow = false;
        bool receiveShadow = false;
        int materialRef = -1;
        int error = 0;
        std::uint32_t flags = 0;
    };

    struct GEOMOBJECT {
        std::string name;
        VECTOR3 inheritPos{0, 0, 0};
        VECTOR3 inheritRot{0, 0, 0};
        VECTOR3 inheritScl{1, 1, 1};
        VECTOR3 tmRow0{0, 0, 0};
        VECTOR3 tmRow1{0, 0, 0};
        VECTOR3 tmRow2{0, 0, 0};
        VECTOR3 tmPos{0, 0, 0};
        VECTOR3 tmRotAxis{0, 0, 0};
        double tmRotAngle = 0;
        VECTOR3 tmScale{1, 1, 1};
        VECTOR3 tmScaleAxis{0, 0, 0};
        double tmScaleAxisAng = 0;
        int nodeError = 0;
        MESH mesh;
        int error = 0;
    };

    std::string name = "NO_NAME";
    COLOR background{0, 0, 0};
    COLOR ambient{0, 0, 0};
    std::vector<MATERIAL> materials;
    std::vector<GEOMOBJECT> objects;
    int skippedObjects = 0;

    // Sum of mesh.numFaces over all objects.
    int CountFaces() const;

    // Reads the file at path; 0 when the scene is ready for the writer.
    int Load(const std::string& path);

    // Reads ASE text already in memory (the loader's core; fuzzers and tests
    // use it directly). Does not touch name. Any byte sequence gives a result.
    int Parse(TokenReader& in);

    // The "*MATERIAL_LIST" block into materials: 0, or the load result.
    int ParseMaterialList(TokenReader& in);

    // Record parsers: true, or false with the code in the record's error
    // (nodeError and mesh.error for the two parts of an object).
    static bool ParseMaterial(TokenReader& in, MATERIAL& material);
    static bool ParseGeomObject(TokenReader& in, GEOMOBJECT& object);
    static bool ParseNodeTransform(TokenReader& in, GEOMOBJECT& object);
    static bool ParseMesh(TokenReader& in, MESH& mesh);
};
