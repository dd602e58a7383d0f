/*
 * Turns a scene file into the scene model in three steps: the extension picks a reader that fills
 * an ImportedScene, the up axis is settled from the options, the file or its format, and the
 * mapping builds the objects with that axis. ImportScene wraps these steps so that a standard
 * exception from any of them comes back as a refusal with a reason. The other public functions
 * help a caller before or after that: which files count as scenes, which belong to the ASE reader,
 * and what an unknown file seems to be by its first 512 bytes.
 */
#include "import/ImportScene.h"

#include "ase/AseHeader.h"
#include "ase/KeywordIndex.h"
#include "ase/UnicodeText.h"
#include "base/PathNames.h"
#include "base/Text.h"
#include "base/Utf8Path.h"
#include "import/Read3dsScene.h"
#include "import/ReadFbxScene.h"
#include "import/ReadGltfScene.h"
#include "import/ReadObjScene.h"
#ifdef POLYQUILL_ASSIMP
#include "import/IsolatedRead.h"
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

namespace {

// From the file name's last ".", in the UTF-8 text itself: a conversion to
// the system's narrow code page could fail on other characters of the name.
std::string LowerExtension(const std::string& path)
{
    const std::size_t name = NameStartOf(path, SeparatorRule::kAnySlash);
    const std::size_t dot = path.rfind('.');
    // A dot before the name belongs to a folder, and one at its very start makes a hidden file:
    // "a.b/scene" (dot 1, name 4) and "d/.obj" (dot 2, name 2) both have no extension.
    std::string extension = dot == std::string::npos || dot <= name ? std::string() : path.substr(dot);
    // The lambda takes unsigned char because tolower is undefined for the negative values a plain
    // char may give on UTF-8 bytes.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

#ifdef POLYQUILL_ASSIMP
std::uint64_t FileSize(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(FileSystemPath(path), error);
    // A size of 0 on error still gives usable limits: LimitsForFileSize(0) falls back to its
    // floors, 1024 MiB and 60 seconds, and the importer gets to report what is wrong with the
    // file.
    return error ? 0 : static_cast<std::uint64_t>(size);
}
#endif

std::string SkippedWarning(const SkippedObject& object)
{
    if (object.partly)
        return ObjectCalled(object.name) + ": its meshes of lines or points are skipped";
    return ObjectCalled(object.name) +
           (object.linesOrPoints ? ": lines or points only, skipped" : ": no polygon, skipped");
}

// What a scene without a single polygon holds.
std::string NothingToWrite(const std::vector<SkippedObject>& skipped)
{
    // This must come first, since all_of is true for an empty list and would report 0 objects as
    // lines or points.
    if (skipped.empty())
        return "no objects";
    const bool linesOrPoints =
        std::all_of(skipped.begin(), skipped.end(), [](const SkippedObject& object) { return object.linesOrPoints; });
    const std::string count = std::to_string(skipped.size()) + (skipped.size() == 1 ? " object, " : " objects, ");
    if (linesOrPoints)
        return count + (skipped.size() == 1 ? "of lines or points only" : "all lines or points");
    return count + (skipped.size() == 1 ? "without a polygon" : "none with a polygon");
}

const char* AxisName(int axis)
{
    return axis == 0 ? "X" : axis == 1 ? "Y" : "Z";
}

// --up first, then what the file declares, then its format's convention.
std::string ChooseAxes(const std::string& path, const std::string& format, const DeclaredAxes& declared,
                       ImportOptions& options)
{
    // The user's choice returns before the declared axes are looked at, so options.axes and
    // axesGiven stay as the caller set them.
    if (options.upGiven)
        return std::string(options.yUp ? "Y" : "Z") + " up by --up";
    if (EditorAxesOf(declared, options.axes)) {
        options.axesGiven = true;
        // Up axis 2 with sign 1 reads "Z up by its GlobalSettings (UpAxis 2, UpAxisSign 1)"; axis
        // 1 with sign -1 starts with "-Y up".
        return std::string(declared.upSign < 0 ? "-" : "") + AxisName(declared.up) +
               " up by its GlobalSettings (UpAxis " + std::to_string(declared.up) + ", UpAxisSign " +
               std::to_string(declared.upSign) + ")";
    }
    if (LowerExtension(path) == ".blend") {
        options.yUp = false;
        return "Z up, as Blender scenes are";
    }
    options.yUp = true;
    return "Y up, as " + format + " scenes are taken";
}

// The options are a copy because ChooseAxes writes this file's axes into them; the caller can use
// the same options for the next file.
int Read(const std::string& path, ImportOptions options, ImportedScene& imported, ASE& scene,
         std::vector<TEXTURESIZE>& embeddedSizes, std::string& reason, ImportNotes* notes)
{
    std::string format = "OBJ";
    std::string why;
    const std::string extension = LowerExtension(path);
    if (extension == ".obj") {
        if (!ReadObjScene(path, options.lenient, imported, why)) {
            reason = format + ": " + why;
            return IMPORT_REFUSED;
        }
    } else if (extension == ".3ds") {
        format = "3DS";
        if (!Read3dsScene(path, imported, why)) {
            reason = format + ": " + why;
            return IMPORT_REFUSED;
        }
    } else if (extension == ".fbx") {
        // The importer library's name for the format, which its messages gave.
        format = "Autodesk FBX";
        if (!ReadFbxScene(path, options.embeddedImageSize, imported, why)) {
            reason = format + ": " + why;
            return IMPORT_REFUSED;
        }
    } else if (extension == ".gltf" || extension == ".glb") {
        // A binary glTF of another version is no file this build reads.
        if (const std::string kind = DetectedKind(path); !kind.empty() && kind != "glTF 2 binary") {
            reason = "no importer for " + kind + " in this build";
            return IMPORT_NO_READER;
        }
        format = "glTF2";
        if (!ReadGltfScene(path, options.embeddedImageSize, imported, why)) {
            reason = format + ": " + why;
            return IMPORT_REFUSED;
        }
    } else {
#ifdef POLYQUILL_ASSIMP
        const AssimpOutcome outcome = ReadAssimpSceneIsolated(path, options.embeddedImageSize,
                                                              LimitsForFileSize(FileSize(path)), imported, format, why);
        if (outcome == ASSIMP_FAILED) {
            // No format prefix here: a read that failed in isolation leaves format untouched, so
            // it would still say "OBJ".
            reason = why;
            return IMPORT_REFUSED;
        }
        if (outcome == ASSIMP_NO_READER) {
            reason = why;
            return IMPORT_NO_READER;
        }
        if (outcome == ASSIMP_REFUSED) {
            reason = format + ": " + why;
            return IMPORT_REFUSED;
        }
#else
        reason = "no importer for this format in this build";
        return IMPORT_NO_READER;
#endif
    }
    // This needs the reader's results, the declared axes and the format name, and must run before
    // the mapping, which takes the options it changes.
    const std::string axis = ChooseAxes(path, format, imported.axes, options);
    std::vector<SkippedObject> skipped;
    std::vector<std::string> mapped;
    if (MapImportedScene(imported, options, scene, embeddedSizes, why, &skipped, &mapped) != 0) {
        reason = format + ": " + why;
        return IMPORT_REFUSED;
    }
    // The mapping can succeed and still leave no object, when everything in the file was skipped;
    // the skipped list then supplies the reason.
    if (scene.objects.empty()) {
        reason = format + ": " + NothingToWrite(skipped);
        return IMPORT_REFUSED;
    }
    // Notes are filled only once the scene is accepted, so a refusal leaves them as they were. The
    // mapping's own warnings replace any earlier ones, and the skipped objects follow.
    if (notes != nullptr) {
        notes->warnings = std::move(mapped);
        for (const SkippedObject& object : skipped)
            notes->warnings.push_back(SkippedWarning(object));
        notes->axis = axis;
    }
    return IMPORT_READ;
}

} // namespace

std::vector<std::string> SceneExtensions()
{
    std::vector<std::string> extensions = {".ase", ".obj", ".gltf", ".glb", ".3ds", ".fbx"};
#ifdef POLYQUILL_ASSIMP
    static const char* const kCompanions[] = {".mtl", ".bin", ".png", ".jpg",  ".jpeg", ".bmp", ".tga", ".dds",
                                              ".pcx", ".gif", ".tif", ".tiff", ".txt",  ".xml", ".zip", ".json"};
    for (const std::string& extension : AssimpExtensions()) {
        const bool companion =
            std::find(std::begin(kCompanions), std::end(kCompanions), extension) != std::end(kCompanions);
        // The importer library may list formats already named above, such as .obj; each extension
        // is kept once, with the fixed ones first.
        if (!companion && std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
            extensions.push_back(extension);
    }
#endif
    return extensions;
}

std::string DetectedKind(const std::string& path)
{
    std::ifstream in(FileSystemPath(path), std::ios::binary);
    char head[512];
    in.read(head, sizeof head);
    // A file shorter than the buffer makes the read fail, yet gcount still tells how many bytes
    // arrived; for a file that cannot be opened it is 0.
    const std::size_t n = static_cast<std::size_t>(in.gcount());
    if (n >= 8 && std::memcmp(head, "glTF", 4) == 0) {
        // The version is little-endian and its low two bytes are enough: 2, 0 gives "glTF 2
        // binary", the exact text Read compares with, so the wording must change in both places.
        const auto version = static_cast<unsigned>(static_cast<unsigned char>(head[4])) |
                             static_cast<unsigned>(static_cast<unsigned char>(head[5])) << 8;
        return "glTF " + std::to_string(version) + " binary";
    }
    // Unicode text is the ASE reader's to name (UTF-16, UTF-32, a mark).
    if (!UnicodeTextOf(std::string_view(head, n)).encoding.empty())
        return {};
    // Zero bytes are counted by their place in each group of four, to spot wide text without a
    // mark. "*3DS" in little-endian UTF-16 is two groups with zeros at places 1 and 3, so both
    // counts equal rows; big-endian puts them at 0 and 2, and UTF-32 has three zeros in each
    // group.
    std::size_t zeros[4] = {};
    const std::size_t rows = std::min<std::size_t>(n, 64) / 4;
    for (std::size_t i = 0; i < rows * 4; ++i)
        zeros[i % 4] += head[i] == '\0' ? 1 : 0;
    // Without the rows test, a file under four bytes would match with every count at 0.
    if (rows > 0 && ((zeros[1] == rows && zeros[3] == rows) || (zeros[0] == rows && zeros[2] == rows) ||
                     zeros[0] + zeros[1] + zeros[2] + zeros[3] == 3 * rows))
        return {};
    const bool binary = std::any_of(head, head + n, [](char c) {
        // Compared as unsigned, so that bytes from 0x80 up, as in UTF-8 or code page text, do not
        // turn negative and pass for control characters.
        const auto u = static_cast<unsigned char>(c);
        return u == 0 || (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != 0x1A);
    });
    return binary ? "binary data" : std::string();
}

bool ReadsAsASE(const std::string& path)
{
    std::ifstream in(FileSystemPath(path), std::ios::binary);
    if (!in)
        return true;
    return LowerExtension(path) == ".ase" || IsAseScene(path);
}

void PrepareImports()
{
#ifdef POLYQUILL_ASSIMP
    PrepareIsolatedReads();
#endif
}

int ImportScene(const std::string& path, const ImportOptions& options, ASE& scene,
                std::vector<TEXTURESIZE>& embeddedSizes, std::string& reason, ImportNotes* notes)
{
    try {
        // The imported scene lives only inside the try block; what remains is in the caller's
        // scene, which is not cleared on a refusal and so is meaningful only after IMPORT_READ.
        ImportedScene imported;
        return Read(path, options, imported, scene, embeddedSizes, reason, notes);
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    } catch (const std::exception& e) {
        reason = e.what();
    }
    return IMPORT_REFUSED;
}
