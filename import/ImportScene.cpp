#include "import/ImportScene.h"

#include "ase/KeywordIndex.h"
#include "base/Utf8Path.h"
#include "import/ReadObjScene.h"
#ifdef POLYQUILL_ASSIMP
#include "import/IsolatedRead.h"
#endif

#include <algorithm>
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
    const std::size_t name = path.find_last_of("/\\") + 1; // 0 without a folder
    const std::size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos || dot <= name ? std::string() : path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

#ifdef POLYQUILL_ASSIMP
std::uint64_t FileSize(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(FileSystemPath(path), error);
    return error ? 0 : static_cast<std::uint64_t>(size);
}
#endif

int Read(const std::string& path, const ImportOptions& options, ImportedScene& imported, ASE& scene,
         std::vector<TEXTURESIZE>& embeddedSizes, std::string& reason)
{
    std::string format = "OBJ";
    std::string why;
    if (LowerExtension(path) == ".obj") {
        if (!ReadObjScene(path, imported, why)) {
            reason = format + ": " + why;
            return IMPORT_REFUSED;
        }
    } else {
#ifdef POLYQUILL_ASSIMP
        const AssimpOutcome outcome = ReadAssimpSceneIsolated(path, options.embeddedImageSize,
                                                              LimitsForFileSize(FileSize(path)), imported, format, why);
        if (outcome == AssimpOutcome::Failed) {
            reason = why;
            return IMPORT_REFUSED;
        }
        if (outcome == AssimpOutcome::NoReader) {
            reason = why;
            return IMPORT_NO_READER;
        }
        if (outcome == AssimpOutcome::Refused) {
            reason = format + ": " + why;
            return IMPORT_REFUSED;
        }
#else
        reason = "no importer for this format in this build";
        return IMPORT_NO_READER;
#endif
    }
    if (MapImportedScene(imported, options, scene, embeddedSizes, why) != 0) {
        reason = format + ": " + why;
        return IMPORT_REFUSED;
    }
    return IMPORT_READ;
}

} // namespace

bool ReadsAsASE(const std::string& path)
{
    std::ifstream in(FileSystemPath(path), std::ios::binary);
    if (!in)
        return true;
    if (LowerExtension(path) == ".ase")
        return true;
    int c = in.get();
    while (c != EOF && IsAseSpace(static_cast<char>(c)))
        c = in.get();
    static constexpr char kKeyword[] = "*3DSMAX_ASCIIEXPORT";
    for (const char k : std::string_view(kKeyword)) {
        if (c != static_cast<unsigned char>(k))
            return false;
        c = in.get();
    }
    return c == EOF || IsAseSpace(static_cast<char>(c));
}

int ImportScene(const std::string& path, const ImportOptions& options, ASE& scene,
                std::vector<TEXTURESIZE>& embeddedSizes, std::string& reason)
{
    try {
        ImportedScene imported;
        return Read(path, options, imported, scene, embeddedSizes, reason);
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    } catch (const std::exception& e) {
        reason = e.what();
    }
    return IMPORT_REFUSED;
}
