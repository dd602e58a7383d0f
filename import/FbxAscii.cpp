// ASCII FBX: "Name: value, value, ... { children }", ";" comments to the
// line's end. A node's values end where no comma follows; a line break means
// nothing, so 6.1's long lists that run over many lines read as one list.
#include "import/FbxDocumentReaders.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

namespace {

// A fixed set, free of the locale; std::isspace would also be undefined for the negative chars
// that UTF-8 text can give.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Digits and "-" are left out, which lets ReadValue tell a word from a number by its first
// character.
bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// MotionBuilder writes "Pre-Extrapolation:".
bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-';
}

// What may follow a value.
bool IsDelimiter(const char* at, const char* end)
{
    return at == end || IsSpace(*at) || *at == ',' || *at == '{' || *at == '}' || *at == ';';
}

// A recursive descent over text that it borrows and that needs no terminating zero. All methods
// share the cursor at_: one that succeeds leaves it just past what it read, and one that fails has
// set reason_ through Fail, so callers only pass the false on.
class AsciiReader {
public:
    AsciiReader(const char* text, std::size_t size, std::string& reason)
        : begin_(text), at_(text), end_(text + size), reason_(reason)
    {
    }

    // Text that is empty or holds only comments is refused too, since a first node name must
    // follow the skipped space.
    bool Read(FbxNode& root)
    {
        static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
        if (end_ - at_ >= 3 && std::memcmp(at_, kByteOrderMark, 3) == 0)
            at_ += 3;
        SkipSpace();
        if (!AtName()) {
            reason_ = "not an FBX file";
            return false;
        }
        return ReadNodes(root, 0, true);
    }

private:
    const char* begin_;
    const char* at_;
    const char* end_;
    std::string& reason_;

    bool Fail(const std::string& text)
    {
        std::size_t line = 1;
        for (const char* c = begin_; c < at_ && c < end_; ++c)
            line += *c == '\n' ? 1 : 0;
        reason_ = "line " + std::to_string(line) + " of the FBX file: " + text;
        return false;
    }

    void SkipSpace()
    {
        while (at_ < end_) {
            if (IsSpace(*at_)) {
                ++at_;
            } else if (*at_ == ';') {
                const void* lineEnd = std::memchr(at_, '\n', static_cast<std::size_t>(end_ - at_));
                // The cursor stops on the line break itself, which the next round skips as space.
                at_ = lineEnd ? static_cast<const char*>(lineEnd) : end_;
            } else {
                return;
            }
        }
    }

    const char* NameEnd() const
    {
        const char* c = at_;
        while (c < end_ && IsNameChar(*c))
            ++c;
        return c;
    }

    // A node's name: a word and its colon.
    bool AtName() const
    {
        if (at_ == end_ || !IsNameStart(*at_))
            return false;
        const char* c = NameEnd();
        return c < end_ && *c == ':';
    }

    // Reads nodes until the list closes. What closes it depends on top: the outermost list may end
    // only with the text, a nested one only with its "}", which is consumed here. The depth limit
    // bounds the recursion through ReadNode.
    bool ReadNodes(FbxNode& parent, int depth, bool top)
    {
        if (depth > kFbxMaxDepth)
            return Fail("the nodes nest deeper than " + std::to_string(kFbxMaxDepth) + " levels");
        while (true) {
            SkipSpace();
            if (at_ == end_)
                return top || Fail("a node's \"{\" has no \"}\"");
            if (*at_ == '}') {
                if (top)
                    return Fail("a \"}\" closes no node");
                ++at_;
                return true;
            }
            if (!AtName())
                return Fail("a node's name was expected");
            // The child is added first and filled in place. Reading it grows only its own lists,
            // so the reference from back() stays valid.
            parent.children.emplace_back();
            if (!ReadNode(parent.children.back(), depth))
                return false;
        }
    }

    // Relies on AtName having just held: NameEnd then stops at the colon, and one step further is
    // the first character after it.
    bool ReadNode(FbxNode& node, int depth)
    {
        const char* nameEnd = NameEnd();
        node.name.assign(at_, nameEnd);
        at_ = nameEnd + 1;
        if (!ReadValues(node))
            return false;
        SkipSpace();
        // The braces are optional; without them the node ends with its values and has no children.
        if (at_ < end_ && *at_ == '{') {
            ++at_;
            return ReadNodes(node, depth + 1, false);
        }
        return true;
    }

    // Reads values as long as commas join them. In "A: 3" followed by "B: 4" on the next line, no
    // comma follows the 3, so the list ends and B is left for ReadNodes.
    bool ReadValues(FbxNode& node)
    {
        // Embedded content is written "Content: ," with its strings after.
        SkipSpace();
        if (at_ < end_ && *at_ == ',')
            ++at_;
        while (true) {
            SkipSpace();
            // AtName separates a bare word from the next node: "Y" is a value, "Y:" begins a node,
            // even after a trailing comma. A second comma in a row also ends the list, and
            // ReadNodes then reports that a name was expected.
            if (at_ == end_ || *at_ == '{' || *at_ == '}' || *at_ == ',' || AtName())
                return true;
            node.properties.emplace_back();
            if (!ReadValue(node.properties.back()))
                return false;
            SkipSpace();
            if (at_ == end_ || *at_ != ',')
                return true;
            ++at_;
            // Done once, after the first value; scanning ahead after every value would make a long
            // list take quadratic time. For "1,2,3" the scan starts at the 2 and finds two
            // numbers, so room is made for three.
            if (node.properties.size() == 1)
                node.properties.reserve(1 + NumbersAhead());
        }
    }

    // The numbers of the plain list from here, a digit each at least: 6.1's
    // long lists are held a property a number, room made for them at once
    // and never more than reading them would take.
    std::size_t NumbersAhead() const
    {
        // A number is counted at its comma, or at the end if a digit came since the last one.
        // "2,-3.5,}" gives 1 at the first comma and 2 at the second, and the brace stops the scan
        // with nothing pending.
        std::size_t numbers = 0;
        bool digit = false;
        for (const char* c = at_; c < end_; ++c) {
            if (*c >= '0' && *c <= '9') {
                digit = true;
            } else if (*c == ',') {
                numbers += digit ? 1 : 0;
                digit = false;
            } else if (!IsSpace(*c) && *c != '-' && *c != '.' && *c != 'e' && *c != 'E') {
                break;
            }
        }
        return numbers + (digit ? 1 : 0);
    }

    // Needs at_ before end_. Whatever fits no other form goes to ReadNumber, whose failure also
    // reports stray characters.
    bool ReadValue(FbxProperty& property)
    {
        if (*at_ == '"')
            return ReadString(property);
        if (*at_ == '*')
            return ReadArray(property);
        if (IsNameStart(*at_))
            return ReadWord(property);
        return ReadNumber(property);
    }

    bool ReadString(FbxProperty& property)
    {
        // No escapes are known: the next quote ends the string, and line breaks before it belong
        // to the text. at_ stays on the opening quote until the close is found, so an error names
        // the line where the string began.
        const char* open = at_ + 1;
        const void* close = std::memchr(open, '"', static_cast<std::size_t>(end_ - open));
        if (!close)
            return Fail("a string has no closing quote");
        property.kind = FbxProperty::FBX_TEXT;
        property.text.assign(open, static_cast<const char*>(close));
        at_ = static_cast<const char*>(close) + 1;
        return true;
    }

    // A bare word such as T, Y or W; an infinity or not-a-number in the
    // spellings exporters use is a real.
    bool ReadWord(FbxProperty& property)
    {
        double real = 0;
        const std::from_chars_result number = std::from_chars(at_, end_, real);
        // The delimiter test keeps "Info" a word: from_chars takes its "Inf" and stops at the "o".
        // Only a match of the whole word counts as a number.
        if (number.ec == std::errc{} && IsDelimiter(number.ptr, end_)) {
            property.kind = FbxProperty::FBX_REAL;
            property.real = real;
            at_ = number.ptr;
            return true;
        }
        const char* wordEnd = NameEnd();
        if (!IsDelimiter(wordEnd, end_))
            return Fail("a value was expected");
        property.kind = FbxProperty::FBX_TEXT;
        property.text.assign(at_, wordEnd);
        at_ = wordEnd;
        return true;
    }

    // A whole number is stored in both fields, as integer and as real; any other number leaves
    // integer at 0.
    bool ReadNumber(FbxProperty& property)
    {
        bool integral = false;
        std::int64_t integer = 0;
        double real = 0;
        if (!ParseNumber(integral, integer, real))
            return false;
        property.kind = integral ? FbxProperty::FBX_INTEGER : FbxProperty::FBX_REAL;
        property.integer = integer;
        property.real = real;
        return true;
    }

    // A whole number in 64 bits is integral; any other number a real, with
    // Microsoft's "1.#INF" and "-1.#IND" for the infinities and NaN.
    bool ParseNumber(bool& integral, std::int64_t& integer, double& real)
    {
        // std::from_chars refuses a leading "+", so it is stepped over. The check after it keeps
        // "+-5" from passing as -5.
        const char* start = *at_ == '+' ? at_ + 1 : at_;
        if (start != at_ && (start == end_ || *start == '-' || *start == '+'))
            return Fail("a value was expected");
        const std::from_chars_result whole = std::from_chars(start, end_, integer);
        // "1.5" parses as 1 here but stops at the ".", which is no delimiter, so it is read again
        // from start as a real. A whole number too big for 64 bits falls through the same way.
        if (whole.ec == std::errc{} && IsDelimiter(whole.ptr, end_)) {
            integral = true;
            real = static_cast<double>(integer);
            at_ = whole.ptr;
            return true;
        }
        integral = false;
        // The first attempt may have left a value behind, such as the 1 of "1.5".
        integer = 0;
        const std::from_chars_result number = std::from_chars(start, end_, real);
        if (number.ec == std::errc::result_out_of_range)
            return Fail("a number is out of range");
        if (number.ec != std::errc{})
            return Fail("a value was expected");
        at_ = number.ptr;
        // Of "1.#INF" from_chars takes "1." and stops at the "#". The number read so far is
        // replaced; only its sign matters.
        if (at_ < end_ && *at_ == '#')
            return ReadMicrosoftSpecial(*start == '-', real);
        if (!IsDelimiter(at_, end_))
            return Fail("a number runs into other characters");
        return true;
    }

    // Only the beginning of the word is compared, so trailing digits as in "1.#INF00" are accepted
    // and skipped with it. The sign is kept for infinities and dropped for NaN.
    bool ReadMicrosoftSpecial(bool negative, double& real)
    {
        const char* word = at_ + 1;
        const char* c = word;
        while (c < end_ && IsNameChar(*c))
            ++c;
        const std::string_view text(word, static_cast<std::size_t>(c - word));
        if (text.starts_with("INF"))
            real = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        else if (text.starts_with("IND") || text.starts_with("NAN") || text.starts_with("QNAN") ||
                 text.starts_with("SNAN"))
            real = std::numeric_limits<double>::quiet_NaN();
        else
            return Fail("a number runs into other characters");
        at_ = c;
        // Fail returns false, so the expression is false with the reason set unless a delimiter
        // follows.
        return IsDelimiter(at_, end_) || Fail("a number runs into other characters");
    }

    // "*N { a: v, v, ... }": N whole numbers or reals.
    bool ReadArray(FbxProperty& property)
    {
        ++at_;
        std::uint64_t count = 0;
        const std::from_chars_result n = std::from_chars(at_, end_, count);
        if (n.ec != std::errc{})
            return Fail("an array's \"*\" has no count");
        at_ = n.ptr;
        SkipSpace();
        if (at_ == end_ || *at_ != '{')
            return Fail("an array's count has no \"{\"");
        ++at_;
        SkipSpace();
        property.kind = FbxProperty::FBX_INTEGERS;
        // A count never asks for more room than its text could fill.
        const std::uint64_t room = static_cast<std::uint64_t>(end_ - at_) / 2 + 1;
        // n values need n digits and n - 1 commas at least. With 9 characters left, room is 9 / 2
        // + 1 = 5, so a count of 1000000 reserves 5. A wrong count is reported below, once the
        // values are read.
        property.integers.reserve(static_cast<std::size_t>(count < room ? count : room));
        // Any name will do for the inner list, and it may be missing altogether: "*0 { }" is an
        // empty array, while a larger count then fails the comparison at the end.
        if (AtName()) {
            at_ = NameEnd() + 1;
            if (!ReadArrayValues(property))
                return false;
        }
        SkipSpace();
        if (at_ == end_ || *at_ != '}')
            return Fail("an array has no \"}\"");
        ++at_;
        // Append keeps the values in one list only, the one that kind names. An empty array stays
        // FBX_INTEGERS.
        const std::size_t held = property.kind == FbxProperty::FBX_INTEGERS ? property.integers.size()
                                                                              : property.reals.size();
        if (held != count)
            return Fail("an array holds " + std::to_string(held) + " values, not the " + std::to_string(count) +
                        " it says");
        return true;
    }

    // A comma before the "}" is allowed. Where a comma is missing between two values this still
    // returns true, and ReadArray then reports the missing "}".
    bool ReadArrayValues(FbxProperty& property)
    {
        while (true) {
            SkipSpace();
            if (at_ == end_ || *at_ == '}')
                return true;
            bool integral = false;
            std::int64_t integer = 0;
            double real = 0;
            // Only the infinities and NaN may be spelled as words here. ReadWord decides that on a
            // scratch property, and integral stays false so that Append stores a real.
            if (IsNameStart(*at_)) {
                FbxProperty word;
                if (!ReadWord(word))
                    return false;
                if (word.kind != FbxProperty::FBX_REAL)
                    return Fail("an array holds a word");
                real = word.real;
            } else if (!ParseNumber(integral, integer, real)) {
                return false;
            }
            Append(property, integral, integer, real);
            SkipSpace();
            if (at_ == end_ || *at_ != ',')
                return true;
            ++at_;
        }
    }

    // Whole numbers until the first real; from then on all reals.
    static void Append(FbxProperty& property, bool integral, std::int64_t integer, double real)
    {
        // After 1, 2 a 2.5 turns the integers {1, 2} into the reals {1.0, 2.0}, and 2.5 follows.
        // The reals take over the room that ReadArray reserved. Widening can round integers beyond
        // 2^53.
        if (property.kind == FbxProperty::FBX_INTEGERS && !integral) {
            property.kind = FbxProperty::FBX_REALS;
            property.reals.reserve(property.integers.capacity());
            for (const std::int64_t value : property.integers)
                property.reals.push_back(static_cast<double>(value));
            property.integers = {};
        }
        // ParseNumber sets real for whole numbers too, so an integer that comes after the switch
        // needs no case of its own.
        if (property.kind == FbxProperty::FBX_INTEGERS)
            property.integers.push_back(integer);
        else
            property.reals.push_back(real);
    }
};

// Gives 0 when the header, the version node or a whole-number value is missing, or when the value
// is outside 1 to 999999; that range also makes the cast to int lossless.
int VersionOf(const FbxNode& root)
{
    const FbxNode* header = root.Child("FBXHeaderExtension");
    const FbxNode* version = header ? header->Child("FBXVersion") : nullptr;
    if (!version || version->properties.empty() || version->properties[0].kind != FbxProperty::FBX_INTEGER)
        return 0;
    const std::int64_t value = version->properties[0].integer;
    return value > 0 && value < 1000000 ? static_cast<int>(value) : 0;
}

} // namespace

// On failure the root may hold the nodes read so far, while binary and version are left untouched.
bool ReadAsciiFbx(const unsigned char* bytes, std::size_t size, FbxDocument& document, std::string& reason)
{
    AsciiReader reader(reinterpret_cast<const char*>(bytes), size, reason);
    if (!reader.Read(document.root))
        return false;
    document.binary = false;
    document.version = VersionOf(document.root);
    return true;
}
