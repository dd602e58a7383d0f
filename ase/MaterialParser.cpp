/*
 * Reads the material list of an ASE text into the materials array. ParseMaterialList takes the
 * announced count, checks each record's number and hands the reader to ParseMaterial, which fills
 * one MATERIAL from two tables pairing a keyword with a flag and a read function. All searches
 * share the reader's position, so a finished material must leave it before the next *MATERIAL for
 * the list to find that record. A missing or misnumbered record is noted on the reader and ends
 * the list.
 */
#include "ase/ASE.h"
#include "ase/FileNameOf.h"
#include "ase/ParseSupport.h"
#include "ase/TokenReader.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

using ase_parse::ReadColor;
using ase_parse::ReserveRecords;

namespace {

// The lambdas in the tables capture nothing, so they convert to this plain function pointer; it is
// called with the reader standing just behind the keyword.
struct Field {
    std::string_view keyword;
    std::uint32_t flag;
    void (*read)(TokenReader&, ASE::MATERIAL&);
};

// Every read goes straight into the field: a value that fails keeps the default.
const Field kMaterialFields[] = {
    {"*MATERIAL_NAME", ASE::MAT_NAME, [](TokenReader& in, ASE::MATERIAL& m) { in.ReadQuoted(m.name); }},
    {"*MATERIAL_AMBIENT", ASE::MAT_AMBIENT, [](TokenReader& in, ASE::MATERIAL& m) { ReadColor(in, m.ambient); }},
    {"*MATERIAL_DIFFUSE", ASE::MAT_DIFFUSE, [](TokenReader& in, ASE::MATERIAL& m) { ReadColor(in, m.diffuse); }},
    {"*MATERIAL_SPECULAR", ASE::MAT_SPECULAR, [](TokenReader& in, ASE::MATERIAL& m) { ReadColor(in, m.specular); }},
    {"*MATERIAL_SHINE", ASE::MAT_SHINE, [](TokenReader& in, ASE::MATERIAL& m) { in.ReadReal(m.shine); }},
    {"*MATERIAL_SHINESTRENGTH", ASE::MAT_SHINESTRENGTH,
     [](TokenReader& in, ASE::MATERIAL& m) { in.ReadReal(m.shineStrength); }},
    {"*MATERIAL_TRANSPARENCY", ASE::MAT_TRANSPARENCY,
     [](TokenReader& in, ASE::MATERIAL& m) { in.ReadReal(m.transparency); }},
    {"*MATERIAL_WIRESIZE", ASE::MAT_WIRESIZE, [](TokenReader& in, ASE::MATERIAL& m) { in.ReadReal(m.wireSize); }},
    {"*MATERIAL_SHADING", ASE::MAT_SHADING, [](TokenReader& in, ASE::MATERIAL& m) { in.ReadString(m.shading); }},
};

// Row order matters at the end: ReadMaterial does not set the reader back after the last row, so a
// row added behind *UVW_BLUR_OFFSET changes where the reader is left.
const Field kMapFields[] = {
    {"*MAP_NAME", ASE::MAT_MAP_NAME, [](TokenReader& in, ASE::MATERIAL& m) { in.ReadQuoted(m.mapName); }},
    {"*BITMAP", ASE::MAT_BITMAP,
     [](TokenReader& in, ASE::MATERIAL& m) {
         in.ReadQuoted(m.bitmap);
         m.bitmap = FileNameOf(m.bitmap);
     }},
    {"*MAP_AMOUNT", ASE::MAT_MAP_AMOUNT, [](TokenReader& in, ASE::MATERIAL& m) { in.ReadReal(m.mapAmount); }},
    {"*UVW_U_OFFSET", ASE::MAT_U_OFFSET, [](TokenReader& in, ASE::MATERIAL& m) { in.ReadReal(m.uOffset); }},
    {"*UVW_V_OFFSET", ASE::MAT_V_OFFSET, [](TokenReader& in, ASE::MATERIAL& m) { in.ReadReal(m.vOffset); }},
    {"*UVW_U_TILING", ASE::MAT_U_TILING, [](TokenReader& in, ASE::MATERIAL& m) { in.ReadReal(m.uTiling); }},
    {"*UVW_V_TILING", ASE::MAT_V_TILING, [](TokenReader& in, ASE::MATERIAL& m) { in.ReadReal(m.vTiling); }},
    {"*UVW_ANGLE", ASE::MAT_UVW_ANGLE, [](TokenReader& in, ASE::MATERIAL& m) { in.ReadReal(m.uvwAngle); }},
    {"*UVW_BLUR", ASE::MAT_UVW_BLUR, [](TokenReader& in, ASE::MATERIAL& m) { in.ReadReal(m.uvwBlur); }},
    {"*UVW_BLUR_OFFSET", ASE::MAT_UVW_BLUR_OFFSET,
     [](TokenReader& in, ASE::MATERIAL& m) { in.ReadReal(m.uvwBlurOffset); }},
};

// Each keyword is taken from its first occurrence between the current position
// and the next "*MATERIAL", then the position goes back to the material's start
// (unless a value failed, which leaves the reader failed and the set-back
// ignored). Sub-materials and other maps therefore lend their keywords to the
// material wherever it has none of its own earlier.
void ReadMaterial(TokenReader& in, ASE::MATERIAL& m)
{
    const TokenReader::Mark start = in.GetMark();
    const TokenReader::Keyword stop = in.Intern("*MATERIAL");
    for (const Field& field : kMaterialFields) {
        if (in.FindKeywordBefore(in.Intern(field.keyword), stop)) {
            field.read(in, m);
            in.SetMark(start);
            // Set even when the value could not be read: the flag tells that the keyword was
            // present, while the field may still hold its default.
            m.flags |= field.flag;
        }
    }
    // The map keywords are looked for behind "*MAP_DIFFUSE" until one is found.
    if (!in.FindKeywordBefore(in.Intern("*MAP_DIFFUSE"), stop))
        return;
    m.flags |= ASE::MAT_MAP_DIFFUSE;
    for (const Field& field : kMapFields) {
        if (in.FindKeywordBefore(in.Intern(field.keyword), stop)) {
            field.read(in, m);
            if (&field != &std::end(kMapFields)[-1])
                in.SetMark(start);
            m.flags |= field.flag;
        }
    }
}

} // namespace

bool ASE::ParseMaterial(TokenReader& in, MATERIAL& material)
{
    // ReadMaterial only adds bits, so flags from an earlier use would otherwise survive.
    material.flags = 0;
    material.error = 0;
    try {
        ReadMaterial(in, material);
        return true;
    } catch (const std::exception&) {
        // Fields read before the exception keep their values, but ParseMaterialList returns this
        // code without appending the material.
        material.error = RESULT_FAILURE;
        return false;
    }
}

int ASE::ParseMaterialList(TokenReader& in)
{
    // Stays 0 when either keyword is absent, so the loop is skipped and the result is 0, not an
    // error.
    int count = 0;
    std::size_t countAt = 0;
    if (in.FindKeyword("*MATERIAL_LIST") && in.FindKeyword("*MATERIAL_COUNT")) {
        countAt = in.Position();
        in.ReadInt(count);
    }
    const TokenReader::Keyword record = in.Intern("*MATERIAL");
    // A count of 1000000 with three *MATERIAL records ahead reserves room for three, so the
    // announced number alone cannot exhaust memory.
    ReserveRecords(materials, count, 1, in, record);
    for (int i = 0; i < count; ++i) {
        if (!in.FindKeyword(record)) {
            in.NoteStop("material " + std::to_string(i),
                        "has no *MATERIAL record (*MATERIAL_COUNT says " + std::to_string(count) + ")", countAt);
            return NOT_ASE_FILE;
        }
        // Taken before the number is read, so that the note points at the number and not behind
        // it.
        const std::size_t numberAt = in.Position();
        // With records numbered 0 and 2, i = 1 reads 2 and the list stops, reporting material 1 as
        // missing; material 0 stays in materials.
        if (!ase_parse::ReadRecordNumber(in, i)) {
            in.NoteStop("material " + std::to_string(i),
                        "is missing: the *MATERIAL record in its place is not numbered " + std::to_string(i) +
                            "; materials must be numbered 0, 1, 2 ... in order",
                        numberAt);
            return NOT_ASE_FILE;
        }
        MATERIAL material;
        if (!ParseMaterial(in, material))
            return material.error;
        materials.push_back(std::move(material));
    }
    // Records past the announced count are not read: a count of 2 leaves a third one alone.
    return 0;
}
