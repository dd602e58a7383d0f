// Large concave polygons cut into triangles: one star of many corners, and
// a scene of many polygons of a thousand corners each.
#include "import/Triangulate.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

namespace {

using Corners = std::vector<ASE::VECTOR3>;

// Points alternately on an outer and an inner circle: every inner one reflex.
Corners Star(int n)
{
    Corners c;
    for (int k = 0; k < n; ++k) {
        const double angle = 2 * std::numbers::pi * k / n, radius = k % 2 ? 0.5 : 1;
        c.push_back({radius * std::cos(angle), radius * std::sin(angle), 0});
    }
    return c;
}

// Random radii at increasing random angles, as a floor plan's outline might be.
Corners RandomStar(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    Corners c;
    for (int k = 0; k < n; ++k) {
        const double angle = 2 * std::numbers::pi * (k + 0.1 + 0.8 * unit(random)) / n;
        const double radius = 0.1 + 0.9 * unit(random);
        c.push_back({radius * std::cos(angle), 0.25 * radius * std::sin(angle), radius * std::sin(angle)});
    }
    return c;
}

// A band wound four times round a centre, out along one arm and back along the other.
Corners Spiral(int n)
{
    const int arm = n / 2;
    Corners c;
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < arm; ++k) {
            const double t = static_cast<double>(side ? arm - 1 - k : k) / (arm - 1);
            const double angle = 8 * std::numbers::pi * t, radius = 1 + 4 * t + (side ? -0.25 : 0.25);
            c.push_back({radius * std::cos(angle), radius * std::sin(angle), 0});
        }
    return c;
}

void Cut(benchmark::State& state, const Corners& c)
{
    for (auto _ : state) {
        auto triangles = Triangulate(c);
        if (triangles.size() != c.size() - 2)
            state.SkipWithError("not n - 2 triangles");
        benchmark::DoNotOptimize(triangles.data());
    }
    state.counters["corners"] =
        benchmark::Counter(static_cast<double>(c.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void TriangulateStar(benchmark::State& state)
{
    Cut(state, Star(static_cast<int>(state.range(0))));
}
void TriangulateRandomStar(benchmark::State& state)
{
    Cut(state, RandomStar(static_cast<int>(state.range(0)), 7));
}
void TriangulateSpiral(benchmark::State& state)
{
    Cut(state, Spiral(static_cast<int>(state.range(0))));
}

// 10,000 polygons of 1,000 corners: 100 different ones, each cut 100 times.
void TriangulateScene(benchmark::State& state)
{
    std::vector<Corners> polygons;
    for (unsigned seed = 0; seed < 100; ++seed)
        polygons.push_back(RandomStar(1000, seed));
    for (auto _ : state) {
        std::size_t triangles = 0;
        for (int round = 0; round < 100; ++round)
            for (const Corners& c : polygons)
                triangles += Triangulate(c).size();
        if (triangles != 10000u * 998u)
            state.SkipWithError("not n - 2 triangles");
    }
    state.counters["corners"] = benchmark::Counter(1e7, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(TriangulateStar)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(TriangulateRandomStar)->RangeMultiplier(4)->Range(1250, 80000)->Unit(benchmark::kMillisecond);
BENCHMARK(TriangulateSpiral)->RangeMultiplier(4)->Range(1250, 80000)->Unit(benchmark::kMillisecond);
BENCHMARK(TriangulateScene)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
