// The polygons of a written T3D brush, read back from the document text, so
// that a picture shows exactly what was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct PreviewVertex {
    double x = 0, y = 0, z = 0;
};

// Its corners are vertices [first, first + count) of its document.
struct BrushPolygon {
    std::uint32_t texture = 0; // in BrushDocument::textures
    std::uint32_t flags = 0;
    std::size_t first = 0;
    std::size_t count = 0;
};

struct BrushDocument {
    std::string name;
    std::vector<BrushPolygon> polygons;
    std::vector<PreviewVertex> vertices; // every polygon's corners, in order
    std::vector<std::string> textures;   // in order of first use; "": no texture

    std::span<const PreviewVertex> VerticesOf(const BrushPolygon& polygon) const
    {
        return std::span<const PreviewVertex>(vertices).subspan(polygon.first, polygon.count);
    }
    const std::string& TextureOf(const BrushPolygon& polygon) const { return textures[polygon.texture]; }
};

// Reads "Begin Brush Name=", every "Begin Polygon" head (Texture=, Flags=)
// and its "Vertex" lines; every other line is skipped. Never raises on bad
// text: a number that does not read is 0, a line that does not fit is skipped.
class BrushDocumentReader {
public:
    // Room for this many, so that the arrays need not grow up to them.
    void Reserve(std::size_t polygons, std::size_t vertices);
    // One line, without its '\n'.
    void Line(std::string_view line);
    BrushDocument Take() { return std::move(m_document); }

private:
    BrushDocument m_document;
    std::map<std::string, std::uint32_t, std::less<>> m_textureIndex;
    bool m_inPolygon = false;
};

// The same over a whole text, cut into lines at each '\n'.
BrushDocument ReadBrushDocument(std::string_view text);
