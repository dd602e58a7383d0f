// Real numbers as the T3D file writes them: exactly what printf's "%+013.6f"
// gives, independent of the locale.
#pragma once

#include <cstddef>
#include <string>

// Longest text FormatReal can write: sign, 309 integer digits, point, six
// decimals, with room to spare.
inline constexpr std::size_t kFormatRealMax = 320;

// Writes value at out (at least kFormatRealMax bytes of room) and returns the
// end of the text. No terminating zero.
char* FormatReal(char* out, double value);

std::string FormatReal(double value);

// The value the written text reads back as: the nearest double to it.
double WrittenReal(double value);
