/*
 * Lays out the program's five dialogs as compile-time tables and finds a dialog, or a control
 * within one, by number. The order of entries carries meaning beyond tabbing: a spin box belongs
 * to the edit just before it, and a set of radio buttons runs from one Group flag to the next. The
 * Advanced dialog is joined from three parts, its flag boxes being generated from the flag table.
 * The tables are constants with static storage, so the pointers handed out stay valid for the
 * whole run.
 */
#include "res/Resources.h"
#include "res/FlagResources.h"

#include <algorithm>
#include <array>

namespace res {
namespace {

using K = ControlKind;
namespace s = style;
namespace ds = dialog_style;

constexpr std::uint32_t kButton = s::TabStop;
// Shared by check boxes and radio buttons. For radio buttons Auto also clears the others of the
// same group, so the first of each set must add Group; otherwise two sets would act as one.
constexpr std::uint32_t kAutoCheck = s::Auto | s::TabStop;
// AutoBuddy attaches the spin box to the control before it, so nothing may be inserted between an
// edit and its spin entry. SetBuddyInt shows the position as the edit's text, and NoThousands
// keeps 1024 from appearing as 1,024.
constexpr std::uint32_t kSpin = s::AutoBuddy | s::SetBuddyInt | s::AlignRight | s::ArrowKeys | s::NoThousands;

constexpr ControlTemplate kAbout[] = {
    {IDC_STATIC, K::Picture, "", 25, 5, 60, 55, s::Border | s::CenterImage, IDB_ABOUT},
    {IDC_STATIC, K::Label, "Polyquill Convertor  Version 1.0.2", 3, 65, 113, 8, 0, 0},
    {IDC_STATIC, K::Label, "Copyright (C) 2026 Tarnwick", 8, 75, 102, 8, 0, 0},
    {IDC_STATIC, K::Label, "tarnwick.example", 26, 85, 66, 8, 0, 0},
    {IDC_OK, K::DefPushButton, "OK", 34, 100, 50, 14, s::Group | kButton, 0},
};

// There is no TabStop, so Tab passes over the two name boxes; AutoHScroll lets a path longer than
// the box scroll.
constexpr std::uint32_t kNameBox = s::ReadOnly | s::AutoHScroll | s::Border;

// Convert and the T3D browse button start disabled, so at first Tab visits Exit, the ASE browse
// button and Advanced, in that order.
constexpr ControlTemplate kMain[] = {
    {IDC_CONVERT, K::DefPushButton, "Convert", 8, 126, 127, 14, s::Disabled | kButton, 0},
    {IDC_CANCEL, K::PushButton, "Exit", 73, 141, 62, 14, kButton, 0},
    {IDC_T3D_NAME, K::Edit, "", 8, 108, 106, 14, kNameBox, 0},
    {IDC_ASE_NAME, K::Edit, "", 8, 84, 106, 14, kNameBox, 0},
    {IDC_BROWSE_ASE, K::DefPushButton, "...", 119, 84, 16, 14, kButton, 0},
    {IDC_ADVANCED, K::PushButton, "Advanced", 8, 141, 62, 14, kButton, 0},
    {IDC_STATIC, K::Label, "T3D", 8, 100, 15, 8, 0, 0},
    {IDC_STATIC, K::Label, "ASE", 8, 76, 19, 8, 0, 0},
    {IDC_BROWSE_T3D, K::PushButton, "...", 119, 108, 16, 14, s::Disabled | kButton, 0},
    {IDC_STATIC, K::Picture, "", 10, 5, 125, 70, s::CenterImage | s::Sunken | s::Border, IDB_MAIN},
};

// On the Advanced dialog, Group on the height edit ends the set of texture size radio buttons
// listed before it.
constexpr std::uint32_t kSizeEdit = s::Number | s::Center | s::AutoHScroll | s::Border | s::Group | s::TabStop;

constexpr ControlTemplate kAdvancedButtons[] = {
    {IDC_OK, K::DefPushButton, "OK", 46, 286, 50, 14, kButton, 0},
    {IDC_CANCEL, K::PushButton, "Cancel", 101, 286, 50, 14, kButton, 0},
};

// Where each flag row's check box sits, in the rows' order: the first 17 rows
// down the left column, the next 12 down the right, the two combinations
// under "Combination Flags". Its id and its caption come from the flag table.
struct FlagBoxPlace {
    // The height is missing because FlagBoxes gives each box 10 units. cx must hold the mark and
    // the caption, and the caption comes from another table, so a longer name there may need a
    // wider place here.
    short x, y, cx;
    std::uint32_t styles;
};

// Matched to the flag table by position alone: index 17 is the top of the right column, and 29 and
// 30 are the combinations. Reordering either table without the other puts captions in the wrong
// places. The second Group flag, at index 29, separates the combinations from the single flags.
constexpr FlagBoxPlace kFlagBoxPlaces[] = {
    {15, 105, 54, s::Group | kAutoCheck},
    {15, 115, 54, kAutoCheck},
    {15, 126, 66, kAutoCheck},
    {15, 135, 55, kAutoCheck},
    {15, 145, 68, kAutoCheck},
    {15, 155, 79, kAutoCheck},
    {15, 166, 59, kAutoCheck},
    {15, 175, 62, kAutoCheck},
    {15, 185, 75, kAutoCheck},
    {15, 195, 61, kAutoCheck},
    {15, 206, 61, kAutoCheck},
    {15, 215, 61, kAutoCheck},
    {15, 225, 62, kAutoCheck},
    {15, 235, 57, kAutoCheck},
    {15, 246, 77, kAutoCheck},
    {15, 255, 64, kAutoCheck},
    {15, 265, 40, kAutoCheck},
    {95, 105, 86, kAutoCheck},
    {95, 115, 58, kAutoCheck},
    {95, 126, 68, kAutoCheck},
    {95, 135, 72, kAutoCheck},
    {95, 145, 71, kAutoCheck},
    {95, 155, 59, kAutoCheck},
    {95, 166, 56, kAutoCheck},
    {95, 175, 89, kAutoCheck},
    {95, 185, 43, kAutoCheck},
    {95, 195, 87, kAutoCheck},
    {95, 206, 47, kAutoCheck},
    {95, 215, 54, kAutoCheck},
    {95, 255, 65, s::Group | kAutoCheck},
    {95, 265, 67, kAutoCheck},
};
// Catches a row added to one table and not the other; it cannot notice two rows that were swapped.
static_assert(std::size(kFlagBoxPlaces) == kPolyFlagCount);

constexpr std::array<ControlTemplate, kPolyFlagCount> FlagBoxes()
{
    std::array<ControlTemplate, kPolyFlagCount> boxes{};
    for (std::size_t row = 0; row < kPolyFlagCount; ++row) {
        const FlagBoxPlace& at = kFlagBoxPlaces[row];
        // Row 2, for example, becomes control 1011 at 15, 126, 66 wide and 10 high. data() drops
        // the name's length, so the names in the flag table must end in a null character.
        boxes[row] = {FlagBox(row), K::CheckBox, PolyFlagTable[row].name.data(), at.x, at.y, at.cx, 10, at.styles, 0};
    }
    return boxes;
}

// These follow the flag boxes in tab order, although most of them stand above the boxes on screen.
// The three sets of radio buttons, for the source of the flags, the texture size and what follows
// a conversion, each open with a Group flag.
constexpr ControlTemplate kAdvancedRest[] = {
    {IDC_STATIC, K::Label, "Combination Flags", 95, 246, 80, 8, 0, 0},
    {IDC_POLYGON_FLAGS, K::GroupBox, "Polygon Flags", 5, 56, 110, 35, 0, 0},
    {IDC_CUSTOM_FLAGS_GROUP, K::GroupBox, "Custom Flags", 5, 95, 185, 185, 0, 0},
    {IDC_DERIVE_FLAGS, K::RadioButton, "Derive Flags from ASE file", 15, 67, 97, 10, s::Group | kAutoCheck, 0},
    {IDC_CUSTOM_FLAGS, K::RadioButton, "Use Custom Flags", 15, 78, 73, 10, kAutoCheck, 0},
    {IDC_TEXTURE_SIZES, K::GroupBox, "Texture Sizes", 5, 5, 185, 50, 0, 0},
    {IDC_ASSUME_256, K::RadioButton, "Assume 256 x 256", 15, 14, 80, 12, s::Group | kAutoCheck, 0},
    {IDC_PROMPT_SIZE, K::RadioButton, "Prompt for Size", 15, 26, 80, 12, kAutoCheck, 0},
    {IDC_CUSTOM_SIZE, K::RadioButton, "Use Custom Size", 15, 38, 80, 12, kAutoCheck, 0},
    {IDC_CUSTOM_SIZE_GROUP, K::GroupBox, "Custom Size", 106, 10, 75, 40, 0, 0},
    {IDC_HEIGHT_LABEL, K::Label, "Height", 154, 21, 22, 8, 0, 0},
    {IDC_WIDTH_LABEL, K::Label, "Width", 154, 35, 20, 8, 0, 0},
    {IDC_HEIGHT, K::Edit, "", 110, 19, 40, 12, kSizeEdit, 0},
    {IDC_HEIGHT_SPIN, K::UpDown, "", 145, 20, 10, 14, kSpin, 0},
    {IDC_WIDTH, K::Edit, "", 110, 32, 40, 12, kSizeEdit, 0},
    {IDC_WIDTH_SPIN, K::UpDown, "", 145, 30, 10, 14, kSpin, 0},
    {IDC_AFTER_CONVERSION, K::GroupBox, "After Conversion:", 120, 56, 70, 35, 0, 0},
    {IDC_REUSE_FILES, K::RadioButton, "Re-Use files", 129, 67, 54, 10, s::Group | kAutoCheck, 0},
    {IDC_RESET_FILES, K::RadioButton, "Reset files", 129, 78, 49, 10, kAutoCheck, 0},
};

// Joins arrays of different lengths into one whose size is the sum of theirs; for the Advanced
// dialog that is 2 + 31 + 19 = 52 controls.
template <std::size_t... N>
constexpr auto Join(const std::array<ControlTemplate, N>&... parts)
{
    std::array<ControlTemplate, (N + ...)> all{};
    // The fold copies the parts from left to right, each starting where the one before ended. The
    // buttons take indexes 0 and 1, the flag boxes 2 to 32, and the rest begins at 33.
    auto at = all.begin();
    ((at = std::copy(parts.begin(), parts.end(), at)), ...);
    return all;
}

// Template order is the tab order: OK and Cancel, the flag boxes, the rest.
constexpr auto kAdvanced = Join(std::to_array(kAdvancedButtons), FlagBoxes(), std::to_array(kAdvancedRest));

// Names and counts of any length stay on one line.
constexpr std::uint32_t kOneLine = s::EndEllipsis;

// OK comes first in the template although it sits at the bottom, and it is the only control here
// with a tab stop. "empty" and "0" are merely the texts the value labels start with.
constexpr ControlTemplate kResults[] = {
    {IDC_OK, K::DefPushButton, "OK", 50, 65, 50, 14, s::Group | kButton, 0},
    {IDC_BRUSH_LABEL, K::Label, "Brush Name", 10, 15, 40, 8, kOneLine, 0},
    {IDC_BRUSH_NAME, K::Label, "empty", 72, 15, 68, 8, kOneLine, 0},
    {IDC_POLYGON_LABEL, K::Label, "Polygon Count", 10, 25, 47, 8, kOneLine, 0},
    {IDC_TEXTURE_LABEL, K::Label, "Texture Count", 10, 35, 46, 8, kOneLine, 0},
    {IDC_POLYGON_COUNT, K::Label, "0", 72, 25, 30, 8, kOneLine, 0},
    {IDC_TEXTURE_COUNT, K::Label, "0", 72, 35, 30, 8, kOneLine, 0},
    {IDC_FILENAME_GROUP, K::GroupBox, "Filename", 5, 5, 140, 55, kOneLine, 0},
    {IDC_WARNING_LABEL, K::Label, "Warnings", 10, 45, 31, 8, kOneLine, 0},
    {IDC_WARNING_COUNT, K::Label, "0", 72, 45, 30, 8, kOneLine, 0},
};

// Only the width edit takes digits only; the height relies on the check at OK.
constexpr ControlTemplate kTextureSize[] = {
    {IDC_OK, K::DefPushButton, "OK", 5, 47, 95, 14, kButton, 0},
    {IDC_BROWSE_TEXTURE, K::PushButton, "Browse for Texture", 5, 32, 95, 14, kButton, 0},
    {IDC_WIDTH, K::Edit, "", 5, 13, 45, 14, s::Center | s::Number | s::AutoHScroll | s::Border | s::Group | s::TabStop,
     0},
    {IDC_WIDTH_SPIN, K::UpDown, "", 45, 13, 10, 14, kSpin, 0},
    {IDC_HEIGHT, K::Edit, "", 57, 13, 45, 14, s::Center | s::AutoHScroll | s::Border | s::TabStop, 0},
    {IDC_HEIGHT_SPIN, K::UpDown, "", 97, 13, 10, 14, kSpin, 0},
    {IDC_WIDTH_TITLE, K::Label, "Width", 5, 4, 45, 8, 0, 0},
    {IDC_HEIGHT_TITLE, K::Label, "Height", 57, 4, 45, 8, 0, 0},
};

// Dialog units are derived from the font, so another face or point size would rescale all the
// positions and sizes above.
constexpr const char* kFont = "MS Sans Serif";

// Each entry refers to its control table through a span and copies nothing, so a table must have
// static storage. Results and Get Texture Dimensions leave out SysMenu and so have no close box.
constexpr std::array kDialogs = {
    DialogTemplate{IDD_ABOUTBOX, "About Polyquill", 120, 122, kFont, 8, ds::Caption | ds::SysMenu | ds::ModalFrame,
                   kAbout},
    DialogTemplate{IDD_CONVERTER_DIALOG, "Polyquill Convertor", 143, 165, kFont, 8,
                   ds::Caption | ds::SysMenu | ds::ModalFrame | ds::Look3D | ds::CenterScreen | ds::SetForeground |
                       ds::AppWindow,
                   kMain},
    DialogTemplate{IDD_ADVANCED, "Advanced T3D Flags", 197, 306, kFont, 8, ds::Caption | ds::SysMenu | ds::ModalFrame,
                   kAdvanced},
    DialogTemplate{IDD_RESULTS, "Results", 152, 86, kFont, 8, ds::Caption | ds::ModalFrame | ds::SystemModal, kResults},
    DialogTemplate{IDD_TEXTURESIZE, "Get Texture Dimensions", 107, 66, kFont, 8,
                   ds::Caption | ds::ModalFrame | ds::SystemModal | ds::SetForeground, kTextureSize},
};

} // namespace

// The result points into the constant table, so the caller must not free it.
const DialogTemplate* FindDialog(int id)
{
    for (const DialogTemplate& dialog : kDialogs)
        if (dialog.id == id)
            return &dialog;
    return nullptr;
}

// The dialog is needed because numbers repeat between dialogs: 1045 is a group box on Advanced and
// the texture count on Results. IDC_STATIC also repeats within a dialog, and asking for it gives
// only the first such control.
const ControlTemplate* FindControl(const DialogTemplate& dialog, int id)
{
    for (const ControlTemplate& control : dialog.controls)
        if (control.id == id)
            return &control;
    return nullptr;
}

} // namespace res
