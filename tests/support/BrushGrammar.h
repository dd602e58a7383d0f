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
    constexpr std::string_view kSpaces = "         ";
    if (line.size() < 18 || line.substr(0, 9) != kSpaces || line.substr(9, label.size()) != label ||
        line.substr(9 + label.size(), 9 - label.size()) != kSpaces.substr(0, 9 - label.size()))
        return false;
    line.remove_prefix(18);
    const std::size_t a = line.find(','), b = line.find(',', a + 1);
    return a != std::string_view::npos && b != std::string_view::npos &&
           line.find(',', b + 1) == std::string_view::npos && Real(line.substr(0, a)) &&
           Real(line.substr(a + 1, b - a - 1)) && Real(line.substr(b + 1));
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
    if (flags != std::string_view::npos && (flags == 0 || pieces[flags - 1] == ' ') && pieces.size() > flags + 7 &&
        Digits(pieces.substr(flags + 6, pieces.size() - flags - 7)) && pieces.back() == ' ')
        pieces = pieces.substr(0, flags);
    return pieces.empty() || (StartsWith(pieces, "Texture=") && pieces.back() == ' ');
}

// The lines of one document, fed one at a time without their CR LF: the
// first fault is kept, naming its line (from 1).
class LineChecker {
public:
    void Line(std::string_view line)
    {
        ++m_count;
        if (!m_fault.empty())
            return;
        const std::string fault = Check(line);
        if (!fault.empty())
            m_fault = "line " + std::to_string(m_count) + " \"" + std::string(line) + "\": " + fault;
    }

    // Empty when the lines so far are a whole document. finished false: they
    // may stop after any line before the "End Brush", as a failed write
    // leaves them.
    std::string Fault(bool finished) const
    {
        if (!m_fault.empty())
            return m_fault;
        if (finished && m_at != At::Done)
            return "the document stops before its \"End Brush\"";
        if (!finished && m_at == At::Done)
            return "a failed document ends with \"End Brush\"";
        return {};
    }

private:
    enum class At { BrushHead, ListHead, PolygonOrListEnd, Body, BrushEnd, Done };

    std::string Check(std::string_view line)
    {
        static constexpr std::string_view kBody[] = {"Origin", "Normal", "TextureU", "TextureV",
                                                     "Vertex", "Vertex", "Vertex"};
        if (std::any_of(line.begin(), line.end(), IsControl))
            return "holds a control byte";
        switch (m_at) {
        case At::BrushHead:
            m_at = At::ListHead;
            return StartsWith(line, "Begin Brush Name=") ? "" : "not the brush head";
        case At::ListHead:
            m_at = At::PolygonOrListEnd;
            return line == "   Begin PolyList" ? "" : "not the list head";
        case At::PolygonOrListEnd:
            m_at = line == "   End PolyList" ? At::BrushEnd : At::Body;
            m_body = 0;
            return m_at == At::BrushEnd || PolygonHead(line) ? "" : "neither a polygon head nor the list end";
        case At::Body:
            if (line == "      End Polygon" && m_body == std::size(kBody)) {
                m_at = At::PolygonOrListEnd;
                return {};
            }
            if (m_body == 2 && BodyLine(line, "Vertex"))
                m_body = 4; // a plain body has no texture axes
            if (m_body >= std::size(kBody) || !BodyLine(line, kBody[m_body]))
                return "not the polygon's next line";
            ++m_body;
            return {};
        case At::BrushEnd:
            m_at = At::Done;
            return line == "End Brush" ? "" : "not the brush end";
        case At::Done:
            break;
        }
        return "after the brush end";
    }

    At m_at = At::BrushHead;
    std::size_t m_body = 0;
    std::size_t m_count = 0;
    std::string m_fault;
};

// Empty when text is a whole document, every line ended by CR LF; else the
// first fault. finished as for LineChecker::Fault.
inline std::string DocumentFault(std::string_view text, bool finished = true)
{
    LineChecker checker;
    for (std::size_t lines = 1; !text.empty(); ++lines) {
        const std::size_t end = text.find("\r\n");
        if (end == std::string_view::npos)
            return "line " + std::to_string(lines) + " has no CR LF";
        checker.Line(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    return checker.Fault(finished);
}

} // namespace brush_grammar
