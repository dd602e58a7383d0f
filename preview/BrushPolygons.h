// The polygons of a written T3D brush, read back from the document text, so
// that a picture shows exactly what was written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PreviewVertex {
    double x = 0, y = 0, z = 0;
};

struct BrushPolygon {
    std::string texture;  // empty: the polygon names no texture
    std::uint32_t flags = 0;
    std::vector<PreviewVertex> vertices;
};

struct BrushDocument {
    std::string name;
    std::vector<BrushPolygon> polygons;
};

// Reads "Begin Brush Name=", every "Begin Polygon" head (Texture=, Flags=)
// and its "Vertex" lines; every other line is skipped. Never raises on bad
// text: a number that does not read is 0, a line that does not fit is skipped.
BrushDocument ReadBrushDocument(std::string_view text);
