// The merge and the edge census on scenes built from the input bytes:
// corners mostly on a small grid, so that triangles often share a plane,
// sometimes any real; any counts and indices. A bad index may fail the
// document, nothing else may; merged, every triangle is in one polygon of
// at most the corner limit, the same scene gives the same bytes, and the
// censuses finish, the one over corners listing each open edge it counts,
// the one object by object giving the ordered one's counts and first edge on
// one thread and, for some inputs, on three.
#include "fuzz/FuzzBytes.h"
#include "t3d/EdgeCensus.h"
#include "t3d/MergePolygons.h"
#include "t3d/OrderedEdgeCensus.h"
#include "t3d/T3DStream.h"
#include "t3d/WriteT3D.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace {

class Bytes : public FuzzBytes {
public:
    using FuzzBytes::FuzzBytes;

    // A grid position most of the time, any bit pattern now and then.
    double Coordinate()
    {
        const auto choice = Take<std::uint8_t>();
        if (choice == 255)
            return Take<double>();
        return (choice % 5) * 32.0 + (choice >= 250 ? 0.001 * (choice - 249) : 0);
    }
};

ASE::GEOMOBJECT Object(Bytes& in)
{
    ASE::GEOMOBJECT object;
    ASE::MESH& mesh = object.mesh;
    mesh.numFaces = in.Take<std::int8_t>() % 24;
    mesh.materialRef = in.Take<std::int8_t>() % 3;
    for (int i = in.Take<std::uint8_t>() % 24; i > 0; --i)
        mesh.vertices.push_back({in.Coordinate(), in.Coordinate(), in.Coordinate()});
    for (int i = in.Take<std::uint8_t>() % 72; i > 0; --i)
        mesh.faces.push_back(in.Take<std::int8_t>() % 26);
    const int textured = in.Take<std::uint8_t>() % 3;
    for (int i = textured == 0 ? 0 : in.Take<std::uint8_t>() % 24; i > 0; --i)
        mesh.textureVertices.push_back({in.Coordinate() / 64, in.Coordinate() / 64, 0});
    for (int i = textured == 0 ? 0 : in.Take<std::uint8_t>() % 72; i > 0; --i)
        mesh.textureFaces.push_back(in.Take<std::int8_t>() % 26);
    return object;
}

ASE::MATERIAL Material(Bytes& in)
{
    ASE::MATERIAL m;
    const auto bits = in.Take<std::uint8_t>();
    m.flags = (bits & 1 ? ASE::MAT_MAP_DIFFUSE | ASE::MAT_BITMAP : 0);
    m.bitmap = "brick.bmp";
    m.uvwAngle = bits & 2 ? 0.5 : 0;
    m.uTiling = bits & 4 ? 2 : 1;
    return m;
}

bool SameBits(const ASE::VECTOR3& a, const ASE::VECTOR3& b)
{
    return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
           std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y) &&
           std::bit_cast<std::uint64_t>(a.z) == std::bit_cast<std::uint64_t>(b.z);
}

bool SameCensus(const EdgeCensus& a, const EdgeCensus& b)
{
    return a.openEdges == b.openEdges && a.crowdedEdges == b.crowdedEdges && a.flippedFaces == b.flippedFaces &&
           SameBits(a.firstFrom, b.firstFrom) && SameBits(a.firstTo, b.firstTo);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    ASE scene;
    scene.name = "fuzz.ase";
    for (int i = in.Take<std::uint8_t>() % 3; i > 0; --i)
        scene.materials.push_back(Material(in));
    for (int i = in.Take<std::uint8_t>() % 6; i > 0; --i)
        scene.objects.push_back(Object(in));
    std::vector<TEXTURESIZE> sizes;
    for (int i = in.Take<std::uint8_t>() % 3; i > 0; --i)
        sizes.push_back({in.Take<std::int16_t>(), in.Take<std::int16_t>()});
    const int corners = 3 + in.Take<std::uint8_t>() % 30;

    BrushPolygons merged;
    StringSink sink;
    const int result = WriteT3DTo(scene, sizes, 0, true, sink, 4096, PolygonMerge{corners, &merged});
    if (result != 0)
        return 0;
    const std::string& text = sink.text;
    if (text.size() < 11 || text.compare(text.size() - 11, 11, "End Brush\r\n") != 0)
        __builtin_trap();
    if (merged.size() != scene.objects.size())
        __builtin_trap();
    for (std::size_t i = 0; i < merged.size(); ++i) {
        // Each polygon of k corners holds k - 2 triangles.
        std::size_t triangles = 0;
        for (std::size_t k = 0; k < merged[i].Count(); ++k) {
            const std::size_t n = merged[i].Corners(k).size();
            if (n < 3 || n > static_cast<std::size_t>(corners))
                __builtin_trap();
            triangles += n - 2;
        }
        if (triangles != static_cast<std::size_t>(std::max(scene.objects[i].mesh.numFaces, 0)))
            __builtin_trap();
    }
    StringSink again;
    BrushPolygons second;
    if (WriteT3DTo(scene, sizes, 0, true, again, 65536, PolygonMerge{corners, &second}) != 0 || again.text != text)
        __builtin_trap();
    // Every census, under the sanitizers, whatever the numbers: of the
    // document written, and of the merged polygons' corners as a picture
    // reads them back, with its open edges.
    for (const BrushPolygons* polygons :
         {static_cast<const BrushPolygons*>(&merged), static_cast<const BrushPolygons*>(nullptr)}) {
        const EdgeCensus ordered = CountBrushEdgesInOrder(scene, polygons);
        // Threads are dear under the sanitizers: more than one for a few inputs only.
        for (unsigned threads : {1u, size % 128 == 0 ? 3u : 1u})
            if (!SameCensus(CountBrushEdges(scene, polygons, threads), ordered))
                __builtin_trap();
    }
    std::vector<std::vector<ASE::VECTOR3>> read;
    for (std::size_t i = 0; i < merged.size(); ++i)
        for (std::size_t k = 0; k < merged[i].Count(); ++k) {
            read.emplace_back();
            for (int vertex : merged[i].Corners(k))
                read.back().push_back(scene.objects[i].mesh.vertices[static_cast<std::size_t>(vertex)]);
        }
    std::vector<WrittenEdge> open;
    if (CountPolygonEdges(read, &open).openEdges != open.size())
        __builtin_trap();
    return 0;
}
