/*
 * Builds PCX headers byte by byte in memory, writes them to files in a temporary folder and checks
 * the outcome and size that come back. A table row carries the input bytes and the expected
 * result; its test runs the bytes through ReadPCXSize as a file and through ReadPCXSizeFromHeader
 * in memory, and the two must agree. Separate tests cover paths that cannot be opened and the
 * wording of the message constants.
 */
#include "textures/ReadPCXSize.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Low byte first, as PCX stores its words: 0x1FF becomes FF 01. The string must already reach
// offset + 1, since the index is not checked.
void PutWord(std::string& bytes, std::size_t offset, std::uint16_t value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

// A 128-byte header; bytes 1 to 3 are version, encoding and bits per pixel.
std::string Header(std::uint16_t xmin, std::uint16_t ymin, std::uint16_t xmax, std::uint16_t ymax, char version = 5,
                   char encoding = 1, char bits = 8)
{
    std::string bytes(128, '\0');
    bytes[0] = 10;
    bytes[1] = version;
    bytes[2] = encoding;
    bytes[3] = bits;
    // The window's edges are inclusive, so a size is max - min + 1: xmin 10 and xmax 265 give a
    // width of 256.
    PutWord(bytes, 4, xmin);
    PutWord(bytes, 6, ymin);
    PutWord(bytes, 8, xmax);
    PutWord(bytes, 10, ymax);
    return bytes;
}

std::string WithFirstByte(std::string bytes, char first)
{
    bytes[0] = first;
    return bytes;
}

// Control bytes a text-mode read would alter: CR LF pairs and the DOS end-of-file mark.
std::string ControlByteHeader()
{
    // Filled with 0x1A, then CR LF over two bytes in three from byte 12. The last step has i =
    // 126, so i + 1 = 127 is still inside the string.
    std::string bytes(128, '\x1A');
    for (std::size_t i = 12; i < bytes.size(); i += 3) {
        bytes[i] = 13;
        bytes[i + 1] = 10;
    }
    // Read low byte first, bytes 4 to 11 are xmin 0x0A0D, ymin 0x1A0A, xmax 0x0D1A and ymax
    // 0x1A1A, a size of 782 x 17. A byte dropped or changed on the way in would shift these words.
    const char head[] = {10, 13, 10, 26, 13, 10, 10, 26, 26, 13, 26, 26};
    bytes.replace(0, sizeof head, head, sizeof head);
    return bytes;
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct PCXCase {
    const char* name;
    std::string bytes;
    PCXOutcome outcome;
    int width;
    int height;
};

// GoogleTest finds this by argument type and prints a failing row by its name instead of dumping
// the object's bytes.
void PrintTo(const PCXCase& row, std::ostream* out)
{
    *out << row.name;
}

class ReadPCXSizeTable : public ::testing::TestWithParam<PCXCase> { };

TEST_P(ReadPCXSizeTable, ReadsHeaderFile)
{
    TempDir dir;
    const std::string path = dir / "texture.pcx";
    WriteBytes(path, GetParam().bytes);
    const PCXSize size = ReadPCXSize(path);
    EXPECT_EQ(size.outcome, GetParam().outcome);
    // Rows that are refused compare only the outcome with the table; their zero sizes are
    // placeholders. The comparison of file and memory below still covers width and height for
    // them.
    if (GetParam().outcome == PCX_READ) {
        EXPECT_EQ(size.width, GetParam().width);
        EXPECT_EQ(size.height, GetParam().height);
    }
    EXPECT_EQ(ReadBytes(path), GetParam().bytes) << "the reader must not alter the file";

    // The bytes in memory give the same outcome and size as the file.
    const std::string& bytes = GetParam().bytes;
    const PCXSize inMemory = ReadPCXSizeFromHeader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EXPECT_EQ(inMemory.outcome, size.outcome);
    EXPECT_EQ(inMemory.width, size.width);
    EXPECT_EQ(inMemory.height, size.height);
}

// Only the first byte decides whether the input counts as PCX, and bytes missing from a short
// input count as zero. Nine bytes keep the low byte FF of xmax 0x1FF and lose the high one, so the
// width is 255 + 1 = 256, and the absent ymax gives height 1. Sizes are not clamped: xmin 10 with
// xmax 0 gives 0 - 10 + 1 = -9.
INSTANTIATE_TEST_SUITE_P(
    Headers, ReadPCXSizeTable,
    ::testing::Values(PCXCase{"Square256", Header(0, 0, 255, 255), PCX_READ, 256, 256},
                      PCXCase{"WindowNotAtOrigin", Header(10, 0, 265, 127), PCX_READ, 256, 128},
                      PCXCase{"VersionZeroUnencoded", Header(0, 0, 63, 31, 0, 0, 1), PCX_READ, 64, 32},
                      PCXCase{"AnyBytesOneToThree", Header(0, 0, 31, 31, '\xFF', '\xFF', '\xFF'), PCX_READ, 32, 32},
                      PCXCase{"WithImageData", Header(0, 0, 127, 63) + std::string(5000, '\xC1'), PCX_READ, 128, 64},
                      PCXCase{"EmptyFile", "", PCX_NOT_PCX, 0, 0},
                      PCXCase{"SingleByteTen", std::string(1, '\n'), PCX_READ, 1, 1},
                      PCXCase{"NineBytesLoseXmaxHigh", Header(0, 0, 0x1FF, 99).substr(0, 9), PCX_READ, 256, 1},
                      PCXCase{"ElevenBytesLoseYmaxHigh", Header(0, 0, 0x1FF, 0x2FF).substr(0, 11), PCX_READ, 512, 256},
                      PCXCase{"ZeroWidth", Header(10, 0, 9, 0), PCX_READ, 0, 1},
                      PCXCase{"NegativeWidth", Header(10, 20, 0, 0), PCX_READ, -9, -19},
                      PCXCase{"LargestWindow", Header(0, 0, 0xFFFF, 0xFFFF), PCX_READ, 65536, 65536},
                      // Sign extension of 0xFFFF would give 2 here.
                      PCXCase{"HighMinimumNotSignExtended", Header(0xFFFF, 0xFFFF, 0, 0), PCX_READ, -65534, -65534},
                      PCXCase{"ControlBytesUnchanged", ControlByteHeader(), PCX_READ, 0x0D1A - 0x0A0D + 1,
                              0x1A1A - 0x1A0A + 1},
                      PCXCase{"FirstByteZero", WithFirstByte(Header(0, 0, 255, 255), 0), PCX_NOT_PCX, 0, 0},
                      PCXCase{"FirstByteEleven", WithFirstByte(Header(0, 0, 255, 255), 11), PCX_NOT_PCX, 0, 0},
                      PCXCase{"TenInSecondPlace", std::string("\x05\x0A", 2), PCX_NOT_PCX, 0, 0},
                      PCXCase{"TextFile", "*3DSMAX_ASCIIEXPORT 200\n", PCX_NOT_PCX, 0, 0}),
    [](const ::testing::TestParamInfo<PCXCase>& row) { return std::string(row.param.name); });

TEST(ReadPCXSize, MissingFileCannotOpenAndIsNotCreated)
{
    TempDir dir;
    const std::string path = dir / "absent.pcx";
    EXPECT_EQ(ReadPCXSize(path).outcome, PCX_CANNOT_OPEN);
    // Catches an open mode that would create the file it fails to find.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ReadPCXSize(dir / "no-folder/absent.pcx").outcome, PCX_CANNOT_OPEN);
}

TEST(ReadPCXSize, FolderCannotOpen)
{
    TempDir dir;
    EXPECT_EQ(ReadPCXSize(dir.path().string()).outcome, PCX_CANNOT_OPEN);
}

TEST(ReadPCXSize, UnreadableFileCannotOpen)
{
#ifdef _WIN32
    GTEST_SKIP() << "chmod cannot take the read right from a file's owner on Windows";
#else
    // Root can read a file whatever its mode, so the chmod below would prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    TempDir dir;
    const std::string path = dir / "locked.pcx";
    WriteBytes(path, Header(0, 0, 255, 255));
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    EXPECT_EQ(ReadPCXSize(path).outcome, PCX_CANNOT_OPEN);
#endif
}

TEST(ReadPCXSize, MessagesAsShown)
{
    EXPECT_STREQ(kPCXCannotOpenText, "Unable to open file for reading.");
    EXPECT_STREQ(kPCXNotPCXText, "The file does not appear to be a vaild PCX file format.");
    EXPECT_STREQ(kPCXErrorCaption, "PCX Error");
}

} // namespace
