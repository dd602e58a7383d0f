#include "import/ImportScene.h"

#include "ase/AseHeader.h"
#include "base/PathNames.h"
#include "base/Utf8Path.h"
#include "import/Read3dsScene.h"
#include "import/ReadGltfScene.h"
#include "import/ReadObjScene.h"
#ifdef POLYQUILL_ASSIMP
#include "import/ReadAssimpScene.h"
#endif

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <new>

namespace {

// From the file name's last ".", in the UTF-8 text itself: a conversion to
// the system's narrow code page could fail on other characters of the name.
std::string LowerExtension(const std::string& path)
{
    const std::size_t name = NameStartOf(path, SeparatorRule::kAnySlash);
    const std::size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos || dot <= name ? std::string() : path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

int Read(const std::string& path, const ImportOptions& options, ImportedScene& imported, ASE& scene,
         std::vector<TEXTURESIZE>& embeddedSizes, std::string& reason)
{
    std::string format = "OBJ";
    std::string why;
    const std::string extension = LowerExtension(path);
    if (extension == ".obj") {
        if (!ReadObjScene(path, imported, why)) {
            reason = format + ": " + why;
            return IMPORT_REFUSED;
        }
    } else if (extension == ".3ds") {
        format = "3DS";
        if (!Read3dsScene(path, imported, why)) {
            reason = format + ": " + why;
            return IMPORT_REFUSED;
        }
    } else if (extension == ".gltf" || extension == ".glb") {
        format = "glTF2";
        if (!ReadGltfScene(path, options.embeddedImageSize, imported, why)) {
            reason = format + ": " + why;
            return IMPORT_REFUSED;
        }
    } else {
#ifdef POLYQUILL_ASSIMP
        const AssimpOutcome outcome = ReadAssimpScene(path, options.embeddedImageSize, imported, format, why);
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
    return LowerExtension(path) == ".ase" || IsAseScene(path);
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
