/*
 * Turns ASE text into materials and objects, or into a result code with a message for the user.
 * Load opens the file and goes on to Parse or ParseLenient; both end in ParseWith, which clears
 * the previous scene, checks the header and then reads colours, materials and objects with one
 * reader moving forward. A null LenientNotes pointer means the faithful rules throughout.
 * Accommodations carry text offsets in their line field until OffsetsToLines runs at the end of
 * ParseWith, and a refusal is described from the note the reader kept.
 */
#include "ase/ASE.h"

#include "ase/AseHeader.h"
#include "ase/FileNameOf.h"
#include "ase/FileText.h"
#include "ase/ObjectThreads.h"
#include "ase/ObjectsAhead.h"
#include "ase/ParseSupport.h"
#include "ase/TokenReader.h"
#include "ase/UnicodeText.h"
#include "base/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

namespace {

// What the text is, when its first word is not the header.
std::string NotAseReason(std::string_view text)
{
    auto starts = [&](std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; };
    constexpr std::string_view kSave = "; save it as ANSI or UTF-8";
    // The UTF-32 marks come first because FF FE 00 00 also begins with the UTF-16 mark FF FE. The
    // explicit length 4 keeps the NUL bytes, at which a plain literal would end.
    if (starts(std::string_view("\xFF\xFE\0\0", 4)) || starts(std::string_view("\0\0\xFE\xFF", 4)))
        return "the file is UTF-32 text" + std::string(kSave);
    if (starts("\xFF\xFE") || starts("\xFE\xFF"))
        return "the file is UTF-16 text" + std::string(kSave) + ", or convert it with --lenient";
    if (starts("\xEF\xBB\xBF"))
        return "the file begins with a UTF-8 byte-order mark; save it as UTF-8 without one, or as ANSI, or "
               "convert it with --lenient";
    // Without a mark: NUL bytes at every second or fourth place of the start.
    const std::size_t n = std::min<std::size_t>(text.size(), 64) / 4 * 4;
    // Counts the NUL bytes by their place within each group of four. "*3DS" as little-endian
    // UTF-16 is 2A 00 33 00 44 00 53 00: two rows with counts 0, 2, 0, 2, so UTF-16. A text under
    // four bytes has no rows and skips both tests.
    std::size_t zeros[4] = {};
    for (std::size_t i = 0; i < n; ++i)
        zeros[i % 4] += text[i] == '\0' ? 1u : 0u;
    const std::size_t rows = n / 4;
    // Must precede the UTF-16 test: three full columns of zeros always include the two that test
    // looks for.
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
    // At most 32 characters are quoted, so a long run without white space cannot swell the
    // message.
    while (e < text.size() && !IsAseSpace(text[e]) && e - p < 32)
        ++e;
    std::string word(text.substr(p, e - p));
    for (char& c : word)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            c = '?';
    std::string reason = "its first word is \"" + word + "\", not " + std::string(kAseHeader);
    bool sameLetters = word.size() == kAseHeader.size();
    // Clearing bit 0x20 makes 'a' (0x61) equal 'A' (0x41). Control bytes are already '?' here, so
    // none of them can pass for the '*', '3' or '_' of the header, which lose the same bit.
    for (std::size_t i = 0; sameLetters && i < word.size(); ++i)
        sameLetters = (word[i] & ~0x20) == (kAseHeader[i] & ~0x20);
    if (sameLetters)
        reason += " (it must be upper case)";
    return reason;
}

std::string ObjectLabel(const std::string& name, int number)
{
    if (name.empty())
        return "unnamed object " + std::to_string(number);
    return "object " + Quoted(EscapedControlBytes(name));
}

// The reason line of a refusal from what the reader noted.
ASE::STOP DescribeStop(const TokenReader& in, int result, const std::string& owner)
{
    ASE::STOP stop;
    const TokenReader::Stop& note = in.LastStop();
    // Without a note from the reader, this result comes from the header check in ParseWith, so the
    // text itself is examined for the reason.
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
    // With no subject the problem is the owner's own; otherwise the subject is named first, then
    // "of" and the owner when there is one.
    if (note.subject.empty())
        stop.reason = owner + " " + note.problem;
    else
        stop.reason = note.subject + (owner.empty() ? "" : " of " + owner) + " " + note.problem;
    stop.line = in.LineOf(note.offset);
    stop.lenientReads = note.lenientReads;
    return stop;
}

// The accommodations were noted with their offsets in line; one pass over
// the text turns them into lines.
void OffsetsToLines(std::string_view text, std::vector<ASE::ACCOMMODATION>& notes)
{
    std::vector<std::size_t> order(notes.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return notes[a].line < notes[b].line; });
    std::size_t at = 0, line = 1;
    for (const std::size_t k : order) {
        const std::size_t offset = std::min(notes[k].line, text.size());
        line += static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(at),
                                                    text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
        at = offset;
        notes[k].line = line;
    }
}

} // namespace

int ASE::CountFaces() const
{
    // Counts are never negative in a loaded scene, but the sum may still
    // exceed int; wrap as 32-bit arithmetic does rather than overflow.
    std::uint32_t total = 0;
    for (const GEOMOBJECT& object : objects)
        total += static_cast<std::uint32_t>(object.mesh.numFaces);
    // Two objects with 2147483647 faces and 1 face give -2147483648.
    return static_cast<int>(total);
}

int ASE::Load(const std::string& path, bool lenient)
{
    FileText text;
    // Cleared so that an error left by an earlier call is not reported; a failure that sets none
    // gets the fixed wording and a systemError of 0.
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
    if (lenient)
        return ParseLenient(text.View(), &text);
    TokenReader in(text.View(), &text);
    return Parse(in);
}

int ASE::Parse(TokenReader& in)
{
    return Parse(in, ObjectThreads::ForThisMachine());
}

int ASE::Parse(TokenReader& in, const ObjectThreads& threads)
{
    // Null notes select the faithful rules.
    return ParseWith(in, nullptr, threads);
}

int ASE::ParseLenient(std::string_view text, TextPager* pager)
{
    return ParseLenient(text, pager, ObjectThreads::ForThisMachine());
}

int ASE::ParseLenient(std::string_view text, TextPager* pager, const ObjectThreads& threads)
{
    // The faithful rules refuse every byte-order mark, so such text is
    // decoded at once; once only, so a decoded text that starts like a mark
    // is not decoded again.
    const UnicodeText kind = UnicodeTextOf(text);
    // Declared outside the reader's scope because text becomes a view of it and both reads below
    // use that view. The pager belongs to the original bytes, whose offsets do not match the
    // decoded ones, so it is dropped.
    std::string decoded;
    std::size_t replaced = 0;
    if (!kind.encoding.empty()) {
        decoded = DecodedToLatin1(text, kind, replaced);
        text = decoded;
        pager = nullptr;
    }
    ase_parse::LenientNotes notes;
    int result = RESULT_SUCCESS;
    {
        TokenReader in(text, pager);
        result = ParseWith(in, &notes, threads);
    }
    // Faces read by their labels only where the faithful read refused them.
    if (result != RESULT_SUCCESS && stop.lenientReads) {
        // The second read starts at the beginning with a new reader. ParseWith empties the lists
        // first, so nothing of the refused read stays in the scene. The flag applies to the faces
        // of every object in this read.
        notes.readFaceLabels = true;
        TokenReader in(text, pager);
        result = ParseWith(in, &notes, threads);
    }
    if (!kind.encoding.empty()) {
        std::string what = "the file is " + std::string(kind.encoding) + " text; it was read as 8-bit text";
        if (replaced > 0)
            what += ", with " + std::to_string(replaced) + " character" + (replaced == 1 ? "" : "s") +
                    " outside Latin-1 read as \"_\"";
        // Added after the reads because ParseWith clears the list. Its line is already a line
        // number, 1, as the offsets have been converted by now.
        accommodations.insert(accommodations.begin(), ACCOMMODATION{std::move(what), 1});
    }
    return result;
}

// Records what was read leniently in one object and, where its texturing cannot be used, strips
// the texture coordinates. The tests run from a missing material to an unknown one to a bad
// texture vertex, and only the first that holds is reported. An object without texture coordinates
// keeps its material reference unchecked.
void ASE::Accommodate(GEOMOBJECT& object, int number, const ase_parse::LenientNotes& notes)
{
    const std::string who = ObjectLabel(object.name, number);
    if (notes.facesWithoutEdges > 0)
        accommodations.push_back({std::to_string(notes.facesWithoutEdges) +
                                      (notes.facesWithoutEdges == 1 ? " face of " : " faces of ") + who +
                                      (notes.facesWithoutEdges == 1 ? " lacks" : " lack") +
                                      " AB:, BC: or CA: fields; they were read as 1",
                                  notes.firstFaceWithoutEdgesAt});
    MESH& mesh = object.mesh;
    if (mesh.textureVertices.empty())
        return;
    const int ref = mesh.materialRef;
    if (ref < 0) {
        accommodations.push_back(
            {who + " has texture coordinates but no material (*MATERIAL_REF); it was written untextured",
             notes.objectAt});
    } else if (static_cast<std::size_t>(ref) >= materials.size()) {
        accommodations.push_back({who + " uses material " + std::to_string(ref) + " (*MATERIAL_REF), the scene has " +
                                      std::to_string(materials.size()) +
                                      "; it was written untextured, without a material",
                                  notes.materialRefAt});
        // With 3 materials the valid references are 0 to 2, so 3 already lands here. Only this
        // case resets the reference; an object with a bad texture vertex keeps its material.
        mesh.materialRef = -1;
    } else if (notes.badTextureFace >= 0) {
        accommodations.push_back({"texture face " + std::to_string(notes.badTextureFace) + " of " + who +
                                      " uses texture vertex " + std::to_string(notes.badTextureVertex) +
                                      ", the object has " + std::to_string(mesh.textureVertices.size()) +
                                      "; the object was written untextured",
                                  notes.badTextureFaceAt});
    } else {
        return;
    }
    // As the object would be read without texture coordinates.
    mesh.textureVertices = {};
    mesh.textureFaces = {};
    // Keeps the flag in step with the two arrays just emptied.
    mesh.flags &= ~static_cast<std::uint32_t>(MESH_HAS_TVERTS);
}

// Each object from the first *GEOMOBJECT behind the one before; the first
// refusal ends them.
int ASE::ParseObjects(TokenReader& in, const ase_parse::LenientNotes* notes, const ObjectThreads& threads,
                      std::string& owner)
{
    const TokenReader::Keyword geom = in.Intern("*GEOMOBJECT");
    const std::unique_ptr<ase_parse::ObjectsAhead> ahead = ase_parse::ObjectsAhead::Start(in, geom, threads, notes);
    // Growing the list moved every object read so far, a tenth of the reading
    // of a scene of many small ones; a kilobyte of text for each at most.
    objects.reserve(std::min(in.CountAhead(geom), in.Text().size() / 1024));
    int result = RESULT_SUCCESS;
    // The number counts each *GEOMOBJECT found, dropped ones too, so an unnamed object is labelled
    // by its place in the text and not by its index in objects.
    for (int number = 1; result == RESULT_SUCCESS && in.FindKeyword(geom); ++number) {
        ase_parse::ObjectRead read;
        // When nothing was read ahead, or Take does not deliver this object, it is read here from
        // the reader's current position. Either way objects are appended in file order.
        if (!ahead || !ahead->Take(in, read))
            read = ase_parse::ReadObject(in, notes);
        GEOMOBJECT& object = read.object;
        if (read.read) {
            // Only kept objects are accommodated; a skipped or refused one leaves no
            // accommodation.
            if (notes != nullptr)
                Accommodate(object, number, read.notes);
            objects.push_back(std::move(object));
        } else if (object.error == NO_FACES || object.error == NO_VERTICES) {
            // An object without faces or vertices does not refuse the file: it is listed and the
            // loop goes on, since result stays RESULT_SUCCESS.
            ++skippedObjects;
            skipped.push_back({object.name, object.error});
        } else {
            // Names the object for DescribeStop; any error but the two above ends the loop.
            owner = ObjectLabel(object.name, number);
            result = object.error;
        }
    }
    return result;
}

int ASE::ParseWith(TokenReader& in, ase_parse::LenientNotes* notes, const ObjectThreads& threads)
{
    std::string owner; // whose record the reader's note is about
    int result = RESULT_SUCCESS;
    try {
        // Needed even for a fresh scene, as a lenient load may come through here twice. The
        // scene's name is left alone.
        materials.clear();
        objects.clear();
        skipped.clear();
        accommodations.clear();
        skippedObjects = 0;
        background = COLOR{0, 0, 0};
        ambient = COLOR{0, 0, 0};
        std::string_view first;
        in.ReadWord(first);
        if (!IsAseHeader(first)) {
            result = NOT_ASE_FILE;
        } else {
            // The second search goes on where the first left off.
            const TokenReader::Keyword stopWord = in.Intern("*MATERIAL_LIST");
            if (in.FindKeywordBefore(in.Intern("*SCENE_BACKGROUND_STATIC"), stopWord))
                ase_parse::ReadColor(in, background);
            if (in.FindKeywordBefore(in.Intern("*SCENE_AMBIENT_STATIC"), stopWord))
                ase_parse::ReadColor(in, ambient);
            // Materials come before objects because Accommodate compares each material reference
            // with the number of materials read.
            result = ParseMaterialList(in);
            if (result == RESULT_SUCCESS)
                result = ParseObjects(in, notes, threads, owner);
        }
        // Also reached when a read was refused by its result, so the notes gathered up to then get
        // line numbers; an exception passes it by.
        if (notes != nullptr)
            OffsetsToLines(in.Text(), accommodations);
    } catch (const std::exception&) {
        result = RESULT_PARSE_FAILURE;
    }
    if (result != RESULT_SUCCESS) {
        try {
            stop = DescribeStop(in, result, owner);
        } catch (const std::exception&) {
            // Building the message allocates and may itself throw when memory is short; the result
            // code then goes back with an empty reason.
            stop = STOP{};
        }
    }
    return result;
}
