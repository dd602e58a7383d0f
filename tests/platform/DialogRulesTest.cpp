// The dialog manager's rules that the headless and the wx windows share.
#include "platform/DialogRules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace {

namespace rules = platform::rules;
namespace s = res::style;
using K = res::ControlKind;
using ::testing::ElementsAre;
using ::testing::Optional;

// The tests address these controls by position, given at the end of each row, so inserting or
// moving a row changes the expected numbers. Positions 0 and 3 start radio groups, and the up-down
// at 6 must directly follow its edit at 5.
constexpr res::ControlTemplate kControls[] = {
    {10, K::RadioButton, "a", 0, 0, 10, 10, s::Group | s::Auto | s::TabStop, 0}, // 0
    {11, K::RadioButton, "b", 0, 0, 10, 10, s::Auto, 0},                         // 1
    {12, K::RadioButton, "manual", 0, 0, 10, 10, 0, 0},                          // 2
    {13, K::RadioButton, "c", 0, 0, 10, 10, s::Group | s::Auto | s::TabStop, 0}, // 3
    {14, K::RadioButton, "d", 0, 0, 10, 10, s::Auto, 0},                         // 4
    {20, K::Edit, "", 0, 0, 10, 10, s::TabStop, 0},                              // 5
    {21, K::UpDown, "", 0, 0, 10, 10, s::AutoBuddy | s::SetBuddyInt, 0},         // 6
    {22, K::UpDown, "", 0, 0, 10, 10, 0, 0},                                     // 7
    {1, K::DefPushButton, "OK", 0, 0, 10, 10, s::TabStop, 0},                    // 8
    {2, K::PushButton, "Cancel", 0, 0, 10, 10, s::TabStop, 0},                   // 9
};
constexpr res::DialogTemplate kDialog{900, "probe", 100, 100, "MS Sans Serif", 8, 0, kControls};

// Has a push button but no default one, so Enter has nothing to fall back on.
constexpr res::ControlTemplate kNoDefault[] = {
    {20, K::Edit, "", 0, 0, 10, 10, s::TabStop, 0},
    {3, K::PushButton, "Apply", 0, 0, 10, 10, s::TabStop, 0},
};
constexpr res::DialogTemplate kNoDefaultDialog{901, "probe", 100, 100, "MS Sans Serif", 8, 0, kNoDefault};

// Builds the predicate the rules ask for each position. The set is captured by value, because the
// returned function outlives the argument.
rules::EnabledAt AllBut(std::set<std::size_t> disabled)
{
    return [disabled](std::size_t i) { return !disabled.contains(i); };
}

TEST(DialogRules, RadioGroupRunsFromItsGroupStartToTheNextAndSkipsManualButtons)
{
    // From position 1 the search goes back to the start at 0 and stops before the next start at 3.
    // Position 2 lies between them but lacks the Auto style, so it is left out.
    EXPECT_THAT(rules::RadioGroup(kDialog, 1), ElementsAre(0u, 1u));
    EXPECT_THAT(rules::RadioGroup(kDialog, 0), ElementsAre(0u, 1u));
    EXPECT_THAT(rules::RadioGroup(kDialog, 4), ElementsAre(3u, 4u));
}

TEST(DialogRules, BuddyIsTheControlBeforeAnAutoBuddyUpDown)
{
    // Position 6 has the AutoBuddy style and takes the control before it. Position 7 also follows
    // a control but lacks the style.
    EXPECT_THAT(rules::BuddyOf(kDialog, 6), Optional(5u));
    EXPECT_EQ(rules::BuddyOf(kDialog, 7), std::nullopt);
    EXPECT_EQ(rules::BuddyOf(kDialog, 5), std::nullopt) << "an edit has no buddy";
    EXPECT_THAT(rules::BuddyText(kControls[6], -12), Optional(std::string("-12")));
    // Without SetBuddyInt the position is not turned into text.
    EXPECT_EQ(rules::BuddyText(kControls[7], 5), std::nullopt);
}

TEST(DialogRules, SpinPositionsStayInTheRange)
{
    // Positive steps mean up, which is towards upper even when upper is the smaller number.
    struct Row {
        const char* what;
        int position;
        const char* buddy; // null: no buddy
        int lower, upper, steps;
        int expected;
    };
    // A readable buddy number replaces the position before stepping, and the result is clamped:
    // "99999" plus 1 becomes 2048, "5" minus 1 becomes 32. In the range 100 to 0, up counts
    // downwards, so 40 becomes 39 and 1 with three steps reaches -2 and clamps to 0. The last
    // row's sum does not fit in an int, yet the result must stay at the upper limit.
    const Row rows[] = {
        {"up from the position", 40, nullptr, 32, 2048, 1, 41},
        {"up from the buddy's number", 40, "100", 32, 2048, 1, 101},
        {"blanks around the number", 40, " 100 ", 32, 2048, -1, 99},
        {"not a number: from the position", 40, "1e3", 32, 2048, 1, 41},
        {"empty buddy: from the position", 40, "", 32, 2048, 1, 41},
        {"a typed number beyond the range", 40, "99999", 32, 2048, 1, 2048},
        {"below the range", 40, "5", 32, 2048, -1, 32},
        {"several steps", 40, nullptr, 32, 2048, 5, 45},
        {"inverted range: up moves towards upper", 40, nullptr, 100, 0, 1, 39},
        {"inverted range clamps", 1, nullptr, 100, 0, 3, 0},
        {"extreme steps do not overflow", 2147483647, nullptr, -2147483647 - 1, 2147483647, 2147483647, 2147483647},
    };
    for (const Row& row : rows) {
        const std::string buddy = row.buddy ? row.buddy : "";
        // A null pointer says there is no buddy, an empty string says there is one without text.
        // Both fall back to the position.
        EXPECT_EQ(rules::StepSpin(row.position, row.buddy ? &buddy : nullptr, row.lower, row.upper, row.steps),
                  row.expected)
            << row.what;
    }
    EXPECT_EQ(rules::ClampSpin(5000, 32, 2048), 2048);
    // The limits may come in either order; the clamp works between the smaller and the larger one.
    EXPECT_EQ(rules::ClampSpin(5000, 2048, 32), 2048);
    EXPECT_EQ(rules::ClampSpin(-1, 2048, 32), 32);
}

TEST(DialogRules, EnterPressesTheFocusedButtonElseTheDefaultOne)
{
    // focused and disabled hold positions in the template, but expected is a control id: position
    // 8 is id 1 and position 9 is id 2.
    struct Row {
        const char* what;
        const res::DialogTemplate* dialog;
        std::optional<std::size_t> focused;
        std::set<std::size_t> disabled;
        std::optional<int> expected;
    };
    // A disabled default button makes Enter do nothing; the press does not move on to another
    // button. A focused push button wins over the default one.
    const Row rows[] = {
        {"focus on an edit: the default button", &kDialog, 5, {}, 1},
        {"nothing focused: the default button", &kDialog, std::nullopt, {}, 1},
        {"focus on a push button: that one", &kDialog, 9, {}, 2},
        {"disabled default button: nothing", &kDialog, 5, {8}, std::nullopt},
        {"no default button: nothing, not IDOK", &kNoDefaultDialog, 0, {}, std::nullopt},
        {"no default button, a button focused: that one", &kNoDefaultDialog, 1, {}, 3},
    };
    for (const Row& row : rows)
        EXPECT_EQ(rules::EnterCommand(*row.dialog, row.focused, AllBut(row.disabled)), row.expected) << row.what;
}

TEST(DialogRules, TabStopsAreTheEnabledOnesInTemplateOrder)
{
    // Radio buttons 1 and 4 are missing because only their group starts carry the TabStop style;
    // the up-downs have none either.
    EXPECT_THAT(rules::TabStops(kDialog, AllBut({})), ElementsAre(0u, 3u, 5u, 8u, 9u));
    EXPECT_THAT(rules::TabStops(kDialog, AllBut({0, 5})), ElementsAre(3u, 8u, 9u));
    EXPECT_THAT(rules::FirstTabStop(kDialog, AllBut({0})), Optional(3u));
    // With each tab stop disabled the result is empty, not position 0.
    EXPECT_EQ(rules::FirstTabStop(kDialog, AllBut({0, 3, 5, 8, 9})), std::nullopt);
}

} // namespace
