// The writer on scenes built from the input bytes: any counts, indices,
// reals and names. A bad index may fail the document, nothing else may; every
// line is one of the brush's lines, a finished document ends with its one
// "End Brush", finite scenes never write inf or nan, and formatting on worker
// threads changes no byte.
#include "fuzz/FuzzBytes.h"
#include "support/BrushGrammar.h"
#include "t3d/T3DStream.h"
#include "t3d/WriteBrush.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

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

    // Mostly one of the usual names, sometimes up to 15 bytes of any value.
    std::string Name(const char* usual)
    {
        const auto choice = Take<std::uint8_t>();
        if (choice < 128)
            return usual;
        std::string name;
        for (int n = choice % 16; n > 0 && Left() > 0; --n)
            name += static_cast<char>(Take<std::uint8_t>());
        return name;
    }

private:
    bool m_finite = true;
};

ASE::MATERIAL Material(Bytes& in)
{
    ASE::MATERIAL m;
    const auto bits = in.Take<std::uint8_t>();
    m.flags = (bits & 1 ? ASE::MAT_MAP_DIFFUSE : 0) | (bits & 2 ? ASE::MAT_BITMAP : 0);
    m.bitmap = in.Name(bits & 4 ? "brick.wall.bmp" : ".bmp");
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

// Only body lines hold numbers; a name may spell "nan".
bool WritesNonFinite(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find("\r\n", at), text.size());
        const std::string_view line = text.substr(at, end - at);
        if (line.substr(0, 9) == "         " &&
            (line.find("nan") != std::string_view::npos || line.find("inf") != std::string_view::npos))
            return true;
        at = end + 2;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    ASE scene;
    scene.name = in.Name("fuzz.ase");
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
    if (!brush_grammar::DocumentFault(text, finished).empty())
        __builtin_trap();
    if (in.AllFinite() && WritesNonFinite(text))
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
