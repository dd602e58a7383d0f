// Objects read on several threads: the scene, the result, the refusal with
// its line, the skipped objects and the lenient notes are those of one thread.
#include "ase/ASE.h"
#include "ase/ObjectThreads.h"
#include "ase/ObjectsAhead.h"
#include "ase/TokenReader.h"

#include "AseTestSupport.h"
#include "support/SceneSummary.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using ase_test::Replaced;

// Threads, and the bytes of a worker's runs of objects: one object a run
// (0), a few, or all of a small scene.
constexpr ObjectThreads kThreadCounts[] = {{2, 0, 0}, {3, 0, 1500}, {8, 0, 0}, {40, 0, 0}, {4, 0, 1 << 20}};

// Object n: a strip of faces over faces + 2 vertices, with texture
// coordinates, normals and a material.
std::string Object(int n, int faces = 2)
{
    // The name goes into the node and again into its transform. Refusals and notes quote it, which
    // is how the tests tell one object from another.
    const std::string name = "Obj" + std::to_string(n);
    // Tests change an object by looking for exact pieces of this text, such as "*MESH_FACE 1:" or
    // a whole *MESH_VERTEXNORMAL line with its four leading blanks. A change to the spelling, the
    // blanks or the line breaks here therefore has to be carried over to them.
    std::string text = "*GEOMOBJECT {\n *NODE_NAME \"" + name + "\"\n *NODE_TM {\n  *NODE_NAME \"" + name +
                       "\"\n  *INHERIT_POS 0 0 0\n  *INHERIT_ROT 0 0 0\n  *INHERIT_SCL 0 0 0\n  *TM_ROW0 1 0 0\n"
                       "  *TM_ROW1 0 1 0\n  *TM_ROW2 0 0 1\n  *TM_ROW3 " +
                       std::to_string(n) + " 0 0\n  *TM_POS " + std::to_string(n) +
                       " 0 0\n  *TM_ROTAXIS 0 0 1\n  *TM_ROTANGLE 0.5\n  *TM_SCALE 1 1 1\n  *TM_SCALEAXIS 0 0 0\n"
                       "  *TM_SCALEAXISANG 0\n }\n *MESH {\n  *TIMEVALUE 0\n  *MESH_NUMVERTEX " +
                       std::to_string(faces + 2) + "\n  *MESH_NUMFACES " + std::to_string(faces) +
                       "\n  *MESH_VERTEX_LIST {\n";
    // Two vertices share an x and differ in y, which makes the strip. For n = 3 and two faces the
    // four vertices have x 3.5, 3.5, 4.5, 4.5 and y 0, 1, 0, 1.
    for (int v = 0; v < faces + 2; ++v)
        text += "   *MESH_VERTEX " + std::to_string(v) + " " + std::to_string(n + v / 2) + ".5 " +
                std::to_string(v % 2) + " 0.25\n";
    text += "  }\n  *MESH_FACE_LIST {\n";
    // Face f joins vertices f, f + 1 and f + 2, so the last face ends on vertex faces + 1, the
    // last there is. The material ids run 0, 1, 2 and start again; with two faces "*MESH_MTLID 1"
    // occurs once, in the last face, and tests use it to get at that face.
    for (int f = 0; f < faces; ++f)
        text += "   *MESH_FACE " + std::to_string(f) + ": A: " + std::to_string(f) + " B: " + std::to_string(f + 1) +
                " C: " + std::to_string(f + 2) + " AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID " +
                std::to_string(f % 3) + "\n";
    text += "  }\n  *MESH_NUMTVERTEX " + std::to_string(faces + 2) + "\n  *MESH_TVERTLIST {\n";
    // There are as many texture vertices as vertices, so the texture faces below can use the same
    // three numbers as the mesh faces.
    for (int v = 0; v < faces + 2; ++v)
        text +=
            "   *MESH_TVERT " + std::to_string(v) + " " + std::to_string(v % 2) + " " + std::to_string(v / 2) + " 0\n";
    text += "  }\n  *MESH_NUMTVFACES " + std::to_string(faces) + "\n  *MESH_TFACELIST {\n";
    for (int f = 0; f < faces; ++f)
        text += "   *MESH_TFACE " + std::to_string(f) + " " + std::to_string(f) + " " + std::to_string(f + 1) + " " +
                std::to_string(f + 2) + "\n";
    text += "  }\n  *MESH_NORMALS {\n";
    // A face normal is followed by the normals of its three corners, f to f + 2. With two faces
    // vertex 3 is a corner of face 1 alone, so removing its line takes away exactly one normal.
    for (int f = 0; f < faces; ++f) {
        text += "   *MESH_FACENORMAL " + std::to_string(f) + " 0 0 1\n";
        for (int k = 0; k < 3; ++k)
            text += "    *MESH_VERTEXNORMAL " + std::to_string(f + k) + " 0 0 1\n";
    }
    // Even objects refer to material 0 and odd ones to material 1. The line break behind the last
    // brace keeps the next *GEOMOBJECT a separate word; two tests cut it off to glue objects
    // together.
    text += "  }\n }\n *PROP_MOTIONBLUR 0\n *PROP_CASTSHADOW 1\n *PROP_RECVSHADOW 1\n *MATERIAL_REF " +
            std::to_string(n % 2) + "\n}\n";
    return text;
}

// The objects stay separate strings, numbered like their index, so that a test can change one of
// them before Scene joins the text.
std::vector<std::string> Objects(int count, int faces = 2)
{
    std::vector<std::string> objects;
    for (int n = 0; n < count; ++n)
        objects.push_back(Object(n, faces));
    return objects;
}

// Two materials, one plain and one with a bitmap, to match the references 0 and 1 that Object
// writes.
const std::string kMaterials = "*MATERIAL_LIST {\n *MATERIAL_COUNT 2\n"
                               " *MATERIAL 0 {\n  *MATERIAL_NAME \"Plain\"\n  *MATERIAL_DIFFUSE 0.5 0.5 0.5\n }\n"
                               " *MATERIAL 1 {\n  *MATERIAL_NAME \"Tiles\"\n  *MAP_DIFFUSE {\n   *MAP_NAME \"Map\"\n"
                               "   *BITMAP \"c:\\maps\\tiles.bmp\"\n  }\n }\n}\n";

// Nothing is put between the objects, so what an object ends with decides whether the next one
// begins a new word.
std::string Scene(const std::vector<std::string>& objects, const std::string& materials = kMaterials)
{
    std::string text = "*3DSMAX_ASCIIEXPORT 200\n*SCENE {\n *SCENE_BACKGROUND_STATIC 0.1 0.2 0.3\n}\n" + materials;
    for (const std::string& object : objects)
        text += object;
    return text;
}

// The summary of a read of a copy of text held in a buffer of exactly its
// size, so that the address sanitizer sees any read past its end.
std::string Read(const std::string& text, const ObjectThreads& how, bool lenient)
{
    const std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.data(), text.size());
    const std::string_view exact(copy.get(), text.size());
    ASE scene;
    int result = 0;
    // The lenient way takes the text itself and the faithful one a reader over it. Both get the
    // same thread settings, so one helper serves both comparisons.
    if (lenient) {
        result = scene.ParseLenient(exact, nullptr, how);
    } else {
        TokenReader in(exact);
        result = scene.Parse(in, how);
    }
    // The result code goes into the summary, so two reads that build equal scenes but return
    // different codes can be told apart.
    return scene_summary::Of(scene, result);
}

// One thread's summary, after checking that every other count gives it.
std::string ReadOnEveryCount(const std::string& text, bool lenient)
{
    // The yardstick for the other counts. It shows that the threads agree, not that the values are
    // right, so tests that know the right values check them separately.
    const std::string alone = Read(text, ObjectThreads{1, 0}, lenient);
    // The second number is 0 in all of these settings, so even a scene of a few lines is large
    // enough to be split.
    for (const ObjectThreads& threads : kThreadCounts) {
        SCOPED_TRACE(std::to_string(threads.threads) + " threads, runs of " + std::to_string(threads.runBytes));
        EXPECT_EQ(Read(text, threads, lenient), alone);
    }
    return alone;
}

std::size_t LineOf(const std::string& text, const std::string& marker)
{
    const std::size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// No result is expected of a fixture by itself, only the same one from each thread count, so a
// file added to the folder is covered without a change here.
TEST(ObjectThreads, EveryFixtureReadsAsOnOneThread)
{
    for (const auto& entry : std::filesystem::directory_iterator(std::string(PQ_TEST_DATA) + "/ase")) {
        // The notes that lie beside the fixtures are not scenes.
        if (entry.path().extension() == ".md")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string text = ase_test::ReadBytes(entry.path().string());
        ReadOnEveryCount(text, false);
        ReadOnEveryCount(text, true);
    }
}

// One change to a scene of forty objects and what has to come of it. Owner and marker may be empty
// but not null, because the loop looks at their first character.
struct SceneCase {
    const char* what;
    std::function<void(std::vector<std::string>&)> change;
    int result;
    const char* owner;  // named in the reason; empty: no refusal
    const char* marker; // the refusal's line holds it; empty: not checked here
    std::size_t objects;
    std::size_t skipped;
    const char* materials = nullptr; // the material list when not the usual one
};

TEST(ObjectThreads, ScenesReadAsOnOneThread)
{
    const SceneCase cases[] = {
        {"forty objects", [](std::vector<std::string>&) {}, 0, "", "", 40, 0},
        {"a misnumbered vertex early",
         [](std::vector<std::string>& o) { o[1] = Replaced(o[1], "*MESH_VERTEX 1 ", "*MESH_VERTEX 7 "); }, -6,
         "object \"Obj1\"", "*MESH_VERTEX 7 ", 1, 0},
        {"a missing property late",
         [](std::vector<std::string>& o) { o[38] = Replaced(o[38], "*PROP_CASTSHADOW", "*PROP_CASTSHADE"); },
         ASE::NO_PROPERTIES, "object \"Obj38\"", "", 38, 0},
        {"two refusals: the first in the file wins",
         [](std::vector<std::string>& o) {
             // Object 20 can be refused by one thread while another is still busy with object 3.
             // The code, the name and the count of 3 objects all have to come from object 3.
             o[3] = Replaced(o[3], "*MESH_TVERTLIST", "*MESH_TVERTS");
             o[20] = Replaced(o[20], "*MESH_FACE 1:", "*MESH_FACE 3:");
         },
         ASE::NO_TEXTURE_FACES, "object \"Obj3\"", "", 3, 0},
        {"a long object refused at its end before a short one refused at once",
         [](std::vector<std::string>& o) {
             // Object 2 has 3000 faces and fails in its last properties, while object 6 fails near
             // its beginning. A worker is thus likely to refuse object 6 first, and that refusal
             // must wait for what becomes of object 2.
             o[2] = Replaced(Object(2, 3000), "*PROP_RECVSHADOW", "*PROP_RECEIVESHADOW");
             o[6] = Replaced(o[6], "*INHERIT_POS", "*INHERIT_POSITION");
         },
         ASE::NO_PROPERTIES, "object \"Obj2\"", "", 2, 0},
        {"a vertex normal short",
         [](std::vector<std::string>& o) { o[12] = Replaced(o[12], "    *MESH_VERTEXNORMAL 3 0 0 1\n", ""); },
         ASE::INVALID_VERTEX_NORMALS, "object \"Obj12\"", "", 12, 0},
        {"a misnumbered face normal",
         [](std::vector<std::string>& o) { o[9] = Replaced(o[9], "*MESH_FACENORMAL 1 ", "*MESH_FACENORMAL 2 "); },
         ASE::INVALID_MESH_NORMALS, "object \"Obj9\"", "*MESH_FACENORMAL 2 ", 9, 0},
        {"a material missing, objects refused behind it",
         [](std::vector<std::string>& o) {
             // Both objects would be refused, but the list in front of them lacks its third
             // material. That refusal comes first in the file and wins, and no object is kept.
             o[0] = Replaced(o[0], "*MESH_VERTEX 0 ", "*MESH_VERTEX 5 ");
             o[1] = Replaced(o[1], "*MESH_VERTEX 0 ", "*MESH_VERTEX 5 ");
         },
         ASE::NOT_ASE_FILE, "material 2", "*MATERIAL_COUNT 3", 0, 0,
         "*MATERIAL_LIST {\n *MATERIAL_COUNT 3\n *MATERIAL 0 {\n }\n *MATERIAL 1 {\n }\n}\n"},
        {"objects without faces or vertices skipped before a refusal",
         [](std::vector<std::string>& o) {
             // Nine objects stand in front of the refused one. Two of them are skipped, so 7 are
             // kept, and the skipped ones are counted on their own.
             o[3] = Replaced(o[3], "*MESH_NUMFACES 2", "*MESH_NUMFACES 0");
             o[6] = Replaced(o[6], "*MESH_NUMVERTEX 4", "*MESH_NUMVERTEX 0");
             o[9] = Replaced(o[9], "*MESH_TFACE 1 ", "*MESH_TFACE 9 ");
         },
         -(6 + 2 + 4 + 1), "object \"Obj9\"", "*MESH_TFACE 9 ", 7, 2},
        // Its last face has no *MESH_MTLID, so the search for one takes the
        // next object's, and the rest of that object with it: the refusal a
        // thread finds there belongs to no object one thread reads.
        {"an object that reads on into the next one",
         [](std::vector<std::string>& o) {
             o[5] = Replaced(o[5], "*MESH_MTLID 1\n", "\n");
             // Puts a *MESH_MTLID in front of object 6's vertex and face lists, where the search
             // from object 5 meets it first. Object 5 then goes on from there and swallows the
             // rest, which leaves 39 of the 40 objects.
             o[6] = Replaced(o[6], "*MESH_NUMFACES 2", "*MESH_NUMFACES 2 *MESH_MTLID 2");
             // A worker that starts at object 6 refuses this vertex. The result must still be 0,
             // because the reading in file order has passed the place as part of object 5.
             o[6] = Replaced(o[6], "*MESH_VERTEX 1 ", "*MESH_VERTEX 9 ");
         },
         0, "", "", 39, 0},
        // "0*GEOMOBJECT" is one word, so no thread reads from it; the reader
        // that stops on its '*' does.
        {"an object glued to the number before it",
         [](std::vector<std::string>& o) {
             o[8] = Replaced(o[8], "*MATERIAL_REF 0\n}\n", "*MATERIAL_REF 0");
             // The refusal shows that the glued object was really read: the 2 in the expected code
             // is the number of the vertex changed here.
             o[9] = Replaced(o[9], "*MESH_VERTEX 2 ", "*MESH_VERTEX 4 ");
         },
         -(5 + 2), "object \"Obj9\"", "*MESH_VERTEX 4 ", 9, 0},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each row, so that no change carries over into the next.
        std::vector<std::string> objects = Objects(40);
        c.change(objects);
        const std::string text = c.materials != nullptr ? Scene(objects, c.materials) : Scene(objects);
        // Compares the thread counts with each other; the read below then holds one of them
        // against the values of the row.
        ReadOnEveryCount(text, false);
        ASE scene;
        TokenReader in(text);
        EXPECT_EQ(scene.Parse(in, ObjectThreads{4, 0, 0}), c.result);
        EXPECT_EQ(scene.objects.size(), c.objects);
        EXPECT_EQ(scene.skipped.size(), c.skipped);
        // An empty owner means that no refusal is expected, and the reason is then left unchecked.
        if (*c.owner != '\0') {
            EXPECT_NE(scene.stop.reason.find(c.owner), std::string::npos) << scene.stop.reason;
        }
        if (*c.marker != '\0') {
            // The line is worked out from the changed text itself, so it stays right when Object
            // or the material list gets longer.
            EXPECT_EQ(scene.stop.line, LineOf(text, c.marker));
        }
    }
}

TEST(ObjectThreads, LenientScenesReadAsOnOneThread)
{
    std::vector<std::string> objects = Objects(24);
    // Takes the tail off face 0 of both objects, the one that ends in material id 0; face 1 keeps
    // its own.
    for (const int k : {3, 17})
        objects[static_cast<std::size_t>(k)] =
            Replaced(objects[static_cast<std::size_t>(k)], "AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID 0", "");
    // Object 11 is odd and refers to material 1. Only materials 0 and 1 exist, so 7 points at
    // none.
    objects[11] = Replaced(objects[11], "*MATERIAL_REF 1", "*MATERIAL_REF 7");
    // The object has texture vertices 0 to 3, so 30 is out of range.
    objects[20] = Replaced(objects[20], "*MESH_TFACE 1 1 2 3", "*MESH_TFACE 1 1 2 30");
    const std::string text = Scene(objects);

    // The faithful read stops at object 3, the first of the four changed objects.
    const std::string faithful = ReadOnEveryCount(text, false);
    EXPECT_NE(faithful.find("object \"Obj3\""), std::string::npos) << faithful;

    const std::string lenient = ReadOnEveryCount(text, true);
    ASE scene;
    ASSERT_EQ(scene.ParseLenient(text, nullptr, ObjectThreads{4, 0, 0}), 0) << lenient;
    EXPECT_EQ(scene.objects.size(), 24u);
    // The loop below indexes four notes, so a different number has to end the test here.
    ASSERT_EQ(scene.accommodations.size(), 4u) << lenient;
    // The order of the file, whichever thread finishes first: the notes of one object may not
    // overtake those of an earlier one.
    const std::string notedIn[] = {"Obj3", "Obj11", "Obj17", "Obj20"};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NE(scene.accommodations[k].text.find(notedIn[k]), std::string::npos) << scene.accommodations[k].text;
}

// The caller takes each object from a worker exactly where its own reading
// arrives, and reads the others itself.
TEST(ObjectsAhead, HandsOverOnlyWhereTheCallerArrives)
{
    std::vector<std::string> objects = Objects(8);
    objects[2] = Replaced(objects[2], "*MESH_MTLID 1\n", "\n"); // reads on into object 3
    objects[3] = Replaced(objects[3], "*MESH_NUMFACES 2", "*MESH_NUMFACES 2 *MESH_MTLID 2");
    objects[5] = Replaced(objects[5], "*MATERIAL_REF 1\n}\n", "*MATERIAL_REF 1"); // object 6 glued to it
    const std::string text = Scene(objects);

    TokenReader in(text);
    // The keyword is interned in this reader and handed to Start along with it; the loop below
    // searches with the same one.
    const TokenReader::Keyword geom = in.Intern("*GEOMOBJECT");
    // One thread has nobody to read ahead for it, and Start gives null.
    EXPECT_EQ(ase_parse::ObjectsAhead::Start(in, geom, ObjectThreads{1, 0}, nullptr), nullptr);
    // The least size is one byte more than the text has, so it is not split even with four
    // threads. A caller has to be ready for null and read on its own.
    EXPECT_EQ(ase_parse::ObjectsAhead::Start(in, geom, ObjectThreads{4, text.size() + 1}, nullptr), nullptr);
    const std::unique_ptr<ase_parse::ObjectsAhead> ahead =
        ase_parse::ObjectsAhead::Start(in, geom, ObjectThreads{4, 0, 0}, nullptr);
    ASSERT_NE(ahead, nullptr);

    std::vector<std::string> names;
    std::vector<bool> handed;
    while (in.FindKeyword(geom)) {
        ase_parse::ObjectRead read;
        // The place right behind the *GEOMOBJECT keyword, where an object's own reading begins and
        // where Take is asked for it.
        const std::size_t start = in.Position();
        const bool taken = ahead->Take(in, read);
        if (!taken) {
            // A Take that hands nothing over must leave the reader where it was, because
            // ReadObject starts from that very place.
            EXPECT_EQ(in.Position(), start);
            read = ase_parse::ReadObject(in, nullptr);
        }
        EXPECT_TRUE(read.read) << read.object.name;
        names.push_back(read.object.name);
        handed.push_back(taken);
    }
    // Obj3 is missing because Obj2 has read on into it. The search that follows goes on behind
    // what Obj2 took and finds Obj4.
    EXPECT_EQ(names, (std::vector<std::string>{"Obj0", "Obj1", "Obj2", "Obj4", "Obj5", "Obj6", "Obj7"}));
    // Obj2 is handed over even though it runs into its neighbour, since a worker starting at the
    // same place reads the same. The one false is Obj6: its keyword is glued to the number before
    // it.
    EXPECT_EQ(handed, (std::vector<bool>{true, true, true, true, true, false, true}));
}

// A file large enough for the machine's own choice of threads, read through
// its mapping, whose pages are given back as the threads pass them.
TEST(ObjectThreads, LargeFileLoadsAsOnOneThread)
{
    std::vector<std::string> objects = Objects(24, 1500);
    // The last face of the last object gets the wrong number, so the refusal comes only after
    // nearly all of the file has been read, and 23 objects are kept.
    objects[23] = Replaced(objects[23], "*MESH_FACE 1499:", "*MESH_FACE 1498:");
    const std::string text = Scene(objects);
    // Below this size Load would use one thread and the comparison at the end would show nothing,
    // so the test stops if the scene is too small for this machine.
    ASSERT_GE(text.size(), ObjectThreads::ForThisMachine().minBytes);
    const TempDir dir;
    WriteBytes(dir / "large.ase", text);
    ASE loaded;
    const int result = loaded.Load(dir / "large.ase");
    // Load works from a path and Read from bare text, so the name is set back to the one a new
    // scene has; otherwise the summaries could differ by it.
    loaded.name = "NO_NAME";
    // Object 23 has 1500 faces and so 1502 vertices, and 1499 is the face that was renumbered.
    EXPECT_EQ(result, -(6 + 1502 + 1499));
    EXPECT_EQ(loaded.objects.size(), 23u);
    EXPECT_EQ(scene_summary::Of(loaded, result), Read(text, ObjectThreads{1, 0}, false));
}

} // namespace
