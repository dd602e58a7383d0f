/*
 * Finds an image's format and dimensions from its first bytes, without decoding pixels.
 * ReadImageSize opens the path and passes the stream and the extension to ReadImageSizeFrom, which
 * picks a reader by the leading bytes; the extension matters only where TGA and PCX could be
 * confused. Each reader expects the source at its start, so it is rewound after the signature
 * check and again before a second try.
 */
#include "textures/ReadImageSize.h"

#include "base/PathNames.h"
#include "base/Utf8Path.h"
#include "textures/ReadPCXSize.h"
#include "textures/StbInfo.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr std::size_t kPCXHeader = 128;
constexpr std::size_t kDDSHeader = 4 + 124;

bool Starts(const unsigned char* head, std::size_t got, const char* magic, std::size_t length)
{
    // The length is tested first, so a file shorter than the signature can't match on the unread
    // rest of the buffer.
    return got >= length && std::memcmp(head, magic, length) == 0;
}

std::uint32_t Dword(const unsigned char* bytes, std::size_t offset)
{
    // Little-endian. Each byte is widened before its shift, so a top byte of 0x80 or more doesn't
    // run into an int's sign bit.
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

ImageSize Read(ImageFormat format, int width, int height)
{
    return ImageSize{IMAGE_SIZE_READ, format, width, height};
}

ImageSize NotImage()
{
    return ImageSize{IMAGE_SIZE_NOT_IMAGE, ImageFormat::None, 0, 0};
}

// "DDS ", then a header that says it is 124 bytes long; height before width.
ImageSize ReadDDS(HeaderSource& source)
{
    unsigned char header[kDDSHeader];
    if (source.Read(header, kDDSHeader) != kDDSHeader || Dword(header, 4) != 124)
        return NotImage();
    const std::uint32_t height = Dword(header, 12);
    const std::uint32_t width = Dword(header, 16);
    // The fields are unsigned 32-bit but ImageSize takes int, so larger values are refused before
    // the casts.
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX)
        return NotImage();
    return Read(ImageFormat::DDS, static_cast<int>(width), static_cast<int>(height));
}

bool ReadByte(HeaderSource& source, unsigned char& byte)
{
    return source.Read(&byte, 1) == 1;
}

bool IsFrameMarker(unsigned char marker)
{
    // C4, C8 and CC lie in the frame range but don't start a frame: they are Huffman tables, a
    // reserved code and arithmetic coding conditions.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The segments up to the first frame header, skipped by their lengths: the
// tables before it are never read (stb_image's own JPEG reader builds them
// and writes past its Huffman table on some damaged files).
ImageSize ReadJpeg(HeaderSource& source)
{
    unsigned char bytes[5];
    // Steps over the start marker, which the caller has already matched.
    if (source.Read(bytes, 2) != 2)
        return NotImage();
    // Each pass reads at least two bytes, so the read budget ends the loop even on a file of
    // endless tiny segments.
    for (;;) {
        unsigned char marker = 0;
        if (!ReadByte(source, marker) || marker != 0xFF)
            return NotImage();
        // Any number of FF fill bytes may stand before the marker's code.
        while (marker == 0xFF)
            if (!ReadByte(source, marker))
                return NotImage();
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // no length follows
        if (marker == 0xD9 || marker == 0xDA || source.Read(bytes, 2) != 2)
            return NotImage(); // the image ends or its data begins before any frame
        const int length = bytes[0] << 8 | bytes[1];
        if (length < 2)
            return NotImage();
        if (IsFrameMarker(marker)) {
            // The length counts its own two bytes, then one of precision and two each of height
            // and width: 7 at least. Bytes 01 E0 02 80 after the precision give height 480 and
            // width 640.
            if (length < 7 || source.Read(bytes, 5) != 5)
                return NotImage();
            const int height = bytes[1] << 8 | bytes[2];
            const int width = bytes[3] << 8 | bytes[4];
            if (width == 0 || height == 0)
                return NotImage();
            return Read(ImageFormat::JPEG, width, height);
        }
        // The two length bytes are already read: a length of 16 leaves 14 to skip. The check for
        // at least 2 above keeps this from moving backwards.
        source.Skip(length - 2);
    }
}

ImageSize ReadPCX(HeaderSource& source)
{
    unsigned char header[kPCXHeader];
    const std::size_t got = source.Read(header, kPCXHeader);
    // Gets the count really read, so a file shorter than 128 bytes is judged there and not refused
    // here.
    const PCXSize size = ReadPCXSizeFromHeader(header, got);
    if (size.outcome != PCX_READ)
        return NotImage();
    return Read(ImageFormat::PCX, size.width, size.height);
}

ImageSize ReadStb(bool (*reader)(HeaderSource&, int&, int&), ImageFormat format, HeaderSource& source)
{
    int width = 0;
    int height = 0;
    if (!reader(source, width, height))
        return NotImage();
    return Read(format, width, height);
}

// A negative height is a bitmap stored top-down; stb leaves its sign.
ImageSize ReadBmp(HeaderSource& source)
{
    ImageSize size = ReadStb(StbBmpSize, ImageFormat::BMP, source);
    // -480 becomes 480. INT32_MIN has no positive counterpart in an int, so it becomes 0 instead
    // of overflowing.
    if (size.outcome == IMAGE_SIZE_READ && size.height < 0)
        size.height = size.height == INT32_MIN ? 0 : -size.height;
    return size;
}

bool IsTgaExtension(std::string_view extension)
{
    // Setting bit 0x20 folds ASCII capitals to small letters, so ".TGA" and ".tga" both match. The
    // dot is part of the extension.
    return extension.size() == 4 && extension[0] == '.' && (extension[1] | 0x20) == 't' &&
           (extension[2] | 0x20) == 'g' && (extension[3] | 0x20) == 'a';
}

} // namespace

ImageSize ReadImageSizeFrom(HeaderSource& source, std::string_view extension)
{
    unsigned char head[8] = {};
    // These bytes count against the read budget, and the rewind doesn't refund them.
    const std::size_t got = source.Read(head, sizeof head);
    source.Rewind();
    if (Starts(head, got, "\x89PNG\r\n\x1A\n", 8))
        return ReadStb(StbPngSize, ImageFormat::PNG, source);
    if (Starts(head, got, "\xFF\xD8\xFF", 3))
        return ReadJpeg(source);
    if (Starts(head, got, "BM", 2))
        return ReadBmp(source);
    if (Starts(head, got, "DDS ", 4))
        return ReadDDS(source);
    // TGA has no mark of its own; a .tga file is tried as one first.
    const bool pcxMark = got > 0 && head[0] == 10;
    // A first byte of 10 can also begin a TGA, so it settles for PCX only when the name doesn't
    // say .tga.
    if (pcxMark && !IsTgaExtension(extension))
        return ReadPCX(source);
    const ImageSize tga = ReadStb(StbTgaSize, ImageFormat::TGA, source);
    // Without the PCX mark TGA is the last candidate, so its result stands even when it is a
    // refusal.
    if (tga.outcome == IMAGE_SIZE_READ || !pcxMark)
        return tga;
    source.Rewind();
    return ReadPCX(source);
}

ImageSize ReadImageSize(const std::string& path)
{
    std::error_code ec;
    // On Linux fopen can open a directory for reading, so it is turned away first. The error code
    // overload keeps a bad path from throwing.
    if (std::filesystem::is_directory(FileSystemPath(path), ec))
        return ImageSize{};
    std::FILE* file = OpenFileUtf8(path, "rb");
    if (!file)
        return ImageSize{};
    // Owns the file from here and closes it on return.
    FileHeaderSource source(file);
    const std::string_view name = std::string_view(path).substr(NameStartOf(path, SeparatorRule::kAnySlash));
    // Searched in the name alone, so "a.b/picture" has no extension rather than ".b/picture".
    const std::size_t dot = name.rfind('.');
    const std::string_view extension = dot != std::string_view::npos ? name.substr(dot) : std::string_view();
    return ReadImageSizeFrom(source, extension);
}

const char* FormatName(ImageFormat format)
{
    // No default case: None and values outside the enumeration both end at "none".
    switch (format) {
    case ImageFormat::PCX:
        return "PCX";
    case ImageFormat::BMP:
        return "BMP";
    case ImageFormat::TGA:
        return "TGA";
    case ImageFormat::PNG:
        return "PNG";
    case ImageFormat::JPEG:
        return "JPEG";
    case ImageFormat::DDS:
        return "DDS";
    case ImageFormat::None:
        break;
    }
    return "none";
}
