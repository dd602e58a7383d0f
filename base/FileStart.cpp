/*
 * Both readers open the path through OpenPlainFile and return nothing when its handle is null; the
 * handle closes the file on every return. An empty file gives an empty string instead.
 */
#include "base/FileStart.h"

#include "base/Utf8Path.h"

#include <filesystem>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Only a plain file is opened: a pipe or a device would be read from, and
// consumed, by the look.
FileHandle OpenPlainFile(const std::string& path)
{
    // With an error code, a missing or unreachable path gives false here instead of an exception.
    std::error_code error;
    if (!std::filesystem::is_regular_file(FileSystemPath(path), error))
        return nullptr;
    return FileHandle(OpenFileUtf8(path, "rb"));
}

bool IsWhiteSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

std::optional<std::string> FirstWordOfFile(const std::string& path, std::size_t longest)
{
    const FileHandle file = OpenPlainFile(path);
    if (!file)
        return std::nullopt;
    int c = std::getc(file.get());
    while (c != EOF && IsWhiteSpace(c))
        c = std::getc(file.get());
    std::string word;
    // The test comes before the append, so one byte past longest gets in: with longest 3, "abcdef"
    // gives "abcd".
    for (; c != EOF && !IsWhiteSpace(c) && word.size() <= longest; c = std::getc(file.get()))
        word += static_cast<char>(c);
    return word;
}

std::optional<std::string> FirstBytesOfFile(const std::string& path, std::size_t count)
{
    const FileHandle file = OpenPlainFile(path);
    if (!file)
        return std::nullopt;
    std::string bytes(count, '\0');
    // Cuts the zero padding down to the bytes fread delivered.
    bytes.resize(std::fread(bytes.data(), 1, count, file.get()));
    return bytes;
}
