// The writer's hot path: number formatting against snprintf, and whole
// documents into a sink that drops the bytes.
#include "t3d/FormatReal.h"
#include "t3d/T3DStream.h"
#include "t3d/WriteBrush.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Magnitudes of coordinates and texture axes, both signs.
std::vector<double> TypicalValues()
{
    std::mt19937_64 random(1);
    // Drawing the exponent instead of the value spreads the magnitudes evenly over the decades
    // from 0.001 to 100000; a uniform draw would give almost no small numbers.
    std::uniform_real_distribution<double> exponent(-3.0, 5.0);
    // 65536 values, a power of two, so the loops can wrap their index with the mask 0xFFFF. The
    // two must change together.
    std::vector<double> values(1 << 16);
    for (double& v : values)
        v = std::pow(10.0, exponent(random)) * ((random() & 1) ? -1 : 1);
    return values;
}

void FormatRealTypical(benchmark::State& state)
{
    const std::vector<double> values = TypicalValues();
    char text[kFormatRealMax];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatReal(text, values[i++ & 0xFFFF]));
        // Makes the compiler treat the text as read, so that storing it cannot be optimized away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatRealTypical);

void SnprintfTypical(benchmark::State& state)
{
    const std::vector<double> values = TypicalValues();
    char text[400];
    std::size_t i = 0;
    for (auto _ : state) {
        // A sign, zero padding to 13 characters and six decimals: 1.5 becomes "+00001.500000".
        benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%+013.6f", values[i++ & 0xFFFF]));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SnprintfTypical);

struct NullSink final : T3DSink {
    void Write(const char* data, std::size_t size) override
    {
        benchmark::DoNotOptimize(data);
        bytes += size;
    }
    // Grows over all iterations, since one sink serves the whole run.
    std::size_t bytes = 0;
};

// One object of textured triangles with random corners.
ASE TexturedScene(int triangles)
{
    ASE scene;
    ASE::MATERIAL m;
    m.flags = ASE::MAT_MAP_DIFFUSE | ASE::MAT_BITMAP;
    m.bitmap = "rock.bmp";
    m.uTiling = 2;
    m.uvwAngle = 0.3;
    scene.materials.push_back(m);
    std::mt19937_64 random(2);
    std::uniform_real_distribution<double> coordinate(-5000, 5000);
    std::uniform_real_distribution<double> texture(0, 1);
    ASE::GEOMOBJECT object;
    ASE::MESH& mesh = object.mesh;
    mesh.materialRef = 0;
    mesh.numFaces = triangles;
    // Triangles share no corners, so vertex i is simply corner i, and the mesh and texture faces
    // both count 0, 1, 2 and on.
    for (int i = 0; i < 3 * triangles; ++i) {
        mesh.vertices.push_back({coordinate(random), coordinate(random), coordinate(random)});
        mesh.faces.push_back(i);
        mesh.textureVertices.push_back({texture(random), texture(random), 0});
        mesh.textureFaces.push_back(i);
    }
    mesh.numVertices = 3 * triangles;
    // Moved last, because mesh refers into object and must not be used afterwards.
    scene.objects.push_back(std::move(object));
    return scene;
}

void WriteBrushTextured(benchmark::State& state)
{
    const ASE scene = TexturedScene(static_cast<int>(state.range(0)));
    NullSink sink;
    for (auto _ : state) {
        // A new stream for each document, all writing to the same sink.
        T3DStream out(sink);
        WriteBrush(scene, {{256, 256}}, 0, true, out);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Already the total of all iterations, so it is not multiplied by their number as the item
    // count is.
    state.SetBytesProcessed(static_cast<std::int64_t>(sink.bytes));
}
BENCHMARK(WriteBrushTextured)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
