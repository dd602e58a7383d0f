#include "import/Triangulate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <utility>

namespace {

using V = ASE::VECTOR3;

V Minus(const V& a, const V& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V Cross(const V& a, const V& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const V& a, const V& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Newell's normal: the polygon's orientation even when some corners line up.
V PolygonNormal(const std::vector<V>& c)
{
    V n;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const V& a = c[i];
        const V& b = c[(i + 1) % c.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

bool IsConvex(const std::vector<V>& c, const V& n)
{
    for (std::size_t i = 0; i < c.size(); ++i) {
        const V& prev = c[(i + c.size() - 1) % c.size()];
        const V& next = c[(i + 1) % c.size()];
        if (Dot(Cross(Minus(c[i], prev), Minus(next, c[i])), n) < 0)
            return false;
    }
    return true;
}

std::vector<std::array<int, 3>> Fan(const std::vector<int>& corners)
{
    std::vector<std::array<int, 3>> out;
    for (std::size_t k = 1; k + 1 < corners.size(); ++k)
        out.push_back({corners[0], corners[k], corners[k + 1]});
    return out;
}

// A fan of corners on one line covers nothing, right or wrong.
bool AnyArea(const std::vector<V>& c, const std::vector<std::array<int, 3>>& triangles)
{
    const auto corner = [&](int k) -> const V& { return c[static_cast<std::size_t>(k)]; };
    for (const auto& t : triangles) {
        const V cross = Cross(Minus(corner(t[1]), corner(t[0])), Minus(corner(t[2]), corner(t[0])));
        if (!(Dot(cross, cross) == 0))
            return true;
    }
    return false;
}

struct P2 {
    double a, b;
};

double Turn(const P2& p, const P2& q, const P2& r)
{
    return (q.a - p.a) * (r.b - p.b) - (q.b - p.b) * (r.a - p.a);
}

bool Inside(const P2& p, const P2& a, const P2& b, const P2& c)
{
    return Turn(a, b, p) >= 0 && Turn(b, c, p) >= 0 && Turn(c, a, p) >= 0;
}

// The polygon seen along its normal's largest component, turned so that its
// corners run counter-clockwise.
std::vector<P2> Projected(const std::vector<V>& c, const V& n)
{
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    std::vector<P2> p;
    p.reserve(c.size());
    for (const V& v : c) {
        if (az >= ax && az >= ay)
            p.push_back({v.x, n.z >= 0 ? v.y : -v.y});
        else if (ax >= ay)
            p.push_back({v.y, n.x >= 0 ? v.z : -v.z});
        else
            p.push_back({v.z, n.y >= 0 ? v.x : -v.x});
    }
    return p;
}

bool IsEar(const std::vector<P2>& p, const std::vector<int>& left, std::size_t i)
{
    const std::size_t count = left.size();
    const P2& a = p[static_cast<std::size_t>(left[(i + count - 1) % count])];
    const P2& b = p[static_cast<std::size_t>(left[i])];
    const P2& c = p[static_cast<std::size_t>(left[(i + 1) % count])];
    if (!(Turn(a, b, c) > 0))
        return false;
    for (std::size_t k = 0; k < count; ++k) {
        if (k == i || k == (i + 1) % count || k == (i + count - 1) % count)
            continue;
        if (Inside(p[static_cast<std::size_t>(left[k])], a, b, c))
            return false;
    }
    return true;
}

// The first-found ear from the first corner, again and again: what every
// polygon of up to 16 corners has always been cut into, kept for their bytes.
bool ClipFirstEars(const std::vector<P2>& p, std::vector<int>& left, std::vector<std::array<int, 3>>& out)
{
    while (left.size() > 3) {
        std::size_t ear = left.size();
        for (std::size_t i = 0; i < left.size() && ear == left.size(); ++i)
            if (IsEar(p, left, i))
                ear = i;
        if (ear == left.size())
            return false;
        const std::size_t count = left.size();
        out.push_back({left[(ear + count - 1) % count], left[ear], left[(ear + 1) % count]});
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(ear));
    }
    return true;
}

bool Equal(const P2& p, const P2& q)
{
    return p.a == q.a && p.b == q.b;
}

// Corners that are not strictly convex, in a grid of cells over the polygon:
// in a simple polygon an ear holds some corner only if it holds one of these,
// so an ear is tested against the few of them near it.
class ReflexGrid {
public:
    ReflexGrid(const std::vector<P2>& p, std::size_t expected)
        : m_p(p), m_cell(p.size(), -1), m_slot(p.size(), -1), m_place(p.size(), -1)
    {
        P2 low = p[0], high = p[0];
        for (const P2& q : p) {
            low = {std::fmin(low.a, q.a), std::fmin(low.b, q.b)};
            high = {std::fmax(high.a, q.a), std::fmax(high.b, q.b)};
        }
        const double cells = static_cast<double>(expected > 0 ? expected : 1);
        const double w = high.a - low.a, h = high.b - low.b;
        const double aspect = w > 0 && h > 0 && std::isfinite(w / h) ? w / h : 1;
        m_columns = static_cast<int>(std::clamp(std::sqrt(cells * aspect), 1.0, cells));
        m_rows = static_cast<int>(std::clamp(cells / m_columns, 1.0, cells));
        // Cells far wider than a rounding of the coordinates, so that the rows a
        // triangle crosses are found with a cell to spare.
        const double finest = 1e-9 * std::fmax(std::fmax(std::fabs(low.a), std::fabs(high.a)),
                                               std::fmax(std::fabs(low.b), std::fabs(high.b)));
        m_columns = Coarser(m_columns, w, finest);
        m_rows = Coarser(m_rows, h, finest);
        m_low = low;
        m_scale = {Scale(m_columns, w), Scale(m_rows, h)};
        m_cells.resize(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows));
    }

    bool Holds(int v) const { return m_cell[Index(v)] >= 0; }

    void Add(int v)
    {
        const int cell = CellOf(m_p[Index(v)]);
        std::vector<int>& members = m_cells[Index(cell)];
        m_cell[Index(v)] = cell;
        m_slot[Index(v)] = static_cast<int>(members.size());
        members.push_back(v);
        m_place[Index(v)] = static_cast<int>(m_all.size());
        m_all.push_back(v);
    }

    void Remove(int v)
    {
        std::vector<int>& members = m_cells[Index(m_cell[Index(v)])];
        const int last = members.back();
        members[Index(m_slot[Index(v)])] = last;
        m_slot[Index(last)] = m_slot[Index(v)];
        members.pop_back();
        m_cell[Index(v)] = -1;
        const int moved = m_all.back();
        m_all[Index(m_place[Index(v)])] = moved;
        m_place[Index(moved)] = m_place[Index(v)];
        m_all.pop_back();
    }

    // A held corner other than the triangle's own that lies in it, or -1. A corner
    // on one of the triangle's own, as where a polygon touches itself or walks a
    // bridge both ways, counts only when one of its edges enters the triangle.
    int FirstInside(int ia, int ib, int ic, const std::vector<int>& prev, const std::vector<int>& next) const
    {
        const P2 &a = m_p[Index(ia)], &b = m_p[Index(ib)], &c = m_p[Index(ic)];
        const auto enters = [&](int v, const P2& x, const P2& after, const P2& before) {
            for (const int w : {prev[Index(v)], next[Index(v)]}) {
                const P2& q = m_p[Index(w)];
                if (Turn(x, after, q) > 0 && Turn(x, q, before) > 0)
                    return true;
            }
            return false;
        };
        const auto holds = [&](int v) {
            if (v == ia || v == ib || v == ic)
                return false;
            const P2& q = m_p[Index(v)];
            if (Equal(q, a))
                return enters(v, a, b, c);
            if (Equal(q, b))
                return enters(v, b, c, a);
            if (Equal(q, c))
                return enters(v, c, a, b);
            return Inside(q, a, b, c);
        };
        // Corners are finite here: one that is not a number leaves no normal.
        const int c0 = Column(std::min({a.a, b.a, c.a})), c1 = Column(std::max({a.a, b.a, c.a}));
        const int r0 = Row(std::min({a.b, b.b, c.b})), r1 = Row(std::max({a.b, b.b, c.b}));
        // A large triangle over a thinned grid: the held corners are fewer than its cells.
        if (static_cast<std::size_t>(c1 - c0 + 1) * static_cast<std::size_t>(r1 - r0 + 1) > m_all.size()) {
            const auto found = std::find_if(m_all.begin(), m_all.end(), holds);
            return found == m_all.end() ? -1 : *found;
        }
        const bool few = r0 == r1 || c1 - c0 < 3;
        for (int row = r0; row <= r1; ++row) {
            const auto [from, to] = few ? std::pair{c0, c1} : Columns(a, b, c, row);
            for (int column = std::max(c0, from); column <= std::min(c1, to); ++column)
                for (const int v : m_cells[Index(row * m_columns + column)])
                    if (holds(v))
                        return v;
        }
        return -1;
    }

private:
    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }

    static int Coarser(int cells, double extent, double finest)
    {
        return finest > 0 && extent / cells < finest ? static_cast<int>(std::fmax(1, extent / finest)) : cells;
    }

    // The columns of a row, half a cell taller each way, that the triangle
    // crosses, a column wider each way; all of them when a rounding gives no answer.
    std::pair<int, int> Columns(const P2& a, const P2& b, const P2& c, int row) const
    {
        double low = -HUGE_VAL, high = HUGE_VAL;
        if (m_scale.b > 0) {
            if (row > 0)
                low = m_low.b + (row - 0.5) / m_scale.b;
            if (row < m_rows - 1)
                high = m_low.b + (row + 1.5) / m_scale.b;
        }
        double x0 = HUGE_VAL, x1 = -HUGE_VAL;
        bool lost = false;
        const auto span = [&](const P2& p, const P2& q) {
            const double y0 = std::min(p.b, q.b), y1 = std::max(p.b, q.b);
            if (y1 < low || y0 > high)
                return;
            const double ends[2] = {std::max(y0, low), std::min(y1, high)};
            for (int k = 0; k < 2; ++k) {
                const double t = p.b == q.b ? k : std::clamp((ends[k] - p.b) / (q.b - p.b), 0.0, 1.0);
                const double x = p.a + (q.a - p.a) * t;
                lost = lost || std::isnan(x);
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
            }
        };
        span(a, b);
        span(b, c);
        span(c, a);
        if (lost || !(x0 <= x1))
            return {0, m_columns - 1};
        return {Column(x0) - 1, Column(x1) + 1};
    }

    static double Scale(int cells, double extent)
    {
        const double s = cells / extent;
        return extent > 0 && std::isfinite(s) ? s : 0;
    }

    // NaN and anything beyond the grid fall into its border cells.
    static int Clamped(double t, int cells)
    {
        if (!(t >= 0))
            return 0;
        return t < cells - 1 ? static_cast<int>(t) : cells - 1;
    }

    int Column(double a) const { return Clamped((a - m_low.a) * m_scale.a, m_columns); }
    int Row(double b) const { return Clamped((b - m_low.b) * m_scale.b, m_rows); }
    int CellOf(const P2& q) const { return Row(q.b) * m_columns + Column(q.a); }

    const std::vector<P2>& m_p;
    P2 m_low{}, m_scale{};
    int m_columns = 1, m_rows = 1;
    std::vector<std::vector<int>> m_cells;
    // For each corner: its cell (-1: not held), its place in that cell and in m_all.
    std::vector<int> m_cell, m_slot, m_place;
    std::vector<int> m_all;
};

bool Spike(const P2& a, const P2& b, const P2& c)
{
    return Equal(a, b) || Equal(b, c) || Equal(a, c);
}

// Ear clipping over a ring of corners, driven by a queue of the corners whose
// ear test may have changed: a corner is tested again only when a neighbour
// is cut or the reflex corner found in its ear leaves the grid or the ring
// round it changes. Queued in ring order and pushed back when touched, the cuts
// halve a convex stretch round by round instead of fanning it into ever longer
// triangles. Leaves in `left` what is left when no ear remains.
bool ClipNearEars(const std::vector<P2>& p, std::vector<int>& left, std::vector<std::array<int, 3>>& out)
{
    const int n = static_cast<int>(p.size());
    const auto at = [](auto& list, int v) -> decltype(auto) { return list[static_cast<std::size_t>(v)]; };
    std::vector<int> prev(p.size()), next(p.size()), blocker(p.size(), -1);
    std::vector<unsigned> version(p.size(), 0);
    std::vector<bool> cut(p.size(), false);
    std::vector<std::vector<int>> blocked(p.size());
    for (int i = 0; i < n; ++i) {
        at(prev, i) = (i + n - 1) % n;
        at(next, i) = (i + 1) % n;
    }
    const auto turn = [&](int v) { return Turn(at(p, at(prev, v)), at(p, v), at(p, at(next, v))); };
    std::size_t reflex = 0;
    for (int v = 0; v < n; ++v)
        reflex += turn(v) > 0 ? 0u : 1u;
    ReflexGrid grid(p, reflex);
    for (int v = 0; v < n; ++v)
        if (!(turn(v) > 0))
            grid.Add(v);

    // A corner that covers nothing goes first, before it can stand in an ear's way.
    std::deque<std::pair<int, unsigned>> queue;
    const auto enqueue = [&](int v) {
        if (Spike(at(p, at(prev, v)), at(p, v), at(p, at(next, v))))
            queue.emplace_front(v, at(version, v));
        else
            queue.emplace_back(v, at(version, v));
    };
    for (int v = 0; v < n; ++v)
        enqueue(v);
    const auto touch = [&](int v) {
        ++at(version, v);
        enqueue(v);
    };
    const auto release = [&](int r) {
        for (const int w : at(blocked, r))
            if (!at(cut, w) && at(blocker, w) == r) {
                at(blocker, w) = -1;
                touch(w);
            }
        at(blocked, r).clear();
    };
    int remaining = n;
    while (remaining > 3 && !queue.empty()) {
        const auto [v, stamp] = queue.front();
        queue.pop_front();
        if (at(cut, v) || stamp != at(version, v))
            continue;
        const int a = at(prev, v), c = at(next, v);
        // A corner repeated next to itself, or the tip of an edge walked there
        // and back (a bridge whose hole is done), covers nothing: cut away first,
        // it can no longer block the ears beside it.
        if (!Spike(at(p, a), at(p, v), at(p, c))) {
            if (!(turn(v) > 0))
                continue; // tested again when a neighbour is cut
            const int r = grid.FirstInside(a, v, c, prev, next);
            if (r >= 0) {
                at(blocker, v) = r;
                at(blocked, r).push_back(v);
                continue;
            }
        }
        out.push_back({a, v, c});
        at(cut, v) = true;
        if (grid.Holds(v))
            grid.Remove(v);
        release(v);
        at(next, a) = c;
        at(prev, c) = a;
        --remaining;
        for (const int neighbour : {a, c}) {
            if ((turn(neighbour) > 0) == grid.Holds(neighbour))
                grid.Holds(neighbour) ? grid.Remove(neighbour) : grid.Add(neighbour);
            release(neighbour);
            touch(neighbour);
        }
    }
    int first = -1;
    for (int v = 0; v < n && first < 0; ++v)
        first = at(cut, v) ? -1 : v;
    left.clear();
    for (int k = 0, w = first; k < remaining; ++k, w = at(next, w))
        left.push_back(w);
    return remaining <= 3;
}

} // namespace

void AppendTriangles(const std::vector<ASE::VECTOR3>& corners, std::vector<std::array<int, 3>>& out, bool* fanned)
{
    if (corners.size() < 3)
        return;
    if (corners.size() == 3) { // the fan of one triangle
        out.push_back({0, 1, 2});
        return;
    }
    std::vector<int> left;
    for (std::size_t i = 0; i < corners.size(); ++i)
        left.push_back(static_cast<int>(i));
    const V n = PolygonNormal(corners);
    const bool flat = !(Dot(n, n) > 0) || !std::isfinite(Dot(n, n));
    if (flat || IsConvex(corners, n)) {
        const std::vector<std::array<int, 3>> fan = Fan(left);
        if (flat && fanned && AnyArea(corners, fan))
            *fanned = true;
        out.insert(out.end(), fan.begin(), fan.end());
        return;
    }

    const std::vector<P2> p = Projected(corners, n);
    std::vector<std::array<int, 3>> clipped;
    clipped.reserve(corners.size() - 2);
    const bool allClipped = corners.size() <= 16 ? ClipFirstEars(p, left, clipped) : ClipNearEars(p, left, clipped);
    const std::vector<std::array<int, 3>> rest = Fan(left);
    if (!allClipped && fanned && AnyArea(corners, rest))
        *fanned = true;
    out.insert(out.end(), clipped.begin(), clipped.end());
    out.insert(out.end(), rest.begin(), rest.end());
}

std::vector<std::array<int, 3>> Triangulate(const std::vector<ASE::VECTOR3>& corners, bool* fanned)
{
    std::vector<std::array<int, 3>> out;
    AppendTriangles(corners, out, fanned);
    return out;
}
