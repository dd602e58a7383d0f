/*
 * Feeds the parser small scene texts, made from one complete object by replacing a few words, and
 * checks the code it returns and the fields it fills. Whole scenes go through ParseExact with
 * kHeader in front, while one test calls ParseGeomObject directly to look at a record that failed.
 * A result of 0 covers an object that was read as well as one dropped for its vertex or face
 * count; other values tell where the parse stopped.
 */
#include "ase/ASE.h"
#include "ase/TokenReader.h"

#include "AseTestSupport.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

using ase_test::ParseExact;
using ase_test::Replaced;

// One object with every part: three vertices, two faces (the second one without
// a material id), texture vertices and faces, normals, properties.
const std::string kObject = R"(*GEOMOBJECT {
 *NODE_NAME "Tri"
 *NODE_TM {
  *NODE_NAME "Tri"
  *INHERIT_POS 0 1 0
  *INHERIT_ROT 1 0 0
  *INHERIT_SCL 1 1 0
  *TM_ROW0 1 0 0
  *TM_ROW1 0 1 0
  *TM_ROW2 0 0 1
  *TM_ROW3 9 9 9
  *TM_POS 1 2 3
  *TM_ROTAXIS 0 0 1
  *TM_ROTANGLE 0.5
  *TM_SCALE 2 2 2
  *TM_SCALEAXIS 0 1 0
  *TM_SCALEAXISANG 0.25
 }
 *MESH {
  *TIMEVALUE 160
  *MESH_NUMVERTEX 3
  *MESH_NUMFACES 2
  *MESH_VERTEX_LIST {
   *MESH_VERTEX 0 0.5 0 0
   *MESH_VERTEX 1 1 0 0
   *MESH_VERTEX 2 0 1 -2.5
  }
  *MESH_FACE_LIST {
   *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1
   *MESH_FACE 1: A: 2 B: 1 C: 0 AB: 0 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 4
  }
  *MESH_NUMTVERTEX 3
  *MESH_TVERTLIST {
   *MESH_TVERT 0 0 0 0
   *MESH_TVERT 1 1 0 0
   *MESH_TVERT 2 0 1 0.5
  }
  *MESH_NUMTVFACES 2
  *MESH_TFACELIST {
   *MESH_TFACE 0 0 1 2
   *MESH_TFACE 1 2 1 7
  }
  *MESH_NORMALS {
   *MESH_FACENORMAL 0 0 0 1
    *MESH_VERTEXNORMAL 0 0 0 1
    *MESH_VERTEXNORMAL 1 0 0 1
    *MESH_VERTEXNORMAL 2 0 0 1
   *MESH_FACENORMAL 1 0 0 -1
    *MESH_VERTEXNORMAL 2 0 0 -1
    *MESH_VERTEXNORMAL 1 0 0 -1
    *MESH_VERTEXNORMAL 0 0.5 0 -1
  }
 }
 *PROP_MOTIONBLUR 0
 *PROP_CASTSHADOW 1
 *PROP_RECVSHADOW 5
 *MATERIAL_REF 3
}
)";

const std::string kHeader = "*3DSMAX_ASCIIEXPORT 200\n";

// An empty check means that the result and the number of objects are tested and no fields.
struct ObjectCase {
    const char* what;
    std::string object;
    int result;
    std::function<void(const ASE&)> check;
};

TEST(GeomObjectParser, ResultsAndFields)
{
    // Replaced changes the first match alone, so the case without *NODE_NAME applies it twice: the
    // name stands in the object and again in its *NODE_TM. Keywords have to match as whole words,
    // which is why *TM_ROWTWO, *MESH_NORMALZ or a brace glued to *MESH_VERTEX_LIST count as
    // missing. The codes overlap: -2 is a missing *MESH_NUMVERTEX here and a missing *INHERIT_POS
    // in the next test, and -9 is a missing *MESH_FACE_LIST or a texture vertex out of order.
    const ObjectCase cases[] = {
        {"a complete object", kObject, 0,
         [](const ASE& s) {
             const ASE::GEOMOBJECT& o = s.objects.at(0);
             EXPECT_EQ(o.name, "Tri");
             EXPECT_EQ(o.inheritPos.y, 1.0);
             EXPECT_EQ(o.inheritScl.z, 0.0);
             // The text has *TM_ROW3 9 9 9 just before *TM_POS 1 2 3, so 3.0 shows that the
             // position is taken from *TM_POS.
             EXPECT_EQ(o.tmPos.z, 3.0);
             EXPECT_EQ(o.tmRotAngle, 0.5);
             EXPECT_EQ(o.tmScale.x, 2.0);
             EXPECT_EQ(o.tmScaleAxis.y, 1.0);
             EXPECT_EQ(o.tmScaleAxisAng, 0.25);
             const ASE::MESH& m = o.mesh;
             // The bits can be told apart by the cases below: without texture vertices the value
             // is 0x5, so 0x2 stands for them, and without normals it is 0x3, so 0x4 stands for
             // those. 0x1 is set in all of these cases.
             EXPECT_EQ(m.flags, 0x7u);
             EXPECT_EQ(m.timeValue, 160.0);
             EXPECT_EQ(m.numVertices, 3);
             EXPECT_EQ(m.numFaces, 2);
             ASSERT_EQ(m.vertices.size(), 3u);
             EXPECT_EQ(m.vertices[0].x, 0.5);
             EXPECT_EQ(m.vertices[2].z, -2.5);
             // Three indices per face in one flat list, so face n starts at 3 * n. faceEdges is
             // laid out the same way, in the order AB, BC, CA.
             EXPECT_EQ(m.faces, (std::vector<int>{0, 1, 2, 2, 1, 0}));
             EXPECT_EQ(m.faceEdges, (std::vector<int>{1, 1, 0, 0, 1, 1}));
             // An id is appended just for a face that carries one, so a position in this list is
             // not a face number: the 4 at index 0 belongs to face 1.
             EXPECT_EQ(m.faceMaterialIds, std::vector<int>{4}); // face 0 has none
             ASSERT_EQ(m.textureVertices.size(), 3u);
             EXPECT_EQ(m.textureVertices[2].z, 0.5);
             EXPECT_EQ(m.textureFaces, (std::vector<int>{0, 1, 2, 2, 1, 7})); // stored unchecked
             EXPECT_FALSE(m.motionBlur);
             EXPECT_TRUE(m.castShadow);
             EXPECT_TRUE(m.receiveShadow);
             EXPECT_EQ(m.materialRef, 3);
             EXPECT_EQ(s.CountFaces(), 2);
         }},
        {"no texture vertex count", Replaced(kObject, "*MESH_NUMTVERTEX 3", ""), 0,
         [](const ASE& s) {
             const ASE::MESH& m = s.objects.at(0).mesh;
             // Both texture lists are still in the text, but without the count ahead of them they
             // are passed over, and the normals behind them are still found.
             EXPECT_EQ(m.flags, 0x5u);
             EXPECT_TRUE(m.textureVertices.empty());
             EXPECT_TRUE(m.textureFaces.empty());
         }},
        {"texture vertex count 0 with a list behind it", Replaced(kObject, "*MESH_NUMTVERTEX 3", "*MESH_NUMTVERTEX 0"),
         0, [](const ASE& s) { EXPECT_TRUE(s.objects.at(0).mesh.textureVertices.empty()); }},
        // One texture vertex is enough for the flag and so for the textured
        // body, whose three equal coordinates then take its fallback.
        {"one texture vertex",
         Replaced(Replaced(kObject, "*MESH_NUMTVERTEX 3", "*MESH_NUMTVERTEX 1"), "*MESH_TFACE 0 0 1 2",
                  "*MESH_TFACE 0 0 0 0"),
         0,
         [](const ASE& s) {
             const ASE::MESH& m = s.objects.at(0).mesh;
             EXPECT_EQ(m.flags, 0x7u);
             // The count decides, not the list: the text still holds three texture vertices and
             // one is read.
             ASSERT_EQ(m.textureVertices.size(), 1u);
             EXPECT_EQ(m.textureFaces, (std::vector<int>{0, 0, 0, 2, 1, 7}));
         }},
        {"no normals", Replaced(kObject, "*MESH_NORMALS", "*MESH_NORMALZ"), 0,
         [](const ASE& s) { EXPECT_EQ(s.objects.at(0).mesh.flags, 0x3u); }},
        {"no material reference", Replaced(kObject, "*MATERIAL_REF 3", ""), 0,
         [](const ASE& s) { EXPECT_EQ(s.objects.at(0).mesh.materialRef, -1); }},
        {"a material reference that fails to read", Replaced(kObject, "*MATERIAL_REF 3", "*MATERIAL_REF x"), 0,
         [](const ASE& s) { EXPECT_EQ(s.objects.at(0).mesh.materialRef, -1); }},
        {"values that fail are stored as 0",
         Replaced(Replaced(Replaced(kObject, "*MESH_VERTEX 2 0 1 -2.5", "*MESH_VERTEX 2 7 x 5"), "A: 2 B: 1 C: 0",
                           "A: 2 B: y C: 9"),
                  "*PROP_CASTSHADOW 1", "*PROP_CASTSHADOW z"),
         0,
         [](const ASE& s) {
             const ASE::MESH& m = s.objects.at(0).mesh;
             EXPECT_EQ(m.vertices[2].x, 7.0);
             EXPECT_EQ(m.vertices[2].z, 0.0); // the failed state skipped it
             // Face 1 now reads "A: 2 B: y C: 9 AB: 0 BC: 1 CA: 1". A is stored as 2, y fails, and
             // the failed state turns C and the three edge values into 0 as well, whatever the
             // text says.
             EXPECT_EQ(m.faces, (std::vector<int>{0, 1, 2, 2, 0, 0}));
             EXPECT_EQ(m.faceEdges, (std::vector<int>{1, 1, 0, 0, 0, 0}));
             EXPECT_EQ(m.faceMaterialIds, std::vector<int>{4}); // the id search clears the state
             EXPECT_FALSE(m.castShadow);
         }},
        {"labels are never compared", Replaced(kObject, "A: 2 B: 1 C: 0 AB:", "x 2 y 1 z 0 w"), 0,
         [](const ASE& s) { EXPECT_EQ(s.objects.at(0).mesh.faces[3], 2); }},
        {"NODE_NAME missing", Replaced(Replaced(kObject, "*NODE_NAME", "*NAME"), "*NODE_NAME", "*NAME"), -1, {}},
        {"TM_ROW2 missing: not added", Replaced(kObject, "*TM_ROW2", "*TM_ROWTWO"), -7,
         [](const ASE& s) { EXPECT_TRUE(s.objects.empty()); }},
        {"transform keywords out of order",
         Replaced(Replaced(kObject, "*TM_POS 1 2 3", ""), "*TM_ROW0", "*TM_POS 1 2 3 *TM_ROW0"),
         -8,
         {}},
        {"NUMVERTEX missing", Replaced(kObject, "*MESH_NUMVERTEX 3", ""), -2, {}},
        {"NUMFACES missing", Replaced(kObject, "*MESH_NUMFACES 2", ""), -3, {}},
        {"VERTEX_LIST missing", Replaced(kObject, "*MESH_VERTEX_LIST {", "*MESH_VERTEX_LIST{"), -4, {}},
        {"vertex record 1 numbered 5", Replaced(kObject, "*MESH_VERTEX 1", "*MESH_VERTEX 5"), -6, {}},
        {"vertex record 0 number unreadable", Replaced(kObject, "*MESH_VERTEX 0", "*MESH_VERTEX x"), -5, {}},
        {"FACE_LIST missing", Replaced(kObject, "*MESH_FACE_LIST", "*MESH_FACES"), -9, {}},
        {"face record 1 missing", Replaced(kObject, "*MESH_FACE 1:", "*MESH_FACET 1:"), -10, {}},
        {"texture vertex 1 out of order", Replaced(kObject, "*MESH_TVERT 1", "*MESH_TVERT 2"), -9, {}},
        {"texture face 1 missing", Replaced(kObject, "*MESH_TFACE 1", "*MESH_TFACE_1"), -12, {}},
        {"texture vertex list missing", Replaced(kObject, "*MESH_TVERTLIST", "*MESH_TVERTS"), 4, {}},
        {"texture face list missing", Replaced(kObject, "*MESH_TFACELIST", "*MESH_TFACES"), 4, {}},
        {"face normal 1 before 0",
         Replaced(Replaced(kObject, "*MESH_FACENORMAL 0", "*MESH_FACENORMAL 1"), "*MESH_FACENORMAL 1 0 0 -1",
                  "*MESH_FACENORMAL 0 0 0 -1"),
         6,
         {}},
        {"two vertex normals behind a face normal", Replaced(kObject, "*MESH_VERTEXNORMAL 2 0 0 1", ""), 7, {}},
        {"face normal 1 missing", Replaced(kObject, "*MESH_FACENORMAL 1", "*MESH_FACENORMAL_1"), 6, {}},
        {"short normal records are read as far as they go",
         Replaced(Replaced(kObject, "*MESH_FACENORMAL 0 0 0 1", "*MESH_FACENORMAL 0 0"), "*MESH_VERTEXNORMAL 2 0 0 1",
                  "*MESH_VERTEXNORMAL 2"),
         0,
         {}},
        // The last number read ends inside the next word, and the search for
        // the next face normal starts there.
        {"a normal glued to the next face normal",
         Replaced(kObject, "0 1\n   *MESH_FACENORMAL 1", "0 1*MESH_FACENORMAL 1"),
         0,
         {}},
        {"MOTIONBLUR missing", Replaced(kObject, "*PROP_MOTIONBLUR 0", ""), 8, {}},
        {"CASTSHADOW missing", Replaced(kObject, "*PROP_CASTSHADOW 1", ""), 8, {}},
        {"a negative RECVSHADOW counts as true", Replaced(kObject, "*PROP_RECVSHADOW 5", "*PROP_RECVSHADOW -1"), 0,
         [](const ASE& s) { EXPECT_TRUE(s.objects.at(0).mesh.receiveShadow); }},
        {"RECVSHADOW missing", Replaced(kObject, "*PROP_RECVSHADOW 5", ""), 8, {}},
        {"no vertices: dropped", Replaced(kObject, "*MESH_NUMVERTEX 3", "*MESH_NUMVERTEX 0"), 0,
         [](const ASE& s) { EXPECT_EQ(s.skippedObjects, 1); }},
        {"no faces: dropped", Replaced(kObject, "*MESH_NUMFACES 2", "*MESH_NUMFACES 0"), 0,
         [](const ASE& s) { EXPECT_EQ(s.skippedObjects, 1); }},
        {"negative vertex count: dropped", Replaced(kObject, "*MESH_NUMVERTEX 3", "*MESH_NUMVERTEX -3"), 0,
         [](const ASE& s) { EXPECT_EQ(s.skippedObjects, 1); }},
        {"negative face count: dropped", Replaced(kObject, "*MESH_NUMFACES 2", "*MESH_NUMFACES -1"), 0,
         [](const ASE& s) {
             EXPECT_EQ(s.skippedObjects, 1);
             EXPECT_EQ(s.CountFaces(), 0);
         }},
        {"a vertex count that fails to read stays 0", Replaced(kObject, "*MESH_NUMVERTEX 3", "*MESH_NUMVERTEX ?"), 0,
         [](const ASE& s) { EXPECT_EQ(s.skippedObjects, 1); }},
    };
    for (const ObjectCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASE scene;
        EXPECT_EQ(ParseExact(kHeader + c.object, scene), c.result);
        // A failed object and a dropped one both stay out of the list, so one object is expected
        // just for a result of 0 with nothing skipped.
        EXPECT_EQ(scene.objects.size(), c.result == 0 && scene.skippedObjects == 0 ? 1u : 0u);
        if (c.check)
            c.check(scene);
    }
}

TEST(GeomObjectParser, EveryMissingTransformKeywordGivesItsStep)
{
    // Kept in the order in which the parser asks for them, because the position gives the code:
    // *TM_POS is the eighth, so its absence returns -8. *TM_ROW3 has no step of its own, as
    // *TM_ROW2 is 7 and *TM_POS follows with 8.
    const char* keywords[] = {"*NODE_NAME", "*INHERIT_POS",  "*INHERIT_ROT",    "*INHERIT_SCL", "*TM_ROW0",
                              "*TM_ROW1",   "*TM_ROW2",      "*TM_POS",         "*TM_ROTAXIS",  "*TM_ROTANGLE",
                              "*TM_SCALE",  "*TM_SCALEAXIS", "*TM_SCALEAXISANG"};
    for (int step = 1; step <= 13; ++step) {
        std::string object = kObject;
        // Rename every occurrence (the name appears twice) as a whole word.
        const std::string word = std::string(keywords[step - 1]) + " ";
        // The space at the end of word keeps *TM_SCALE from also hitting *TM_SCALEAXIS and
        // *TM_SCALEAXISANG, which would still be there to find in their own steps. The loop ends
        // because the replacement does not contain the word.
        for (std::size_t at; (at = object.find(word)) != std::string::npos;)
            object.replace(at, word.size(), "*GONE ");
        ASE scene;
        EXPECT_EQ(ParseExact(kHeader + object, scene), -step) << keywords[step - 1];
    }
}

TEST(GeomObjectParser, FailedRecordKeepsWhatWasReadAndReservesOnlyWhatTheTextHolds)
{
    // Two billion vertices announced in a short text: the record stops at the
    // fourth vertex, and its array never asked for more than three.
    const std::string text = Replaced(kObject, "*MESH_NUMVERTEX 3", "*MESH_NUMVERTEX 2147483647");
    TokenReader in(text);
    // The object is parsed directly because a failed one is not added to the scene, where its
    // fields could be looked at. FindKeyword brings the reader to the point where ParseGeomObject
    // takes over.
    ASSERT_TRUE(in.FindKeyword("*GEOMOBJECT"));
    ASE::GEOMOBJECT object;
    EXPECT_FALSE(ASE::ParseGeomObject(in, object));
    // -8 is -5 less 3, the index of the fourth vertex, in line with the -5 and -6 that the table
    // expects for records 0 and 1. The object reports the same code as its mesh, and nodeError at
    // 0 tells this -8 from the one for a missing *TM_POS.
    EXPECT_EQ(object.error, -8);
    EXPECT_EQ(object.mesh.error, -8);
    EXPECT_EQ(object.nodeError, 0);
    EXPECT_EQ(object.name, "Tri");
    EXPECT_EQ(object.mesh.vertices.size(), 3u);
    // An array that doubled as it grew would end with room for 4, so this bound also rules out
    // growing record by record in that way.
    EXPECT_LE(object.mesh.vertices.capacity(), 3u);
}

TEST(GeomObjectParser, ObjectsThatFollowEachOther)
{
    // The count of 0 drops the object although its face records are still in the text, and the
    // parse has to get past them to the next object.
    const std::string noFaces = Replaced(kObject, "*MESH_NUMFACES 2", "*MESH_NUMFACES 0");
    const std::string noBlur = Replaced(kObject, "*PROP_MOTIONBLUR 0", "");
    // A camera has a *NODE_NAME too, but it must count neither as an object nor as a skipped one.
    const std::string camera = "*CAMERAOBJECT { *NODE_NAME \"Cam\" *CAMERA_TYPE Target }\n";
    ASE scene;
    EXPECT_EQ(ParseExact(kHeader + noFaces + camera + kObject + camera, scene), 0);
    EXPECT_EQ(scene.objects.size(), 1u);
    EXPECT_EQ(scene.skippedObjects, 1);
    ASE second;
    // The 8 comes from the second object's missing *PROP_MOTIONBLUR. A result other than 0 can
    // thus leave a scene that is partly filled.
    EXPECT_EQ(ParseExact(kHeader + kObject + noBlur, second), 8);
    EXPECT_EQ(second.objects.size(), 1u); // the first one is already appended
}

} // namespace
