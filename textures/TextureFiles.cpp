#include "textures/TextureFiles.h"

#include "base/PathNames.h"
#include "base/Utf8Path.h"

#include <algorithm>
#include <filesystem>

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameWithoutCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Lower(x) == Lower(y);
           });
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

} // namespace

std::string BitmapFileName(std::string_view bitmap)
{
    return NameOf(bitmap, SeparatorRule::kAnySlash);
}

TextureFolders::TextureFolders(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders)
        m_folders.push_back({folder, FileNamesIn(folder)});
}

std::vector<std::string> TextureFolders::Candidates(std::string_view bitmap) const
{
    const std::string name = BitmapFileName(bitmap);
    std::vector<std::string> found;
    if (name.empty())
        return found;
    const std::string_view stem = StemPart(name);
    for (const Folder& folder : m_folders) {
        for (const std::string& file : folder.names)
            if (SameWithoutCase(file, name))
                found.push_back(InFolder(folder.path, file, SeparatorRule::kAnySlash));
        for (const char* extension : kImageExtensions) {
            if (SameWithoutCase(ExtensionPart(name), extension))
                continue; // the named file's own extension: taken above
            for (const std::string& file : folder.names)
                if (SameWithoutCase(StemPart(file), stem) && SameWithoutCase(ExtensionPart(file), extension))
                    found.push_back(InFolder(folder.path, file, SeparatorRule::kAnySlash));
        }
    }
    return found;
}
