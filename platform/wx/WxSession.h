// The wxWidgets application around the program's modal dialogs. The program
// never enters a main loop: every dialog runs its own modal loop.
#pragma once

namespace pqwx {

// Starts wxWidgets on the user's display. False, having shown nothing, when
// neither DISPLAY nor WAYLAND_DISPLAY is set or the display cannot be opened.
bool OpenDisplay();
// Ends what OpenDisplay started; harmless when it failed or never ran.
void CloseDisplay();
bool HasDisplay();

} // namespace pqwx
