#include "conversion/ConvertCommand.h"

#include "ase/KeywordIndex.h"
#include "base/Utf8Path.h"
#include "t3d/WrittenName.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

// The header word is read as the loader reads it: after any white space.
bool IsAseScene(const std::string& path)
{
    constexpr std::string_view header = "*3DSMAX_ASCIIEXPORT";
    std::error_code error;
    if (!std::filesystem::is_regular_file(FileSystemPath(path), error))
        return false;
    std::unique_ptr<std::FILE, FileCloser> file(OpenFileUtf8(path, "rb"));
    if (!file)
        return false;
    int c = std::getc(file.get());
    while (c != EOF && IsAseSpace(static_cast<char>(c)))
        c = std::getc(file.get());
    std::string word;
    for (; c != EOF && !IsAseSpace(static_cast<char>(c)) && word.size() <= header.size(); c = std::getc(file.get()))
        word += static_cast<char>(c);
    return word == header;
}

bool WouldOverwriteScene(const std::string& asePath, const std::string& t3dPath)
{
    std::error_code error;
    return std::filesystem::equivalent(FileSystemPath(asePath), FileSystemPath(t3dPath), error) ||
           IsAseScene(t3dPath);
}

RefusalMessage RefusalMessageFor(int loadResult)
{
    switch (loadResult) {
    case ASE::NO_TEXTURE_FACES:
        return {"Invalid ASE file",
                "The ASE file contains at least one object that does not have\ntexture faces. Aborting conversion."};
    case ASE::INVALID_MESH_NORMALS:
        return {"Invalid ASE file", "The ASE file contains at least one object that does not have\nvalid mesh "
                                    "normals. Aborting conversion."};
    case ASE::NOT_ASE_FILE:
        return {"Invalid ASE file", "The file does not appear to be a valid ASE file.\nAborting conversion."};
    default: // "Anonynous" as users have always seen it, kept on purpose
        return {"ASE Read Error", "Anonynous error."};
    }
}

std::vector<TEXTURESIZE> SizesPerBitmap(const ASE& scene, const std::function<TEXTURESIZE(const std::string&)>& sizeOf)
{
    const std::vector<ASE::MATERIAL>& materials = scene.materials;
    std::vector<TEXTURESIZE> sizes(materials.size(), TEXTURESIZE{256, 256});
    for (std::size_t h = 0; h < materials.size(); ++h) {
        if (!materials[h].IsTextured())
            continue;
        // The nearest earlier material with the same bitmap lends its size.
        bool twin = false;
        for (std::size_t k = h; k-- > 0 && !twin;)
            if (materials[k].bitmap == materials[h].bitmap) {
                sizes[h] = sizes[k];
                twin = true;
            }
        // A file literally named NO_BITMAP has nothing to measure: 256 x 256.
        if (!twin && materials[h].bitmap != "NO_BITMAP")
            sizes[h] = sizeOf(materials[h].bitmap);
    }
    return sizes;
}

std::vector<TEXTURESIZE> SettleTextureSizes(const ASE& scene, const ConvertJob& job, ConvertHost& host)
{
    if (!job.promptForSize)
        return std::vector<TEXTURESIZE>(scene.materials.size(), TEXTURESIZE{job.textureWidth, job.textureHeight});
    return SizesPerBitmap(scene, [&](const std::string& bitmap) {
        return host.AskTextureSize(WrittenName(bitmap) + ".pcx");
    });
}

void RunConvertCommand(const ConvertJob& job, ConvertHost& host)
{
    // Checked first: a scene chosen as the target is never loaded or asked about.
    if (WouldOverwriteScene(job.asePathName, job.t3dPathName)) {
        host.WarnRefused(kSceneTargetText, kSceneTargetCaption);
        return;
    }
    host.SetBusyCursor(true);
    ASE scene;
    const int loaded = host.Load(scene, job.asePathName);
    if (loaded != 0) {
        const RefusalMessage message = RefusalMessageFor(loaded);
        host.WarnRefused(message.text, message.caption);
        host.ResetControls();
        host.SetBusyCursor(false);
        return;
    }
    const std::vector<TEXTURESIZE> sizes = SettleTextureSizes(scene, job, host);
    const int written = host.Write(scene, job.t3dPathName, sizes, job.polyFlags, !job.useCustomFlags);
    if (written != 0) {
        host.ReportWriteFailure(kConversionErrorText, kConversionErrorCaption);
    } else {
        host.ShowResults({job.t3dFileName, WrittenName(scene.name), scene.CountFaces(),
                          static_cast<int>(scene.materials.size()), scene.skippedObjects});
    }
    if (job.resetFiles)
        host.ResetControls();
    host.SetBusyCursor(false);
}
