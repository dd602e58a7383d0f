/*
 * Each object that has faces goes to its own merger, which checks the face indices, gives vertices
 * at one place a common id and works out which face lies across each triangle edge. It then takes
 * the faces in order, grows a polygon from each one not yet used by adding one neighbour and one
 * corner at a time, and lists the corners in written order. Edges are matched by id, while
 * positions and output use the original vertex index. Threads share the scene and a counter, and
 * each object has its own slot for its result or its failure.
 */
#include "t3d/MergePolygons.h"

#include "base/UsableCores.h"
#include "t3d/Checked.h"
#include "t3d/EditorLimits.h"
#include "t3d/PolygonBody.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace {

using Vec = ASE::VECTOR3;

Vec Minus(const Vec& a, const Vec& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(const Vec& a, const Vec& b)
{
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}
Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
bool IsFinite(const Vec& a)
{
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

// Relative slack of a corner counted as straight rather than reflex.
constexpr double kStraightSlack = 1e-9;

// One corner of a growing polygon, counter-clockwise about its normal, and
// the face across the edge that starts at it (-1: none that may join).
struct Corner {
    // Index into the mesh's vertices, kept for positions and output; corners at the same place can
    // differ in it.
    int vertex;
    // Common to the vertices at one place, so edges and repeated corners are compared by this.
    int id;
    int across;
};

// Keeps references to the scene and its mesh, so the scene must outlive it. The seed and its axes
// are state of the polygon being grown, so one merger serves one thread.
class ObjectMerger {
public:
    // The initialisers of m_faces and m_textured read m_mesh, so m_mesh must stay declared before
    // them. A negative face count is taken as zero.
    ObjectMerger(const ASE& scene, int object, TEXTURESIZE size, int maxCorners)
        : m_scene(scene), m_object(object), m_mesh(scene.objects[static_cast<std::size_t>(object)].mesh),
          m_faces(std::max(m_mesh.numFaces, 0)), m_textured(!m_mesh.textureVertices.empty()), m_size(size),
          m_maxCorners(static_cast<std::size_t>(maxCorners))
    {
        // The order is fixed: ids are needed to find neighbours, and both later steps use indices
        // without checking them again.
        ReadFaces();
        IdentifyVertices();
        FindNeighbours();
    }

    // A polygon is named after its seed, the lowest-numbered face in it, since lower faces are
    // already used when it starts. A face that cannot join still comes out, as a lone triangle.
    ObjectPolygons Merge()
    {
        ObjectPolygons polygons;
        std::vector<char> used(static_cast<std::size_t>(m_faces), 0);
        std::vector<int> written;
        for (int f = 0; f < m_faces; ++f) {
            if (used[static_cast<std::size_t>(f)])
                continue;
            used[static_cast<std::size_t>(f)] = 1;
            const std::vector<Corner> polygon = Grow(f, used);
            Written(f, polygon, written);
            polygons.Add(f, written);
        }
        return polygons;
    }

private:
    int VertexOf(int face, int k) const
    {
        return m_vertex[3 * static_cast<std::size_t>(face) + static_cast<std::size_t>(k)];
    }
    int IdOf(int face, int k) const { return m_id[static_cast<std::size_t>(VertexOf(face, k))]; }
    const Vec& Point(int vertex) const { return m_mesh.vertices[static_cast<std::size_t>(vertex)]; }

    void ReadFaces()
    {
        // Tested before the resize, so a face count the array cannot back raises an error before
        // memory is taken for it. Seven indices, for example, back two faces.
        if (m_mesh.faces.size() / 3 < static_cast<std::size_t>(m_faces))
            throw std::out_of_range("scene index outside its array");
        m_vertex.resize(3 * static_cast<std::size_t>(m_faces));
        for (std::size_t k = 0; k < m_vertex.size(); ++k) {
            m_vertex[k] = CheckedAt(m_mesh.faces, static_cast<std::int64_t>(k));
            // Called only for its range check; VertexOf, IdOf and Point rely on it afterwards.
            CheckedAt(m_mesh.vertices, m_vertex[k]);
        }
    }

    // Vertices at bit-identical places are one corner.
    void IdentifyVertices()
    {
        const std::size_t n = m_mesh.vertices.size();
        // Comparing bits gives a strict order even for NaNs, which the sort needs. It also keeps
        // 0.0 and -0.0 apart.
        auto key = [&](int i) {
            const Vec& p = m_mesh.vertices[static_cast<std::size_t>(i)];
            return std::array{std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y),
                              std::bit_cast<std::uint64_t>(p.z)};
        };
        std::vector<int> order(n);
        for (std::size_t i = 0; i < n; ++i)
            order[i] = static_cast<int>(i);
        // Equal places are ordered by index, so the lowest vertex leads its run and gives the run
        // its id: vertices 2, 5 and 7 at one place all get id 2.
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const auto ka = key(a), kb = key(b);
            return ka != kb ? ka < kb : a < b;
        });
        m_id.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i)
            m_id[static_cast<std::size_t>(order[i])] =
                i > 0 && key(order[i]) == key(order[i - 1]) ? m_id[static_cast<std::size_t>(order[i - 1])] : order[i];
    }

    bool HasEdge(int face, int from, int to) const
    {
        for (int k = 0; k < 3; ++k)
            if (IdOf(face, k) == from && IdOf(face, (k + 1) % 3) == to)
                return true;
        return false;
    }

    // A face joins across an edge only where exactly one face runs it each way.
    void FindNeighbours()
    {
        const std::size_t n = m_mesh.vertices.size();
        // Counts are stored one place up, so the running sum turns them into start positions: 2, 1
        // and 3 uses of ids 0, 1 and 2 give 0, 2, 3, 6, and the faces at id 1 begin at 2.
        m_firstAt.assign(n + 1, 0);
        for (std::size_t k = 0; k < m_vertex.size(); ++k)
            ++m_firstAt[static_cast<std::size_t>(m_id[static_cast<std::size_t>(m_vertex[k])]) + 1];
        for (std::size_t i = 0; i < n; ++i)
            m_firstAt[i + 1] += m_firstAt[i];
        m_facesAt.resize(m_vertex.size());
        // A copy serves as the write positions, because m_firstAt must keep the starts for Across.
        std::vector<std::size_t> next(m_firstAt.begin(), m_firstAt.end() - 1);
        for (std::size_t k = 0; k < m_vertex.size(); ++k)
            m_facesAt[next[static_cast<std::size_t>(m_id[static_cast<std::size_t>(m_vertex[k])])]++] =
                static_cast<int>(k / 3);
        m_across.assign(m_vertex.size(), -1);
        m_usable.assign(static_cast<std::size_t>(m_faces), 0);
        m_normal.resize(static_cast<std::size_t>(m_faces));
        // Normals and usability must be complete for the whole object before the next loop, since
        // Across asks about faces later in the order.
        for (int f = 0; f < m_faces; ++f) {
            m_normal[static_cast<std::size_t>(f)] =
                UnitNormal(Point(VertexOf(f, 0)), Point(VertexOf(f, 1)), Point(VertexOf(f, 2)));
            m_usable[static_cast<std::size_t>(f)] = Usable(f);
        }
        for (int f = 0; f < m_faces; ++f)
            if (m_usable[static_cast<std::size_t>(f)])
                for (int k = 0; k < 3; ++k)
                    m_across[3 * static_cast<std::size_t>(f) + static_cast<std::size_t>(k)] =
                        Across(IdOf(f, k), IdOf(f, (k + 1) % 3));
    }

    // The finite checks on the corners are needed because a NaN fails the comparisons in
    // EditorDropsTriangle, which would then report the triangle as kept.
    bool Usable(int f) const
    {
        const int a = IdOf(f, 0), b = IdOf(f, 1), c = IdOf(f, 2);
        const Vec& n = m_normal[static_cast<std::size_t>(f)];
        return a != b && b != c && a != c && IsFinite(n) && (n.x != 0 || n.y != 0 || n.z != 0) &&
               IsFinite(Point(VertexOf(f, 0))) && IsFinite(Point(VertexOf(f, 1))) && IsFinite(Point(VertexOf(f, 2))) &&
               !EditorDropsTriangle(Point(VertexOf(f, 0)), Point(VertexOf(f, 1)), Point(VertexOf(f, 2)));
    }

    // The one usable face with the edge to -> from, when exactly one face
    // runs from -> to; else -1.
    int Across(int from, int to) const
    {
        int forward = 0, backward = 0, found = -1;
        const std::size_t at = static_cast<std::size_t>(from);
        // A face with this edge has a corner at from, so the faces listed there are enough.
        for (std::size_t k = m_firstAt[at]; k < m_firstAt[at + 1]; ++k) {
            const int g = m_facesAt[k];
            // A face with two corners at one place is listed twice in a row and must count once.
            if (k > m_firstAt[at] && m_facesAt[k - 1] == g)
                continue;
            forward += HasEdge(g, from, to) ? 1 : 0;
            if (HasEdge(g, to, from)) {
                ++backward;
                found = g;
            }
        }
        // Unusable faces are counted too, so a third face on the edge blocks the join even if it
        // is degenerate. The counts are tested first because found may still be -1.
        return forward == 1 && backward == 1 && m_usable[static_cast<std::size_t>(found)] ? found : -1;
    }

    // Walks the edges once, adding neighbours as it goes. An edge that was passed over is not
    // tried again, even if later joins change the corners beside it.
    std::vector<Corner> Grow(int seed, std::vector<char>& used)
    {
        std::vector<Corner> polygon;
        for (int k = 0; k < 3; ++k)
            polygon.push_back({VertexOf(seed, k), IdOf(seed, k),
                               m_across[3 * static_cast<std::size_t>(seed) + static_cast<std::size_t>(k)]});
        if (!m_usable[static_cast<std::size_t>(seed)])
            return polygon;
        m_seed = seed;
        // The axes belong to one seed; left over from the last polygon they would pass or refuse
        // the wrong neighbours.
        m_seedAxes.reset();
        for (std::size_t i = 0; i < polygon.size();) {
            const int g = polygon[i].across;
            if (g >= 0 && !used[static_cast<std::size_t>(g)] && TryJoin(polygon, i, g)) {
                used[static_cast<std::size_t>(g)] = 1;
                continue; // the new edges at i may grow further
            }
            ++i;
        }
        return polygon;
    }

    // Joins face g across the edge from polygon[i] to its successor when the
    // result stays convex, in the plane, within the corner limit and with
    // the texture in place.
    bool TryJoin(std::vector<Corner>& polygon, std::size_t i, int g)
    {
        // A join adds exactly one corner, so a polygon at the limit can take no more.
        if (polygon.size() >= m_maxCorners)
            return false;
        const std::size_t n = polygon.size();
        const Corner& u = polygon[i];
        const Corner& v = polygon[(i + 1) % n];
        int kv = 0; // g's edge v -> u starts at its corner kv
        while (kv < 3 && !(IdOf(g, kv) == v.id && IdOf(g, (kv + 1) % 3) == u.id))
            ++kv;
        if (kv == 3)
            return false;
        // The corner of g off the shared edge. The edge w to v starts there, so its neighbour
        // comes along with it.
        const int kw = (kv + 2) % 3;
        const Corner w{VertexOf(g, kw), IdOf(g, kw),
                       m_across[3 * static_cast<std::size_t>(g) + static_cast<std::size_t>(kw)]};
        // A place already in the polygon would be visited twice.
        for (const Corner& c : polygon)
            if (c.id == w.id)
                return false;
        const Vec& normal = m_normal[static_cast<std::size_t>(m_seed)];
        // Distance from the plane does not tell which way a face looks, so faces turned away are
        // refused here.
        if (Dot(m_normal[static_cast<std::size_t>(g)], normal) <= 0)
            return false;
        // Measured from the seed's plane, so small offsets do not add up from join to join. The
        // negated test also refuses a NaN.
        if (!(std::fabs(Dot(Minus(Point(w.vertex), Point(VertexOf(m_seed, 0))), normal)) <= kMergePlaneDistance))
            return false;
        const Vec& before = Point(polygon[(i + n - 1) % n].vertex);
        const Vec& after = Point(polygon[(i + 2) % n].vertex);
        // Only the turns at u, w and v change; the other corners keep both their neighbours. In a
        // triangle, before and after are the same corner.
        if (!Convex(before, Point(u.vertex), Point(w.vertex), normal) ||
            !Convex(Point(u.vertex), Point(w.vertex), Point(v.vertex), normal) ||
            !Convex(Point(w.vertex), Point(v.vertex), after, normal))
            return false;
        if (m_textured && !SameTexturePlacement(g))
            return false;
        // The edge u to v gives way to u to w and w to v: A B C joined with D across A to B
        // becomes A D B C. The insertion comes last because it can leave the references u and v
        // dangling.
        const int uw = m_across[3 * static_cast<std::size_t>(g) + static_cast<std::size_t>((kv + 1) % 3)];
        polygon[i].across = uw;
        polygon.insert(polygon.begin() + static_cast<std::ptrdiff_t>(i) + 1, w);
        return true;
    }

    // The turn at b on the way a, b, c is not against the normal.
    static bool Convex(const Vec& a, const Vec& b, const Vec& c, const Vec& normal)
    {
        // The turn grows with both edge lengths, so the slack does too: two edges of length 100
        // allow a turn down to -1e-5.
        const Vec ab = Minus(b, a), bc = Minus(c, b);
        const double turn = Dot(Cross(ab, bc), normal);
        return turn >= -kStraightSlack * std::sqrt(Dot(ab, ab) * Dot(bc, bc));
    }

    static bool SameTexel(double a, double b, int tile)
    {
        // With a tile of 256, coordinates 257.005 and 1 differ by 256.005, which is one tile and
        // 0.005, so they match. A size of zero or less skips the division and compares directly.
        double d = a - b;
        if (tile > 0)
            d -= tile * std::nearbyint(d / tile);
        return std::fabs(d) <= kMergeTexelDistance;
    }

    // At each of g's corners the seed's written axes give g's own texture
    // coordinate, modulo whole tiles.
    bool SameTexturePlacement(int g)
    {
        // Worked out at the first neighbour that gets this far, then kept for the rest of this
        // polygon.
        if (!m_seedAxes)
            m_seedAxes = WrittenAxesOf(m_scene, m_object, m_seed, m_size.width, m_size.height);
        const WrittenTextureAxes own = WrittenAxesOf(m_scene, m_object, g, m_size.width, m_size.height);
        for (int k = 0; k < 3; ++k) {
            const Vec p = WrittenPoint(Point(VertexOf(g, k)));
            const Vec fromSeed = Minus(p, m_seedAxes->origin);
            const Vec fromOwn = Minus(p, own.origin);
            if (!SameTexel(Dot(fromSeed, m_seedAxes->u), Dot(fromOwn, own.u), m_size.width) ||
                !SameTexel(Dot(fromSeed, m_seedAxes->v), Dot(fromOwn, own.v), m_size.height))
                return false;
        }
        return true;
    }

    // The written order: from the seed's second corner, clockwise (the file
    // mirrors y), as a lone triangle writes B, A, C.
    void Written(int seed, const std::vector<Corner>& polygon, std::vector<int>& out) const
    {
        // Searched by vertex, not id. Growing only inserts corners, so the seed's own are still
        // there and the search ends.
        const int b = VertexOf(seed, 1);
        std::size_t start = 0;
        while (polygon[start].vertex != b)
            ++start;
        out.clear();
        // Steps backwards, with the size added to keep the unsigned index from wrapping: A D B C
        // with seed A B C is written B, D, A, C.
        for (std::size_t k = 0; k < polygon.size(); ++k)
            out.push_back(polygon[(start + polygon.size() - k) % polygon.size()].vertex);
    }

    const ASE& m_scene;
    int m_object;
    const ASE::MESH& m_mesh;
    int m_faces;
    bool m_textured;
    TEXTURESIZE m_size;
    std::size_t m_maxCorners;
    std::vector<int> m_vertex;          // three per face
    std::vector<int> m_id;              // per vertex: the lowest vertex at its place
    std::vector<std::size_t> m_firstAt; // faces at corner id i: m_facesAt[m_firstAt[i] ..]
    std::vector<int> m_facesAt;
    // The face over the edge starting at that corner, or -1.
    std::vector<int> m_across; // three per face
    std::vector<char> m_usable;
    std::vector<Vec> m_normal;
    int m_seed = 0;
    std::optional<WrittenTextureAxes> m_seedAxes;
};

} // namespace

// An object with no material or an untextured one is placed as if its texture were 256 by 256. The
// sizes are indexed by material.
TEXTURESIZE WrittenTextureSize(const ASE& scene, const ASE::GEOMOBJECT& object, const std::vector<TEXTURESIZE>& sizes)
{
    if (object.mesh.materialRef < 0)
        return {256, 256};
    const ASE::MATERIAL& m = CheckedAt(scene.materials, object.mesh.materialRef);
    return m.IsTextured() ? CheckedAt(sizes, object.mesh.materialRef) : TEXTURESIZE{256, 256};
}

BrushPolygons MergeBrushPolygons(const ASE& scene, const std::vector<TEXTURESIZE>& sizes, int maxCorners)
{
    BrushPolygons brush(scene.objects.size());
    std::vector<std::exception_ptr> failures(scene.objects.size());
    std::atomic<std::size_t> next{0};
    // Objects are merged apart, so any number of threads gives the same polygons.
    auto work = [&] {
        for (std::size_t i; (i = next++) < scene.objects.size();) {
            try {
                // Objects without faces keep an empty entry, and their material reference is not
                // looked at.
                if (scene.objects[i].mesh.numFaces <= 0)
                    continue;
                const TEXTURESIZE size = WrittenTextureSize(scene, scene.objects[i], sizes);
                // A limit below 3 is raised to 3, at which no join is possible and each triangle
                // stays alone.
                brush[i] = ObjectMerger(scene, static_cast<int>(i), size, std::max(maxCorners, 3)).Merge();
            } catch (...) {
                // An exception leaving a thread's function would end the program, so it is kept
                // for the caller.
                failures[i] = std::current_exception();
            }
        }
    };
    // The calling thread works too, so eight usable cores give three helpers and four workers.
    const unsigned helpers =
        scene.objects.size() < 2 || scene.CountFaces() < 4096 ? 0 : std::min(UsableCores(), 4u) - 1;
    std::vector<std::thread> threads;
    try {
        for (unsigned t = 0; t < helpers; ++t)
            threads.emplace_back(work);
    } catch (const std::system_error&) { // fewer threads, same polygons
    }
    work();
    // The helpers use this function's locals by reference, so they must finish before the failures
    // are read or the function returns.
    for (std::thread& thread : threads)
        thread.join();
    // The failure of the lowest-numbered object is raised, so the error reported does not depend
    // on thread timing.
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    return brush;
}
