// Prints computed doubles as exact bits, as "%+013.6f" and through
// std::to_chars, so the outputs of two builds can be compared line by line.
// The texture axes are cosines and sines of angles read with four decimals,
// scaled by texture sizes; a difference in any printed digit between the
// Linux and the Windows build shows up as a differing line. Numbers read by
// std::from_chars are printed with their bits in every column: reading must
// give the same double everywhere.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

void Print(std::string_view name, double v)
{
    char chars[64];
    auto [end, ec] = std::to_chars(chars, chars + sizeof chars, v, std::chars_format::fixed, 6);
    if (ec != std::errc())
        end = chars;
    std::printf("%.*s %016llx %+013.6f %.*s\n", static_cast<int>(name.size()), name.data(),
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(v)), v, static_cast<int>(end - chars),
                chars);
}

void PrintParsed(std::string_view text)
{
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    const bool whole = ec == std::errc() && ptr == text.data() + text.size();
    char chars[64];
    auto [end, ec2] = std::to_chars(chars, chars + sizeof chars, v);
    if (ec2 != std::errc())
        end = chars;
    const auto bits = static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(v));
    std::printf("from_chars(%.*s)%s %016llx %016llx %.*s\n", static_cast<int>(text.size()), text.data(),
                whole ? "" : "!", bits, bits, static_cast<int>(end - chars), chars);
}

void PrintFixed()
{
    const double quarter = 0.7854;
    const double right = 1.5707963267948966;
    Print("cos(0.7854)", std::cos(quarter));
    Print("sin(0.7854)", std::sin(quarter));
    Print("cos(1.5707963267948966)", std::cos(right));
    Print("sin(1.5707963267948966)", std::sin(right));
    Print("256*cos(0.7854)", 256.0 * std::cos(quarter));
    Print("128*sin(0.7854)/2", 128.0 * std::sin(quarter) / 2.0);
    Print("sqrt(2)", std::sqrt(2.0));
    Print("sqrt(0.5)*256", std::sqrt(0.5) * 256.0);
    Print("0.1*3", 0.1 * 3.0);
    Print("1/3*1024", 1.0 / 3.0 * 1024.0);
    Print("a*b+c", 1.0000001 * 3.3333333 + 0.1);
    Print("-0.0000004", -0.0000004);
    Print("123456.7890125", 123456.7890125);
    for (std::string_view text : {"0.1", "-0.7854", "1.5707963267948966", "2.2250738585072011e-308", "9007199254740993",
                                  "0.30000000000000001665", "123456.789012345678901", "1e23", "8.98846567431158e307",
                                  "4.9406564584124654e-324", "0.000000000000000000000000000001"})
        PrintParsed(text);
}

// Every angle an ASE file can give with four decimals in [-2pi, 2pi], at the
// scales the axes are printed with.
void PrintSweep()
{
    char name[48];
    for (int i = -62832; i <= 62832; ++i) {
        const double a = i / 10000.0;
        const double c = std::cos(a);
        const double s = std::sin(a);
        std::snprintf(name, sizeof name, "cos(%d)", i);
        Print(name, c);
        std::snprintf(name, sizeof name, "sin(%d)", i);
        Print(name, s);
        std::snprintf(name, sizeof name, "256cos-sin(%d)", i);
        Print(name, 256.0 * c - 64.0 * s);
        std::snprintf(name, sizeof name, "4096sin/3(%d)", i);
        Print(name, 4096.0 * s / 3.0);
        // Vertices as exported: up to four decimals, thousands of units.
        std::snprintf(name, sizeof name, "%.4f", i * 0.37 + i / 7.0);
        PrintParsed(name);
    }
}

} // namespace

int main(int argc, char** argv)
{
    PrintFixed();
    if (argc > 1 && std::string_view(argv[1]) == "--sweep")
        PrintSweep();
    return std::fflush(stdout) == 0 ? 0 : 1;
}
