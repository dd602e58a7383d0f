// How the written polygons of a brush meet at their edges: whether the
// brush is a closed solid the editor's solid geometry can use.
#pragma once

#include "ase/ASE.h"
#include "t3d/BrushPolygons.h"

#include <cstddef>
#include <functional>
#include <vector>

// Corners are taken as written and identified as the editor merges them
// (closer than 0.002 on every axis: each joins the first earlier corner it
// is that close to); polygons the editor drops are left out.
struct EdgeCensus {
    std::size_t openEdges = 0;    // used by one polygon
    std::size_t crowdedEdges = 0; // used by more than two
    // In each set of polygons joined edge to edge, the fewer of the two
    // groups that face opposite ways across their shared edges.
    std::size_t flippedFaces = 0;
    // The first open edge in written order (else the first crowded one), as
    // written.
    ASE::VECTOR3 firstFrom, firstTo;

    bool Closed() const { return openEdges == 0 && crowdedEdges == 0 && flippedFaces == 0; }
};

// The brush as written: one polygon per face, or the polygons of merged
// (one entry per object) when given. Every index must be valid. threads: how
// many count the objects at once, 0 for this machine's choice; the result is
// the same for any number.
EdgeCensus CountBrushEdges(const ASE& scene, const BrushPolygons* merged = nullptr, unsigned threads = 0);

// An edge from one corner to the next, as written.
struct WrittenEdge {
    ASE::VECTOR3 from, to;
};

// The same count over polygons given by their corners as written (a picture
// reads them back from the file); open, when given, receives every open edge
// in written order.
EdgeCensus CountPolygonEdges(const std::vector<std::vector<ASE::VECTOR3>>& polygons,
                             std::vector<WrittenEdge>* open = nullptr);

// The same over polygons held elsewhere: polygon i has countOf(i) corners,
// its n-th is cornerOf(i, n).
EdgeCensus CountPolygonEdges(std::size_t polygons, const std::function<std::size_t(std::size_t)>& countOf,
                             const std::function<ASE::VECTOR3(std::size_t, std::size_t)>& cornerOf,
                             std::vector<WrittenEdge>* open = nullptr);

// The same over polygons whose corners name points of one list, so that a
// point shared by many polygons is identified once: polygon i has countOf(i)
// corners, its n-th is point pointOf(i, n) (below points), at point(k).
EdgeCensus CountIndexedPolygonEdges(std::size_t polygons, const std::function<std::size_t(std::size_t)>& countOf,
                                    const std::function<std::size_t(std::size_t, std::size_t)>& pointOf,
                                    std::size_t points, const std::function<ASE::VECTOR3(std::size_t)>& point,
                                    std::vector<WrittenEdge>* open = nullptr);
