/*
 * Gives each material of a scene a texture size. The full CommandLineTextureSizes starts from the
 * one size in the options, replaces it by sizes read from image files when readFiles is set, and
 * last puts the embedded sizes over both. SizesPerBitmap walks the materials and asks for a size
 * once per bitmap, while SizeFinder answers by trying candidate files and adds a warning when none
 * will do. ParseTextureSize reads the size given as text.
 */
#include "conversion/TextureSizeOptions.h"

#include "base/Utf8Path.h"
#include "textures/ReadImageSize.h"
#include "textures/TextureFiles.h"

#include <charconv>
#include <set>
#include <string_view>
#include <unordered_map>

namespace {

std::string SizeText(TEXTURESIZE size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

std::string WhyNot(const std::string& file, const ImageSize& read)
{
    switch (read.outcome) {
    case IMAGE_SIZE_CANNOT_OPEN:
        return file + " cannot be opened";
    case IMAGE_SIZE_NOT_IMAGE:
        return file + " has no PCX, BMP, TGA, PNG, JPEG or DDS header it can read";
    case IMAGE_SIZE_READ:
        // A header that was read comes here only when its width or height is not above 0, since
        // the caller returns the size otherwise. The sentence below then shows the numbers, such
        // as 0 x 64.
        break;
    }
    return file + ": its " + FormatName(read.format) + " header gives " + std::to_string(read.width) + " x " +
           std::to_string(read.height) + " pixels";
}

// Holds references to the path, the options and the warnings, so it must not outlive the call that
// made it.
class SizeFinder {
public:
    SizeFinder(const std::string& asePath, const TextureSizeOptions& options, std::vector<std::string>& warnings)
        : m_strASEPath(asePath), m_options(options), m_folders(Folders(asePath, options)), m_warnings(warnings)
    {
    }

    TEXTURESIZE operator()(const std::string& bitmap) const
    {
        const std::vector<std::string> files = m_folders.Candidates(bitmap);
        std::string firstFailure;
        for (const std::string& file : files) {
            const ImageSize read = ReadImageSize(file);
            if (read.outcome == IMAGE_SIZE_READ && read.width > 0 && read.height > 0)
                return TEXTURESIZE{read.width, read.height};
            // The first candidate's failure is the one reported, even when later candidates fail
            // for other reasons.
            if (firstFailure.empty())
                firstFailure = WhyNot(file, read);
        }
        const std::string why =
            files.empty() ? "not found beside the scene or in the --textures folders" : firstFailure;
        m_warnings.push_back(m_strASEPath + ": texture \"" + bitmap + "\": " + why + "; taken as " +
                             SizeText(m_options.size));
        return m_options.size;
    }

private:
    static TextureFolders Folders(const std::string& asePath, const TextureSizeOptions& options)
    {
        // The scene's own folder goes in front, so the --textures folders come after it in the
        // order given.
        std::vector<std::string> folders = {FolderOfPath(asePath)};
        folders.insert(folders.end(), options.folders.begin(), options.folders.end());
        return TextureFolders(folders);
    }

    const std::string& m_strASEPath;
    const TextureSizeOptions& m_options;
    TextureFolders m_folders;
    std::vector<std::string>& m_warnings;
};

bool ParsePositive(std::string_view text, int& value)
{
    // from_chars would take a minus sign, so the first character must be a digit.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    // All of the text must be used: "64k" stops before the k and fails. A number too large for int
    // sets ec, and 0 fails the last test.
    return result.ec == std::errc() && result.ptr == end && value > 0;
}

} // namespace

std::vector<TEXTURESIZE> CommandLineTextureSizes(const ASE& scene, const std::string& asePath,
                                                 const TextureSizeOptions& options, std::vector<std::string>& warnings)
{
    return CommandLineTextureSizes(scene, asePath, options, {}, warnings);
}

std::vector<TEXTURESIZE> CommandLineTextureSizes(const ASE& scene, const std::string& asePath,
                                                 const TextureSizeOptions& options,
                                                 const std::vector<TEXTURESIZE>& embedded,
                                                 std::vector<std::string>& warnings)
{
    // The list may be shorter than the materials; an index past its end counts as not embedded.
    const auto isEmbedded = [&](std::size_t k) {
        return k < embedded.size() && embedded[k].width > 0 && embedded[k].height > 0;
    };
    std::vector<TEXTURESIZE> sizes(scene.materials.size(), options.size);
    if (options.readFiles) {
        std::set<std::string> inScene; // bitmaps the scene itself holds: never looked up
        for (std::size_t k = 0; k < scene.materials.size(); ++k)
            if (isEmbedded(k))
                inScene.insert(scene.materials[k].bitmap);
        const SizeFinder finder(asePath, options, warnings);
        // A material that shares a bitmap with an embedded one but has no size of its own gets the
        // options' size, without a file search or a warning.
        sizes = SizesPerBitmap(scene, [&](const std::string& bitmap) {
            return inScene.count(bitmap) != 0 ? options.size : finder(bitmap);
        });
    }
    // Has to come last, because the lookup above replaces the whole vector.
    for (std::size_t k = 0; k < sizes.size(); ++k)
        if (isEmbedded(k))
            sizes[k] = embedded[k];
    return sizes;
}

bool ParseTextureSize(std::string_view text, TEXTURESIZE& size)
{
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos)
        return false;
    // Parsed aside, so size is untouched unless both halves are good. "256x128" splits at index 3
    // into 256 and 128; "1x2x3" fails because its second half is "2x3".
    TEXTURESIZE parsed;
    if (!ParsePositive(text.substr(0, x), parsed.width) || !ParsePositive(text.substr(x + 1), parsed.height))
        return false;
    size = parsed;
    return true;
}

std::vector<TEXTURESIZE> SizesPerBitmap(const ASE& scene, const std::function<TEXTURESIZE(const std::string&)>& sizeOf)
{
    const std::vector<ASE::MATERIAL>& materials = scene.materials;
    std::vector<TEXTURESIZE> sizes(materials.size(), TEXTURESIZE{});
    // Each bitmap's latest material so far, textured or not: a scene of
    // thousands of materials is not searched back from each.
    std::unordered_map<std::string_view, std::size_t> latest;
    for (std::size_t h = 0; h < materials.size(); ++h) {
        // try_emplace leaves an existing entry alone, so it yields the previous index, or h itself
        // on first use. For brick, wood, brick, the third material finds twin 0 and copies
        // sizes[0]; the entry then moves on to 2. The keys are views into the materials' own
        // strings, which stay unchanged during the loop.
        const auto [latestOfBitmap, firstUse] = latest.try_emplace(materials[h].bitmap, h);
        const std::size_t twin = latestOfBitmap->second;
        latestOfBitmap->second = h;
        if (!materials[h].IsTextured())
            continue;
        // The nearest earlier material with the same bitmap lends its size.
        if (!firstUse)
            sizes[h] = sizes[twin];
        // A file literally named NO_BITMAP has nothing to measure: the default size.
        else if (materials[h].bitmap != "NO_BITMAP")
            sizes[h] = sizeOf(materials[h].bitmap);
    }
    return sizes;
}
