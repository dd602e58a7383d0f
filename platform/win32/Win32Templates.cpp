/*
 * Turns the portable dialog descriptions into the binary template Windows reads, and picture bytes
 * into GDI handles. BuildDialogTemplate puts a header and then one item per control through a
 * Writer, which collects 16-bit units and finally copies them into DWORD storage. Field order and
 * padding are the format itself, so a moved write shifts everything behind it. The two loaders
 * stand apart: each checks a resource's header and creates a handle the caller must destroy.
 */
#include "platform/win32/Win32Templates.h"

#include <commctrl.h>

#include <cstring>
#include <string>

namespace win32 {
namespace {

namespace s = res::style;
namespace ds = res::dialog_style;
using K = res::ControlKind;

constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;

DWORD StyleIf(std::uint32_t styles, std::uint32_t bit, DWORD windowsStyle)
{
    return (styles & bit) ? windowsStyle : 0;
}

// Button types are numbers in the low bits, not separate flags, so one is chosen per kind. With
// Auto, Windows changes the check state on a click; without it, the program must.
DWORD KindStyle(const res::ControlTemplate& control)
{
    const std::uint32_t st = control.styles;
    switch (control.kind) {
    case K::PushButton:
        return BS_PUSHBUTTON;
    case K::DefPushButton:
        return BS_DEFPUSHBUTTON;
    case K::CheckBox:
        return (st & s::Auto) ? BS_AUTOCHECKBOX : BS_CHECKBOX;
    case K::RadioButton:
        return (st & s::Auto) ? BS_AUTORADIOBUTTON : BS_RADIOBUTTON;
    case K::GroupBox:
        return BS_GROUPBOX;
    case K::Edit:
        return ES_LEFT | StyleIf(st, s::ReadOnly, ES_READONLY) | StyleIf(st, s::Number, ES_NUMBER) |
               StyleIf(st, s::Center, ES_CENTER) | StyleIf(st, s::AutoHScroll, ES_AUTOHSCROLL);
    case K::Label:
        return SS_LEFT | StyleIf(st, s::EndEllipsis, SS_ENDELLIPSIS);
    case K::Picture:
        return SS_BITMAP | StyleIf(st, s::CenterImage, SS_CENTERIMAGE) | StyleIf(st, s::Sunken, SS_SUNKEN);
    // UDS_AUTOBUDDY takes the preceding window in z-order as buddy, so the template has to list
    // the buddy right before its up-down.
    case K::UpDown:
        return StyleIf(st, s::AutoBuddy, UDS_AUTOBUDDY) | StyleIf(st, s::SetBuddyInt, UDS_SETBUDDYINT) |
               StyleIf(st, s::AlignRight, UDS_ALIGNRIGHT) | StyleIf(st, s::ArrowKeys, UDS_ARROWKEYS) |
               StyleIf(st, s::NoThousands, UDS_NOTHOUSANDS);
    }
    return 0;
}

// Appends 16-bit units; the template is a sequence of WORDs padded to DWORDs.
class Writer {
public:
    void Word(WORD w) { m_words.push_back(w); }
    void Dword(DWORD d)
    {
        // Low word first, as a DWORD lies in little-endian memory, so the copy in Finish restores
        // the same value.
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    // Template texts are plain ASCII; each byte becomes one UTF-16 unit.
    void Text(const char* text)
    {
        // The cast prevents sign extension: byte 0xE9 becomes 0x00E9, where a signed char would
        // give 0xFFE9.
        for (const char* c = text; *c; ++c)
            Word(static_cast<unsigned char>(*c));
        Word(0);
    }
    void AlignDword()
    {
        if (m_words.size() % 2)
            Word(0);
    }
    std::vector<DWORD> Finish()
    {
        // Pads an odd count so that the halving below loses nothing: 7 words become 8 and fill 4
        // DWORDs.
        AlignDword();
        std::vector<DWORD> out(m_words.size() / 2);
        std::memcpy(out.data(), m_words.data(), m_words.size() * sizeof(WORD));
        return out;
    }

private:
    std::vector<WORD> m_words;
};

// A predefined class goes as 0xFFFF and its atom, any other by name.
void WriteClass(Writer& out, K kind)
{
    // Push buttons, check boxes, radio buttons and group boxes share this class. The up-down class
    // goes by name and must be registered by the common controls library before the dialog is
    // created.
    WORD atom = kButtonAtom;
    if (kind == K::Edit)
        atom = kEditAtom;
    else if (kind == K::Label || kind == K::Picture)
        atom = kStaticAtom;
    else if (kind == K::UpDown)
        return out.Text(UPDOWN_CLASSA);
    out.Word(0xFFFF);
    out.Word(atom);
}

void WriteItem(Writer& out, const res::ControlTemplate& control)
{
    // Windows expects each item on a DWORD boundary, but the texts written before it can end on an
    // odd word.
    out.AlignDword();
    out.Dword(ControlStyle(control));
    out.Dword(0); // extended style
    out.Word(static_cast<WORD>(control.x));
    out.Word(static_cast<WORD>(control.y));
    out.Word(static_cast<WORD>(control.cx));
    out.Word(static_cast<WORD>(control.cy));
    out.Word(static_cast<WORD>(control.id)); // IDC_STATIC is 0xFFFF here, as rc writes it
    WriteClass(out, control.kind);
    out.Text(control.text);
    out.Word(0); // no creation data
}

} // namespace

DWORD ControlStyle(const res::ControlTemplate& control)
{
    const std::uint32_t st = control.styles;
    return WS_CHILD | WS_VISIBLE | KindStyle(control) | StyleIf(st, s::TabStop, WS_TABSTOP) |
           StyleIf(st, s::Group, WS_GROUP) | StyleIf(st, s::Disabled, WS_DISABLED) | StyleIf(st, s::Border, WS_BORDER);
}

DWORD DialogStyle(const res::DialogTemplate& dialog)
{
    const std::uint32_t st = dialog.styles;
    // DS_SETFONT is unconditional because BuildDialogTemplate always writes a point size and face
    // name; without the bit Windows would take them for the first item.
    return WS_POPUP | DS_SETFONT | StyleIf(st, ds::Caption, WS_CAPTION) | StyleIf(st, ds::SysMenu, WS_SYSMENU) |
           StyleIf(st, ds::ModalFrame, DS_MODALFRAME) | StyleIf(st, ds::SystemModal, DS_SYSMODAL) |
           StyleIf(st, ds::SetForeground, DS_SETFOREGROUND) | StyleIf(st, ds::CenterScreen, DS_CENTER) |
           StyleIf(st, ds::Look3D, DS_3DLOOK);
}

std::vector<DWORD> BuildDialogTemplate(const res::DialogTemplate& dialog)
{
    Writer out;
    out.Dword(DialogStyle(dialog));
    out.Dword((dialog.styles & ds::AppWindow) ? WS_EX_APPWINDOW : 0);
    out.Word(static_cast<WORD>(dialog.controls.size()));
    out.Word(0); // x, y: placed by DS_CENTER or by the system
    out.Word(0);
    out.Word(static_cast<WORD>(dialog.cx));
    out.Word(static_cast<WORD>(dialog.cy));
    out.Word(0); // no menu
    out.Word(0); // the dialog class
    out.Text(dialog.caption);
    out.Word(static_cast<WORD>(dialog.fontPoints));
    out.Text(dialog.fontFace);
    for (const res::ControlTemplate& control : dialog.controls)
        WriteItem(out, control);
    return out.Finish();
}

HBITMAP LoadBitmapFromRes(int bitmapId)
{
    const std::span<const unsigned char> file = res::FindBitmap(bitmapId);
    BITMAPFILEHEADER head;
    if (file.size() < sizeof head + sizeof(BITMAPINFOHEADER))
        return nullptr;
    std::memcpy(&head, file.data(), sizeof head);
    if (head.bfType != 0x4D42 || head.bfOffBits >= file.size())
        return nullptr;
    // The colour table, if there is one, directly follows the info header, so one pointer serves
    // for both; the pixels are found through bfOffBits instead.
    const auto* info = reinterpret_cast<const BITMAPINFO*>(file.data() + sizeof head);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap =
        CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, file.data() + head.bfOffBits, info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

HICON LoadIconFromRes(int iconId, int cx, int cy)
{
    // An .ico file: a 6-byte head with the count, then 16-byte entries
    // (width, height, ..., size and offset of the image as DWORDs).
    const std::span<const unsigned char> file = res::FindIcon(iconId);
    if (file.size() < 6)
        return nullptr;
    const auto word = [&](std::size_t at) { return static_cast<unsigned>(file[at] | file[at + 1] << 8); };
    const auto dword = [&](std::size_t at) { return word(at) | word(at + 2) << 16; };
    const unsigned count = word(4);
    // Type 1 marks an icon file. The size test ensures that the whole directory is present before
    // the loop reads widths from it.
    if (word(2) != 1 || file.size() < 6 + 16u * count)
        return nullptr;
    std::size_t best = 0;
    int bestError = -1;
    for (unsigned i = 0; i < count; ++i) {
        const int width = file[6 + 16 * i] ? file[6 + 16 * i] : 256;
        // Growing costs double. For cx 32, a 48 wide image scores 16 and a 16 wide one 32, so the
        // 48 is taken. On a tie the earlier entry stays; height and colour depth play no part.
        const int error = width > cx ? width - cx : 2 * (cx - width); // prefer shrinking to growing
        if (bestError < 0 || error < bestError)
            best = i, bestError = error;
    }
    const std::size_t entry = 6 + 16 * best;
    const unsigned size = dword(entry + 8), offset = dword(entry + 12);
    // The first test keeps the unsigned subtraction in the second from wrapping, and subtracting
    // avoids an overflow in offset + size.
    if (offset > file.size() || size > file.size() - offset)
        return nullptr;
    return CreateIconFromResourceEx(const_cast<PBYTE>(file.data() + offset), size, TRUE, 0x00030000, cx, cy,
                                    LR_DEFAULTCOLOR);
}

} // namespace win32
