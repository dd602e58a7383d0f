// The FBX scene reader on node trees built in memory (no file, no document
// reader): one big mesh with one material and with a thousand, and many small
// models, whose time must grow with their count, not its square.
#include "import/ReadFbxScene.h"
#include "support/FbxNodes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// "OO" links object to object, the child's id before the parent's; parent 0 is the scene's root.
FbxNode Connect(std::int64_t child, std::int64_t parent)
{
    return Node("C", {Text("OO"), Int(child), Int(parent)});
}

// A strip of triangles over a grid of points, each material on its share
// of the triangles in turn.
FbxNode Geometry(std::int64_t id, int triangles, int materials)
{
    FbxProperty points;
    points.kind = FbxProperty::FBX_REALS;
    FbxProperty corners;
    corners.kind = FbxProperty::FBX_INTEGERS;
    FbxProperty perPolygon;
    perPolygon.kind = FbxProperty::FBX_INTEGERS;
    // Triangle t uses points up to t + 2, and each column adds two points. One triangle gets 2
    // columns, so 4 points, of which it uses 0 to 2.
    const int columns = triangles / 2 + 2;
    for (int c = 0; c < columns; ++c)
        for (int row = 0; row < 2; ++row)
            points.reals.insert(points.reals.end(), {double(c), double(row), double((c * 7 + row) % 5)});
    for (int t = 0; t < triangles; ++t) {
        // Works out to t itself, since point 2c + row lies in column c. Triangle 3 takes points 3,
        // 4 and 5, the last stored as ~5 = -6 to close the polygon.
        const int a = 2 * (t / 2) + (t % 2);
        corners.integers.insert(corners.integers.end(), {a, a + 1, ~(a + 2)});
        // With 1000 materials triangle 999 has material 999 and triangle 1000 starts again at 0,
        // so neighbours never share one and there are no long runs.
        perPolygon.integers.push_back(t % materials);
    }
    std::vector<FbxNode> children = {Node("Vertices", {points}), Node("PolygonVertexIndex", {corners})};
    if (materials > 1)
        children.push_back(Node("LayerElementMaterial", {Int(0)},
                                {Node("MappingInformationType", {Text("ByPolygon")}),
                                 Node("ReferenceInformationType", {Text("IndexToDirect")}),
                                 Node("Materials", {perPolygon})}));
    // The name, the bytes 0 and 1, then the class, as binary files store it. The length 11 is
    // needed because the literal holds a zero byte.
    return Node("Geometry", {Int(id), Text(std::string("g\0\1Geometry", 11)), Text("Mesh")}, std::move(children));
}

FbxNode Model(std::int64_t id)
{
    std::string name = std::to_string(id);
    // 7 counts the two separator bytes and "Model"; without it the append would stop at the
    // leading zero and add nothing.
    name.append("\0\1Model", 7);
    return Node("Model", {Int(id), Text(name), Text("Mesh")},
                {Node("Properties70", {},
                      {Node("P", {Text("Lcl Translation"), Text("Lcl Translation"), Text(""), Text("A"), Int(1),
                                  Int(2), Int(3)})})});
}

FbxDocument Document(std::vector<FbxNode> objects, std::vector<FbxNode> connections)
{
    FbxDocument d;
    d.version = 7400;
    d.root.children.push_back(Node("Objects", {}, std::move(objects)));
    d.root.children.push_back(Node("Connections", {}, std::move(connections)));
    return d;
}

// One model of 1,000,000 triangles and its materials.
FbxDocument BigMesh(int materials)
{
    std::vector<FbxNode> objects = {Model(1), Geometry(2, 1'000'000, materials)};
    std::vector<FbxNode> connections = {Connect(2, 1), Connect(1, 0)};
    for (int m = 0; m < materials; ++m) {
        // Material ids start at 100, clear of model 1 and geometry 2, and each material is
        // connected to the model, not to the geometry.
        std::string name = std::to_string(m);
        name.append("\0\1Material", 10);
        objects.push_back(Node("Material", {Int(100 + m), Text(name), Text("")}));
        connections.push_back(Connect(100 + m, 1));
    }
    return Document(std::move(objects), std::move(connections));
}

// Models of one triangle each, every one under the one before.
FbxDocument ManyModels(int models)
{
    std::vector<FbxNode> objects, connections;
    for (int k = 0; k < models; ++k) {
        // Models take the odd ids and geometries the even ones, so none collide. For k = 2 the
        // model is 5, its geometry 6 and its parent 3; the first model hangs from the root. The
        // depth of the tree thus equals the number of models.
        const std::int64_t model = 2 * k + 1, geometry = 2 * k + 2;
        objects.push_back(Model(model));
        objects.push_back(Geometry(geometry, 1, 1));
        connections.push_back(Connect(geometry, model));
        connections.push_back(Connect(model, k == 0 ? 0 : model - 2));
    }
    return Document(std::move(objects), std::move(connections));
}

void Read(benchmark::State& state, const FbxDocument& document)
{
    for (auto _ : state) {
        ImportedScene scene;
        std::string reason;
        if (!ReadFbxSceneOf(document, nullptr, scene, reason))
            state.SkipWithError(reason.c_str());
        benchmark::DoNotOptimize(scene);
    }
}

void OneMaterial(benchmark::State& state)
{
    // The document is built before Read enters its timed loop, so only the scene reader is
    // measured.
    Read(state, BigMesh(1));
}

void ThousandMaterials(benchmark::State& state)
{
    Read(state, BigMesh(1000));
}

void Models(benchmark::State& state)
{
    Read(state, ManyModels(static_cast<int>(state.range(0))));
}

} // namespace

BENCHMARK(OneMaterial)->Unit(benchmark::kMillisecond);
BENCHMARK(ThousandMaterials)->Unit(benchmark::kMillisecond);
// Ten times the models should take about ten times as long; a reader quadratic in their count
// would take about a hundred.
BENCHMARK(Models)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
