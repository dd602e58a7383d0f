#include "t3d/FormatReal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

namespace {

std::string Printf(double value)
{
    char text[400];
    int n = std::snprintf(text, sizeof text, "%+013.6f", value);
    return std::string(text, static_cast<std::size_t>(n));
}

// Every value with both signs; reports the first mismatches.
void ExpectSameAsPrintf(const std::vector<double>& values)
{
    int mismatches = 0;
    for (double v : values) {
        for (double s : {v, -v}) {
            std::string expected = Printf(s);
            std::string actual = FormatReal(s);
            if (expected != actual && ++mismatches <= 20)
                ADD_FAILURE() << std::hexfloat << s << ": printf " << expected << ", FormatReal " << actual;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace

TEST(FormatReal, DocumentedExamples)
{
    struct Row {
        double value;
        const char* text;
    };
    const Row rows[] = {
        {0.0, "+00000.000000"},
        {-0.0, "-00000.000000"},
        {25.6, "+00025.600000"},
        {-0.5, "-00000.500000"},
        {123456.5, "+123456.500000"},
        {-99999.9999996, "-100000.000000"},
        {-99999.9999995, "-99999.999999"}, // the nearest double lies below the tie
        {0.0000005, "+00000.000000"},      // likewise: 4.99999999999999977e-07
        {0.0000006, "+00000.000001"},
        {0.0078125, "+00000.007812"}, // an exact tie rounds to even
        {0.0234375, "+00000.023438"},
        {1e15, "+1000000000000000.000000"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FormatReal(row.value), row.text) << row.value;
}

TEST(FormatReal, WritesIntoTheGivenRoomAndReturnsTheEnd)
{
    char text[kFormatRealMax + 1];
    text[13] = 'x';
    char* end = FormatReal(text, -3.0);
    EXPECT_EQ(end - text, 13);
    EXPECT_EQ(std::string(text, end), "-00003.000000");
    EXPECT_EQ(text[13], 'x');
    end = FormatReal(text, -DBL_MAX);
    EXPECT_EQ(std::string(text, end), Printf(-DBL_MAX));
    EXPECT_LE(static_cast<std::size_t>(end - text), kFormatRealMax);
}

TEST(FormatReal, NonFiniteAsPrintfWritesThem)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(FormatReal(inf), "         +inf");
    for (double v : {inf, -inf, nan})
        EXPECT_EQ(FormatReal(v), Printf(v));
    // The C libraries differ on the sign of a NaN; this one keeps it.
    EXPECT_EQ(FormatReal(std::copysign(nan, -1.0)), "         -nan");
}

TEST(FormatReal, SpecialValuesEqualPrintf)
{
    std::vector<double> values = {0.0, DBL_MIN, DBL_TRUE_MIN, DBL_MAX, DBL_EPSILON, 0.5, 1.0};
    for (int e = -330; e <= 308; ++e) {
        double p = std::pow(10.0, e);
        values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)});
    }
    for (int e = -1074; e <= 1023; ++e)
        values.push_back(std::ldexp(1.0, e));
    // Near and on the boundaries of the fast path and of the padding.
    for (double b : {4294967296.0, 99999.9999995, 9999.9999995, 100000.0, 0.9999995, 2147483648.0})
        for (double d = b, k = 0; k < 8; ++k, d = std::nextafter(d, 0.0))
            values.insert(values.end(), {d, std::nextafter(b, INFINITY)});
    values.insert(values.end(), {1e15, 1e300, 4.9e-324, 2.2250738585072009e-308, 1.5e-7, 4.5e-7});
    ExpectSameAsPrintf(values);
}

TEST(FormatReal, TiesAtTheSeventhDecimalEqualPrintf)
{
    // n + k/2^7 and friends are exact decimal ties at the seventh place;
    // the decimal ties x.yyyyyy5 are not exact and lie on either side.
    std::vector<double> values;
    for (int n : {0, 1, 7, 12345, 99999, 100000, 4194303})
        for (int bits = 7; bits <= 12; ++bits)
            for (int k = 1; k < (1 << bits); k += 2)
                values.push_back(n + std::ldexp(k, -bits));
    for (long long m = 0; m < 200000; ++m)
        values.push_back((static_cast<double>(m) * 10 + 5) / 1e7);
    for (long long m = 0; m < 20000; ++m)
        values.push_back((static_cast<double>(m) * 1000003 * 10 + 5) / 1e7);
    ExpectSameAsPrintf(values);
}

TEST(FormatReal, RandomValuesEqualPrintf)
{
    std::mt19937_64 random(20261220);
    std::vector<double> values;
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int i = 0; i < 300000; ++i) {
        double v;
        std::uint64_t b = bits(random);
        std::memcpy(&v, &b, sizeof v);
        if (std::isfinite(v))
            values.push_back(v);
    }
    // Typical magnitudes of coordinates and texture axes, uniform in the exponent.
    std::uniform_real_distribution<double> exponent(-3.0, 5.0);
    for (int i = 0; i < 1000000; ++i)
        values.push_back(std::pow(10.0, exponent(random)));
    // Short decimals as a scene file gives them, and values near rounding edges.
    std::uniform_int_distribution<long long> decimal(0, 100000000000LL);
    for (int i = 0; i < 300000; ++i) {
        double v = static_cast<double>(decimal(random)) / 1e6;
        values.insert(values.end(), {v, v + 5e-7, v - 5e-7, static_cast<double>(decimal(random)) / 1e4});
    }
    ExpectSameAsPrintf(values);
}

// What a reader of the text gets back: the written text parsed, for the
// values the tests above print, ties and edges included.
TEST(FormatReal, WrittenRealIsTheWrittenTextReadBack)
{
    std::mt19937_64 random(20261221);
    std::vector<double> values = {
        0.0,          0.0078125, 0.0000005, 0.0000015, 0.0009999995, 1.0000005, 4294967295.9999995,
        4294967296.5, 1e300,     DBL_MAX,   DBL_MIN,   0x1p-30,      0.001,     0.0019999996};
    std::uniform_int_distribution<long long> decimal(0, 100000000000LL);
    std::uniform_real_distribution<double> exponent(-8.0, 10.0);
    for (int i = 0; i < 200000; ++i) {
        const double v = static_cast<double>(decimal(random)) / 1e6;
        values.insert(values.end(),
                      {v, v + 5e-7, v - 5e-7, std::nextafter(v + 5e-7, 0.0), std::pow(10.0, exponent(random))});
    }
    for (int k = 0; k < 64; ++k)
        values.push_back(static_cast<double>(2 * k + 1) / 128); // exact ties at the seventh decimal
    int mismatches = 0;
    for (const double v : values)
        for (const double s : {v, -v}) {
            const double expected = std::strtod(Printf(s).c_str(), nullptr);
            const double actual = WrittenReal(s);
            if (std::memcmp(&expected, &actual, sizeof actual) != 0 && ++mismatches <= 20)
                ADD_FAILURE() << std::hexfloat << s << ": read back " << expected << ", WrittenReal " << actual;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(std::isinf(WrittenReal(-std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(WrittenReal(std::nan(""))));
}
