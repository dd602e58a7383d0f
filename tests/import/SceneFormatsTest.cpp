// The same scenes written as ASE and in other formats, each converted by the
// command-line conversion: equal polygons, texture names, flags and texture
// axes within the six written decimals.
#include "base/Text.h"
#include "conversion/CConverterCommandLine.h"

#include "support/ImageHeaders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Coordinates stay double until a writer prints them through Num or, in WriteGltf, casts them to
// float, so every format starts from the same numbers.
struct V3 {
    double x, y, z;
};
struct V2 {
    double u, v;
};
// Zero-based indices into positions and uvs. AseText and WriteCollada write them as they stand,
// WriteObj adds one, and WriteGltf replaces them with the values they point to.
struct Corner {
    int p, t;
};

// A textured scene of quads, Y up as the other formats have it.
struct Scene {
    // Also the stem of the files the writers make; ExpectTwins opens name.extension, so a writer
    // must use it.
    std::string name;
    std::vector<V3> positions;
    std::vector<V2> uvs;
    // Corner order is the winding and gives the side a face looks to. AseText and WriteGltf cut
    // each quad along its diagonal from corner 0 to corner 2; WriteObj and WriteCollada leave the
    // quad whole and the cutting to the reader, so the twins agree only if the reader takes the
    // same diagonal.
    std::vector<std::array<Corner, 4>> quads;
    // WriteGltf and WriteCollada put this in the node's transform and leave the points alone;
    // AseText and WriteObj add it to each point through Placed. Doing both in one writer would
    // move the scene twice.
    V3 move{0, 0, 0}; // the node's translation
};

// An open sheet in the plane y = 0, wound to face +Y: the edges (64,0,0) and (0,0,-64) have a
// cross product along +Y. The texture spans it exactly once, which lets a test work out the
// texture axes by hand.
Scene Quad()
{
    return {"quad",
            {{0, 0, 0}, {64, 0, 0}, {64, 0, -64}, {0, 0, -64}},
            {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
            {{{{0, 0}, {1, 1}, {2, 2}, {3, 3}}}},
            {0, 0, 0}};
}

// A closed solid whose faces share eight points. Its three translation parts differ and none is
// zero, so a lost, swapped or negated axis changes the result.
Scene Cube()
{
    Scene s{"cube",
            {{0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}, {0, 0, 64}, {64, 0, 64}, {64, 64, 64}, {0, 64, 64}},
            {{0, 0}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}},
            {},
            {16, 32, 48}};
    // Each row is wound to face outward: {0, 3, 2, 1} lies at z = 0 and looks to -Z, {4, 5, 6, 7}
    // lies at z = 64 and looks to +Z. Reversing a row would turn that face inward.
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    for (const auto& f : faces)
        s.quads.push_back({{{f[0], 0}, {f[1], 1}, {f[2], 2}, {f[3], 3}}});
    return s;
}

// The point with the node's translation already added, for the formats written here without a node
// transform of their own. The index p must lie within positions; nothing checks it.
V3 Placed(const Scene& s, int p)
{
    const V3& v = s.positions[static_cast<std::size_t>(p)];
    return {v.x + s.move.x, v.y + s.move.y, v.z + s.move.z};
}

// Nine significant digits, not nine decimals, are enough to carry any float through text and back
// unchanged, so rounding here does not use up the comparison's tolerance.
std::string Num(double v)
{
    std::ostringstream out;
    out.precision(9);
    out << v;
    return out.str();
}

// How the ASE twin holds the scene's points.
enum class Axes { ZUp, AsWritten };

// Builds the reference scene: one material, one mesh, triangles only. The shading word goes in as
// given, because the twin must name the shading that the other format's reader reports.
std::string AseText(const Scene& s, Axes axes, const std::string& shading)
{
    std::ostringstream a;
    a << "*3DSMAX_ASCIIEXPORT 200\n*MATERIAL_LIST {\n*MATERIAL_COUNT 1\n*MATERIAL 0 {\n"
      << "*MATERIAL_NAME \"brick\"\n*MATERIAL_SHADING " << shading << "\n"
      << "*MAP_DIFFUSE {\n*BITMAP \"brick.bmp\"\n}\n}\n}\n";
    // The node transform stays the identity because the vertices below already hold the
    // translation.
    a << "*GEOMOBJECT {\n*NODE_NAME \"" << s.name << "\"\n*NODE_TM {\n*NODE_NAME \"" << s.name << "\"\n"
      << "*INHERIT_POS 0 0 0\n*INHERIT_ROT 0 0 0\n*INHERIT_SCL 0 0 0\n*TM_ROW0 1 0 0\n*TM_ROW1 0 1 0\n"
      << "*TM_ROW2 0 0 1\n*TM_ROW3 0 0 0\n*TM_POS 0 0 0\n*TM_ROTAXIS 0 0 0\n*TM_ROTANGLE 0\n*TM_SCALE 1 1 1\n"
      << "*TM_SCALEAXIS 0 0 0\n*TM_SCALEAXISANG 0\n}\n";
    // Two triangles to a quad: the cube's six quads declare 12 faces, the same number the loop
    // below writes.
    a << "*MESH {\n*TIMEVALUE 0\n*MESH_NUMVERTEX " << s.positions.size() << "\n*MESH_NUMFACES " << 2 * s.quads.size()
      << "\n*MESH_VERTEX_LIST {\n";
    for (std::size_t i = 0; i < s.positions.size(); ++i) {
        const V3 v = Placed(s, static_cast<int>(i));
        // A quarter turn about X, not a mirroring, so the winding survives: the quad's corner (64,
        // 0, -64) becomes (64, 64, 0), and the cube's first corner, placed at (16, 32, 48),
        // becomes (16, -48, 32).
        const V3 w = axes == Axes::ZUp ? V3{v.x, -v.z, v.y} : v;
        a << "*MESH_VERTEX " << i << " " << Num(w.x) << " " << Num(w.y) << " " << Num(w.z) << "\n";
    }
    a << "}\n*MESH_FACE_LIST {\n";
    int face = 0;
    // Texture faces belong in a later block than the mesh faces, after the texture vertices.
    // Collecting them in the same loop keeps both lists under the same face numbers.
    std::ostringstream tfaces;
    for (const auto& q : s.quads) {
        for (const auto& t : {std::array<std::size_t, 3>{0, 1, 2}, std::array<std::size_t, 3>{0, 2, 3}}) {
            a << "*MESH_FACE " << face << ": A: " << q[t[0]].p << " B: " << q[t[1]].p << " C: " << q[t[2]].p
              << " AB: 1 BC: 1 CA: 1\n";
            tfaces << "*MESH_TFACE " << face << " " << q[t[0]].t << " " << q[t[1]].t << " " << q[t[2]].t << "\n";
            ++face;
        }
    }
    a << "}\n*MESH_NUMTVERTEX " << s.uvs.size() << "\n*MESH_TVERTLIST {\n";
    for (std::size_t i = 0; i < s.uvs.size(); ++i)
        a << "*MESH_TVERT " << i << " " << Num(s.uvs[i].u) << " " << Num(s.uvs[i].v) << " 0\n";
    // By now face has counted every triangle written, so it serves as the number of texture faces.
    a << "}\n*MESH_NUMTVFACES " << face << "\n*MESH_TFACELIST {\n" << tfaces.str() << "}\n}\n";
    a << "*PROP_MOTIONBLUR 0\n*PROP_CASTSHADOW 0\n*PROP_RECVSHADOW 0\n*MATERIAL_REF 0\n}\n";
    return a.str();
}

// Writes two files, the mesh and the material library it names, into the same folder. OBJ gets no
// transform here, so the points go out already placed.
void WriteObj(const Scene& s, const TempDir& dir)
{
    std::ostringstream o;
    o << "mtllib " << s.name << ".mtl\no " << s.name << "\n";
    for (std::size_t i = 0; i < s.positions.size(); ++i) {
        const V3 v = Placed(s, static_cast<int>(i));
        o << "v " << Num(v.x) << " " << Num(v.y) << " " << Num(v.z) << "\n";
    }
    for (const V2& t : s.uvs)
        o << "vt " << Num(t.u) << " " << Num(t.v) << "\n";
    o << "usemtl brick\n";
    // OBJ counts points and texture corners from 1: the corner {2, 2} is written as 3/3.
    for (const auto& q : s.quads) {
        o << "f";
        for (const Corner& c : q)
            o << " " << c.p + 1 << "/" << c.t + 1;
        o << "\n";
    }
    WriteBytes(dir / (s.name + ".obj"), o.str());
    // The illum 2 line is what makes the material shade as Blinn, the word the OBJ twins are
    // given; changing one means changing the other.
    WriteBytes(dir / (s.name + ".mtl"), "newmtl brick\nKd 0.8 0.8 0.8\nillum 2\nmap_Kd brick.bmp\n");
}

// Copies the value's bytes in the machine's own order, while glTF buffers are little-endian, so
// this counts on a little-endian host. The type of the argument sets the width written, which is
// why callers cast to float or std::uint16_t first.
template <typename T>
void Append(std::string& bytes, T value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// One vertex per corner, as glTF wants; the node carries the translation.
void WriteGltf(const Scene& s, const TempDir& dir)
{
    std::string pos, uv, idx;
    // The format asks for the bounds of the positions. They start inside out, so the first point
    // replaces both, which holds for coordinates between -1e9 and 1e9. They are taken before the
    // translation, like the points themselves.
    std::array<double, 3> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    int n = 0;
    for (const auto& q : s.quads) {
        for (const Corner& c : q) {
            const V3& v = s.positions[static_cast<std::size_t>(c.p)];
            const double xyz[3] = {v.x, v.y, v.z};
            for (std::size_t k = 0; k < 3; ++k) {
                Append(pos, static_cast<float>(xyz[k]));
                lo[k] = std::min(lo[k], xyz[k]);
                hi[k] = std::max(hi[k], xyz[k]);
            }
            const V2& t = s.uvs[static_cast<std::size_t>(c.t)];
            Append(uv, static_cast<float>(t.u));
            Append(uv, static_cast<float>(1 - t.v)); // glTF's v runs down
        }
        // The same two triangles AseText cuts, counted from the quad's first vertex n: the second
        // quad, with n = 4, gives 4 5 6 and 4 6 7. Indices are 16 bits wide; the cube's 24
        // vertices are far below that limit.
        for (const int k : {0, 1, 2, 0, 2, 3})
            Append(idx, static_cast<std::uint16_t>(n + k));
        n += 4;
    }
    // This order must match the byteOffset values below. For the quad the parts are 48, 32 and 12
    // bytes, so the views start at 0, 48 and 80. The two-byte indices go last, which keeps both
    // float parts on four-byte boundaries.
    const std::string buffer = pos + uv + idx;
    std::ostringstream g;
    g << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
      << R"("nodes":[{"name":")" << s.name << R"(","mesh":0,"translation":[)" << Num(s.move.x) << "," << Num(s.move.y)
      << "," << Num(s.move.z) << "]}],"
      << R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2,"material":0}]}],)"
      << R"("materials":[{"name":"brick","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],)"
      << R"("textures":[{"source":0}],"images":[{"uri":"brick.bmp"}],)"
      << R"("accessors":[)"
      << R"({"bufferView":0,"componentType":5126,"count":)" << n << R"(,"type":"VEC3","min":[)" << Num(lo[0]) << ","
      << Num(lo[1]) << "," << Num(lo[2]) << "],\"max\":[" << Num(hi[0]) << "," << Num(hi[1]) << "," << Num(hi[2])
      << "]},"
      << R"({"bufferView":1,"componentType":5126,"count":)" << n << R"(,"type":"VEC2"},)"
      << R"({"bufferView":2,"componentType":5123,"count":)" << idx.size() / 2 << R"(,"type":"SCALAR"}],)"
      << R"("bufferViews":[)"
      << R"({"buffer":0,"byteOffset":0,"byteLength":)" << pos.size() << "},"
      << R"({"buffer":0,"byteOffset":)" << pos.size() << R"(,"byteLength":)" << uv.size() << "},"
      << R"({"buffer":0,"byteOffset":)" << pos.size() + uv.size() << R"(,"byteLength":)" << idx.size() << "}],"
      << R"("buffers":[{"byteLength":)" << buffer.size() << R"(,"uri":"data:application/octet-stream;base64,)"
      << Base64(buffer) << R"("}]})";
    WriteBytes(dir / (s.name + ".gltf"), g.str());
}

// Collada declares its up axis: this one is written Z up, in the ASE twin's
// own numbers, with the node's translation as a matrix and the quads as a
// polygon list.
#ifdef POLYQUILL_ASSIMP
void WriteCollada(const Scene& s, const TempDir& dir)
{
    // One list interleaves point and texture indices, matching the offsets 0 and 1 declared in the
    // polylist: the quad gives 0 0 1 1 2 2 3 3, with a single 4 in vcount.
    std::ostringstream pos, uv, p, vcount;
    for (const V3& v : s.positions)
        pos << Num(v.x) << " " << Num(-v.z) << " " << Num(v.y) << " ";
    // Unlike in WriteGltf, v is written unflipped.
    for (const V2& t : s.uvs)
        uv << Num(t.u) << " " << Num(t.v) << " ";
    for (const auto& q : s.quads) {
        vcount << "4 ";
        for (const Corner& c : q)
            p << c.p << " " << c.t << " ";
    }
    std::ostringstream d;
    // Array counts are in numbers and accessor counts in elements: the quad's positions give 12
    // and 4. The matrix is written row by row with the translation in the fourth column, turned as
    // the points are: the cube's (16, 32, 48) becomes 16, -48, 32.
    d << R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><unit name="meter" meter="1"/><up_axis>Z_UP</up_axis></asset>
<library_images><image id="img"><init_from>brick.bmp</init_from></image></library_images>
<library_effects><effect id="fx"><profile_COMMON><technique sid="common"><blinn>
<diffuse><texture texture="img" texcoord="UV"/></diffuse></blinn></technique></profile_COMMON></effect></library_effects>
<library_materials><material id="brick" name="brick"><instance_effect url="#fx"/></material></library_materials>
<library_geometries><geometry id="geom"><mesh>
<source id="pos"><float_array id="pos-a" count=")"
      << 3 * s.positions.size() << R"(">)" << pos.str() << R"(</float_array>
<technique_common><accessor source="#pos-a" count=")"
      << s.positions.size()
      << R"(" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
<source id="uv"><float_array id="uv-a" count=")"
      << 2 * s.uvs.size() << R"(">)" << uv.str() << R"(</float_array>
<technique_common><accessor source="#uv-a" count=")"
      << s.uvs.size()
      << R"(" stride="2"><param name="S" type="float"/><param name="T" type="float"/></accessor></technique_common></source>
<vertices id="verts"><input semantic="POSITION" source="#pos"/></vertices>
<polylist material="mat" count=")"
      << s.quads.size() << R"("><input semantic="VERTEX" source="#verts" offset="0"/>
<input semantic="TEXCOORD" source="#uv" offset="1" set="0"/><vcount>)"
      << vcount.str() << "</vcount><p>" << p.str() << R"(</p></polylist>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="scene"><node id=")"
      << s.name << R"(" name=")" << s.name << R"("><matrix>1 0 0 )" << Num(s.move.x) << " 0 1 0 " << Num(-s.move.z)
      << " 0 0 1 " << Num(s.move.y) << R"( 0 0 0 1</matrix>
<instance_geometry url="#geom"><bind_material><technique_common><instance_material symbol="mat" target="#brick"/>
</technique_common></bind_material></instance_geometry></node></visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
    WriteBytes(dir / (s.name + ".dae"), d.str());
}

#endif

struct Converted {
    int status;
    std::string t3d, diagnostics;
};

// Runs the command-line conversion within the test process, with the options placed after the two
// paths. The output path is read whatever the status, so t3d stands for a finished conversion only
// where status is 0.
Converted Convert(const std::string& in, const std::string& out, const std::vector<std::string>& options = {})
{
    std::vector<const char*> argv = {"polyquill", in.c_str(), out.c_str()};
    // By reference, since argv keeps pointers into these strings; a copy made for each turn of the
    // loop would be gone before parsing.
    for (const std::string& option : options)
        argv.push_back(option.c_str());
    CConverterCommandLine cmd;
    ParseCommandLine(cmd, static_cast<int>(argv.size()), argv.data());
    std::ostringstream diagnostics;
    const int status = ConvertFromCommandLine(cmd, &diagnostics);
    return {status, ReadBytes(out), diagnostics.str()};
}

// The head is the whole "Begin Polygon" line, texture and flags included, and is compared exactly.
// The numbers from all the lines below it run together in file order and are compared with a
// tolerance.
struct Polygon {
    std::string head;
    std::vector<double> numbers;
};

std::vector<Polygon> Polygons(const std::string& t3d)
{
    std::vector<Polygon> out;
    std::istringstream in(t3d);
    std::string line;
    while (std::getline(in, line)) {
        // Lines end in "\r\n" and getline takes off only the "\n".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find("Begin Polygon") != std::string::npos) {
            out.push_back({line, {}});
        } else if (line.size() > 18 && line.compare(0, 9, std::string(9, ' ')) == 0 && !out.empty()) {
            // Number lines are nine spaces, a keyword padded to nine characters, then the values,
            // as in "         Normal   -00000.000000,...", so the values start at column 18. The
            // check for an empty list keeps lines before the first polygon from reaching back().
            std::istringstream numbers(line.substr(18));
            std::string n;
            while (std::getline(numbers, n, ','))
                out.back().numbers.push_back(std::strtod(n.c_str(), nullptr));
        }
    }
    return out;
}

// Each written number within one unit of its sixth decimal.
void ExpectSameBrush(const std::string& expected, const std::string& actual, const std::string& what)
{
    // The first line must match as text. These ASSERTs leave only this function, so a caller goes
    // on to its next statement after a failure.
    ASSERT_EQ(expected.substr(0, expected.find('\r')), actual.substr(0, actual.find('\r'))) << what;
    const std::vector<Polygon> e = Polygons(expected), a = Polygons(actual);
    ASSERT_EQ(e.size(), a.size()) << what;
    // Two outputs without a polygon would otherwise count as equal.
    ASSERT_FALSE(e.empty()) << what;
    for (std::size_t i = 0; i < e.size(); ++i) {
        EXPECT_EQ(e[i].head, a[i].head) << what << " polygon " << i;
        ASSERT_EQ(e[i].numbers.size(), a[i].numbers.size()) << what << " polygon " << i;
        // The limit is a hair above 1e-6 because two numbers exactly one last digit apart can
        // differ by slightly more than that once held as doubles.
        for (std::size_t k = 0; k < e[i].numbers.size(); ++k)
            EXPECT_NEAR(e[i].numbers[k], a[i].numbers[k], 1.000001e-6) << what << " polygon " << i << " number " << k;
    }
}

struct Format {
    // Without the dot; ExpectTwins adds it.
    const char* extension;
    // Must leave name.extension in the given folder, along with whatever that file refers to.
    std::function<void(const Scene&, const TempDir&)> write;
    // ZUp where the conversion should end with the Y-up scene turned, AsWritten where it should
    // take the file's numbers unturned.
    Axes twinAxes;
    const char* twinShading; // the importer's shading word, as the ASE twin says it
};

// Writes the scene both ways, converts both with default options and compares the brushes. Each
// side has its own folder, so neither the scene files nor the two out.t3d files can be mistaken
// for each other.
void ExpectTwins(const Format& format, const Scene& scene)
{
    const std::string what = std::string(format.extension) + " " + scene.name;
    TempDir aseDir, otherDir;
    WriteBytes(aseDir / (scene.name + ".ase"), AseText(scene, format.twinAxes, format.twinShading));
    format.write(scene, otherDir);
    const Converted ase = Convert(aseDir / (scene.name + ".ase"), aseDir / "out.t3d");
    const Converted other = Convert(otherDir / (scene.name + "." + format.extension), otherDir / "out.t3d");
    // Both conversions must succeed before the texts are compared; otherwise a refused file would
    // show up as a confusing difference in polygons.
    ASSERT_EQ(ase.status, 0) << what << ase.diagnostics;
    ASSERT_EQ(other.status, 0) << what << other.diagnostics;
    ExpectSameBrush(ase.t3d, other.t3d, what);
}

} // namespace

TEST(SceneFormats, ObjMatchesItsAseTwin)
{
    // No --up option is given, so this also pins that OBJ is taken as Y up by default.
    const Format obj{"obj", WriteObj, Axes::ZUp, "Blinn"};
    ExpectTwins(obj, Quad());
    ExpectTwins(obj, Cube());
}

// The twin tests only show that two conversions agree; this one fixes the actual result, so an
// error common to both readers cannot hide.
TEST(SceneFormats, YUpQuadComesOutFacingZ)
{
    TempDir dir;
    WriteObj(Quad(), dir);
    const Converted c = Convert(dir / "quad.obj", dir / "out.t3d");
    ASSERT_EQ(c.status, 0) << c.diagnostics;
    // The source quad faces +Y, hence the 1 in the third place. The minus sign on the first zero
    // is part of the expected text.
    EXPECT_NE(c.t3d.find("         Normal   -00000.000000,+00000.000000,+00001.000000\r\n"), std::string::npos)
        << c.t3d;
    EXPECT_NE(c.t3d.find("Begin Polygon Texture=brick Flags=2097152 Link=1\r\n"), std::string::npos) << c.t3d;
}

// --up z: a scene written Z up keeps its axes, as its ASE twin has them.
TEST(SceneFormats, UpZTakesTheAxesAsWritten)
{
    // The option is given in both spellings, "--up z" and "--up=z". The twin holds the points
    // unturned, so the test fails if the OBJ is still turned or if the option turns the ASE.
    for (const Scene& scene : {Quad(), Cube()}) {
        TempDir aseDir, objDir;
        WriteBytes(aseDir / (scene.name + ".ase"), AseText(scene, Axes::AsWritten, "Blinn"));
        WriteObj(scene, objDir);
        const Converted ase = Convert(aseDir / (scene.name + ".ase"), aseDir / "out.t3d", {"--up", "z"});
        const Converted obj = Convert(objDir / (scene.name + ".obj"), objDir / "out.t3d", {"--up=z"});
        ASSERT_EQ(ase.status, 0) << ase.diagnostics;
        ASSERT_EQ(obj.status, 0) << obj.diagnostics;
        ExpectSameBrush(ase.t3d, obj.t3d, scene.name);
        // Asking for y must change nothing, since it is the default.
        EXPECT_EQ(Convert(objDir / (scene.name + ".obj"), objDir / "y.t3d", {"--up", "y"}).t3d,
                  Convert(objDir / (scene.name + ".obj"), objDir / "default.t3d").t3d);
    }
}

TEST(SceneFormats, BrokenObjIsRefusedInOneLineNamingTheFormat)
{
    TempDir dir;
    // One point, but a face that names three.
    WriteBytes(dir / "bad.obj", "v 0 0 0\nf 1 2 3\n");
    const Converted c = Convert(dir / "bad.obj", dir / "out.t3d");
    EXPECT_EQ(c.status, STATUS_NOT_READ);
    // The whole message is compared, so an extra line or a changed path fails too.
    EXPECT_EQ(c.diagnostics,
              "polyquill: " + (dir / "bad.obj") + ": OBJ: a face names a vertex that is not there (result 13)\n");
}

// An imported scene's textures are sized by the same options as an ASE scene's.
// The quad the tests import is an open sheet.
const std::string kOpenQuad =
    "polyquill: warning: the brush is not a closed solid: 4 open edges (the first from (64,0,0) to (0,0,0)); the "
    "editor's solid geometry may leak; use it as a non-solid brush or close the mesh\n";

TEST(SceneFormats, TextureOptionsSizeAnImportedScene)
{
    TempDir dir;
    WriteObj(Quad(), dir);
    std::filesystem::create_directories(dir.path() / "tex");
    // The material asks for brick.bmp, yet this file differs in case and extension, so the test
    // also covers the looser name match. The size is neither square nor the fallback 256 x 256, so
    // a swapped or ignored size shows.
    WriteBytes(dir / "tex/Brick.png", images::Png(128, 32));
    const Converted read = Convert(dir / "quad.obj", dir / "read.t3d", {"--textures", dir / "tex"});
    ASSERT_EQ(read.status, 0) << read.diagnostics;
    EXPECT_EQ(read.diagnostics, kOpenQuad);
    const Converted given = Convert(dir / "quad.obj", dir / "given.t3d", {"--texture-size", "128x32"});
    ASSERT_EQ(given.status, 0) << given.diagnostics;
    EXPECT_EQ(read.t3d, given.t3d);
    // Without this check the equality above would also hold if both options were ignored.
    EXPECT_NE(read.t3d, Convert(dir / "quad.obj", dir / "plain.t3d").t3d);
    // The folder does not exist: the conversion warns and falls back to the default size, and the
    // texture's warning comes before the one about the brush.
    const Converted missing = Convert(dir / "quad.obj", dir / "missing.t3d", {"--textures", dir / "none"});
    EXPECT_EQ(missing.diagnostics, "polyquill: warning: " + (dir / "quad.obj") +
                                       ": texture \"brick.bmp\": not found beside the scene or in the --textures "
                                       "folders; taken as 256 x 256\n" +
                                       kOpenQuad);
}

TEST(SceneFormats, WarningsFollowAnImportedConversion)
{
    TempDir dir;
    // The first face's corners (0,0,0), (1,0,0) and (2,0,0) lie on one line, so it has no area and
    // is dropped; the second face remains. The message counts faces from 0.
    WriteBytes(dir / "flat.obj", "o Flat\nv 0 0 0\nv 1 0 0\nv 2 0 0\nv 0 0 -64\nf 1 2 3\nf 1 2 4\n");
    const Converted c = Convert(dir / "flat.obj", dir / "out.t3d");
    ASSERT_EQ(c.status, 0) << c.diagnostics;
    // The triangle left is open at its three edges.
    EXPECT_EQ(c.diagnostics, "polyquill: warning: object \"Flat\": 1 triangle the editor drops on import (corners "
                             "closer than 0.002 or no area), the first is face 0\n"
                             "polyquill: warning: the brush is not a closed solid: 3 open edges (the first from "
                             "(1,0,0) to (0,0,0)); the editor's solid geometry may leak; use it as a non-solid brush "
                             "or close the mesh\n");
}

TEST(SceneFormats, UnknownFormatIsRefusedAsAlways)
{
    TempDir dir;
    // A file of no known format ends in the ASE reader's complaint about its first word, with
    // result 11, where a broken OBJ gives result 13.
    WriteBytes(dir / "notes.txt", "hello\n");
    const Converted c = Convert(dir / "notes.txt", dir / "out.t3d");
    EXPECT_EQ(c.status, STATUS_NOT_READ);
    EXPECT_EQ(c.diagnostics,
              "polyquill: " + (dir / "notes.txt") +
                  ": not an ASE text: its first word is \"hello\", not *3DSMAX_ASCIIEXPORT (result 11)\n");
}

TEST(SceneFormats, AseIsReadByItsFirstWordWhateverItsName)
{
    TempDir dir;
    // The blank line and spaces in front show that leading white space is skipped before the first
    // word is judged.
    WriteBytes(dir / "quad.obj", "  \n" + AseText(Quad(), Axes::ZUp, "Blinn"));
    const Converted c = Convert(dir / "quad.obj", dir / "out.t3d");
    ASSERT_EQ(c.status, 0) << c.diagnostics;
    // The genuine OBJ has the same file name, so it needs a folder of its own.
    TempDir objDir;
    WriteObj(Quad(), objDir);
    ExpectSameBrush(Convert(objDir / "quad.obj", objDir / "out.t3d").t3d, c.t3d, "ASE named .obj");
}

TEST(SceneFormats, GltfMatchesItsAseTwin)
{
    // WriteGltf describes the material with pbrMetallicRoughness, so the twin's shading word is
    // PBR rather than Blinn.
    const Format gltf{"gltf", WriteGltf, Axes::ZUp, "PBR"};
    ExpectTwins(gltf, Quad());
    ExpectTwins(gltf, Cube());
}

// An image embedded in the file gives its size from its own header.
TEST(SceneFormats, EmbeddedImageGivesItsSize)
{
    TempDir dir;
    WriteGltf(Quad(), dir);
    std::string png = "\x89PNG\r\n\x1a\n";
    // The length 21 is given because the literal holds zero bytes, at which a plain string would
    // stop. Width and height are big-endian: 0x80 is 128 and 0x20 is 32. No pixels follow, so the
    // size has to come from the header alone.
    png += std::string("\0\0\0\x0dIHDR\0\0\0\x80\0\0\0\x20\x08\x06\0\0\0", 21);
    std::string gltf = ReadBytes(dir / "quad.gltf");
    const std::string image = R"("images":[{"uri":"brick.bmp"}])";
    // The searched text must match what WriteGltf writes, character for character; if it were not
    // found, replace would throw std::out_of_range.
    gltf.replace(gltf.find(image), image.size(),
                 R"("images":[{"name":"brick.png","uri":"data:image/png;base64,)" + Base64(png) + R"("}])");
    WriteBytes(dir / "quad.gltf", gltf);
    const Converted c = Convert(dir / "quad.gltf", dir / "out.t3d");
    ASSERT_EQ(c.status, 0) << c.diagnostics;
    const std::vector<Polygon> p = Polygons(c.t3d);
    // The quad stays two triangles in the brush.
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NE(p[0].head.find("Texture=brick "), std::string::npos) << p[0].head;
    // 64 units span the whole texture: 128 x 32 pixels give 2 and 0.5 per unit.
    EXPECT_DOUBLE_EQ(std::fabs(p[0].numbers[6]), 2) << c.t3d;
    // Entries 6 and 10 are the first number of the U axis and the second of the V axis. Only their
    // size matters here, so the sign is dropped.
    EXPECT_DOUBLE_EQ(std::fabs(p[0].numbers[10]), 0.5) << c.t3d;
    // The texture options leave it the size of its own header, and look for no file.
    const Converted options =
        Convert(dir / "quad.gltf", dir / "options.t3d", {"--texture-size", "8x8", "--textures", dir / "none"});
    EXPECT_EQ(options.diagnostics, kOpenQuad);
    EXPECT_EQ(options.t3d, c.t3d);
}

TEST(SceneFormats, BrokenGltfIsRefusedInOneLineNamingTheFormat)
{
    TempDir dir;
    // The primitive points at accessor 7 while the file has no accessors at all.
    WriteBytes(dir / "bad.gltf",
               R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":7}}]}]})");
    const Converted c = Convert(dir / "bad.gltf", dir / "out.t3d");
    EXPECT_EQ(c.status, STATUS_NOT_READ);
    // Only the start and the end of the message are fixed; the reason between them is left open.
    const std::string start = "polyquill: " + (dir / "bad.gltf") + ": glTF2: ";
    EXPECT_EQ(c.diagnostics.compare(0, start.size(), start), 0) << c.diagnostics;
    const std::string end = " (result 13)\n";
    // Guards the subtraction below, which is unsigned and would wrap round for a message shorter
    // than the ending.
    ASSERT_GE(c.diagnostics.size(), end.size());
    EXPECT_EQ(c.diagnostics.compare(c.diagnostics.size() - end.size(), end.size(), end), 0) << c.diagnostics;
    // The first line break must be the last character, so the message is a single line.
    EXPECT_EQ(c.diagnostics.find('\n'), c.diagnostics.size() - 1) << c.diagnostics;
}

#ifdef POLYQUILL_ASSIMP
TEST(SceneFormats, ColladaMatchesItsAseTwin)
{
    // The file declares Z up and already holds turned numbers, so the twin is ZUp although nothing
    // is left to turn. Blinn comes from the blinn element in the effect.
    const Format collada{"dae", WriteCollada, Axes::ZUp, "Blinn"};
    ExpectTwins(collada, Quad());
    ExpectTwins(collada, Cube());
}
#endif

#ifdef PQ_ASSIMP_TOOL
// FBX and 3DS as the library's own exporter writes them from the OBJ scene.
// Its 3DS file holds the OBJ's numbers unturned, and 3DS is Z up: the twin
// holds them as written.
TEST(SceneFormats, ExportedFbxAnd3dsMatchTheirAseTwins)
{
    struct Exported {
        const char* extension;
        // Goes to the tool's -f option and need not equal the extension: the .fbx file is asked
        // for as fbxa.
        const char* formatId;
        Axes twinAxes;
        const char* twinShading;
    };
    // Both rows expect Phong although the OBJ they are exported from shades as Blinn.
    const Exported rows[] = {
        {"fbx", "fbxa", Axes::ZUp, "Phong"},
        {"3ds", "3ds", Axes::AsWritten, "Phong"},
    };
    for (const Exported& row : rows) {
        // Captures row by reference, which holds because ExpectTwins uses the writer within the
        // same turn of the loop.
        const auto write = [&](const Scene& s, const TempDir& dir) {
            WriteObj(s, dir);
            // Paths are quoted in case the temporary folder's name has spaces, and the tool's own
            // output is thrown away.
            const std::string command = std::string(PQ_ASSIMP_TOOL) + " export \"" + (dir / (s.name + ".obj")) +
                                        "\" \"" + (dir / (s.name + "." + row.extension)) + "\" -f" + row.formatId +
                                        " >/dev/null 2>&1";
            // A failure here leaves only the lambda; ExpectTwins still carries on with its
            // conversions.
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        };
        ExpectTwins({row.extension, write, row.twinAxes, row.twinShading}, Quad());
        ExpectTwins({row.extension, write, row.twinAxes, row.twinShading}, Cube());
    }
}
#endif
