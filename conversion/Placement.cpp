/*
 * Moves and scales a scene's vertices in place, and turns the command line's scale and offset text
 * into the numbers for it and back into text. The parsers store a result only when the whole text
 * is accepted, so on failure the caller's values stay unchanged and why holds the message. Offsets
 * are kept in the editor's axes; only the move itself flips y.
 */
#include "conversion/Placement.h"

#include <charconv>
#include <cmath>
#include <cstdio>

void PlaceScene(ASE& scene, const Placement& placement)
{
    if (placement.IsIdentity())
        return;
    const double s = placement.scale;
    // Adding a zero would turn -0 into +0: only the steps asked for are taken.
    const auto move = [](double& value, double by) {
        if (by != 0.0)
            value += by;
    };
    for (ASE::GEOMOBJECT& object : scene.objects)
        for (ASE::VECTOR3& v : object.mesh.vertices) {
            // Scaling before the move keeps the offset unscaled: x = 3 with scale 2 and offset 10
            // gives 16, not 26.
            if (s != 1.0) {
                v.x *= s;
                v.y *= s;
                v.z *= s;
            }
            move(v.x, placement.offsetX);
            // A scene y of 4 is written as -4. With offsetY 16 it becomes -12 here and is written
            // as 12, which is 16 further along the editor's y.
            move(v.y, -placement.offsetY);
            move(v.z, placement.offsetZ);
        }
}

namespace {

// The whole text one finite number; from_chars knows no locale.
bool ParseFinite(std::string_view text, double& value)
{
    // from_chars accepts no leading plus. A lone "+" becomes empty and is refused below.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    const std::from_chars_result parsed = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it can't use, so the end test refuses "2x"; it also
    // reads "inf" and "nan", which isfinite refuses.
    return !text.empty() && parsed.ec == std::errc() && parsed.ptr == end && std::isfinite(value);
}

std::string Number(double value)
{
    // %g keeps six significant digits, so 1234567 shows as 1.23457e+06; this is for display only.
    char text[40];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

bool ParseScale(std::string_view text, double& scale, std::string& why)
{
    double value = 0;
    if (!ParseFinite(text, value) || value <= 0) {
        why = "the scale must be a number greater than 0 (--scale 0.5), not \"" + std::string(text) + "\"";
        return false;
    }
    scale = value;
    return true;
}

bool ParseOffset(std::string_view text, Placement& placement, std::string& why)
{
    double xyz[3] = {};
    std::string_view rest = text;
    bool ok = true;
    for (int k = 0; k < 3 && ok; ++k) {
        const std::size_t comma = rest.find(',');
        // The first two numbers need a comma after them and the third must have none: "1,2" fails
        // at k = 1, "1,2,3,4" at k = 2.
        if ((k < 2) != (comma != std::string_view::npos)) {
            ok = false;
            break;
        }
        ok = ParseFinite(rest.substr(0, comma), xyz[k]);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    if (!ok) {
        why = "the offset must be three numbers X,Y,Z (--offset 0,0,128), not \"" + std::string(text) + "\"";
        return false;
    }
    placement.offsetX = xyz[0];
    placement.offsetY = xyz[1];
    placement.offsetZ = xyz[2];
    return true;
}

std::string PlacementText(const Placement& placement)
{
    std::string text;
    if (placement.scale != 1.0)
        text += ", scale " + Number(placement.scale);
    if (placement.offsetX != 0.0 || placement.offsetY != 0.0 || placement.offsetZ != 0.0)
        text +=
            ", offset " + Number(placement.offsetX) + "," + Number(placement.offsetY) + "," + Number(placement.offsetZ);
    return text;
}
