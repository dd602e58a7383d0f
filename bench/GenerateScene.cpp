// Writes a large, realistic ASE scene for the benchmarks: the layout 3ds Max's
// ASCII exporter writes (tabs, padded face records, normals, four decimals),
// deterministic from a seed. Each object is a wavy terrain grid whose vertices
// are shared between neighbouring triangles, placed by a full node transform.
//
// usage: generate_scene [--triangles N] [--objects N] [--materials N]
//                       [--seed N] [--bare-last-material] OUT.ase

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Writes one ASE text file from a handful of command-line numbers. Parsed arguments land in an
// options record, which is checked before the output file is opened; then a scene header, a
// material list and one mesh object after another are streamed through a single output buffer. All
// random choices come from one generator passed by reference through these steps, so adding,
// removing or reordering a draw changes everything written after it. For each object a grid and a
// transform are drawn first, world-space vertices and normals are computed from them, and the mesh
// lists are then printed from those arrays.
struct Options {
    long long triangles = 100000;
    int objects = 10;
    int materials = 8;
    std::uint64_t seed = 1;
    // The last material then holds none of the keywords a reader looks for,
    // so each of those searches misses inside the last material.
    bool bareLastMaterial = false;
    std::string path;
};

// splitmix64: small, fast and identical on every platform, unlike <random>'s
// distributions.
class Random {
public:
    // Zero is a usable seed, because the state is advanced by a nonzero constant before it is
    // mixed.
    explicit Random(std::uint64_t seed) : m_state(seed) { }
    std::uint64_t Next()
    {
        // Unsigned arithmetic wraps by definition. The increment is odd, so the state passes
        // through all 2^64 values before it repeats.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Dropping 11 bits leaves 53, as many as a double's significand holds, so the conversion is
    // exact and the scaled fraction lies in [0, 1).
    double Uniform(double lo, double hi) { return lo + (hi - lo) * double(Next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t m_state;
};

// One big buffer written in large blocks; a failed write is remembered and
// reported by the last Flush.
class Output {
public:
    // The buffer is sized once and keeps that size; m_used, not the vector's size, says how much
    // of it is pending.
    explicit Output(std::FILE* file) : m_file(file) { m_buf.resize(kSize); }
    // Runs while the file is still open, since main closes it after Generate returns. After an
    // explicit Flush nothing is pending and this writes nothing.
    ~Output() { Flush(); }
    // A copy would hold the same pending bytes and write them a second time.
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void Text(std::string_view s)
    {
        // A text larger than the whole buffer can never fit, so it goes straight to the file. What
        // is pending must be flushed first to keep the bytes in order.
        if (s.size() > m_buf.size()) {
            Flush();
            m_failed |= std::fwrite(s.data(), 1, s.size(), m_file) != s.size();
            return;
        }
        Reserve(s.size());
        std::memcpy(m_buf.data() + m_used, s.data(), s.size());
        m_used += s.size();
    }
    void Char(char c)
    {
        Reserve(1);
        m_buf[m_used++] = c;
    }
    void Int(long long v) { Padded(v, 0); }
    // Right-aligned in `width` columns, as printf("%5d") does.
    void Padded(long long v, int width)
    {
        // The longest 64-bit value takes 20 characters with its sign, so the conversion has room
        // and its error code needs no check.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        const int n = int(end - digits);
        // A number wider than its column is written in full: width 4 turns 7 into three spaces and
        // a 7, but leaves 12345 as it is.
        Reserve(std::size_t(std::max(n, width)));
        for (int i = n; i < width; ++i)
            m_buf[m_used++] = ' ';
        std::memcpy(m_buf.data() + m_used, digits, std::size_t(n));
        m_used += std::size_t(n);
    }
    // Four decimals, as the exporter writes them, from the value rounded to
    // ten-thousandths: fast, and no digit depends on a float formatter.
    void Real(double v)
    {
        // Halves round away from zero. A tiny negative such as -0.00004 becomes 0 here and so
        // prints without a sign.
        long long q = std::llround(v * 10000.0);
        // Covers the sign, the whole part and the five characters of the fraction, which are
        // stored below without a check of their own.
        Reserve(32);
        // The sign is written apart from the digits because the whole part can be zero: -0.5 gives
        // q = -5000, and -5000 / 10000 is 0, which would lose the minus. For -12.34567, q is
        // -123457, and the output is a minus, 12 and .3457.
        if (q < 0) {
            m_buf[m_used++] = '-';
            q = -q;
        }
        Int(q / 10000);
        const int frac = int(q % 10000);
        // Must be taken after Int, which moves m_used past the digits of the whole part.
        char* p = m_buf.data() + m_used;
        p[0] = '.';
        p[1] = char('0' + frac / 1000);
        p[2] = char('0' + frac / 100 % 10);
        p[3] = char('0' + frac / 10 % 10);
        p[4] = char('0' + frac % 10);
        m_used += 5;
    }
    void Reals(double a, double b, double c)
    {
        Real(a);
        Char('\t');
        Real(b);
        Char('\t');
        Real(c);
    }
    bool Flush()
    {
        if (m_used != 0 && std::fwrite(m_buf.data(), 1, m_used, m_file) != m_used)
            m_failed = true;
        // Emptied even after a failed write, so callers can go on appending without running past
        // the buffer. The failure flag is never cleared.
        m_used = 0;
        return !m_failed;
    }

private:
    static constexpr std::size_t kSize = 8u << 20;
    // Makes room by flushing, which is enough only for requests no larger than the buffer; Text
    // handles larger ones before it gets here.
    void Reserve(std::size_t n)
    {
        if (m_used + n > m_buf.size())
            Flush();
    }
    std::FILE* m_file;
    std::vector<char> m_buf;
    std::size_t m_used = 0;
    bool m_failed = false;
};

struct Vec3 {
    double x, y, z;
};

// A vector of zero length, as a triangle without area would give, becomes straight up instead of a
// division by zero.
Vec3 Normalized(Vec3 v)
{
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 0 ? Vec3{v.x / len, v.y / len, v.z / len} : Vec3{0, 0, 1};
}

// The order of the arguments sets the sign: with a along x and b along y the result points along
// +z.
Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 Minus(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

void SceneBlock(Output& out, Random& rnd, const Options& opt)
{
    out.Text("*3DSMAX_ASCIIEXPORT\t200\n*COMMENT \"AsciiExport Version  2,00 - generated scene, seed ");
    out.Int(static_cast<long long>(opt.seed));
    out.Text("\"\n*SCENE {\n\t*SCENE_FILENAME \"terrain.max\"\n\t*SCENE_FIRSTFRAME 0\n\t*SCENE_LASTFRAME 100\n"
             "\t*SCENE_FRAMESPEED 30\n\t*SCENE_TICKSPERFRAME 160\n\t*SCENE_BACKGROUND_STATIC ");
    out.Reals(rnd.Uniform(0, 0.3), rnd.Uniform(0, 0.3), rnd.Uniform(0, 0.3));
    out.Text("\n\t*SCENE_AMBIENT_STATIC ");
    out.Reals(rnd.Uniform(0, 0.2), rnd.Uniform(0, 0.2), rnd.Uniform(0, 0.2));
    out.Text("\n}\n");
}

constexpr std::string_view kMaterialNames[] = {"Bricks", "Rock", "Grass", "Concrete", "Metal", "Wood", "Sand", "Tiles"};
constexpr std::string_view kShadings[] = {"Blinn", "Phong", "Metal", "Blinn"};

// Names cycle through the table, and the number rises with each round: i = 9 gives entry 1 and 9 /
// 8 + 1 = 2, so "Rock02". The material and its bitmap both use this, so their names agree.
void MaterialName(Output& out, int i)
{
    out.Text(kMaterialNames[std::size_t(i) % std::size(kMaterialNames)]);
    const int number = i / int(std::size(kMaterialNames)) + 1;
    if (number < 10)
        out.Char('0');
    out.Int(number);
}

// The words an exporter writes that no reader of ours looks for.
void MaterialTail(Output& out)
{
    out.Text("\t\t*MATERIAL_XP_FALLOFF 0.0000\n\t\t*MATERIAL_SELFILLUM 0.0000\n\t\t*MATERIAL_FALLOFF In\n"
             "\t\t*MATERIAL_XP_TYPE Filter\n");
}

void DiffuseMap(Output& out, Random& rnd, int i)
{
    out.Text("\t\t*MAP_DIFFUSE {\n\t\t\t*MAP_NAME \"Map #");
    out.Int(i + 1);
    out.Text("\"\n\t\t\t*MAP_CLASS \"Bitmap\"\n\t\t\t*MAP_SUBNO 1\n\t\t\t*MAP_AMOUNT 1.0000\n"
             "\t\t\t*BITMAP \"C:\\3dsmax\\maps\\");
    MaterialName(out, i);
    out.Text(".bmp\"\n\t\t\t*MAP_TYPE Screen\n\t\t\t*UVW_U_OFFSET ");
    out.Real(rnd.Uniform(-0.5, 0.5));
    out.Text("\n\t\t\t*UVW_V_OFFSET ");
    out.Real(rnd.Uniform(-0.5, 0.5));
    // One draw from 1 to 4 serves both axes, so the texture keeps its proportions.
    const double tiling = double(1 + rnd.Next() % 4);
    out.Text("\n\t\t\t*UVW_U_TILING ");
    out.Real(tiling);
    out.Text("\n\t\t\t*UVW_V_TILING ");
    out.Real(tiling);
    out.Text("\n\t\t\t*UVW_ANGLE ");
    // Takes one draw when the angle is zero and two otherwise, so the number of draws per material
    // varies.
    out.Real(rnd.Next() % 2 ? 0.0 : rnd.Uniform(-3.1416, 3.1416));
    out.Text("\n\t\t\t*UVW_BLUR 1.0000\n\t\t\t*UVW_BLUR_OFFSET 0.0000\n\t\t\t*UVW_NOUSE_AMT 1.0000\n"
             "\t\t\t*UVW_NOISE_SIZE 1.0000\n\t\t\t*UVW_NOISE_LEVEL 1\n\t\t\t*UVW_NOISE_PHASE 0.0000\n"
             "\t\t\t*BITMAP_FILTER Pyramidal\n\t\t}\n");
}

void FullMaterial(Output& out, Random& rnd, int i)
{
    out.Text("\t\t*MATERIAL_NAME \"");
    MaterialName(out, i);
    out.Text("\"\n\t\t*MATERIAL_CLASS \"Standard\"\n\t\t*MATERIAL_AMBIENT ");
    // Separate declarators are evaluated in order, which fixes which draw becomes which channel.
    // The same colour is written as ambient and as diffuse.
    const double r = rnd.Uniform(0.1, 0.9), g = rnd.Uniform(0.1, 0.9), b = rnd.Uniform(0.1, 0.9);
    out.Reals(r, g, b);
    out.Text("\n\t\t*MATERIAL_DIFFUSE ");
    out.Reals(r, g, b);
    out.Text("\n\t\t*MATERIAL_SPECULAR 0.9000\t0.9000\t0.9000\n\t\t*MATERIAL_SHINE ");
    out.Real(rnd.Uniform(0, 0.5));
    out.Text("\n\t\t*MATERIAL_SHINESTRENGTH ");
    out.Real(rnd.Uniform(0, 0.3));
    out.Text("\n\t\t*MATERIAL_TRANSPARENCY ");
    // Materials 4, 9, 14 and so on are half transparent; the others are opaque.
    out.Real(i % 5 == 4 ? 0.5 : 0.0);
    out.Text("\n\t\t*MATERIAL_WIRESIZE 1.0000\n\t\t*MATERIAL_SHADING ");
    out.Text(kShadings[std::size_t(i) % std::size(kShadings)]);
    out.Char('\n');
    MaterialTail(out);
    DiffuseMap(out, rnd, i);
}

void MaterialList(Output& out, Random& rnd, const Options& opt)
{
    out.Text("*MATERIAL_LIST {\n\t*MATERIAL_COUNT ");
    out.Int(opt.materials);
    out.Char('\n');
    for (int i = 0; i < opt.materials; ++i) {
        out.Text("\t*MATERIAL ");
        out.Int(i);
        out.Text(" {\n");
        // The bare material takes no draws, so with this option the objects that follow differ
        // from those the same seed gives without it. If there is just one material, it is the bare
        // one.
        if (opt.bareLastMaterial && i == opt.materials - 1) {
            out.Text("\t\t*MATERIAL_CLASS \"Standard\"\n");
            MaterialTail(out);
        } else {
            FullMaterial(out, rnd, i);
        }
        out.Text("\t}\n");
    }
    out.Text("}\n");
}

// A terrain patch: a grid of quads, two triangles each, filled row by row
// until the object's triangle count is reached. Local coordinates; the node
// transform places it in the world.
struct Grid {
    long long triangles = 0;
    long long columns = 0;
    long long rows = 0;     // quad rows, the last one possibly partial
    long long vertices = 0; // only up to the last vertex a triangle uses
    double spacing = 1;
    // Heights of the two waves, then radians per unit and phase offsets. They have no defaults;
    // MakeGrid must fill them before Height or SurfaceNormal is called.
    double amp[2], freq[3], phase[3];

    // A row of quads has one more vertex than it has quads, hence columns + 1. With 3 columns, (1,
    // 2) is 2 * 4 + 1 = 9.
    long long Index(long long i, long long j) const { return j * (columns + 1) + i; }
    // One wave varies along x and y separately, the other along the diagonal. SurfaceNormal holds
    // the derivatives of this formula, so the two must change together.
    double Height(double x, double y) const
    {
        return amp[0] * std::sin(freq[0] * x + phase[0]) * std::cos(freq[1] * y + phase[1]) +
               amp[1] * std::sin(freq[2] * (x + y) + phase[2]);
    }
    // Undoes Index to get column and row, then shifts by half the grid's size so that the patch is
    // centred on the origin and the node rotation turns it about its middle.
    Vec3 Local(long long n) const
    {
        const double x = double(n % (columns + 1)) * spacing, y = double(n / (columns + 1)) * spacing;
        return {x - double(columns) * spacing / 2, y - double(rows) * spacing / 2, 0};
    }
    Vec3 Surface(long long n) const
    {
        Vec3 p = Local(n);
        p.z = Height(p.x, p.y);
        return p;
    }
    // Takes the slopes from the derivatives of Height instead of averaging neighbouring faces, so
    // vertices on the border need no special case. The z of 1 keeps the length above zero.
    Vec3 SurfaceNormal(long long n) const
    {
        const Vec3 p = Local(n);
        const double dx = amp[0] * freq[0] * std::cos(freq[0] * p.x + phase[0]) * std::cos(freq[1] * p.y + phase[1]) +
                          amp[1] * freq[2] * std::cos(freq[2] * (p.x + p.y) + phase[2]);
        const double dy = -amp[0] * freq[1] * std::sin(freq[0] * p.x + phase[0]) * std::sin(freq[1] * p.y + phase[1]) +
                          amp[1] * freq[2] * std::cos(freq[2] * (p.x + p.y) + phase[2]);
        return Normalized({-dx, -dy, 1});
    }
    // Corner k (0..2) of triangle f: the first of a quad is (top left, bottom
    // left, top right), the second (bottom right, top right, bottom left), the
    // order 3ds Max writes for its planes.
    long long Corner(long long f, int k) const
    {
        // With 3 columns, triangle 9 belongs to quad 4, at column 1 and row 1. Being odd it is the
        // second of its quad, with corners (2, 1), (2, 2) and (1, 1), which are vertices 6, 10 and
        // 5.
        const long long quad = f / 2, i = quad % columns, j = quad / columns;
        static constexpr int kFirst[3][2] = {{0, 1}, {0, 0}, {1, 1}};
        static constexpr int kSecond[3][2] = {{1, 0}, {1, 1}, {0, 0}};
        const auto& d = f % 2 == 0 ? kFirst[k] : kSecond[k];
        return Index(i + d[0], j + d[1]);
    }
};

// For 13 triangles there are 7 quads, 3 columns and 3 rows, with one quad in the last row. The
// count must be at least 1, since columns and rows are used as divisors later.
Grid MakeGrid(long long triangles, Random& rnd)
{
    Grid g;
    g.triangles = triangles;
    // Rounds up, so an odd count leaves the last quad with its first triangle alone.
    const long long quads = (triangles + 1) / 2;
    g.columns = std::max(1LL, std::llround(std::sqrt(double(quads))));
    g.rows = (quads + g.columns - 1) / g.columns;
    const long long lastRowQuads = quads - (g.rows - 1) * g.columns;
    // The highest vertex in use is the top right corner of the last quad, which the quad's first
    // triangle already touches, so an odd count needs no correction. In the example it is Index(1,
    // 3) = 13, giving 14 vertices.
    g.vertices = g.Index(lastRowQuads, g.rows) + 1;
    // Every patch spans about 500 units, whatever its triangle count, so the
    // objects, placed 600 apart, do not overlap.
    g.spacing = rnd.Uniform(400.0, 550.0) / double(g.columns);
    // Amplitudes and frequencies are scaled by the patch width, so the shape of the waves does not
    // depend on how finely the grid is divided.
    const double extent = g.spacing * double(g.columns);
    g.amp[0] = extent * rnd.Uniform(0.02, 0.08);
    g.amp[1] = extent * rnd.Uniform(0.005, 0.02);
    for (int k = 0; k < 3; ++k) {
        g.freq[k] = rnd.Uniform(2.0, 9.0) / extent;
        g.phase[k] = rnd.Uniform(0, 6.2832);
    }
    return g;
}

// A rotation about the z axis and a position: the node transform, applied to
// the vertices the way the exporter writes them (in world space).
struct Transform {
    double angle = 0;
    // Each row is where a local axis points in the world; vectors are multiplied from the left, as
    // Apply shows.
    Vec3 row[3];
    Vec3 pos;
    Vec3 Apply(Vec3 v) const
    {
        return {v.x * row[0].x + v.y * row[1].x + v.z * row[2].x + pos.x,
                v.x * row[0].y + v.y * row[1].y + v.z * row[2].y + pos.y,
                v.x * row[0].z + v.y * row[1].z + v.z * row[2].z + pos.z};
    }
    // Taking the position off again leaves the rotation alone. The rows are perpendicular and of
    // unit length, so normals can use the same matrix as points and keep their length.
    Vec3 Rotate(Vec3 v) const { return Minus(Apply(v), pos); }
};

Transform MakeTransform(Random& rnd, int index)
{
    Transform t;
    t.angle = rnd.Uniform(0.0, 3.1416);
    const double c = std::cos(t.angle), s = std::sin(t.angle);
    // At a quarter turn c is 0 and s is 1, so local x maps to world y: a counterclockwise turn
    // seen from above.
    t.row[0] = {c, s, 0};
    t.row[1] = {-s, c, 0};
    t.row[2] = {0, 0, 1};
    // Objects stand eight to a row: index 9 is at column 1 and row 1, around (600, 600), shifted
    // by up to 50 in x and y.
    t.pos = {double(index % 8) * 600.0 + rnd.Uniform(-50, 50), double(index / 8) * 600.0 + rnd.Uniform(-50, 50),
             rnd.Uniform(-20, 20)};
    return t;
}

void Row(Output& out, std::string_view keyword, Vec3 v)
{
    out.Text(keyword);
    out.Reals(v.x, v.y, v.z);
    out.Char('\n');
}

void NodeTransform(Output& out, const Transform& t, std::string_view name)
{
    out.Text("\t*NODE_TM {\n\t\t*NODE_NAME \"");
    out.Text(name);
    out.Text("\"\n\t\t*INHERIT_POS 0 0 0\n\t\t*INHERIT_ROT 0 0 0\n\t\t*INHERIT_SCL 0 0 0\n");
    Row(out, "\t\t*TM_ROW0 ", t.row[0]);
    Row(out, "\t\t*TM_ROW1 ", t.row[1]);
    Row(out, "\t\t*TM_ROW2 ", t.row[2]);
    Row(out, "\t\t*TM_ROW3 ", t.pos);
    Row(out, "\t\t*TM_POS ", t.pos);
    // The axis is constant because MakeTransform turns about z alone; the angle is the one the
    // rows were built from, so the two forms describe one rotation.
    out.Text("\t\t*TM_ROTAXIS 0.0000\t0.0000\t-1.0000\n\t\t*TM_ROTANGLE ");
    out.Real(t.angle);
    out.Text("\n\t\t*TM_SCALE 1.0000\t1.0000\t1.0000\n\t\t*TM_SCALEAXIS 0.0000\t0.0000\t0.0000\n"
             "\t\t*TM_SCALEAXISANG 0.0000\n\t}\n");
}

void VertexList(Output& out, const std::vector<Vec3>& world)
{
    out.Text("\t\t*MESH_VERTEX_LIST {\n");
    for (std::size_t n = 0; n < world.size(); ++n) {
        out.Text("\t\t\t*MESH_VERTEX ");
        out.Padded(static_cast<long long>(n), 4);
        out.Char('\t');
        out.Reals(world[n].x, world[n].y, world[n].z);
        out.Char('\n');
    }
    out.Text("\t\t}\n");
}

void FaceList(Output& out, const Grid& g)
{
    static constexpr std::string_view kLabels[3] = {"    A: ", " B: ", " C: "};
    out.Text("\t\t*MESH_FACE_LIST {\n");
    for (long long f = 0; f < g.triangles; ++f) {
        out.Text("\t\t\t*MESH_FACE ");
        out.Padded(f, 4);
        out.Char(':');
        for (int k = 0; k < 3; ++k) {
            out.Text(kLabels[k]);
            out.Padded(g.Corner(f, k), 4);
        }
        // The diagonal of each quad is the hidden edge.
        out.Text(" AB:    1 BC:    0 CA:    1\t *MESH_SMOOTHING 1 \t*MESH_MTLID ");
        // Splits the patch into up to four bands along y: the quad row times 4, divided by the row
        // count. Row 7 of 10 gives 28 / 10 = 2. Multiplying first matters, since row / rows would
        // be 0 throughout.
        out.Int(f / 2 / g.columns * 4 / g.rows);
        out.Char('\n');
    }
    out.Text("\t\t}\n");
}

// Texture vertex n belongs to mesh vertex n, so the texture faces can reuse Corner unchanged.
// Coordinates run from 0 at the first column and row up to the tiling at the far edges.
void TextureLists(Output& out, const Grid& g, double tiling)
{
    out.Text("\t\t*MESH_NUMTVERTEX ");
    out.Int(g.vertices);
    out.Text("\n\t\t*MESH_TVERTLIST {\n");
    for (long long n = 0; n < g.vertices; ++n) {
        out.Text("\t\t\t*MESH_TVERT ");
        out.Int(n);
        out.Char('\t');
        out.Reals(tiling * double(n % (g.columns + 1)) / double(g.columns),
                  tiling * double(n / (g.columns + 1)) / double(g.rows), 0);
        out.Char('\n');
    }
    out.Text("\t\t}\n\t\t*MESH_NUMTVFACES ");
    out.Int(g.triangles);
    out.Text("\n\t\t*MESH_TFACELIST {\n");
    for (long long f = 0; f < g.triangles; ++f) {
        out.Text("\t\t\t*MESH_TFACE ");
        out.Int(f);
        for (int k = 0; k < 3; ++k) {
            out.Char('\t');
            out.Int(g.Corner(f, k));
        }
        out.Char('\n');
    }
    out.Text("\t\t}\n");
}

void Normals(Output& out, const Grid& g, const std::vector<Vec3>& world, const std::vector<Vec3>& normals)
{
    out.Text("\t\t*MESH_NORMALS {\n");
    for (long long f = 0; f < g.triangles; ++f) {
        const long long a = g.Corner(f, 0), b = g.Corner(f, 1), c = g.Corner(f, 2);
        // Corner lists both triangles of a quad counterclockwise seen from above, so this product
        // points upward for each of them.
        const Vec3 n = Normalized(Cross(Minus(world[std::size_t(b)], world[std::size_t(a)]),
                                        Minus(world[std::size_t(c)], world[std::size_t(a)])));
        out.Text("\t\t\t*MESH_FACENORMAL ");
        out.Int(f);
        out.Char('\t');
        out.Reals(n.x, n.y, n.z);
        out.Char('\n');
        // A vertex normal is written again for every face that uses the vertex, in the order of
        // the face's corners.
        for (long long v : {a, b, c}) {
            const Vec3& vn = normals[std::size_t(v)];
            out.Text("\t\t\t\t*MESH_VERTEXNORMAL ");
            out.Int(v);
            out.Char('\t');
            out.Reals(vn.x, vn.y, vn.z);
            out.Char('\n');
        }
    }
    out.Text("\t\t}\n");
}

void GeomObject(Output& out, Random& rnd, const Options& opt, int index, long long triangles)
{
    // The grid is drawn before the transform, and the texture tiling only after the face list.
    // This order is part of what a seed means.
    const Grid g = MakeGrid(triangles, rnd);
    const Transform t = MakeTransform(rnd, index);
    // Computed once per vertex, because an inner vertex is shared by six triangles and Normals
    // looks it up for each.
    std::vector<Vec3> world(std::size_t(g.vertices)), normals(std::size_t(g.vertices));
    for (long long n = 0; n < g.vertices; ++n) {
        world[std::size_t(n)] = t.Apply(g.Surface(n));
        normals[std::size_t(n)] = t.Rotate(g.SurfaceNormal(n));
    }
    char name[32];
    std::snprintf(name, sizeof name, "Terrain%02d", index + 1);

    out.Text("*GEOMOBJECT {\n\t*NODE_NAME \"");
    out.Text(name);
    out.Text("\"\n");
    NodeTransform(out, t, name);
    out.Text("\t*MESH {\n\t\t*TIMEVALUE 0\n\t\t*MESH_NUMVERTEX ");
    out.Int(g.vertices);
    out.Text("\n\t\t*MESH_NUMFACES ");
    out.Int(g.triangles);
    out.Char('\n');
    VertexList(out, world);
    FaceList(out, g);
    TextureLists(out, g, double(1 + rnd.Next() % 4));
    out.Text("\t\t*MESH_NUMCVERTEX 0\n");
    Normals(out, g, world, normals);
    out.Text("\t}\n\t*PROP_MOTIONBLUR 0\n\t*PROP_CASTSHADOW 1\n\t*PROP_RECVSHADOW 1\n");
    // Zero materials is a valid option, and the remainder below would then divide by zero.
    if (opt.materials > 0) {
        out.Text("\t*MATERIAL_REF ");
        // Materials are reused in turn: with 8 of them, the objects at index 8 and 9 refer to 0
        // and 1.
        out.Int(index % opt.materials);
        out.Char('\n');
    }
    out.Text("}\n");
}

// Accepts the text only if the number uses all of it, fits the type and reaches the minimum; "12x"
// and an overflowing number are refused. The result goes through a local, so a refused text leaves
// the option unchanged.
template <typename T>
bool ParseNumber(std::string_view text, T& value, T minimum)
{
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < minimum)
        return false;
    value = v;
    return true;
}

// Sets used to the number of arguments consumed, 1 or 2, by which ParseArgs advances.
bool ParseOption(std::string_view arg, const char* next, Options& opt, int& used)
{
    used = 1;
    // Checked before next is looked at, because this option takes no value and may be the last
    // argument.
    if (arg == "--bare-last-material") {
        opt.bareLastMaterial = true;
        return true;
    }
    // A later path replaces an earlier one. An empty argument gets here too and is refused.
    if (arg.empty() || arg[0] != '-') {
        opt.path = std::string(arg);
        return opt.path.size() > 0;
    }
    if (!next)
        return false;
    used = 2;
    if (arg == "--triangles")
        return ParseNumber<long long>(next, opt.triangles, 1);
    if (arg == "--objects")
        return ParseNumber<int>(next, opt.objects, 1);
    if (arg == "--materials")
        return ParseNumber<int>(next, opt.materials, 0);
    if (arg == "--seed")
        return ParseNumber<std::uint64_t>(next, opt.seed, 0);
    return false;
}

bool ParseArgs(int argc, char** argv, Options& opt)
{
    for (int i = 1; i < argc;) {
        int used = 1;
        if (!ParseOption(argv[i], i + 1 < argc ? argv[i + 1] : nullptr, opt, used))
            return false;
        i += used;
    }
    // Compared after the loop because the options may come in either order. It gives each object
    // at least one triangle, as MakeGrid needs.
    return !opt.path.empty() && opt.triangles >= opt.objects;
}

bool Generate(std::FILE* file, const Options& opt)
{
    Output out(file);
    Random rnd(opt.seed);
    SceneBlock(out, rnd, opt);
    MaterialList(out, rnd, opt);
    for (int i = 0; i < opt.objects; ++i) {
        // The first objects take the remainder, one triangle each: 10 triangles over 3 objects
        // give 4, 3 and 3.
        const long long share = opt.triangles / opt.objects + (i < opt.triangles % opt.objects ? 1 : 0);
        GeomObject(out, rnd, opt, i, share);
    }
    // Flushed here rather than left to the destructor, which has no way to return a failure.
    return out.Flush();
}

} // namespace

int main(int argc, char** argv)
{
    Options opt;
    if (!ParseArgs(argc, argv, opt)) {
        std::fprintf(stderr, "usage: generate_scene [--triangles N] [--objects N] [--materials N] [--seed N]\n"
                             "                      [--bare-last-material] OUT.ase\n"
                             "(triangles at least the number of objects)\n");
        return 2;
    }
    // Binary mode keeps the line ends as written on platforms that would translate them.
    std::FILE* file = std::fopen(opt.path.c_str(), "wb");
    if (!file) {
        std::perror(opt.path.c_str());
        return 1;
    }
    const bool written = Generate(file, opt);
    // The file is closed first so that this happens even after a failed write. Closing can fail by
    // itself, when the C library writes out what it still holds.
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "%s: write failed\n", opt.path.c_str());
        return 1;
    }
    return 0;
}
