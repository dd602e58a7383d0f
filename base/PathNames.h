// Where a path's file name begins, under the rule of where the path came from.
#pragma once

#include <string>
#include <string_view>

enum class SeparatorRule {
    // "\" and "/" on every system: names written inside a scene (a *BITMAP
    // value, a texture path), made on any system, and the T3D path derived
    // from the scene's, since scenes made on Windows are often named with
    // backslashes elsewhere.
    kAnySlash,
    // The scene's own file name, which names the brush: "\" on Windows, "\"
    // and "/" elsewhere.
    kSceneName,
    // This system's: "\", "/" and the drive's ":" on Windows, "/" elsewhere.
    kSystem,
};

// The separators of a rule.
std::string_view SeparatorsOf(SeparatorRule rule);

// The offset of the file name: just behind the last separator; 0 without one.
std::size_t NameStartOf(std::string_view path, SeparatorRule rule);

// The file name, behind the last separator; the whole path without one.
std::string NameOf(std::string_view path, SeparatorRule rule);

// The folder as given, with its last separator; "" without one.
std::string FolderOf(std::string_view path, SeparatorRule rule);

// name in folder: folder as it is when it ends in a separator of the rule,
// else with "/" between; name alone when folder is empty.
std::string InFolder(const std::string& folder, const std::string& name, SeparatorRule rule);
