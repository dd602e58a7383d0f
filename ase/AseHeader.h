// What makes a text an ASE scene: its first word.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kAseHeader = "*3DSMAX_ASCIIEXPORT";

// The word the loader reads first, compared as the loader compares it.
inline bool IsAseHeader(std::string_view firstWord)
{
    return firstWord == kAseHeader;
}

// The file at path is an ASE scene: a plain file whose first word, after any
// white space, is the header.
bool IsAseScene(const std::string& path);
