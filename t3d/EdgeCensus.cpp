/*
 * Counts how polygons meet at their edges by turning corners into integer ids and grouping edge
 * uses by the lower of their two ids. CornerIds hands out the ids, PolygonReader collapses and
 * filters a polygon's ids, and a census sorts each group so that the uses of one edge lie side by
 * side, while FacingSets tracks which neighbours face opposite ways. Census keeps its uses as
 * structs; PackedCensus holds a share of them at a time as packed words. Ids depend on the order
 * in which corners are met, so they must be identified in written order.
 */
#include "t3d/EdgeCensus.h"

#include "t3d/CornerCells.h"
#include "t3d/EditorLimits.h"
#include "t3d/OrderedEdgeCensus.h"
#include "t3d/PolygonBody.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <span>

namespace {

using Vec = ASE::VECTOR3;

// The written corners, each given the id of the first earlier corner the
// editor merges it with, or a new one.
class CornerIds {
public:
    // most bounds the number of ids that will be made. A table size that is a power of two lets
    // Hash mask instead of divide, and a size of at least twice most leaves half the slots empty,
    // which ends the probing in Find and Place. With most = 100 the size doubles from 16 to 256.
    explicit CornerIds(std::size_t most)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * most)
            capacity *= 2;
        m_slots.assign(capacity, Slot{});
    }

    // Merging is not transitive, and a merged corner's own position is not kept. With x at 0,
    // 0.0015 and 0.003 the second joins the first, but the third is compared with 0 alone and gets
    // a new id, though it is within 0.002 of the second. The result therefore depends on the order
    // of the calls.
    int Identify(const Vec& p)
    {
        // A NaN coordinate fails the grid test too, so it goes here and is not turned into a cell
        // index.
        if (!InCornerGrid(p))
            return Outsider(p);
        const CornerCell c = CornerCellOf(p);
        int found = -1;
        EachSearchedCell(c, [&](const CellIndex& cell) {
            const Slot* slot = Find(cell);
            if (slot == nullptr)
                return;
            // A cell's chain runs from newest to oldest and several cells may hold partners, so
            // the walk goes on after a match to find the lowest id.
            for (int r = slot->head; r >= 0; r = m_nextInCell[static_cast<std::size_t>(r)])
                if ((found < 0 || r < found) && EditorMergesCorners(p, m_points[static_cast<std::size_t>(r)]))
                    found = r;
        });
        if (found >= 0)
            return found;
        // Stored in its own cell alone: a later corner across a side reaches this cell through its
        // own search. NewId must come first, since it appends the chain entry that is then linked
        // in front of the old head.
        const int id = NewId(p);
        Slot& slot = Place(c.cell);
        m_nextInCell.back() = slot.head;
        slot.head = id;
        return id;
    }

    const Vec& Point(int id) const { return m_points[static_cast<std::size_t>(id)]; }
    std::size_t Count() const { return m_points.size(); }

    // Every corner is identified: only the points are kept.
    void ReleaseSearch()
    {
        // Identify must not be called on a grid corner from here on, because Hash masks with the
        // table's size less one and the table is now empty.
        m_slots = {};
        m_nextInCell = {};
        m_outsiders.clear();
    }
    void ReleasePoints() { m_points = {}; }

private:
    struct Slot {
        CellIndex cell{};
        int head = -1; // -1: an empty slot
    };

    std::size_t Hash(const CellIndex& c) const { return static_cast<std::size_t>(CellHash(c)) & (m_slots.size() - 1); }

    const Slot* Find(const CellIndex& c) const
    {
        for (std::size_t i = Hash(c);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot& slot = m_slots[i];
            if (slot.head < 0)
                return nullptr;
            if (slot.cell == c)
                return &slot;
        }
    }

    Slot& Place(const CellIndex& c)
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
        // Comparing bits gives the map a strict order even for NaN, which would break an ordering
        // by value.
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
    explicit PolygonReader(CornerIds& corners) : m_corners(corners) { }

    // A polygon of count corners, corner k identified by idOf(k).
    template <class IdOf>
    void Polygon(std::size_t count, IdOf idOf)
    {
        // Ids are appended first and taken back if the polygon is dropped. Corners 5 5 7 9 5
        // become 5 7 9: the second 5 repeats its neighbour and the last one meets the start again.
        // No kept edge therefore runs from a corner to itself, which the census relies on when it
        // tells lower from higher.
        const std::size_t start = m_out.ids.size();
        for (std::size_t k = 0; k < count; ++k) {
            const int id = idOf(k);
            if (m_out.ids.size() == start || m_out.ids.back() != id)
                m_out.ids.push_back(id);
        }
        while (m_out.ids.size() > start + 1 && m_out.ids.back() == m_out.ids[start])
            m_out.ids.pop_back();
        // Area is tested for triangles alone. Corners of a dropped polygon keep their ids, so
        // later corners can still merge with them.
        if (m_out.ids.size() - start < 3 || (m_out.ids.size() - start == 3 && NoArea(start))) {
            m_out.ids.resize(start);
            return;
        }
        m_out.first.push_back(m_out.ids.size());
    }

    IdPolygons Take() { return std::move(m_out); }

    // Whether the one polygon read since Clear was kept, and its ids.
    bool Kept() const { return m_out.Count() == 1; }
    // Shows all ids held, so it is one polygon's only when Clear ran before that polygon; the span
    // lasts until the next Polygon or Clear.
    std::span<const int> Last() const { return m_out.ids; }
    void Clear()
    {
        m_out.ids.clear();
        m_out.first.resize(1);
    }

private:
    bool NoArea(std::size_t start) const
    {
        return EditorDropsTriangle(m_corners.Point(m_out.ids[start]), m_corners.Point(m_out.ids[start + 1]),
                                   m_corners.Point(m_out.ids[start + 2]));
    }

    CornerIds& m_corners;
    IdPolygons m_out;
};

// Identifies a vertex when a polygon first uses it, so ids follow written order and unused
// vertices get none. The table of ids starts afresh per object, while corners is shared, so
// objects that touch can share edges.
IdPolygons ReadPolygons(const ASE& scene, const BrushPolygons* merged, CornerIds& corners)
{
    PolygonReader reader(corners);
    std::vector<int> ids; // per vertex of the object; -1 not yet seen
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        const ASE::MESH& mesh = scene.objects[i].mesh;
        ids.assign(mesh.vertices.size(), -1);
        auto idOf = [&](int vertex) {
            int& id = ids[static_cast<std::size_t>(vertex)];
            if (id < 0)
                id = corners.Identify(WrittenPoint(mesh.vertices[static_cast<std::size_t>(vertex)]));
            return id;
        };
        if (merged != nullptr) {
            const ObjectPolygons& polygons = (*merged)[i];
            for (std::size_t k = 0; k < polygons.Count(); ++k) {
                const std::span<const int> c = polygons.Corners(k);
                reader.Polygon(c.size(), [&](std::size_t n) { return idOf(c[n]); });
            }
            continue;
        }
        for (std::size_t f = 0; f < static_cast<std::size_t>(std::max(mesh.numFaces, 0)); ++f) {
            // The second corner is written first, so face 4 5 6 is read as 5 4 6, which reverses
            // the way its edges run.
            const int written[3] = {mesh.faces[3 * f + 1], mesh.faces[3 * f], mesh.faces[3 * f + 2]};
            reader.Polygon(3, [&](std::size_t n) { return idOf(written[n]); });
        }
    }
    return reader.Take();
}

// One use of an edge by a polygon; the lower corner is that of its group.
struct EdgeUse {
    int high;
    int polygon;
    std::uint8_t corner; // where in the polygon the edge starts
    bool rising;         // written from the lower corner to the higher
};

bool WrittenBefore(const EdgeUse& a, const EdgeUse& b)
{
    return a.polygon != b.polygon ? a.polygon < b.polygon : a.corner < b.corner;
}

// Sets of polygons joined at shared edges, each polygon knowing whether it
// faces the way of its set's root (by rank, so the chains stay short).
class FacingSets {
public:
    explicit FacingSets(std::size_t n) : m_parent(n), m_rank(n, 0), m_turned(n, 0)
    {
        for (std::size_t i = 0; i < n; ++i)
            m_parent[i] = static_cast<int>(i);
    }

    // turned: a and b run their shared edge the same way, so face opposite ways.
    void Join(int a, int b, bool turned)
    {
        // Facings are parities, so they combine by exclusive or, and swapping the roots needs no
        // swap of ta and tb. If a is turned against ra, b agrees with rb and the edge says turned,
        // then 1 ^ 0 ^ 1 = 0 and rb agrees with ra.
        auto [ra, ta] = Find(a);
        auto [rb, tb] = Find(b);
        if (ra == rb)
            return;
        if (m_rank[static_cast<std::size_t>(ra)] < m_rank[static_cast<std::size_t>(rb)])
            std::swap(ra, rb);
        m_parent[static_cast<std::size_t>(rb)] = ra;
        if (m_rank[static_cast<std::size_t>(ra)] == m_rank[static_cast<std::size_t>(rb)])
            ++m_rank[static_cast<std::size_t>(ra)];
        m_turned[static_cast<std::size_t>(rb)] = static_cast<std::uint8_t>(ta ^ tb ^ (turned ? 1 : 0));
    }

    // In each set, the fewer of its two facings.
    std::size_t Fewer()
    {
        // Counts are kept at the roots; other entries stay zero and add nothing. A joined set of
        // 12 faces with 2 turned round gives 10 and 2, so it adds 2; a set that faces inwards as a
        // whole adds 0.
        std::vector<std::array<int, 2>> counts(m_parent.size(), {0, 0});
        for (std::size_t i = 0; i < m_parent.size(); ++i) {
            const auto [root, turned] = Find(static_cast<int>(i));
            ++counts[static_cast<std::size_t>(root)][turned];
        }
        std::size_t fewer = 0;
        for (const auto& c : counts)
            fewer += static_cast<std::size_t>(std::min(c[0], c[1]));
        return fewer;
    }

private:
    std::pair<int, unsigned> Find(int x) const
    {
        unsigned turned = 0;
        while (m_parent[static_cast<std::size_t>(x)] != x) {
            turned ^= m_turned[static_cast<std::size_t>(x)];
            x = m_parent[static_cast<std::size_t>(x)];
        }
        return {x, turned};
    }

    std::vector<int> m_parent;
    std::vector<std::uint8_t> m_rank;   // at most the bits of a count of polygons
    std::vector<std::uint8_t> m_turned; // against the parent
};

// Groups uses with a counting sort: count, sum to offsets, then place. Counts 2, 0, 1 for lower
// corners 0, 1, 2 give first = 0, 2, 2, 3, so corner 2 owns uses[2]. open may be null; otherwise
// edges are appended to what it holds.
EdgeCensus Census(const IdPolygons& polygons, const CornerIds& corners, std::vector<WrittenEdge>* open)
{
    // Uses grouped by their lower corner.
    std::vector<std::size_t> first(corners.Count() + 1, 0);
    auto eachEdge = [&](auto&& use) {
        for (std::size_t p = 0; p < polygons.Count(); ++p)
            for (std::size_t k = polygons.first[p]; k < polygons.first[p + 1]; ++k) {
                const int from = polygons.ids[k];
                const int to = polygons.ids[k + 1 < polygons.first[p + 1] ? k + 1 : polygons.first[p]];
                use(from, to, p, k - polygons.first[p]);
            }
    };
    eachEdge(
        [&](int from, int to, std::size_t, std::size_t) { ++first[static_cast<std::size_t>(std::min(from, to)) + 1]; });
    for (std::size_t i = 0; i < corners.Count(); ++i)
        first[i + 1] += first[i];
    std::vector<EdgeUse> uses(polygons.ids.size());
    {
        std::vector<std::size_t> next(first.begin(), first.end() - 1);
        eachEdge([&](int from, int to, std::size_t p, std::size_t corner) {
            uses[next[static_cast<std::size_t>(std::min(from, to))]++] = {
                std::max(from, to), static_cast<int>(p), static_cast<std::uint8_t>(std::min<std::size_t>(corner, 255)),
                from < to};
        });
    }

    EdgeCensus census;
    // These point into uses; sorting later groups moves no earlier one, so they stay valid to the
    // end.
    const EdgeUse* firstOpen = nullptr;
    const EdgeUse* firstCrowded = nullptr;
    int openLow = 0, crowdedLow = 0;
    FacingSets facing(polygons.Count());
    std::vector<std::pair<const EdgeUse*, int>> openUses;
    for (std::size_t low = 0; low < corners.Count(); ++low) {
        const auto begin = uses.begin() + static_cast<std::ptrdiff_t>(first[low]);
        const auto end = uses.begin() + static_cast<std::ptrdiff_t>(first[low + 1]);
        // Equal higher corners then lie side by side, and within such a run the first use is the
        // earliest written, which is the one remembered below.
        std::sort(begin, end, [](const EdgeUse& a, const EdgeUse& b) {
            return a.high != b.high ? a.high < b.high : WrittenBefore(a, b);
        });
        for (auto g = begin; g != end;) {
            auto stop = g + 1;
            while (stop != end && stop->high == g->high)
                ++stop;
            const std::ptrdiff_t n = stop - g;
            if (n == 1) {
                ++census.openEdges;
                if (open != nullptr)
                    openUses.push_back({&*g, static_cast<int>(low)});
                if (firstOpen == nullptr || WrittenBefore(*g, *firstOpen)) {
                    firstOpen = &*g;
                    openLow = static_cast<int>(low);
                }
            } else if (n > 2) {
                ++census.crowdedEdges;
                if (firstCrowded == nullptr || WrittenBefore(*g, *firstCrowded)) {
                    firstCrowded = &*g;
                    crowdedLow = static_cast<int>(low);
                }
            } else if (g->polygon != (g + 1)->polygon) {
                // Two polygons that face the same way run their shared edge in opposite
                // directions. In 0 1 2 and 0 2 3 the first runs 2 to 0 and the second 0 to 2, so
                // rising differs and the join is not turned. An edge used twice by one polygon
                // joins nothing and is not counted.
                facing.Join(g->polygon, (g + 1)->polygon, g->rising == (g + 1)->rising);
            }
            g = stop;
        }
    }
    census.flippedFaces = facing.Fewer();
    const EdgeUse* shown = firstOpen != nullptr ? firstOpen : firstCrowded;
    if (shown != nullptr) {
        const int low = firstOpen != nullptr ? openLow : crowdedLow;
        // The id pair is turned back into the written direction: a falling use started at its
        // higher corner.
        census.firstFrom = corners.Point(shown->rising ? low : shown->high);
        census.firstTo = corners.Point(shown->rising ? shown->high : low);
    }
    if (open != nullptr) {
        std::sort(openUses.begin(), openUses.end(),
                  [](const auto& a, const auto& b) { return WrittenBefore(*a.first, *b.first); });
        for (const auto& [use, low] : openUses)
            open->push_back(
                {corners.Point(use->rising ? low : use->high), corners.Point(use->rising ? use->high : low)});
    }
    return census;
}

// The kept polygons as ids, each polygon's end after its last.
struct FlatPolygons {
    std::vector<int> ids;
    std::vector<std::uint32_t> ends;

    template <class Visit>
    void Each(Visit&& visit) const
    {
        std::size_t begin = 0;
        for (const std::uint32_t end : ends) {
            visit(std::span<const int>(ids.data() + begin, end - begin));
            begin = end;
        }
    }
};

// The same count as Census in less memory: each use of an edge is one word
// (its higher corner, its place in written order, its polygon and whether it
// rises), grouped by its lower corner, a share of them held at a time.
class PackedUses {
public:
    // A box of 8 corners, 12 triangles and 36 places needs 4 + 6 + 4 + 1 = 15 bits. Places have
    // their own limit because m_first and the polygon ends hold counts of them in 32 bits.
    static bool Fit(std::size_t places, std::size_t polygons, std::size_t corners)
    {
        return BitsFor(corners) + BitsFor(places) + BitsFor(polygons) + 1 <= 64 && BitsFor(places) <= 32;
    }

    // Fit(places, polygons, corners) must hold for the polygons.
    PackedUses(const FlatPolygons& polygons, std::size_t corners)
        : m_placeBits(BitsFor(polygons.ids.size())), m_polygonBits(BitsFor(polygons.ends.size())),
          m_first(corners + 1, 0)
    {
        EachEdge(polygons, [&](std::size_t from, std::size_t to, std::size_t, std::size_t) {
            ++m_first[std::min(from, to) + 1];
        });
        for (std::size_t i = 0; i < corners; ++i)
            m_first[i + 1] += m_first[i];
    }

    // Holds the uses of the lower corners from begin up to the end returned:
    // a share of all uses, or one corner's.
    std::size_t Fill(const FlatPolygons& polygons, std::size_t begin)
    {
        // With 800 uses the share is 100: corners with 60, 30 and 20 uses give 90, then 110, so
        // the third waits for the next call. A corner with 150 uses is held alone, as end starts
        // one past begin. begin must be below Corners().
        const std::size_t share = std::max<std::size_t>(m_first.back() / kShares, 1);
        std::size_t end = begin + 1;
        while (end < Corners() && m_first[end + 1] - m_first[begin] <= share)
            ++end;
        m_begin = begin;
        m_uses.assign(m_first[end] - m_first[begin], 0);
        std::vector<std::uint32_t> next(m_first.begin() + static_cast<std::ptrdiff_t>(begin),
                                        m_first.begin() + static_cast<std::ptrdiff_t>(end));
        // All polygons are walked again for each share, which trades time for the memory of the
        // uses not held.
        EachEdge(polygons, [&](std::size_t from, std::size_t to, std::size_t p, std::size_t place) {
            const std::size_t low = std::min(from, to);
            if (low < begin || low >= end)
                return;
            // The fields lie so that plain integer order is order by higher corner, then by place,
            // which is written order. With 6 place bits and 4 polygon bits the shifts are 11, 5
            // and 1: higher corner 5, place 7, polygon 2 and rising give 10240 + 224 + 4 + 1 =
            // 10469.
            std::uint64_t use = static_cast<std::uint64_t>(std::max(from, to)) << (m_placeBits + m_polygonBits + 1);
            use |= static_cast<std::uint64_t>(place) << (m_polygonBits + 1);
            use |= static_cast<std::uint64_t>(p) << 1;
            use |= from < to ? 1 : 0;
            m_uses[next[low - begin]++ - m_first[begin]] = use;
        });
        return end;
    }

    std::size_t Corners() const { return m_first.size() - 1; }
    // The uses whose lower corner is low, held by the last Fill, in order of
    // the higher corner and then of writing.
    std::span<std::uint64_t> Sorted(std::size_t low)
    {
        const std::span<std::uint64_t> group(m_uses.data() + (m_first[low] - m_first[m_begin]),
                                             m_first[low + 1] - m_first[low]);
        std::sort(group.begin(), group.end());
        return group;
    }
    std::size_t High(std::uint64_t use) const
    {
        return static_cast<std::size_t>(use >> (m_placeBits + m_polygonBits + 1));
    }
    std::size_t Place(std::uint64_t use) const { return Field(use >> (m_polygonBits + 1), m_placeBits); }
    std::size_t Polygon(std::uint64_t use) const { return Field(use >> 1, m_polygonBits); }
    // Written from its lower corner to its higher.
    static bool Rising(std::uint64_t use) { return (use & 1) != 0; }
    void Release()
    {
        m_uses = {};
        m_first = {};
    }

private:
    static unsigned BitsFor(std::size_t n) { return std::max(1u, static_cast<unsigned>(std::bit_width(n))); }
    static std::size_t Field(std::uint64_t bits, unsigned width)
    {
        return static_cast<std::size_t>(bits & ((std::uint64_t{1} << width) - 1));
    }

    template <class Use>
    static void EachEdge(const FlatPolygons& polygons, Use&& use)
    {
        // place runs on across polygons, so it equals the corner's index in ids and orders edges
        // without naming the polygon.
        std::size_t polygon = 0, place = 0;
        polygons.Each([&](std::span<const int> ids) {
            for (std::size_t k = 0; k < ids.size(); ++k, ++place)
                use(static_cast<std::size_t>(ids[k]), static_cast<std::size_t>(ids[(k + 1) % ids.size()]), polygon,
                    place);
            ++polygon;
        });
    }

    // Holding every use at once would cost more than the polygons' sizes.
    static constexpr std::size_t kShares = 8;

    unsigned m_placeBits;
    unsigned m_polygonBits;
    std::size_t m_begin = 0;
    std::vector<std::uint32_t> m_first;
    std::vector<std::uint64_t> m_uses;
};

// An edge of one use, by its place in written order.
struct PlacedEdge {
    std::size_t place;
    std::size_t from, to;
};

// Takes the polygons' memory; pointOf(id) is the point of corner id.
template <class PointOf>
EdgeCensus PackedCensus(FlatPolygons polygons, std::size_t corners, const PointOf& pointOf,
                        std::vector<WrittenEdge>* open)
{
    // The loop mirrors Census and must count alike, since the choice between the two depends on
    // size alone.
    PackedUses uses(polygons, corners);
    EdgeCensus census;
    std::optional<PlacedEdge> firstOpen, firstCrowded;
    FacingSets facing(polygons.ends.size());
    std::vector<PlacedEdge> opens;
    for (std::size_t low = 0, held = 0; low < uses.Corners(); ++low) {
        // held is the end of the range now in memory, so reaching it calls for the next share; it
        // starts at 0, so the first corner fills too.
        if (low == held)
            held = uses.Fill(polygons, low);
        const std::span<std::uint64_t> group = uses.Sorted(low);
        for (std::size_t g = 0; g < group.size();) {
            const std::size_t high = uses.High(group[g]);
            std::size_t stop = g + 1;
            while (stop < group.size() && uses.High(group[stop]) == high)
                ++stop;
            auto edge = [&] {
                const bool rising = PackedUses::Rising(group[g]);
                return PlacedEdge{uses.Place(group[g]), rising ? low : high, rising ? high : low};
            };
            if (stop - g == 1) {
                ++census.openEdges;
                const PlacedEdge e = edge();
                if (open != nullptr)
                    opens.push_back(e);
                if (!firstOpen || e.place < firstOpen->place)
                    firstOpen = e;
            } else if (stop - g > 2) {
                ++census.crowdedEdges;
                const PlacedEdge e = edge();
                if (!firstCrowded || e.place < firstCrowded->place)
                    firstCrowded = e;
            } else if (uses.Polygon(group[g]) != uses.Polygon(group[g + 1])) {
                facing.Join(static_cast<int>(uses.Polygon(group[g])), static_cast<int>(uses.Polygon(group[g + 1])),
                            PackedUses::Rising(group[g]) == PackedUses::Rising(group[g + 1]));
            }
            g = stop;
        }
    }
    // Freed before Fewer allocates its counts; from here on edges are known by corner ids alone.
    uses.Release();
    polygons = {};
    census.flippedFaces = facing.Fewer();
    const std::optional<PlacedEdge>& shown = firstOpen ? firstOpen : firstCrowded;
    if (shown) {
        census.firstFrom = pointOf(shown->from);
        census.firstTo = pointOf(shown->to);
    }
    if (open != nullptr) {
        std::sort(opens.begin(), opens.end(),
                  [](const PlacedEdge& a, const PlacedEdge& b) { return a.place < b.place; });
        for (const PlacedEdge& e : opens)
            open->push_back({pointOf(e.from), pointOf(e.to)});
    }
    return census;
}

} // namespace

EdgeCensus CountBrushEdgesInOrder(const ASE& scene, const BrushPolygons* merged)
{
    std::size_t most = 0;
    for (const ASE::GEOMOBJECT& object : scene.objects)
        most += object.mesh.vertices.size();
    CornerIds corners(most);
    return Census(ReadPolygons(scene, merged, corners), corners, nullptr);
}

EdgeCensus CountPolygonEdges(const std::vector<std::vector<ASE::VECTOR3>>& polygons, std::vector<WrittenEdge>* open)
{
    return CountPolygonEdges(
        polygons.size(), [&](std::size_t i) { return polygons[i].size(); },
        [&](std::size_t i, std::size_t n) { return polygons[i][n]; }, open);
}

EdgeCensus CountPolygonEdges(std::size_t polygons, const std::function<std::size_t(std::size_t)>& countOf,
                             const std::function<ASE::VECTOR3(std::size_t, std::size_t)>& cornerOf,
                             std::vector<WrittenEdge>* open)
{
    std::size_t most = 0;
    // Each corner is identified afresh here, so the bound is the number of corners. countOf is
    // asked again below and must answer the same.
    for (std::size_t i = 0; i < polygons; ++i)
        most += countOf(i);
    CornerIds corners(most);
    PolygonReader reader(corners);
    for (std::size_t i = 0; i < polygons; ++i)
        reader.Polygon(countOf(i), [&](std::size_t n) { return corners.Identify(cornerOf(i, n)); });
    return Census(reader.Take(), corners, open);
}

EdgeCensus CountIndexedPolygonEdges(std::size_t polygons, const std::function<std::size_t(std::size_t)>& countOf,
                                    const std::function<std::size_t(std::size_t, std::size_t)>& pointOf,
                                    std::size_t points, const std::function<ASE::VECTOR3(std::size_t)>& point,
                                    std::vector<WrittenEdge>* open)
{
    // A point identified again would give the same id: ids only grow, and
    // each joins the lowest earlier one it is close to.
    CornerIds corners(points);
    std::vector<int> ids(points, -1);
    std::vector<std::uint32_t> named; // per corner id, the point it was first met as
    auto read = [&](PolygonReader& reader, std::size_t i) {
        reader.Polygon(countOf(i), [&](std::size_t n) {
            const std::size_t k = pointOf(i, n);
            if (ids[k] < 0) {
                ids[k] = corners.Identify(point(k));
                // Ids are dense, so one equal to named's size is new. If point 4 merges with point
                // 0, it gets id 0 while named holds one entry, and named keeps 0 for it.
                if (static_cast<std::size_t>(ids[k]) == named.size())
                    named.push_back(static_cast<std::uint32_t>(k));
            }
            return ids[k];
        });
    };
    // Counted first, without the ids held beside the search for them.
    std::size_t places = 0, kept = 0;
    {
        // After this pass every point that a polygon names has its id, so the second reading takes
        // them from ids. It asks countOf and pointOf again, which must answer as before.
        PolygonReader reader(corners);
        for (std::size_t i = 0; i < polygons; ++i) {
            read(reader, i);
            if (reader.Kept()) {
                places += reader.Last().size();
                ++kept;
            }
            reader.Clear();
        }
    }
    // named holds points in 32 bits and a packed word has 64, so larger input goes to Census,
    // which takes points from corners and not through named.
    if (!PackedUses::Fit(places, kept, corners.Count()) || std::bit_width(points) > 32) {
        PolygonReader reader(corners);
        for (std::size_t i = 0; i < polygons; ++i)
            read(reader, i);
        return Census(reader.Take(), corners, open);
    }
    // The points stay: the area test of the second reading still needs them.
    corners.ReleaseSearch();
    FlatPolygons flat;
    flat.ids.reserve(places);
    flat.ends.reserve(kept);
    {
        PolygonReader reader(corners);
        for (std::size_t i = 0; i < polygons; ++i) {
            read(reader, i);
            if (reader.Kept()) {
                flat.ids.insert(flat.ids.end(), reader.Last().begin(), reader.Last().end());
                flat.ends.push_back(static_cast<std::uint32_t>(flat.ids.size()));
            }
            reader.Clear();
        }
    }
    ids = {};
    // Taken before the release, which sets Count to 0.
    const std::size_t count = corners.Count();
    corners.ReleasePoints();
    // An id's position is asked for again through the point it was first met as, so point must
    // give the same value as before.
    return PackedCensus(
        std::move(flat), count, [&](std::size_t id) { return point(named[id]); }, open);
}
