/*
 * Keeps registry keys as a flat, sorted map from full path to key, with names compared without
 * regard to ASCII case. Adding a key also stores its parents, and a search for subkeys needs just
 * one ordered lookup. Whether a path is well formed is a separate test that adding does not make,
 * so callers run it first on paths from outside.
 */
#include "platform/RegistryStore.h"

#include <algorithm>

namespace {

char Fold(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && RegistryNamesEqual(text.substr(0, prefix.size()), prefix);
}

constexpr std::string_view kSoftwareKey = "HKEY_LOCAL_MACHINE\\Software";
constexpr std::string_view kUserSoftwareKey = "HKEY_CURRENT_USER\\Software";

} // namespace

bool RegistryNameLess::operator()(std::string_view a, std::string_view b) const
{
    // Folded bytes compare as unsigned, so UTF-8 bytes above 0x7F sort after ASCII whether or not
    // char is signed. It must fold as RegistryNamesEqual does, or equal names could sort apart.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(Fold(x)) < static_cast<unsigned char>(Fold(y));
    });
}

bool RegistryNamesEqual(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return Fold(x) == Fold(y); });
}

RegistryTree EmptyRegistryTree()
{
    RegistryTree tree;
    AddRegistryKey(tree, kSoftwareKey);
    return tree;
}

bool IsPermanentRegistryKey(std::string_view path)
{
    return RegistryNamesEqual(path, kMachineHive) || RegistryNamesEqual(path, kSoftwareKey);
}

bool IsUndeletableRegistryKey(std::string_view path)
{
    return IsPermanentRegistryKey(path) || RegistryNamesEqual(path, kUserHive) ||
           RegistryNamesEqual(path, kUserSoftwareKey);
}

bool IsRegistryHive(std::string_view path)
{
    return RegistryNamesEqual(path, kMachineHive) || RegistryNamesEqual(path, kUserHive);
}

// The Windows registry's own limits. Every key of a tree is stored under its
// full path with all its parents, so without them a single long section line
// of a damaged file would cost memory and time quadratic in its length.
constexpr std::size_t kMostLevels = 512;
constexpr std::size_t kLongestName = 255;

bool IsValidRegistryPath(std::string_view path)
{
    if (path.empty() || path.front() == '\\' || path.back() == '\\')
        return false;
    if (path.find("\\\\") != std::string_view::npos)
        return false;
    std::size_t levels = 0;
    for (std::size_t start = 0; start <= path.size(); ++levels) {
        // The last level has no backslash after it: min turns npos into the size, and start then
        // passes the size and ends the loop. "A\B" gives 0 to 1, then 2 to 3, and stops at 4.
        const std::size_t end = std::min(path.find('\\', start), path.size());
        if (end - start > kLongestName || levels == kMostLevels)
            return false;
        start = end + 1;
    }
    return path.find_first_of("\r\n") == std::string_view::npos &&
           path.find('\0') == std::string_view::npos;
}

void AddRegistryKey(RegistryTree& tree, std::string_view path)
{
    for (std::size_t end = path.find('\\'); end != std::string_view::npos; end = path.find('\\', end + 1))
        tree.try_emplace(std::string(path.substr(0, end)));
    tree.try_emplace(std::string(path));
}

bool HasRegistrySubkeys(const RegistryTree& tree, std::string_view path)
{
    const std::string prefix = std::string(path) + '\\';
    // Starting from "A\" rather than "A" steps over a sibling such as "A B", which sorts between
    // the two.
    const auto next = tree.lower_bound(prefix);
    return next != tree.end() && StartsWithNoCase(next->first, prefix);
}
