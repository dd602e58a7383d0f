// OBJ polygons of any number of corners: the reader library keeps each
// face's corner count in one byte, so the counts come whole or the file is
// refused, never written with its faces shifted.
#include "conversion/CConverterCommandLine.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Converted {
    int status;
    std::string t3d, diagnostics;
};

Converted Convert(const std::string& in, const std::string& out)
{
    const char* argv[] = {"polyquill", in.c_str(), out.c_str()};
    CConverterCommandLine cmd;
    ParseCommandLine(cmd, 3, argv);
    std::ostringstream diagnostics;
    const int status = ConvertFromCommandLine(cmd, &diagnostics);
    return {status, ReadBytes(out), diagnostics.str()};
}

int Count(const std::string& text, const std::string& word)
{
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// A regular polygon of n corners in the ground plane (Y up), then a triangle
// far off whose corners show whether the faces after the polygon kept theirs.
std::string PolygonThenTriangle(int n)
{
    std::ostringstream obj;
    obj.precision(9);
    for (int k = 0; k < n; ++k) {
        const double a = 2 * 3.14159265358979 * k / n;
        obj << "v " << 512 * std::cos(a) << " 0 " << -512 * std::sin(a) << "\n";
    }
    obj << "v 2000 0 0\nv 2064 0 0\nv 2064 0 -64\n";
    obj << "f";
    for (int k = 1; k <= n; ++k)
        obj << ' ' << k;
    obj << "\nf " << n + 1 << ' ' << n + 2 << ' ' << n + 3 << "\n";
    return obj.str();
}

TEST(ObjFaces, PolygonsAroundTheByteLimitKeepEveryCornerAndTheFacesAfterThem)
{
    TempDir dir;
    for (const int corners : {255, 256, 257, 1000, 10000}) {
        SCOPED_TRACE(corners);
        WriteBytes(dir / "round.obj", PolygonThenTriangle(corners));
        const Converted c = Convert(dir / "round.obj", dir / "out.t3d");
        ASSERT_EQ(c.status, 0) << c.diagnostics;
        EXPECT_EQ(Count(c.t3d, "Begin Polygon"), corners - 2 + 1);
        // The triangle's corners, turned Z up, as the writer prints them.
        const std::string last = c.t3d.substr(c.t3d.rfind("Begin Polygon"));
        EXPECT_NE(last.find("Vertex   +02000.000000,+00000.000000,+00000.000000"), std::string::npos) << last;
        EXPECT_NE(last.find("Vertex   +02064.000000,-00064.000000,+00000.000000"), std::string::npos) << last;
    }
}

TEST(ObjFaces, APolygonOfManyCornersGivesTheSameBrushAsItsFanOfTriangles)
{
    // The same polygon written once whole and once as the fan the reader
    // cuts it into: equal brushes, so no corner went to another face.
    TempDir dir;
    const int n = 300;
    std::ostringstream whole, fan;
    for (std::ostringstream* o : {&whole, &fan})
        for (int k = 0; k < n; ++k) {
            const double a = 2 * 3.14159265358979 * k / n;
            *o << "v " << 256 * std::cos(a) << " 0 " << -256 * std::sin(a) << "\n";
        }
    whole << "f";
    for (int k = 1; k <= n; ++k)
        whole << ' ' << k;
    whole << "\n";
    for (int k = 2; k < n; ++k)
        fan << "f 1 " << k << ' ' << k + 1 << "\n";
    WriteBytes(dir / "whole.obj", whole.str());
    WriteBytes(dir / "fan.obj", fan.str());
    const Converted a = Convert(dir / "whole.obj", dir / "whole.t3d");
    const Converted b = Convert(dir / "fan.obj", dir / "fan.t3d");
    ASSERT_EQ(a.status, 0) << a.diagnostics;
    ASSERT_EQ(b.status, 0) << b.diagnostics;
    auto body = [](const std::string& t3d) { return t3d.substr(t3d.find("Begin PolyList")); };
    EXPECT_EQ(body(a.t3d), body(b.t3d));
}

} // namespace

namespace {

// The head of the first polygon: its texture and flags.
std::string FirstHead(const std::string& t3d)
{
    const std::size_t at = t3d.find("Begin Polygon");
    return at == std::string::npos ? std::string() : t3d.substr(at, t3d.find('\n', at) - at);
}

TEST(ObjMaterials, IllumModelsTwoToNineShadeAsBlinnAndTheRestDoNot)
{
    TempDir dir;
    const std::string quad = "mtllib m.mtl\nv 0 0 0\nv 64 0 0\nv 64 0 -64\nv 0 0 -64\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                             "usemtl m\nf 1/1 2/2 3/3 4/4\n";
    WriteBytes(dir / "quad.obj", quad);
    auto headFor = [&](int illum) {
        WriteBytes(dir / "m.mtl", "newmtl m\nmap_Kd brick.bmp\nillum " + std::to_string(illum) + "\n");
        const Converted c = Convert(dir / "quad.obj", dir / "out.t3d");
        EXPECT_EQ(c.status, 0) << c.diagnostics;
        return FirstHead(c.t3d);
    };
    const std::string blinn = headFor(2);
    const std::string plain = headFor(1);
    ASSERT_NE(blinn, plain); // Blinn's highlights give the smooth-shading flag
    for (int illum = 2; illum <= 9; ++illum)
        EXPECT_EQ(headFor(illum), blinn) << illum;
    for (const int illum : {0, 1, 10})
        EXPECT_EQ(headFor(illum), plain) << illum;
}

TEST(ObjMaterials, AMeshWithTextureCornersOnSomeFacesOnlyIsWrittenWithoutAny)
{
    TempDir dir;
    WriteBytes(dir / "m.mtl", "newmtl m\nmap_Kd brick.bmp\n");
    const std::string corners = "mtllib m.mtl\nv 0 0 0\nv 64 0 0\nv 64 0 -64\nv 0 0 -64\nvt 0 0\nvt 1 0\nvt 1 1\n"
                                "usemtl m\n";
    WriteBytes(dir / "some.obj", corners + "f 1/1 2/2 3/3\nf 1 3 4\n");
    WriteBytes(dir / "none.obj", corners + "f 1 2 3\nf 1 3 4\n");
    WriteBytes(dir / "all.obj", corners + "f 1/1 2/2 3/3\nf 1/1 3/3 4/2\n");
    const Converted some = Convert(dir / "some.obj", dir / "some.t3d");
    const Converted none = Convert(dir / "none.obj", dir / "none.t3d");
    const Converted all = Convert(dir / "all.obj", dir / "all.t3d");
    ASSERT_EQ(some.status, 0) << some.diagnostics;
    auto body = [](const std::string& t3d) { return t3d.substr(t3d.find("Begin PolyList")); };
    EXPECT_EQ(body(some.t3d), body(none.t3d));
    EXPECT_NE(body(all.t3d), body(none.t3d));
}

// The text is handed to the library a megabyte at a time: a file of several
// keeps every face, those whose lines cross from one stretch to the next too.
TEST(ObjText, AFileOfSeveralMegabytesKeepsEveryFace)
{
    TempDir dir;
    std::ostringstream obj;
    const int rows = 30000;
    for (int k = 0; k < rows; ++k)
        obj << "v " << k << ".123456789 0.987654321 -" << k << ".5\nv " << k << ".5 1.25 -" << k << ".75\n";
    for (int k = 1; k + 2 <= 2 * rows; k += 2)
        obj << "f " << k << ' ' << k + 1 << ' ' << k + 2 << "\n";
    ASSERT_GT(obj.str().size(), std::size_t{2} << 20);
    WriteBytes(dir / "big.obj", obj.str());
    const Converted big = Convert(dir / "big.obj", dir / "big.t3d");
    ASSERT_EQ(big.status, 0) << big.diagnostics;
    EXPECT_EQ(Count(big.t3d, "Begin Polygon"), rows - 1);
}

// The library casts a skin weight's joint number to int unchecked; the
// number is never used, and a huge one changes nothing.
TEST(ObjText, AHugeSkinWeightJointChangesNothing)
{
    TempDir dir;
    const std::string mesh = "v 0 0 0\nv 64 0 0\nv 64 0 -64\nf 1 2 3\n";
    WriteBytes(dir / "plain.obj", mesh);
    WriteBytes(dir / "weighted.obj", mesh + "vw 0 8.8e65 0.5\n");
    const Converted plain = Convert(dir / "plain.obj", dir / "plain.t3d");
    const Converted weighted = Convert(dir / "weighted.obj", dir / "weighted.t3d");
    ASSERT_EQ(plain.status, 0) << plain.diagnostics;
    EXPECT_EQ(weighted.status, 0) << weighted.diagnostics;
    EXPECT_EQ(weighted.t3d.substr(weighted.t3d.find("Begin PolyList")),
              plain.t3d.substr(plain.t3d.find("Begin PolyList")));
}

} // namespace
