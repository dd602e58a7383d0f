// Windows: a scene and a brush whose names hold letters of no single ANSI
// code page, named to the core by UTF-8 paths.
#include "ase/ASE.h"
#include "import/ImportScene.h"
#include "textures/ReadPCXSize.h"
#include "t3d/WriteT3D.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::wstring kWideName = L"voil\u00e0-\u0441\u0446\u0435\u043d\u0430";
const std::string kUtf8Name = "voil\xC3\xA0-\xD1\x81\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB0";

// Gives an empty string for a file that cannot be opened, so a missing file shows up only as a
// failed comparison in the caller.
std::string ReadWide(const fs::path& path)
{
    std::string bytes;
    if (std::FILE* file = _wfopen(path.c_str(), L"rb")) {
        char block[4096];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;)
            bytes.append(block, n);
        std::fclose(file);
    }
    return bytes;
}

// The fatal assertion leaves only this helper; the calling test runs on and fails at its later
// checks.
void WriteWide(const fs::path& path, const std::string& bytes)
{
    std::FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

class UnicodePath : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart, and the removal below clears what an earlier
        // run with the same id may have left.
        m_folder = fs::temp_directory_path() / (L"pq-" + kWideName + L"-" + std::to_wstring(GetCurrentProcessId()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // u8string() may return char8_t text, which does not convert to std::string, so the bytes
        // are copied over one by one.
        const std::u8string folder = m_folder.u8string();
        m_utf8Folder.assign(folder.begin(), folder.end());
    }
    void TearDown() override
    {
        // A read-only mark can make Windows refuse a deletion, so it is cleared from the folder's
        // entries before the folder is removed.
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(m_folder);
    }
    std::set<std::wstring> Names() const
    {
        std::set<std::wstring> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder))
            names.insert(entry.path().filename().wstring());
        return names;
    }

    fs::path m_folder;
    std::string m_utf8Folder;
};

} // namespace

TEST_F(UnicodePath, SceneIsReadAndBrushWrittenByUtf8Path)
{
    WriteWide(m_folder / (kWideName + L".ase"), ReadWide(fs::path(PQ_TEST_DATA) / "ase" / "UVTransform_Normal.ASE"));
    ASE scene;
    ASSERT_EQ(scene.Load(m_utf8Folder + "\\" + kUtf8Name + ".ase"), 0);
    EXPECT_EQ(scene.name, kUtf8Name + ".ase");
    // One default size per material, so that looking up a material's size stays within the list.
    const std::vector<TEXTURESIZE> sizes(scene.materials.size());
    StringSink expected;
    // The expected text comes from the same writer, sent to memory. The comparisons below
    // therefore test the path and file handling, not the wording of the document.
    ASSERT_EQ(WriteT3DTo(scene, sizes, 0, true, expected), 0);

    const fs::path out = m_folder / (kWideName + L".t3d");
    const std::string utf8Out = m_utf8Folder + "\\" + kUtf8Name + ".t3d";
    EXPECT_EQ(WriteT3D(scene, utf8Out, sizes, 0, true), 0);
    EXPECT_EQ(ReadWide(out), expected.text);

    // A read-only file is replaced, and loses the mark as before.
    WriteWide(out, "previous");
    ASSERT_TRUE(SetFileAttributesW(out.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(WriteT3D(scene, utf8Out, sizes, 0, true), 0);
    EXPECT_EQ(ReadWide(out), expected.text);
    EXPECT_EQ(GetFileAttributesW(out.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    // The exact set of names also shows that no temporary file was left beside the two.
    EXPECT_EQ(Names(), (std::set<std::wstring>{kWideName + L".ase", kWideName + L".t3d"}));
}

// Another program holds the file open without sharing: it cannot be
// replaced, and it and the folder stay as they were.
TEST_F(UnicodePath, FileHeldOpenIsNotReplaced)
{
    const fs::path out = m_folder / (kWideName + L".t3d");
    WriteWide(out, "previous");
    // Share mode 0 refuses any other open until CloseHandle. That is why the result is stored
    // first and checked after the handle is closed: ReadWide could not open the file before then.
    const HANDLE held = CreateFileW(out.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const int result = WriteT3D(ASE{}, m_utf8Folder + "\\" + kUtf8Name + ".t3d", {}, 0, false);
    CloseHandle(held);
    EXPECT_EQ(result, RESULT_CANNOT_CREATE);
    EXPECT_EQ(ReadWide(out), "previous");
    EXPECT_EQ(Names(), std::set<std::wstring>{kWideName + L".t3d"});
}

// An OBJ scene and its material library, and a PCX texture, by such names.
TEST_F(UnicodePath, ObjSceneAndPcxTextureAreReadByUtf8Path)
{
    // The mtllib line carries the UTF-8 name inside the scene's text, so the importer has to open
    // the library by a name it read, not only by the path it was given.
    WriteWide(m_folder / (kWideName + L".obj"), "mtllib " + kUtf8Name +
                                                    ".mtl\nv 0 0 0\nv 1 0 0\nv 0 0 -1\nvt 0 0\n"
                                                    "vt 1 0\nvt 0 1\nusemtl brick\nf 1/1 2/2 3/3\n");
    WriteWide(m_folder / (kWideName + L".mtl"), "newmtl brick\nmap_Kd brick.bmp\n");
    const std::string obj = m_utf8Folder + "\\" + kUtf8Name + ".obj";
    EXPECT_FALSE(ReadsAsASE(obj));
    ASE scene;
    std::vector<TEXTURESIZE> sizes;
    std::string reason;
    ASSERT_EQ(ImportScene(obj, ImportOptions{}, scene, sizes, reason), IMPORT_READ) << reason;
    ASSERT_EQ(scene.materials.size(), 1u);
    EXPECT_EQ(scene.materials[0].bitmap, "brick.bmp");
    EXPECT_EQ(scene.CountFaces(), 1);

    // A bare 128-byte header. Xmin and Ymin stay 0 and both limits are inclusive, so the width is
    // 63 - 0 + 1 = 64 and the height 31 - 0 + 1 = 32.
    std::string pcx(128, '\0');
    pcx[0] = 10;
    pcx[8] = 63;  // Xmax
    pcx[10] = 31; // Ymax
    WriteWide(m_folder / (kWideName + L".pcx"), pcx);
    const PCXSize size = ReadPCXSize(m_utf8Folder + "\\" + kUtf8Name + ".pcx");
    EXPECT_EQ(size.outcome, PCX_READ);
    EXPECT_EQ(size.width, 64);
    EXPECT_EQ(size.height, 32);
}
