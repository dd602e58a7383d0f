// The one interface under the dialog classes that every implementation
// (headless, win32, wx) provides. It is deliberately free of <windows.h>
// names so an implementation may include <windows.h> beside it.
#pragma once

#include "res/Resources.h"

#include <optional>
#include <string>

namespace platform {

// A running dialog as the implementation knows it (an HWND, a wxDialog*, ...).
using DialogHandle = void*;

// The Windows values the contract speaks in, for implementations that keep
// <windows.h> names out.
namespace codes {
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr unsigned kScClose = 0xF060;
inline constexpr unsigned kAboutCommand = res::IDM_ABOUTBOX; // the program's About entry
inline constexpr unsigned kMbTypeMask = 0xF;
inline constexpr unsigned kMbOkCancel = 0x1;
inline constexpr unsigned kMbIconMask = 0xF0;
inline constexpr unsigned kOfnOverwritePrompt = 0x2;
inline constexpr unsigned kOfnFileMustExist = 0x1000;
} // namespace codes

// Control id 0 in a control operation names the dialog window itself.
inline constexpr int kSelf = 0;

// What a running dialog answers. The layer's CDialog implements it; the
// implementation calls it from inside RunModal.
class DialogEvents {
public:
    // Once, after every control exists with its template state, before the
    // dialog is shown. True: put the focus on the first enabled tab stop.
    virtual bool OnBackendInit(DialogHandle dialog) = 0;
    // A click of a button, check box or radio button (its state already
    // toggled as the real control does), and Enter (the default button's id)
    // or Escape and the close box (id 2).
    virtual void OnBackendCommand(int controlId) = 0;
    // The tool tip of a control: a string table id, 0 for no tip.
    virtual int OnBackendToolTip(int controlId) = 0;
    // A system menu command; false asks for the platform's default handling.
    virtual bool OnBackendSysCommand(unsigned commandId) = 0;
    // The dialog is to be painted; false asks for the platform's own painting.
    virtual bool OnBackendPaint() { return false; }
    // The icon (resource id) to show while the minimised dialog is dragged; 0 for the platform's.
    virtual int OnBackendQueryDragIcon() { return 0; }
    // The window is gone; no control operation may follow.
    virtual void OnBackendDestroy() = 0;

protected:
    ~DialogEvents() = default;
};

struct FileDialogRequest {
    bool open = true;       // an open dialog, else a save dialog
    std::string defaultExt; // without the dot
    std::string fileName;   // initial file name, usually empty
    unsigned flags = 0;     // OFN_* values as Windows defines them
    std::string filter;     // "Name (*.x)|*.x|All Files (*.*)|*.*||"
};

enum class CursorKind { Arrow, Wait };

class Backend {
public:
    virtual ~Backend() = default;

    // Builds the dialog from its template (owned by the given dialog, or by
    // none when null), calls OnBackendInit, runs it modally until EndModal,
    // calls OnBackendDestroy and returns EndModal's result.
    virtual int RunModal(const res::DialogTemplate& dialog, DialogEvents& events, DialogHandle owner) = 0;
    // Ends the dialog once the handler that asked has returned.
    virtual void EndModal(DialogHandle dialog, int result) = 0;

    // Window text; control kSelf is the caption.
    virtual void SetText(DialogHandle dialog, int controlId, const std::string& text) = 0;
    virtual std::string GetText(DialogHandle dialog, int controlId) = 0;
    // 0 unchecked, 1 checked. Setting affects only that control, never its group.
    virtual void SetCheck(DialogHandle dialog, int controlId, int state) = 0;
    virtual int GetCheck(DialogHandle dialog, int controlId) = 0;
    virtual void SetEnabled(DialogHandle dialog, int controlId, bool enabled) = 0;
    virtual bool IsEnabled(DialogHandle dialog, int controlId) = 0;
    virtual void SetReadOnly(DialogHandle dialog, int controlId, bool readOnly) = 0;
    virtual void SetFocus(DialogHandle dialog, int controlId) = 0;
    // Redraws the whole dialog, erasing the background when asked.
    virtual void Invalidate(DialogHandle dialog, bool erase) = 0;

    // Up-down controls: the arrows move within [lower, upper]; a position
    // outside the range is taken as the nearest limit. Every change of the
    // position writes it into the buddy edit as a plain decimal integer.
    virtual void SetSpinRange(DialogHandle dialog, int controlId, int lower, int upper) = 0;
    virtual void SetSpinPos(DialogHandle dialog, int controlId, int position) = 0;

    // Appends to the system menu; commandId 0 appends a separator.
    virtual void AppendSystemMenu(DialogHandle dialog, unsigned commandId, const std::string& text) = 0;
    // The dialog's big and small icon, an icon resource id.
    virtual void SetIcon(DialogHandle dialog, int iconId) = 0;
    // From now on, resting on a control asks OnBackendToolTip.
    virtual void EnableToolTips(DialogHandle dialog, bool enable) = 0;
    // Only Windows paints a minimised dialog itself; elsewhere the desktop
    // shows the icon given by SetIcon.
    virtual bool IsIconic(DialogHandle dialog)
    {
        static_cast<void>(dialog);
        return false;
    }
    // Within OnBackendPaint: the icon centred on a minimised dialog's background.
    virtual void PaintIcon(DialogHandle dialog, int iconId)
    {
        static_cast<void>(dialog);
        static_cast<void>(iconId);
    }

    // style: MB_* values as Windows defines them; returns IDOK, IDCANCEL, ...
    virtual int ShowMessageBox(DialogHandle owner, const std::string& text, const std::string& caption,
                               unsigned style) = 0;
    // The chosen full path, or nothing when the user cancelled.
    virtual std::optional<std::string> RunFileDialog(DialogHandle owner, const FileDialogRequest& request) = 0;
    virtual void SetCursor(CursorKind cursor) = 0;
    // The executable's base name: the caption of the platform's own messages.
    virtual std::string ModuleName() = 0;
};

// The implementation linked into the program.
Backend& GetBackend();

} // namespace platform
