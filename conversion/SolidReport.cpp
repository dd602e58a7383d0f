/*
 * Words the counts of an edge census and of a polygon merge as phrases for a message. The warning
 * and the summary both ask Closed() first and otherwise share Counts, which joins the counts that
 * are not zero with commas; the warning alone also asks for the place of an edge. Nothing is kept
 * between calls.
 */
#include "conversion/SolidReport.h"

#include "base/Text.h"

#include <charconv>

namespace {

std::string Count(std::uint64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The shortest text that reads back as the written number.
std::string Number(double value)
{
    // The shortest form of a double takes at most 24 characters, so 32 are enough and the error
    // code is not looked at. Minus zero equals 0 and is written as "0", not "-0".
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value == 0 ? 0.0 : value).ptr;
    return std::string(text, end);
}

std::string Point(const ASE::VECTOR3& p)
{
    return Joined({"(", Number(p.x), ",", Number(p.y), ",", Number(p.z), ")"});
}

std::string FirstEdge(const EdgeCensus& census)
{
    return Joined({" (the first from ", Point(census.firstFrom), " to ", Point(census.firstTo), ")"});
}

// The counts that are not zero, the first edge behind the first count of edges.
std::string Counts(const EdgeCensus& census, bool withEdge)
{
    std::string text;
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (census.openEdges != 0)
        add(Count(census.openEdges, "open edge", "open edges") + (withEdge ? FirstEdge(census) : ""));
    // The census holds one first edge, so it is told once: with 2 open and 1 crowded edges it
    // stands behind the open count, and behind the crowded count only when no edge is open.
    if (census.crowdedEdges != 0)
        add(Count(census.crowdedEdges, "edge", "edges") + " of more than two polygons" +
            (withEdge && census.openEdges == 0 ? FirstEdge(census) : ""));
    if (census.flippedFaces != 0)
        add(Count(census.flippedFaces, "flipped face", "flipped faces"));
    return text;
}

} // namespace

std::string ClosedSolidWarning(const EdgeCensus& census)
{
    if (census.Closed())
        return {};
    return "the brush is not a closed solid: " + Counts(census, true) +
           "; the editor's solid geometry may leak; use it as a non-solid brush or close the mesh";
}

std::string ClosedSolidSummary(const EdgeCensus& census)
{
    return census.Closed() ? "closed solid" : Counts(census, false);
}

std::string MergeSummary(std::uint64_t triangles, std::uint64_t polygons)
{
    return Count(triangles, "triangle", "triangles") + " -> " + Count(polygons, "polygon", "polygons");
}
