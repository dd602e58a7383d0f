// The writer on scenes built from the input bytes: any counts, indices and
// reals. A bad index may fail the document, nothing else may; a finished
// document ends with "End Brush", finite scenes never write inf or nan, and
// formatting on worker threads changes no byte.
#include "fuzz/FuzzBytes.h"
#include "t3d/T3DStream.h"
#include "t3d/WriteBrush.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace {

class Bytes : public FuzzBytes {
public:
    using FuzzBytes::FuzzBytes;

    // Mostly values a scene holds, sometimes any bit pattern.
    double Real()
    {
        static constexpr double kPicks[] = {0, 1, -1, 0.5, 0.25, 64, 128, 1e-300, 1e300, DBL_MAX, DBL_TRUE_MIN, 3e9};
        const auto choice = Take<std::uint8_t>();
        double value = choice < 200 ? (static_cast<int>(choice) - 100) / 8.0 : kPicks[choice % std::size(kPicks)];
        if (choice == 255)
            value = Take<double>();
        m_finite = m_finite && std::isfinite(value);
        return value;
    }

    bool AllFinite() const { return m_finite; }

private:
    bool m_finite = true;
};

ASE::MATERIAL Material(Bytes& in)
{
    ASE::MATERIAL m;
    const auto bits = in.Take<std::uint8_t>();
    m.flags = (bits & 1 ? ASE::MAT_MAP_DIFFUSE : 0) | (bits & 2 ? ASE::MAT_BITMAP : 0);
    m.bitmap = bits & 4 ? "brick.wall.bmp" : ".bmp";
    m.shading = bits & 8 ? "Blinn" : "Phong";
    m.transparency = in.Real();
    m.uOffset = in.Real();
    m.vOffset = in.Real();
    m.uTiling = in.Real();
    m.vTiling = in.Real();
    m.uvwAngle = bits & 16 ? in.Real() : 0;
    return m;
}

ASE::GEOMOBJECT Object(Bytes& in)
{
    ASE::GEOMOBJECT object;
    ASE::MESH& mesh = object.mesh;
    mesh.numFaces = in.Take<std::int8_t>() % 6;
    mesh.materialRef = in.Take<std::int8_t>() % 4;
    mesh.receiveShadow = in.Take<std::uint8_t>() & 1;
    for (int i = in.Take<std::uint8_t>() % 8; i > 0; --i)
        mesh.vertices.push_back({in.Real(), in.Real(), in.Real()});
    for (int i = in.Take<std::uint8_t>() % 20; i > 0; --i)
        mesh.faces.push_back(in.Take<std::int8_t>() % 10);
    for (int i = in.Take<std::uint8_t>() % 8; i > 0; --i)
        mesh.textureVertices.push_back({in.Real(), in.Real(), 0});
    for (int i = in.Take<std::uint8_t>() % 20; i > 0; --i)
        mesh.textureFaces.push_back(in.Take<std::int8_t>() % 10);
    return object;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    ASE scene;
    scene.name = "fuzz.ase";
    for (int i = in.Take<std::uint8_t>() % 4; i > 0; --i)
        scene.materials.push_back(Material(in));
    for (int i = in.Take<std::uint8_t>() % 4; i > 0; --i)
        scene.objects.push_back(Object(in));
    std::vector<TEXTURESIZE> sizes;
    for (int i = in.Take<std::uint8_t>() % 4; i > 0; --i)
        sizes.push_back({in.Take<std::int32_t>(), in.Take<std::int32_t>()});
    const auto flags = in.Take<PolyFlags>();
    const bool derive = in.Take<std::uint8_t>() & 1;

    StringSink sink;
    T3DStream out(sink, in.Take<std::uint8_t>() % 2 ? 1 : 65536);
    bool finished = true;
    try {
        WriteBrush(scene, sizes, flags, derive, out);
    } catch (const std::out_of_range&) {
        finished = false;
        out.Flush();
    }
    const std::string& text = sink.text;
    if (finished && (text.size() < 11 || text.compare(text.size() - 11, 11, "End Brush\r\n") != 0))
        __builtin_trap();
    if (!finished && text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") != 0)
        __builtin_trap();
    if (in.AllFinite() && (text.find("nan") != std::string::npos || text.find("inf") != std::string::npos))
        __builtin_trap();

    // Chunks on worker threads: the same bytes, the same lines before a failure.
    const auto shape = in.Take<std::uint8_t>();
    StringSink parallelSink;
    T3DStream parallelOut(parallelSink, 65536);
    bool parallelFinished = true;
    try {
        WriteBrush(scene, sizes, flags, derive, parallelOut, BrushThreads{2u + shape % 3u, 1 + shape / 64});
    } catch (const std::out_of_range&) {
        parallelFinished = false;
        parallelOut.Flush();
    }
    if (parallelFinished != finished || parallelSink.text != text)
        __builtin_trap();
    return 0;
}
