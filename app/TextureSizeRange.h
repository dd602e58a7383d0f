// What the two dialogs that take a texture size share: the range of a side
// in pixels and the up-down control's position of a side.
#pragma once

#include "platform/Afx.h"

#include <cstdint>

inline constexpr UINT kMinTextureSize = 32;
inline constexpr UINT kMaxTextureSize = 2048;

// The up-down control takes a 16-bit position: a side outside it shows as
// its low 16 bits.
inline LPARAM PositionOf(std::uint32_t value)
{
    return MAKELONG(value & 0xFFFFu, 0);
}
