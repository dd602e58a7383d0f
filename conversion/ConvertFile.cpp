#include "conversion/ConvertFile.h"

#include "ase/ASE.h"
#include "conversion/CConverterCommandLine.h"
#include "conversion/ConversionReport.h"
#include "conversion/ResultMessages.h"
#include "t3d/WriteT3D.h"

#include <cerrno>

FileOutcome ConvertFile(const FileConversion& job, bool report)
{
    FileOutcome outcome;
    ASE scene;
    const int loaded = scene.Load(job.asePath, job.lenient);
    if (report)
        for (const ASE::ACCOMMODATION& note : scene.accommodations)
            outcome.warnings.push_back(job.asePath + ":" + std::to_string(note.line) + ": " + note.text);
    if (loaded != RESULT_SUCCESS) {
        outcome.status = STATUS_NOT_READ;
        outcome.failure = LoadFailureMessage(job.asePath, scene, loaded);
        return outcome;
    }
    PlaceScene(scene, job.placement);

    std::vector<std::string> sizeWarnings;
    const std::vector<TEXTURESIZE> sizes = CommandLineTextureSizes(scene, job.asePath, job.textureSizes, sizeWarnings);
    errno = 0;
    const int written = WriteT3D(scene, job.t3dPath, sizes, job.customFlags, job.deriveFlags);
    const int systemError = errno;
    if (written != RESULT_SUCCESS) {
        outcome.status = STATUS_NOT_WRITTEN;
        outcome.failure = WriteFailureMessage(job.t3dPath, scene, sizes, written, systemError);
        return outcome;
    }
    if (!report)
        return outcome;
    for (std::string& warning : sizeWarnings)
        outcome.warnings.push_back(std::move(warning));
    for (std::string& warning : ConversionWarnings(scene, sizes, job.customFlags, job.deriveFlags))
        outcome.warnings.push_back(std::move(warning));
    if (job.flagWordGiven) {
        std::string flagWord = FlagWordWarning(job.flagWordText, static_cast<int>(job.customFlags), job.flagWordMarker);
        if (!flagWord.empty())
            outcome.warnings.push_back(std::move(flagWord));
    }
    outcome.summary = ConversionSummary(job.asePath, job.t3dPath, scene, static_cast<int>(outcome.warnings.size()),
                                        PlacementText(job.placement));
    return outcome;
}
