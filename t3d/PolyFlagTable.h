// The polygon flags the system knows by name: the value and the description
// of each, and the rules between chosen names and a word. The Advanced
// dialog's check boxes and their tool tips are built from these rows.
#pragma once

#include "t3d/PolyFlags.h"

#include <array>
#include <cstddef>
#include <string_view>

inline constexpr PolyFlags PF_Invisible = 0x1;
inline constexpr PolyFlags PF_Masked = 0x2;
inline constexpr PolyFlags PF_Translucent = 0x4;
inline constexpr PolyFlags PF_NotSolid = 0x8;
inline constexpr PolyFlags PF_Environment = 0x10;
inline constexpr PolyFlags PF_ForceViewZone = 0x10;
inline constexpr PolyFlags PF_SemiSolid = 0x20;
inline constexpr PolyFlags PF_Modulated = 0x40;
inline constexpr PolyFlags PF_FakeBackdrop = 0x80;
inline constexpr PolyFlags PF_TwoSided = 0x100;
inline constexpr PolyFlags PF_AutoUPan = 0x200;
inline constexpr PolyFlags PF_AutoVPan = 0x400;
inline constexpr PolyFlags PF_NoSmooth = 0x800;
inline constexpr PolyFlags PF_BigWavy = 0x1000;
inline constexpr PolyFlags PF_SpecialPolygon = 0x1000;
inline constexpr PolyFlags PF_SmallWavy = 0x2000;
inline constexpr PolyFlags PF_Flat = 0x4000;
inline constexpr PolyFlags PF_LowShadowDetail = 0x8000;
inline constexpr PolyFlags PF_NoMerge = 0x10000;
inline constexpr PolyFlags PF_CLoudWavy = 0x20000;
inline constexpr PolyFlags PF_DirtyShadows = 0x40000;
inline constexpr PolyFlags PF_BrightCorners = 0x80000;
inline constexpr PolyFlags PF_SpecialLit = 0x100000;
inline constexpr PolyFlags PF_Gouraud = 0x200000;
inline constexpr PolyFlags PF_NoBoundRejection = 0x200000;
inline constexpr PolyFlags PF_Unlit = 0x400000;
inline constexpr PolyFlags PF_HighShadowDetail = 0x800000;
inline constexpr PolyFlags PF_Portal = 0x4000000;
inline constexpr PolyFlags PF_Mirrored = 0x8000000;
inline constexpr PolyFlags PF_NoOcclude = PF_Invisible | PF_Masked | PF_Translucent | PF_Modulated;
inline constexpr PolyFlags PF_NoShadows = PF_Invisible | PF_Environment | PF_FakeBackdrop | PF_Unlit;

struct PolyFlagRow {
    std::string_view name;    // also the caption of its check box
    PolyFlags value;          // one bit, or several for a combination
    std::string_view toolTip; // the tool tip of its check box
};

inline constexpr std::size_t kPolyFlagCount = 31;

// Rows in dialog order. The texts are fixed, as the dialog and the stored
// settings show them: the misspellings ("draw masked", "OcludeBSP",
// "PF_CLoudWavy", "PF_FakeBackDrop") and double blanks are on purpose.
inline constexpr std::array<PolyFlagRow, kPolyFlagCount> PolyFlagTable = {{
    {"PF_Invisible", PF_Invisible, "Polygon is invisible"},
    {"PF_Masked", PF_Masked, "Polygon should be draw masked"},
    {"PF_Translucent", PF_Translucent, "Polygon is transparent"},
    {"PF_NotSolid", PF_NotSolid, "Polygon is solid : doesn't block"},
    {"PF_Environment", PF_Environment,
     "Polygon to be drawn environment mapped. Numerically equal to PF_ForceViewZone flag."},
    {"PF_ForceViewZone", PF_ForceViewZone,
     "Force current iViewZone in OcludeBSP. Numerically equal to PF_Environment flag."},
    {"PF_SemiSolid", PF_SemiSolid, "Polygon is semi-solid, collision solid CSG non-solid"},
    {"PF_Modulated", PF_Modulated, "Modulation transparency"},
    {"PF_FakeBackdrop", PF_FakeBackdrop, "Polygon looks exactly like backdrop"},
    {"PF_TwoSided", PF_TwoSided, "Polygon is visible from both sides"},
    {"PF_AutoUPan", PF_AutoUPan, "Automatically pans in U direction"},
    {"PF_AutoVPan", PF_AutoVPan, "Automatically pans in V direction"},
    {"PF_NoSmooth", PF_NoSmooth, "Don't smooth textures"},
    {"PF_BigWavy", PF_BigWavy, "Polygon has big wavy pattern in it. Numerically equal to PF_SpecialPolygon flag."},
    {"PF_SpecialPolygon", PF_SpecialPolygon,
     "Game specific polygon level render control.  Numerically equal to PF_BigWavy flag."},
    {"PF_SmallWavy", PF_SmallWavy, "Small wavy pattern (for water / environment reflection)"},
    {"PF_Flat", PF_Flat, "Flat surface"},
    {"PF_LowShadowDetail", PF_LowShadowDetail, "Low detail shadows"},
    {"PF_NoMerge", PF_NoMerge, "Don't merge polygon's nodes before lighting when rendering"},
    {"PF_CLoudWavy", PF_CLoudWavy, "Polygon appears wavy like clouds"},
    {"PF_DirtyShadows", PF_DirtyShadows, "Dirty shadows"},
    {"PF_BrightCorners", PF_BrightCorners, "Brighten convex corners"},
    {"PF_SpecialLit", PF_SpecialLit, "Only speciallit lights apply to this polygon"},
    {"PF_Gouraud", PF_Gouraud, "Use Gouraud shading.  Numerically equal to PF_NoBoundRejection flag."},
    {"PF_NoBoundRejection", PF_NoBoundRejection,
     "Disable bounds rejection in OccludeBSP. Numerically equal to PF_Gouraud flag."},
    {"PF_Unlit", PF_Unlit, "Unlit polygon"},
    {"PF_HighShadowDetail", PF_HighShadowDetail, "High detail shadows"},
    {"PF_Portal", PF_Portal, "Portal between iZones"},
    {"PF_Mirrored", PF_Mirrored, "Reflective surface"},
    {"PF_NoOcclude", PF_NoOcclude,
     "Combination of these flags : PF_Masked | PF_Translucent | PF_Invisible | PF_Modulated"},
    {"PF_NoShadows", PF_NoShadows,
     "Combination of these flags : PF_Unlit | PF_Invisible | PF_Environment | PF_FakeBackDrop"},
}};

// One entry per row of PolyFlagTable, true when that row is chosen or shown.
using PolyFlagChoice = std::array<bool, kPolyFlagCount>;

// The OR of the chosen rows' values.
PolyFlags ComposePolyFlags(const PolyFlagChoice& chosen);

// A row shows in a word when all of its bits are set there.
bool ShowsPolyFlag(PolyFlags word, const PolyFlagRow& row);
PolyFlagChoice ShowPolyFlags(PolyFlags word);

// The row with this exact name, or nullptr.
const PolyFlagRow* FindPolyFlag(std::string_view name);
