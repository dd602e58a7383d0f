// The polygons of a written T3D document read back from its text, and the
// indexed meshes the merge and census tests are built from.
#pragma once

#include "ase/ASE.h"
#include "t3d/BrushPolygons.h"
#include "t3d/T3DStream.h"
#include "t3d/WriteT3D.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

struct WrittenPolygon {
    std::string head;
    ASE::VECTOR3 origin, u, v;
    std::vector<ASE::VECTOR3> vertices;
};

inline ASE::VECTOR3 ReadTriple(const std::string& line)
{
    const char* p = line.c_str() + 18;
    char* end = nullptr;
    ASE::VECTOR3 r;
    r.x = std::strtod(p, &end);
    r.y = std::strtod(end + 1, &end);
    r.z = std::strtod(end + 1, &end);
    return r;
}

inline std::vector<WrittenPolygon> ReadPolygons(const std::string& document)
{
    std::vector<WrittenPolygon> polygons;
    std::istringstream in(document);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string label = line.size() > 18 ? line.substr(9, 8) : "";
        if (line.rfind("      Begin Polygon", 0) == 0)
            polygons.push_back({line.substr(20), {}, {}, {}, {}});
        else if (label == "Origin  ")
            polygons.back().origin = ReadTriple(line);
        else if (label == "TextureU")
            polygons.back().u = ReadTriple(line);
        else if (label == "TextureV")
            polygons.back().v = ReadTriple(line);
        else if (label == "Vertex  ")
            polygons.back().vertices.push_back(ReadTriple(line));
    }
    return polygons;
}

// The document of a scene, its triangles merged into polygons of at most
// maxCorners corners (0: not merged), flags derived; merged receives the
// polygons.
inline std::string DocumentOf(const ASE& scene, const std::vector<TEXTURESIZE>& sizes, int maxCorners,
                              BrushPolygons* merged = nullptr)
{
    StringSink sink;
    EXPECT_EQ(WriteT3DTo(scene, sizes, 0, true, sink, T3DStream::kBlockSize, PolygonMerge{maxCorners, merged}), 0);
    return sink.text;
}

// An object of shared vertices, one triangle per index triple, optionally
// with texture coordinates for each corner of each triangle.
struct MeshBuilder {
    std::vector<ASE::VECTOR3> vertices;
    std::vector<std::array<int, 3>> faces;
    std::vector<std::array<std::pair<double, double>, 3>> uv;

    ASE::GEOMOBJECT Object(int materialRef = -1) const
    {
        ASE::GEOMOBJECT object;
        object.name = "mesh";
        object.mesh.vertices = vertices;
        object.mesh.numVertices = static_cast<int>(vertices.size());
        for (const auto& f : faces)
            for (int i : f)
                object.mesh.faces.push_back(i);
        object.mesh.numFaces = static_cast<int>(faces.size());
        for (const auto& t : uv)
            for (const auto& [u, v] : t) {
                object.mesh.textureFaces.push_back(static_cast<int>(object.mesh.textureVertices.size()));
                object.mesh.textureVertices.push_back({u, v, 0});
            }
        if (!uv.empty())
            object.mesh.flags |= ASE::MESH_HAS_TVERTS;
        object.mesh.materialRef = materialRef;
        return object;
    }
};

// A unit cube of side 64 from the origin, outward faces counter-clockwise,
// two triangles per side; dropped leaves out a side (bit i: side i) and flipped
// reverses a side's triangles.
inline MeshBuilder Cube(unsigned dropped = 0, unsigned flipped = 0)
{
    MeshBuilder m;
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back({(i & 1) ? 64.0 : 0.0, (i & 2) ? 64.0 : 0.0, (i & 4) ? 64.0 : 0.0});
    // Each side as a quad, counter-clockwise seen from outside.
    const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int s = 0; s < 6; ++s) {
        if (dropped & (1u << s))
            continue;
        const int* q = sides[s];
        std::array<int, 3> a{q[0], q[1], q[2]}, b{q[0], q[2], q[3]};
        if (flipped & (1u << s)) {
            std::swap(a[1], a[2]);
            std::swap(b[1], b[2]);
        }
        m.faces.push_back(a);
        m.faces.push_back(b);
    }
    return m;
}

inline ASE SceneOf(const std::vector<ASE::GEOMOBJECT>& objects, const std::vector<ASE::MATERIAL>& materials = {})
{
    ASE scene;
    scene.name = "merge.ase";
    scene.objects = objects;
    scene.materials = materials;
    return scene;
}
