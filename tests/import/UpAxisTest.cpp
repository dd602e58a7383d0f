// The up axis each scene is taken with: what the file declares, its
// format's convention, or --up above both; -v names the one taken and why.
#include "conversion/CConverterCommandLine.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// One run of the converter as the tests see it: its exit status, the bytes of the file it wrote,
// and all it printed.
struct Converted {
    int status;
    std::string t3d, said;
};

Converted Convert(const std::string& in, const std::string& out, std::vector<std::string> options = {})
{
    // The array borrows its pointers from in, out and options, so those strings must stay
    // unchanged until the parse is done.
    std::vector<const char*> argv = {"polyquill", in.c_str(), out.c_str(), "-v"};
    for (const std::string& option : options)
        argv.push_back(option.c_str());
    CConverterCommandLine cmd;
    ParseCommandLine(cmd, static_cast<int>(argv.size()), argv.data());
    std::ostringstream diagnostics, said;
    const int status = ConvertFromCommandLine(cmd, &diagnostics, &said);
    return {status, ReadBytes(out), said.str() + diagnostics.str()};
}

// The verbose line's end, after the brush's size.
// The summary's axis note, without the closed-solid note that ends it.
std::string AxisNote(const std::string& said)
{
    // The last match is taken, so earlier text holding the same words is passed over. Without a
    // match the whole output comes back, and a failed comparison then shows it.
    const std::size_t units = said.rfind(" units, ");
    if (units == std::string::npos)
        return said;
    const std::string note = said.substr(units + 8, said.find('\n', units) - units - 8);
    // Only the last comma ends the note, since notes hold commas themselves: "Y up, as OBJ scenes
    // are taken, X" loses just ", X".
    return note.substr(0, note.rfind(", "));
}

TEST(UpAxis, AnObjSceneIsTakenYUpUnlessUpSaysOtherwise)
{
    TempDir dir;
    // The quad lies flat at y = 0 and its winding gives a normal along +Y (64 * 64 = 4096), so it
    // is a floor when Y is up.
    WriteBytes(dir / "quad.obj", "v 0 0 0\nv 64 0 0\nv 64 0 -64\nv 0 0 -64\nf 1 2 3 4\n");
    EXPECT_EQ(AxisNote(Convert(dir / "quad.obj", dir / "a.t3d").said), "Y up, as OBJ scenes are taken");
    EXPECT_EQ(AxisNote(Convert(dir / "quad.obj", dir / "b.t3d", {"--up", "z"}).said), "Z up by --up");
    EXPECT_EQ(AxisNote(Convert(dir / "quad.obj", dir / "c.t3d", {"--up", "y"}).said), "Y up by --up");
}

#ifndef _WIN32
TEST(UpAxis, AnFbxSceneIsTakenByItsGlobalSettings)
{
    TempDir dir;
    const std::string data = std::string(PQ_TEST_DATA) + "/fbx/";
    struct Row {
        const char* file;
        const char* same; // the --up its default equals
        const char* other;
        const char* note;
    };
    const Row rows[] = {
        {"max_geometry_transform_types_7700_binary.fbx", "z", "y",
         "Z up by its GlobalSettings (UpAxis 2, UpAxisSign 1)"},
        {"maya_tri_cone_7500_binary.fbx", "y", "z", "Y up by its GlobalSettings (UpAxis 1, UpAxisSign 1)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const Converted taken = Convert(data + row.file, dir / "taken.t3d");
        ASSERT_EQ(taken.status, 0) << taken.said;
        EXPECT_EQ(AxisNote(taken.said), row.note);
        const Converted same = Convert(data + row.file, dir / "same.t3d", {"--up", row.same});
        const Converted other = Convert(data + row.file, dir / "other.t3d", {"--up", row.other});
        EXPECT_EQ(taken.t3d, same.t3d);
        // The other axis must change the bytes; otherwise the match above would hold even if --up
        // did nothing.
        EXPECT_NE(taken.t3d, other.t3d);
        EXPECT_EQ(AxisNote(other.said), std::string(row.other[0] == 'y' ? "Y" : "Z") + " up by --up");
    }
}
#endif

} // namespace
