/*
 * Decides whether a conversion may write over a path, by looking at what is there now, and words
 * the refusal. The two checks first compare the target with the run's other files and then read
 * its first bytes; neither changes a file. TargetsRefusal runs them in order, brush before
 * picture, and turns the first verdict that is not kWritable into a line of text, so an empty
 * string means go ahead. The answer holds for the moment of the call, so it has to be asked before
 * the writer opens the target.
 */
#include "conversion/TargetRule.h"

#include "ase/AseHeader.h"
#include "base/FileStart.h"
#include "base/Text.h"
#include "base/Utf8Path.h"

#include <cctype>
#include <filesystem>
#include <string_view>

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";

bool SameFile(const std::string& a, const std::string& b)
{
    // Compares the files themselves, not their spelling, so a link to the scene or a relative path
    // to it is found too. With an error code given, a failure such as a missing file returns false
    // instead of throwing: a target not there yet is not the same file.
    std::error_code error;
    return std::filesystem::equivalent(FileSystemPath(a), FileSystemPath(b), error);
}

bool StartsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

bool IsBrushWord(std::string_view word)
{
    if (StartsWith(word, kUtf8Mark))
        word.remove_prefix(kUtf8Mark.size());
    constexpr std::string_view begin = "begin";
    if (word.size() != begin.size())
        return false;
    // The lengths are equal here, so the index stays inside both. The cast is needed because
    // tolower is undefined for a negative char, which any byte above 127 may be.
    for (std::size_t i = 0; i < begin.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(word[i])) != begin[i])
            return false;
    return true;
}

// An SVG may begin with white space; a PNG begins with its signature.
constexpr std::size_t kLongestPictureStart = 256;

bool IsPictureStart(std::string_view bytes)
{
    if (StartsWith(bytes, kPngSignature))
        return true;
    // Only text may carry the mark or white space in front; the PNG signature was looked for at
    // byte 0. The caller passes a limited number of bytes, so a file whose start is white space to
    // that limit is no picture here.
    if (StartsWith(bytes, kUtf8Mark))
        bytes.remove_prefix(kUtf8Mark.size());
    const std::size_t text = bytes.find_first_not_of(" \t\r\n");
    if (text == std::string_view::npos)
        return false;
    bytes.remove_prefix(text);
    return StartsWith(bytes, "<?xml") || StartsWith(bytes, "<svg");
}

bool SameName(const std::string& a, const std::string& b)
{
    std::error_code error;
    // Works on the text of the paths and needs no file: "out/../a.t3d" and "a.t3d" give the same
    // full path. A link is not followed, which is why the caller asks SameFile as well.
    const std::filesystem::path fullA = std::filesystem::absolute(FileSystemPath(a), error).lexically_normal();
    const std::filesystem::path fullB = std::filesystem::absolute(FileSystemPath(b), error).lexically_normal();
    return !error && fullA == fullB;
}

struct TargetText {
    TargetVerdict verdict;
    const char* description;
};

// One row a verdict; every driver's message is built from these.
constexpr TargetText kTargetTexts[] = {
    {TargetVerdict::kWritable, "a file that may be written"},
    {TargetVerdict::kTheScene, "the scene itself"},
    {TargetVerdict::kAseScene, "an ASE scene"},
    {TargetVerdict::kNotBrush, "not a T3D file"},
    {TargetVerdict::kNotPicture, "not an SVG or PNG picture"},
    {TargetVerdict::kTheBrush, "the T3D file of the same run"},
};

#ifdef _WIN32
constexpr const char* kSeveralScenes =
    "polyquill-cli converts one scene per run: to convert several, use --batch (polyquill-cli --batch a.ase "
    "b.ase), or in a .bat file: for %%f in (*.ase) do polyquill-cli \"%%f\"";
#else
constexpr const char* kSeveralScenes =
    "polyquill converts one scene per run: to convert several, use --batch (polyquill --batch a.ase b.ase)";
#endif

} // namespace

TargetVerdict CheckBrushTarget(const std::string& scenePath, const std::string& t3dPath)
{
    // Asked before the contents, or the scene would be reported as just another ASE scene.
    if (SameFile(scenePath, t3dPath))
        return TargetVerdict::kTheScene;
    // Longer than any word it is compared with, to tell "Begin" from "Beginning".
    const std::optional<std::string> word = FirstWordOfFile(t3dPath, kAseHeader.size());
    // A path that gives no word and a file with an empty one both pass; any trouble in opening the
    // target is then the writer's to report.
    if (!word || word->empty() || IsBrushWord(*word))
        return TargetVerdict::kWritable;
    return IsAseHeader(*word) ? TargetVerdict::kAseScene : TargetVerdict::kNotBrush;
}

TargetVerdict CheckPictureTarget(const std::string& scenePath, const std::string& t3dPath,
                                 const std::string& picturePath)
{
    if (SameFile(scenePath, picturePath))
        return TargetVerdict::kTheScene;
    // Compared by name too: the brush may not be written yet.
    if (SameFile(t3dPath, picturePath) || SameName(t3dPath, picturePath))
        return TargetVerdict::kTheBrush;
    const std::optional<std::string> start = FirstBytesOfFile(picturePath, kLongestPictureStart);
    if (!start || start->empty() || IsPictureStart(*start))
        return TargetVerdict::kWritable;
    // The target is refused either way; this second look at the file only picks the wording.
    return IsAseScene(picturePath) ? TargetVerdict::kAseScene : TargetVerdict::kNotPicture;
}

const char* TargetDescription(TargetVerdict verdict)
{
    for (const TargetText& row : kTargetTexts)
        if (row.verdict == verdict)
            return row.description;
    // Reached only by a value without a row in the table, so a new verdict needs its row there.
    return "";
}

std::string TargetRefusal(TargetVerdict verdict, const std::string& path)
{
    switch (verdict) {
    case TargetVerdict::kWritable:
        return {};
    case TargetVerdict::kTheScene:
        return Quoted(path) + " names the ASE file itself";
    case TargetVerdict::kAseScene:
        return Quoted(path) + " is an ASE scene, not a T3D file; it is left as it is. " + kSeveralScenes;
    // The remaining verdicts fill one sentence from the table: kNotBrush for a.txt gives the
    // quoted path, then "is not a T3D file; it is left as it is."
    default:
        return Quoted(path) + " is " + TargetDescription(verdict) + "; it is left as it is. " + kSeveralScenes;
    }
}

std::string TargetsRefusal(const std::string& scenePath, const std::string& t3dPath, const std::string& picturePath)
{
    // The picture is not looked at once the brush is refused, so one call gives one refusal at
    // most.
    const TargetVerdict brush = CheckBrushTarget(scenePath, t3dPath);
    if (brush != TargetVerdict::kWritable)
        return TargetRefusal(brush, t3dPath);
    if (picturePath.empty())
        return {};
    return TargetRefusal(CheckPictureTarget(scenePath, t3dPath, picturePath), picturePath);
}
