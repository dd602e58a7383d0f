#include "conversion/ConvertFile.h"
#include "conversion/CConverterCommandLine.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A slab as OBJ text: a top of n by n squares, two triangles each, at
// height 8, the same bottom facing down; with sides, closed by a wall of one
// square high along its rim.
std::string SlabObj(int n, bool sides)
{
    std::string text;
    for (int z : {8, 0})
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                text += "v " + std::to_string(i * 8) + " " + std::to_string(j * 8) + " " + std::to_string(z) + "\n";
    auto at = [n](int i, int j, int level) { return std::to_string(level * (n + 1) * (n + 1) + j * (n + 1) + i + 1); };
    auto face = [&](const std::string& a, const std::string& b, const std::string& c) {
        text += "f " + a + " " + b + " " + c + "\n";
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            face(at(i, j, 0), at(i + 1, j, 0), at(i + 1, j + 1, 0));
            face(at(i, j, 0), at(i + 1, j + 1, 0), at(i, j + 1, 0));
            face(at(i, j, 1), at(i + 1, j + 1, 1), at(i + 1, j, 1));
            face(at(i, j, 1), at(i, j + 1, 1), at(i + 1, j + 1, 1));
        }
    if (!sides)
        return text;
    // The rim counter-clockwise seen from above, each step p to q.
    for (int k = 0; k < 4 * n; ++k) {
        auto rim = [n](int m, int& i, int& j) {
            const int side = m / n, t = m % n;
            i = side == 0 ? t : side == 1 ? n : side == 2 ? n - t : 0;
            j = side == 0 ? 0 : side == 1 ? t : side == 2 ? n : n - t;
        };
        int pi, pj, qi, qj;
        rim(k, pi, pj);
        rim((k + 1) % (4 * n), qi, qj);
        face(at(qi, qj, 0), at(pi, pj, 0), at(pi, pj, 1));
        face(at(qi, qj, 0), at(pi, pj, 1), at(qi, qj, 1));
    }
    return text;
}

bool Says(const FileOutcome& outcome, const std::string& start)
{
    for (const std::string& warning : outcome.warnings)
        if (warning.rfind(start, 0) == 0)
            return true;
    return false;
}

} // namespace

// A large brush is counted while it is written, a small one after: both
// say the same of their edges, and a brush that cannot be written says
// only that.
TEST(ConvertFile, SaysWhetherTheBrushIsClosedAtAnySize)
{
    struct Row {
        const char* name;
        int n;
        bool sides;
        const char* solid; // how the verbose line ends
    };
    const Row rows[] = {
        {"open slab of 67,600 triangles", 130, false, ", 1040 open edges"},
        {"closed slab of 68,640 triangles", 130, true, ", closed solid"},
        {"open slab of 800 triangles", 10, false, ", 80 open edges"},
        {"closed slab of 880 triangles", 10, true, ", closed solid"},
    };
    TempDir dir;
    for (const Row& row : rows) {
        std::ofstream(dir / "grid.obj", std::ios::binary) << SlabObj(row.n, row.sides);
        FileConversion job;
        job.asePath = dir / "grid.obj";
        job.t3dPath = dir / "grid.t3d";
        const FileOutcome outcome = ConvertFile(job, true);
        ASSERT_EQ(outcome.status, STATUS_CONVERTED) << row.name << ": " << outcome.failure;
        const std::string& summary = outcome.summary;
        const std::string solid = row.solid;
        ASSERT_GE(summary.size(), solid.size()) << row.name;
        EXPECT_EQ(summary.substr(summary.size() - solid.size()), solid) << row.name << ": " << summary;
        EXPECT_EQ(Says(outcome, "the brush is not a closed solid: " + solid.substr(2) + " (the first from ("),
                  !row.sides)
            << row.name;

        job.t3dPath = dir / "missing/grid.t3d";
        const FileOutcome unwritten = ConvertFile(job, true);
        EXPECT_EQ(unwritten.status, STATUS_NOT_WRITTEN) << row.name;
        EXPECT_TRUE(unwritten.summary.empty()) << row.name;
        EXPECT_FALSE(Says(unwritten, "the brush is not a closed solid")) << row.name;
    }
}

// Counted beside the writer or after it, the warnings of a brush are the
// same and in the same order, and its size the same.
TEST(ConvertFile, WarnsOfItsFacesTheSameAtAnySize)
{
    // A triangle of three corners in a line, which the editor drops.
    const std::string flat = "v 0 0 0\nv 1 0 0\nv 2 0 0\nf -3 -2 -1\n";
    struct Row {
        int n;
        std::vector<std::string> warnings; // before the closed-solid one
        std::string size;                  // as the summary gives it
    };
    const Row rows[] = {
        {130,
         {"an unnamed object: 1 triangle the editor drops on import (corners closer than 0.002 or no area), the first "
          "is face 67600",
          "the brush has 67601 polygons; the editor cannot render a brush of more than 65,536"},
         "brush 1040 x 8.00 x 1040 units"},
        {10,
         {"an unnamed object: 1 triangle the editor drops on import (corners closer than 0.002 or no area), the first "
          "is face 400"},
         "brush 80.0 x 8.00 x 80.0 units"},
    };
    TempDir dir;
    for (const Row& row : rows) {
        std::ofstream(dir / "grid.obj", std::ios::binary) << SlabObj(row.n, false) << flat;
        FileConversion job;
        job.asePath = dir / "grid.obj";
        job.t3dPath = dir / "grid.t3d";
        const FileOutcome outcome = ConvertFile(job, true);
        ASSERT_EQ(outcome.status, STATUS_CONVERTED) << row.n << ": " << outcome.failure;
        ASSERT_EQ(outcome.warnings.size(), row.warnings.size() + 1) << row.n;
        for (std::size_t k = 0; k < row.warnings.size(); ++k)
            EXPECT_EQ(outcome.warnings[k], row.warnings[k]) << row.n;
        EXPECT_EQ(outcome.warnings.back().rfind("the brush is not a closed solid", 0), 0u) << outcome.warnings.back();
        EXPECT_THAT(outcome.summary, testing::HasSubstr(row.size)) << row.n;
    }
}
