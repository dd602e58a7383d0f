#pragma once

#include <string>
#include <string_view>

// The part of text behind its last backslash, cut before the last double quote
// of that part if it has one; text without a backslash is returned unchanged.
// Only the backslash separates folders: this is the rule for names written in
// an ASE file ("*BITMAP").
std::string FileNameOf(std::string_view text);

// The same for a path of this system: on POSIX systems "/" separates folders
// as well, so a scene is named after its file and not after its whole path.
std::string FileNameOfPath(std::string_view path);
