/*
 * Checks the faithful loader: reading files from disk, the contents of real scenes, the order of
 * top-level sections, and survival of damaged input. Tests about files go through Load, which also
 * sets the scene's name, while tests about text alone use ParseExact. Most cases sit in tables
 * that pair an input with its result code and an optional check of the loaded scene. Those checks
 * index into the scene's lists, so the sizes have to be right before they run.
 */
#include "ase/ASE.h"

#include "AseTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

using ase_test::DataPath;
using ase_test::ParseExact;
using ase_test::ReadBytes;

// Writes the given bytes to a randomly named file in the temporary directory and removes it when
// the object goes out of scope, so it must outlive each Load of its path.
class TempFile {
public:
    explicit TempFile(const std::string& name, const std::string& bytes)
        : m_path(std::filesystem::temp_directory_path() /
                 ("pq_loader_" + std::to_string(std::random_device{}()) + "_" + name))
    {
        // The unnamed stream closes at the end of this statement, so the bytes are on disk before
        // a test loads them. Binary mode keeps "\r\n" and NUL as given on every platform.
        std::ofstream(m_path, std::ios::binary) << bytes;
    }
    ~TempFile() { std::filesystem::remove(m_path); }
    std::string Path() const { return m_path.string(); }
    // Includes the random prefix, as the scene's name is compared with the complete file name.
    std::string Name() const { return m_path.filename().string(); }

private:
    std::filesystem::path m_path;
};

TEST(Loader, FilesThatCannotBeReadGiveOne)
{
    for (const std::string& path : {std::string(), DataPath("NoSuchFile.ase"), DataPath("")}) {
        SCOPED_TRACE(path);
        ASE scene;
        EXPECT_EQ(scene.Load(path), 1);
        // A file that could not be read must not lend its name to the scene.
        EXPECT_EQ(scene.name, "NO_NAME");
    }
}

#ifdef __linux__
TEST(Loader, FileLongerThanItsReportedSizeIsReadWhole)
{
    // Reports size 0: the buffer grows while reading. Not an ASE file, but read.
    ASE scene;
    // NOT_ASE_FILE instead of 1 shows that the contents were reached and judged, although procfs
    // reports a size of 0.
    EXPECT_EQ(scene.Load("/proc/self/status"), ASE::NOT_ASE_FILE);
    EXPECT_EQ(scene.name, "status");
}
#endif

TEST(Loader, NameAndBytesComeFromTheFile)
{
    // Whitespace before the header is allowed, and the header alone is a complete, empty scene.
    const TempFile only("only.ase", "\r\n  *3DSMAX_ASCIIEXPORT\r\n");
    ASE scene;
    EXPECT_EQ(scene.Load(only.Path()), 0);
    EXPECT_EQ(scene.name, only.Name());
    EXPECT_TRUE(scene.materials.empty());
    EXPECT_TRUE(scene.objects.empty());

    // Read as bytes: a NUL is an ordinary character of a name.
    const std::string bytes = "*3DSMAX_ASCIIEXPORT\n*MATERIAL_LIST { *MATERIAL_COUNT 1\n*MATERIAL 0 {\n"
                              "*MATERIAL_NAME \"" +
                              std::string("a\0b", 3) + "\" } }\n";
    // The name was built with an explicit length of 3, since a plain C string would end at the NUL
    // and hide the case.
    const TempFile nul("nul.ase", bytes);
    ASE withNul;
    EXPECT_EQ(withNul.Load(nul.Path()), 0);
    ASSERT_EQ(withNul.materials.size(), 1u);
    EXPECT_EQ(withNul.materials[0].name, std::string("a\0b", 3));
}

// The sizes and the face total describe the whole scene after the load, also after a failed one.
// An empty check means there is nothing further to look at.
struct FixtureCase {
    const char* file;
    int result;
    std::size_t materials;
    std::size_t objects;
    int faces;
    std::function<void(const ASE&)> check;
};

TEST(Loader, RealFilesLoadWithTheResultsTheirContentsCallFor)
{
    const FixtureCase cases[] = {
        {"ThreeCubesGreen.ASE", 0, 3, 3, 36,
         [](const ASE& s) {
             for (int k = 0; k < 3; ++k) {
                 const ASE::MESH& m = s.objects[static_cast<std::size_t>(k)].mesh;
                 // Each cube uses its own material, so a reference carried over from the previous
                 // object would show here.
                 EXPECT_EQ(m.materialRef, k);
                 EXPECT_EQ(m.vertices.size(), 8u);
                 EXPECT_EQ(m.faceMaterialIds.size(), 12u);
                 EXPECT_EQ(m.flags & ASE::MESH_HAS_TVERTS, 0u);
             }
             EXPECT_EQ(s.materials[0].name, "02 - Default");
             EXPECT_FALSE(s.materials[2].IsTextured());
         }},
        {"RotatingCube.ASE", 0, 0, 1, 12,
         [](const ASE& s) {
             const ASE::MESH& m = s.objects[0].mesh;
             EXPECT_EQ(m.flags, 0x7u);
             EXPECT_EQ(m.textureVertices.size(), 12u);
             // Three indices for each of the 12 faces.
             EXPECT_EQ(m.textureFaces.size(), 36u);
             // -1 stands for an object without *MATERIAL_REF. The load accepts it even though the
             // object has texture coordinates.
             EXPECT_EQ(m.materialRef, -1);
         }},
        {"UVTransform_Normal.ASE", 0, 1, 1, 32,
         [](const ASE& s) {
             const ASE::MATERIAL& m = s.materials[0];
             EXPECT_TRUE(m.IsTextured());
             EXPECT_EQ(m.bitmap, "UVTransformTestImg.png");
             EXPECT_EQ(m.mapName, "Map #1");
             EXPECT_EQ(m.shading, "Blinn");
             EXPECT_EQ(m.uTiling, 1.0);
             EXPECT_EQ(s.objects[0].mesh.vertices.size(), 25u);
             EXPECT_EQ(s.objects[0].mesh.textureVertices.size(), 35u);
             EXPECT_EQ(s.objects[0].name, "Plane01");
         }},
        {"UVTransform_ScaleUV2x_Rotate45.ASE", 0, 1, 1, 32,
         [](const ASE& s) {
             EXPECT_EQ(s.materials[0].uTiling, 2.0);
             EXPECT_EQ(s.materials[0].vTiling, 2.0);
             // Exact equality holds only if the text is converted in double precision; a value
             // that had passed through float would differ from 0.7854.
             EXPECT_EQ(s.materials[0].uvwAngle, 0.7854);
         }},
        {"anim.ASE", 0, 0, 2, 24, [](const ASE& s) { EXPECT_EQ(s.objects[1].name, "Box02"); }},
        {"CameraRollAnim.ase", 0, 0, 1, 12, {}},
        // The node transform lacks "*INHERIT_POS" and everything after it.
        {"InvalidUVIndex.ase", -2, 0, 0, 0, {}},
        // A byte-order mark and two bytes per character: not the header word.
        {"ThreeCubesGreen_UTF16LE.ASE", ASE::NOT_ASE_FILE, 0, 0, 0, {}},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        ASE scene;
        EXPECT_EQ(scene.Load(DataPath(c.file)), c.result);
        EXPECT_EQ(scene.name, c.file);
        EXPECT_EQ(scene.materials.size(), c.materials);
        EXPECT_EQ(scene.objects.size(), c.objects);
        EXPECT_EQ(scene.CountFaces(), c.faces);
        EXPECT_EQ(scene.skippedObjects, 0);
        // The checks index objects and materials, so they are skipped once an expectation has
        // failed. HasFailure covers the whole test, so a failure in one file also skips the checks
        // of the files after it.
        if (c.check && !HasFailure())
            c.check(scene);
    }
}

struct SceneCase {
    const char* what;
    std::string text;
    int result;
    std::function<void(const ASE&)> check;
};

TEST(Loader, TopLevelOrder)
{
    // The quoted name contains "*GEOMOBJECT". If the reader took it for a section start, the
    // material would not come out as the one complete entry the case expects.
    const std::string objectWithKeywordName = "*3DSMAX_ASCIIEXPORT\n*MATERIAL_LIST { *MATERIAL_COUNT 1 *MATERIAL 0 {\n"
                                              "*MATERIAL_NAME \"odd *GEOMOBJECT name\" } }\n";
    // Sections are looked for going forward: background, then ambient, then the material list. One
    // that stands before its turn is passed over, its values stay 0 and the load still succeeds.
    // The very long words and the 400-digit count show that neither word length nor an overflowing
    // number makes the load fail.
    const SceneCase cases[] = {
        {"colours before the material list",
         "*3DSMAX_ASCIIEXPORT\n*SCENE { *SCENE_BACKGROUND_STATIC 0.1 0.2 0.3\n"
         "*SCENE_AMBIENT_STATIC 0.4 0.5 0.6 }\n*MATERIAL_LIST { *MATERIAL_COUNT 0 }",
         0,
         [](const ASE& s) {
             EXPECT_EQ(s.background.g, 0.2);
             EXPECT_EQ(s.ambient.b, 0.6);
         }},
        {"ambient before background is not read",
         "*3DSMAX_ASCIIEXPORT *SCENE_AMBIENT_STATIC 0.4 0.5 0.6 *SCENE_BACKGROUND_STATIC 0.1 0.2 0.3", 0,
         [](const ASE& s) {
             // The search for the background has already moved past the ambient colour, which
             // therefore keeps its default.
             EXPECT_EQ(s.background.r, 0.1);
             EXPECT_EQ(s.ambient.r, 0.0);
         }},
        {"background behind the material list is not read",
         "*3DSMAX_ASCIIEXPORT *MATERIAL_LIST { } *SCENE_BACKGROUND_STATIC 0.1 0.2 0.3", 0,
         [](const ASE& s) { EXPECT_EQ(s.background.r, 0.0); }},
        {"lower-case header", "*3dsmax_asciiexport", ASE::NOT_ASE_FILE, {}},
        {"a word before the header", "x *3DSMAX_ASCIIEXPORT", ASE::NOT_ASE_FILE, {}},
        {"a header glued to more", "*3DSMAX_ASCIIEXPORT200", ASE::NOT_ASE_FILE, {}},
        {"a byte-order mark", "\xEF\xBB\xBF*3DSMAX_ASCIIEXPORT", ASE::NOT_ASE_FILE, {}},
        {"empty", "", ASE::NOT_ASE_FILE, {}},
        {"only whitespace", " \r\n\t", ASE::NOT_ASE_FILE, {}},
        {"a header word of 10 MB", "*3DSMAX_ASCIIEXPORT" + std::string(10'000'000, 'X'), ASE::NOT_ASE_FILE, {}},
        {"a quoted name holding a keyword is a word like any other",
         objectWithKeywordName + "*GEOMOBJECT { *NODE_NAME \"g\" }", -1,
         [](const ASE& s) { EXPECT_EQ(s.materials.size(), 1u); }},
        {"other words of 10 MB are passed over",
         "*3DSMAX_ASCIIEXPORT *" + std::string(10'000'000, '*') + " *MATERIAL_LIST { *MATERIAL_COUNT 1 " +
             std::string(10'000'000, 'Y') + " *MATERIAL 0 { } }",
         0, [](const ASE& s) { EXPECT_EQ(s.materials.size(), 1u); }},
        {"a count of 400 digits fails to read and stays 0",
         "*3DSMAX_ASCIIEXPORT *MATERIAL_LIST { *MATERIAL_COUNT " + std::string(400, '9') + " *MATERIAL 0 { } }", 0,
         [](const ASE& s) { EXPECT_TRUE(s.materials.empty()); }},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASE scene;
        EXPECT_EQ(ParseExact(c.text, scene), c.result);
        // Cases that expect only a result code leave the function empty, and calling an empty
        // std::function would throw.
        if (c.check)
            c.check(scene);
    }
}

// Each field is given a value other than its default first, so that one left over from an earlier
// parse would be noticed. The name is kept because Load takes it from the path, and the text has
// none to offer.
TEST(Loader, ParseStartsFromAnEmptySceneButKeepsTheName)
{
    ASE scene;
    scene.name = "kept";
    scene.materials.resize(2);
    scene.objects.resize(1);
    scene.skippedObjects = 4;
    scene.background.r = 1;
    EXPECT_EQ(ParseExact("*3DSMAX_ASCIIEXPORT", scene), 0);
    EXPECT_EQ(scene.name, "kept");
    EXPECT_TRUE(scene.materials.empty());
    EXPECT_TRUE(scene.objects.empty());
    EXPECT_EQ(scene.skippedObjects, 0);
    EXPECT_EQ(scene.background.r, 0.0);
}

// Bytes overwritten, words glued and keywords, quotes and huge numbers pasted
// anywhere. It checks only that the reader survives them: its worth is under
// the sanitizers, which see any read outside the text.
TEST(Loader, DamagedFilesNeverCrashTheReader)
{
    // Keywords that open sections out of place, counts at the limit of int or below zero,
    // unbalanced quotes and braces, and numbers too large for their type. The NUL needs the count
    // constructor, as a literal "\0" would give an empty string.
    const std::string pieces[] = {"*GEOMOBJECT",
                                  "*MATERIAL",
                                  "*MESH_FACE",
                                  "*MESH_NUMFACES 2147483647",
                                  "*MESH_NUMVERTEX -5",
                                  "\"",
                                  "\"\"",
                                  std::string(1, '\0'),
                                  " ",
                                  "*",
                                  std::string(300, '9'),
                                  "1e999",
                                  "*MATERIAL_COUNT 2147483647",
                                  ":",
                                  "{"};
    // A fixed seed makes each run produce the same edits, so the file and round in a failure
    // message are enough to repeat it.
    std::mt19937 rng(99);
    int nonZero = 0;
    for (const char* file : {"ThreeCubesGreen.ASE", "UVTransform_Normal.ASE", "RotatingCube.ASE"}) {
        const std::string original = ReadBytes(DataPath(file));
        for (int round = 0; round < 300; ++round) {
            std::string text = original;
            // One to four edits, each applied to the result of the one before.
            for (int edit = 0, edits = 1 + static_cast<int>(rng() % 4); edit < edits; ++edit) {
                // Overwriting keeps the length and inserting adds to it, so the text never shrinks
                // and the modulus stays above zero for a fixture that has contents.
                const std::size_t at = rng() % text.size();
                if (rng() % 2)
                    text[at] = static_cast<char>(rng() % 256);
                else
                    text.insert(at, pieces[rng() % std::size(pieces)]);
            }
            ASE scene;
            const int result = ParseExact(text, scene);
            // Damage may end in success or in an ordinary refusal, but not in either of these two
            // results.
            ASSERT_NE(result, RESULT_PARSE_FAILURE) << file << " round " << round;
            ASSERT_NE(result, RESULT_FAILURE) << file << " round " << round;
            nonZero += result != 0;
        }
    }
    // At least one edit must have led to a refusal, otherwise the damage would not be reaching
    // anything the reader checks.
    EXPECT_GT(nonZero, 0);
}

} // namespace
