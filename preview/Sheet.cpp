/*
 * Draws a brush as one picture with four views, rulers and a legend. DrawSheet has Prepare collect
 * the bounding box and the dropped polygons, derives a Mapping for each view, and hands both to
 * DrawViews. There polygons are projected and split into triangles that compete in a depth buffer,
 * whose polygon numbers are then turned into colours. Edge counting runs beside this and fills the
 * open edge list in Prepared and the counts in the sheet. The legend prints those counts, so it
 * has to come after DrawViews.
 */
#include "preview/Sheet.h"

#include "t3d/EdgeCensus.h"
#include "t3d/EditorLimits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <system_error>
#include <thread>

namespace {

using Vec = std::array<double, 3>;

double Dot(const Vec& a, const Vec& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec Cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec Normalized(const Vec& v)
{
    const double length = std::sqrt(Dot(v, v));
    // A zero vector stays zero instead of being divided by zero; a NaN length fails the test too
    // and also gives zero.
    return length > 0 ? Vec{v[0] / length, v[1] / length, v[2] / length} : Vec{0, 0, 0};
}
Vec ToVec(const PreviewVertex& v)
{
    return {v.x, v.y, v.z};
}
bool Finite(const Vec& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// A view's rows are the sheet's right, up and toward-the-viewer directions in
// the editor's coordinates. The editor's axes are left-handed (X forward, Y
// right, Z up), so every view has determinant -1 and nothing is mirrored.
struct View {
    const char* title;
    Vec rows[3];
    // Orthographic views: the world axis along each ruler, and whether it
    // grows with the sheet's right or up direction.
    int hAxis = -1, vAxis = -1;
    // -1 marks an axis that runs against the sheet's direction: in the top view Y grows downwards.
    double hSign = 1, vSign = 1;
};

View ThreeQuarterView()
{
    const Vec toward = Normalized({-0.8, 1.0, 0.75});
    // World Z less its part along `toward`, which leaves a vector at right angles to it. The right
    // direction is Cross(toward, up) in that order; swapping the two would give determinant +1 and
    // mirror the picture.
    const Vec up = Normalized({-toward[2] * toward[0], -toward[2] * toward[1], 1 - toward[2] * toward[2]});
    return View{"Three-quarter: from -X, +Y, above", {Cross(toward, up), up, toward}};
}

std::array<View, 4> Views()
{
    return {View{"Top: looking down Z", {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, 0, 1, 1, -1},
            View{"Front: looking along -Y", {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, 0, 2, 1, 1},
            View{"Side: looking along +X", {{0, 1, 0}, {0, 0, 1}, {-1, 0, 0}}, 1, 2, 1, 1}, ThreeQuarterView()};
}

// Per polygon of the brush, whose vertices it reads.
struct Prepared {
    // Not owned: the document must outlive this struct.
    const BrushDocument* brush = nullptr;
    // Indexed like the brush's polygons.
    std::vector<bool> dropped;
    // Filled by CountEdges, not by Prepare, so it may be read only after the count has finished.
    std::vector<WrittenEdge> open;
    Vec low{0, 0, 0}, high{0, 0, 0};
    // While true, no finite vertex has been met and the zero bounds mean nothing.
    bool empty = true;
};

// A triangle by the editor's rule; a merged polygon, whose corners may lie
// on a straight line, only when none of its fan's triangles would stay.
bool EditorDrops(const PolygonCorners& corners)
{
    if (corners.size() < 3)
        return true;
    auto point = [&](std::size_t k) { return ASE::VECTOR3{corners[k].x, corners[k].y, corners[k].z}; };
    // The fan starts at corner 0. One triangle that stays keeps the whole polygon, even if others
    // of the fan would go; a plain triangle gets a single pass.
    for (std::size_t k = 1; k + 1 < corners.size(); ++k)
        if (!EditorDropsTriangle(point(0), point(k), point(k + 1)))
            return false;
    return true;
}

// Newell's normal: the winding's facing for any planar polygon.
Vec WindingNormal(const PolygonCorners& c)
{
    // The sum runs round the closed outline, so the starting corner doesn't matter. Corners
    // (0,0,0), (1,0,0), (0,1,0) give (0,0,1), which the top view takes as facing the viewer. An
    // outline without area ends as the zero vector.
    Vec n{0, 0, 0};
    for (std::size_t i = 0; i < c.size(); ++i) {
        const Vec a = ToVec(c[i]);
        const Vec b = ToVec(c[(i + 1) % c.size()]);
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    return Normalized(n);
}

void Widen(Prepared& p, const Vec& v)
{
    // One infinite or NaN coordinate would ruin the centre and scale of all views, so such a
    // vertex is left out of the box.
    if (!Finite(v))
        return;
    for (std::size_t k = 0; k < 3; ++k) {
        // The first finite vertex sets both bounds; widening from the initial zeros would wrongly
        // pull the origin into the box.
        p.low[k] = p.empty ? v[k] : std::min(p.low[k], v[k]);
        p.high[k] = p.empty ? v[k] : std::max(p.high[k], v[k]);
    }
    p.empty = false;
}

// The brush's open edges and flipped faces, counted as after a conversion.
void CountEdges(const BrushDocument& brush, Prepared& p, Sheet& sheet)
{
    // The callbacks give the corner count of polygon i, the vertex index of its n-th corner and
    // the position of vertex k. Dropped polygons are counted too. Apart from p.open and the two
    // totals nothing is written, which lets this run while the views are drawn.
    const EdgeCensus census = CountIndexedPolygonEdges(
        brush.polygons.size(), [&](std::size_t i) { return brush.polygons[i].count; },
        [&](std::size_t i, std::size_t n) { return brush.corners[brush.polygons[i].first + n]; }, brush.vertices.size(),
        [&](std::size_t k) {
            const PreviewVertex& v = brush.vertices[k];
            return ASE::VECTOR3{v.x, v.y, v.z};
        },
        &p.open);
    sheet.openEdges = census.openEdges;
    sheet.flippedFaces = census.flippedFaces;
}

// Adds to droppedCount without resetting it, so the caller has to start it at zero.
Prepared Prepare(const BrushDocument& brush, int& droppedCount)
{
    Prepared p;
    p.brush = &brush;
    p.dropped.reserve(brush.polygons.size());
    for (const BrushPolygon& polygon : brush.polygons) {
        const PolygonCorners corners = brush.VerticesOf(polygon);
        // Dropped polygons widen the box as well, since DrawDropped still has to show them inside
        // the view.
        for (const PreviewVertex& v : corners)
            Widen(p, ToVec(v));
        const bool dropped = EditorDrops(corners);
        droppedCount += dropped;
        p.dropped.push_back(dropped);
    }
    return p;
}

// Where a view's picture goes: the area's centre shows the brush's centre.
struct Mapping {
    SheetArea area;
    // In the view's own directions, as Project returns it, not in the editor's coordinates.
    Vec centre;
    double scale = 1;

    double X(const Vec& screen) const { return area.x + area.w / 2.0 + (screen[0] - centre[0]) * scale; }
    // Subtracted because sheet rows grow downwards. With area.y 34, height 326 and scale 2, a
    // point 10 units above the centre lands at 34 + 163 - 20 = 177.
    double Y(const Vec& screen) const { return area.y + area.h / 2.0 - (screen[1] - centre[1]) * scale; }
};

Vec Project(const View& view, const Vec& v)
{
    // The third component grows towards the viewer and serves as depth.
    return {Dot(view.rows[0], v), Dot(view.rows[1], v), Dot(view.rows[2], v)};
}

// The largest scale at which the brush's box fits every given view.
double FitScale(const Prepared& p, const View* views, int count, const SheetArea& area)
{
    constexpr double kMargin = 8;
    double scale = std::numeric_limits<double>::infinity();
    for (int i = 0; i < count; ++i) {
        Vec low{1e300, 1e300, 0}, high{-1e300, -1e300, 0};
        // The three bits of `corner` choose low or high on X, Y and Z: corner 5 is high X, low Y,
        // high Z. A slanted view can have its extremes at any of the eight.
        for (int corner = 0; corner < 8; ++corner) {
            const Vec v{corner & 1 ? p.high[0] : p.low[0], corner & 2 ? p.high[1] : p.low[1],
                        corner & 4 ? p.high[2] : p.low[2]};
            const Vec s = Project(views[i], v);
            for (std::size_t k = 0; k < 2; ++k) {
                low[k] = std::min(low[k], s[k]);
                high[k] = std::max(high[k], s[k]);
            }
        }
        // A flat extent sets no limit and would divide by zero. Otherwise a box 100 units across
        // in an area 366 pixels wide allows (366 - 16) / 100 = 3.5 pixels a unit.
        if (high[0] - low[0] > 0)
            scale = std::min(scale, (area.w - 2 * kMargin) / (high[0] - low[0]));
        if (high[1] - low[1] > 0)
            scale = std::min(scale, (area.h - 2 * kMargin) / (high[1] - low[1]));
    }
    // Still infinite when no view has any extent, as for an empty brush or a single point.
    return std::isfinite(scale) ? scale : 1.0;
}

Rgb Scaled(Rgb c, double f)
{
    // Clamped before the cast, as converting an out-of-range double to a byte is undefined.
    auto channel = [f](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v * f, 0.0, 255.0)); };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

// A lamp above, left of and in front of the viewer, fixed to the view: its
// direction in the editor's coordinates.
Vec Lamp(const View& view)
{
    const Vec lamp = Normalized({-0.35, 0.5, 0.8});
    // Multiplies by the transposed rows, which undoes Project because the rows are orthonormal.
    // Normals can then be compared with the lamp directly, without projecting them first.
    return {view.rows[0][0] * lamp[0] + view.rows[1][0] * lamp[1] + view.rows[2][0] * lamp[2],
            view.rows[0][1] * lamp[0] + view.rows[1][1] * lamp[1] + view.rows[2][1] * lamp[2],
            view.rows[0][2] * lamp[0] + view.rows[1][2] * lamp[1] + view.rows[2][2] * lamp[2]};
}

double Shade(const Vec& lamp, const Vec& normal)
{
    // Faces turned away from the lamp keep 0.45 of their colour, a dot product of 0.5 gives 0.725,
    // and a face square to the lamp gets it in full.
    return 0.45 + 0.55 * std::max(0.0, Dot(normal, lamp));
}

// Depth and polygon number for the pixels of one area, indexed from the area's own corner rather
// than the sheet's. PixelOffset(0, h, w) is simply h * w, the element count. Depth starts at minus
// infinity so that any finite depth wins, and id -1 means background.
struct ViewBuffer {
    SheetArea area;
    std::vector<float> depth;
    std::vector<int> id;

    explicit ViewBuffer(const SheetArea& a)
        : area(a), depth(PixelOffset(0, a.h, a.w), -std::numeric_limits<float>::infinity()),
          id(PixelOffset(0, a.h, a.w), -1)
    {
    }
};

struct ScreenPoint {
    double x, y, z;
};

// Pixel centres inside the triangle (either winding) that are nearer than
// what the buffer holds take the polygon.
void FillTriangle(ViewBuffer& buffer, const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c, int polygon)
{
    // Twice the signed area. The negated comparison turns away NaN as well as slivers, which `<=`
    // would let through.
    const double area2 = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (!(std::fabs(area2) > 1e-9))
        return;
    const SheetArea& r = buffer.area;
    // Clipping the triangle's box to the area keeps the buffer index below within range.
    const int x0 = std::max(r.x, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(r.x + r.w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(r.y, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(r.y + r.h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y) {
        const double py = y + 0.5;
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5;
            // Dividing by the signed area makes the weights positive inside for both windings.
            // They add up to 1, so the third follows from the other two.
            const double wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area2;
            const double wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area2;
            const double wc = 1 - wa - wb;
            if (wa < 0 || wb < 0 || wc < 0)
                continue;
            const float z = static_cast<float>(wa * a.z + wb * b.z + wc * c.z);
            const std::size_t at = PixelOffset(x - r.x, y - r.y, r.w);
            // At equal depth the polygon drawn first keeps the pixel. This also settles pixel
            // centres lying exactly on an edge shared by two triangles, since zero weights count
            // as inside.
            if (z > buffer.depth[at]) {
                buffer.depth[at] = z;
                buffer.id[at] = polygon;
            }
        }
    }
}

void Plot(Sheet& sheet, const SheetArea& r, int x, int y, Rgb colour)
{
    // Clipping to the view's area keeps lines out of the neighbouring views, which may be drawn at
    // the same time.
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h)
        sheet.pixels[PixelOffset(x, y, sheet.width)] = colour;
}

void PlotLine(Sheet& sheet, const SheetArea& r, double xa, double ya, double xb, double yb, Rgb colour)
{
    if (!std::isfinite(xa) || !std::isfinite(ya) || !std::isfinite(xb) || !std::isfinite(yb))
        return;
    const double steps = std::clamp(std::ceil(std::max(std::fabs(xb - xa), std::fabs(yb - ya))), 1.0, 4096.0);
    for (int i = 0; i <= steps; ++i) {
        const double t = i / steps;
        Plot(sheet, r, static_cast<int>(std::floor(xa + (xb - xa) * t)),
             static_cast<int>(std::floor(ya + (yb - ya) * t)), colour);
    }
}

// Polygons the editor drops are drawn over everything, outlined in red with a
// mark at their first corner, so even one of no area shows.
void DrawDropped(Sheet& sheet, const Prepared& p, const View& view, const Mapping& map)
{
    for (std::size_t i = 0; i < p.brush->polygons.size(); ++i) {
        const PolygonCorners c = p.brush->VerticesOf(p.brush->polygons[i]);
        if (!p.dropped[i] || c.empty())
            continue;
        for (std::size_t k = 0; k < c.size(); ++k) {
            // The modulus closes the outline and also copes with polygons of one or two corners.
            const Vec a = Project(view, ToVec(c[k])), b = Project(view, ToVec(c[(k + 1) % c.size()]));
            PlotLine(sheet, map.area, map.X(a), map.Y(a), map.X(b), map.Y(b), SheetColours::kDropped);
        }
        const Vec s = Project(view, ToVec(c[0]));
        // A corner that isn't finite has no pixel, and casting it to int would be undefined.
        if (!std::isfinite(map.X(s)) || !std::isfinite(map.Y(s)))
            continue;
        const int mx = static_cast<int>(std::floor(map.X(s))), my = static_cast<int>(std::floor(map.Y(s)));
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                Plot(sheet, map.area, mx + dx, my + dy, SheetColours::kDropped);
    }
}

void DrawView(Sheet& sheet, const Prepared& p, const View& view, const Mapping& map)
{
    // Local to the call, so views drawn in parallel share no depth values.
    ViewBuffer buffer(map.area);
    std::vector<ScreenPoint> points;
    const std::size_t count = p.brush->polygons.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (p.dropped[i])
            continue;
        points.clear();
        for (const PreviewVertex& v : p.brush->VerticesOf(p.brush->polygons[i])) {
            const Vec s = Project(view, ToVec(v));
            points.push_back({map.X(s), map.Y(s), s[2]});
        }
        // Splits the polygon into a fan round its first corner; the triangles carry the same
        // number, so no inner edges show up later.
        for (std::size_t k = 1; k + 1 < points.size(); ++k)
            FillTriangle(buffer, points[0], points[k], points[k + 1], static_cast<int>(i));
    }
    // Colours for the polygons that show only: far fewer than the brush has.
    std::vector<Rgb> base(sheet.textures.size());
    // Indexed by texture number exactly as the legend is, so swatches and faces agree.
    for (std::size_t t = 0; t < base.size(); ++t)
        base[t] = sheet.textures[t].empty() ? SheetColours::kUntextured : TextureColour(t);
    const Vec lamp = Lamp(view);
    // From the corners' winding: the editor's facing.
    auto normal = [&](int id) {
        return WindingNormal(p.brush->VerticesOf(p.brush->polygons[static_cast<std::size_t>(id)]));
    };
    // A polygon seen edge-on, or one with a zero normal, counts as a back face.
    auto front = [&](const Vec& n) { return Dot(n, view.rows[2]) > 0; };
    auto fill = [&](int id, const Vec& n) {
        return Scaled(base[p.brush->polygons[static_cast<std::size_t>(id)].texture], Shade(lamp, n));
    };
    const SheetArea& r = map.area;
    auto idAt = [&](int x, int y) {
        // Outside the area reads as background, so a polygon cut by the border gets an edge there
        // too.
        return x < 0 || y < 0 || x >= r.w || y >= r.h ? -1 : buffer.id[PixelOffset(x, y, r.w)];
    };
    for (int y = 0; y < r.h; ++y) {
        for (int x = 0; x < r.w; ++x) {
            const int id = idAt(x, y);
            Rgb colour = SheetColours::kViewBackground;
            if (id >= 0) {
                // Diagonal stripes: in row 0 the columns 0, 1, 6, 7 and so on are hatched.
                const bool hatch = (x + y) % 6 < 2;
                const Vec n = normal(id);
                const bool facing = front(n);
                // Right and lower neighbours darken a pixel whenever they differ, left and upper
                // ones only when they are background. A border between two polygons is thus
                // darkened on one side, not two. On back faces the edge starts from the plain
                // colour, so the hatch doesn't break it up.
                colour = facing ? fill(id, n) : hatch ? SheetColours::kBackFaceHatch : SheetColours::kBackFace;
                // Thin edges: one pixel on the left or upper polygon of each boundary.
                if (idAt(x + 1, y) != id || idAt(x, y + 1) != id || idAt(x - 1, y) < 0 || idAt(x, y - 1) < 0)
                    colour = Scaled(facing ? colour : SheetColours::kBackFace, 0.6);
            }
            sheet.pixels[PixelOffset(r.x + x, r.y + y, sheet.width)] = colour;
        }
    }
    // Must follow the loop, which overwrites all pixels of the area.
    DrawDropped(sheet, p, view, map);
}

// Over the view's polygons: drawn once the edges are counted.
void DrawOpenEdges(Sheet& sheet, const Prepared& p, const View& view, const Mapping& map)
{
    for (const WrittenEdge& e : p.open) {
        const Vec a = Project(view, {e.from.x, e.from.y, e.from.z}), b = Project(view, {e.to.x, e.to.y, e.to.z});
        PlotLine(sheet, map.area, map.X(a), map.Y(a), map.X(b), map.Y(b), SheetColours::kOpenEdge);
    }
}

std::string Number(double value)
{
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    // Huge values don't fit the buffer in fixed notation and come out as a question mark.
    if (ec != std::errc())
        return "?";
    std::string s(text, end);
    // The three decimals guarantee a point for finite values, where the stripping stops: 12.500
    // becomes 12.5 and 100.000 becomes 100. A tiny negative such as -0.0001 is left as "-0", hence
    // the last test.
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

// 1, 2 or 5 times a power of ten: at most `intervals` steps over the range.
double TickStep(double range, int intervals)
{
    // The range must be above zero for the logarithm. A range of 256 in 5 intervals gives raw 51.2
    // and magnitude 10; 50 is too small, so the step is 100.
    const double raw = range / std::max(1, intervals);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (f * magnitude >= raw)
            return f * magnitude;
    // Reached only if rounding leaves raw just above ten times the magnitude.
    return 10 * magnitude;
}

constexpr Rgb kInk{40, 40, 40};
constexpr Rgb kRuler{90, 90, 90};
const char* const kAxisNames[3] = {"X", "Y", "Z"};

// One ruler along a view's lower or left edge: the brush's extent on one
// axis, ticks at round values, the positive end named, and its size in units.
void DrawRuler(Sheet& sheet, const Mapping& map, const Prepared& p, int axis, double sign, bool horizontal)
{
    const SheetArea& r = map.area;
    const double low = p.low[static_cast<std::size_t>(axis)], high = p.high[static_cast<std::size_t>(axis)];
    // The sheet position of an axis value along the ruler.
    auto at = [&](double w) {
        // On a flat view the projected coordinate is just sign * w, and centre is projected too.
        // For Y from 0 to 100 with sign -1, centre[1] is -50, so at scale 2 the value 100 lands
        // 100 pixels below the middle.
        return horizontal ? r.x + r.w / 2.0 + (sign * w - map.centre[0]) * map.scale
                          : r.y + r.h / 2.0 - (sign * w - map.centre[1]) * map.scale;
    };
    const double fixed = horizontal ? r.y + r.h + 10 : r.x - 10;
    // Takes positions along the ruler and across it, swapping them for a vertical one so that the
    // code below serves both.
    auto line = [&](double a0, double b0, double a1, double b1, double width) {
        if (horizontal)
            sheet.lines.push_back({a0, b0, a1, b1, kRuler, width});
        else
            sheet.lines.push_back({b0, a0, b1, a1, kRuler, width});
    };
    line(at(low), fixed, at(high), fixed, 1);
    // The sign makes value ticks point away from the picture: down from the lower ruler, left from
    // the side one.
    const double tick = horizontal ? 5 : -5;
    line(at(low), fixed - tick, at(low), fixed + tick, 1);
    line(at(high), fixed - tick, at(high), fixed + tick, 1);
    const double length = std::fabs(at(high) - at(low));
    // Without extent there is no step to work out, and TickStep couldn't take a zero range.
    if (high > low) {
        // Allows about 70 pixels for an interval, so labels keep apart on short rulers.
        const double step = TickStep(high - low, std::clamp(static_cast<int>(length / 70), 1, 5));
        // Starts at the first multiple of the step inside the range: -30 to 70 with step 20 gives
        // -20, 0, 20, 40, 60. The small allowance keeps a tick that falls on the high end despite
        // summed rounding.
        for (double w = std::ceil(low / step) * step; w <= high + step * 1e-9; w += step) {
            line(at(w), fixed, at(w), fixed + tick, 1);
            if (horizontal)
                sheet.texts.push_back({at(w), fixed + 18, Number(w), 10, TextAnchor::kMiddle, kInk});
            else
                sheet.texts.push_back({fixed - 8, at(w) + 4, Number(w), 10, TextAnchor::kEnd, kInk});
        }
    }
    const std::string name = kAxisNames[axis];
    if (horizontal) {
        sheet.texts.push_back(
            {std::max(at(low), at(high)) + 8, fixed + 4, "+" + name, 11, TextAnchor::kStart, kInk, true});
        sheet.texts.push_back({r.x + r.w / 2.0, fixed + 36, name + ": " + Number(high - low) + " units", 12,
                               TextAnchor::kMiddle, kInk, true});
    } else {
        // The axis name goes beyond the positive end, which is the upper one unless the axis runs
        // downwards.
        const bool upward = sign > 0;
        sheet.texts.push_back({fixed, upward ? std::min(at(low), at(high)) - 8 : std::max(at(low), at(high)) + 16,
                               "+" + name, 11, TextAnchor::kMiddle, kInk, true});
        sheet.texts.push_back({static_cast<double>(r.x + r.w), r.y - 8.0, name + ": " + Number(high - low) + " units",
                               12, TextAnchor::kEnd, kInk, true});
    }
}

// Long names would run off the sheet.
std::string Shortened(const std::string& name)
{
    constexpr std::size_t kRoom = 24;
    // Counts bytes: a name of 30 keeps its first 21 and gets three dots, 24 in all.
    return name.size() <= kRoom ? name : name.substr(0, kRoom - 3) + "...";
}

// Two panels each way take 920 by 840 pixels, the sheet's full height, and leave 260 at the right
// for the legend.
constexpr int kPanelWidth = 460, kPanelHeight = 420;

// Each view fills only its own area of the pixels, so the four are drawn at
// once where threads can be had, beside the count of the brush's edges,
// which only the open edges drawn over them wait for.
void DrawViews(Sheet& sheet, const BrushDocument& brush, Prepared& p, const std::array<View, 4>& views,
               const std::array<Mapping, 4>& maps)
{
    std::vector<std::function<void()>> jobs{[&] { CountEdges(brush, p, sheet); }};
    // `v` is captured by value because the job runs after the loop has moved on. The view jobs
    // read Prepared but not its open edges, which job 0 is writing meanwhile.
    for (std::size_t v = 0; v < 4; ++v)
        jobs.emplace_back([&, v] { DrawView(sheet, p, views[v], maps[v]); });
    std::vector<std::thread> threads;
    // Job 0, the edge count, is kept for the calling thread.
    std::size_t job = 1;
    // If a thread can't be started, `job` stays at the view that failed, and the last loop draws
    // it and those after it on this thread.
    try {
        for (; job < jobs.size(); ++job)
            threads.emplace_back(jobs[job]);
    } catch (const std::system_error&) {
    }
    jobs[0]();
    for (std::thread& thread : threads)
        thread.join();
    for (; job < jobs.size(); ++job)
        jobs[job]();
    // Needs the joins above: the edge list is complete by now, and no view can paint over the
    // lines any more.
    for (std::size_t v = 0; v < 4; ++v)
        DrawOpenEdges(sheet, p, views[v], maps[v]);
}

SheetArea ViewArea(int view)
{
    // Views 0 and 1 form the upper row, 2 and 3 the lower. View 3 gets x 530, y 454, width 366 and
    // height 326; the margins around it hold title and rulers.
    const int px = (view % 2) * kPanelWidth, py = (view / 2) * kPanelHeight;
    return {px + 70, py + 34, kPanelWidth - 70 - 24, kPanelHeight - 34 - 60};
}

void DrawLegend(Sheet& sheet, const BrushDocument& brush, const Prepared& p)
{
    const double x = 2 * kPanelWidth + 12;
    // The running base line, moved down by the helpers below, so the order of calls is the order
    // on the sheet.
    double y = 30;
    auto text = [&](const std::string& s, double size, bool bold) {
        sheet.texts.push_back({x, y, s, size, TextAnchor::kStart, kInk, bold});
        y += size + 8;
    };
    text("Brush " + brush.name, 14, true);
    text(std::to_string(brush.polygons.size()) + " polygons", 12, false);
    if (!p.empty) {
        text("size in units", 12, false);
        text("X " + Number(p.high[0] - p.low[0]) + "  Y " + Number(p.high[1] - p.low[1]) + "  Z " +
                 Number(p.high[2] - p.low[2]),
             11, false);
    }
    y += 10;
    auto swatch = [&](Rgb fill, const std::string& label) {
        sheet.rects.push_back({x, y - 11, 14, 14, fill, kInk});
        sheet.texts.push_back({x + 22, y, label, 12, TextAnchor::kStart, kInk});
        y += 22;
    };
    text("Textures", 12, true);
    std::vector<int> counts(sheet.textures.size());
    for (const BrushPolygon& polygon : brush.polygons)
        ++counts[polygon.texture];
    // With this many swatches, the size lines and the "more" line, the last base line is at 787,
    // still within the sheet's 840.
    const std::size_t room = 26;
    for (std::size_t t = 0; t < sheet.textures.size() && t < room; ++t) {
        const std::string& name = sheet.textures[t];
        swatch(name.empty() ? SheetColours::kUntextured : TextureColour(t),
               (name.empty() ? std::string("(no texture)") : Shortened(name)) + " (" + std::to_string(counts[t]) + ")");
    }
    if (sheet.textures.size() > room)
        text("and " + std::to_string(sheet.textures.size() - room) + " more", 12, false);
    y += 10;
    // The back-face swatch is hatched in the image, as the views draw it.
    sheet.texts.push_back({x + 22, y, "back face", 12, TextAnchor::kStart, kInk});
    // Covers the same 14 by 14 square as a swatch, but in the pixels, since a SheetRect holds one
    // plain fill.
    for (int py = static_cast<int>(y) - 11; py < static_cast<int>(y) + 3; ++py)
        for (int px = static_cast<int>(x); px < static_cast<int>(x) + 14; ++px)
            sheet.pixels[PixelOffset(px, py, sheet.width)] =
                (px + py) % 6 < 2 ? SheetColours::kBackFaceHatch : SheetColours::kBackFace;
    y += 22;
    swatch(SheetColours::kDropped, "dropped by the editor: " + std::to_string(sheet.droppedPolygons));
    swatch(SheetColours::kOpenEdge,
           "open edges: " + std::to_string(sheet.openEdges) + ", flipped faces: " + std::to_string(sheet.flippedFaces));
}

} // namespace

Sheet DrawSheet(const BrushDocument& brush)
{
    Sheet sheet;
    sheet.width = kSheetWidth;
    sheet.height = kSheetHeight;
    sheet.pixels.assign(PixelOffset(0, sheet.height, sheet.width), SheetColours::kBackground);
    // Has to be set before drawing: DrawView sizes its colour table by this list.
    sheet.textures = brush.textures;
    Prepared p = Prepare(brush, sheet.droppedPolygons);
    const std::array<View, 4> views = Views();
    const Vec centre{(p.low[0] + p.high[0]) / 2, (p.low[1] + p.high[1]) / 2, (p.low[2] + p.high[2]) / 2};
    // The three flat views share one scale, so their rulers compare.
    const double flatScale = FitScale(p, views.data(), 3, ViewArea(0));
    std::array<Mapping, 4> maps{};
    for (int v = 0; v < 4; ++v) {
        const View& view = views[static_cast<std::size_t>(v)];
        maps[static_cast<std::size_t>(v)] =
            Mapping{ViewArea(v), Project(view, centre), v < 3 ? flatScale : FitScale(p, &view, 1, ViewArea(v))};
    }
    DrawViews(sheet, brush, p, views, maps);
    for (int v = 0; v < 4; ++v) {
        const View& view = views[static_cast<std::size_t>(v)];
        const Mapping& map = maps[static_cast<std::size_t>(v)];
        sheet.views[v] = map.area;
        sheet.texts.push_back({map.area.x + 0.0, map.area.y - 8.0, view.title, 13, TextAnchor::kStart, kInk, true});
        // The three-quarter view has no axis along its borders, so hAxis stays -1 and it gets no
        // rulers.
        if (view.hAxis >= 0 && !p.empty) {
            DrawRuler(sheet, map, p, view.hAxis, view.hSign, true);
            DrawRuler(sheet, map, p, view.vAxis, view.vSign, false);
        }
    }
    DrawLegend(sheet, brush, p);
    return sheet;
}

Rgb TextureColour(std::size_t n)
{
    // Golden-angle hues, clear of red (dropped polygons) and of the back-face yellow.
    double hue = std::fmod(210.0 + 137.508 * static_cast<double>(n), 360.0);
    // Comes before the yellow test because its result can land there: 350 moves to 40, then to 70.
    if (hue < 25 || hue > 335)
        hue = std::fmod(hue + 50, 360.0);
    if (hue > 38 && hue < 62)
        hue += 30;
    // Odd numbers are paler, which helps tell neighbours in the legend apart.
    const double s = n % 2 ? 0.45 : 0.6, v = 0.95;
    // HSV to RGB: c is the strongest channel's share, x the second's, and m is added to all three.
    // For n = 0 the hue is 210, so h is 3.5, and the result is 97, 170, 242.
    const double c = v * s, h = hue / 60, x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
        break;
    }
    auto channel = [m](double v01) { return static_cast<std::uint8_t>(std::lround((v01 + m) * 255)); };
    return {channel(r), channel(g), channel(b)};
}
