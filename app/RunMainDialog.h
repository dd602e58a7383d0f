#pragma once

// The interactive mode: the main dialog runs modally as the application's
// main window until the user leaves it. The exit status: 0.
int RunMainDialog();
