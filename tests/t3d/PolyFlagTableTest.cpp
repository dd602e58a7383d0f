/*
 * Pins down the table of polygon flags: its order, names, values and tool tips, the conversion
 * between a flag word and a set of rows, and its match with the dialog and string resources. A
 * row's index ties these together, since it gives the position in a PolyFlagChoice, the check box
 * id (1009 plus the index) and the tool tip id (900 less). The helpers Choose and Shown translate
 * between names and such choices, so expected values can be written as names and flag words.
 */
#include "t3d/PolyFlagTable.h"

#include "res/FlagResources.h"
#include "res/Resources.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

PolyFlagChoice Choose(std::initializer_list<const char*> names)
{
    PolyFlagChoice chosen{};
    for (const char* name : names) {
        // An unknown name fails the test here but is then skipped, because a null row has no place
        // in the table to subtract from.
        const PolyFlagRow* row = FindPolyFlag(name);
        EXPECT_NE(row, nullptr) << name;
        if (row)
            chosen[static_cast<std::size_t>(row - PolyFlagTable.data())] = true;
    }
    return chosen;
}

std::vector<std::string> Shown(PolyFlags word)
{
    std::vector<std::string> names;
    PolyFlagChoice shown = ShowPolyFlags(word);
    for (std::size_t i = 0; i < kPolyFlagCount; ++i)
        if (shown[i])
            names.emplace_back(PolyFlagTable[i].name);
    return names;
}

using Names = std::vector<std::string>;

} // namespace

TEST(PolyFlagTable, IdsRiseByRowAndToolTipsSit900Below)
{
    for (std::size_t i = 0; i < kPolyFlagCount; ++i) {
        EXPECT_EQ(res::FlagBox(i), 1009 + static_cast<int>(i)) << i;
        EXPECT_EQ(res::FlagToolTip(i), res::FlagBox(i) - 900) << i;
    }
    EXPECT_EQ(PolyFlagTable.front().name, "PF_Invisible");
    EXPECT_EQ(PolyFlagTable.back().name, "PF_NoShadows");
}

TEST(PolyFlagTable, SpellingsAreTheApplicationsOwn)
{
    struct Row {
        int id;
        const char* name;
        PolyFlags value;
        const char* toolTip;
    };
    const Row rows[] = {
        {1010, "PF_Masked", 0x2, "Polygon should be draw masked"},
        {1012, "PF_NotSolid", 0x8, "Polygon is solid : doesn't block"},
        {1014, "PF_ForceViewZone", 0x10,
         "Force current iViewZone in OcludeBSP. Numerically equal to PF_Environment flag."},
        {1023, "PF_SpecialPolygon", 0x1000,
         "Game specific polygon level render control.  Numerically equal to PF_BigWavy flag."},
        {1028, "PF_CLoudWavy", 0x20000, "Polygon appears wavy like clouds"},
        {1032, "PF_Gouraud", 0x200000, "Use Gouraud shading.  Numerically equal to PF_NoBoundRejection flag."},
        {1036, "PF_Portal", 0x4000000, "Portal between iZones"},
        {1037, "PF_Mirrored", 0x8000000, "Reflective surface"},
        {1038, "PF_NoOcclude", 0x47,
         "Combination of these flags : PF_Masked | PF_Translucent | PF_Invisible | PF_Modulated"},
        {1039, "PF_NoShadows", 0x400091,
         "Combination of these flags : PF_Unlit | PF_Invisible | PF_Environment | PF_FakeBackDrop"},
    };
    for (const Row& row : rows) {
        const PolyFlagRow& r = PolyFlagTable[static_cast<std::size_t>(row.id - 1009)];
        EXPECT_EQ(r.name, row.name);
        EXPECT_EQ(r.value, row.value) << row.name;
        EXPECT_EQ(r.toolTip, row.toolTip) << row.name;
    }
}

TEST(PolyFlagTable, ValuesCoverTheNamedBitsOnly)
{
    PolyFlagChoice all;
    all.fill(true);
    EXPECT_EQ(ComposePolyFlags(all), 0x0CFFFFFFu);
    // Each one-bit row has a bit of its own, except for the three pairs.
    int oneBitRows = 0;
    // Clearing the lowest set bit leaves zero for a one-bit value, as 0x10 & 0x0F does, while 0x47
    // & 0x46 leaves 0x46.
    for (const PolyFlagRow& row : PolyFlagTable)
        oneBitRows += (row.value & (row.value - 1)) == 0;
    // Of the 31 rows only PF_NoOcclude and PF_NoShadows combine bits. The 29 others, less the
    // three that share a value, match the 26 bits set in 0x0CFFFFFF.
    EXPECT_EQ(oneBitRows, 29);
}

TEST(PolyFlagTable, ComposeFromChosenRows)
{
    struct Row {
        std::initializer_list<const char*> chosen;
        PolyFlags word;
    };
    // The values are joined by OR, not added: PF_Unlit and PF_Invisible are already within
    // 0x400091, and the two names for 0x200000 give that bit once.
    const Row rows[] = {
        {{}, 0},
        {{"PF_ForceViewZone"}, 0x10},
        {{"PF_NoShadows"}, 0x400091},
        {{"PF_Unlit", "PF_NoShadows", "PF_Invisible"}, 0x400091},
        {{"PF_Mirrored", "PF_Invisible"}, 0x8000001},
        {{"PF_Gouraud", "PF_NoBoundRejection"}, 0x200000},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ComposePolyFlags(Choose(row.chosen)), row.word);
}

TEST(PolyFlagTable, ShowWordAsRows)
{
    struct Row {
        PolyFlags word;
        Names shown;
    };
    // A row shows when every bit of its value is set in the word: 0x47 shows PF_NoOcclude, 0x46
    // lacks bit 0 and does not. Rows with equal values show together, and bits without a row, such
    // as 0x1000000, show nothing.
    const Row rows[] = {
        {0, {}},
        {0x1000000, {}},
        {0x10, {"PF_Environment", "PF_ForceViewZone"}},
        {0x47, {"PF_Invisible", "PF_Masked", "PF_Translucent", "PF_Modulated", "PF_NoOcclude"}},
        {0x46, {"PF_Masked", "PF_Translucent", "PF_Modulated"}},
        {0x400091,
         {"PF_Invisible", "PF_Environment", "PF_ForceViewZone", "PF_FakeBackdrop", "PF_Unlit", "PF_NoShadows"}},
        {0x80200000, {"PF_Gouraud", "PF_NoBoundRejection"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Shown(row.word), row.shown) << std::hex << row.word;
}

TEST(PolyFlagTable, ShowThenComposeClearsOnlyTheUnnamedBits)
{
    // Combined rows add no bits on the way back, as they show only when all their bits are set.
    // For example 0x12345678 returns as 0x00345678.
    for (PolyFlags word : {0x0u, 0x1000000u, 0xFFFFFFFFu, 0x12345678u, 0x80000047u, 0x0C400091u})
        EXPECT_EQ(ComposePolyFlags(ShowPolyFlags(word)), word & 0x0CFFFFFFu) << std::hex << word;
}

TEST(PolyFlagTable, FindsExactNamesOnly)
{
    ASSERT_NE(FindPolyFlag("PF_CLoudWavy"), nullptr);
    EXPECT_EQ(FindPolyFlag("PF_CLoudWavy") - PolyFlagTable.data(), 1028 - 1009);
    EXPECT_EQ(res::FlagBoxNamed("PF_CLoudWavy"), 1028);
    EXPECT_EQ(FindPolyFlag("PF_CloudWavy"), nullptr);
    EXPECT_EQ(FindPolyFlag(""), nullptr);
}

TEST(PolyFlagTable, AgreesWithTheResources)
{
    const res::DialogTemplate* advanced = res::FindDialog(res::IDD_ADVANCED);
    ASSERT_NE(advanced, nullptr);
    // A missing string or box stops the test at once through ASSERT, since the lines after it read
    // through the pointers.
    for (std::size_t i = 0; i < kPolyFlagCount; ++i) {
        const PolyFlagRow& row = PolyFlagTable[i];
        const char* text = res::FindString(res::FlagToolTip(i));
        ASSERT_NE(text, nullptr) << row.name;
        EXPECT_EQ(row.toolTip, text) << row.name;
        const res::ControlTemplate* box = res::FindControl(*advanced, res::FlagBox(i));
        ASSERT_NE(box, nullptr) << row.name;
        EXPECT_EQ(box->kind, res::ControlKind::CheckBox) << row.name;
        EXPECT_EQ(row.name, box->text);
    }
}
