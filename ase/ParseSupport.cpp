/*
 * Turns a failed record parse into a note on the reader and a thrown Failure. FailMissing and
 * FailRecord word the problem and end in FailAt, so none of the three returns to its caller.
 */
#include "ase/ParseSupport.h"

#include <utility>

namespace ase_parse {

void FailAt(TokenReader& in, std::int64_t code, std::string subject, std::string problem, std::size_t offset)
{
    // The note has to come first, because Fail throws.
    in.NoteStop(std::move(subject), std::move(problem), offset);
    Fail(code);
}

void FailMissing(TokenReader& in, std::int64_t code, std::string_view keyword)
{
    FailAt(in, code, {}, "has no " + std::string(keyword) + " where the reader looks for it (missing or out of order)");
}

namespace {

// The word at offset, cut short for a message.
std::string WordAt(std::string_view text, std::size_t offset)
{
    // The offset is taken just behind the keyword, so the blanks before the number are skipped.
    while (offset < text.size() && IsAseSpace(text[offset]))
        ++offset;
    std::size_t end = offset;
    while (end < text.size() && !IsAseSpace(text[end]) && end - offset < 24)
        ++end;
    return std::string(text.substr(offset, end - offset));
}

} // namespace

void FailRecord(TokenReader& in, std::int64_t code, std::string_view what, std::int64_t position,
                const TokenReader::Keyword& record, std::int64_t count, bool found, std::size_t numberAt)
{
    const std::string subject = std::string(what) + " " + std::to_string(position);
    const std::string keyword(record.text);
    // Records count from 0, so failing at position 3 means that 0, 1 and 2 were found: position
    // doubles as the number found.
    if (!found)
        FailAt(in, code, subject,
               "has no " + keyword + " record (" + std::to_string(count) + " announced, " + std::to_string(position) +
                   " found in order)");
    // Quoted from the text, so a word that is no number is shown as written.
    const std::string number = WordAt(in.Text(), numberAt);
    FailAt(in, code, subject,
           "is missing: the " + keyword + " record in its place is numbered \"" + number +
               "\", records must be numbered 0, 1, 2 ... in order",
           numberAt);
}

} // namespace ase_parse
