// The dialog manager's rules over a template, for the implementations that
// have no Windows dialog manager underneath (headless and wx): they keep the
// controls, these rules say what a click, a key or an arrow does to them.
// Controls are named by their index in the template.
#pragma once

#include "res/Resources.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::rules {

// Whether the control at a template index is enabled now.
using EnabledAt = std::function<bool(std::size_t index)>;

bool IsPushButton(const res::ControlTemplate& control);

// The buddy of an up-down control: the control before it when it has
// AutoBuddy; nothing otherwise.
std::optional<std::size_t> BuddyOf(const res::DialogTemplate& dialog, std::size_t index);

// The auto radio buttons of the group holding `index`: from the control that
// starts the group up to the next one that starts a group. Clicking `index`
// checks it and unchecks the others.
std::vector<std::size_t> RadioGroup(const res::DialogTemplate& dialog, std::size_t index);

// A position outside the range is taken as the nearest limit; either limit
// may be the larger.
int ClampSpin(int position, int lower, int upper);

// `steps` presses of the up arrow (negative: the down arrow). They start from
// the number in the buddy when it holds one, else from `position`, and move
// towards `upper`.
int StepSpin(int position, const std::string* buddyText, int lower, int upper, int steps);

// The buddy's text after the position changed; nothing when the up-down
// does not write its buddy.
std::optional<std::string> BuddyText(const res::ControlTemplate& spin, int position);

// What Enter sends: the focused push button, else the default push button;
// nothing when there is none or it is disabled.
std::optional<int> EnterCommand(const res::DialogTemplate& dialog, std::optional<std::size_t> focused,
                                const EnabledAt& enabled);

// The Tab key's order: the enabled tab stops in template order. The first
// takes the focus when the dialog's initialisation asks for it.
std::vector<std::size_t> TabStops(const res::DialogTemplate& dialog, const EnabledAt& enabled);
std::optional<std::size_t> FirstTabStop(const res::DialogTemplate& dialog, const EnabledAt& enabled);

} // namespace platform::rules
