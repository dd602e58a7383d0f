// The brush's census object by object: the corners of the whole brush are
// identified once, sorted by cell, and each object's edges are then counted
// on their own, on several threads. Only an edge both of whose corners more
// than one object uses can be used across objects; those are counted
// together at the end.
#include "t3d/EdgeCensus.h"

#include "base/EachOnThreads.h"
#include "base/UsableCores.h"
#include "t3d/CornerCells.h"
#include "t3d/EditorLimits.h"
#include "t3d/OrderedEdgeCensus.h"
#include "t3d/PolygonBody.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Vec = ASE::VECTOR3;
// Cells wider than the ordered census's: fewer corners lie close to a side,
// where the search looks across it. Any size above the reach finds the same
// partners.
constexpr double kCell = 0.25;

// A corner by its place in written order (the first use of each vertex of
// each object); a merged corner is named by the first corner it joins.
using Seq = std::uint32_t;

// Object by object, each polygon's corners as indices into its vertices.
template <class Each>
void EachPolygon(const ASE::MESH& mesh, const ObjectPolygons* merged, Each&& each)
{
    if (merged != nullptr) {
        for (std::size_t k = 0; k < merged->Count(); ++k)
            each(merged->Corners(k));
        return;
    }
    const auto faces = static_cast<std::size_t>(std::max(mesh.numFaces, 0));
    for (std::size_t f = 0; f < faces; ++f) {
        const int written[3] = {mesh.faces[3 * f + 1], mesh.faces[3 * f], mesh.faces[3 * f + 2]};
        each(std::span<const int>(written));
    }
}

// Sorts keys in place (by 11-bit digits, least significant first) that are
// already in order below bit from.
void SortKeys(std::vector<std::uint64_t>& keys, int from)
{
    constexpr int kBits = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kBits;
    // A few keys sort quicker than the digits' counts are cleared.
    if (keys.size() < kBuckets) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    std::vector<std::uint64_t> other(keys.size());
    std::vector<std::size_t> at(kBuckets);
    for (int shift = from; shift < 64; shift += kBits) {
        std::fill(at.begin(), at.end(), 0);
        for (const std::uint64_t k : keys)
            ++at[static_cast<std::size_t>(k >> shift) & (kBuckets - 1)];
        if (std::find(at.begin(), at.end(), keys.size()) != at.end())
            continue; // every key has this digit
        std::size_t sum = 0;
        for (std::size_t& n : at)
            sum += std::exchange(n, sum);
        for (const std::uint64_t k : keys)
            other[at[static_cast<std::size_t>(k >> shift) & (kBuckets - 1)]++] = k;
        keys.swap(other);
    }
}

enum : std::uint8_t {
    kSearch = 1,  // may have partners: shares its cell or lies close to a side
    kFirst = 2,   // the first of its merged corners
    kShared = 4,  // a first corner another object's corners join
    kEarlier = 8, // merges with an earlier corner
};

// Sets of polygons joined at shared edges, each polygon knowing whether it
// faces the way of its set's root (joined by rank, so chains stay short);
// tells a join the facings cannot meet.
class Facings {
public:
    void Reset(std::size_t n)
    {
        m_parent.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            m_parent[i] = static_cast<std::uint32_t>(i);
        m_rank.assign(n, 0);
        m_turned.assign(n, 0);
    }

    // turned: the two face opposite ways. False when they cannot.
    bool Join(std::uint32_t a, std::uint32_t b, bool turned)
    {
        auto [ra, ta] = Find(a);
        auto [rb, tb] = Find(b);
        const auto across = static_cast<std::uint8_t>(ta ^ tb ^ (turned ? 1u : 0u));
        if (ra == rb)
            return across == 0;
        if (m_rank[ra] < m_rank[rb])
            std::swap(ra, rb);
        m_parent[rb] = ra;
        if (m_rank[ra] == m_rank[rb])
            ++m_rank[ra];
        m_turned[rb] = across;
        return true;
    }

    std::pair<std::uint32_t, std::uint8_t> Find(std::uint32_t x) const
    {
        std::uint8_t turned = 0;
        while (m_parent[x] != x) {
            turned ^= m_turned[x];
            x = m_parent[x];
        }
        return {x, turned};
    }

private:
    std::vector<std::uint32_t> m_parent;
    std::vector<std::uint8_t> m_rank;
    std::vector<std::uint8_t> m_turned;
};

// An edge use by its place in written order: object, polygon kept in it,
// corner the edge starts at.
struct UsePlace {
    std::uint32_t object = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t polygon = 0;
    std::uint8_t corner = 0;
    Seq from = 0, to = 0;

    bool Found() const { return object != std::numeric_limits<std::uint32_t>::max(); }
    bool Before(const UsePlace& o) const
    {
        return std::tie(object, polygon, corner) < std::tie(o.object, o.polygon, o.corner);
    }
    void Keep(const UsePlace& o)
    {
        if (o.Found() && (!Found() || o.Before(*this)))
            *this = o;
    }
};

// A use of an edge between two shared corners, with the facing set of its
// polygon within the object and that set's two counts.
struct SharedUse {
    Seq low, high;
    std::uint32_t object, polygon;
    std::uint8_t corner;
    bool rising;
    std::uint8_t parity;
    std::uint32_t set;
    std::array<std::uint32_t, 2> counts;
};

// What one worker counted over the objects it took.
struct Tally {
    std::size_t open = 0, crowded = 0, flipped = 0;
    bool inOrder = false; // the ordered census must be taken
    UsePlace firstOpen, firstCrowded;
    std::vector<SharedUse> shared;

    // An edge used once is open, more than twice crowded; true for a pair,
    // whose facing the caller joins.
    bool CountUses(std::ptrdiff_t uses, const UsePlace& place)
    {
        if (uses == 1) {
            ++open;
            firstOpen.Keep(place);
        } else if (uses > 2) {
            ++crowded;
            firstCrowded.Keep(place);
        }
        return uses == 2;
    }
};

class BrushCensus {
public:
    BrushCensus(const ASE& scene, const BrushPolygons* merged, unsigned threads)
        : m_scene(scene), m_merged(merged), m_threads(threads)
    {
    }

    EdgeCensus Count()
    {
        if (!Lay())
            return CountBrushEdgesInOrder(m_scene, m_merged);
        IdentifyCorners();
        std::vector<Tally> tallies(m_threads);
        std::vector<Worker> workers(m_threads);
        ForEachOnThreads(m_scene.objects.size(), m_threads,
                         [&](std::size_t i, unsigned w) { CountObject(i, workers[w], tallies[w]); });
        workers.clear();
        Tally all;
        for (Tally& t : tallies) {
            all.open += t.open;
            all.crowded += t.crowded;
            all.flipped += t.flipped;
            all.inOrder = all.inOrder || t.inOrder;
            all.firstOpen.Keep(t.firstOpen);
            all.firstCrowded.Keep(t.firstCrowded);
            all.shared.insert(all.shared.end(), t.shared.begin(), t.shared.end());
            t.shared = {};
        }
        CountShared(all);
        if (all.inOrder)
            return CountBrushEdgesInOrder(m_scene, m_merged);
        EdgeCensus census;
        census.openEdges = all.open;
        census.crowdedEdges = all.crowded;
        census.flippedFaces = all.flipped;
        const UsePlace& shown = all.firstOpen.Found() ? all.firstOpen : all.firstCrowded;
        if (shown.Found()) {
            census.firstFrom = PointOf(shown.from);
            census.firstTo = PointOf(shown.to);
        }
        return census;
    }

private:
    // The polygon, its corner and whether the edge rises, in written order.
    struct Use {
        Seq other;
        std::uint32_t place;

        std::uint32_t Polygon() const { return place >> 9; }
        std::uint8_t Corner() const { return static_cast<std::uint8_t>(place >> 1); }
        bool Rising() const { return (place & 1) != 0; }
    };
    static constexpr std::size_t kMostPolygons = std::size_t{1} << 23;

    // One thread's buffers, kept from object to object.
    struct Worker {
        std::vector<Vec> points; // of the object's corners
        std::vector<Seq> ids;
        std::vector<std::uint32_t> first;
        std::vector<std::uint32_t> start, fill;
        std::vector<Use> uses;
        Facings facings;
        std::vector<std::uint32_t> setOf;
        std::vector<std::array<std::uint32_t, 2>> counts;
    };

    const ObjectPolygons* MergedOf(std::size_t i) const { return m_merged != nullptr ? &(*m_merged)[i] : nullptr; }

    // Where each object's vertices and corners lie in the flat arrays; each
    // vertex's place among its object's corners. False: too many corners to
    // name in 32 bits.
    bool Lay()
    {
        const std::size_t objects = m_scene.objects.size();
        m_vertexBase.assign(objects + 1, 0);
        for (std::size_t i = 0; i < objects; ++i)
            m_vertexBase[i + 1] = m_vertexBase[i] + m_scene.objects[i].mesh.vertices.size();
        m_rankOf.assign(m_vertexBase[objects], -1);
        m_cornerBase.assign(objects + 1, 0);
        ForEachOnThreads(objects, m_threads, [&](std::size_t i, unsigned) {
            std::int32_t* rank = m_rankOf.data() + m_vertexBase[i];
            std::int32_t used = 0;
            EachPolygon(m_scene.objects[i].mesh, MergedOf(i), [&](std::span<const int> corners) {
                for (const int v : corners)
                    if (rank[v] < 0)
                        rank[v] = used++;
            });
            m_cornerBase[i + 1] = static_cast<std::size_t>(used);
        });
        for (std::size_t i = 0; i < objects; ++i)
            m_cornerBase[i + 1] += m_cornerBase[i];
        return m_cornerBase[objects] < std::numeric_limits<Seq>::max() / 2;
    }

    Vec PointOf(Seq s) const { return WrittenPoint(*m_at[s]); }

    bool Merges(const Vec& p, Seq r) const
    {
        const Vec q = PointOf(r);
        const bool inside = InCornerGrid(p);
        if (inside != InCornerGrid(q))
            return false;
        return inside ? EditorMergesCorners(p, q) : SameBits(p, q);
    }

    std::uint64_t KeyOf(const Vec& p) const
    {
        return InCornerGrid(p) ? CellHash(CornerCellOf(p, kCell).cell) : OutsiderHash(p);
    }

    // Every corner whose key has the cell part of hash.
    template <class Visit>
    void EachInCell(std::uint64_t hash, Visit&& visit) const
    {
        const std::uint64_t cell = hash & ~m_seqMask;
        const auto top = static_cast<std::size_t>(cell >> m_directoryShift);
        const auto end = m_keys.begin() + static_cast<std::ptrdiff_t>(m_directory[top + 1]);
        for (auto k = std::lower_bound(m_keys.begin() + static_cast<std::ptrdiff_t>(m_directory[top]), end, cell);
             k != end && (*k & ~m_seqMask) == cell; ++k)
            visit(static_cast<Seq>(*k & m_seqMask));
    }

    // Where the sorted keys of each value of their top bits begin, so that a
    // search starts among a few keys.
    void Direct()
    {
        const int bits = std::clamp(static_cast<int>(std::bit_width(m_keys.size())) - 2, 1, 24);
        m_directoryShift = 64 - bits;
        m_directory.assign((std::size_t{1} << bits) + 1, 0);
        for (const std::uint64_t k : m_keys)
            ++m_directory[static_cast<std::size_t>(k >> m_directoryShift) + 1];
        for (std::size_t j = 1; j < m_directory.size(); ++j)
            m_directory[j] += m_directory[j - 1];
    }

    // Each corner's first corner: the earliest first corner it merges with,
    // else itself. Corners alone in their cell and far from its sides have
    // no partner and are not searched.
    void IdentifyCorners()
    {
        const std::size_t corners = m_cornerBase.back();
        m_seqMask = (std::uint64_t{1} << std::bit_width(corners)) - 1;
        m_at.assign(corners, nullptr);
        m_flags.assign(corners, 0);
        m_keys.assign(corners, 0);
        ForEachOnThreads(m_scene.objects.size(), m_threads, [&](std::size_t i, unsigned) {
            const std::vector<Vec>& vertices = m_scene.objects[i].mesh.vertices;
            const std::int32_t* rank = m_rankOf.data() + m_vertexBase[i];
            for (std::size_t v = 0; v < vertices.size(); ++v) {
                if (rank[v] < 0)
                    continue;
                const std::size_t s = m_cornerBase[i] + static_cast<std::size_t>(rank[v]);
                m_at[s] = &vertices[v];
                const Vec p = WrittenPoint(vertices[v]);
                m_keys[s] = (KeyOf(p) & ~m_seqMask) | s;
                if (InCornerGrid(p)) {
                    const CornerCell c = CornerCellOf(p, kCell);
                    if (c.side[0] != 0 || c.side[1] != 0 || c.side[2] != 0)
                        m_flags[s] = kSearch;
                }
            }
        });
        SortKeys(m_keys, static_cast<int>(std::bit_width(m_seqMask)));
        Direct();
        for (std::size_t g = 0; g < corners;) {
            std::size_t end = g + 1;
            while (end < corners && ((m_keys[end] ^ m_keys[g]) & ~m_seqMask) == 0)
                ++end;
            if (end - g > 1)
                for (std::size_t k = g; k < end; ++k)
                    m_flags[static_cast<std::size_t>(m_keys[k] & m_seqMask)] |= kSearch;
            g = end;
        }
        // Most corners merge with no earlier one: found on all threads, the
        // rest then one after another, as each depends on those before.
        m_firstOf.resize(corners);
        constexpr std::size_t kRun = 4096;
        ForEachOnThreads((corners + kRun - 1) / kRun, m_threads, [&](std::size_t run, unsigned) {
            for (std::size_t s = run * kRun; s < std::min(corners, (run + 1) * kRun); ++s) {
                m_firstOf[s] = static_cast<Seq>(s);
                if ((m_flags[s] & kSearch) != 0 && MergesEarlier(static_cast<Seq>(s)))
                    m_flags[s] |= kEarlier;
                else
                    m_flags[s] |= kFirst;
            }
        });
        std::size_t object = 0;
        for (std::size_t s = 0; s < corners; ++s) {
            if ((m_flags[s] & kEarlier) == 0)
                continue;
            while (m_cornerBase[object + 1] <= s)
                ++object;
            const Seq found = SearchFirst(static_cast<Seq>(s));
            m_firstOf[s] = found;
            if (found == s)
                m_flags[s] |= kFirst;
            else if (found < m_cornerBase[object])
                m_flags[found] |= kShared;
        }
        m_keys = {};
        m_directory = {};
    }

    // Calls consider(r) for every corner in the cells p's partners may lie in.
    template <class Consider>
    void EachCandidate(const Vec& p, Consider&& consider) const
    {
        if (!InCornerGrid(p)) {
            EachInCell(OutsiderHash(p), consider);
            return;
        }
        EachSearchedCell(CornerCellOf(p, kCell), [&](const CellIndex& cell) { EachInCell(CellHash(cell), consider); });
    }

    bool MergesEarlier(Seq s) const
    {
        const Vec p = PointOf(s);
        bool merges = false;
        EachCandidate(p, [&](Seq r) { merges = merges || (r < s && Merges(p, r)); });
        return merges;
    }

    Seq SearchFirst(Seq s) const
    {
        const Vec p = PointOf(s);
        Seq found = s;
        auto consider = [&](Seq r) {
            if (r < found && (m_flags[r] & kFirst) != 0 && Merges(p, r))
                found = r;
        };
        EachCandidate(p, consider);
        return found;
    }

    bool Shared(Seq s) const { return (m_flags[s] & kShared) != 0; }

    // The object's polygons as first corners, those the editor drops left out.
    void ReadPolygons(std::size_t i, Worker& w) const
    {
        const Seq* firstOf = m_firstOf.data() + m_cornerBase[i];
        const std::int32_t* rank = m_rankOf.data() + m_vertexBase[i];
        const std::size_t base = m_cornerBase[i];
        w.points.resize(m_cornerBase[i + 1] - base);
        for (std::size_t r = 0; r < w.points.size(); ++r)
            w.points[r] = PointOf(static_cast<Seq>(base + r));
        auto pointOf = [&](Seq s) { return s >= base && s - base < w.points.size() ? w.points[s - base] : PointOf(s); };
        w.ids.clear();
        w.first.assign(1, 0);
        EachPolygon(m_scene.objects[i].mesh, MergedOf(i), [&](std::span<const int> corners) {
            const std::size_t start = w.ids.size();
            for (const int v : corners) {
                const Seq id = firstOf[rank[v]];
                if (w.ids.size() == start || w.ids.back() != id)
                    w.ids.push_back(id);
            }
            while (w.ids.size() > start + 1 && w.ids.back() == w.ids[start])
                w.ids.pop_back();
            const std::size_t n = w.ids.size() - start;
            if (n < 3 || (n == 3 && EditorDropsTriangle(pointOf(w.ids[start]), pointOf(w.ids[start + 1]),
                                                        pointOf(w.ids[start + 2])))) {
                w.ids.resize(start);
                return;
            }
            w.first.push_back(static_cast<std::uint32_t>(w.ids.size()));
        });
    }

    template <class Visit>
    static void EachEdge(const Worker& w, Visit&& visit)
    {
        for (std::size_t p = 0; p + 1 < w.first.size(); ++p)
            for (std::size_t k = w.first[p]; k < w.first[p + 1]; ++k) {
                const Seq from = w.ids[k];
                const Seq to = w.ids[k + 1 < w.first[p + 1] ? k + 1 : w.first[p]];
                visit(from, to, static_cast<std::uint32_t>(p),
                      static_cast<std::uint8_t>(std::min<std::size_t>(k - w.first[p], 255)));
            }
    }

    // Counts the object's edges; an edge that does not touch a corner of this
    // object alone goes to the shared uses instead.
    void CountObject(std::size_t i, Worker& w, Tally& tally) const
    {
        ReadPolygons(i, w);
        if (w.first.size() > kMostPolygons) {
            tally.inOrder = true;
            return;
        }
        const std::size_t base = m_cornerBase[i];
        const std::size_t corners = m_cornerBase[i + 1] - base;
        // An edge is grouped at its lower corner of this object alone.
        auto anchorOf = [&](Seq low, Seq high) { return (Shared(low) ? high : low) - base; };
        w.start.assign(corners + 1, 0);
        const std::size_t sharedFrom = tally.shared.size();
        EachEdge(w, [&](Seq from, Seq to, std::uint32_t, std::uint8_t) {
            const Seq low = std::min(from, to), high = std::max(from, to);
            if (!(Shared(low) && Shared(high)))
                ++w.start[anchorOf(low, high) + 1];
        });
        for (std::size_t a = 0; a < corners; ++a)
            w.start[a + 1] += w.start[a];
        w.uses.resize(w.start[corners]);
        w.fill.assign(w.start.begin(), w.start.end() - 1);
        const auto object = static_cast<std::uint32_t>(i);
        EachEdge(w, [&](Seq from, Seq to, std::uint32_t polygon, std::uint8_t corner) {
            const Seq low = std::min(from, to), high = std::max(from, to);
            if (Shared(low) && Shared(high)) {
                tally.shared.push_back({low, high, object, polygon, corner, from < to, 0, 0, {}});
                return;
            }
            const std::size_t anchor = anchorOf(low, high);
            w.uses[w.fill[anchor]++] = {static_cast<Seq>(low + high - (anchor + base)),
                                        polygon << 9 | static_cast<std::uint32_t>(corner) << 1 | (from < to ? 1u : 0u)};
        });

        const std::size_t polygons = w.first.size() - 1;
        w.facings.Reset(polygons);
        for (std::size_t a = 0; a < corners; ++a) {
            const auto begin = w.uses.begin() + static_cast<std::ptrdiff_t>(w.start[a]);
            const auto end = w.uses.begin() + static_cast<std::ptrdiff_t>(w.start[a + 1]);
            std::sort(begin, end, [](const Use& x, const Use& y) {
                return std::tie(x.other, x.place) < std::tie(y.other, y.place);
            });
            const auto anchor = static_cast<Seq>(a + base);
            for (auto g = begin; g != end;) {
                auto stop = g + 1;
                while (stop != end && stop->other == g->other)
                    ++stop;
                const Seq low = std::min(anchor, g->other), high = std::max(anchor, g->other);
                const UsePlace place{object, g->Polygon(), g->Corner(), g->Rising() ? low : high,
                                     g->Rising() ? high : low};
                if (tally.CountUses(stop - g, place) && g->Polygon() != (g + 1)->Polygon() &&
                    !w.facings.Join(g->Polygon(), (g + 1)->Polygon(), g->Rising() == (g + 1)->Rising()))
                    tally.inOrder = true;
                g = stop;
            }
        }

        // The facing sets, their two counts and the fewer of each.
        w.setOf.assign(polygons, std::numeric_limits<std::uint32_t>::max());
        w.counts.clear();
        for (std::uint32_t p = 0; p < polygons; ++p) {
            const auto [root, turned] = w.facings.Find(p);
            if (w.setOf[root] == std::numeric_limits<std::uint32_t>::max()) {
                w.setOf[root] = static_cast<std::uint32_t>(w.counts.size());
                w.counts.push_back({0, 0});
            }
            ++w.counts[w.setOf[root]][turned];
        }
        for (const auto& c : w.counts)
            tally.flipped += std::min(c[0], c[1]);
        for (std::size_t k = sharedFrom; k < tally.shared.size(); ++k) {
            SharedUse& use = tally.shared[k];
            const auto [root, turned] = w.facings.Find(use.polygon);
            use.parity = turned;
            use.set = w.setOf[root];
            use.counts = w.counts[use.set];
        }
    }

    // The edges between shared corners, from all objects: counted as each
    // object's own, their joins merging the objects' facing sets.
    static void CountShared(Tally& all)
    {
        std::vector<SharedUse>& uses = all.shared;
        if (uses.empty())
            return;
        std::sort(uses.begin(), uses.end(), [](const SharedUse& x, const SharedUse& y) {
            return std::tie(x.low, x.high, x.object, x.polygon, x.corner) <
                   std::tie(y.low, y.high, y.object, y.polygon, y.corner);
        });
        // The objects' facing sets these uses name, each once.
        using SetKey = std::pair<std::uint32_t, std::uint32_t>; // object, set
        std::vector<SetKey> sets;
        for (const SharedUse& u : uses)
            sets.push_back({u.object, u.set});
        std::sort(sets.begin(), sets.end());
        sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
        auto indexOf = [&](const SharedUse& u) {
            return static_cast<std::uint32_t>(std::lower_bound(sets.begin(), sets.end(), SetKey{u.object, u.set}) -
                                              sets.begin());
        };
        std::vector<std::array<std::uint32_t, 2>> counts(sets.size());
        for (const SharedUse& u : uses)
            counts[indexOf(u)] = u.counts;
        Facings facings;
        facings.Reset(sets.size());
        for (auto g = uses.begin(); g != uses.end();) {
            auto stop = g + 1;
            while (stop != uses.end() && stop->low == g->low && stop->high == g->high)
                ++stop;
            const UsePlace place{g->object, g->polygon, g->corner, g->rising ? g->low : g->high,
                                 g->rising ? g->high : g->low};
            if (all.CountUses(stop - g, place) &&
                std::tie(g->object, g->polygon) != std::tie((g + 1)->object, (g + 1)->polygon)) {
                const bool turned = (g->rising == (g + 1)->rising) != (g->parity != (g + 1)->parity);
                if (!facings.Join(indexOf(*g), indexOf(*(g + 1)), turned))
                    all.inOrder = true;
            }
            g = stop;
        }
        // Each object's sets counted again as parts of the joined sets.
        std::vector<std::array<std::size_t, 2>> joined(sets.size(), {0, 0});
        for (std::uint32_t k = 0; k < sets.size(); ++k) {
            const auto [root, turned] = facings.Find(k);
            all.flipped -= std::min(counts[k][0], counts[k][1]);
            joined[root][turned] += counts[k][0];
            joined[root][turned ^ 1] += counts[k][1];
        }
        for (const auto& c : joined)
            all.flipped += std::min(c[0], c[1]);
    }

    const ASE& m_scene;
    const BrushPolygons* m_merged;
    unsigned m_threads;
    std::vector<std::size_t> m_vertexBase; // per object, into m_rankOf
    std::vector<std::int32_t> m_rankOf;    // per vertex: its place among its object's corners, -1 unused
    std::vector<std::size_t> m_cornerBase; // per object, its first corner's Seq
    std::vector<const Vec*> m_at;          // per corner: its vertex
    std::vector<std::uint8_t> m_flags;     // per corner
    std::vector<Seq> m_firstOf;            // per corner
    std::vector<std::uint64_t> m_keys;     // cell hash above m_seqMask, corner below
    std::uint64_t m_seqMask = 0;
    std::vector<std::uint32_t> m_directory; // by the keys' top bits, where they begin
    int m_directoryShift = 63;
};

// A thread holds about 50 bytes for each face of the object it counts: the
// threads together count about this many faces at most, unless one object
// alone has more.
constexpr std::size_t kFacesAtOnce = std::size_t{1} << 18;

unsigned ThreadsFor(const ASE& scene, const BrushPolygons* merged, unsigned threads)
{
    if (threads != 0)
        return threads;
    std::size_t faces = 0, most = 1;
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        const std::size_t n = merged != nullptr ? (*merged)[i].Count()
                                                : static_cast<std::size_t>(std::max(scene.objects[i].mesh.numFaces, 0));
        faces += n;
        most = std::max(most, n);
    }
    // Small brushes are not worth the threads.
    if (faces < 65536)
        return 1;
    return static_cast<unsigned>(std::clamp<std::size_t>(kFacesAtOnce / most, 1, std::min(UsableCores(), 4u)));
}

} // namespace

EdgeCensus CountBrushEdges(const ASE& scene, const BrushPolygons* merged, unsigned threads)
{
    return BrushCensus(scene, merged, ThreadsFor(scene, merged, threads)).Count();
}
