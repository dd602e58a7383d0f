#pragma once

// Shown by the About dialog and the Windows version resource.
inline constexpr const char* kPolyquillVersion = "1.0.2";
