// An imported scene as its mapped triangles, for comparing two readers of
// one file whatever order they hand the triangles over in.
#pragma once

#include "import/MapImportedScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

// Reduces a scene to a flat, sorted list of triangles and checks two such lists against each other
// inside GoogleTest. Mapped turns an imported scene into an ASE, Triangles brings that into a
// canonical order, and ExpectSameTriangles then compares by index. Both lists must therefore come
// from Triangles, since the comparison does no matching of its own.
struct Triangle {
    std::array<ASE::VECTOR3, 3> corners;
    std::array<ASE::VECTOR3, 3> uvs; // zeros when untextured
    std::string bitmap;
};

// Compares x, then y, then z, each rounded to thousandths: 1.0004 and 1.0 both give 1000 and tie.
// Rounding first keeps this a valid ordering for std::sort, which a plain "closer than" test would
// not be.
inline bool Before(const ASE::VECTOR3& a, const ASE::VECTOR3& b)
{
    const auto key = [](const ASE::VECTOR3& v) {
        return std::tuple{std::round(v.x * 1000), std::round(v.y * 1000), std::round(v.z * 1000)};
    };
    return key(a) < key(b);
}

// Every triangle of the mapped scene, each starting at its least corner, in
// order: two readers' lists compare whatever order they hand them over in.
inline std::vector<Triangle> Triangles(const ASE& scene)
{
    std::vector<Triangle> all;
    for (const ASE::GEOMOBJECT& object : scene.objects) {
        const ASE::MESH& mesh = object.mesh;
        // Adding 2 to f, not subtracting it from the unsigned size, keeps an empty mesh from
        // wrapping around.
        for (std::size_t f = 0; f + 2 < mesh.faces.size(); f += 3) {
            Triangle t;
            for (std::size_t k = 0; k < 3; ++k) {
                t.corners[k] = mesh.vertices[static_cast<std::size_t>(mesh.faces[f + k])];
                if (!mesh.textureFaces.empty())
                    t.uvs[k] = mesh.textureVertices[static_cast<std::size_t>(mesh.textureFaces[f + k])];
            }
            if (mesh.materialRef >= 0 && !mesh.textureFaces.empty())
                t.bitmap = scene.materials[static_cast<std::size_t>(mesh.materialRef)].bitmap;
            // Rotating keeps the winding: corners with x 5, 1, 3 have their least at 1 and become
            // 1, 3, 5, while a reversed triangle still comes out different.
            const std::size_t least = static_cast<std::size_t>(
                std::min_element(t.corners.begin(), t.corners.end(), Before) - t.corners.begin());
            std::rotate(t.corners.begin(), t.corners.begin() + static_cast<std::ptrdiff_t>(least), t.corners.end());
            // The same shift, so that uvs[k] still belongs to corners[k].
            std::rotate(t.uvs.begin(), t.uvs.begin() + static_cast<std::ptrdiff_t>(least), t.uvs.end());
            all.push_back(t);
        }
    }
    std::sort(all.begin(), all.end(), [](const Triangle& a, const Triangle& b) {
        for (std::size_t k = 0; k < 3; ++k) {
            if (Before(a.corners[k], b.corners[k]))
                return true;
            if (Before(b.corners[k], a.corners[k]))
                return false;
        }
        return false;
    });
    return all;
}

inline bool Near(const ASE::VECTOR3& a, const ASE::VECTOR3& b)
{
    return std::fabs(a.x - b.x) <= 1e-4 && std::fabs(a.y - b.y) <= 1e-4 && std::fabs(a.z - b.z) <= 1e-4;
}

inline ASE Mapped(const ImportedScene& imported, bool yUp = true)
{
    ASE scene;
    std::vector<TEXTURESIZE> sizes;
    std::string reason;
    ImportOptions options;
    options.yUp = yUp;
    // EXPECT, not ASSERT, because ASSERT cannot be used in a function that returns a value; after
    // a failure the scene is still returned.
    EXPECT_EQ(MapImportedScene(imported, options, scene, sizes, reason), 0) << reason;
    return scene;
}

// Same triangles, corners and texture coordinates within 1e-4, same texture names.
inline void ExpectSameTriangles(const std::vector<Triangle>& got, const std::vector<Triangle>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    // Two empty lists would otherwise pass with nothing compared.
    ASSERT_FALSE(got.empty());
    for (std::size_t i = 0; i < got.size(); ++i) {
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_TRUE(Near(got[i].corners[k], expected[i].corners[k])) << "triangle " << i << " corner " << k;
            EXPECT_TRUE(Near(got[i].uvs[k], expected[i].uvs[k])) << "triangle " << i << " corner " << k;
        }
        EXPECT_EQ(got[i].bitmap, expected[i].bitmap) << "triangle " << i;
    }
}
