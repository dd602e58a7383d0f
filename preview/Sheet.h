// The preview sheet of a brush: four views drawn into one picture (top, front,
// side and a three-quarter view) with rulers and a legend. The shaded
// polygons are drawn into a pixel image with a depth buffer, which orders
// nested and intersecting polygons correctly in every view; rulers, labels
// and the legend are kept as shapes on top, so each output format draws its
// own text.
#pragma once

#include "preview/BrushPolygons.h"

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct SheetLine {
    double x0, y0, x1, y1;
    Rgb colour;
    double width;
};

struct SheetRect {
    double x, y, w, h;
    Rgb fill;
    Rgb stroke;
};

enum class TextAnchor { kStart, kMiddle, kEnd };

struct SheetText {
    double x, y;      // the base line's anchor point
    std::string text; // bytes of the system's code page, as written in the brush
    double size;
    TextAnchor anchor;
    Rgb colour;
    bool bold = false;
};

// The offset of pixel (x, y) in a buffer of rows width pixels long, row by
// row from the top; x, y and width are never negative.
inline std::size_t PixelOffset(int x, int y, int width)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

// A view's drawing area on the sheet, in pixels.
struct SheetArea {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Sheet {
    int width = 0, height = 0;
    std::vector<Rgb> pixels; // width * height, row by row from the top
    std::vector<SheetRect> rects;
    std::vector<SheetLine> lines;
    std::vector<SheetText> texts;

    // Top, front, side, three-quarter.
    SheetArea views[4];
    int droppedPolygons = 0;
    // Of the brush's edges, as the conversion counts them.
    std::size_t openEdges = 0, flippedFaces = 0;
    std::vector<std::string> textures; // in legend order, "" for no texture

    Rgb At(int x, int y) const { return pixels[PixelOffset(x, y, width)]; }
};

namespace SheetColours {
inline constexpr Rgb kBackground{255, 255, 255};
inline constexpr Rgb kViewBackground{246, 246, 242};
// Back faces are hatched in these two, a pattern no texture colour makes.
inline constexpr Rgb kBackFace{70, 70, 70};
inline constexpr Rgb kBackFaceHatch{250, 200, 40};
inline constexpr Rgb kDropped{230, 0, 0};
inline constexpr Rgb kOpenEdge{200, 0, 200};
inline constexpr Rgb kUntextured{200, 200, 200};
} // namespace SheetColours

// The colour of the n-th texture of the legend, before shading.
Rgb TextureColour(std::size_t n);

inline constexpr int kSheetWidth = 1180;
inline constexpr int kSheetHeight = 840;

Sheet DrawSheet(const BrushDocument& brush);
