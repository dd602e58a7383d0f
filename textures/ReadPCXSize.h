// The pixel size of a PCX image, taken from its 128-byte header.
#pragma once

#include <cstddef>
#include <string>

enum PCXOutcome : int { PCX_READ, PCX_CANNOT_OPEN, PCX_NOT_PCX };

struct PCXSize {
    PCXOutcome outcome = PCX_CANNOT_OPEN;
    int width = 0; // only for PCX_READ
    int height = 0;
};

PCXSize ReadPCXSize(const std::string& path);

// The same reading on the first size bytes of a file already in memory (only
// the first 128 count; a shorter header reads as if padded with zeros). Never
// CannotOpen.
PCXSize ReadPCXSizeFromHeader(const unsigned char* bytes, std::size_t size);

inline constexpr const char* kPCXCannotOpenText = "Unable to open file for reading.";
// This text is fixed, "vaild" included: users and scripts match it.
inline constexpr const char* kPCXNotPCXText = "The file does not appear to be a vaild PCX file format.";
inline constexpr const char* kPCXErrorCaption = "PCX Error";
