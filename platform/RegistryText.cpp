#include "platform/RegistryText.h"

#include <charconv>
#include <cstdio>
#include <optional>

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::size_t kHexBytesPerLine = 24;

std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && RegistryNamesEqual(text.substr(0, prefix.size()), prefix);
}

class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}

    bool Next(std::string_view& line)
    {
        if (done_)
            return false;
        const std::size_t end = rest_.find('\n');
        line = rest_.substr(0, end);
        if (end == std::string_view::npos)
            done_ = true;
        else
            rest_.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = Trim(line);
        return true;
    }

private:
    std::string_view rest_;
    bool done_ = false;
};

// A quoted text at the start of `text`, with \" and \\ taken as the character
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
        if (text[i] == '\\' && ++i == text.size())
            break;
        out += text[i];
    }
    return std::nullopt;
}

template <typename Number>
bool HexNumber(std::string_view text, Number& value)
{
    if (text.empty() || text.size() > 2 * sizeof(Number))
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return error == std::errc() && end == text.data() + text.size();
}

std::optional<std::vector<BYTE>> HexBytes(std::string_view list)
{
    std::vector<BYTE> bytes;
    list = Trim(list);
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = Trim(list.substr(0, comma));
        BYTE byte = 0;
        if (!HexNumber(item, byte))
            return std::nullopt;
        bytes.push_back(byte);
        list = comma == std::string_view::npos ? std::string_view() : Trim(list.substr(comma + 1));
    }
    return bytes;
}

std::optional<RegistryValue> HexValue(std::string_view data)
{
    RegistryValue value{REG_BINARY, {}};
    data.remove_prefix(3);
    if (!data.empty() && data.front() == '(') {
        const std::size_t close = data.find(')');
        if (close == std::string_view::npos || !HexNumber(data.substr(1, close - 1), value.type))
            return std::nullopt;
        data.remove_prefix(close + 1);
    }
    if (data.empty() || data.front() != ':')
        return std::nullopt;
    std::optional<std::vector<BYTE>> bytes = HexBytes(data.substr(1));
    if (!bytes)
        return std::nullopt;
    value.data = std::move(*bytes);
    return value;
}

std::optional<RegistryValue> ValueData(std::string_view data)
{
    if (StartsWithNoCase(data, "hex"))
        return HexValue(data);
    if (StartsWithNoCase(data, "dword:")) {
        DWORD word = 0;
        if (!HexNumber(data.substr(6), word))
            return std::nullopt;
        RegistryValue value{REG_DWORD, std::vector<BYTE>(4)};
        for (int i = 0; i < 4; ++i)
            value.data[i] = static_cast<BYTE>(word >> (8 * i));
        return value;
    }
    std::optional<std::string> text = Quoted(data);
    if (!text || !data.empty())
        return std::nullopt;
    RegistryValue value{REG_SZ, std::vector<BYTE>(text->begin(), text->end())};
    value.data.push_back(0);
    return value;
}

// A hex list may go on over lines that end in a backslash.
std::string JoinContinued(std::string_view data, Lines& lines)
{
    std::string joined(data);
    std::string_view next;
    while (!joined.empty() && joined.back() == '\\' && lines.Next(next)) {
        joined.pop_back();
        joined += next;
    }
    if (!joined.empty() && joined.back() == '\\')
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
    const std::string_view data = Trim(line.substr(1));
    const std::string joined = StartsWithNoCase(data, "hex") ? JoinContinued(data, lines) : std::string(data);
    std::optional<RegistryValue> value = ValueData(joined);
    if (!section || !value)
        return;
    (*section)[*name] = std::move(*value);
}

// The values of a section that names no key, or deletes one, are dropped.
RegistryValues* ParseSectionLine(std::string_view line, RegistryTree& tree)
{
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos)
        return nullptr;
    const std::string_view path = line.substr(1, close - 1);
    if (!IsValidRegistryPath(path) || path.front() == '-')
        return nullptr;
    AddRegistryKey(tree, path);
    return &tree.find(path)->second;
}

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

bool IsPlainString(const RegistryValue& value)
{
    if (value.type != REG_SZ || value.data.empty() || value.data.back() != 0)
        return false;
    for (std::size_t i = 0; i + 1 < value.data.size(); ++i) {
        const BYTE c = value.data[i];
        if (c == 0 || c == '\r' || c == '\n')
            return false;
    }
    return true;
}

void AppendHex(std::string& out, const RegistryValue& value)
{
    char text[16];
    if (value.type == REG_BINARY)
        out += "hex:";
    else {
        std::snprintf(text, sizeof text, "hex(%x):", static_cast<unsigned>(value.type));
        out += text;
    }
    for (std::size_t i = 0; i < value.data.size(); ++i) {
        if (i > 0)
            out += (i % kHexBytesPerLine == 0) ? ",\\\n  " : ",";
        std::snprintf(text, sizeof text, "%02x", static_cast<unsigned>(value.data[i]));
        out += text;
    }
}

void AppendValue(std::string& out, const std::string& name, const RegistryValue& value)
{
    if (name.empty())
        out += '@';
    else
        AppendQuoted(out, name);
    out += '=';
    if (value.type == REG_DWORD && value.data.size() == 4) {
        char text[16];
        const unsigned word = value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                              static_cast<unsigned>(value.data[3]) << 24;
        std::snprintf(text, sizeof text, "dword:%08x", word);
        out += text;
    } else if (IsPlainString(value)) {
        AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                           value.data.size() - 1));
    } else {
        AppendHex(out, value);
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
    for (const auto& [path, values] : tree) {
        // Every registry has these two keys; they need no section.
        if (values.empty() && IsPermanentRegistryKey(path))
            continue;
        out += "\n[" + path + "]\n";
        for (const auto& [name, value] : values)
            AppendValue(out, name, value);
    }
    out += '\n';
    return out;
}
