#pragma once

#include <cstdint>

// Unreal Editor's polygon flag word, written with every polygon.
using PolyFlags = std::uint32_t;
