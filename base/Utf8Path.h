// Files named by UTF-8 paths. Windows' narrow calls take a path in the ANSI
// code page, so there every call goes through the wide one.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// std::fopen of a UTF-8 path.
std::FILE* OpenFileUtf8(const std::string& path, const char* mode);

// The folder part of a path as given, with its last separator; "" for the
// current folder.
std::string FolderOfPath(const std::string& path);

// The path as the file system library takes it.
std::filesystem::path FileSystemPath(const std::string& path);

#ifdef _WIN32
// UTF-16 for the wide calls. Text that is not UTF-8 is read in the ANSI code
// page, as the narrow calls read it: the file dialogs' paths are such text.
std::wstring WidePath(const std::string& path);
#endif
