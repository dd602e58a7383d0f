#include "preview/BrushPolygons.h"

#include <charconv>
#include <utility>

namespace {

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool Consume(std::string_view& s, std::string_view word)
{
    if (s.substr(0, word.size()) != word)
        return false;
    s.remove_prefix(word.size());
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Numbers as the writer formats them, digits and a point, in one division:
// the digits below 2^53 and a power of ten up to 10^22 are exact doubles, so
// the quotient is rounded once, to the value from_chars gives. False for any
// other text, which from_chars then reads.
bool ReadPlainDecimal(std::string_view& s, double& value)
{
    const char* p = s.data();
    const char* end = p + s.size();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    std::uint64_t digits = 0;
    int count = 0, decimals = 0;
    for (; p < end && IsDigit(*p) && count < 20; ++p, ++count)
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
    if (p < end && *p == '.')
        for (++p; p < end && IsDigit(*p) && count < 20; ++p, ++count, ++decimals)
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
    if (count == 0 || count > 19 || digits > (std::uint64_t{1} << 53) || decimals > 22 ||
        (p < end && (IsDigit(*p) || *p == 'e' || *p == 'E')))
        return false;
    const double magnitude = static_cast<double>(digits) / kPowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    s.remove_prefix(static_cast<std::size_t>(p - s.data()));
    return true;
}

// The writer puts '+' before positive numbers; from_chars does not take it.
double ReadNumber(std::string_view& s)
{
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double value = 0;
    if (ReadPlainDecimal(s, value))
        return value;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc())
        value = 0;
    s.remove_prefix(static_cast<std::size_t>(end - s.data()));
    return value;
}

PreviewVertex ReadVertex(std::string_view s)
{
    PreviewVertex v;
    s = TrimLeft(s);
    v.x = ReadNumber(s);
    Consume(s, ",");
    v.y = ReadNumber(s);
    Consume(s, ",");
    v.z = ReadNumber(s);
    return v;
}

// The head's pieces are separated by single spaces; a texture name may hold
// spaces itself, so it runs up to the next " Flags=" or " Link=".
std::string_view ReadHead(std::string_view s, std::uint32_t& flags)
{
    std::string_view texture;
    if (Consume(s, "Texture=")) {
        std::size_t end = s.find(" Flags=");
        if (end == std::string_view::npos)
            end = s.find(" Link=");
        if (end == std::string_view::npos)
            end = s.size();
        texture = s.substr(0, end);
        s.remove_prefix(end);
        s = TrimLeft(s);
    }
    flags = 0;
    if (Consume(s, "Flags="))
        std::from_chars(s.data(), s.data() + s.size(), flags);
    return texture;
}

}  // namespace

void BrushDocumentReader::Line(std::string_view line)
{
    BrushDocument& document = m_document;
    line = TrimLeft(line);
    // Most lines are none of the four: told by their first letter.
    if (line.empty() || (line.front() != 'V' && line.front() != 'B' && line.front() != 'E'))
        return;
    line = TrimRight(line);
    if (Consume(line, "Vertex")) {
        if (m_inPolygon) {
            document.vertices.push_back(ReadVertex(line));
            ++document.polygons.back().count;
        }
    } else if (Consume(line, "Begin Polygon")) {
        BrushPolygon polygon;
        const std::string_view texture = ReadHead(TrimLeft(line), polygon.flags);
        auto it = m_textureIndex.find(texture);
        if (it == m_textureIndex.end()) {
            it = m_textureIndex.emplace(std::string(texture), static_cast<std::uint32_t>(document.textures.size())).first;
            document.textures.emplace_back(texture);
        }
        polygon.texture = it->second;
        polygon.first = document.vertices.size();
        document.polygons.push_back(polygon);
        m_inPolygon = true;
    } else if (Consume(line, "End Polygon")) {
        m_inPolygon = false;
    } else if (Consume(line, "Begin Brush Name=")) {
        document.name = std::string(line);
    }
}

BrushDocument ReadBrushDocument(std::string_view text)
{
    BrushDocumentReader reader;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        reader.Line(text.substr(0, eol));
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    }
    return reader.Take();
}
