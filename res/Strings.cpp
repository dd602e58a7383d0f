#include "res/Resources.h"

#include <iterator>

namespace res {
namespace {

struct StringEntry {
    int id;
    const char* text;
};

constexpr StringEntry kStrings[] = {
    {101, "About Polyquill Convertor"},
    {102, "Name of ASE file to convert"},
    {103, "Name of T3D file to create"},
    {104, "Open ASE file"},
    {105, "Choose location of T3D file"},
    {106, "Advanced options"},
    {107, "Exit application"},
    {108, "Convert ASE file to T3D file"},
    {109, "Polygon is invisible"},
    {110, "Polygon should be draw masked"},
    {111, "Polygon is transparent"},
    {112, "Polygon is solid : doesn't block"},
    {113, "Polygon to be drawn environment mapped. Numerically equal to PF_ForceViewZone flag."},
    {114, "Force current iViewZone in OcludeBSP. Numerically equal to PF_Environment flag."},
    {115, "Polygon is semi-solid, collision solid CSG non-solid"},
    {116, "Modulation transparency"},
    {117, "Polygon looks exactly like backdrop"},
    {118, "Polygon is visible from both sides"},
    {119, "Automatically pans in U direction"},
    {120, "Automatically pans in V direction"},
    {121, "Don't smooth textures"},
    {122, "Polygon has big wavy pattern in it. Numerically equal to PF_SpecialPolygon flag."},
    {123, "Game specific polygon level render control.  Numerically equal to PF_BigWavy flag."},
    {124, "Small wavy pattern (for water / environment reflection)"},
    {125, "Flat surface"},
    {126, "Low detail shadows"},
    {127, "Don't merge polygon's nodes before lighting when rendering"},
    {128, "Polygon appears wavy like clouds"},
    {129, "Dirty shadows"},
    {130, "Brighten convex corners"},
    {131, "Only speciallit lights apply to this polygon"},
    {132, "Use Gouraud shading.  Numerically equal to PF_NoBoundRejection flag."},
    {133, "Disable bounds rejection in OccludeBSP. Numerically equal to PF_Gouraud flag."},
    {134, "Unlit polygon"},
    {135, "High detail shadows"},
    {136, "Portal between iZones"},
    {137, "Reflective surface"},
    {138, "Combination of these flags : PF_Masked | PF_Translucent | PF_Invisible | PF_Modulated"},
    {139, "Combination of these flags : PF_Unlit | PF_Invisible | PF_Environment | PF_FakeBackDrop"},
    {140, "Polygon flags in T3D file will be based on ASE polygon settings"},
    {141, "Polygon flags in T3D will be those shown below"},
    {142, "Uses default Unreal texture dimensions of 256 x 256 pixels"},
    {143, "During conversion you will be prompted for each texture dimensions"},
    {144, "Use custom texture dimensions"},
    {145, "Height of texture in pixels"},
    {146, "Width of texture in pixels"},
};

} // namespace

const char* FindString(int id)
{
    for (const StringEntry& entry : kStrings)
        if (entry.id == id)
            return entry.text;
    return nullptr;
}

} // namespace res
