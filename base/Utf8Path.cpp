/*
 * Hands UTF-8 paths to the system in the form it takes: through WidePath on Windows, byte for byte
 * elsewhere.
 */
#include "base/Utf8Path.h"

#include "base/PathNames.h"

#ifdef _WIN32
#include <windows.h>

std::wstring WidePath(const std::string& path)
{
    // MultiByteToWideChar fails on a length of 0, which would look like invalid UTF-8 below.
    if (path.empty())
        return {};
    const int length = static_cast<int>(path.size());
    UINT codePage = CP_UTF8;
    DWORD strict = MB_ERR_INVALID_CHARS;
    // This call only measures. Under the strict flag it returns 0 for invalid UTF-8, which selects
    // the ANSI page; the converting call must use the same page and flags for the size to hold.
    int size = MultiByteToWideChar(codePage, strict, path.data(), length, nullptr, 0);
    if (size == 0) {
        codePage = CP_ACP;
        strict = 0;
        size = MultiByteToWideChar(codePage, strict, path.data(), length, nullptr, 0);
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(codePage, strict, path.data(), length, wide.data(), size);
    return wide;
}

std::FILE* OpenFileUtf8(const std::string& path, const char* mode)
{
    return _wfopen(WidePath(path).c_str(), WidePath(mode).c_str());
}

std::filesystem::path FileSystemPath(const std::string& path)
{
    return std::filesystem::path(WidePath(path));
}

#else

std::FILE* OpenFileUtf8(const std::string& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
}

std::filesystem::path FileSystemPath(const std::string& path)
{
    return std::filesystem::path(path);
}

#endif

std::string FolderOfPath(const std::string& path)
{
    return FolderOf(path, SeparatorRule::kSystem);
}
