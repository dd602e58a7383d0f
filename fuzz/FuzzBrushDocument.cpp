// The picture's reading of a brush document from any bytes: read in
// stretches on threads it is the same brush as read a line at a time, bit
// for bit, and as read a line at a time joining beside the reading; every
// corner names a point it holds; and the edge count over the points named
// once is the count over every corner as written.
#include "preview/BrushPolygons.h"
#include "t3d/EdgeCensus.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Ends the process, which the fuzzer reports as a crash with its input; unlike assert, it also
// works in a build with NDEBUG.
void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// Compares bits, not values: 0 and -0 differ although == calls them equal, and a NaN matches the
// same NaN although == would not.
bool Same(const PreviewVertex& a, const PreviewVertex& b)
{
    return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
           std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y) &&
           std::bit_cast<std::uint64_t>(a.z) == std::bit_cast<std::uint64_t>(b.z);
}

// A line at a time into two buffers taken in turn, each spoilt once the
// reader may no longer hold it.
BrushDocument KeptLineByLine(std::string_view text)
{
    BrushDocumentReader reader(SIZE_MAX);
    std::string buffers[2];
    std::size_t turn = 0;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        // The line keeps its newline, and a last line without one takes all that is left. At least
        // one character goes each time, so the loop ends.
        const std::size_t take = eol == std::string_view::npos ? text.size() : eol + 1;
        buffers[turn].assign(text.substr(0, take));
        reader.TextKept(buffers[turn]);
        turn = 1 - turn;
        buffers[turn].assign(buffers[turn].size(), '\0');
        text.remove_prefix(take);
    }
    return reader.Take();
}

BrushDocument LineByLine(std::string_view text)
{
    BrushDocumentReader reader(SIZE_MAX);
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        const std::size_t take = eol == std::string_view::npos ? text.size() : eol + 1;
        // The pieces are views into the input, which outlives the reader, so this reading does not
        // depend on how long a line is held.
        reader.Text(text.substr(0, take));
        text.remove_prefix(take);
    }
    return reader.Take();
}

void CheckSameDocument(const BrushDocument& a, const BrushDocument& b)
{
    Check(a.name == b.name && a.textures == b.textures && a.corners == b.corners);
    // The sizes are compared first, because the loops below index both documents by the length of
    // a.
    Check(a.polygons.size() == b.polygons.size() && a.vertices.size() == b.vertices.size());
    for (std::size_t i = 0; i < a.polygons.size(); ++i)
        Check(a.polygons[i].texture == b.polygons[i].texture && a.polygons[i].flags == b.polygons[i].flags &&
              a.polygons[i].first == b.polygons[i].first && a.polygons[i].count == b.polygons[i].count);
    for (std::size_t k = 0; k < a.vertices.size(); ++k)
        Check(Same(a.vertices[k], b.vertices[k]));
}

void CheckIndices(const BrushDocument& brush)
{
    // The polygons must cover the corners in order, with no gap or overlap. Counts of 4 and 3 need
    // first to be 0 and then 4, and 7 corners in all.
    std::size_t next = 0;
    for (const BrushPolygon& polygon : brush.polygons) {
        Check(polygon.first == next && polygon.texture < brush.textures.size());
        next += polygon.count;
    }
    Check(next == brush.corners.size());
    for (const std::uint32_t corner : brush.corners)
        Check(corner < brush.vertices.size());
    // A point may be held only once; insert says false for a second one. The key is made of bits
    // because a NaN among doubles would break the order a set needs, so 0 and -0 are two points
    // here.
    std::set<std::array<std::uint64_t, 3>> points;
    for (const PreviewVertex& v : brush.vertices)
        Check(points
                  .insert({std::bit_cast<std::uint64_t>(v.x), std::bit_cast<std::uint64_t>(v.y),
                           std::bit_cast<std::uint64_t>(v.z)})
                  .second);
}

// Counts the edges twice, by the coordinates of every corner and by point numbers, and wants the
// same result. It uses the corners as indices without a test, so CheckIndices has to pass first.
void CheckCensus(const BrushDocument& brush)
{
    auto count = [&](std::size_t i) { return brush.polygons[i].count; };
    auto corner = [&](std::size_t i, std::size_t n) {
        const PreviewVertex& v = brush.VerticesOf(brush.polygons[i])[n];
        return ASE::VECTOR3{v.x, v.y, v.z};
    };
    std::vector<WrittenEdge> open, namedOpen;
    const EdgeCensus each = CountPolygonEdges(brush.polygons.size(), count, corner, &open);
    const EdgeCensus named = CountIndexedPolygonEdges(
        brush.polygons.size(), count,
        [&](std::size_t i, std::size_t n) { return brush.corners[brush.polygons[i].first + n]; }, brush.vertices.size(),
        [&](std::size_t k) {
            return ASE::VECTOR3{brush.vertices[k].x, brush.vertices[k].y, brush.vertices[k].z};
        },
        &namedOpen);
    Check(each.openEdges == named.openEdges && each.crowdedEdges == named.crowdedEdges &&
          each.flippedFaces == named.flippedFaces && open.size() == namedOpen.size());
    // The open edges must also come in the same order and direction, with the same bits at both
    // ends.
    for (std::size_t k = 0; k < open.size(); ++k)
        Check(Same({open[k].from.x, open[k].from.y, open[k].from.z},
                   {namedOpen[k].from.x, namedOpen[k].from.y, namedOpen[k].from.z}) &&
              Same({open[k].to.x, open[k].to.y, open[k].to.z},
                   {namedOpen[k].to.x, namedOpen[k].to.y, namedOpen[k].to.z}));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The whole input goes to this reader in one call, with 1 where the readers of single lines
    // are given SIZE_MAX.
    BrushDocumentReader stretches(1);
    stretches.Text(text);
    const BrushDocument threaded = stretches.Take();
    // Both other readings are compared with this one, so the checks of indices and edges below
    // need to run on one document only.
    CheckSameDocument(threaded, LineByLine(text));
    CheckSameDocument(threaded, KeptLineByLine(text));
    CheckIndices(threaded);
    CheckCensus(threaded);
    return 0;
}
