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

// The number the text FormatReal writes for value stands for, as a reader of
// the text gets it back: value rounded to six decimals. Infinities and NaNs
// come back as they are.
double WrittenReal(double value);
