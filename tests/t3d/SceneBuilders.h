// Small scenes built in code for the writer's tests.
#pragma once

#include "ase/ASE.h"
#include "t3d/T3DStream.h"
#include "t3d/WriteBrush.h"

#include <initializer_list>
#include <string>
#include <string_view>

using Vec = ASE::VECTOR3;

// One object holding one triangle per three corners, faces in order.
inline ASE::GEOMOBJECT Triangles(std::initializer_list<Vec> corners)
{
    ASE::GEOMOBJECT object;
    for (const Vec& p : corners) {
        object.mesh.faces.push_back(static_cast<int>(object.mesh.vertices.size()));
        object.mesh.faceEdges.push_back(1);
        object.mesh.vertices.push_back(p);
    }
    object.mesh.numVertices = static_cast<int>(object.mesh.vertices.size());
    object.mesh.numFaces = object.mesh.numVertices / 3;
    return object;
}

// Texture coordinates (u, v) for every corner, in the order of the corners.
inline void AddTextureCoordinates(ASE::GEOMOBJECT& object, std::initializer_list<std::pair<double, double>> uv)
{
    for (const auto& [u, v] : uv) {
        object.mesh.textureFaces.push_back(static_cast<int>(object.mesh.textureVertices.size()));
        object.mesh.textureVertices.push_back({u, v, 0});
    }
    object.mesh.flags |= ASE::MESH_HAS_TVERTS;
}

inline ASE::MATERIAL TexturedMaterial(std::string bitmap)
{
    ASE::MATERIAL m;
    m.flags = ASE::MAT_NAME | ASE::MAT_MAP_DIFFUSE | ASE::MAT_BITMAP;
    m.bitmap = std::move(bitmap);
    return m;
}

// The lines, each ended by CR LF.
inline std::string Lines(std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

inline std::string Document(const ASE& scene, const std::vector<TEXTURESIZE>& sizes = {}, PolyFlags customFlags = 0,
                            bool deriveFlags = false)
{
    StringSink sink;
    T3DStream out(sink);
    WriteBrush(scene, sizes, customFlags, deriveFlags, out);
    return sink.text;
}

// The worked example: two edges along x and z, texture placed with an
// offset and a tiling.
inline ASE WorkedExample(double uvwAngle = 0)
{
    ASE scene;
    scene.name = "room.ase";
    ASE::MATERIAL m = TexturedMaterial("brick.bmp");
    m.uOffset = 0.1;
    m.uTiling = 2;
    m.uvwAngle = uvwAngle;
    scene.materials.push_back(m);
    ASE::GEOMOBJECT object = Triangles({{0, 0, 0}, {128, 0, 0}, {0, 0, 64}});
    AddTextureCoordinates(object, {{0.25, 0.5}, {0.75, 0.5}, {0.25, 1.0}});
    object.mesh.materialRef = 0;
    scene.objects.push_back(object);
    return scene;
}
