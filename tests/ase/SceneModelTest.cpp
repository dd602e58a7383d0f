/*
 * Builds scenes, materials and objects without parsing anything and checks the values they start
 * with and two small queries on them, CountFaces and IsTextured.
 */
#include "ase/ASE.h"

#include <gtest/gtest.h>

TEST(SceneModel, FreshSceneHasConstructedValues)
{
    ASE scene;
    EXPECT_EQ(scene.name, "NO_NAME");
    EXPECT_TRUE(scene.materials.empty());
    EXPECT_TRUE(scene.objects.empty());
    EXPECT_EQ(scene.skippedObjects, 0);
    EXPECT_EQ(scene.background.r + scene.background.g + scene.background.b, 0.0);
    EXPECT_EQ(scene.CountFaces(), 0);
}

TEST(SceneModel, CountFacesSumsObjects)
{
    ASE scene;
    scene.objects.resize(2);
    scene.objects[0].mesh.numFaces = 12;
    scene.objects[1].mesh.numFaces = 1;
    EXPECT_EQ(scene.CountFaces(), 13);
}

TEST(SceneModel, MaterialDefaultsAndTexturedTest)
{
    ASE::MATERIAL m;
    EXPECT_EQ(m.shading, "Flat");
    EXPECT_EQ(m.mapName, "NO_MAP");
    EXPECT_EQ(m.bitmap, "NO_BITMAP");
    EXPECT_EQ(m.ambient.g, 0.2);
    EXPECT_EQ(m.diffuse.b, 0.8);
    EXPECT_EQ(m.uTiling, 1.0);
    EXPECT_FALSE(m.IsTextured());
    // The flag of the map alone is not enough: without a bitmap there is no picture to use.
    m.flags = ASE::MAT_MAP_DIFFUSE;
    EXPECT_FALSE(m.IsTextured());
    m.flags |= ASE::MAT_BITMAP;
    EXPECT_TRUE(m.IsTextured());
    ASE::GEOMOBJECT o;
    // Material numbers begin at 0, so -1 cannot be mistaken for a reference to one.
    EXPECT_EQ(o.mesh.materialRef, -1);
    EXPECT_EQ(o.inheritScl.x, 1.0);
}
