#include "t3d/EdgeCensus.h"

#include "t3d/EditorLimits.h"
#include "t3d/PolygonBody.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>

namespace {

using Vec = ASE::VECTOR3;

// Cells twice the merge distance wide: a corner's partners lie in its own
// cell or the next one toward the nearer side, on each axis.
constexpr double kCell = 2 * kEditorMergeDistance;
// Beyond this the cells would not fit their integers; such corners are only
// identified when bit-identical.
constexpr double kGridLimit = 1e15;

// The written corners, each given the id of the first earlier corner the
// editor merges it with, or a new one.
class CornerIds {
public:
    explicit CornerIds(std::size_t most)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * most)
            capacity *= 2;
        m_slots.assign(capacity, Slot{});
    }

    int Identify(const Vec& p)
    {
        if (!(std::fabs(p.x) < kGridLimit && std::fabs(p.y) < kGridLimit && std::fabs(p.z) < kGridLimit))
            return Outsider(p);
        const double q[3] = {p.x / kCell, p.y / kCell, p.z / kCell};
        std::int64_t cell[3], side[3];
        for (int a = 0; a < 3; ++a) {
            const double f = std::floor(q[a]);
            cell[a] = static_cast<std::int64_t>(f);
            side[a] = q[a] - f < 0.5 ? -1 : 1;
        }
        int found = -1;
        for (int m = 0; m < 8; ++m) {
            const std::array<std::int64_t, 3> c{cell[0] + (m & 1 ? side[0] : 0), cell[1] + (m & 2 ? side[1] : 0),
                                                cell[2] + (m & 4 ? side[2] : 0)};
            const Slot* slot = Find(c);
            if (slot == nullptr)
                continue;
            for (int r = slot->head; r >= 0; r = m_nextInCell[static_cast<std::size_t>(r)])
                if ((found < 0 || r < found) && EditorMergesCorners(p, m_points[static_cast<std::size_t>(r)]))
                    found = r;
        }
        if (found >= 0)
            return found;
        const int id = NewId(p);
        Slot& slot = Place({cell[0], cell[1], cell[2]});
        m_nextInCell.back() = slot.head;
        slot.head = id;
        return id;
    }

    const Vec& Point(int id) const { return m_points[static_cast<std::size_t>(id)]; }
    std::size_t Count() const { return m_points.size(); }

private:
    struct Slot {
        std::array<std::int64_t, 3> cell{};
        int head = -1; // -1: an empty slot
    };

    std::size_t Hash(const std::array<std::int64_t, 3>& c) const
    {
        std::uint64_t h = static_cast<std::uint64_t>(c[0]) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(c[1]) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
        h ^= static_cast<std::uint64_t>(c[2]) * 0x165667B19E3779F9ull + (h >> 31);
        return static_cast<std::size_t>(h ^ (h >> 32)) & (m_slots.size() - 1);
    }

    const Slot* Find(const std::array<std::int64_t, 3>& c) const
    {
        for (std::size_t i = Hash(c);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot& slot = m_slots[i];
            if (slot.head < 0)
                return nullptr;
            if (slot.cell == c)
                return &slot;
        }
    }

    Slot& Place(const std::array<std::int64_t, 3>& c)
    {
        for (std::size_t i = Hash(c);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[i];
            if (slot.head < 0 || slot.cell == c) {
                slot.cell = c;
                return slot;
            }
        }
    }

    int NewId(const Vec& p)
    {
        m_points.push_back(p);
        m_nextInCell.push_back(-1);
        return static_cast<int>(m_points.size() - 1);
    }

    int Outsider(const Vec& p)
    {
        const std::array key{std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y),
                             std::bit_cast<std::uint64_t>(p.z)};
        const auto [at, added] = m_outsiders.try_emplace(key, 0);
        if (added)
            at->second = NewId(p);
        return at->second;
    }

    std::vector<Slot> m_slots;
    std::vector<Vec> m_points;
    std::vector<int> m_nextInCell;
    std::map<std::array<std::uint64_t, 3>, int> m_outsiders;
};

// The polygons as corner ids, those the editor drops left out.
struct IdPolygons {
    std::vector<std::size_t> first{0};
    std::vector<int> ids;

    std::size_t Count() const { return first.size() - 1; }
};

class PolygonReader {
public:
    PolygonReader(const ASE& scene, CornerIds& corners) : m_scene(scene), m_corners(corners) {}

    void Object(std::size_t object)
    {
        m_mesh = &m_scene.objects[object].mesh;
        m_ids.assign(m_mesh->vertices.size(), -1);
    }

    void Polygon(const int* vertices, std::size_t count)
    {
        const std::size_t start = m_out.ids.size();
        for (std::size_t k = 0; k < count; ++k) {
            const int id = IdOf(vertices[k]);
            if (m_out.ids.size() == start || m_out.ids.back() != id)
                m_out.ids.push_back(id);
        }
        while (m_out.ids.size() > start + 1 && m_out.ids.back() == m_out.ids[start])
            m_out.ids.pop_back();
        if (m_out.ids.size() - start < 3 || (m_out.ids.size() - start == 3 && NoArea(start))) {
            m_out.ids.resize(start);
            return;
        }
        m_out.first.push_back(m_out.ids.size());
    }

    IdPolygons Take() { return std::move(m_out); }

private:
    int IdOf(int vertex)
    {
        int& id = m_ids[static_cast<std::size_t>(vertex)];
        if (id < 0)
            id = m_corners.Identify(WrittenPoint(m_mesh->vertices[static_cast<std::size_t>(vertex)]));
        return id;
    }

    bool NoArea(std::size_t start) const
    {
        return EditorDropsTriangle(m_corners.Point(m_out.ids[start]), m_corners.Point(m_out.ids[start + 1]),
                                   m_corners.Point(m_out.ids[start + 2]));
    }

    const ASE& m_scene;
    CornerIds& m_corners;
    const ASE::MESH* m_mesh = nullptr;
    std::vector<int> m_ids; // per vertex of the object; -1 not yet seen
    IdPolygons m_out;
};

IdPolygons ReadPolygons(const ASE& scene, const BrushPolygons* merged, CornerIds& corners)
{
    PolygonReader reader(scene, corners);
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        const ASE::MESH& mesh = scene.objects[i].mesh;
        reader.Object(i);
        if (merged != nullptr) {
            const ObjectPolygons& polygons = (*merged)[i];
            for (std::size_t k = 0; k < polygons.Count(); ++k)
                reader.Polygon(polygons.Corners(k).data(), polygons.Corners(k).size());
            continue;
        }
        for (std::size_t f = 0; f < static_cast<std::size_t>(std::max(mesh.numFaces, 0)); ++f) {
            const int written[3] = {mesh.faces[3 * f + 1], mesh.faces[3 * f], mesh.faces[3 * f + 2]};
            reader.Polygon(written, 3);
        }
    }
    return reader.Take();
}

// One use of an edge by a polygon, numbered in written order.
struct EdgeUse {
    int low, high, polygon;
    bool rising; // written from low to high
};

// Two polygons sharing an edge; turned: they run it the same way.
struct Neighbours {
    int a, b;
    bool turned;
};

std::size_t FlippedFaces(std::size_t polygons, const std::vector<Neighbours>& pairs)
{
    std::vector<std::size_t> first(polygons + 1, 0);
    for (const Neighbours& n : pairs) {
        ++first[static_cast<std::size_t>(n.a) + 1];
        ++first[static_cast<std::size_t>(n.b) + 1];
    }
    for (std::size_t i = 0; i < polygons; ++i)
        first[i + 1] += first[i];
    std::vector<std::pair<int, bool>> links(first.back());
    std::vector<std::size_t> next(first.begin(), first.end() - 1);
    for (const Neighbours& n : pairs) {
        links[next[static_cast<std::size_t>(n.a)]++] = {n.b, n.turned};
        links[next[static_cast<std::size_t>(n.b)]++] = {n.a, n.turned};
    }
    std::vector<signed char> side(polygons, -1);
    std::vector<int> queue;
    std::size_t flipped = 0;
    for (std::size_t start = 0; start < polygons; ++start) {
        if (side[start] >= 0 || first[start] == first[start + 1])
            continue;
        std::size_t counts[2] = {0, 0};
        side[start] = 0;
        queue.assign(1, static_cast<int>(start));
        for (std::size_t q = 0; q < queue.size(); ++q) {
            const auto p = static_cast<std::size_t>(queue[q]);
            ++counts[static_cast<std::size_t>(side[p])];
            for (std::size_t k = first[p]; k < first[p + 1]; ++k) {
                const auto [other, turned] = links[k];
                signed char& s = side[static_cast<std::size_t>(other)];
                if (s < 0) {
                    s = static_cast<signed char>(turned ? 1 - side[p] : side[p]);
                    queue.push_back(other);
                }
            }
        }
        flipped += std::min(counts[0], counts[1]);
    }
    return flipped;
}

} // namespace

EdgeCensus CountBrushEdges(const ASE& scene, const BrushPolygons* merged)
{
    std::size_t most = 0;
    for (const ASE::GEOMOBJECT& object : scene.objects)
        most += object.mesh.vertices.size();
    CornerIds corners(most);
    const IdPolygons polygons = ReadPolygons(scene, merged, corners);

    // Uses grouped by their lower corner, in written order within each group.
    std::vector<std::size_t> first(corners.Count() + 1, 0);
    std::vector<EdgeUse> uses(polygons.ids.size());
    std::vector<std::size_t> order(polygons.ids.size()); // written position of each use
    {
        for (std::size_t p = 0; p < polygons.Count(); ++p)
            for (std::size_t k = polygons.first[p]; k < polygons.first[p + 1]; ++k) {
                const int from = polygons.ids[k];
                const int to = polygons.ids[k + 1 < polygons.first[p + 1] ? k + 1 : polygons.first[p]];
                ++first[static_cast<std::size_t>(std::min(from, to)) + 1];
            }
        for (std::size_t i = 0; i < corners.Count(); ++i)
            first[i + 1] += first[i];
        std::vector<std::size_t> next(first.begin(), first.end() - 1);
        for (std::size_t p = 0; p < polygons.Count(); ++p)
            for (std::size_t k = polygons.first[p]; k < polygons.first[p + 1]; ++k) {
                const int from = polygons.ids[k];
                const int to = polygons.ids[k + 1 < polygons.first[p + 1] ? k + 1 : polygons.first[p]];
                const std::size_t at = next[static_cast<std::size_t>(std::min(from, to))]++;
                uses[at] = {std::min(from, to), std::max(from, to), static_cast<int>(p), from < to};
                order[at] = k;
            }
    }

    EdgeCensus census;
    std::size_t firstOpen = SIZE_MAX, firstCrowded = SIZE_MAX;
    EdgeUse openUse{}, crowdedUse{};
    std::vector<Neighbours> pairs;
    std::vector<std::size_t> group;
    for (std::size_t low = 0; low < corners.Count(); ++low) {
        group.clear();
        for (std::size_t k = first[low]; k < first[low + 1]; ++k)
            group.push_back(k);
        std::sort(group.begin(), group.end(),
                  [&](std::size_t a, std::size_t b) { return uses[a].high < uses[b].high; });
        for (std::size_t g = 0; g < group.size();) {
            std::size_t end = g + 1;
            while (end < group.size() && uses[group[end]].high == uses[group[g]].high)
                ++end;
            const std::size_t n = end - g;
            std::size_t earliest = order[group[g]];
            for (std::size_t k = g; k < end; ++k)
                earliest = std::min(earliest, order[group[k]]);
            if (n == 1) {
                ++census.openEdges;
                if (earliest < firstOpen) {
                    firstOpen = earliest;
                    openUse = uses[group[g]];
                }
            } else if (n > 2) {
                ++census.crowdedEdges;
                if (earliest < firstCrowded) {
                    firstCrowded = earliest;
                    crowdedUse = uses[group[g]];
                }
            } else {
                const EdgeUse& a = uses[group[g]];
                const EdgeUse& b = uses[group[g + 1]];
                if (a.polygon != b.polygon)
                    pairs.push_back({a.polygon, b.polygon, a.rising == b.rising});
            }
            g = end;
        }
    }
    census.flippedFaces = FlippedFaces(polygons.Count(), pairs);
    const EdgeUse* shown = firstOpen != SIZE_MAX ? &openUse : firstCrowded != SIZE_MAX ? &crowdedUse : nullptr;
    if (shown != nullptr) {
        census.firstFrom = corners.Point(shown->rising ? shown->low : shown->high);
        census.firstTo = corners.Point(shown->rising ? shown->high : shown->low);
    }
    return census;
}
