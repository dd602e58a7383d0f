// Names with control bytes, from every place a scene can carry one, through
// the command-line conversion and a batch: each is written with "_" for its
// control bytes, one warning names the original, and every line of the
// document stays one of the brush's lines.
#include "conversion/BatchConversion.h"
#include "conversion/CConverterCommandLine.h"

#include "support/BrushGrammar.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Name {
    const char* what;
    std::string bytes;
    std::string escaped; // as the warning names it
    std::string written;
};

const Name kNames[] = {
    {"CR LF", "evil\r\nEnd Brush\r\nBegin Map", "evil\\r\\nEnd Brush\\r\\nBegin Map", "evil__End Brush__Begin Map"},
    {"lone CR", "ev\ril", "ev\\ril", "ev_il"},
    {"lone LF", "ev\nil", "ev\\nil", "ev_il"},
    {"tab", "ev\til", "ev\\til", "ev_il"},
    {"NUL", std::string("ev\0il", 5), "ev\\0il", "ev_il"},
    {"DEL", "ev\x7fil", "ev\\x7fil", "ev_il"},
};

std::string AseScene(const std::string& bitmap)
{
    return "*3DSMAX_ASCIIEXPORT 200\n*MATERIAL_LIST {\n*MATERIAL_COUNT 1\n*MATERIAL 0 {\n"
           "*MATERIAL_NAME \"m\"\n*MATERIAL_SHADING Blinn\n*MAP_DIFFUSE {\n*MAP_NAME \"d\"\n*BITMAP \"" +
           bitmap +
           "\"\n}\n}\n}\n*GEOMOBJECT {\n*NODE_NAME \"tri\"\n*NODE_TM {\n*NODE_NAME \"tri\"\n"
           "*INHERIT_POS 0 0 0\n*INHERIT_ROT 0 0 0\n*INHERIT_SCL 0 0 0\n*TM_ROW0 1 0 0\n*TM_ROW1 0 1 0\n"
           "*TM_ROW2 0 0 1\n*TM_ROW3 0 0 0\n*TM_POS 0 0 0\n*TM_ROTAXIS 0 0 0\n*TM_ROTANGLE 0\n*TM_SCALE 1 1 1\n"
           "*TM_SCALEAXIS 0 0 0\n*TM_SCALEAXISANG 0\n}\n*MESH {\n*TIMEVALUE 0\n*MESH_NUMVERTEX 3\n*MESH_NUMFACES 1\n"
           "*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 0 0 0\n*MESH_VERTEX 1 64 0 0\n*MESH_VERTEX 2 0 64 0\n}\n"
           "*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1\n}\n*MESH_NUMTVERTEX 3\n"
           "*MESH_TVERTLIST {\n*MESH_TVERT 0 0 0 0\n*MESH_TVERT 1 1 0 0\n*MESH_TVERT 2 0 1 0\n}\n"
           "*MESH_NUMTVFACES 1\n*MESH_TFACELIST {\n*MESH_TFACE 0 0 1 2\n}\n}\n*PROP_MOTIONBLUR 0\n*PROP_CASTSHADOW 0\n"
           "*PROP_RECVSHADOW 0\n*MATERIAL_REF 0\n}\n";
}

std::string ObjScene(const std::string& mtl)
{
    return "mtllib " + mtl + "\no tri\nv 0 0 0\nv 64 0 0\nv 0 0 -64\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl m\nf 1/1 2/2 3/3\n";
}

// A JSON string's body: control bytes as \u escapes.
std::string JsonText(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

// One triangle whose buffer is inline: positions, then texture coordinates.
std::string GltfScene(const std::string& imageUri)
{
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"name":"tri","mesh":0}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"material":0}]}],)"
           R"("materials":[{"name":"m","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],)"
           R"("textures":[{"source":0}],"images":[{"uri":")" +
           JsonText(imageUri) +
           R"("}],"accessors":[)"
           R"({"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[64,64,0]},)"
           R"({"bufferView":1,"componentType":5126,"count":3,"type":"VEC2"}],)"
           R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":24}],)"
           R"("buffers":[{"byteLength":60,"uri":"data:application/octet-stream;base64,)"
           // 0,0,0  64,0,0  0,64,0 then 0,0  1,0  0,1 as little-endian floats
           R"(AAAAAAAAAAAAAAAAAACAQgAAAAAAAAAAAAAAAAAAgEIAAAAAAAAAAAAAAAAAAIA/AAAAAAAAAAAAAIA/"}]})";
}

struct Converted {
    int status;
    std::string t3d, diagnostics;
};

Converted Convert(const std::vector<std::string>& args, const std::string& t3d)
{
    std::vector<const char*> argv = {"polyquill"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    CConverterCommandLine cmd;
    ParseCommandLine(cmd, static_cast<int>(argv.size()), argv.data());
    std::ostringstream diagnostics;
    const int status = ConvertFromCommandLine(cmd, &diagnostics);
    return {status, ReadBytes(t3d), diagnostics.str()};
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Warning(const std::string& what, const Name& name)
{
    return what + " \"" + name.escaped +
           "\" holds control characters, which would break the document's lines; it is written as \"" + name.written +
           "\"";
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The document is whole, its line (the brush head, or the polygon head)
// holds the written name, and the warning is said once when the name read
// held control bytes.
void ExpectWrittenAndWarned(const Converted& c, const std::string& what, const Name& name, bool warned = true)
{
    ASSERT_EQ(c.status, 0) << c.diagnostics;
    EXPECT_EQ(brush_grammar::DocumentFault(c.t3d), "") << c.t3d;
    const std::vector<std::string> lines = Lines(c.t3d);
    ASSERT_GE(lines.size(), 3u) << c.t3d;
    if (what == "brush name")
        EXPECT_EQ(lines[0], "Begin Brush Name=" + name.written + "\r");
    else
        EXPECT_EQ(lines[2].rfind("      Begin Polygon Texture=" + name.written + " ", 0), 0u) << lines[2];
    if (warned) {
        EXPECT_EQ(Count(c.diagnostics, Warning(what, name)), 1u) << c.diagnostics;
    }
    EXPECT_EQ(Count(c.diagnostics, "holds control characters"), warned ? 1u : 0u) << c.diagnostics;
}

} // namespace

TEST(ControlBytesInNames, AseBitmapValue)
{
    for (const Name& name : kNames) {
        SCOPED_TRACE(name.what);
        TempDir dir;
        WriteBytes(dir / "room.ase", AseScene("C:\\maps\\" + name.bytes + ".pcx"));
        ExpectWrittenAndWarned(Convert({dir / "room.ase", dir / "room.t3d"}, dir / "room.t3d"), "texture name", name);
    }
}

// Our glTF reader keeps a URI whole, NUL included.
TEST(ControlBytesInNames, GltfImageUri)
{
    for (const Name& name : kNames) {
        SCOPED_TRACE(name.what);
        TempDir dir;
        WriteBytes(dir / "tri.gltf", GltfScene(name.bytes + ".png"));
        ExpectWrittenAndWarned(Convert({dir / "tri.gltf", dir / "tri.t3d"}, dir / "tri.t3d"), "texture name", name);
    }
}

// An MTL line ends at CR or LF, and its reader at a NUL: the name is what
// comes before; a tab stays in the name.
TEST(ControlBytesInNames, MtlMapKd)
{
    const std::string cut[] = {"CR LF", "lone CR", "lone LF", "NUL"};
    for (const Name& name : kNames) {
        SCOPED_TRACE(name.what);
        TempDir dir;
        WriteBytes(dir / "tri.obj", ObjScene("tri.mtl"));
        WriteBytes(dir / "tri.mtl", "newmtl m\nKd 0.8 0.8 0.8\nmap_Kd " + name.bytes + ".bmp\n");
        const Converted c = Convert({dir / "tri.obj", dir / "tri.t3d"}, dir / "tri.t3d");
        if (std::find(std::begin(cut), std::end(cut), name.what) == std::end(cut)) {
            ExpectWrittenAndWarned(c, "texture name", name);
            continue;
        }
        const std::string read = name.bytes.substr(0, name.bytes.find_first_of(std::string("\r\n\0", 3)));
        ExpectWrittenAndWarned(c, "texture name", {name.what, read, read, read}, false);
    }
}

// Every byte but "/" and NUL may name a file here; Windows refuses control
// bytes in file names.
#ifndef _WIN32
TEST(ControlBytesInNames, SceneFileName)
{
    for (const Name& name : kNames) {
        if (name.bytes.find('\0') != std::string::npos)
            continue;
        SCOPED_TRACE(name.what);
        TempDir dir;
        const std::string ase = dir / (name.bytes + ".ase"), obj = dir / (name.bytes + ".obj");
        WriteBytes(ase, AseScene("brick.pcx"));
        ExpectWrittenAndWarned(Convert({ase, dir / "ase.t3d"}, dir / "ase.t3d"), "brush name", name);
        WriteBytes(obj, ObjScene("none.mtl"));
        ExpectWrittenAndWarned(Convert({obj, dir / "obj.t3d"}, dir / "obj.t3d"), "brush name", name);
        // A batch writes beside the scene, under the scene's own name.
        CConverterCommandLine batch;
        const char* argv[] = {"polyquill", "--batch", ase.c_str()};
        ParseCommandLine(batch, 3, argv);
        std::ostringstream diagnostics, output;
        const int status = ConvertBatchFromCommandLine(batch, false, &diagnostics, &output);
        ExpectWrittenAndWarned({status, ReadBytes(dir / (name.bytes + ".t3d")), diagnostics.str()}, "brush name", name);
    }
}
#endif
