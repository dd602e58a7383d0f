// The first bytes of a file, read without taking in the rest: enough to tell
// what kind of file would be replaced or read.
#pragma once

#include <optional>
#include <string>

// The file's first word: white space (space, tab, line feed, vertical tab,
// form feed, carriage return) skipped, then the bytes up to the next white
// space, at most longest + 1 of them, so a longer word never equals a word of
// longest bytes. Nothing when the path names no plain file or it cannot be read.
std::optional<std::string> FirstWordOfFile(const std::string& path, std::size_t longest);

// The file's first count bytes, fewer when it is shorter; nothing when the
// path names no plain file or it cannot be read.
std::optional<std::string> FirstBytesOfFile(const std::string& path, std::size_t count);
