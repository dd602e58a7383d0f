#include "conversion/ConvertFile.h"

#include "ase/ASE.h"
#include "ase/FileNameOf.h"
#include "base/EachOnThreads.h"
#include "base/FreedMemory.h"
#include "conversion/CConverterCommandLine.h"
#include "conversion/ConversionReport.h"
#include "conversion/ResultMessages.h"
#include "conversion/SolidReport.h"
#include "preview/WritePreview.h"
#include "t3d/WriteT3D.h"
#include "textures/HeaderSource.h"
#include "textures/ReadImageSize.h"

#include <cerrno>
#include <cstring>
#include <future>
#include <system_error>
#include <unordered_map>

namespace {

// An image a scene embeds, sized by the same header readers as a file.
bool EmbeddedImageSize(const unsigned char* bytes, std::size_t size, int& width, int& height)
{
    MemoryHeaderSource source(bytes, size);
    const ImageSize read = ReadImageSizeFrom(source, "");
    if (read.outcome != IMAGE_SIZE_READ || read.width <= 0 || read.height <= 0)
        return false;
    width = read.width;
    height = read.height;
    return true;
}

} // namespace

int ImportSceneFile(const std::string& path, const ImportOptions& options, ASE& scene,
                    std::vector<TEXTURESIZE>& embedded, std::string& reason, ImportNotes* notes)
{
    ImportOptions withImages = options;
    withImages.embeddedImageSize = EmbeddedImageSize;
    const int imported = ImportScene(path, withImages, scene, embedded, reason, notes);
    if (imported == IMPORT_READ)
        scene.name = FileNameOfPath(path);
    return imported;
}

namespace {

// An ASE scene by our own reader; another format by its importer. A file no
// importer of this build knows goes to the ASE reader, whose refusal names
// what the file is. embedded: one size per material of an imported scene, 0 x 0 where the
// file embeds no image. What was read leniently goes to the outcome's
// warnings, also when the reading then fails.
bool LoadScene(const FileConversion& job, bool report, ASE& scene, std::vector<TEXTURESIZE>& embedded,
               std::string& axis, FileOutcome& outcome)
{
    if (!ReadsAsASE(job.asePath)) {
        ImportOptions options = job.import;
        options.lenient = job.lenient;
        std::string reason;
        ImportNotes notes;
        const int imported = ImportSceneFile(job.asePath, options, scene, embedded, reason, &notes);
        if (imported == IMPORT_READ) {
            if (report)
                for (const std::string& warning : notes.warnings)
                    outcome.warnings.push_back(job.asePath + ": " + warning);
            axis = notes.axis;
            return true;
        }
        if (imported == IMPORT_REFUSED) {
            outcome.status = STATUS_NOT_READ;
            outcome.failure = ImportFailureMessage(job.asePath, reason);
            return false;
        }
        // Binary bytes would only be quoted by the ASE reader's refusal.
        if (const std::string kind = DetectedKind(job.asePath); !kind.empty()) {
            outcome.status = STATUS_NOT_READ;
            outcome.failure = UnknownKindMessage(job.asePath, kind);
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

// How many polygons were written; -1: one per face.
long long WrittenPolygons(const FileConversion& job, const BrushPolygons& merged)
{
    if (job.mergeCorners <= 0)
        return -1;
    long long polygons = 0;
    for (const ObjectPolygons& object : merged)
        polygons += static_cast<long long>(object.Count());
    return polygons;
}

// What the report counts of a large brush written one polygon per face
// (the closed-solid census, the warnings, the brush's size), counted while
// the writer writes it (they only read the scene); nothing for a small one,
// which is not worth the thread, or when no thread is to be had: it is then
// counted after.
template <typename Count>
auto BesideWriter(const FileConversion& job, const ASE& scene, Count count) -> std::future<decltype(count())>
{
    constexpr int kLargeBrush = 65536;
    if (job.mergeCorners > 0 || scene.CountFaces() < kLargeBrush)
        return {};
    try {
        return std::async(std::launch::async, std::move(count));
    } catch (const std::system_error&) {
        return {};
    }
}

struct CountedBeside {
    std::future<EdgeCensus> census;
    std::future<std::vector<std::string>> warnings;
    std::future<BrushSize> size;
};

CountedBeside CountBesideWriter(const FileConversion& job, const ASE& scene, const std::vector<TEXTURESIZE>& sizes)
{
    CountedBeside counted;
    counted.census = BesideWriter(job, scene, [&scene] { return CountBrushEdges(scene); });
    counted.warnings = BesideWriter(job, scene, [&job, &scene, &sizes] {
        return ConversionWarnings(scene, sizes, job.customFlags, job.deriveFlags, -1);
    });
    counted.size = BesideWriter(job, scene, [&scene] { return BrushSizeOf(scene); });
    return counted;
}

// The merge's counts and the closed-solid check, for the verbose line.
std::string AddSolidReport(const FileConversion& job, const ASE& scene, const BrushPolygons& merged,
                           std::future<EdgeCensus>& counted, FileOutcome& outcome)
{
    const EdgeCensus census =
        counted.valid() ? counted.get() : CountBrushEdges(scene, job.mergeCorners > 0 ? &merged : nullptr);
    if (std::string warning = ClosedSolidWarning(census); !warning.empty())
        outcome.warnings.push_back(std::move(warning));
    std::string text;
    if (job.mergeCorners > 0)
        text = ", " + MergeSummary(static_cast<std::uint32_t>(scene.CountFaces()),
                                   static_cast<std::uint64_t>(WrittenPolygons(job, merged)));
    return text + ", " + ClosedSolidSummary(census);
}

// Identical lines once, with their count: several meshes of one object
// would say the same thing each.
void MergeRepeats(std::vector<std::string>& warnings)
{
    std::vector<std::string> merged;
    std::vector<int> counts;
    std::unordered_map<std::string, std::size_t> seen;
    for (std::string& warning : warnings) {
        const auto [at, added] = seen.try_emplace(warning, merged.size());
        if (!added) {
            ++counts[at->second];
            continue;
        }
        merged.push_back(std::move(warning));
        counts.push_back(1);
    }
    for (std::size_t k = 0; k < merged.size(); ++k)
        if (counts[k] > 1)
            merged[k] += " (" + std::to_string(counts[k]) + " times)";
    warnings = std::move(merged);
}

void AddReport(const FileConversion& job, const ASE& scene, const std::vector<TEXTURESIZE>& sizes,
               const BrushPolygons& merged, CountedBeside& counted, std::vector<std::string>& sizeWarnings,
               const std::string& axis, FileOutcome& outcome)
{
    for (std::string& warning : sizeWarnings)
        outcome.warnings.push_back(std::move(warning));
    for (std::string& warning :
         counted.warnings.valid()
             ? counted.warnings.get()
             : ConversionWarnings(scene, sizes, job.customFlags, job.deriveFlags, WrittenPolygons(job, merged)))
        outcome.warnings.push_back(std::move(warning));
    if (job.flagWordGiven) {
        std::string flagWord = FlagWordWarning(job.flagWordText, static_cast<int>(job.customFlags), job.flagWordMarker);
        if (!flagWord.empty())
            outcome.warnings.push_back(std::move(flagWord));
    }
    const std::string solid = AddSolidReport(job, scene, merged, counted.census, outcome);
    MergeRepeats(outcome.warnings);
    const std::string placed = PlacementText(job.placement) + (axis.empty() ? "" : ", " + axis) + solid;
    const BrushSize size = counted.size.valid() ? counted.size.get() : BrushSizeOf(scene);
    outcome.summary =
        ConversionSummary(job.asePath, job.t3dPath, scene, size, static_cast<int>(outcome.warnings.size()), placed,
                          WrittenPolygons(job, merged));
}

// The picture is drawn from the T3D file as written, so it shows what the
// editor will read.
void WritePicture(const FileConversion& job, FileOutcome& outcome)
{
    errno = 0;
    const PreviewResult result = WritePreviewOfFile(job.t3dPath, job.picturePath);
    const int systemError = errno;
    if (result == PREVIEW_WRITTEN)
        return;
    const bool read = result != PREVIEW_NOT_READ;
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

// The objects of a scene of many were read on several threads, and freeing
// their blocks one by one took a tenth of its conversion.
void ReleaseObjects(ASE& scene)
{
    constexpr std::size_t kObjectsPerHelper = 4096;
    ClearOnThreads(scene.objects, WorkersFor(scene.objects.size(), kObjectsPerHelper, 4));
}

// Freeing a scene of many objects costs a tenth of its conversion; the
// program's end gives its memory back at once.
void LeaveToProgramEnd(ASE& scene)
{
    static ASE* const left = new ASE;
    *left = std::move(scene);
}

// The scene, whose objects go on several threads at every way out, or stay
// for the program's end.
struct ConvertedScene {
    ASE scene;
    bool programEnds = false;
    explicit ConvertedScene(bool programEndsAfter) : programEnds(programEndsAfter) { }
    ConvertedScene(const ConvertedScene&) = delete;
    ConvertedScene& operator=(const ConvertedScene&) = delete;
    ~ConvertedScene()
    {
        if (programEnds)
            LeaveToProgramEnd(scene);
        else
            ReleaseObjects(scene);
    }
};

} // namespace

FileOutcome ConvertFile(const FileConversion& job, bool report)
{
    FileOutcome outcome;
    ConvertedScene converted(job.programEndsAfter);
    ASE& scene = converted.scene;
    std::vector<TEXTURESIZE> embedded;
    std::string axis; // of a scene in another format: the up axis taken and why
    if (!LoadScene(job, report, scene, embedded, axis, outcome))
        return outcome;
    PlaceScene(scene, job.placement);
    outcome.failure = NonFiniteMessage(job.asePath, scene);
    if (!outcome.failure.empty()) {
        outcome.status = STATUS_NOT_READ;
        return outcome;
    }

    std::vector<std::string> sizeWarnings;
    const std::vector<TEXTURESIZE> sizes =
        CommandLineTextureSizes(scene, job.asePath, job.textureSizes, embedded, sizeWarnings);
    CountedBeside counted = report ? CountBesideWriter(job, scene, sizes) : CountedBeside();
    errno = 0;
    BrushPolygons merged;
    const int written =
        WriteT3D(scene, job.t3dPath, sizes, job.customFlags, job.deriveFlags, PolygonMerge{job.mergeCorners, &merged});
    const int systemError = errno;
    if (written != RESULT_SUCCESS) {
        outcome.status = STATUS_NOT_WRITTEN;
        outcome.failure = WriteFailureMessage(job.t3dPath, scene, sizes, written, systemError);
        return outcome;
    }
    outcome.t3dWritten = true;
    if (report)
        AddReport(job, scene, sizes, merged, counted, sizeWarnings, axis, outcome);
    if (!job.picturePath.empty()) {
        // The picture needs only the file: the scene's memory goes first,
        // given back from the reading threads' arenas too.
        ReleaseAndGiveBack([&] {
            ReleaseObjects(scene);
            scene = ASE();
            merged = BrushPolygons();
        });
        WritePicture(job, outcome);
    }
    return outcome;
}
