#include "preview/BrushPolygons.h"

#include <charconv>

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
BrushPolygon ReadHead(std::string_view s)
{
    BrushPolygon polygon;
    if (Consume(s, "Texture=")) {
        std::size_t end = s.find(" Flags=");
        if (end == std::string_view::npos)
            end = s.find(" Link=");
        if (end == std::string_view::npos)
            end = s.size();
        polygon.texture = std::string(s.substr(0, end));
        s.remove_prefix(end);
        s = TrimLeft(s);
    }
    if (Consume(s, "Flags=")) {
        std::uint32_t flags = 0;
        std::from_chars(s.data(), s.data() + s.size(), flags);
        polygon.flags = flags;
    }
    return polygon;
}

}  // namespace

BrushDocument ReadBrushDocument(std::string_view text)
{
    BrushDocument document;
    BrushPolygon* current = nullptr;
    while (!text.empty()) {
        std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        line = TrimRight(TrimLeft(line));
        if (Consume(line, "Vertex")) {
            if (current)
                current->vertices.push_back(ReadVertex(line));
        } else if (Consume(line, "Begin Polygon")) {
            document.polygons.push_back(ReadHead(TrimLeft(line)));
            current = &document.polygons.back();
        } else if (Consume(line, "End Polygon")) {
            current = nullptr;
        } else if (Consume(line, "Begin Brush Name=")) {
            document.name = std::string(line);
        }
    }
    return document;
}
