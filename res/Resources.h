// Every dialog, text and picture of the program, addressed by number: one
// source read by every platform implementation. Plain data, no windows.
#pragma once

#include <cstdint>
#include <span>

namespace res {

// Dialog templates.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_CONVERTER_DIALOG = 102;
inline constexpr int IDD_ADVANCED = 136;
inline constexpr int IDD_RESULTS = 137;
inline constexpr int IDD_TEXTURESIZE = 140;

// Pictures.
inline constexpr int IDR_MAINFRAME = 128; // the application icon
inline constexpr int IDB_ABOUT = 135;     // 77 x 76, 24 bits per pixel
inline constexpr int IDB_MAIN = 138;      // 111 x 111

// The About entry the main dialog adds to its system menu.
inline constexpr int IDM_ABOUTBOX = 16;

// Strings: the About entry's text and the tool tips.
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDS_TIP_ASE_NAME = 102;
inline constexpr int IDS_TIP_T3D_NAME = 103;
inline constexpr int IDS_TIP_BROWSE_ASE = 104;
inline constexpr int IDS_TIP_BROWSE_T3D = 105;
inline constexpr int IDS_TIP_ADVANCED = 106;
inline constexpr int IDS_TIP_EXIT = 107;
inline constexpr int IDS_TIP_CONVERT = 108;
inline constexpr int IDS_TIP_FIRST_FLAG = 109; // one per flag row, 31 rows (res/FlagResources.h)
inline constexpr int IDS_TIP_DERIVE_FLAGS = 140;
inline constexpr int IDS_TIP_CUSTOM_FLAGS = 141;
inline constexpr int IDS_TIP_ASSUME_256 = 142;
inline constexpr int IDS_TIP_PROMPT_SIZE = 143;
inline constexpr int IDS_TIP_CUSTOM_SIZE = 144;
inline constexpr int IDS_TIP_HEIGHT = 145;
inline constexpr int IDS_TIP_WIDTH = 146;

// Controls. A control without an id has IDC_STATIC.
inline constexpr int IDC_STATIC = -1;
inline constexpr int IDC_OK = 1;
inline constexpr int IDC_CANCEL = 2;
inline constexpr int IDC_T3D_NAME = 1001;
inline constexpr int IDC_ASE_NAME = 1002;
inline constexpr int IDC_BROWSE_ASE = 1003;
inline constexpr int IDC_ADVANCED = 1004;
inline constexpr int IDC_CONVERT = 1006;
inline constexpr int IDC_BROWSE_T3D = 1008;
inline constexpr int IDC_FIRST_FLAG = 1009; // one check box per flag row, 31 rows (res/FlagResources.h)
inline constexpr int IDC_LAST_FLAG = 1039;
inline constexpr int IDC_BRUSH_NAME = 1040;
inline constexpr int IDC_BRUSH_LABEL = 1041;
inline constexpr int IDC_POLYGON_LABEL = 1042;
inline constexpr int IDC_TEXTURE_LABEL = 1043;
inline constexpr int IDC_POLYGON_COUNT = 1044;
inline constexpr int IDC_TEXTURE_COUNT = 1045; // on the Results dialog
inline constexpr int IDC_TEXTURE_SIZES = 1045; // group box on the Advanced dialog
inline constexpr int IDC_FILENAME_GROUP = 1046;
inline constexpr int IDC_WARNING_LABEL = 1047;
inline constexpr int IDC_WARNING_COUNT = 1048;
inline constexpr int IDC_POLYGON_FLAGS = 1051;
inline constexpr int IDC_CUSTOM_FLAGS_GROUP = 1052;
inline constexpr int IDC_DERIVE_FLAGS = 1055;
inline constexpr int IDC_CUSTOM_FLAGS = 1056;
inline constexpr int IDC_ASSUME_256 = 1057;
inline constexpr int IDC_PROMPT_SIZE = 1058;
inline constexpr int IDC_CUSTOM_SIZE = 1059;
inline constexpr int IDC_HEIGHT = 1060;
inline constexpr int IDC_WIDTH = 1061;
inline constexpr int IDC_CUSTOM_SIZE_GROUP = 1063;
inline constexpr int IDC_HEIGHT_LABEL = 1064;
inline constexpr int IDC_WIDTH_LABEL = 1065;
inline constexpr int IDC_BROWSE_TEXTURE = 1066;
inline constexpr int IDC_WIDTH_SPIN = 1074;
inline constexpr int IDC_HEIGHT_SPIN = 1076;
inline constexpr int IDC_WIDTH_TITLE = 1077;
inline constexpr int IDC_HEIGHT_TITLE = 1078;
inline constexpr int IDC_AFTER_CONVERSION = 1086;
inline constexpr int IDC_REUSE_FILES = 1088;
inline constexpr int IDC_RESET_FILES = 1089;

enum class ControlKind : std::uint8_t {
    PushButton,
    DefPushButton, // the button Enter presses
    Edit,
    CheckBox,
    RadioButton,
    GroupBox,
    Label,
    Picture, // a bitmap resource, imageId
    UpDown,  // "msctls_updown32"
};

// Style bits of a control, named after the Windows styles they stand for.
namespace style {
inline constexpr std::uint32_t TabStop = 1u << 0;      // WS_TABSTOP
inline constexpr std::uint32_t Group = 1u << 1;        // WS_GROUP: starts a group
inline constexpr std::uint32_t Disabled = 1u << 2;     // WS_DISABLED at start
inline constexpr std::uint32_t Border = 1u << 3;       // WS_BORDER
inline constexpr std::uint32_t ReadOnly = 1u << 4;     // ES_READONLY
inline constexpr std::uint32_t Number = 1u << 5;       // ES_NUMBER: typing takes digits only
inline constexpr std::uint32_t Center = 1u << 6;       // ES_CENTER
inline constexpr std::uint32_t AutoHScroll = 1u << 7;  // ES_AUTOHSCROLL
inline constexpr std::uint32_t Auto = 1u << 8;         // BS_AUTOCHECKBOX / BS_AUTORADIOBUTTON
inline constexpr std::uint32_t AutoBuddy = 1u << 9;    // UDS_AUTOBUDDY: the control before it
inline constexpr std::uint32_t SetBuddyInt = 1u << 10; // UDS_SETBUDDYINT
inline constexpr std::uint32_t AlignRight = 1u << 11;  // UDS_ALIGNRIGHT: sits on the buddy's right edge
inline constexpr std::uint32_t ArrowKeys = 1u << 12;   // UDS_ARROWKEYS
inline constexpr std::uint32_t NoThousands = 1u << 13; // UDS_NOTHOUSANDS
inline constexpr std::uint32_t Sunken = 1u << 14;      // SS_SUNKEN
inline constexpr std::uint32_t CenterImage = 1u << 15; // SS_CENTERIMAGE: picture at its own size
inline constexpr std::uint32_t EndEllipsis = 1u << 16; // SS_ENDELLIPSIS: one line, "..." where it does not fit
                                                       // (a group box's caption too)
} // namespace style

// Style bits of a dialog window.
namespace dialog_style {
inline constexpr std::uint32_t Caption = 1u << 0;       // WS_CAPTION
inline constexpr std::uint32_t SysMenu = 1u << 1;       // WS_SYSMENU: system menu and close box
inline constexpr std::uint32_t ModalFrame = 1u << 2;    // DS_MODALFRAME
inline constexpr std::uint32_t SystemModal = 1u << 3;   // DS_SYSMODAL: kept above all windows
inline constexpr std::uint32_t SetForeground = 1u << 4; // DS_SETFOREGROUND
inline constexpr std::uint32_t CenterScreen = 1u << 5;  // DS_CENTER
inline constexpr std::uint32_t AppWindow = 1u << 6;     // WS_EX_APPWINDOW: own task-bar button
inline constexpr std::uint32_t Look3D = 1u << 7;        // DS_3DLOOK
} // namespace dialog_style

// Positions and sizes in dialog units.
struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text; // "" when none
    short x, y, cx, cy;
    std::uint32_t styles;
    int imageId; // Picture only, else 0
};

struct DialogTemplate {
    int id;
    const char* caption;
    short cx, cy;
    const char* fontFace;
    short fontPoints;
    std::uint32_t styles;                      // dialog_style; always a pop-up window
    std::span<const ControlTemplate> controls; // template order, which is the tab order
};

// Null when the program has no such dialog.
const DialogTemplate* FindDialog(int id);

// Null when the string table has no such entry.
const char* FindString(int id);

// The bytes of a .bmp file (with its file header) or of an .ico file; empty
// when there is no such picture.
std::span<const unsigned char> FindBitmap(int id);
std::span<const unsigned char> FindIcon(int id);

// The control of a template by id, null when absent.
const ControlTemplate* FindControl(const DialogTemplate& dialog, int id);

} // namespace res
