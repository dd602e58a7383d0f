// What no conversion may do, whatever it is given: touch a T3D file when the
// scene is refused, change the ASE file, or change anything but its output.
#include "RobustnessSupport.h"

#include "conversion/CConverterCommandLine.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string bytes; // a link's target, a folder's nothing
    fs::file_time_type mtime;
    fs::perms perms;
    bool operator==(const Entry&) const = default;
};

// Everything under folder, links not followed.
std::map<std::string, Entry> Snapshot(const fs::path& folder)
{
    std::map<std::string, Entry> entries;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        const fs::file_status status = item.symlink_status();
        Entry entry{"", fs::file_time_type{}, status.permissions()};
        if (fs::is_symlink(status)) {
            entry.bytes = fs::read_symlink(item.path()).string();
        } else {
            entry.mtime = fs::last_write_time(item.path());
            if (fs::is_regular_file(status))
                entry.bytes = ReadBytes(item.path().string());
        }
        entries[fs::relative(item.path(), folder).string()] = entry;
    }
    return entries;
}

std::map<std::string, Entry> Without(std::map<std::string, Entry> entries, const std::string& name)
{
    entries.erase(name);
    return entries;
}

// A brush document of an earlier run: the only kind of file a run replaces.
constexpr const char* kOldBrush = "Begin Map\r\nkeep me\r\n";

class Guarantees : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(dir / "config");
        Put("scene.ase", ReadBytes(std::string(PQ_TEST_DATA) + "/ase/ThreeCubesGreen.ASE"));
        // Texture coordinates without a material reference: the writer fails half way.
        Put("unwritable.ase", ReadBytes(std::string(PQ_TEST_DATA) + "/ase/RotatingCube.ASE"));
        Put("bad.ase", "*3dsmax_asciiexport\n");
        Put("cut.ase", ReadBytes(std::string(PQ_TEST_DATA) + "/ase/ThreeCubesGreen.ASE").substr(0, 3000));
        Put("utf16.ase", ReadBytes(std::string(PQ_TEST_DATA) + "/ase/ThreeCubesGreen_UTF16LE.ASE"));
        fs::create_directory(dir / "folder.ase");
        Put("out.t3d", kOldBrush);
        fs::permissions(dir / "out.t3d", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }

    // Written with an old time, so that any rewrite shows in the time too.
    void Put(const std::string& name, const std::string& bytes)
    {
        WriteBytes(dir / name, bytes);
        fs::last_write_time(dir / name, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
    }

    // ConvertFromCommandLine on the arguments, as the program parses them.
    int Library(std::vector<std::string> args)
    {
        std::vector<const char*> argv{"polyquill"};
        for (std::string& arg : args) {
            if (arg.front() != '-' && arg.front() != '/')
                arg = dir / arg;
            argv.push_back(arg.c_str());
        }
        CConverterCommandLine cmd;
        ParseCommandLine(cmd, static_cast<int>(argv.size()), argv.data());
        if (!cmd.IsValid())
            return STATUS_INVALID;
        return ConvertFromCommandLine(cmd, nullptr);
    }

    TempDir dir;
};

TEST_F(Guarantees, RefusedSceneLeavesTheT3DFileAsItWas)
{
    const auto before = Snapshot(dir.path());
    for (const char* scene : {"bad.ase", "cut.ase", "utf16.ase", "missing.ase", "folder.ase"}) {
        SCOPED_TRACE(scene);
        EXPECT_EQ(robust::RunProgram(dir, {scene, "out.t3d"}), STATUS_NOT_READ);
        EXPECT_EQ(Snapshot(dir.path()), before) << "the program";
        EXPECT_EQ(Library({scene, "out.t3d"}), STATUS_NOT_READ);
        EXPECT_EQ(Snapshot(dir.path()), before) << "the library";
    }
}

// A T3D path that names the scene itself, under any name, is refused before
// anything is read or written.
TEST_F(Guarantees, SceneIsNeverItsOwnOutput)
{
    fs::create_symlink("scene.ase", dir / "link.t3d");
    fs::create_hard_link(dir / "scene.ase", dir / "hard.t3d");
    const auto before = Snapshot(dir.path());
    for (const char* output : {"./scene.ase", "link.t3d", "hard.t3d", "../"}) {
        SCOPED_TRACE(output);
        std::string path = output;
        if (path == "../")
            path = "../" + dir.path().filename().string() + "/scene.ase";
        EXPECT_EQ(robust::RunProgram(dir, {"scene.ase", path}), STATUS_INVALID);
        EXPECT_EQ(Snapshot(dir.path()), before);
    }
    EXPECT_EQ(Library({"scene.ase", "link.t3d"}), STATUS_INVALID);
    EXPECT_EQ(Snapshot(dir.path()), before);
}

// The output file is the only thing a conversion changes, also when it fails.
TEST_F(Guarantees, ConversionChangesOnlyItsOutput)
{
    struct Row {
        const char* scene;
        std::string output;
        int status;
        const char* changed; // nullptr: nothing in the folder
    };
    const Row rows[] = {
        {"scene.ase", "out.t3d", STATUS_CONVERTED, "out.t3d"},
        {"scene.ase", "new.t3d", STATUS_CONVERTED, "new.t3d"},
        {"unwritable.ase", "out.t3d", STATUS_NOT_WRITTEN, nullptr},
        {"scene.ase", "/dev/full", STATUS_NOT_WRITTEN, nullptr},
        {"scene.ase", "no/such/folder/out.t3d", STATUS_NOT_WRITTEN, nullptr},
        {"scene.ase", "folder.ase", STATUS_NOT_WRITTEN, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.output);
        for (const bool program : {true, false}) {
            SCOPED_TRACE(program ? "the program" : "the library");
            Put("out.t3d", kOldBrush);
            fs::remove(dir / "new.t3d");
            const auto before = Snapshot(dir.path());
            const int status =
                program ? robust::RunProgram(dir, {row.scene, row.output}) : Library({row.scene, row.output});
            EXPECT_EQ(status, row.status);
            const auto after = Snapshot(dir.path());
            if (row.changed) {
                EXPECT_EQ(Without(after, row.changed), Without(before, row.changed));
                EXPECT_NE(ReadBytes(dir / row.changed), kOldBrush);
            } else {
                EXPECT_EQ(after, before);
            }
        }
    }
}

} // namespace
