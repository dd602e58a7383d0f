/*
 * Builds the whole SVG document as one string: the header, the embedded bitmap, then a group of
 * rectangles, lines and texts. SVG paints in document order, so the bitmap lies beneath the shapes
 * and the texts come out on top. Numbers and colours pass through small formatters, while texts
 * are converted to UTF-8 and escaped on the way in.
 */
#include "preview/SvgSheet.h"

#include "base/Text.h"
#include "preview/PngEncode.h"
#include "preview/SheetText.h"

#include <charconv>

namespace {

std::string Escaped(std::string_view text)
{
    std::string out;
    // The escaped characters are ASCII and cannot occur inside a multi-byte UTF-8 sequence, so the
    // converted text can be examined byte by byte.
    for (char c : CodePageToUtf8(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

std::string Num(double v)
{
    char text[32];
    // to_chars ignores the locale, so the decimal sign stays a point as SVG needs; 12.34 becomes
    // "12.3". A number too long for the buffer comes out as "0".
    auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 1);
    return ec == std::errc() ? std::string(text, end) : "0";
}

std::string Colour(Rgb c)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s = "#";
    for (std::uint8_t v : {c.r, c.g, c.b}) {
        // The high half goes first: 200 is 0xC8 and gives "c8".
        s.push_back(kHex[v >> 4]);
        s.push_back(kHex[v & 15]);
    }
    return s;
}

const char* Anchor(TextAnchor a)
{
    return a == TextAnchor::kStart ? "start" : a == TextAnchor::kMiddle ? "middle" : "end";
}

} // namespace

std::string SheetToSvg(const Sheet& sheet)
{
    // The viewBox repeats the width and height, so one unit in the shapes' coordinates is one
    // pixel of the bitmap.
    const std::string w = std::to_string(sheet.width), h = std::to_string(sheet.height);
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
        w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
    svg += "<image x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h +
           "\" style=\"image-rendering:pixelated\" xlink:href=\"data:image/png;base64,";
    svg += Base64(EncodePng(sheet.width, sheet.height, sheet.pixels));
    svg += "\"/>\n<g font-family=\"DejaVu Sans, Arial, sans-serif\">\n";
    for (const SheetRect& r : sheet.rects)
        svg += "<rect x=\"" + Num(r.x) + "\" y=\"" + Num(r.y) + "\" width=\"" + Num(r.w) + "\" height=\"" + Num(r.h) +
               "\" fill=\"" + Colour(r.fill) + "\" stroke=\"" + Colour(r.stroke) + "\" stroke-width=\"1\"/>\n";
    for (const SheetLine& l : sheet.lines)
        svg += "<line x1=\"" + Num(l.x0) + "\" y1=\"" + Num(l.y0) + "\" x2=\"" + Num(l.x1) + "\" y2=\"" + Num(l.y1) +
               "\" stroke=\"" + Colour(l.colour) + "\" stroke-width=\"" + Num(l.width) + "\"/>\n";
    // The bold piece first closes the fill attribute's quote and leaves its own open; the "\">"
    // after it closes whichever of the two came last.
    for (const SheetText& t : sheet.texts)
        svg += "<text x=\"" + Num(t.x) + "\" y=\"" + Num(t.y) + "\" font-size=\"" + Num(t.size) + "\" text-anchor=\"" +
               Anchor(t.anchor) + "\" fill=\"" + Colour(t.colour) + (t.bold ? "\" font-weight=\"bold" : "") + "\">" +
               Escaped(t.text) + "</text>\n";
    svg += "</g>\n</svg>\n";
    return svg;
}
