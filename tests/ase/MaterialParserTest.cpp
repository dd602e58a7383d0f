/*
 * Runs short hand-written ASE texts through the parser and checks the materials that come out,
 * along with the result code. The first table looks at the fields of one material: List or One
 * builds the text, ParseExact fills a new scene, and the row's check reads material 0. The second
 * table looks at the list around the materials: its count, its numbering and how many records
 * survive a refusal. The position the reader is left at matters in both, because the fields are
 * found by searches and the objects behind the list are searched from wherever the materials
 * stopped.
 */
#include "ase/ASE.h"

#include "AseTestSupport.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

using ase_test::ParseExact;

// The count comes in as text, so that a row can also give one that is negative, out of step with
// the records or not a number at all. The closing brace follows the records directly, so they have
// to end with their own line break.
std::string List(const std::string& count, const std::string& records)
{
    return "*3DSMAX_ASCIIEXPORT 200\n*MATERIAL_LIST {\n *MATERIAL_COUNT " + count + "\n" + records + "}\n";
}

// Makes the body record 0 of a list of one. The line break behind the body keeps the closing brace
// a word of its own; the row that ends in a bare *MATERIAL_SHADING depends on that and gets "}" as
// its value.
std::string One(const std::string& body)
{
    return List("1", " *MATERIAL 0 {\n" + body + "\n }\n");
}

// One row of the field table. The flags are compared as a whole, so a bit too many fails a row
// just as a missing one does.
struct MaterialCase {
    const char* what;
    std::string text;
    std::uint32_t flags;
    std::function<void(const ASE::MATERIAL&)> check;
    std::size_t count = 1; // the first of them is checked
};

TEST(MaterialParser, FieldsFlagsAndRewinds)
{
    const MaterialCase cases[] = {
        {"every field of a material with a diffuse map",
         One("*MATERIAL_NAME \"Brick wall\" *MATERIAL_CLASS \"Standard\"\n"
             "*MATERIAL_AMBIENT 0.1 0.2 0.3 *MATERIAL_DIFFUSE 0.4 0.5 0.6 *MATERIAL_SPECULAR 0.7 0.8 0.9\n"
             "*MATERIAL_SHINE 0.25 *MATERIAL_SHINESTRENGTH 0.5 *MATERIAL_TRANSPARENCY 0.75\n"
             "*MATERIAL_WIRESIZE 2 *MATERIAL_SHADING Blinn\n"
             "*MAP_DIFFUSE { *MAP_NAME \"Map #1\" *MAP_CLASS \"Bitmap\" *MAP_AMOUNT 0.5\n"
             "*BITMAP \"C:\\maps\\brick.bmp\" *UVW_U_OFFSET 0.1 *UVW_V_OFFSET 0.2 *UVW_U_TILING 3\n"
             "*UVW_V_TILING 4 *UVW_ANGLE 0.7854 *UVW_BLUR 1.5 *UVW_BLUR_OFFSET 0.01 }"),
         0xFFFFF,
         [](const ASE::MATERIAL& m) {
             EXPECT_EQ(m.name, "Brick wall");
             // Equality instead of a tolerance: the reader has to give the same double as the
             // compiler does for the literal 0.3.
             EXPECT_EQ(m.ambient.b, 0.3);
             EXPECT_EQ(m.diffuse.g, 0.5);
             EXPECT_EQ(m.specular.r, 0.7);
             EXPECT_EQ(m.shine, 0.25);
             EXPECT_EQ(m.shineStrength, 0.5);
             EXPECT_EQ(m.transparency, 0.75);
             EXPECT_EQ(m.wireSize, 2.0);
             EXPECT_EQ(m.shading, "Blinn");
             EXPECT_EQ(m.mapName, "Map #1");
             // The folders in front are dropped and the part behind the last separator is kept.
             EXPECT_EQ(m.bitmap, "brick.bmp");
             EXPECT_EQ(m.mapAmount, 0.5);
             EXPECT_EQ(m.uOffset, 0.1);
             EXPECT_EQ(m.vOffset, 0.2);
             EXPECT_EQ(m.uTiling, 3.0);
             EXPECT_EQ(m.vTiling, 4.0);
             EXPECT_EQ(m.uvwAngle, 0.7854);
             EXPECT_EQ(m.uvwBlur, 1.5);
             EXPECT_EQ(m.uvwBlurOffset, 0.01);
             EXPECT_TRUE(m.IsTextured());
         }},
        {"only a name: every other field at its default", One("*MATERIAL_NAME \"n\""), ASE::MAT_NAME,
         [](const ASE::MATERIAL& m) {
             // A material built without a parse supplies the default colours, so they are not
             // repeated here as numbers.
             const ASE::MATERIAL fresh;
             EXPECT_EQ(m.name, "n");
             EXPECT_EQ(m.shading, "Flat");
             EXPECT_EQ(m.mapName, "NO_MAP");
             EXPECT_EQ(m.bitmap, "NO_BITMAP");
             EXPECT_EQ(m.ambient.r, fresh.ambient.r);
             EXPECT_EQ(m.diffuse.r, fresh.diffuse.r);
             EXPECT_EQ(m.wireSize, 1.0);
             EXPECT_EQ(m.mapAmount, 1.0);
             EXPECT_EQ(m.vTiling, 1.0);
             EXPECT_EQ(m.uvwBlur, 1.0);
         }},
        {"fields in any order", One("*MATERIAL_SHADING Phong *MATERIAL_NAME \"late\""),
         ASE::MAT_NAME | ASE::MAT_SHADING,
         [](const ASE::MATERIAL& m) {
             // *MATERIAL_SHADING stands in front of *MATERIAL_NAME and both are still found, so
             // finding one field must not move the start of the search for another behind it.
             EXPECT_EQ(m.shading, "Phong");
             EXPECT_EQ(m.name, "late");
         }},
        {"a bitmap of another map only", One("*MAP_BUMP { *MAP_NAME \"b\" *BITMAP \"b.bmp\" }"), 0,
         [](const ASE::MATERIAL& m) { EXPECT_EQ(m.bitmap, "NO_BITMAP"); }},
        {"a diffuse map without a map name", One("*MAP_DIFFUSE { *BITMAP \"..\\t\\wood.pcx\" }"),
         ASE::MAT_MAP_DIFFUSE | ASE::MAT_BITMAP,
         [](const ASE::MATERIAL& m) {
             // The expected flags have no MAT_MAP_NAME: the missing *MAP_NAME leaves its default
             // and does not keep the *BITMAP behind it from being found.
             EXPECT_EQ(m.bitmap, "wood.pcx");
             EXPECT_EQ(m.mapName, "NO_MAP");
         }},
        {"after the first map keyword, the rest come from anywhere in the material",
         One("*MAP_BUMP { *MAP_NAME \"bump\" *MAP_AMOUNT 0.5 *BITMAP \"bump.bmp\" }\n"
             "*MAP_DIFFUSE { *MAP_NAME \"diff\" *MAP_AMOUNT 0.9 *BITMAP \"diff.bmp\" *UVW_U_TILING 2 }"),
         ASE::MAT_MAP_DIFFUSE | ASE::MAT_MAP_NAME | ASE::MAT_BITMAP | ASE::MAT_MAP_AMOUNT | ASE::MAT_U_TILING,
         [](const ASE::MATERIAL& m) {
             // The name is searched from behind *MAP_DIFFUSE and is that map's own. The later
             // fields are searched from further up, so the bump map, which stands first, supplies
             // the bitmap and the amount 0.5 in place of 0.9. The tiling occurs in the diffuse map
             // alone and is 2.
             EXPECT_EQ(m.mapName, "diff");
             EXPECT_EQ(m.bitmap, "bump.bmp");
             EXPECT_EQ(m.mapAmount, 0.5);
             EXPECT_EQ(m.uTiling, 2.0);
         }},
        {"a sub-material lends its keywords",
         One("*MATERIAL_NAME \"multi\" *NUMSUBMTLS 1 *SUBMATERIAL 0 { *MATERIAL_NAME \"sub\"\n"
             "*MATERIAL_SHADING Metal *MAP_DIFFUSE { *BITMAP \"s.bmp\" } }"),
         ASE::MAT_NAME | ASE::MAT_SHADING | ASE::MAT_MAP_DIFFUSE | ASE::MAT_BITMAP,
         [](const ASE::MATERIAL& m) {
             // The outer name stands first and wins over "sub". The outer material has no shading
             // and no map of its own, so the search runs on into the braces of the sub-material
             // and takes Metal and s.bmp from there.
             EXPECT_EQ(m.name, "multi");
             EXPECT_EQ(m.shading, "Metal");
             EXPECT_EQ(m.bitmap, "s.bmp");
         }},
        {"a failed value skips the set-back: earlier keywords are then missed",
         One("*MATERIAL_DIFFUSE 0.1 0.2 0.3 *MATERIAL_NAME \"n\" *MATERIAL_AMBIENT 0.5 x 0.5\n"
             "*MATERIAL_SPECULAR 0.9 0.9 0.9"),
         ASE::MAT_NAME | ASE::MAT_AMBIENT | ASE::MAT_SPECULAR,
         [](const ASE::MATERIAL& m) {
             // Red is read before the "x" stops the colour, and green keeps its default, so a
             // colour can end up half read.
             EXPECT_EQ(m.ambient.r, 0.5);
             EXPECT_EQ(m.ambient.g, 0.2);
             // Still the default: the search goes on from the failed "x", and *MATERIAL_DIFFUSE
             // lies in front of it. *MATERIAL_SPECULAR lies behind it and is found, which is why
             // the expected flags hold its bit and not MAT_DIFFUSE.
             EXPECT_EQ(m.diffuse.r, 0.8);
             EXPECT_EQ(m.specular.b, 0.9);
         }},
        {"a material without a diffuse map takes nothing of the next one's",
         List("2", " *MATERIAL 0 { *MATERIAL_NAME \"plain\" }\n"
                   " *MATERIAL 1 { *MAP_DIFFUSE { *BITMAP \"b.bmp\" *UVW_V_OFFSET 0.5 } }\n"),
         ASE::MAT_NAME,
         [](const ASE::MATERIAL& m) {
             // The search for *MAP_DIFFUSE has to end at the next *MATERIAL. Without that limit
             // material 0 would take b.bmp and the offset 0.5 from material 1.
             EXPECT_EQ(m.bitmap, "NO_BITMAP");
             EXPECT_EQ(m.vOffset, 0.0);
         },
         2},
        {"a keyword whose value fails still sets its bit", One("*MATERIAL_SHINE x *MATERIAL_SHADING"),
         ASE::MAT_SHINE | ASE::MAT_SHADING,
         [](const ASE::MATERIAL& m) {
             // The bit says that the keyword was there, not that its value could be read; code
             // that tests flags cannot rely on the number.
             EXPECT_EQ(m.shine, 0.0);
             EXPECT_EQ(m.shading, "}"); // the word behind it, as written
         }},
        {"a name of 300 characters keeps 255", One("*MATERIAL_NAME \"" + std::string(300, 'n') + "\""), ASE::MAT_NAME,
         [](const ASE::MATERIAL& m) { EXPECT_EQ(m.name, std::string(255, 'n')); }},
    };
    for (const MaterialCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASE scene;
        ASSERT_EQ(ParseExact(c.text, scene), 0);
        // Has to hold before materials[0] is touched below, hence ASSERT. It also ends the whole
        // test, so the rows behind a failing one do not run.
        ASSERT_EQ(scene.materials.size(), c.count);
        EXPECT_EQ(scene.materials[0].flags, c.flags);
        EXPECT_EQ(scene.materials[0].error, 0);
        c.check(scene.materials[0]);
    }
}

// One row of the list table. The number of materials is checked after a refusal too, and then
// counts the records that were kept before it: numbers 0 and 2 under a count of 2 leave one.
struct ListCase {
    const char* what;
    std::string text;
    int result;
    std::size_t materials;
};

TEST(MaterialParser, ListCountAndNumbering)
{
    const std::string m0 = " *MATERIAL 0 { *MATERIAL_NAME \"a\" }\n";
    const std::string m1 = " *MATERIAL 1 { *MATERIAL_NAME \"b\" }\n";
    // Left open on purpose: the row that uses it adds the node name and the closing brace.
    const std::string geom = "*GEOMOBJECT {\n";
    const ListCase cases[] = {
        {"two records in order", List("2", m0 + m1), 0, 2},
        {"records numbered 0 and 2", List("2", m0 + " *MATERIAL 2 { }\n"), ASE::NOT_ASE_FILE, 1},
        {"fewer records than the count", List("2", m0), ASE::NOT_ASE_FILE, 1},
        {"a record number that does not read, also for record 0", List("1", " *MATERIAL x { }\n"), ASE::NOT_ASE_FILE,
         0},
        {"count 0 reads no record", List("0", m0), 0, 0},
        {"a negative count reads no record", List("-4", m0), 0, 0},
        {"a count that does not read is 0", List("many", m0), 0, 0},
        {"a huge count fails at the first missing record", List("2147483647", m0 + m1), ASE::NOT_ASE_FILE, 2},
        {"no material list", "*3DSMAX_ASCIIEXPORT 200\n*MATERIAL 0 { }", 0, 0},
        {"a list without a count", "*3DSMAX_ASCIIEXPORT\n*MATERIAL_LIST { *MATERIAL 0 { } }", 0, 0},
        // Only the last map keyword leaves the position behind its value: the
        // object search then passes the keyword inside the name and finds
        // the object, which lacks its vertex count (-2, not -1).
        {"the last map keyword of the last material sets no position back",
         List("1", " *MATERIAL 0 { *MATERIAL_NAME \"a *GEOMOBJECT b\" *MAP_DIFFUSE { *UVW_BLUR_OFFSET 0 } }\n") + geom +
             " *NODE_NAME \"g\" }",
         -2, 1},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASE scene;
        // EXPECT here, unlike the first table: nothing below indexes the materials, so a failing
        // row can be reported and the next ones still run.
        EXPECT_EQ(ParseExact(c.text, scene), c.result);
        EXPECT_EQ(scene.materials.size(), c.materials);
    }
}

// The counterpart of the last row above. There the last map keyword was found and moved the
// position on; here no map keyword is found at all.
TEST(MaterialParser, LastMaterialLeavesThePositionAtItsStartForTheObjects)
{
    // The optional keywords of the last material are searched up to the end of
    // the text; the failed searches leave the position where they began, so the
    // geometry object behind the list is still found.
    const std::string text = List("1", " *MATERIAL 0 { *MATERIAL_NAME \"m\" }\n") + "*GEOMOBJECT { *NODE_NAME \"g\" }";
    ASE scene;
    EXPECT_EQ(ParseExact(text, scene), -2); // the object was found and parsed
    EXPECT_EQ(scene.materials.size(), 1u);
}

} // namespace
