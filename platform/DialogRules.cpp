/*
 * Works out, from a dialog template and the current state passed in, what clicks, arrows and keys
 * should do. The functions keep no state and change no control: they return indices, positions,
 * texts or command ids for the caller to apply. For an up-down control, BuddyOf finds the partner,
 * StepSpin computes the new position from its text, and BuddyText gives the text to write back.
 * Indices passed in must be valid for the template, as they are not checked.
 */
#include "platform/DialogRules.h"

#include <algorithm>
#include <charconv>

namespace platform::rules {

namespace {

bool Has(const res::ControlTemplate& control, std::uint32_t bits)
{
    // One matching bit is enough when several are given.
    return (control.styles & bits) != 0;
}

// The whole text, blanks around it allowed, as one decimal integer.
std::optional<int> NumberIn(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters as in "12a", a leading plus sign and numbers too large for int all give
    // nothing.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

bool IsPushButton(const res::ControlTemplate& control)
{
    return control.kind == res::ControlKind::PushButton || control.kind == res::ControlKind::DefPushButton;
}

std::optional<std::size_t> BuddyOf(const res::DialogTemplate& dialog, std::size_t index)
{
    const res::ControlTemplate& control = dialog.controls[index];
    if (index == 0 || control.kind != res::ControlKind::UpDown || !Has(control, res::style::AutoBuddy))
        return std::nullopt;
    return index - 1;
}

std::vector<std::size_t> RadioGroup(const res::DialogTemplate& dialog, std::size_t index)
{
    const auto& controls = dialog.controls;
    std::size_t first = index;
    // Without a Group style on the way back, the group starts at control 0.
    while (first > 0 && !Has(controls[first], res::style::Group))
        --first;
    std::vector<std::size_t> group;
    // The test k == first lets the starting control in although it has the Group style itself.
    // With Group on controls 2 and 5, index 4 gives the auto radio buttons among 2, 3 and 4.
    for (std::size_t k = first; k < controls.size() && (k == first || !Has(controls[k], res::style::Group)); ++k)
        if (controls[k].kind == res::ControlKind::RadioButton && Has(controls[k], res::style::Auto))
            group.push_back(k);
    return group;
}

int ClampSpin(int position, int lower, int upper)
{
    // std::clamp requires its lower bound not to exceed the upper, so the limits are sorted first.
    return std::clamp(position, std::min(lower, upper), std::max(lower, upper));
}

int StepSpin(int position, const std::string* buddyText, int lower, int upper, int steps)
{
    if (buddyText)
        position = NumberIn(*buddyText).value_or(position);
    // Computed in 64 bits so that the sum cannot overflow before it is clamped. With a reversed
    // range of lower 100 and upper 0, one up step from 50 gives 49.
    const long long moved =
        static_cast<long long>(position) + (upper >= lower ? steps : -static_cast<long long>(steps));
    return static_cast<int>(std::clamp<long long>(moved, std::min(lower, upper), std::max(lower, upper)));
}

std::optional<std::string> BuddyText(const res::ControlTemplate& spin, int position)
{
    if (!Has(spin, res::style::SetBuddyInt))
        return std::nullopt;
    return std::to_string(position);
}

std::optional<int> EnterCommand(const res::DialogTemplate& dialog, std::optional<std::size_t> focused,
                                const EnabledAt& enabled)
{
    const auto& controls = dialog.controls;
    std::optional<std::size_t> target;
    if (focused && IsPushButton(controls[*focused]))
        target = focused;
    for (std::size_t i = 0; !target && i < controls.size(); ++i)
        if (controls[i].kind == res::ControlKind::DefPushButton)
            target = i;
    // A disabled focused button ends the search too: the default button is not tried in its place.
    if (!target || !enabled(*target))
        return std::nullopt;
    return controls[*target].id;
}

std::vector<std::size_t> TabStops(const res::DialogTemplate& dialog, const EnabledAt& enabled)
{
    std::vector<std::size_t> stops;
    for (std::size_t i = 0; i < dialog.controls.size(); ++i)
        if (Has(dialog.controls[i], res::style::TabStop) && enabled(i))
            stops.push_back(i);
    return stops;
}

std::optional<std::size_t> FirstTabStop(const res::DialogTemplate& dialog, const EnabledAt& enabled)
{
    const std::vector<std::size_t> stops = TabStops(dialog, enabled);
    if (stops.empty())
        return std::nullopt;
    return stops.front();
}

} // namespace platform::rules
