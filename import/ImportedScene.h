// A scene as any importer hands it over, before it becomes our scene model:
// plain data, so that the mapping runs in tests and under a fuzzer without a
// file or an importer library.
#pragma once

#include "ase/ASE.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

struct ImportedMaterial {
    std::string name;
    std::string diffuseTexture; // the texture's name or path as the file gives it; empty: untextured
    bool twoSided = false;
    double opacity = 1.0;
    std::string shading;   // the shading model's word; empty: not given
    int embeddedWidth = 0; // from an embedded image's header; 0: not known
    int embeddedHeight = 0;
};

struct ImportedMesh {
    std::vector<ASE::VECTOR3> positions;
    std::vector<ASE::VECTOR3> uvs;    // the first channel: u, v in x, y
    std::vector<int> faceSizes;       // corners of each polygon, in order
    std::vector<int> positionIndices; // the corners of every polygon, one after the other
    std::vector<int> uvIndices;       // empty, or one per entry of positionIndices
    int material = -1;                // into ImportedScene::materials; -1: none
};

// Row-major 4 x 4, applied to a column vector (x, y, z, 1) from the left.
using Matrix4 = std::array<double, 16>;
inline constexpr Matrix4 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// a × b: b applied first. Every reader composes in this one order of sums,
// so the same transforms give the same bits whichever reader built them.
inline Matrix4 Multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 m{};
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            for (std::size_t k = 0; k < 4; ++k)
                m[r * 4 + c] += a[r * 4 + k] * b[k * 4 + c];
    return m;
}

struct ImportedNode {
    std::string name;
    int parent = -1;               // an earlier node, or -1 for a root
    Matrix4 transform = kIdentity; // relative to the parent
    std::vector<int> meshes;       // into ImportedScene::meshes
};

// The axis system a file declares (FBX: its GlobalSettings), by axis number
// 0, 1, 2 for x, y, z and sign +1 or -1.
struct DeclaredAxes {
    bool given = false;
    int up = 1, upSign = 1;
    int front = 2, frontSign = 1;
    int coord = 0, coordSign = 1;
};

struct ImportedScene {
    DeclaredAxes axes;
    std::vector<ImportedMaterial> materials;
    std::vector<ImportedMesh> meshes;
    std::vector<ImportedNode> nodes;
};
