#include "conversion/ConvertFile.h"

#include "ase/ASE.h"
#include "ase/FileNameOf.h"
#include "conversion/CConverterCommandLine.h"
#include "conversion/ConversionReport.h"
#include "conversion/ResultMessages.h"
#include "preview/WritePreview.h"
#include "t3d/WriteT3D.h"
#include "textures/HeaderSource.h"
#include "textures/ReadImageSize.h"

#include <cerrno>
#include <cstring>

namespace {

// An image a scene embeds, sized by the same header readers as a file.
bool EmbeddedImageSize(const unsigned char* bytes, std::size_t size, int& width, int& height)
{
    MemoryHeaderSource source(bytes, size);
    const ImageSize read = ReadImageSizeFrom(source, "");
    if (read.outcome != ImageOutcome::Read || read.width <= 0 || read.height <= 0)
        return false;
    width = read.width;
    height = read.height;
    return true;
}

// An ASE scene by our own reader; another format by its importer. A file no
// importer of this build knows is refused by the ASE reader, as it always
// was. embedded: one size per material of an imported scene, 0 x 0 where the
// file embeds no image. What was read leniently goes to the outcome's
// warnings, also when the reading then fails.
bool LoadScene(const FileConversion& job, bool report, ASE& scene, std::vector<TEXTURESIZE>& embedded,
               FileOutcome& outcome)
{
    if (!ReadsAsASE(job.asePath)) {
        ImportOptions options = job.import;
        options.embeddedImageSize = EmbeddedImageSize;
        std::string reason;
        const int imported = ImportScene(job.asePath, options, scene, embedded, reason);
        if (imported == IMPORT_READ) {
            scene.name = FileNameOfPath(job.asePath);
            return true;
        }
        if (imported == IMPORT_REFUSED) {
            outcome.status = STATUS_NOT_READ;
            outcome.failure = ImportFailureMessage(job.asePath, reason);
            return false;
        }
    }
    const int loaded = scene.Load(job.asePath, job.lenient);
    if (report)
        for (const ASE::ACCOMMODATION& note : scene.accommodations)
            outcome.warnings.push_back(job.asePath + ":" + std::to_string(note.line) + ": " + note.text);
    if (loaded == RESULT_SUCCESS)
        return true;
    outcome.status = STATUS_NOT_READ;
    outcome.failure = LoadFailureMessage(job.asePath, scene, loaded);
    return false;
}

void AddReport(const FileConversion& job, const ASE& scene, const std::vector<TEXTURESIZE>& sizes,
               std::vector<std::string>& sizeWarnings, FileOutcome& outcome)
{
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
}

// The picture is drawn from the T3D file as written, so it shows what the
// editor will read.
void WritePicture(const FileConversion& job, FileOutcome& outcome)
{
    errno = 0;
    const PreviewResult result = WritePreviewOfFile(job.t3dPath, job.picturePath);
    const int systemError = errno;
    if (result == PreviewResult::kWritten)
        return;
    const bool read = result != PreviewResult::kNotRead;
    outcome.status = STATUS_NOT_WRITTEN;
    const std::string missing = read ? PictureLibraryProblem(job.picturePath) : std::string();
    if (!missing.empty()) {
        outcome.failure = job.picturePath + ": cannot write the picture: " + missing + "; the brush is written";
        return;
    }
    outcome.failure = (read ? job.picturePath : job.t3dPath) +
                      (read ? ": cannot write the picture" : ": cannot read the brush back for its picture");
    if (systemError != 0)
        outcome.failure += std::string(": ") + std::strerror(systemError);
    outcome.failure += "; the brush is written";
}

} // namespace

FileOutcome ConvertFile(const FileConversion& job, bool report)
{
    FileOutcome outcome;
    ASE scene;
    std::vector<TEXTURESIZE> embedded;
    if (!LoadScene(job, report, scene, embedded, outcome))
        return outcome;
    PlaceScene(scene, job.placement);

    std::vector<std::string> sizeWarnings;
    const std::vector<TEXTURESIZE> sizes =
        CommandLineTextureSizes(scene, job.asePath, job.textureSizes, embedded, sizeWarnings);
    errno = 0;
    const int written = WriteT3D(scene, job.t3dPath, sizes, job.customFlags, job.deriveFlags);
    const int systemError = errno;
    if (written != RESULT_SUCCESS) {
        outcome.status = STATUS_NOT_WRITTEN;
        outcome.failure = WriteFailureMessage(job.t3dPath, scene, sizes, written, systemError);
        return outcome;
    }
    outcome.t3dWritten = true;
    if (report)
        AddReport(job, scene, sizes, sizeWarnings, outcome);
    if (!job.picturePath.empty()) {
        scene = ASE(); // the picture needs only the file: its memory goes first
        WritePicture(job, outcome);
    }
    return outcome;
}
