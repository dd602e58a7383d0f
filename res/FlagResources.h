// The Advanced dialog's check box and tool tip of each flag row: row i has
// check box IDC_FIRST_FLAG + i and tool tip IDS_TIP_FIRST_FLAG + i.
#pragma once

#include "res/Resources.h"
#include "t3d/PolyFlagTable.h"

#include <cstddef>
#include <string_view>

namespace res {

static_assert(static_cast<std::size_t>(IDC_LAST_FLAG - IDC_FIRST_FLAG + 1) == kPolyFlagCount);
static_assert(IDS_TIP_FIRST_FLAG + static_cast<int>(kPolyFlagCount) == IDS_TIP_DERIVE_FLAGS);

constexpr int FlagBox(std::size_t row)
{
    return IDC_FIRST_FLAG + static_cast<int>(row);
}

constexpr int FlagToolTip(std::size_t row)
{
    return IDS_TIP_FIRST_FLAG + static_cast<int>(row);
}

// The tool tip of a flag check box.
constexpr int FlagToolTipOfBox(int box)
{
    return IDS_TIP_FIRST_FLAG + (box - IDC_FIRST_FLAG);
}

// The check box of the row with this name; a name the table lacks does not
// compile.
consteval int FlagBoxNamed(std::string_view name)
{
    for (std::size_t row = 0; row < kPolyFlagCount; ++row)
        if (PolyFlagTable[row].name == name)
            return FlagBox(row);
    throw "no flag row of that name";
}

} // namespace res
