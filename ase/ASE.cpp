#include "ase/ASE.h"

#include "ase/FileNameOf.h"
#include "ase/FileText.h"
#include "ase/ParseSupport.h"
#include "ase/TokenReader.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

namespace {

constexpr std::string_view kHeader = "*3DSMAX_ASCIIEXPORT";

// What the text is, when its first word is not the header.
std::string NotAseReason(std::string_view text)
{
    auto starts = [&](std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; };
    constexpr std::string_view kSave = "; save it as ANSI or UTF-8";
    if (starts(std::string_view("\xFF\xFE\0\0", 4)) || starts(std::string_view("\0\0\xFE\xFF", 4)))
        return "the file is UTF-32 text" + std::string(kSave);
    if (starts("\xFF\xFE") || starts("\xFE\xFF"))
        return "the file is UTF-16 text" + std::string(kSave);
    if (starts("\xEF\xBB\xBF"))
        return "the file begins with a UTF-8 byte-order mark; save it as UTF-8 without one, or as ANSI";
    // Without a mark: NUL bytes at every second or fourth place of the start.
    const std::size_t n = std::min<std::size_t>(text.size(), 64) / 4 * 4;
    std::size_t zeros[4] = {};
    for (std::size_t i = 0; i < n; ++i)
        zeros[i % 4] += text[i] == '\0' ? 1 : 0;
    const std::size_t rows = n / 4;
    if (rows > 0 && ((zeros[1] == rows && zeros[2] == rows && zeros[3] == rows) ||
                     (zeros[0] == rows && zeros[1] == rows && zeros[2] == rows)))
        return "the file is UTF-32 text" + std::string(kSave);
    if (rows > 0 && ((zeros[1] == rows && zeros[3] == rows) || (zeros[0] == rows && zeros[2] == rows)))
        return "the file is UTF-16 text" + std::string(kSave);
    std::size_t p = 0;
    while (p < text.size() && IsAseSpace(text[p]))
        ++p;
    if (p == text.size())
        return text.empty() ? "the file is empty" : "the file holds only white space";
    std::size_t e = p;
    while (e < text.size() && !IsAseSpace(text[e]) && e - p < 32)
        ++e;
    std::string word(text.substr(p, e - p));
    for (char& c : word)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            c = '?';
    std::string reason = "its first word is \"" + word + "\", not " + std::string(kHeader);
    bool sameLetters = word.size() == kHeader.size();
    for (std::size_t i = 0; sameLetters && i < word.size(); ++i)
        sameLetters = (word[i] & ~0x20) == (kHeader[i] & ~0x20);
    if (sameLetters)
        reason += " (it must be upper case)";
    return reason;
}

std::string ObjectLabel(const std::string& name, int number)
{
    if (name.empty())
        return "unnamed object " + std::to_string(number);
    return "object \"" + name + "\"";
}

// The reason line of a refusal from what the reader noted.
ASE::STOP DescribeStop(const TokenReader& in, int result, const std::string& owner)
{
    ASE::STOP stop;
    const TokenReader::Stop& note = in.LastStop();
    if (result == ASE::NOT_ASE_FILE && !note.noted) {
        stop.reason = "not an ASE text: " + NotAseReason(in.Text());
        return stop;
    }
    if (!note.noted) {
        stop.reason = "ran out of memory while reading";
        if (!owner.empty())
            stop.reason += " " + owner;
        return stop;
    }
    if (note.subject.empty())
        stop.reason = owner + " " + note.problem;
    else
        stop.reason = note.subject + (owner.empty() ? "" : " of " + owner) + " " + note.problem;
    stop.line = in.LineOf(note.offset);
    return stop;
}

} // namespace

int ASE::CountFaces() const
{
    // Counts are never negative in a loaded scene, but the sum may still
    // exceed int; wrap as 32-bit arithmetic does rather than overflow.
    std::uint32_t total = 0;
    for (const GEOMOBJECT& object : objects)
        total += static_cast<std::uint32_t>(object.mesh.numFaces);
    return static_cast<int>(total);
}

int ASE::Load(const std::string& path)
{
    FileText text;
    errno = 0;
    try {
        if (!text.Open(path)) {
            const int error = errno;
            stop = {"cannot open: " + std::string(error != 0 ? std::strerror(error) : "the file cannot be read"), 0,
                    error};
            return RESULT_CANNOT_OPEN;
        }
    } catch (const std::exception&) {
        stop = {"cannot open: the file is too large to hold in memory", 0, 0};
        return RESULT_CANNOT_OPEN; // too large to hold: it cannot be read
    }
    name = FileNameOfPath(path);
    TokenReader in(text.View(), &text);
    return Parse(in);
}

int ASE::Parse(TokenReader& in)
{
    std::string owner; // whose record the reader's note is about
    int result = RESULT_SUCCESS;
    try {
        materials.clear();
        objects.clear();
        skipped.clear();
        skippedObjects = 0;
        background = COLOR{0, 0, 0};
        ambient = COLOR{0, 0, 0};
        std::string_view first;
        in.ReadWord(first);
        if (first != kHeader) {
            result = NOT_ASE_FILE;
        } else {
            // The second search goes on where the first left off.
            const TokenReader::Keyword stopWord = in.Intern("*MATERIAL_LIST");
            if (in.FindKeywordBefore(in.Intern("*SCENE_BACKGROUND_STATIC"), stopWord))
                ase_parse::ReadColor(in, background);
            if (in.FindKeywordBefore(in.Intern("*SCENE_AMBIENT_STATIC"), stopWord))
                ase_parse::ReadColor(in, ambient);
            result = ParseMaterialList(in);
            const TokenReader::Keyword geom = in.Intern("*GEOMOBJECT");
            for (int number = 1; result == RESULT_SUCCESS && in.FindKeyword(geom); ++number) {
                GEOMOBJECT object;
                if (ParseGeomObject(in, object)) {
                    objects.push_back(std::move(object));
                } else if (object.error == NO_FACES || object.error == NO_VERTICES) {
                    ++skippedObjects;
                    skipped.push_back({object.name, object.error});
                } else {
                    owner = ObjectLabel(object.name, number);
                    result = object.error;
                }
            }
        }
    } catch (const std::exception&) {
        result = RESULT_PARSE_FAILURE;
    }
    if (result != RESULT_SUCCESS) {
        try {
            stop = DescribeStop(in, result, owner);
        } catch (const std::exception&) {
            stop = STOP{};
        }
    }
    return result;
}
