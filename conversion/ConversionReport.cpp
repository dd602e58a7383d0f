/*
 * Turns a converted scene into the text a user reads afterwards: a list of warnings about what the
 * editor will drop, cut or misread, and a one-line summary. ConversionWarnings lets each helper
 * append to one shared vector, so the order of its calls is the order of the lines. The costly
 * passes over faces and corners are split into pieces that may run on several threads; each piece
 * fills its own slot, and the slots are joined in scene order, so the result does not depend on
 * timing. BrushSizeOf serves both the hint about metres and the summary. FlagWordWarning stands
 * apart and works on the typed text alone.
 */
#include "conversion/ConversionReport.h"

#include "base/EachOnThreads.h"
#include "base/Text.h"
#include "base/UsableCores.h"
#include "t3d/EditorLimits.h"
#include "t3d/FormatReal.h"
#include "t3d/PolygonBody.h"
#include "t3d/StemOf.h"
#include "t3d/WrittenName.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <utility>

namespace {

// The noun may carry its verb, as in "textured triangle has", so that both agree with the count; 0
// takes the plural.
std::string Plural(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Three significant digits, whole units from 100 on: a brush made in metres
// reads "1.72", not "0.0".
std::string SizeText(double units)
{
    // Written as a negated test so that NaN lands here along with zero and negative sizes; log10
    // below needs a positive finite number.
    if (!(units > 0) || !std::isfinite(units))
        return "0.0";
    // The decimals follow from the power of ten: 44.2 has floor(log10) 1 and gets 1 decimal, 1.72
    // has 0 and gets 2, 0.05 has -2 and gets 4 ("0.0500"). The cap of 9 keeps tiny sizes from
    // growing an endless tail.
    const int decimals = units >= 100 ? 0 : std::min(9, 2 - static_cast<int>(std::floor(std::log10(units))));
    // The largest double has 309 digits before the point and is printed without decimals, so 400
    // bytes hold every result.
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, units);
    return text;
}

// Null covers three cases the callers treat alike: no material reference (negative), a reference
// past the list, and a material without a texture. A non-null result therefore also proves that
// materialRef is a valid index.
const ASE::MATERIAL* TexturedMaterialOf(const ASE& scene, const ASE::GEOMOBJECT& object)
{
    const int ref = object.mesh.materialRef;
    if (ref < 0 || static_cast<std::size_t>(ref) >= scene.materials.size())
        return nullptr;
    const ASE::MATERIAL& m = scene.materials[static_cast<std::size_t>(ref)];
    return m.IsTextured() ? &m : nullptr;
}

// Words that switch the editor's importer to another format on their line.
void ImporterWords(std::vector<std::string>& out, const std::string& what, const std::string& name)
{
    // The match is case-sensitive and finds the word anywhere in the name; a name holding both
    // words gets two warnings.
    for (const char* word : {"ENTITIES", "Tri-mesh,"})
        if (name.find(word) != std::string::npos)
            out.push_back(what + " " + Quoted(name) + " holds \"" + word +
                          "\": the editor's importer reads such a line as another format; rename it");
}

// The stem of name as written, which the other warnings then name, after one
// warning for its control bytes that names them escaped.
std::string WarnControlBytes(std::vector<std::string>& out, const std::string& what, const std::string& name)
{
    const std::string stem = StemOf(name);
    std::string written = WrittenName(stem);
    if (HoldsControlBytes(stem))
        out.push_back(what + " " + Quoted(EscapedControlBytes(stem)) +
                      " holds control characters, which would break the document's lines; it is written as " +
                      Quoted(written));
    return written;
}

// Whether the object is the first with faces to use its material: many
// objects share a few materials, and a name looked up once per material
// spares a scene of many objects a string for each.
class FirstUses {
public:
    explicit FirstUses(const ASE& scene) : m_seen(scene.materials.size(), 0) { }

    // Asking changes the answer: the first call for a material marks it, so each pass over the
    // scene needs its own FirstUses and must ask once per object.
    bool operator()(const ASE::GEOMOBJECT& object)
    {
        const int ref = object.mesh.materialRef;
        // An object without faces must not use up its material, or a later object that does show
        // the texture would be passed over.
        if (object.mesh.numFaces <= 0 || ref < 0 || static_cast<std::size_t>(ref) >= m_seen.size())
            return false;
        return std::exchange(m_seen[static_cast<std::size_t>(ref)], 1) == 0;
    }

private:
    std::vector<char> m_seen;
};

void TextureNameWarnings(std::vector<std::string>& out, const ASE& scene)
{
    // Names are told apart twice: FirstUses skips objects that share a material, and this set
    // skips different materials whose bitmaps have the same stem.
    std::set<std::string> seen;
    FirstUses first(scene);
    for (const ASE::GEOMOBJECT& object : scene.objects) {
        // first must be asked for every object, before the texture test, because it also does the
        // marking.
        const ASE::MATERIAL* m = first(object) ? TexturedMaterialOf(scene, object) : nullptr;
        if (m == nullptr || !seen.insert(StemOf(m->bitmap)).second)
            continue;
        const std::string name = WarnControlBytes(out, "texture name", m->bitmap);
        if (name.empty()) {
            out.push_back("the texture name of " + ObjectCalled(object.name) + " is empty (its *BITMAP file name is " +
                          Quoted(EscapedControlBytes(m->bitmap)) +
                          "); name the bitmap so it has a name before its first \".\"");
            continue;
        }
        if (name.size() > kEditorMostTextureName)
            out.push_back("texture name " + Quoted(name) + " is " + std::to_string(name.size()) +
                          " characters long; the editor holds at most " + std::to_string(kEditorMostTextureName));
        // The first space or comma decides: "old brick,red" is reported as cut to "old".
        const std::size_t cut = name.find_first_of(" ,");
        if (cut != std::string::npos)
            out.push_back("texture name " + Quoted(name) + " holds a " + (name[cut] == ' ' ? "space" : "comma") +
                          "; the editor cuts the name there, to " + Quoted(name.substr(0, cut)));
        ImporterWords(out, "texture name", name);
    }
}

// What one stretch of an object's faces holds.
struct FaceCounts {
    std::size_t dropped = 0, collapsed = 0;
    int firstDropped = -1;
};

// A run of faces [begin, end) of one object, with the texture size and the textured test worked
// out beforehand so that the threads need not repeat them for each face.
struct FaceRange {
    std::size_t object;
    int begin, end;
    TEXTURESIZE size;
    bool textured;
};

// A corner as the editor reads it: with the six decimals the document gives.
ASE::VECTOR3 Written(const ASE::VECTOR3& v)
{
    return {WrittenReal(v.x), WrittenReal(v.y), WrittenReal(v.z)};
}

// Vertex and face indices are used unchecked, which relies on the scene having been written
// without a failure. The scene is only read here, so several threads can count different ranges at
// once.
FaceCounts CountFaces(const ASE& scene, const FaceRange& r)
{
    const ASE::MESH& mesh = scene.objects[r.object].mesh;
    FaceCounts counts;
    for (int j = r.begin; j < r.end; ++j) {
        const std::size_t f = 3 * static_cast<std::size_t>(j);
        const ASE::VECTOR3 a = Written(mesh.vertices[static_cast<std::size_t>(mesh.faces[f])]);
        const ASE::VECTOR3 b = Written(mesh.vertices[static_cast<std::size_t>(mesh.faces[f + 1])]);
        const ASE::VECTOR3 c = Written(mesh.vertices[static_cast<std::size_t>(mesh.faces[f + 2])]);
        // The increment runs only for a dropped triangle, and its old value 0 marks the first one.
        // j counts within the object, not within the range, so the number can be shown as it is.
        if (EditorDropsTriangle(a, b, c) && counts.dropped++ == 0)
            counts.firstDropped = j;
        // Counted independently of the test above: one triangle can be both dropped and collapsed.
        if (r.textured && HasCollapsedTextureAxes(scene, static_cast<int>(r.object), j, r.size.width, r.size.height))
            ++counts.collapsed;
    }
    return counts;
}

// A helper thread costs more than this many faces take to check.
constexpr std::size_t kFacesPerHelper = 16384;

// Every face, in stretches spread over the machine's cores: a large scene
// is checked in a fraction of its writing time, a small one on this thread.
std::vector<FaceCounts> CountAllFaces(const ASE& scene, const std::vector<FaceRange>& ranges)
{
    std::size_t faces = 0;
    for (const FaceRange& r : ranges)
        faces += static_cast<std::size_t>(r.end - r.begin);
    std::vector<FaceCounts> counts(ranges.size());
    // No more threads than ranges, and one per 16384 faces: 40000 faces of one object make three
    // ranges but ask for two threads, while 10000 faces give 0 and stay on one.
    const std::size_t wanted = std::min<std::size_t>(ranges.size(), faces / kFacesPerHelper);
    const unsigned workers =
        wanted < 2 ? 1 : static_cast<unsigned>(std::min<std::size_t>(std::min(UsableCores(), 8u), wanted));
    // Each call writes only counts[k], so no lock is needed; the vector has its full length
    // beforehand and must not grow meanwhile.
    ForEachOnThreads(ranges.size(), workers,
                     [&](std::size_t k, unsigned) { counts[k] = CountFaces(scene, ranges[k]); });
    return counts;
}

// A brush this small that loses this much is most likely a scene made in
// metres: the factor makes a figure of 1.75 m as tall as the editor's player
// (78 units).
constexpr double kSmallBrush = 64;
// 78 units over 1.75 m is about 44.6, taken as a whole 45.
constexpr int kMetreScale = 45;

// Both signs must agree: more than a tenth of the triangles dropped (11 of 100, not 10) and a
// longest side below 64 units. An empty scene leaves at the first test, as 0 <= 0.
void MetreScaleWarning(std::vector<std::string>& out, const ASE& scene, std::size_t dropped)
{
    const std::size_t triangles = static_cast<std::size_t>(std::max(scene.CountFaces(), 0));
    // The size takes a pass over every corner: only when the count asks.
    if (dropped * 10 <= triangles)
        return;
    const BrushSize size = BrushSizeOf(scene);
    const double longest = std::max({size.x, size.y, size.z});
    if (longest >= kSmallBrush)
        return;
    out.push_back("the editor drops " + std::to_string(dropped) + " of the brush's " + std::to_string(triangles) +
                  " triangles and its longest side is " + SizeText(longest) +
                  " units: the scene is probably in metres; convert it with --scale " + std::to_string(kMetreScale) +
                  " (" + std::to_string(kMetreScale) + " units a metre, by the player's height)");
}

void GeometryWarnings(std::vector<std::string>& out, const ASE& scene, const std::vector<TEXTURESIZE>& sizes)
{
    constexpr int kStretch = 16384;
    std::vector<FaceRange> ranges;
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        const ASE::GEOMOBJECT& object = scene.objects[i];
        const ASE::MESH& mesh = object.mesh;
        const ASE::MATERIAL* textured = TexturedMaterialOf(scene, object);
        // Without texture vertices there is no texture triangle that could collapse, so such an
        // object is not checked for it even when its material has a texture.
        const bool texturedBody = textured != nullptr && !mesh.textureVertices.empty();
        // sizes runs parallel to scene.materials but may be shorter; a material beyond its end
        // gets the default TEXTURESIZE.
        const TEXTURESIZE size = texturedBody && static_cast<std::size_t>(mesh.materialRef) < sizes.size()
                                     ? sizes[static_cast<std::size_t>(mesh.materialRef)]
                                     : TEXTURESIZE{};
        // Stepping by what is left, not by a full stretch, keeps begin from overflowing near the
        // largest int. An object with no faces adds no range. The ranges of one object end up
        // adjacent and ascending, which the joining loop below needs.
        for (int begin = 0; begin < mesh.numFaces; begin += std::min(kStretch, mesh.numFaces - begin))
            ranges.push_back({i, begin, begin + std::min(kStretch, mesh.numFaces - begin), size, texturedBody});
    }
    const std::vector<FaceCounts> counts = CountAllFaces(scene, ranges);
    std::size_t dropped = 0;
    for (const FaceCounts& stretch : counts)
        dropped += stretch.dropped;
    // Joins the stretches back into one total per object; the inner loop moves k on to the next
    // object's first range.
    for (std::size_t k = 0; k < ranges.size();) {
        const std::size_t i = ranges[k].object;
        FaceCounts total;
        for (; k < ranges.size() && ranges[k].object == i; ++k) {
            // Must come before the sum below: it keeps taking the stretch's value until some
            // stretch has drops. With drops of 0, 2 and 5 and first faces -1, 20000 and 33000, the
            // result is 20000.
            if (total.dropped == 0)
                total.firstDropped = counts[k].firstDropped;
            total.dropped += counts[k].dropped;
            total.collapsed += counts[k].collapsed;
        }
        const ASE::GEOMOBJECT& object = scene.objects[i];
        if (total.dropped != 0)
            out.push_back(ObjectCalled(object.name) + ": " + Plural(total.dropped, "triangle", "triangles") +
                          " the editor drops on import (corners closer than 0.002 or no area), the first is face " +
                          std::to_string(total.firstDropped));
        if (total.collapsed != 0)
            out.push_back(ObjectCalled(object.name) + ": " +
                          Plural(total.collapsed, "textured triangle has", "textured triangles have") +
                          " a collapsed texture triangle, so the texture lies on them along fallback axes");
    }
    MetreScaleWarning(out, scene, dropped);
}

} // namespace

std::vector<std::string> ConversionWarnings(const ASE& scene, const std::vector<TEXTURESIZE>& sizes,
                                            PolyFlags customFlags, bool deriveFlags, long long written)
{
    std::vector<std::string> out;
    GeometryWarnings(out, scene, sizes);
    TextureNameWarnings(out, scene);
    // The inner call runs first, so a warning about control bytes precedes those about importer
    // words, which then quote the name as written.
    ImporterWords(out, "brush name", WarnControlBytes(out, "brush name", scene.name));
    const std::uint64_t polygons =
        written >= 0 ? static_cast<std::uint64_t>(written) : static_cast<std::uint32_t>(scene.CountFaces());
    if (polygons > static_cast<std::uint64_t>(kEditorMostPolygons))
        out.push_back("the brush has " + std::to_string(polygons) +
                      " polygons; the editor cannot render a brush of more than 65,536");
    // A derived flag word is not the user's to change, so customFlags is looked at only when it is
    // in use.
    if (!deriveFlags && (customFlags & kEditorStrippedFlags) != 0)
        out.push_back("the flag word " + std::to_string(customFlags) +
                      " holds PF_NoMerge (0x10000), which the editor strips on import");
    for (const ASE::SKIPPED& skipped : scene.skipped)
        out.push_back(ObjectCalled(skipped.name) + " was skipped: it has no " +
                      (skipped.error == ASE::NO_FACES ? "faces (*MESH_NUMFACES 0)" : "vertices (*MESH_NUMVERTEX 0)"));
    return out;
}

std::string FlagWordWarning(const std::string& text, int value, const std::string& marker)
{
    // i is the index of the first digit, behind one optional sign; a lone "+" or "-" leaves no
    // digits and counts as not decimal.
    std::size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    const bool digits = i < text.size() && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
    const std::string taken = std::to_string(static_cast<PolyFlags>(value));
    if (!digits)
        return "the flag word \"" + marker + text + "\" is not a decimal number; it was taken as " + taken;
    // A plain number the 32-bit word cannot hold saturates.
    std::size_t first = i;
    // Leading zeros do not count towards the length, but the last digit stays even if it is 0:
    // "000" leaves "0" for stoll.
    while (first + 1 < text.size() && text[first] == '0')
        ++first;
    // The negative side reaches one further: "-2147483648" is plain, "2147483648" is out of range.
    const long long most = text[0] == '-' ? 2147483648LL : 2147483647LL;
    // The length is tested first because stoll throws on a number too long for it; ten digits
    // always fit a long long.
    if (text.size() - first > 10 || std::stoll(text.substr(first)) > most)
        return "the flag word \"" + marker + text + "\" is out of the 32-bit range; it was taken as " + taken;
    return {};
}

namespace {

// Starts inside out, with lo at +infinity and hi at -infinity, so the first corner sets both ends
// and joining an empty part changes nothing.
struct Extent {
    double lo[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity()};
    double hi[3] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity()};

    // Taken in corner order, so that of equal values (0 and -0) the first stays.
    void Widen(const double p[3]) { Widen(p, p); }

    void Widen(const Extent& part) { Widen(part.lo, part.hi); }

private:
    void Widen(const double low[3], const double high[3])
    {
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], low[a]);
            hi[a] = std::max(hi[a], high[a]);
        }
    }
};

Extent ExtentOf(const ASE::MESH& mesh)
{
    Extent extent;
    const std::size_t corners = 3 * static_cast<std::size_t>(std::max(mesh.numFaces, 0));
    // Goes by the corners the faces use, not by the vertex list, so a vertex no face refers to
    // does not enlarge the brush.
    for (std::size_t k = 0; k < corners && k < mesh.faces.size(); ++k) {
        const ASE::VECTOR3& v = mesh.vertices[static_cast<std::size_t>(mesh.faces[k])];
        const double p[3] = {v.x, v.y, v.z};
        extent.Widen(p);
    }
    return extent;
}

// Below this many corners a helper thread costs more than it saves.
constexpr std::size_t kCornersPerHelper = std::size_t{1} << 18;

} // namespace

// Object by object, on several threads for a large scene, and the objects'
// extents joined in their order: the same figure as one pass over every corner.
BrushSize BrushSizeOf(const ASE& scene)
{
    std::size_t corners = 0;
    for (const ASE::GEOMOBJECT& object : scene.objects)
        corners += 3 * static_cast<std::size_t>(std::max(object.mesh.numFaces, 0));
    std::vector<Extent> extents(scene.objects.size());
    ForEachOnThreads(scene.objects.size(), WorkersFor(corners, kCornersPerHelper, 4),
                     [&](std::size_t i, unsigned) { extents[i] = ExtentOf(scene.objects[i].mesh); });
    Extent all;
    for (const Extent& extent : extents)
        all.Widen(extent);
    // Still inside out means that no corner was seen; without this test the subtraction would give
    // -infinity instead of zero.
    if (all.lo[0] > all.hi[0])
        return {};
    return {all.hi[0] - all.lo[0], all.hi[1] - all.lo[1], all.hi[2] - all.lo[2]};
}

namespace {

// The texture names the brush's polygons carry, each once.
std::size_t TextureNameCount(const ASE& scene)
{
    std::set<std::string> names;
    FirstUses first(scene);
    for (const ASE::GEOMOBJECT& object : scene.objects)
        if (first(object))
            if (const ASE::MATERIAL* m = TexturedMaterialOf(scene, object); m != nullptr)
                names.insert(StemOf(m->bitmap));
    return names.size();
}

} // namespace

std::string ConversionSummary(const std::string& asePath, const std::string& t3dPath, const ASE& scene, int warnings,
                              const std::string& placed, long long polygons)
{
    return ConversionSummary(asePath, t3dPath, scene, BrushSizeOf(scene), warnings, placed, polygons);
}

// Takes the size as an argument so that a caller who has measured it is spared a second pass over
// every corner. warnings must not be negative, since it is cast to an unsigned count.
std::string ConversionSummary(const std::string& asePath, const std::string& t3dPath, const ASE& scene,
                              const BrushSize& size, int warnings, const std::string& placed, long long polygons)
{
    const std::string extent = SizeText(size.x) + " x " + SizeText(size.y) + " x " + SizeText(size.z);
    return asePath + " -> " + t3dPath + ": " +
           Plural(polygons >= 0 ? static_cast<std::size_t>(polygons) : static_cast<std::uint32_t>(scene.CountFaces()),
                  "polygon", "polygons") +
           ", " + Plural(TextureNameCount(scene), "texture", "textures") + ", " +
           Plural(static_cast<std::size_t>(warnings), "warning", "warnings") + ", brush " + extent + " units" + placed;
}
