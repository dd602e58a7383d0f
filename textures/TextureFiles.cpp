#include "textures/TextureFiles.h"

#include "base/PathNames.h"
#include "base/Utf8Path.h"

#include <algorithm>
#include <filesystem>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII letters only, so that the bytes of any code page stay as they are.
std::string Folded(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = Lower(c);
    return folded;
}

// The name without its last extension, and that extension without its "."
// (empty when the name has none).
std::string_view StemPart(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string_view ExtensionPart(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

#ifdef _WIN32
std::vector<std::string> FileNamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(FileSystemPath(folder.empty() ? "." : folder), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        // UTF-8, as the paths of the files the readers open.
        try {
            const std::u8string name = it->path().filename().u8string();
            names.emplace_back(name.begin(), name.end());
        } catch (const std::exception&) {
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}
#else
// A regular file, or a link to one, as the file system's listing takes it.
bool IsRegularFile(int folder, const dirent& entry)
{
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_REG;
    struct stat status { };
    return ::fstatat(folder, entry.d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

// The names as the system gives them (UTF-8, as the paths of the files the
// readers open): a path object for each of 10,000 files took most of the
// listing's time.
std::vector<std::string> FileNamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr)
        return names;
    try {
        while (const dirent* entry = ::readdir(listing))
            if (IsRegularFile(::dirfd(listing), *entry))
                names.emplace_back(entry->d_name);
    } catch (const std::exception&) {
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}
#endif

} // namespace

std::string BitmapFileName(std::string_view bitmap)
{
    return NameOf(bitmap, SeparatorRule::kAnySlash);
}

TextureFolders::TextureFolders(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        Folder& added = m_folders.emplace_back(Folder{folder, FileNamesIn(folder), {}, {}});
        for (std::size_t i = 0; i < added.names.size(); ++i) {
            std::string folded = Folded(added.names[i]);
            added.foldedStems.emplace(StemPart(folded));
            added.byFoldedName[std::move(folded)].push_back(i);
        }
    }
}

void TextureFolders::Add(const Folder& folder, const std::string& foldedName, std::vector<std::string>& found)
{
    const auto it = folder.byFoldedName.find(foldedName);
    if (it != folder.byFoldedName.end())
        for (const std::size_t i : it->second)
            found.push_back(InFolder(folder.path, folder.names[i], SeparatorRule::kAnySlash));
}

// A file's stem and extension are split at its last ".", and no extension
// tried holds one: so the file of that stem and extension, without case, is
// the one whose whole name is the stem, ".", the extension.
std::vector<std::string> TextureFolders::Candidates(std::string_view bitmap) const
{
    const std::string name = BitmapFileName(bitmap);
    std::vector<std::string> found;
    if (name.empty())
        return found;
    const std::string stem = Folded(StemPart(name));
    const std::string ownExtension = Folded(ExtensionPart(name));
    for (const Folder& folder : m_folders) {
        // Every name tried has the bitmap's stem.
        if (!folder.foldedStems.contains(stem))
            continue;
        Add(folder, Folded(name), found);
        for (const char* extension : kImageExtensions)
            if (ownExtension != extension) // the named file's own: taken above
                Add(folder, stem + "." + extension, found);
    }
    return found;
}
