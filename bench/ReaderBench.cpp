// The reader's hot path: numbers parsed in place against strtod and strtol,
// and keyword searches answered by the index against a word-by-word scan.
#include "ase/KeywordIndex.h"
#include "ase/TokenReader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace {

// Face records and normals as exporters write them, four decimals.
std::string MeshText(int faces)
{
    // A fixed seed, so the indexed and the linear benchmarks search the same text.
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::string text = "*3DSMAX_ASCIIEXPORT 200\n*GEOMOBJECT {\n\t*MESH {\n\t\t*MESH_FACE_LIST {\n";
    char line[200];
    for (int i = 0; i < faces; ++i) {
        // The corner numbers are merely plausible, since nothing here builds a mesh from them.
        // What counts is the shape of the record, with one material id per face.
        std::snprintf(line, sizeof line,
                      "\t\t\t*MESH_FACE %5d:    A: %5d B: %5d C: %5d AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 "
                      "\t*MESH_MTLID %d\n",
                      i, i / 2, i / 2 + 1, i / 2 + 2, i % 3);
        text += line;
    }
    text += "\t\t}\n\t\t*MESH_NORMALS {\n";
    for (int i = 0; i < faces; ++i) {
        std::snprintf(line, sizeof line, "\t\t\t*MESH_FACENORMAL %d\t%.4f\t%.4f\t%.4f\n", i, unit(random), unit(random),
                      unit(random));
        text += line;
        for (int k = 0; k < 3; ++k) {
            std::snprintf(line, sizeof line, "\t\t\t\t*MESH_VERTEXNORMAL %d\t%.4f\t%.4f\t%.4f\n", i + k, unit(random),
                          unit(random), unit(random));
            text += line;
        }
    }
    // Closes the normals, the mesh and the object, in that order.
    return text + "\t\t}\n\t}\n}\n";
}

// Coordinates of the magnitudes scenes hold, as "%.4f" writes them.
std::string RealsText(int count)
{
    std::mt19937_64 random(4);
    std::uniform_real_distribution<double> coordinate(-5000, 5000);
    std::string text;
    char word[64];
    for (int i = 0; i < count; ++i) {
        // The tab in front separates the numbers; strtod skips it as leading white space.
        std::snprintf(word, sizeof word, "\t%.4f", coordinate(random));
        text += word;
    }
    return text;
}

std::string IntsText(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += '\t';
        // The multiplier scatters the values over 0 to 99999, so their lengths vary: 1 gives 7919,
        // and 13 gives 102947, cut to 2947. For 65536 numbers the product stays within a 32-bit
        // int.
        text += std::to_string((i * 7919) % 100000);
    }
    return text;
}

constexpr int kNumbers = 1 << 16;

void ReadRealInPlace(benchmark::State& state)
{
    // Built outside the timed loop, so making the text costs the result nothing.
    const std::string text = RealsText(kNumbers);
    TokenReader in(text);
    double sum = 0, v = 0;
    for (auto _ : state) {
        // Goes back to the start, so that every iteration reads the same 65536 numbers.
        in.SetMark(0);
        for (int i = 0; i < kNumbers; ++i) {
            in.ReadReal(v);
            sum += v;
        }
    }
    // Makes the sum count as used; otherwise the compiler could drop work whose result nobody
    // reads.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kNumbers);
}
BENCHMARK(ReadRealInPlace);

void Strtod(benchmark::State& state)
{
    const std::string text = RealsText(kNumbers);
    double sum = 0;
    for (auto _ : state) {
        const char* p = text.c_str();
        char* end = nullptr;
        // strtod leaves end just past the number it read, and the next call starts from there. The
        // string's terminating zero bounds the last number.
        for (int i = 0; i < kNumbers; ++i, p = end)
            sum += std::strtod(p, &end);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kNumbers);
}
BENCHMARK(Strtod);

void ReadIntInPlace(benchmark::State& state)
{
    const std::string text = IntsText(kNumbers);
    TokenReader in(text);
    long sum = 0;
    int v = 0;
    for (auto _ : state) {
        in.SetMark(0);
        for (int i = 0; i < kNumbers; ++i) {
            in.ReadInt(v);
            sum += v;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kNumbers);
}
BENCHMARK(ReadIntInPlace);

void Strtol(benchmark::State& state)
{
    const std::string text = IntsText(kNumbers);
    long sum = 0;
    for (auto _ : state) {
        // Starts each iteration at the first number again, as SetMark does for the reader.
        const char* p = text.c_str();
        char* end = nullptr;
        for (int i = 0; i < kNumbers; ++i, p = end)
            sum += std::strtol(p, &end, 10);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kNumbers);
}
BENCHMARK(Strtol);

// The plain definition of a search: words one after another from pos.
bool LinearSearch(std::string_view text, std::size_t& pos, std::string_view keyword, std::string_view stop)
{
    // The search moves a copy, so one that fails leaves the caller's position where it was.
    std::size_t p = pos;
    for (;;) {
        while (p < text.size() && IsAseSpace(text[p]))
            ++p;
        if (p == text.size())
            return false;
        std::size_t e = p;
        while (e < text.size() && !IsAseSpace(text[e]))
            ++e;
        // Whole words are compared, so "*MESH_FACE" matches neither "*MESH_FACE_LIST" nor
        // "*MESH_FACENORMAL".
        const std::string_view word = text.substr(p, e - p);
        // Tested before the keyword. Since pos stays in front of the stop word, a following search
        // can still find that word.
        if (word == stop)
            return false;
        if (word == keyword) {
            // Just past the match, so that repeating the search finds the next occurrence instead
            // of the same one.
            pos = e;
            return true;
        }
        p = e;
    }
}

constexpr int kFaces = 20000;

// The face list's loop: each record, then its material id on the rest of the record.
void FindKeywordBeforeIndexed(benchmark::State& state)
{
    const std::string text = MeshText(kFaces);
    TokenReader in(text);
    // The keywords are interned once before timing, leaving just the searches inside the loop.
    const TokenReader::Keyword face = in.Intern("*MESH_FACE");
    const TokenReader::Keyword id = in.Intern("*MESH_MTLID");
    const TokenReader::Keyword geom = in.Intern("*GEOMOBJECT");
    const std::size_t start = text.find("*MESH_FACE_LIST");
    std::size_t found = 0;
    for (auto _ : state) {
        in.SetMark(start);
        // The text's one "*GEOMOBJECT" lies before the start, so the loop ends when no face is
        // left. The inner search stops at the next face, which keeps it from taking a later
        // record's id.
        while (in.FindKeywordBefore(face, geom))
            found += in.FindKeywordBefore(id, face);
    }
    // Each iteration must find one id per face; a search that missed some would look faster than
    // it is.
    if (found != static_cast<std::size_t>(state.iterations()) * kFaces)
        state.SkipWithError("the loop missed faces");
    state.SetItemsProcessed(state.iterations() * kFaces);
}
BENCHMARK(FindKeywordBeforeIndexed);

void FindKeywordBeforeLinear(benchmark::State& state)
{
    const std::string text = MeshText(kFaces);
    const std::size_t start = text.find("*MESH_FACE_LIST");
    std::size_t found = 0;
    for (auto _ : state) {
        // Reset for every iteration, because successful searches move it forward.
        std::size_t pos = start;
        while (LinearSearch(text, pos, "*MESH_FACE", "*GEOMOBJECT"))
            found += LinearSearch(text, pos, "*MESH_MTLID", "*MESH_FACE");
    }
    if (found != static_cast<std::size_t>(state.iterations()) * kFaces)
        state.SkipWithError("the loop missed faces");
    state.SetItemsProcessed(state.iterations() * kFaces);
}
BENCHMARK(FindKeywordBeforeLinear);

// A keyword the text lacks, searched from its start: the bare last material.
void AbsentKeywordIndexed(benchmark::State& state)
{
    const std::string text = MeshText(kFaces);
    TokenReader in(text);
    const TokenReader::Keyword absent = in.Intern("*MAP_DIFFUSE");
    // The text lacks the stop word too, so nothing ends the search before the end of the text.
    const TokenReader::Keyword stop = in.Intern("*SHAPEOBJECT");
    for (auto _ : state) {
        in.SetMark(0);
        benchmark::DoNotOptimize(in.FindKeywordBefore(absent, stop));
    }
}
BENCHMARK(AbsentKeywordIndexed);

void AbsentKeywordLinear(benchmark::State& state)
{
    const std::string text = MeshText(kFaces);
    for (auto _ : state) {
        std::size_t pos = 0;
        // Both words are missing, so each call walks the whole text, word by word.
        benchmark::DoNotOptimize(LinearSearch(text, pos, "*MAP_DIFFUSE", "*SHAPEOBJECT"));
    }
}
BENCHMARK(AbsentKeywordLinear);

// The one pass that builds the index, against the floor of splitting words.
void BuildIndex(benchmark::State& state)
{
    const std::string text = MeshText(kFaces);
    for (auto _ : state)
        benchmark::DoNotOptimize(KeywordIndex::Build(text));
    // Reported as bytes per second, the same measure CountWords uses, so the two can be compared
    // directly.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BuildIndex)->Unit(benchmark::kMillisecond);

void CountWords(benchmark::State& state)
{
    const std::string text = MeshText(kFaces);
    for (auto _ : state) {
        std::size_t words = 0;
        bool inWord = false;
        for (char c : text) {
            const bool space = IsAseSpace(c);
            // Adds one at the first character of a word, where a non-space follows a space or the
            // start. The text "a  b" counts 2, however many spaces lie between.
            words += !space && !inWord;
            inWord = !space;
        }
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(CountWords)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which runs the benchmarks registered above.
BENCHMARK_MAIN();
