/*
 * Turns registry text into a RegistryTree and back. Parsing goes through the lines once, holding a
 * pointer to the values of the section it is in; under a key that is not kept the pointer is null,
 * and the values there are read past and dropped. DWORD data becomes four bytes, while other data
 * stays as text that formatting puts back. Lines that make no sense are skipped without an error,
 * so a caller cannot tell damaged text from text that holds less.
 */
#include "platform/RegistryText.h"

#include <charconv>
#include <cstdio>
#include <optional>

namespace {

constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// One object is passed by reference through the whole parse, so continuation lines taken by
// DataText are not seen again by the main loop.
class Lines {
public:
    explicit Lines(std::string_view text) : m_rest(text) { }

    bool Next(std::string_view& line)
    {
        if (m_done)
            return false;
        const std::size_t end = m_rest.find('\n');
        line = Trim(m_rest.substr(0, end));
        // The piece after the last line break also counts as a line, so text ending in a break
        // gives one last empty line.
        m_done = end == std::string_view::npos;
        m_rest.remove_prefix(m_done ? m_rest.size() : end + 1);
        return true;
    }

private:
    std::string_view m_rest;
    bool m_done = false;
};

// A quoted name at the start of `text`, with \" and \\ taken as the character
// after the backslash; `text` is left behind the closing quote.
std::optional<std::string> Quoted(std::string_view& text)
{
    if (text.empty() || text.front() != '"')
        return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '"') {
            text.remove_prefix(i + 1);
            return out;
        }
        // The increment steps onto the escaped character, which is then added even if it is a
        // quote. A backslash at the very end leaves the name unclosed, and it is rejected.
        if (text[i] == '\\' && ++i == text.size())
            break;
        out += text[i];
    }
    return std::nullopt;
}

std::optional<DWORD> Dword(std::string_view data)
{
    constexpr std::string_view kPrefix = "dword:";
    // One to eight digits are accepted, so "dword:1" is valid and the number always fits 32 bits.
    if (data.size() <= kPrefix.size() || data.size() > kPrefix.size() + 8)
        return std::nullopt;
    for (std::size_t i = 0; i < kPrefix.size(); ++i)
        if ((data[i] | 0x20) != kPrefix[i])
            return std::nullopt;
    DWORD word = 0;
    const char* end = data.data() + data.size();
    const auto [stop, error] = std::from_chars(data.data() + kPrefix.size(), end, word, 16);
    // Digits must reach the end of the data; "dword:12xy" is no DWORD and ends up kept as text.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return word;
}

RegistryValue ValueOf(std::string data)
{
    // Lowest byte first on any machine: dword:00000102 becomes 02 01 00 00. AppendValue reverses
    // this.
    if (const std::optional<DWORD> word = Dword(data))
        return {REG_DWORD,
                {static_cast<BYTE>(*word), static_cast<BYTE>(*word >> 8), static_cast<BYTE>(*word >> 16),
                 static_cast<BYTE>(*word >> 24)}};
    return RegistryValue::AsRead(std::move(data));
}

// The text after "=", with the lines it goes on over when it ends in a backslash.
std::string DataText(std::string_view data, Lines& lines)
{
    std::string joined(data);
    std::string_view next;
    // The backslash and the line break stay in the text, so the data is written back over as many
    // lines; blanks around each line are already gone.
    while (!joined.empty() && joined.back() == '\\' && lines.Next(next))
        (joined += '\n') += next;
    // The text ended: nothing to go on with, nor blanks before it.
    while (!joined.empty() && (joined.back() == '\\' || kBlanks.find(joined.back()) != std::string_view::npos))
        joined.pop_back();
    return joined;
}

void ParseValueLine(std::string_view line, Lines& lines, RegistryValues* section)
{
    std::optional<std::string> name;
    if (line.front() == '@') {
        name.emplace();
        line.remove_prefix(1);
    } else {
        name = Quoted(line);
    }
    line = Trim(line);
    if (!name || line.empty() || line.front() != '=')
        return;
    // Read even when there is no section to store into; otherwise a continuation line that starts
    // with a quote or a bracket would be parsed as an entry of its own.
    std::string data = DataText(Trim(line.substr(1)), lines);
    // For a repeated name, in any case, the last value wins.
    if (section && !data.empty())
        (*section)[*name] = ValueOf(std::move(data));
}

RegistryValues* ParseSectionLine(std::string_view line, RegistryTree& tree)
{
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos)
        return nullptr;
    const std::string kept = KeptRegistryKey(line.substr(1, close - 1));
    // An unknown key gives an empty `kept`, which is refused here. A section that occurs twice
    // goes on filling the same values, and map insertions leave earlier pointers valid.
    if (!AddRegistryKey(tree, kept))
        return nullptr;
    return &tree.find(kept)->second;
}

void AppendName(std::string& out, const std::string& name)
{
    if (name.empty()) {
        out += '@';
        return;
    }
    out += '"';
    for (const char c : name) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

void AppendValue(std::string& out, const std::string& name, const RegistryValue& value)
{
    AppendName(out, name);
    out += '=';
    if (value.asRead) {
        out += *value.asRead;
    } else {
        // The store sets 4-byte DWORDs only.
        unsigned word = 0;
        // Runs from the last byte to the first, so 02 01 00 00 gives 00000102; empty data gives 0.
        for (std::size_t i = value.data.size(); i-- > 0;)
            word = word << 8 | value.data[i];
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", word);
        out += text;
    }
    out += '\n';
}

} // namespace

RegistryTree ParseRegistryText(std::string_view text)
{
    RegistryTree tree = EmptyRegistryTree();
    RegistryValues* section = nullptr;
    Lines lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        if (line.empty())
            continue;
        if (line.front() == '[')
            section = ParseSectionLine(line, tree);
        else if (line.front() == '"' || line.front() == '@')
            ParseValueLine(line, lines, section);
    }
    return tree;
}

std::string FormatRegistryText(const RegistryTree& tree)
{
    std::string out = "REGEDIT4\n";
    // Map order puts a maker key before its application key, and equal trees give equal text.
    for (const auto& [path, values] : tree) {
        out += "\n[" + path + "]\n";
        for (const auto& [name, value] : values)
            AppendValue(out, name, value);
    }
    out += '\n';
    return out;
}
