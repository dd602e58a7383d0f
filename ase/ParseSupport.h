// Small pieces shared by the record parsers.
#pragma once

#include "ase/ASE.h"
#include "ase/KeywordIndex.h"
#include "ase/TokenReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ase_parse {

// What a lenient load learns while one object is read. Noting changes no
// reading; only readFaceLabels does.
struct LenientNotes {
    bool readFaceLabels = false; // AB: BC: CA: taken by their labels, 1 when absent
    std::size_t objectAt = 0;
    std::int64_t facesWithoutEdges = 0;
    std::size_t firstFaceWithoutEdgesAt = 0;
    std::size_t materialRefAt = static_cast<std::size_t>(-1); // npos: no *MATERIAL_REF
    std::int64_t badTextureFace = -1;                         // the first texture face past the texture vertices
    int badTextureVertex = 0;
    std::size_t badTextureFaceAt = 0;
};

// A structural failure of a record parse, carrying its result code; caught by
// the record parser that owns the code.
struct Failure {
    int code;
};

// Codes that tell a position are computed in 64 bits and wrapped to 32 as the
// file format's int would, so a huge count cannot overflow.
[[noreturn]] inline void Fail(std::int64_t code)
{
    throw Failure{static_cast<int>(static_cast<std::uint32_t>(code))};
}

// Notes why and where the parse stopped on the reader, then fails with code.
[[noreturn]] void FailAt(TokenReader& in, std::int64_t code, std::string subject, std::string problem,
                         std::size_t offset = static_cast<std::size_t>(-1));

// A keyword search that found nothing before stop: "has no *KEYWORD".
[[noreturn]] void FailMissing(TokenReader& in, std::int64_t code, std::string_view keyword);

// Record position of a list announced to hold count records could not be
// read: either no record keyword was left before the object's end (found
// false), or the record at numberAt holds another number.
[[noreturn]] void FailRecord(TokenReader& in, std::int64_t code, std::string_view what, std::int64_t position,
                             const TokenReader::Keyword& record, std::int64_t count, bool found, std::size_t numberAt);

// Reads into the fields in place: a value that fails keeps its old value.
inline void ReadVector(TokenReader& in, ASE::VECTOR3& v)
{
    in.ReadReal(v.x);
    in.ReadReal(v.y);
    in.ReadReal(v.z);
}

inline void ReadColor(TokenReader& in, ASE::COLOR& c)
{
    in.ReadReal(c.r);
    in.ReadReal(c.g);
    in.ReadReal(c.b);
}

// A record number that fails to read differs from every position.
inline bool ReadRecordNumber(TokenReader& in, std::int64_t position)
{
    int number = 0;
    return in.ReadInt(number) && number == position;
}

// Finds the next record and checks its number, failing with code as
// FailRecord says.
inline void NextRecord(TokenReader& in, const TokenReader::Keyword& record, const TokenReader::Keyword& stop,
                       std::int64_t position, std::int64_t code, std::string_view what, std::int64_t count)
{
    if (!in.FindKeywordBefore(record, stop))
        FailRecord(in, code, what, position, record, count, false, 0);
    const std::size_t numberAt = in.Position();
    if (!ReadRecordNumber(in, position))
        FailRecord(in, code, what, position, record, count, true, numberAt);
}

// Capacity for count records of perRecord elements each, but never for more
// records than the rest of the text holds keywords for.
template <class T>
void ReserveRecords(std::vector<T>& array, std::int64_t count, std::size_t perRecord, TokenReader& in,
                    const TokenReader::Keyword& keyword)
{
    if (count <= 0)
        return;
    const std::size_t records = std::min(static_cast<std::size_t>(count), in.CountAhead(keyword));
    array.reserve(records * perRecord);
}

} // namespace ase_parse
