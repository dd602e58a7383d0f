// The polygons of a written T3D brush, read back from the document text, so
// that a picture shows exactly what was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct PreviewVertex {
    double x = 0, y = 0, z = 0;
};

// Its corners are entries [first, first + count) of its document's corners.
struct BrushPolygon {
    std::uint32_t texture = 0; // in BrushDocument::textures
    std::uint32_t flags = 0;
    std::size_t first = 0;
    std::size_t count = 0;
};

// A polygon's corners as points, in written order.
class PolygonCorners {
public:
    PolygonCorners(const PreviewVertex* points, std::span<const std::uint32_t> corners)
        : m_points(points), m_corners(corners)
    {
    }

    class Iterator {
    public:
        Iterator(const PreviewVertex* points, const std::uint32_t* at) : m_points(points), m_at(at) { }
        const PreviewVertex& operator*() const { return m_points[*m_at]; }
        Iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_at == other.m_at; }

    private:
        const PreviewVertex* m_points;
        const std::uint32_t* m_at;
    };

    std::size_t size() const { return m_corners.size(); }
    bool empty() const { return m_corners.empty(); }
    const PreviewVertex& operator[](std::size_t k) const { return m_points[m_corners[k]]; }
    Iterator begin() const { return {m_points, m_corners.data()}; }
    Iterator end() const { return {m_points, m_corners.data() + m_corners.size()}; }

private:
    const PreviewVertex* m_points;
    std::span<const std::uint32_t> m_corners;
};

struct BrushDocument {
    std::string name;
    std::vector<BrushPolygon> polygons;
    // Each point once (bit for bit), in order of first use: a written brush
    // repeats every shared corner in each polygon that meets there.
    std::vector<PreviewVertex> vertices;
    std::vector<std::uint32_t> corners; // every polygon's corners, in order, into vertices
    std::vector<std::string> textures;  // in order of first use; "": no texture

    PolygonCorners VerticesOf(const BrushPolygon& polygon) const
    {
        return {vertices.data(), std::span<const std::uint32_t>(corners).subspan(polygon.first, polygon.count)};
    }
    const std::string& TextureOf(const BrushPolygon& polygon) const { return textures[polygon.texture]; }
};

// Each point once, bit for bit, numbered in order of first use.
class PointSet {
public:
    static constexpr std::uint32_t kNoPoint = 0xFFFFFFFFu;

    // The point's number, new when first seen; false once as many points are
    // held as a number can name.
    bool Index(const PreviewVertex& point, std::uint32_t& index);

    std::vector<PreviewVertex> points;

private:
    std::vector<std::uint32_t> m_slots; // open addressing, kNoPoint where empty
};

// Reads "Begin Brush Name=", every "Begin Polygon" head (Texture=, Flags=)
// and its "Vertex" lines; every other line is skipped. Never raises on bad
// text: a number that does not read is 0, a line that does not fit is skipped.
class BrushDocumentReader {
public:
    // A text of at least parallelBytes is read in stretches on threads.
    explicit BrushDocumentReader(std::size_t parallelBytes = std::size_t{1} << 20) : m_parallelBytes(parallelBytes) { }
    // Room for this many, so that the arrays need not grow up to them.
    void Reserve(std::size_t polygons, std::size_t corners);
    // The next lines of the document, cut at each '\n'; a text that ends
    // inside a line takes that line as whole. A long text is read on several
    // threads, with the same result.
    void Text(std::string_view text);
    // As Text, but the lines are read beside the caller, who can read the
    // next text meanwhile: text must stay as it is until the next Text,
    // TextKept or Take returns.
    void TextKept(std::string_view text);
    BrushDocument Take();

private:
    struct Piece;
    std::vector<Piece> Pieces(std::string_view text) const;
    void Add(const Piece& piece);
    void AddAll(const std::vector<Piece>& pieces);
    void Joined();
    std::uint32_t TextureIndex(std::string_view texture);

    std::size_t m_parallelBytes;
    BrushDocument m_document;
    PointSet m_points;
    std::map<std::string, std::uint32_t, std::less<>> m_textureIndex;
    std::uint32_t m_lastTexture = PointSet::kNoPoint; // none asked yet
    bool m_inPolygon = false;
    std::future<std::vector<Piece>> m_reading; // what TextKept left reading; last, so that it is waited for first
};

// The same over a whole text.
BrushDocument ReadBrushDocument(std::string_view text);
