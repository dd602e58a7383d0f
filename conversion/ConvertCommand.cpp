/*
 * Runs one conversion from the dialog's values, leaving loading, prompting, writing and every
 * window action to the host. The target is checked first, then the scene is loaded or imported, a
 * size is settled for each material, the T3D file is written and the outcome shown. Sizes of
 * embedded images travel from the import to the size step, where they override both the settings
 * and the prompt. Once the busy cursor is on, both ways out turn it off again.
 */
#include "conversion/ConvertCommand.h"

#include "conversion/TargetRule.h"
#include "import/ImportScene.h"
#include "t3d/WrittenName.h"

#include <set>

// The caption comes first in each pair. Both members point to string literals, so they stay valid
// after the return.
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
    default: // this text is fixed, "Anonynous" included: users and scripts match it
        return {"ASE Read Error", "Anonynous error."};
    }
}

std::string ImportRefusalText(const std::string& reason)
{
    return "The file could not be read (" + reason + ").\nAborting conversion.";
}

std::vector<TEXTURESIZE> SettleTextureSizes(const ASE& scene, const ConvertJob& job, ConvertHost& host,
                                            const std::vector<TEXTURESIZE>& embedded)
{
    const auto isEmbedded = [&](std::size_t k) {
        // embedded may be shorter than the material list, or empty as the header's default leaves
        // it, so the index is tested before the size.
        return k < embedded.size() && embedded[k].width > 0 && embedded[k].height > 0;
    };
    std::set<std::string> inScene; // bitmaps the scene holds: nothing to ask
    for (std::size_t k = 0; k < scene.materials.size(); ++k)
        if (isEmbedded(k))
            inScene.insert(scene.materials[k].bitmap);
    const TEXTURESIZE settings{job.textureWidth, job.textureHeight};
    std::vector<TEXTURESIZE> sizes(scene.materials.size(), settings);
    if (job.promptForSize)
        sizes = SizesPerBitmap(scene, [&](const std::string& bitmap) {
            // For a material with its own embedded image the settings returned here only fill the
            // place until the loop below.
            return inScene.count(bitmap) != 0 ? settings : host.AskTextureSize(WrittenName(bitmap) + ".pcx");
        });
    // With settings of 256 x 256, no prompt and embedded sizes 64 x 32 and 0 x 0, the result is 64
    // x 32 and 256 x 256.
    for (std::size_t k = 0; k < sizes.size(); ++k)
        if (isEmbedded(k))
            sizes[k] = embedded[k];
    return sizes;
}

namespace {

// An ASE file as it always went; another format through its importer, and
// one that no importer of the build knows is refused by the ASE reader.
bool LoadForDialog(const ConvertJob& job, ConvertHost& host, ASE& scene, std::vector<TEXTURESIZE>& embedded)
{
    if (!ReadsAsASE(job.asePathName)) {
        std::string reason;
        const int imported = host.Import(scene, job.asePathName, embedded, reason);
        if (imported == IMPORT_READ)
            return true;
        if (imported == IMPORT_REFUSED) {
            // The text is a temporary that ends with this statement, so the pointer is good only
            // during the call.
            host.WarnRefused(ImportRefusalText(reason).c_str(), kImportRefusalCaption);
            return false;
        }
    }
    const int loaded = host.Load(scene, job.asePathName);
    if (loaded == 0)
        return true;
    const RefusalMessage message = RefusalMessageFor(loaded);
    host.WarnRefused(message.text, message.caption);
    return false;
}

} // namespace

void RunConvertCommand(const ConvertJob& job, ConvertHost& host)
{
    // Checked first: a target that may not be replaced is never loaded or asked about.
    if (CheckBrushTarget(job.asePathName, job.t3dPathName) != TargetVerdict::kWritable) {
        host.WarnRefused(kSceneTargetText, kSceneTargetCaption);
        return;
    }
    host.SetBusyCursor(true);
    ASE scene;
    std::vector<TEXTURESIZE> embedded;
    if (!LoadForDialog(job, host, scene, embedded)) {
        // A refused load resets the controls whatever resetFiles says.
        host.ResetControls();
        host.SetBusyCursor(false);
        return;
    }
    const std::vector<TEXTURESIZE> sizes = SettleTextureSizes(scene, job, host, embedded);
    // The last argument is the inverse of useCustomFlags; polyFlags is passed in both cases.
    const int written = host.Write(scene, job.t3dPathName, sizes, job.polyFlags, !job.useCustomFlags);
    if (written != 0) {
        host.ReportWriteFailure(kConversionErrorText, kConversionErrorCaption);
    } else {
        // The values follow the member order of ConversionResults: skipped objects are shown as
        // the warnings, and the texture count includes every material.
        host.ShowResults({job.t3dFileName, WrittenName(scene.name), scene.CountFaces(),
                          static_cast<int>(scene.materials.size()), scene.skippedObjects});
    }
    // Applies after a failed write as well as after a successful one.
    if (job.resetFiles)
        host.ResetControls();
    host.SetBusyCursor(false);
}
