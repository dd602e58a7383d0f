#include "textures/ReadPCXSize.h"

#include "base/Utf8Path.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr unsigned char kManufacturer = 10;

int Word(const unsigned char* header, std::size_t offset)
{
    return static_cast<int>(static_cast<std::uint32_t>(header[offset]) | static_cast<std::uint32_t>(header[offset + 1])
                                                                             << 8);
}

} // namespace

PCXSize ReadPCXSizeFromHeader(const unsigned char* bytes, std::size_t size)
{
    unsigned char header[kHeaderSize] = {};
    if (size > 0)
        std::memcpy(header, bytes, std::min(size, kHeaderSize));
    PCXSize result;
    if (header[0] != kManufacturer) {
        result.outcome = PCX_NOT_PCX;
        return result;
    }
    result.outcome = PCX_READ;
    result.width = Word(header, 8) - Word(header, 4) + 1;
    result.height = Word(header, 10) - Word(header, 6) + 1;
    return result;
}

PCXSize ReadPCXSize(const std::string& path)
{
    // A folder opens as a stream on some systems; it is not a readable file on any.
    std::error_code ec;
    if (std::filesystem::is_directory(FileSystemPath(path), ec))
        return PCXSize{};
    std::FILE* file = OpenFileUtf8(path, "rb");
    if (!file)
        return PCXSize{};
    // A read error is not told apart from a short file.
    unsigned char header[kHeaderSize];
    const std::size_t got = std::fread(header, 1, kHeaderSize, file);
    std::fclose(file);
    return ReadPCXSizeFromHeader(header, got);
}
