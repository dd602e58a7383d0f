// The scene of one ASE file, stored exactly as the file gives it: no unit
// conversion, no coordinate change, and the node transform is kept beside the
// mesh, never applied to it.
#pragma once

#include "ase/Results.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TokenReader;
class TextPager;
struct ObjectThreads;

namespace ase_parse {
struct LenientNotes;
}

class ASE {
public:
    struct VECTOR3 {
        double x = 0, y = 0, z = 0;
    };

    struct COLOR {
        double r = 0, g = 0, b = 0;
    };

    // Results of a refused file (meanings in ase/Results.h); 0 is success
    // and has no name.
    enum ERRORCODE : int {
        NO_FACES = RESULT_OBJECT_WITHOUT_FACES,
        NO_VERTICES = RESULT_OBJECT_WITHOUT_VERTICES,
        NO_TEXTURE_FACES = RESULT_NO_TEXTURE_FACES,
        INVALID_MESH_NORMALS = RESULT_INVALID_MESH_NORMALS,
        INVALID_VERTEX_NORMALS = RESULT_INVALID_VERTEX_NORMALS,
        NO_PROPERTIES = RESULT_NO_PROPERTIES,
        NOT_ASE_FILE = RESULT_NOT_ASE_FILE,
    };

    // Where and why a refused load stopped, for its message. Filled only
    // when Load or Parse return non-zero.
    struct STOP {
        std::string reason;        // what is wrong and, where there is one, what to do
        std::size_t line = 0;      // from 1; 0 when no text was read
        int systemError = 0;       // errno of a file that could not be opened, else 0
        bool lenientReads = false; // a lenient load reads past it
    };

    // What a lenient load read beyond the faithful rules, and where.
    struct ACCOMMODATION {
        std::string text;     // what the file holds and what was made of it
        std::size_t line = 0; // from 1
    };

    // An object the reader dropped: its name and its result (NO_FACES or
    // NO_VERTICES).
    struct SKIPPED {
        std::string name;
        int error = 0;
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
        MESH_HAS_NORMALS = 0x4, // checked, not kept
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
        bool IsTextured() const { return (flags & (MAT_MAP_DIFFUSE | MAT_BITMAP)) == (MAT_MAP_DIFFUSE | MAT_BITMAP); }
    };

    struct MESH {
        double timeValue = 0;
        int numFaces = 0;
        int numVertices = 0;
        std::vector<VECTOR3> vertices;
        std::vector<int> faces;           // A, B, C of face i at 3i .. 3i+2
        std::vector<int> faceEdges;       // AB, BC, CA of face i at 3i .. 3i+2
        std::vector<int> faceMaterialIds; // one per face that has "*MESH_MTLID"
        std::vector<VECTOR3> textureVertices;
        std::vector<int> textureFaces; // three per face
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
    std::vector<SKIPPED> skipped; // one per skipped object, in file order
    STOP stop;
    std::vector<ACCOMMODATION> accommodations; // filled by a lenient load only

    // Sum of mesh.numFaces over all objects.
    int CountFaces() const;

    // Reads the file at path; 0 when the scene is ready for the writer.
    // lenient: as ParseLenient.
    int Load(const std::string& path, bool lenient = false);

    // Reads ASE text already in memory (the loader's core; fuzzers and tests
    // use it directly). Does not touch name. Any byte sequence gives a result.
    // The objects are read on threads for this machine, or as threads says.
    int Parse(TokenReader& in);
    int Parse(TokenReader& in, const ObjectThreads& threads);

    // Parse, and where the faithful rules refuse what exporters write, reads
    // it anyway, noting each accommodation: Unicode text with a byte-order
    // mark, faces without their AB: BC: CA: fields, and objects whose texture
    // coordinates have no usable material or texture vertex, which lose them
    // (written as objects without texture coordinates are). A text the
    // faithful rules take gives the same scene and no accommodation.
    int ParseLenient(std::string_view text, TextPager* pager = nullptr);
    int ParseLenient(std::string_view text, TextPager* pager, const ObjectThreads& threads);

    // The "*MATERIAL_LIST" block into materials: 0, or the load result.
    int ParseMaterialList(TokenReader& in);

    // Record parsers: true, or false with the code in the record's error
    // (nodeError and mesh.error for the two parts of an object).
    static bool ParseMaterial(TokenReader& in, MATERIAL& material);
    static bool ParseGeomObject(TokenReader& in, GEOMOBJECT& object);
    static bool ParseNodeTransform(TokenReader& in, GEOMOBJECT& object);
    static bool ParseMesh(TokenReader& in, MESH& mesh);
    // With notes, also notes what a lenient load needs (and reads faces as
    // they say); without, as above.
    static bool ParseGeomObject(TokenReader& in, GEOMOBJECT& object, ase_parse::LenientNotes* notes);
    static bool ParseMesh(TokenReader& in, MESH& mesh, ase_parse::LenientNotes* notes);

private:
    int ParseWith(TokenReader& in, ase_parse::LenientNotes* notes, const ObjectThreads& threads);
    int ParseObjects(TokenReader& in, const ase_parse::LenientNotes* notes, const ObjectThreads& threads,
                     std::string& owner);
    void Accommodate(GEOMOBJECT& object, int number, const ase_parse::LenientNotes& notes);
};
