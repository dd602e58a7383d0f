/*
 * Reads one *GEOMOBJECT from the token reader: first its name and transform, then its mesh, each
 * keyword searched for onward from where the last read ended. The keywords must therefore come in
 * the order the functions ask for them, and the counts read early (V, F, T) set how many records
 * the later loops demand and which code a failure gets. The helpers report failure by throwing;
 * ParseNodeTransform and ParseMesh catch it, store a code in the object and return false. A
 * LenientNotes pointer is handed down through the mesh read; null gives the strict read, otherwise
 * it can allow missing edge fields and collects what was odd.
 */
#include "ase/ASE.h"
#include "ase/ParseSupport.h"
#include "ase/TokenReader.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

using ase_parse::Fail;
using ase_parse::FailAt;
using ase_parse::FailMissing;
using ase_parse::Failure;
using ase_parse::LenientNotes;
using ase_parse::NextRecord;
using ase_parse::ReadVector;
using ase_parse::ReserveRecords;
using Keyword = TokenReader::Keyword;

namespace {

// One step of the transform: exactly one of the two member pointers is set, and ReadTransform
// tests vector to decide whether to read three numbers or one.
struct TransformField {
    std::string_view keyword;
    ASE::VECTOR3 ASE::GEOMOBJECT::*vector;
    double ASE::GEOMOBJECT::*real;
};

// In file order; a missing keyword gives minus its step number (the name is step 1).
const TransformField kTransform[] = {
    {"*INHERIT_POS", &ASE::GEOMOBJECT::inheritPos, nullptr},
    {"*INHERIT_ROT", &ASE::GEOMOBJECT::inheritRot, nullptr},
    {"*INHERIT_SCL", &ASE::GEOMOBJECT::inheritScl, nullptr},
    {"*TM_ROW0", &ASE::GEOMOBJECT::tmRow0, nullptr},
    {"*TM_ROW1", &ASE::GEOMOBJECT::tmRow1, nullptr},
    {"*TM_ROW2", &ASE::GEOMOBJECT::tmRow2, nullptr},
    {"*TM_POS", &ASE::GEOMOBJECT::tmPos, nullptr},
    {"*TM_ROTAXIS", &ASE::GEOMOBJECT::tmRotAxis, nullptr},
    {"*TM_ROTANGLE", nullptr, &ASE::GEOMOBJECT::tmRotAngle},
    {"*TM_SCALE", &ASE::GEOMOBJECT::tmScale, nullptr},
    {"*TM_SCALEAXIS", &ASE::GEOMOBJECT::tmScaleAxis, nullptr},
    {"*TM_SCALEAXISANG", nullptr, &ASE::GEOMOBJECT::tmScaleAxisAng},
};

// Fills the name and the twelve fields of kTransform. All are required, and the code tells which
// is missing: no *NODE_NAME gives -1, no *INHERIT_POS -2, no *TM_ROW0 -5, no *TM_SCALEAXISANG -13.
// Inserting or moving a table row shifts the codes of the rows after it.
void ReadTransform(TokenReader& in, ASE::GEOMOBJECT& object)
{
    // The next *GEOMOBJECT bounds each search, so a keyword this object lacks is not taken from
    // the object after it.
    const Keyword geom = in.Intern("*GEOMOBJECT");
    if (!in.FindKeywordBefore(in.Intern("*NODE_NAME"), geom))
        FailMissing(in, -1, "*NODE_NAME");
    in.ReadQuoted(object.name);
    int code = -2;
    for (const TransformField& field : kTransform) {
        if (!in.FindKeywordBefore(in.Intern(field.keyword), geom))
            FailMissing(in, code, field.keyword);
        if (field.vector)
            ReadVector(in, object.*field.vector);
        else
            in.ReadReal(object.*field.real);
        // Counts down once per field, found and read, so code stays in step with the table row.
        --code;
    }
}

// Reads a count in place: one that fails to read stays 0. A count of 0 or less
// ends the parse with zeroCode.
int ReadCount(TokenReader& in, const Keyword& keyword, const Keyword& geom, int& count, int missingCode, int zeroCode)
{
    // The two failures stay apart: an absent keyword gives missingCode, while a keyword with a
    // count of 0, below 0 or unreadable gives zeroCode.
    if (!in.FindKeywordBefore(keyword, geom))
        FailMissing(in, missingCode, keyword.text);
    in.ReadInt(count);
    if (count <= 0)
        Fail(zeroCode);
    return count;
}

// Reads exactly V numbered vertices. The codes run on from the -4 of a missing list: vertex 0
// fails with -5, and with V = 8 the last one, vertex 7, with -12.
void ReadVertices(TokenReader& in, ASE::MESH& mesh, const Keyword& geom, std::int64_t V)
{
    if (!in.FindKeywordBefore(in.Intern("*MESH_VERTEX_LIST"), geom))
        FailMissing(in, -4, "*MESH_VERTEX_LIST");
    const Keyword record = in.Intern("*MESH_VERTEX");
    ReserveRecords(mesh.vertices, V, 1, in, record);
    for (std::int64_t i = 0; i < V; ++i) {
        NextRecord(in, record, geom, i, -(5 + i), "vertex", V);
        ASE::VECTOR3 v;
        ReadVector(in, v);
        mesh.vertices.push_back(v);
    }
}

// The labels a face record that reads in order holds, and which of them the
// record at offset lacks ("AB:, BC:, CA:"); empty when it has all six.
std::string MissingFaceLabels(std::string_view text, std::size_t offset)
{
    static constexpr std::string_view kLabels[] = {"A:", "B:", "C:", "AB:", "BC:", "CA:"};
    bool seen[6] = {};
    // Starts behind the record's keyword and goes word by word until the next word that begins
    // with '*' or the end of the text. A label counts only as a whole word, so "A: 0 B: 1 C: 2
    // *MESH_MTLID 0" yields "AB:, BC:, CA:".
    for (std::size_t p = offset;;) {
        while (p < text.size() && IsAseSpace(text[p]))
            ++p;
        std::size_t e = p;
        while (e < text.size() && !IsAseSpace(text[e]))
            ++e;
        const std::string_view word = text.substr(p, e - p);
        if (word.empty() || word.front() == '*')
            break;
        for (int k = 0; k < 6; ++k)
            seen[k] = seen[k] || word == kLabels[k];
        p = e;
    }
    std::string missing;
    for (int k = 0; k < 6; ++k)
        if (!seen[k])
            missing += (missing.empty() ? "" : ", ") + std::string(kLabels[k]);
    return missing;
}

// A face that cannot be found is most often the fault of the face before it:
// a record without its six fields lends the next record's keyword as a label.
[[noreturn]] void FailFace(TokenReader& in, const Keyword& record, std::int64_t code, std::int64_t i, std::int64_t F,
                           std::size_t previousAt, bool found, std::size_t numberAt)
{
    // Face 0 has no record before it to blame, so it goes straight to the plain record failure, as
    // does a face whose predecessor has all six labels.
    if (i > 0) {
        const std::string missing = MissingFaceLabels(in.Text(), previousAt);
        // Listed in record order, so a list that begins with an edge label
        // lacks nothing else: those alone a lenient read can do without.
        const bool onlyEdges = missing.starts_with("AB:") || missing.starts_with("BC:") || missing.starts_with("CA:");
        if (onlyEdges) {
            // The code is the same as for any other failure at face i; only the message points
            // back to face i - 1 and names the lenient read as a way on.
            in.NoteStop("face " + std::to_string(i - 1),
                        "has no " + missing + " fields; add them, or read them as 1 with --lenient", previousAt);
            in.NoteLenientReads();
            ase_parse::Fail(code);
        }
        if (!missing.empty())
            FailAt(in, code, "face " + std::to_string(i - 1), "has no " + missing + " fields", previousAt);
    }
    ase_parse::FailRecord(in, code, "face", i, record, F, found, numberAt);
}

// A lenient read of a face's AB: BC: CA: fields: each by its label where it
// has one, 1 where it is absent; a word of another kind (or none) ends them.
// True when all three stood there.
bool ReadEdgesByLabel(TokenReader& in, int (&edge)[3])
{
    static constexpr std::string_view kLabels[] = {"AB:", "BC:", "CA:"};
    edge[0] = edge[1] = edge[2] = 1;
    bool seen[3] = {};
    int next = 0;
    for (int n = 0; n < 3; ++n) {
        // Marked before each word, because a word that is no edge field, such as *MESH_MTLID, must
        // be left for the caller's next search.
        const TokenReader::Mark mark = in.GetMark();
        std::string_view label;
        if (!in.ReadWord(label) || label.empty() || label.front() == '*' || label == "}" || label == "{") {
            in.SetMark(mark);
            break;
        }
        // A word that is none of the three labels takes the slot after the last one filled; a
        // known label picks its own. "AB: 1 CA: 0" fills slots 0 and 2, leaves BC: at 1 and
        // returns false.
        int slot = next;
        for (int k = 0; k < 3; ++k)
            if (label == kLabels[k])
                slot = k;
        // After CA: there is no next slot, so an unknown word here belongs to whatever follows the
        // edges and is put back.
        if (slot > 2) {
            in.SetMark(mark);
            break;
        }
        in.ReadInt(edge[slot]);
        seen[slot] = true;
        next = slot + 1;
    }
    return seen[0] && seen[1] && seen[2];
}

// The labels (A:, AB: ...) are never compared: the six numbers are taken in
// order whatever words stand before them.
void ReadFaces(TokenReader& in, ASE::MESH& mesh, const Keyword& geom, std::int64_t V, std::int64_t F,
               LenientNotes* notes)
{
    // Notes alone do not change how faces are read; readFaceLabels must be set as well.
    const bool byLabel = notes != nullptr && notes->readFaceLabels;
    if (!in.FindKeywordBefore(in.Intern("*MESH_FACE_LIST"), geom))
        FailMissing(in, -(6 + V), "*MESH_FACE_LIST");
    const Keyword record = in.Intern("*MESH_FACE");
    const Keyword materialId = in.Intern("*MESH_MTLID");
    ReserveRecords(mesh.faces, F, 3, in, record);
    ReserveRecords(mesh.faceEdges, F, 3, in, record);
    ReserveRecords(mesh.faceMaterialIds, F, 1, in, materialId);
    // Where the last accepted face's number begins, kept so that FailFace can inspect that record
    // when the next one fails.
    std::size_t previousAt = 0;
    for (std::int64_t i = 0; i < F; ++i) {
        // The face codes depend on V: with V = 8, face 0 gives -14, the same as a missing
        // *MESH_FACE_LIST, and face 3 gives -17.
        if (!in.FindKeywordBefore(record, geom))
            FailFace(in, record, -(6 + V + i), i, F, previousAt, false, 0);
        const std::size_t numberAt = in.Position();
        if (!ase_parse::ReadRecordNumber(in, i))
            FailFace(in, record, -(6 + V + i), i, F, previousAt, true, numberAt);
        previousAt = numberAt;
        char colon = 0;
        in.ReadChar(colon);
        int value[6] = {};
        // By label, only the three corners are taken here and the edges are left to
        // ReadEdgesByLabel. In the strict read a record without edges runs on: the fourth label
        // may be the next *MESH_FACE, and the search for that face then starts past it.
        for (int k = 0; k < (byLabel ? 3 : 6); ++k) {
            std::string_view label;
            in.ReadWord(label);
            in.ReadInt(value[k]);
        }
        if (byLabel) {
            int edge[3];
            // The count goes up for each face that lacks an edge field, but the offset is kept
            // only for the first.
            if (!ReadEdgesByLabel(in, edge) && notes->facesWithoutEdges++ == 0)
                notes->firstFaceWithoutEdgesAt = numberAt;
            std::copy(edge, edge + 3, value + 3);
        }
        // Corners and edge flags go to separate arrays, three per face in the same order, so face
        // i starts at 3 * i in both.
        mesh.faces.insert(mesh.faces.end(), value, value + 3);
        mesh.faceEdges.insert(mesh.faceEdges.end(), value + 3, value + 6);
        // Only on the rest of this face's record.
        if (in.FindKeywordBefore(materialId, record)) {
            int id = 0;
            in.ReadInt(id);
            // A face without *MESH_MTLID adds nothing, so this array can hold fewer than F
            // entries.
            mesh.faceMaterialIds.push_back(id);
        }
    }
}

void ReadTextureVertices(TokenReader& in, ASE::MESH& mesh, const Keyword& geom, std::int64_t F, std::int64_t T)
{
    // Shares its code with a missing *MESH_TFACELIST; only the message tells the two apart.
    if (!in.FindKeywordBefore(in.Intern("*MESH_TVERTLIST"), geom))
        FailAt(in, ASE::NO_TEXTURE_FACES, {},
               "announces " + std::to_string(T) + " texture vertices (*MESH_NUMTVERTEX) but has no *MESH_TVERTLIST");
    const Keyword record = in.Intern("*MESH_TVERT");
    ReserveRecords(mesh.textureVertices, T, 1, in, record);
    for (std::int64_t i = 0; i < T; ++i) {
        NextRecord(in, record, geom, i, -(6 + F + i), "texture vertex", T);
        ASE::VECTOR3 v;
        ReadVector(in, v);
        mesh.textureVertices.push_back(v);
    }
}

// Reads one texture face per mesh face, so the loop runs to F, while T serves the codes and the
// range check. With F = 12 and T = 4, texture face 0 fails with -22.
void ReadTextureFaces(TokenReader& in, ASE::MESH& mesh, const Keyword& geom, std::int64_t F, std::int64_t T,
                      LenientNotes* notes)
{
    if (!in.FindKeywordBefore(in.Intern("*MESH_TFACELIST"), geom))
        FailAt(in, ASE::NO_TEXTURE_FACES, {},
               "has texture vertices (*MESH_TVERTLIST) but no *MESH_TFACELIST for its faces");
    const Keyword record = in.Intern("*MESH_TFACE");
    ReserveRecords(mesh.textureFaces, F, 3, in, record);
    for (std::int64_t i = 0; i < F; ++i) {
        NextRecord(in, record, geom, i, -(6 + F + T + i), "texture face", F);
        int corner[3] = {};
        for (int& c : corner)
            in.ReadInt(c);
        mesh.textureFaces.insert(mesh.textureFaces.end(), corner, corner + 3);
        // A corner outside 0 to T - 1 does not stop the read and is stored as it is. Only the
        // first one is noted, which needs badTextureFace to be negative when the parse begins.
        if (notes != nullptr && notes->badTextureFace < 0)
            for (const int c : corner)
                if (notes->badTextureFace < 0 && (c < 0 || c >= T)) {
                    notes->badTextureFace = i;
                    notes->badTextureVertex = c;
                    notes->badTextureFaceAt = in.Position();
                }
    }
}

// Per face: its face normal, then three vertex normals before the next face
// normal. Read as the other records are, so every failure is the same, but
// not kept: the writer computes its own normal.
void ReadNormals(TokenReader& in, const Keyword& geom, std::int64_t F)
{
    const Keyword faceNormal = in.Intern("*MESH_FACENORMAL");
    const Keyword vertexNormal = in.Intern("*MESH_VERTEXNORMAL");
    for (std::int64_t i = 0; i < F; ++i) {
        NextRecord(in, faceNormal, geom, i, ASE::INVALID_MESH_NORMALS, "face normal", F);
        ASE::VECTOR3 n;
        ReadVector(in, n);
        for (int k = 0; k < 3; ++k) {
            // Bounded by the next face normal, so a face short of vertex normals fails here
            // instead of taking those of the face behind it; k is then the number it did have.
            if (!in.FindKeywordBefore(vertexNormal, faceNormal))
                FailAt(in, ASE::INVALID_VERTEX_NORMALS, "face normal " + std::to_string(i),
                       "has " + std::to_string(k) + " *MESH_VERTEXNORMAL records behind it, not 3");
            int vertex = 0; // not checked
            in.ReadInt(vertex);
            ReadVector(in, n);
        }
    }
}

// The three shadow and blur properties are required, in this order, and share one code; the
// message names the absent one. *MATERIAL_REF is optional, and materialRef stays -1 without it.
void ReadProperties(TokenReader& in, ASE::MESH& mesh, const Keyword& geom, LenientNotes* notes)
{
    static constexpr std::string_view kKeywords[] = {"*PROP_MOTIONBLUR", "*PROP_CASTSHADOW", "*PROP_RECVSHADOW"};
    bool* const fields[] = {&mesh.motionBlur, &mesh.castShadow, &mesh.receiveShadow};
    for (int k = 0; k < 3; ++k) {
        if (!in.FindKeywordBefore(in.Intern(kKeywords[k]), geom))
            FailMissing(in, ASE::NO_PROPERTIES, kKeywords[k]);
        int value = 0;
        in.ReadInt(value);
        *fields[k] = value != 0;
    }
    mesh.materialRef = -1;
    if (in.FindKeywordBefore(in.Intern("*MATERIAL_REF"), geom)) {
        if (notes != nullptr)
            notes->materialRefAt = in.Position();
        in.ReadInt(mesh.materialRef);
    }
}

// Optional parts set a flag when present; the rest throw when absent. This order is the order of
// the keywords in the file, so a step cannot be moved without changing which files parse.
void ReadMesh(TokenReader& in, ASE::MESH& mesh, LenientNotes* notes)
{
    const Keyword geom = in.Intern("*GEOMOBJECT");
    if (in.FindKeywordBefore(in.Intern("*TIMEVALUE"), geom)) {
        in.ReadReal(mesh.timeValue);
        // ParseMesh does not reset timeValue, so this flag is what tells whether the value came
        // from this mesh.
        mesh.flags |= ASE::MESH_HAS_TIMEVALUE;
    }
    // The counts are widened to 64 bits because the codes add them up: 6 + F + T + i can pass the
    // range of int when each count still fits.
    const std::int64_t V = ReadCount(in, in.Intern("*MESH_NUMVERTEX"), geom, mesh.numVertices, -2, ASE::NO_VERTICES);
    const std::int64_t F = ReadCount(in, in.Intern("*MESH_NUMFACES"), geom, mesh.numFaces, -3, ASE::NO_FACES);
    ReadVertices(in, mesh, geom, V);
    ReadFaces(in, mesh, geom, V, F, notes);
    // An absent, zero or negative count skips both texture lists, and neither is then required.
    int T = 0;
    if (in.FindKeywordBefore(in.Intern("*MESH_NUMTVERTEX"), geom))
        in.ReadInt(T);
    if (T >= 1) {
        mesh.flags |= ASE::MESH_HAS_TVERTS;
        ReadTextureVertices(in, mesh, geom, F, T);
        ReadTextureFaces(in, mesh, geom, F, T, notes);
    }
    if (in.FindKeywordBefore(in.Intern("*MESH_NORMALS"), geom)) {
        mesh.flags |= ASE::MESH_HAS_NORMALS;
        ReadNormals(in, geom, F);
    }
    ReadProperties(in, mesh, geom, notes);
}

} // namespace

// Turns a thrown failure into nodeError: the step's own code, or RESULT_FAILURE for another
// exception such as a failed allocation.
bool ASE::ParseNodeTransform(TokenReader& in, GEOMOBJECT& object)
{
    object.nodeError = 0;
    try {
        ReadTransform(in, object);
        return true;
    } catch (const Failure& failure) {
        object.nodeError = failure.code;
    } catch (const std::exception&) {
        object.nodeError = RESULT_FAILURE;
    }
    return false;
}

bool ASE::ParseMesh(TokenReader& in, MESH& mesh)
{
    // Null notes select the strict read: six face fields taken in order, and texture corners out
    // of range not noted.
    return ParseMesh(in, mesh, nullptr);
}

bool ASE::ParseMesh(TokenReader& in, MESH& mesh, LenientNotes* notes)
{
    mesh.error = 0;
    mesh.flags = 0;
    // Emptied first because the readers only append, so a MESH used again would otherwise keep its
    // old records. Nothing is emptied on failure: the records read before it remain, and only the
    // result tells that they are incomplete.
    for (auto* array : {&mesh.vertices, &mesh.textureVertices})
        array->clear();
    for (auto* array : {&mesh.faces, &mesh.faceEdges, &mesh.faceMaterialIds, &mesh.textureFaces})
        array->clear();
    try {
        ReadMesh(in, mesh, notes);
        return true;
    } catch (const Failure& failure) {
        mesh.error = failure.code;
    } catch (const std::exception&) {
        mesh.error = RESULT_FAILURE;
    }
    return false;
}

bool ASE::ParseGeomObject(TokenReader& in, GEOMOBJECT& object)
{
    return ParseGeomObject(in, object, nullptr);
}

// The mesh is read only after the transform succeeds, so a failed transform leaves object.mesh as
// it was. The two parts share some codes: -2 is a missing *INHERIT_POS or a missing
// *MESH_NUMVERTEX, and nodeError, which is 0 in the second case, tells which.
bool ASE::ParseGeomObject(TokenReader& in, GEOMOBJECT& object, LenientNotes* notes)
{
    object.error = 0;
    if (!ParseNodeTransform(in, object)) {
        object.error = object.nodeError;
        return false;
    }
    if (!ParseMesh(in, object.mesh, notes)) {
        object.error = object.mesh.error;
        return false;
    }
    return true;
}
