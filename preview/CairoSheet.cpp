/*
 * Turns a sheet into PNG bytes in memory through a cairo image surface. The sheet's pixels are
 * copied in first, then rectangles, lines and texts are drawn over them in that order, so later
 * kinds cover earlier ones. Drawing errors are checked once, before the encoding.
 */
#include "preview/CairoSheet.h"

#include "preview/SheetText.h"

#include <cairo.h>

#include <cstdint>
#include <memory>

namespace {

void SetColour(cairo_t* cr, Rgb c)
{
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

void CopyPixels(const Sheet& sheet, cairo_surface_t* surface)
{
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards, or
    // it may work from stale contents.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < sheet.height; ++y) {
        // Rows are found by cairo's stride, in bytes, which may exceed four times the width.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < sheet.width; ++x) {
            const Rgb p = sheet.At(x, y);
            // One native-endian word per pixel, red high: (255, 128, 0) becomes 0xFFFF8000. RGB24
            // ignores the top byte.
            row[x] = 0xFF000000u | (std::uint32_t{p.r} << 16) | (std::uint32_t{p.g} << 8) | p.b;
        }
    }
    cairo_surface_mark_dirty(surface);
}

void DrawText(cairo_t* cr, const SheetText& t)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           t.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, t.size);
    const std::string text = CodePageToUtf8(t.text);
    cairo_text_extents_t extents;
    // The advance, not the inked width, sets the anchor: an advance of 40 at x 100 starts at 80
    // for kMiddle and 60 for kEnd. t.y is the baseline.
    cairo_text_extents(cr, text.c_str(), &extents);
    double x = t.x;
    if (t.anchor == TextAnchor::kMiddle)
        x -= extents.x_advance / 2;
    else if (t.anchor == TextAnchor::kEnd)
        x -= extents.x_advance;
    SetColour(cr, t.colour);
    cairo_move_to(cr, x, t.y);
    cairo_show_text(cr, text.c_str());
}

} // namespace

bool SheetToPng(const Sheet& sheet, std::string& png)
{
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheet.width, sheet.height), cairo_surface_destroy);
    // Cairo returns an error surface rather than null, so the status is what tells.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    CopyPixels(sheet, surface.get());
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
    for (const SheetRect& r : sheet.rects) {
        // The half pixel centres the one-wide outline on a pixel: at x 10 it covers 10 to 11
        // instead of blurring across two columns.
        cairo_rectangle(cr.get(), r.x + 0.5, r.y + 0.5, r.w, r.h);
        SetColour(cr.get(), r.fill);
        // Preserve keeps the path for the stroke below.
        cairo_fill_preserve(cr.get());
        SetColour(cr.get(), r.stroke);
        cairo_set_line_width(cr.get(), 1);
        cairo_stroke(cr.get());
    }
    for (const SheetLine& l : sheet.lines) {
        cairo_move_to(cr.get(), l.x0, l.y0);
        cairo_line_to(cr.get(), l.x1, l.y1);
        SetColour(cr.get(), l.colour);
        cairo_set_line_width(cr.get(), l.width);
        cairo_stroke(cr.get());
    }
    for (const SheetText& t : sheet.texts)
        DrawText(cr.get(), t);
    // A cairo context keeps its first error and ignores later drawing, so one check covers every
    // shape above.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    // Into memory: the file is written as every output is, whole or not at all.
    const auto append = [](void* out, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    png.clear();
    return cairo_surface_write_to_png_stream(surface.get(), append, &png) == CAIRO_STATUS_SUCCESS;
}

std::string PngLibraryProblem()
{
    return {};
}
