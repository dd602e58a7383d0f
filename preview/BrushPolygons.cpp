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

// The writer puts '+' before positive numbers; from_chars does not take it.
double ReadNumber(std::string_view& s)
{
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double value = 0;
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

} // namespace

void BrushDocumentReader::Reserve(std::size_t polygons, std::size_t vertices)
{
    m_document.polygons.reserve(polygons);
    m_document.vertices.reserve(vertices);
}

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
            it = m_textureIndex.emplace(std::string(texture), static_cast<std::uint32_t>(document.textures.size()))
                     .first;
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
