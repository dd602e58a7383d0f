#include "t3d/FormatReal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kWidth = 13;

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

char* PutPair(char* out, unsigned pair)
{
    std::memcpy(out, kDigitPairs + 2 * pair, 2);
    return out + 2;
}

// The six decimals of frac (below 1000000), zero padded.
char* PutDecimals(char* out, unsigned frac)
{
    out = PutPair(out, frac / 10000);
    out = PutPair(out, frac / 100 % 100);
    return PutPair(out, frac % 100);
}

// The integer part, padded with zeros to five digits.
char* PutInteger(char* out, std::uint64_t whole)
{
    if (whole < 100000) {
        auto w = static_cast<unsigned>(whole);
        *out++ = static_cast<char>('0' + w / 10000);
        out = PutPair(out, w / 100 % 100);
        return PutPair(out, w % 100);
    }
    return std::to_chars(out, out + 24, whole).ptr;
}

char* PadLeft(char* start, char* end, char fill, std::ptrdiff_t skip)
{
    std::ptrdiff_t length = end - start;
    if (length >= kWidth)
        return end;
    std::ptrdiff_t pad = kWidth - length;
    std::memmove(start + skip + pad, start + skip, static_cast<std::size_t>(length - skip));
    std::memset(start + skip, fill, static_cast<std::size_t>(pad));
    return start + kWidth;
}

// Infinities and NaNs are padded with blanks, not zeros, to the field width.
char* PutNonFinite(char* out, double value, bool negative)
{
    char* p = out;
    *p++ = negative ? '-' : '+';
    std::memcpy(p, std::isnan(value) ? "nan" : "inf", 3);
    return PadLeft(out, p + 3, ' ', 0);
}

// Correctly rounded decimals by the standard library: ties and huge values.
char* PutExact(char* out, double magnitude, bool negative)
{
    *out = negative ? '-' : '+';
    char* end = std::to_chars(out + 1, out + kFormatRealMax, magnitude, std::chars_format::fixed, 6).ptr;
    return PadLeft(out, end, '0', 1);
}

} // namespace

char* FormatReal(char* out, double value)
{
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (!std::isfinite(magnitude))
        return PutNonFinite(out, value, negative);
    // Fast path. Below 2^32 the integer part and the fraction are exact
    // doubles, and fraction * 1e6 is off the exact product by at most 2^-33,
    // so unless the product lies within 2^-30 of a half the rounding of the
    // computed product is that of the exact one.
    if (magnitude < 4294967296.0) {
        auto integer = static_cast<std::uint64_t>(magnitude); // truncates
        const double scaled = (magnitude - static_cast<double>(integer)) * 1e6;
        const auto low = static_cast<unsigned>(scaled);
        const double rest = scaled - static_cast<double>(low);
        if (std::fabs(rest - 0.5) > 0x1p-30) {
            unsigned frac = low + (rest > 0.5 ? 1u : 0u);
            if (frac == 1000000) {
                frac = 0;
                ++integer;
            }
            *out = negative ? '-' : '+';
            char* p = PutInteger(out + 1, integer);
            *p++ = '.';
            return PutDecimals(p, frac);
        }
    }
    return PutExact(out, magnitude, negative);
}

std::string FormatReal(double value)
{
    char text[kFormatRealMax];
    return std::string(text, FormatReal(text, value));
}

double WrittenReal(double value)
{
    const double magnitude = std::fabs(value);
    if (!std::isfinite(magnitude))
        return value;
    double written = 0;
    // As FormatReal's fast path; integer * 1e6 + frac stays below 2^53, so
    // one division gives the double nearest the decimal text.
    if (magnitude < 4294967296.0) {
        const auto integer = static_cast<std::uint64_t>(magnitude);
        const double scaled = (magnitude - static_cast<double>(integer)) * 1e6;
        const auto low = static_cast<unsigned>(scaled);
        const double rest = scaled - static_cast<double>(low);
        if (std::fabs(rest - 0.5) > 0x1p-30) {
            const std::uint64_t micro = integer * 1000000 + low + (rest > 0.5 ? 1u : 0u);
            written = static_cast<double>(micro) / 1e6;
            return std::signbit(value) ? -written : written;
        }
    }
    char text[kFormatRealMax];
    const char* end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed, 6).ptr;
    std::from_chars(text, end, written);
    return std::signbit(value) ? -written : written;
}
