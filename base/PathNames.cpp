/*
 * Cuts a path at a single offset, the one NameStartOf finds, so that FolderOf and NameOf of the
 * same path and rule joined together give the path back unchanged. The rule only chooses which
 * characters count as separators.
 */
#include "base/PathNames.h"

std::string_view SeparatorsOf(SeparatorRule rule)
{
    switch (rule) {
    case SeparatorRule::kAnySlash:
        return "\\/";
    case SeparatorRule::kSceneName:
#ifdef _WIN32
        return "\\";
#else
        return "\\/";
#endif
    case SeparatorRule::kSystem:
#ifdef _WIN32
        return "\\/:";
#else
        return "/";
#endif
    }
    return "/";
}

std::size_t NameStartOf(std::string_view path, SeparatorRule rule)
{
    const std::size_t cut = path.find_last_of(SeparatorsOf(rule));
    // Without a separator the whole path is the name. In "a/b.t3d" the last one is at 1, so the
    // name starts at 2.
    return cut == std::string_view::npos ? 0 : cut + 1;
}

std::string NameOf(std::string_view path, SeparatorRule rule)
{
    return std::string(path.substr(NameStartOf(path, rule)));
}

std::string FolderOf(std::string_view path, SeparatorRule rule)
{
    return std::string(path.substr(0, NameStartOf(path, rule)));
}

std::string InFolder(const std::string& folder, const std::string& name, SeparatorRule rule)
{
    if (folder.empty())
        return name;
    if (SeparatorsOf(rule).find(folder.back()) != std::string_view::npos)
        return folder + name;
    return folder + "/" + name;
}
