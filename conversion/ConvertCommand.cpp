#include "conversion/ConvertCommand.h"

#include "conversion/TargetRule.h"
#include "t3d/StemOf.h"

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

std::vector<TEXTURESIZE> SettleTextureSizes(const ASE& scene, const ConvertJob& job, ConvertHost& host)
{
    if (!job.promptForSize)
        return std::vector<TEXTURESIZE>(scene.materials.size(), TEXTURESIZE{job.textureWidth, job.textureHeight});
    return SizesPerBitmap(scene, [&](const std::string& bitmap) {
        return host.AskTextureSize(StemOf(bitmap) + ".pcx");
    });
}

void RunConvertCommand(const ConvertJob& job, ConvertHost& host)
{
    // Checked first: a target that may not be replaced is never loaded or asked about.
    if (CheckBrushTarget(job.asePathName, job.t3dPathName) != TargetVerdict::kWritable) {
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
        host.ShowResults({job.t3dFileName, StemOf(scene.name), scene.CountFaces(),
                          static_cast<int>(scene.materials.size()), scene.skippedObjects});
    }
    if (job.resetFiles)
        host.ResetControls();
    host.SetBusyCursor(false);
}
