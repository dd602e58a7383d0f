/*
 * Turns a batch command line into many conversions in two separate stages: planning, which settles
 * every input and target path and refuses the whole run on a conflict, and running, which shares
 * the planned files among threads. ConvertBatchFromCommandLine drives both: it plans, makes the
 * folders, fills the settings and then runs. During the run the threads share an atomic index that
 * hands out files and a reporter whose mutex guards its progress state and its writing. Each
 * outcome goes into its own file's slot; the closing lines and counts are made from those slots
 * after the threads have joined, so they follow the planned order.
 */
#include "conversion/BatchConversion.h"

#include "base/PathNames.h"
#include "base/Text.h"
#include "base/UsableCores.h"
#include "base/Utf8Path.h"
#include "conversion/CConverterCommandLine.h"
#include "conversion/TargetRule.h"
#include "import/ImportScene.h"
#include "t3d/StemOf.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <ostream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 text throughout, as every file call takes them.
std::string Utf8Of(const fs::path& path)
{
    // u8string gives char8_t text, which does not convert to std::string, so the bytes are copied
    // over unchanged.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A file of a folder is converted when this build reads its kind as a scene.
bool IsSceneName(const fs::path& path)
{
    // Asked for once, at the first call. The search below compares exactly, so the entries must be
    // lower case and carry the dot: "A.ASE" is looked up as ".ase".
    static const std::vector<std::string> kScenes = SceneExtensions();
    std::string extension = Utf8Of(path.extension());
    // std::tolower is undefined for negative values, which the bytes of a UTF-8 name can be where
    // char is signed; hence unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(kScenes.begin(), kScenes.end(), extension) != kScenes.end();
}

// The *.ase of one folder (and its folders when recursive), in name order.
bool ListFolder(const fs::path& folder, bool recursive, std::vector<std::string>& out, std::string& why)
{
    // Collected apart from out, so that sorting touches this folder's names only and a failed
    // listing adds nothing.
    std::vector<std::string> found;
    std::error_code error;
    const auto take = [&](const fs::directory_entry& entry) {
        // An entry whose type cannot be read is passed over; unlike error, this code does not end
        // the listing.
        std::error_code ignored;
        if (entry.is_regular_file(ignored) && IsSceneName(entry.path()))
            found.push_back(Utf8Of(entry.path()));
    };
    if (recursive) {
        // The error_code forms report a folder that cannot be opened or read through error instead
        // of throwing, so the loop tests error before it looks at the iterator.
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            take(*it);
    } else {
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            take(*it);
    }
    if (error) {
        why = Quoted(Utf8Of(folder)) + ": cannot list the folder: " + error.message();
        return false;
    }
    // Directory iterators promise no order; sorting makes two runs over the same folder plan
    // alike.
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
    return true;
}

// One key for every spelling of a path: a.t3d, ./a.t3d and ../x/a.t3d
// alike; Windows names ignore case.
std::string PathKey(const std::string& path)
{
    std::error_code error;
    // weakly_canonical resolves the part of the path that exists and tidies the rest, so a T3D
    // file not yet written has a key too.
    fs::path full = fs::weakly_canonical(fs::absolute(FileSystemPath(path), error), error);
    if (error)
        full = fs::absolute(FileSystemPath(path), error).lexically_normal();
    std::string key = Utf8Of(full);
#ifdef _WIN32
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
#endif
    return key;
}

// With outDir "out", maps/box.ase gives out/box.t3d; without one it gives maps/box.t3d. Inputs
// from different folders can therefore meet in one name, which PlanBatch refuses.
std::string T3DPathFor(const std::string& asePath, const std::string& outDir)
{
    if (outDir.empty())
        return DerivedT3DPath(asePath);
    // The file name as DerivedT3DPath cuts it, in the folder given.
    const std::string derived = DerivedT3DPath(asePath);
    return Utf8Of(FileSystemPath(outDir) / FileSystemPath(NameOf(derived, SeparatorRule::kAnySlash)));
}

// A warning line of a batch names its file, unless the warning does already.
std::string WarningOf(const BatchFile& file, const std::string& warning)
{
    // rfind from position 0 can match only at the start, so this is a prefix test.
    return warning.rfind(file.asePath + ":", 0) == 0 ? warning : file.asePath + ": " + warning;
}

// Takes the name from the T3D path, not the scene: out/box.t3d with pictureDir "pics" gives
// pics/box.svg. An empty result means no picture.
std::string PicturePathFor(const std::string& t3dPath, const std::string& pictureDir)
{
    if (pictureDir.empty())
        return {};
    fs::path name = FileSystemPath(t3dPath).filename();
    name.replace_extension(".svg");
    return Utf8Of(FileSystemPath(pictureDir) / name);
}

} // namespace

// Works in three steps: gather the inputs, drop repeats by PathKey, then claim every path to be
// written. files is filled before the claims are checked, so after false it may hold a plan that
// must not be run.
bool PlanBatch(const std::vector<std::string>& paths, bool recursive, const std::string& outDir,
               const std::string& pictureDir, std::vector<BatchFile>& files, std::string& why)
{
    std::vector<std::string> inputs;
    for (const std::string& path : paths) {
        std::error_code error;
        // A path that cannot be examined is not a directory here and goes on as a file name.
        if (fs::is_directory(FileSystemPath(path), error)) {
            if (!ListFolder(FileSystemPath(path), recursive, inputs, why))
                return false;
        } else {
            inputs.push_back(path); // a missing file fails as a single conversion of it would
        }
    }
    // Every input's key first: nothing written may name an input.
    std::map<std::string, std::string> inputOf;
    files.clear();
    // emplace refuses a key it already holds: a.ase followed by ./a.ase leaves one entry, with the
    // first spelling and the first place in the order.
    for (const std::string& input : inputs)
        if (inputOf.emplace(PathKey(input), input).second) {
            const std::string t3dPath = T3DPathFor(input, outDir);
            files.push_back({input, t3dPath, PicturePathFor(t3dPath, pictureDir)});
        }
    // Pictures of files of several folders share one folder: their names
    // may meet where the T3D paths do not.
    std::map<std::string, const BatchFile*> writerOf;
    // Reserves one path for one file. Inputs are looked up before the verdict is used, so a clash
    // inside the batch is reported with the input's name. Brushes and pictures share writerOf, so
    // a picture cannot take a brush's path either.
    const auto claim = [&](const BatchFile& file, const std::string& path, TargetVerdict verdict) {
        const std::string key = PathKey(path);
        const auto input = inputOf.find(key);
        if (input != inputOf.end()) {
            why = Quoted(file.asePath) + " would write " + Quoted(path) + ", which is " +
                  (input->second == file.asePath ? "the file itself" : "the input " + Quoted(input->second)) +
                  "; nothing was converted";
            return false;
        }
        if (verdict != TargetVerdict::kWritable) {
            why = Quoted(file.asePath) + " would write " + Quoted(path) + ", which is " + TargetDescription(verdict) +
                  "; nothing was converted";
            return false;
        }
        // The map points into files, which must not grow or move from here on.
        const auto [at, fresh] = writerOf.emplace(key, &file);
        if (!fresh) {
            why = Quoted(at->second->asePath) + " and " + Quoted(file.asePath) + " would both write " + Quoted(path) +
                  "; rename one or convert them apart; nothing was converted";
            return false;
        }
        return true;
    };
    for (const BatchFile& file : files)
        if (!claim(file, file.t3dPath, CheckBrushTarget(file.asePath, file.t3dPath)) ||
            (!file.picturePath.empty() &&
             !claim(file, file.picturePath, CheckPictureTarget(file.asePath, file.t3dPath, file.picturePath))))
            return false;
    return true;
}

namespace {

// Only 1 takes the singular: "1 file", "0 files", "2 files".
std::string Count(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The progress line and each file's whole lines, one thread at a time.
class BatchReporter {
public:
    BatchReporter(std::size_t total, const BatchSettings& settings, std::ostream* diagnostics, std::ostream* output)
        : m_total(total), m_settings(settings), m_diagnostics(diagnostics), m_output(output)
    {
    }

    // Called by the workers as their files finish, which need not be the planned order.
    void Finished(const BatchFile& file, const FileOutcome& outcome)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Counted under the lock, so the numbers shown rise by one from line to line.
        ++m_done;
        if (m_settings.verbose && (m_diagnostics || m_output)) {
            // The progress line ends without a newline; without this the warnings would start
            // behind it.
            ClearProgress();
            // Failures are said once, at the end.
            if (m_diagnostics) {
                for (const std::string& warning : outcome.warnings)
                    *m_diagnostics << "polyquill: warning: " << WarningOf(file, warning) << '\n';
                m_diagnostics->flush();
            }
            // A file whose picture failed has its brush written all the same.
            if (m_output && !outcome.summary.empty())
                *m_output << outcome.summary << '\n' << std::flush;
        }
        if (m_settings.progress && m_diagnostics) {
            const std::string line = Joined({"[", std::to_string(m_done), "/", std::to_string(m_total), "] ",
                                             Utf8Of(FileSystemPath(file.asePath).filename())});
            // Spaces over what is left of a longer line: no terminal codes needed.
            *m_diagnostics << '\r' << line << std::string(m_shown > line.size() ? m_shown - line.size() : 0, ' ')
                           << std::flush;
            // The length without the padding: after a 20-byte line a 14-byte one gets 6 spaces,
            // and the next is measured against 14.
            m_shown = line.size();
        }
    }

    // Takes no lock, because Finished calls it while holding the mutex, and locking a std::mutex
    // twice in one thread is undefined. RunBatch calls it only after the joins.
    void ClearProgress()
    {
        if (m_shown == 0 || !m_diagnostics)
            return;
        *m_diagnostics << '\r' << std::string(m_shown, ' ') << '\r' << std::flush;
        m_shown = 0;
    }

private:
    std::size_t m_total;
    // A reference: the settings must outlive the reporter.
    const BatchSettings& m_settings;
    std::ostream* m_diagnostics;
    std::ostream* m_output;
    std::mutex m_mutex;
    std::size_t m_done = 0;
    // Bytes of the progress line now on display; 0 when there is none.
    std::size_t m_shown = 0;
};

} // namespace

int RunBatch(const std::vector<BatchFile>& files, const BatchSettings& settings, std::ostream* diagnostics,
             std::ostream* output)
{
    // Sized before any thread starts and never resized, so each worker can write its own element
    // without a lock.
    std::vector<FileOutcome> outcomes(files.size());
    BatchReporter reporter(files.size(), settings, diagnostics, output);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // fetch_add hands each index to one worker only; a worker stops at its first index past
        // the end. conversionFor is called from several threads at once and must allow that.
        for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
            // Warnings are counted whether or not anyone reads them.
            outcomes[i] = ConvertFile(settings.conversionFor(files[i]), true);
            reporter.Finished(files[i], outcomes[i]);
        }
    };
    // At least one job, but no more workers than files: 8 jobs for 3 files give 3 workers. With no
    // files this is 0, and the call to work below returns at once.
    const std::size_t workers = std::min<std::size_t>(std::max(settings.jobs, 1u), files.size());
    std::vector<std::thread> threads;
    // Runs before the first thread starts, and only when there will be more than one worker.
    if (workers > 1)
        PrepareImports();
    for (std::size_t k = 1; k < workers; ++k)
        threads.emplace_back(work);
    // The calling thread is the first worker, so only workers - 1 threads are started.
    work();
    for (std::thread& thread : threads)
        thread.join();
    reporter.ClearProgress();

    int status = STATUS_CONVERTED;
    std::size_t refused = 0, notWritten = 0, noPicture = 0, warnings = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileOutcome& outcome = outcomes[i];
        // The highest status wins, which relies on STATUS_CONVERTED being the lowest.
        status = std::max(status, outcome.status);
        refused += outcome.status == STATUS_NOT_READ;
        notWritten += outcome.status == STATUS_NOT_WRITTEN && !outcome.t3dWritten;
        // Here only the picture failed. The brush exists, so the count below still has the file
        // among the converted.
        noPicture += outcome.status == STATUS_NOT_WRITTEN && outcome.t3dWritten;
        warnings += outcome.warnings.size();
        if (!diagnostics)
            continue;
        // A failed file gets its failure line alone; its warnings still enter the count.
        if (outcome.status != STATUS_CONVERTED)
            *diagnostics << "polyquill: " << outcome.failure << '\n';
        else if (!outcome.warnings.empty())
            *diagnostics << "polyquill: warning: " << WarningOf(files[i], outcome.warnings.front())
                         << (outcome.warnings.size() > 1
                                 ? " (and " + Count(outcome.warnings.size() - 1, "more warning", "more warnings") +
                                       (settings.verbose ? ", above)" : "; --verbose shows them)")
                                 : std::string())
                         << '\n';
    }
    // For 40 files with 3 refused and 1 not written this says 36 converted.
    if (output) {
        *output << Count(files.size(), "file", "files") << ": " << files.size() - refused - notWritten << " converted, "
                << refused << " refused, ";
        if (notWritten != 0)
            *output << notWritten << " not written, ";
        if (noPicture != 0)
            *output << Count(noPicture, "picture", "pictures") << " not written, ";
        *output << Count(warnings, "warning", "warnings") << '\n';
    }
    return status;
}

int ConvertBatchFromCommandLine(const CConverterCommandLine& cmdInfo, bool progress, std::ostream* diagnostics,
                                std::ostream* output)
{
    const CommandLineOptions& options = cmdInfo.GetOptions();
    std::vector<BatchFile> files;
    std::string why;
    // Planning comes before any folder is made, so a refused batch leaves no new folders behind.
    if (!PlanBatch(cmdInfo.GetBatchPaths(), options.recursive, options.outDir, options.preview, files, why)) {
        if (diagnostics)
            *diagnostics << "polyquill: " << why << '\n';
        return STATUS_INVALID;
    }
    // An existing folder is no error for create_directories. With no files to convert, none is
    // made.
    if (!options.outDir.empty() && !files.empty()) {
        std::error_code error;
        fs::create_directories(FileSystemPath(options.outDir), error);
        if (error) {
            if (diagnostics)
                *diagnostics << "polyquill: " << Quoted(options.outDir)
                             << ": cannot make the folder: " << error.message() << '\n';
            return STATUS_NOT_WRITTEN;
        }
    }
    if (!options.preview.empty() && !files.empty()) {
        // A folder that cannot be made fails each file's picture, with its reason.
        std::error_code ignored;
        fs::create_directories(FileSystemPath(options.preview), ignored);
    }
    BatchSettings settings;
    // 0 can only mean that --jobs was not given, since StoreJobs refuses it.
    settings.jobs = options.jobs != 0 ? options.jobs : UsableCores();
    settings.verbose = options.verbose;
    settings.progress = progress;
    // Holds cmdInfo by reference, which is enough because RunBatch joins its threads before it
    // returns. The picture is set here because FileConversionFor leaves it out under --batch,
    // where --preview names a folder.
    settings.conversionFor = [&cmdInfo](const BatchFile& file) {
        FileConversion job = FileConversionFor(cmdInfo, file.asePath, file.t3dPath);
        job.picturePath = file.picturePath;
        return job;
    };
    return RunBatch(files, settings, diagnostics, output);
}
