// Placement: every texture keeps its place on its polygon, read back from the
// written numbers alone.
#include "ase/ASE.h"
#include "conversion/Placement.h"
#include "t3d/WriteT3D.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Vec = std::array<double, 3>;

// One polygon as the written document gives it: the texture origin, the two texture axes and the
// corners in written order.
struct Polygon {
    Vec origin{}, u{}, v{};
    std::vector<Vec> corners;
};

// Reads the three numbers behind the label. strtod stops at the separator, and end + 1 steps over
// that single character. The line must be longer than 18 characters, which Polygons checks before
// it calls this.
Vec Numbers(const std::string& line)
{
    Vec out{};
    const char* p = line.c_str() + 18; // nine spaces and the padded label
    for (double& value : out) {
        char* end = nullptr;
        value = std::strtod(p, &end);
        p = end + 1;
    }
    return out;
}

// Collects the polygons line by line. A Begin Polygon line has to come before the labelled lines
// that belong to it, because back() needs an element to fill.
std::vector<Polygon> Polygons(const std::string& document)
{
    std::vector<Polygon> polygons;
    std::istringstream lines(document);
    for (std::string line; std::getline(lines, line);) {
        // The nine characters of the label are compared with their padding. A line of 18
        // characters or fewer gets an empty label, which matches none of them.
        const std::string label = line.size() > 18 ? line.substr(9, 9) : "";
        if (line.find("Begin Polygon") != std::string::npos)
            polygons.emplace_back();
        else if (label == "Origin   ")
            polygons.back().origin = Numbers(line);
        else if (label == "TextureU ")
            polygons.back().u = Numbers(line);
        else if (label == "TextureV ")
            polygons.back().v = Numbers(line);
        else if (label == "Vertex   ")
            polygons.back().corners.push_back(Numbers(line));
    }
    return polygons;
}

double Dot(const Vec& a, const Vec& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The corner's pixel coordinate along axis, and how far the six written
// decimals of the numbers it comes from can move it.
struct Coordinate {
    double value, slack;
};

// Projects the way from the texture origin to the corner onto the axis, so the origin itself lies
// at coordinate 0.
Coordinate TextureCoordinate(const Polygon& p, const Vec& corner, const Vec& axis)
{
    const Vec d{corner[0] - p.origin[0], corner[1] - p.origin[1], corner[2] - p.origin[2]};
    double slack = 0;
    // A written number is off by up to 0.5e-6. d comes from two of them, hence the factor 2 on the
    // axis, and the axis has its own error, multiplied by d. With axis 1 and d 100 that is 0.5e-6
    // * 102 = 5.1e-5.
    for (std::size_t i = 0; i < 3; ++i)
        slack += 0.5e-6 * (2 * std::fabs(axis[i]) + std::fabs(d[i]));
    // The extra 1e-9 leaves room for the product of the two errors and for rounding in the sums.
    return {Dot(d, axis), slack + 1e-9};
}

// Writes the scene into a string. The texture sizes are the same in each call, so two documents
// differ through the scene alone.
std::string Written(const ASE& scene)
{
    StringSink sink;
    const std::vector<TEXTURESIZE> sizes(scene.materials.size(), TEXTURESIZE{256, 128});
    EXPECT_EQ(WriteT3DTo(scene, sizes, 0, true, sink), 0);
    return sink.text;
}

} // namespace

TEST(Placement, EveryCornerKeepsItsTextureCoordinate)
{
    struct Row {
        double scale, x, y, z;
    };
    const Row rows[] = {
        {2, 0, 0, 0}, {0.5, 10, -20, 30}, {64, 0, 0, 0}, {0.01, 0, 0, 0}, {3.7, -100.25, 0.5, 512}, {1, 0, 0, 4096},
    };
    for (const char* fixture : {"UVTransform_ScaleUV2x_Rotate45.ASE", "ThreeCubesGreen.ASE"}) {
        ASE scene;
        ASSERT_EQ(scene.Load(std::string(PQ_TEST_DATA) + "/ase/" + fixture), 0);
        const std::vector<Polygon> before = Polygons(Written(scene));
        // Without polygons the loops below would pass and check nothing.
        ASSERT_FALSE(before.empty());
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(fixture) + " scale " + std::to_string(row.scale) + " offset " +
                         std::to_string(row.x) + "," + std::to_string(row.y) + "," + std::to_string(row.z));
            // PlaceScene changes the scene it is given, so each row starts from a fresh copy. On a
            // shared scene the rows 2 and 0.5 would multiply to 1.
            ASE placed = scene;
            PlaceScene(placed, {row.scale, row.x, row.y, row.z});
            const std::vector<Polygon> after = Polygons(Written(placed));
            // Polygons are paired by index, so a lost or added one must stop the test here.
            ASSERT_EQ(after.size(), before.size());
            for (std::size_t k = 0; k < before.size(); ++k) {
                ASSERT_EQ(after[k].corners.size(), 3u);
                for (std::size_t c = 0; c < 3; ++c) {
                    // The corner moved where it was asked to, in the editor's axes.
                    const Vec& was = before[k].corners[c];
                    const Vec& is = after[k].corners[c];
                    // Scale comes first, then the offset: with the row {0.5, 10, -20, 30} the
                    // corner (4, 8, 2) goes to (12, -16, 31).
                    const Vec moved{row.scale * was[0] + row.x, row.scale * was[1] + row.y, row.scale * was[2] + row.z};
                    // The new number has its own rounding of 0.5e-6, and that of the old one is
                    // multiplied by the scale. At scale 64 this allows 0.5e-6 * 65 = 3.25e-5.
                    for (std::size_t i = 0; i < 3; ++i)
                        ASSERT_NEAR(is[i], moved[i], 0.5e-6 * (1 + row.scale) + 1e-9) << "polygon " << k;
                    for (bool alongU : {true, false}) {
                        // For the coordinate to hold, the axes must shrink as the distances grow:
                        // at scale 2 a distance of 10 becomes 20, so an axis of 1 has to become
                        // 0.5.
                        const Coordinate a = TextureCoordinate(before[k], was, alongU ? before[k].u : before[k].v);
                        const Coordinate b = TextureCoordinate(after[k], is, alongU ? after[k].u : after[k].v);
                        ASSERT_NEAR(b.value, a.value, a.slack + b.slack)
                            << "polygon " << k << " corner " << c << (alongU ? " U" : " V");
                    }
                }
            }
        }
    }
}

// The default placement must give the same text character for character, without the tolerances of
// the test above.
TEST(Placement, NoneLeavesTheDocumentAsItWas)
{
    ASE scene;
    ASSERT_EQ(scene.Load(std::string(PQ_TEST_DATA) + "/ase/UVTransform_Normal.ASE"), 0);
    const std::string before = Written(scene);
    PlaceScene(scene, Placement{});
    EXPECT_EQ(Written(scene), before);
}

TEST(Placement, ScaleAndOffsetTexts)
{
    struct Row {
        const char* text;
        bool scaleOk, offsetOk;
    };
    // Both parsers see each text. A scale is one finite number above zero; an offset is exactly
    // three finite numbers between commas, and these may be negative.
    const Row rows[] = {
        {"2", true, false},        {"0.5", true, false},   {"+1e3", true, false},       {"0", false, false},
        {"-1", false, false},      {"2x", false, false},   {"nan", false, false},       {"inf", false, false},
        {"", false, false},        {"1,2,3", false, true}, {"-5,0.5,1e2", false, true}, {"1,2", false, false},
        {"1,2,3,4", false, false}, {"1,,3", false, false}, {"a,b,c", false, false},     {"1,2,inf", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Placement placement;
        std::string why;
        EXPECT_EQ(ParseScale(row.text, placement.scale, why), row.scaleOk);
        EXPECT_EQ(why.empty(), row.scaleOk);
        // A text refused as a scale leaves its reason here. Without the clear, "1,2,3" would fail
        // the check after ParseOffset accepts it.
        why.clear();
        EXPECT_EQ(ParseOffset(row.text, placement, why), row.offsetOk);
        EXPECT_EQ(why.empty(), row.offsetOk);
    }
    Placement placement;
    std::string why;
    ASSERT_TRUE(ParseOffset("-5,0.5,1e2", placement, why));
    // Exact comparison works, since -5, 0.5 and 100 have exact binary forms.
    EXPECT_EQ(placement.offsetX, -5);
    EXPECT_EQ(placement.offsetY, 0.5);
    EXPECT_EQ(placement.offsetZ, 100);
    placement.scale = 2;
    // The text is built from the values, so 1e2 comes back as 100; the default placement adds
    // nothing to a message.
    EXPECT_EQ(PlacementText(placement), ", scale 2, offset -5,0.5,100");
    EXPECT_EQ(PlacementText(Placement{}), "");
}
