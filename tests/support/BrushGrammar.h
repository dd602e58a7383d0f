// The brush document's grammar, checked line by line: the brush head, the
// list head, polygons (head, Origin, Normal, TextureU and TextureV or
// neither, three Vertex lines, end), the list end and one "End Brush" at the
// end, every line ended by CR LF and free of any other control byte. Shared
// by the tests and the writer's fuzz target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brush_grammar {

inline bool IsControl(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F;
}

inline bool Digits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What "%+013.6f" writes: a sign, digits, a point and six decimals, or a
// sign and inf or nan padded on the left with spaces.
inline bool Real(std::string_view s)
{
    s.remove_prefix(std::min(s.find_first_not_of(' '), s.size()));
    if (s.empty() || (s[0] != '+' && s[0] != '-'))
        return false;
    s.remove_prefix(1);
    if (s == "inf" || s == "nan")
        return true;
    const std::size_t point = s.find('.');
    return point != std::string_view::npos && Digits(s.substr(0, point)) && s.size() - point == 7 &&
           Digits(s.substr(point + 1));
}

inline bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// "         Label    x,y,z" with label padded to nine characters.
inline bool BodyLine(std::string_view line, std::string_view label)
{
    std::string head = "         " + std::string(label);
    head.resize(18, ' ');
    if (!StartsWith(line, head))
        return false;
    line.remove_prefix(head.size());
    const std::size_t a = line.find(','), b = line.find(',', a + 1);
    return a != std::string_view::npos && b != std::string_view::npos && line.find(',', b + 1) == std::string_view::npos &&
           Real(line.substr(0, a)) && Real(line.substr(a + 1, b - a - 1)) && Real(line.substr(b + 1));
}

// "      Begin Polygon [Texture=name ][Flags=n ]Link=n"; a texture name holds
// any byte but a control byte.
inline bool PolygonHead(std::string_view line)
{
    constexpr std::string_view begin = "      Begin Polygon ";
    if (!StartsWith(line, begin))
        return false;
    line.remove_prefix(begin.size());
    const std::size_t link = line.rfind("Link=");
    if (link == std::string_view::npos || !Digits(line.substr(link + 5)))
        return false;
    std::string_view pieces = line.substr(0, link);
    const std::size_t flags = pieces.rfind("Flags=");
    if (flags != std::string_view::npos && (flags == 0 || pieces[flags - 1] == ' ') &&
        pieces.size() > flags + 7 && Digits(pieces.substr(flags + 6, pieces.size() - flags - 7)) &&
        pieces.back() == ' ')
        pieces = pieces.substr(0, flags);
    return pieces.empty() || (StartsWith(pieces, "Texture=") && pieces.back() == ' ');
}

// The document's lines, each without its CR LF; a fault when a line has no
// CR LF or a lone CR or LF.
inline std::string SplitLines(std::string_view text, std::vector<std::string_view>& lines)
{
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        if (end == std::string_view::npos)
            return "line " + std::to_string(lines.size() + 1) + " has no CR LF";
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    return {};
}

// Empty when text is a whole document; else the first fault, naming its line
// (from 1). finished false: text may stop after any whole line before the
// "End Brush", as a failed write leaves it.
inline std::string DocumentFault(std::string_view text, bool finished = true)
{
    std::vector<std::string_view> lines;
    std::string fault = SplitLines(text, lines);
    if (!fault.empty())
        return fault;
    static constexpr std::string_view kBody[] = {"Origin", "Normal", "TextureU", "TextureV", "Vertex", "Vertex",
                                                 "Vertex"};
    enum class At { BrushHead, ListHead, PolygonOrListEnd, Body, BrushEnd, Done } at = At::BrushHead;
    std::size_t body = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::string where = "line " + std::to_string(i + 1) + " \"" + std::string(line) + "\": ";
        if (std::any_of(line.begin(), line.end(), IsControl))
            return where + "holds a control byte";
        switch (at) {
        case At::BrushHead:
            if (!StartsWith(line, "Begin Brush Name="))
                return where + "not the brush head";
            at = At::ListHead;
            break;
        case At::ListHead:
            if (line != "   Begin PolyList")
                return where + "not the list head";
            at = At::PolygonOrListEnd;
            break;
        case At::PolygonOrListEnd:
            if (line == "   End PolyList") {
                at = At::BrushEnd;
            } else if (PolygonHead(line)) {
                at = At::Body;
                body = 0;
            } else {
                return where + "neither a polygon head nor the list end";
            }
            break;
        case At::Body:
            if (line == "      End Polygon" && body == std::size(kBody)) {
                at = At::PolygonOrListEnd;
                break;
            }
            if (body == 2 && BodyLine(line, "Vertex"))
                body = 4; // a plain body has no texture axes
            if (body >= std::size(kBody) || !BodyLine(line, kBody[body]))
                return where + "not the polygon's next line";
            ++body;
            break;
        case At::BrushEnd:
            if (line != "End Brush")
                return where + "not the brush end";
            at = At::Done;
            break;
        case At::Done:
            return where + "after the brush end";
        }
    }
    if (finished && at != At::Done)
        return "the document stops before its \"End Brush\"";
    if (!finished && at == At::Done)
        return "a failed document ends with \"End Brush\"";
    return {};
}

} // namespace brush_grammar
