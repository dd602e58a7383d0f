// What tests of the wx implementation reach beyond the Backend interface:
// the running dialogs' real widgets, and answers in place of the native file
// dialog and message box (whose widgets belong to GTK, not to us).
#pragma once

#include "platform/Backend.h"

#include <functional>
#include <optional>
#include <string>

class wxDialog;
class wxWindow;

namespace pqwx {

// The innermost open dialog built from that template; null when none is.
wxDialog* FindOpenDialog(int templateId);
// True while a dialog of that template exists, ended or not.
bool IsOpen(int templateId);
// True once the dialog is on the screen, painted, with its first focus.
bool IsPainted(wxDialog* dialog);
// The widget of a control, by id (the first with that id) or by template index.
wxWindow* FindControl(wxDialog* dialog, int controlId);
wxWindow* FindControlAt(wxDialog* dialog, std::size_t index);
// The up-down control's position and range as the program set them.
int SpinPosition(wxDialog* dialog, int controlId);
// The appended system menu entries, as the context menu offers them.
std::string SystemMenuText(wxDialog* dialog);

// Cancels every running dialog, innermost first: a failed test's way out.
void CancelOpenDialogs();

using FileDialogHook = std::function<std::optional<std::string>(const platform::FileDialogRequest&)>;
using MessageBoxHook = std::function<int(const std::string& text, const std::string& caption, unsigned style)>;
// Empty hooks give the native dialogs back.
void SetFileDialogHook(FileDialogHook hook);
void SetMessageBoxHook(MessageBoxHook hook);

} // namespace pqwx
