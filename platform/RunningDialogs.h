// The dialogs running at the moment, innermost last: the owner of a dialog or
// message that names none.
#pragma once

class CWnd;

namespace platform {
void PushRunningDialog(CWnd& dialog);
void PopRunningDialog(CWnd& dialog);
CWnd* ActiveDialog(); // null when none runs
// The active dialog, else the main window, else null.
CWnd* DefaultOwner();
} // namespace platform
