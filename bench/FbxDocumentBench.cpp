// The FBX document reader on a big mesh in each encoding, against the floor
// of parsing the same numbers with a bare from_chars loop.
#include "import/FbxDocument.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// The size of the mesh: this many points, so three times as many reals, and this many polygon
// indices.
constexpr int kCorners = 1'000'000;

std::vector<double> Corners()
{
    // A fixed seed, so that repeated runs parse the same numbers and their times can be compared.
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> coordinate(-500, 500);
    std::vector<double> reals(3 * kCorners);
    for (double& r : reals)
        r = coordinate(random);
    return reals;
}

std::vector<std::int32_t> Indices()
{
    std::vector<std::int32_t> indices(kCorners);
    // FBX marks the last corner of a polygon by storing its index as -index - 1. Corners 3, 4 and
    // 5 give 1, 1 and -2, the last standing for point 1.
    for (int i = 0; i < kCorners; ++i)
        indices[static_cast<std::size_t>(i)] = i % 3 == 2 ? -(i / 3) - 1 : i / 3;
    return indices;
}

// The numbers as exporters write them, comma-separated, a line break every
// perLine values (0: none).
std::string NumberList(int perLine)
{
    std::string text;
    char number[32];
    int n = 0;
    for (const double r : Corners()) {
        // n is tested before it is counted, so the first number gets no comma. With perLine 12 the
        // break comes before the 12th number: the first line holds 11, the later ones 12.
        if (n++)
            text += perLine && n % perLine == 0 ? ",\n\t\t" : ",";
        const int length = std::snprintf(number, sizeof number, "%.6f", r);
        text.append(number, static_cast<std::size_t>(length));
    }
    text += "\n";
    return text;
}

std::string IndexList(int perLine)
{
    std::string text;
    int n = 0;
    for (const std::int32_t i : Indices()) {
        if (n++)
            text += perLine && n % perLine == 0 ? ",\n\t\t" : ",";
        text += std::to_string(i);
    }
    return text + "\n";
}

// The 7.x form, where an array states its count behind "*" and holds its numbers in a block under
// "a:".
std::string Ascii7()
{
    return "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nObjects:  {\n"
           "\tGeometry: 1, \"Geometry::\", \"Mesh\" {\n\t\tVertices: *" +
           std::to_string(3 * kCorners) + " {\n\t\t\ta: " + NumberList(0) + "\t\t}\n\t\tPolygonVertexIndex: *" +
           std::to_string(kCorners) + " {\n\t\t\ta: " + IndexList(0) + "\t\t}\n\t}\n}\n";
}

// The 6.1 form: the mesh lists sit in the Model itself, straight behind their names with no count,
// and run over many lines.
std::string Ascii61()
{
    return "; FBX 6.1.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 6100\n}\nObjects:  {\n"
           "\tModel: \"Model::Mesh\", \"Mesh\" {\n\t\tVertices: " +
           NumberList(12) + "\t\tPolygonVertexIndex: " + IndexList(24) + "\t}\n}\n";
}

// The lowest byte comes first whatever the machine's own order: Little(7500, 4) gives 4C 1D 00 00.
std::string Little(std::uint64_t value, int bytes)
{
    std::string out;
    for (int k = 0; k < bytes; ++k)
        out += static_cast<char>((value >> (8 * k)) & 0xFF);
    return out;
}

// An array property is its type letter, the number of elements (not bytes), a flag for
// compression, the stored length in bytes, then the data.
std::string ArrayProperty(char type, std::size_t count, const std::string& raw, bool compressed)
{
    std::string stored = raw;
    if (compressed) {
        // compressBound gives the worst case to allocate; compress then sets size to the length it
        // used, and the resize drops the unused tail, which would otherwise count as stored data.
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        stored.assign(size, '\0');
        compress(reinterpret_cast<Bytef*>(stored.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                 static_cast<uLong>(raw.size()));
        stored.resize(size);
    }
    return type + Little(count, 4) + Little(compressed ? 1 : 0, 4) + Little(stored.size(), 4) + stored;
}

// Records with 64-bit offsets: Objects { Geometry { Vertices, PolygonVertexIndex } }.
std::string Binary(bool compressed)
{
    std::string corners;
    for (const double r : Corners())
        corners += Little(std::bit_cast<std::uint64_t>(r), 8);
    std::string indices;
    for (const std::int32_t i : Indices())
        indices += Little(static_cast<std::uint32_t>(i), 4);
    // An all-zero record header ends a list of children. Its 25 bytes are three 8-byte fields and
    // the byte for the name's length.
    const std::string null(25, '\0');
    const auto record = [](std::size_t at, const std::string& name, std::size_t count, const std::string& list,
                           const std::string& children) {
        // A record states where it ends counted from the start of the file, so the caller must
        // pass the exact offset at which the record will lie.
        const std::size_t end = at + 25 + name.size() + list.size() + children.size();
        return Little(end, 8) + Little(count, 8) + Little(list.size(), 8) + static_cast<char>(name.size()) + name +
               list + children;
    };
    // The length is given because the signature holds zero bytes, at which a plain literal would
    // be cut.
    std::string file("Kaydara FBX Binary  \0\x1a\0", 23);
    file += Little(7500, 4);
    const std::size_t objects = file.size();
    // 7 and 8 are the lengths of "Objects" and "Geometry". Neither has properties, so its first
    // child follows its name directly: objects is 27, geometry 59, vertices 92.
    const std::size_t geometry = objects + 25 + 7;
    const std::size_t vertices = geometry + 25 + 8;
    const std::string v = record(vertices, "Vertices", 1, ArrayProperty('d', corners.size() / 8, corners, compressed), "");
    // Its offset depends on the stored size of the vertices, so v has to be built first.
    const std::string p = record(vertices + v.size(), "PolygonVertexIndex", 1,
                                 ArrayProperty('i', indices.size() / 4, indices, compressed), "");
    const std::string g = record(geometry, "Geometry", 0, "", v + p + null);
    return file + record(objects, "Objects", 0, "", g + null) + null;
}

void Read(benchmark::State& state, const std::string& bytes)
{
    for (auto _ : state) {
        FbxDocument document;
        std::string reason;
        if (!ReadFbxDocument(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), document, reason))
            state.SkipWithError(reason.c_str());
        benchmark::DoNotOptimize(document);
    }
    // Counts the bytes of the encoding, not of the mesh, so the deflated file's rate is over
    // compressed bytes; compare encodings by time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

void BM_Ascii7(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count, and the text is costly to build.
    static const std::string text = Ascii7();
    Read(state, text);
}

void BM_Ascii61(benchmark::State& state)
{
    static const std::string text = Ascii61();
    Read(state, text);
}

void BM_BinaryPlain(benchmark::State& state)
{
    static const std::string bytes = Binary(false);
    Read(state, bytes);
}

void BM_BinaryDeflated(benchmark::State& state)
{
    static const std::string bytes = Binary(true);
    Read(state, bytes);
}

// The floor for the 7.x text: its numbers by from_chars into one vector.
void BM_FromCharsFloor(benchmark::State& state)
{
    static const std::string text = NumberList(0) + IndexList(0);
    for (auto _ : state) {
        std::vector<double> reals;
        // Three coordinates and one index per corner, so the vector never grows inside the timing.
        reals.reserve(4 * kCorners);
        const char* at = text.data();
        const char* end = at + text.size();
        while (at < end) {
            double value = 0;
            const std::from_chars_result r = std::from_chars(at, end, value);
            if (r.ec == std::errc{})
                reals.push_back(value);
            // Steps over the comma or line end where the number stopped. After a failed parse
            // r.ptr is still at, so the loop moves on by one byte and ends all the same.
            at = r.ptr + 1;
        }
        benchmark::DoNotOptimize(reals);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

} // namespace

BENCHMARK(BM_Ascii7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ascii61)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromCharsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryDeflated)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
