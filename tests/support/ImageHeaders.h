// Tiny image files of each texture format, only as long as their headers
// need (plus a little pixel data where a reader might look for it).
#pragma once

#include <cstdint>
#include <string>

namespace images {

inline void Le(std::string& bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

inline void Be(std::string& bytes, std::uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

inline std::string Pcx(int width, int height)
{
    // A window off the origin, so that a width of 0 is 16 to 15.
    std::string bytes = {10, 5, 1, 8};
    Le(bytes, 16, 2);
    Le(bytes, 16, 2);
    Le(bytes, static_cast<std::uint32_t>(16 + width - 1), 2);
    Le(bytes, static_cast<std::uint32_t>(16 + height - 1), 2);
    bytes.resize(128, '\0');
    return bytes;
}

// A negative height is a top-down bitmap.
inline std::string Bmp(int width, int height)
{
    std::string bytes = "BM";
    Le(bytes, 54 + 4, 4);
    Le(bytes, 0, 4);
    Le(bytes, 54, 4);
    Le(bytes, 40, 4);
    Le(bytes, static_cast<std::uint32_t>(width), 4);
    Le(bytes, static_cast<std::uint32_t>(height), 4);
    Le(bytes, 1, 2);  // planes
    Le(bytes, 24, 2); // bits per pixel
    bytes.resize(54 + 4, '\0');
    return bytes;
}

inline std::string Tga(int width, int height, char idLength = 0)
{
    std::string bytes = {idLength, 0, 2};
    bytes.resize(12, '\0');
    Le(bytes, static_cast<std::uint32_t>(width), 2);
    Le(bytes, static_cast<std::uint32_t>(height), 2);
    bytes.push_back(24);
    bytes.push_back(0);
    bytes.append(static_cast<std::size_t>(idLength), 'i');
    bytes.append(3, '\0');
    return bytes;
}

inline std::string Png(std::uint32_t width, std::uint32_t height)
{
    std::string bytes = "\x89PNG\r\n\x1A\n";
    Be(bytes, 13, 4);
    bytes += "IHDR";
    Be(bytes, width, 4);
    Be(bytes, height, 4);
    bytes += std::string{8, 2, 0, 0, 0}; // 8-bit RGB
    Be(bytes, 0, 4);                     // CRC, which no size reader checks
    return bytes;
}

// An APPn segment of padding bytes before the frame header, if asked.
inline std::string Jpeg(int width, int height, std::size_t padding = 0)
{
    std::string bytes = "\xFF\xD8";
    if (padding > 0) {
        bytes += "\xFF\xE1";
        Be(bytes, static_cast<std::uint32_t>(padding + 2), 2);
        bytes.append(padding, 'p');
    }
    bytes += "\xFF\xC0";
    Be(bytes, 17, 2);
    bytes.push_back(8);
    Be(bytes, static_cast<std::uint32_t>(height), 2);
    Be(bytes, static_cast<std::uint32_t>(width), 2);
    bytes.push_back(3);
    for (char id = 1; id <= 3; ++id)
        bytes += std::string{id, 0x11, 0};
    return bytes;
}

inline std::string Dds(std::uint32_t width, std::uint32_t height, std::uint32_t headerSize = 124)
{
    std::string bytes = "DDS ";
    Le(bytes, headerSize, 4);
    Le(bytes, 0x1007, 4); // caps, height, width, pixel format
    Le(bytes, height, 4);
    Le(bytes, width, 4);
    bytes.resize(128, '\0');
    return bytes;
}

} // namespace images
