// Binary FBX: a magic, a version word, then node records that name their own
// end as an offset from the file's start. Every length is checked against
// the bytes its record has left before anything is read or allocated.
#include "import/FbxDocumentReaders.h"

#include "base/Text.h"

#include <zlib.h>

#include <bit>
#include <cstring>
#include <limits>

namespace {

// The literal holds zero bytes, so a string function would stop after the 20 visible characters.
// The 23 bytes of kMagicSize take in the last three and leave out the terminator that the compiler
// adds.
constexpr char kMagic[] = "Kaydara FBX Binary  \0\x1a\0";
constexpr std::size_t kMagicSize = 23;
constexpr std::size_t kHeaderSize = kMagicSize + 4;
// zlib's deflate gives at most about 1032 bytes for each byte it is handed.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// Allowed on top of the ratio: 10 stored bytes may claim up to 10 * 1032 + 1024 = 11344.
constexpr std::uint64_t kInflateSlack = 1024;

// Goes from the last byte to the first, so the bytes 10 01 (hex) give 0x0110, or 272, whatever the
// host's byte order or the data's alignment. A count above 8 would shift the upper bytes out.
std::uint64_t LoadLittle(const unsigned char* at, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t k = count; k-- > 0;)
        value = (value << 8) | at[k];
    return value;
}

// A name from the file in a one-line message: control bytes become "?".
std::string Named(std::string_view name)
{
    std::string shown(name.substr(0, 64));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return Quoted(shown);
}

std::string At(std::size_t offset)
{
    return " at byte " + std::to_string(offset);
}

// Walks the records recursively: ReadChildren calls ReadNode, which reads the properties and then
// calls ReadChildren for what is left of the record. Positions are offsets into bytes_, which is
// borrowed, and each comes with a limit. At every step the position is no greater than its limit;
// the unsigned subtractions limit - at depend on that. inflated_ is scratch space reused from one
// compressed array to the next.
class BinaryReader {
public:
    BinaryReader(const unsigned char* bytes, std::size_t size, bool wide, std::string& reason)
        : bytes_(bytes), size_(size), width_(wide ? 8 : 4), reason_(reason)
    {
    }

    // Needs a size of at least kHeaderSize, which ReadBinaryFbx checks. Only the top level insists
    // on the null record, as nothing else shows that the file is whole; bytes after that record
    // are not read.
    bool ReadTopLevel(FbxNode& root)
    {
        std::size_t at = kHeaderSize;
        bool ended = false;
        if (!ReadChildren(at, size_, 0, root, ended))
            return false;
        return ended || Fail("the FBX file is cut short: its last record is missing" + At(at));
    }

private:
    const unsigned char* bytes_;
    std::size_t size_;
    std::size_t width_; // of the three numbers that open a record
    std::string& reason_;
    std::vector<unsigned char> inflated_;

    bool Fail(std::string text)
    {
        reason_ = std::move(text);
        return false;
    }

    // Three numbers and the byte for the name's length: 13 bytes when narrow, 25 when wide.
    std::size_t RecordHeaderSize() const { return 3 * width_ + 1; }

    // Children up to limit or up to the null record, which sets ended.
    bool ReadChildren(std::size_t& at, std::size_t limit, int depth, FbxNode& parent, bool& ended)
    {
        if (depth > kFbxMaxDepth)
            return Fail("the FBX nodes nest deeper than " + std::to_string(kFbxMaxDepth) + " levels" + At(at));
        while (at < limit) {
            bool isNull = false;
            FbxNode child;
            if (!ReadNode(at, limit, depth, child, isNull))
                return false;
            // The null record ends the list even before limit. ReadNode moves on to the record's
            // stated end anyway, so nothing between is read.
            if (isNull) {
                ended = true;
                return true;
            }
            parent.children.push_back(std::move(child));
        }
        return true;
    }

    // A record is its end offset, property count, property list length and name length, then the
    // name, the properties and the children. The checks run in that order, and each makes the
    // subtraction in the next one valid.
    bool ReadNode(std::size_t& at, std::size_t limit, int depth, FbxNode& node, bool& isNull)
    {
        const std::size_t start = at;
        if (limit - start < RecordHeaderSize())
            return Fail("an FBX node record is cut short" + At(start));
        const std::uint64_t end = LoadLittle(bytes_ + start, width_);
        const std::uint64_t count = LoadLittle(bytes_ + start + width_, width_);
        const std::uint64_t listLength = LoadLittle(bytes_ + start + 2 * width_, width_);
        const std::size_t nameLength = bytes_[start + 3 * width_];
        // This must come before the test of end against start, which would reject the null
        // record's end of 0.
        if (end == 0 && count == 0 && listLength == 0 && nameLength == 0) {
            at = start + RecordHeaderSize();
            isNull = true;
            return true;
        }
        // An end beyond start also means that each record moves the reading forward.
        if (end <= start)
            return Fail("an FBX node ends before its start" + At(start));
        // Compared in 64 bits; once end is within limit, the casts to size_t below lose nothing.
        if (end > limit)
            return Fail("an FBX node ends past its parent or the file" + At(start));
        // Ensures that the cursor after the name is at most end, so end - cursor cannot wrap.
        if (end - start < RecordHeaderSize() + nameLength)
            return Fail("an FBX node's name runs past its end" + At(start));
        std::size_t cursor = start + RecordHeaderSize();
        node.name.assign(reinterpret_cast<const char*>(bytes_ + cursor), nameLength);
        cursor += nameLength;
        if (listLength > end - cursor)
            return Fail("the properties of FBX node " + Named(node.name) + " run past its end" + At(start));
        const std::size_t listEnd = cursor + static_cast<std::size_t>(listLength);
        if (!ReadProperties(cursor, listEnd, count, node))
            return false;
        // Not looked at afterwards: a nested list may close with a null record or simply at the
        // record's end.
        bool ended = false;
        if (!ReadChildren(cursor, static_cast<std::size_t>(end), depth + 1, node, ended))
            return false;
        // Reading resumes at the end the record states, not where its children stopped.
        at = static_cast<std::size_t>(end);
        return true;
    }

    bool ReadProperties(std::size_t& at, std::size_t listEnd, std::uint64_t count, FbxNode& node)
    {
        // Each property takes two bytes at least.
        if (count > (listEnd - at) / 2)
            return Fail("FBX node " + Named(node.name) + " claims more properties than its list holds" + At(at));
        // The count is at most half the list's bytes by now, so a list of 10 bytes makes 5
        // properties at most.
        node.properties.resize(static_cast<std::size_t>(count));
        for (FbxProperty& property : node.properties)
            if (!ReadProperty(at, listEnd, property))
                return false;
        // ReadProperty cannot pass listEnd, so a difference means bytes left over after the last
        // property.
        if (at != listEnd)
            return Fail("the property list of FBX node " + Named(node.name) + " has another length than it says" +
                        At(at));
        return true;
    }

    // Hands out a pointer into the file's bytes without copying. Comparing count with what is left
    // avoids the sum at + count, which could overflow.
    bool Take(std::size_t& at, std::size_t limit, std::size_t count, const unsigned char*& data)
    {
        if (limit - at < count)
            return Fail("an FBX property runs past its node's list" + At(at));
        data = bytes_ + at;
        at += count;
        return true;
    }

    // The value is zero-extended; callers with a signed or floating type must narrow it to its
    // width first.
    bool ReadScalar(std::size_t& at, std::size_t limit, std::size_t width, std::uint64_t& value)
    {
        const unsigned char* data = nullptr;
        if (!Take(at, limit, width, data))
            return false;
        value = LoadLittle(data, width);
        return true;
    }

    bool ReadProperty(std::size_t& at, std::size_t limit, FbxProperty& property)
    {
        const std::size_t start = at;
        const unsigned char* type = nullptr;
        if (!Take(at, limit, 1, type))
            return false;
        std::uint64_t value = 0;
        switch (*type) {
        case 'C':
        case 'Z': // one byte, as 7.7 writes a "UByte" property
            property.kind = FbxProperty::FBX_INTEGER;
            if (!ReadScalar(at, limit, 1, value))
                return false;
            // Kept unsigned, so a byte of FF gives 255.
            property.integer = static_cast<std::int64_t>(value);
            return true;
        case 'Y':
            property.kind = FbxProperty::FBX_INTEGER;
            if (!ReadScalar(at, limit, 2, value))
                return false;
            // The cast to 16 bits brings the sign back: FE FF loads as 65534 and becomes -2. Case
            // 'I' does the same in 32 bits.
            property.integer = static_cast<std::int16_t>(value);
            return true;
        case 'I':
            property.kind = FbxProperty::FBX_INTEGER;
            if (!ReadScalar(at, limit, 4, value))
                return false;
            property.integer = static_cast<std::int32_t>(value);
            return true;
        case 'L':
            property.kind = FbxProperty::FBX_INTEGER;
            if (!ReadScalar(at, limit, 8, value))
                return false;
            property.integer = static_cast<std::int64_t>(value);
            return true;
        case 'F':
            property.kind = FbxProperty::FBX_REAL;
            if (!ReadScalar(at, limit, 4, value))
                return false;
            // The four bytes are the float's bit pattern, so they are reinterpreted, not
            // converted, and then widened to double.
            property.real = std::bit_cast<float>(static_cast<std::uint32_t>(value));
            return true;
        case 'D':
            property.kind = FbxProperty::FBX_REAL;
            if (!ReadScalar(at, limit, 8, value))
                return false;
            property.real = std::bit_cast<double>(value);
            return true;
        case 'S':
        case 'R':
            property.kind = *type == 'S' ? FbxProperty::FBX_TEXT : FbxProperty::FBX_BYTES;
            return ReadText(at, limit, property.text);
        case 'b':
        case 'i':
        case 'l':
        case 'f':
        case 'd':
            return ReadArray(at, limit, static_cast<char>(*type), property);
        default:
            // An unsigned char prints as its number here, so an 'x' is shown as 120. The offset is
            // that of the type byte, which at has already passed.
            return Fail("an FBX property has the unknown type " + std::to_string(*type) + At(start));
        }
    }

    // A four-byte length comes before the bytes. They are copied by that length, so zeros inside
    // are kept.
    bool ReadText(std::size_t& at, std::size_t limit, std::string& text)
    {
        std::uint64_t length = 0;
        if (!ReadScalar(at, limit, 4, length))
            return false;
        const unsigned char* data = nullptr;
        if (!Take(at, limit, static_cast<std::size_t>(length), data))
            return false;
        text.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
        return true;
    }

    static std::size_t ElementSize(char type)
    {
        switch (type) {
        case 'b':
            return 1;
        case 'i':
        case 'f':
            return 4;
        // Holds for 'l' and 'd', the only other types that ReadProperty passes on.
        default:
            return 8;
        }
    }

    // The count, the encoding and the stored length come first, 32 bits each. The stored bytes are
    // taken before the encoding is looked at, so at lands behind the array in either case.
    bool ReadArray(std::size_t& at, std::size_t limit, char type, FbxProperty& property)
    {
        const std::size_t start = at;
        std::uint64_t count = 0;
        std::uint64_t encoding = 0;
        std::uint64_t stored = 0;
        if (!ReadScalar(at, limit, 4, count) || !ReadScalar(at, limit, 4, encoding) ||
            !ReadScalar(at, limit, 4, stored))
            return false;
        const unsigned char* data = nullptr;
        if (!Take(at, limit, static_cast<std::size_t>(stored), data))
            return false;
        const std::size_t elementSize = ElementSize(type);
        // Cannot overflow: a count below 2^32 times 8 at most stays below 2^35.
        const std::uint64_t expected = count * elementSize;
        if (encoding == 0) {
            // Surplus bytes in a plain array are accepted and passed over; only a shortage fails.
            if (expected > stored)
                return Fail("an FBX array holds fewer bytes than its count asks" + At(start));
        } else if (encoding == 1) {
            if (!Inflate(data, static_cast<std::size_t>(stored), expected, start))
                return false;
            // Valid until the next Inflate resizes the buffer; Decode copies the values out at
            // once.
            data = inflated_.data();
        } else {
            return Fail("an FBX array has the unknown encoding " + std::to_string(encoding) + At(start));
        }
        Decode(data, static_cast<std::size_t>(count), type, property);
        return true;
    }

    // The claimed size is judged against the stored bytes before the buffer grows. The two other
    // limits matter where uLong or size_t has 32 bits.
    bool Inflate(const unsigned char* data, std::size_t stored, std::uint64_t expected, std::size_t start)
    {
        if (expected > stored * kMaxInflateRatio + kInflateSlack || expected > std::numeric_limits<uLong>::max() ||
            expected > std::numeric_limits<std::size_t>::max())
            return Fail("a compressed FBX array claims more values than its bytes can hold" + At(start));
        inflated_.resize(static_cast<std::size_t>(expected));
        // zlib writes nothing into a null buffer of length zero.
        unsigned char spare = 0;
        // Goes in as the buffer's size and comes back as the number of bytes written.
        uLongf produced = static_cast<uLongf>(expected);
        const int status = uncompress(expected == 0 ? &spare : inflated_.data(), &produced, data,
                                      static_cast<uLong>(stored));
        // Both tests are needed: a stream that ends early still returns Z_OK but with fewer bytes,
        // while one that is too long for the buffer returns an error.
        if (status != Z_OK || produced != expected)
            return Fail("a compressed FBX array does not inflate to its size" + At(start));
        return true;
    }

    // Expects count * ElementSize(type) bytes at data, which ReadArray has made sure of. With a
    // count of 0 the loops do not run, so data is not read.
    static void Decode(const unsigned char* data, std::size_t count, char type, FbxProperty& property)
    {
        const std::size_t size = ElementSize(type);
        if (type == 'f' || type == 'd') {
            property.kind = FbxProperty::FBX_REALS;
            property.reals.resize(count);
            for (std::size_t k = 0; k < count; ++k) {
                const std::uint64_t bits = LoadLittle(data + k * size, size);
                property.reals[k] = type == 'f' ? static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bits)))
                                                : std::bit_cast<double>(bits);
            }
            return;
        }
        property.kind = FbxProperty::FBX_INTEGERS;
        property.integers.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint64_t bits = LoadLittle(data + k * size, size);
            // Only 'i' needs its sign restored: FF FF FF FF must give -1, not 4294967295. The
            // bytes of 'b' stay 0 to 255, and 'l' already fills all 64 bits.
            property.integers[k] = type == 'b'   ? static_cast<std::int64_t>(bits)
                                   : type == 'i' ? static_cast<std::int64_t>(static_cast<std::int32_t>(bits))
                                                 : static_cast<std::int64_t>(bits);
        }
    }
};

} // namespace

// The size is tested first so that memcmp stays within the bytes.
bool IsBinaryFbx(const unsigned char* bytes, std::size_t size)
{
    return size >= kMagicSize && std::memcmp(bytes, kMagic, kMagicSize) == 0;
}

// Does not look at the magic itself, so IsBinaryFbx should have held. Unlike in ReadAsciiFbx,
// binary and version are set before the nodes are read and so stay set when that fails.
bool ReadBinaryFbx(const unsigned char* bytes, std::size_t size, FbxDocument& document, std::string& reason)
{
    if (size < kHeaderSize) {
        reason = "the FBX file is cut short in its header";
        return false;
    }
    const std::uint64_t version = LoadLittle(bytes + kMagicSize, 4);
    document.binary = true;
    // The mask clears the top bit, so the version is never negative as an int.
    document.version = static_cast<int>(version & 0x7FFFFFFF);
    // From 7500 on, the three numbers that open a record have 8 bytes each; a 7400 file has 4. The
    // wrong width would misread every record from the first.
    BinaryReader reader(bytes, size, version >= 7500, reason);
    return reader.ReadTopLevel(document.root);
}
