// The polygons a brush is written as, when they are not one per triangle.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

// One object's polygons: polygon k takes the head line, normal and texture
// axes of face seed[k] and has the corners corners[first[k]] up to
// corners[first[k + 1]], indices into the mesh's vertices in written order.
struct ObjectPolygons {
    std::vector<int> seed;
    std::vector<std::size_t> first{0};
    std::vector<int> corners;

    std::size_t Count() const { return seed.size(); }
    std::span<const int> Corners(std::size_t k) const
    {
        return std::span<const int>(corners).subspan(first[k], first[k + 1] - first[k]);
    }
    void Add(int seedFace, std::span<const int> polygonCorners)
    {
        seed.push_back(seedFace);
        corners.insert(corners.end(), polygonCorners.begin(), polygonCorners.end());
        first.push_back(corners.size());
    }
};

// One entry per object of the scene, in the scene's order.
using BrushPolygons = std::vector<ObjectPolygons>;
