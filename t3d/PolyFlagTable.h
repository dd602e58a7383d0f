// The polygon flags the system knows by name: values, the check box and the
// tool-tip string of each, and the rules between chosen names and a word.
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
    std::string_view name;      // also the caption of its check box
    PolyFlags value;            // one bit, or several for a combination
    int checkBoxId;
    int toolTipId;              // string resource of the tool tip
    std::string_view toolTip;
};

inline constexpr std::size_t kPolyFlagCount = 31;

// Rows in dialog order: check boxes 1009 to 1039, tool tips 109 to 139.
extern const std::array<PolyFlagRow, kPolyFlagCount> PolyFlagTable;

// One entry per row of PolyFlagTable, true when that row is chosen or shown.
using PolyFlagChoice = std::array<bool, kPolyFlagCount>;

// The OR of the chosen rows' values.
PolyFlags ComposePolyFlags(const PolyFlagChoice& chosen);

// A row shows in a word when all of its bits are set there.
bool ShowsPolyFlag(PolyFlags word, const PolyFlagRow& row);
PolyFlagChoice ShowPolyFlags(PolyFlags word);

// The row with this exact name, or nullptr.
const PolyFlagRow* FindPolyFlag(std::string_view name);
