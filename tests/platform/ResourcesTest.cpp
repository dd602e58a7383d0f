/*
 * Holds the program's dialogs, strings and pictures, looked up by number, to fixed expected
 * content. The tables of rows pin chosen fields one by one, so that a failure points at what
 * differs, while the dump writes out the dialogs and strings it finds and compares the whole with
 * a kept text file. Pictures are checked through the fields of their file headers. A lookup that
 * finds nothing yields null, or an empty span for pictures.
 */
#include "res/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using res::ControlKind;
namespace s = res::style;

// The dialog must exist: the caller asserts that before it calls. The ids keep the order of the
// template, which is the tab order.
std::vector<int> IdsOf(int dialogId)
{
    std::vector<int> ids;
    for (const res::ControlTemplate& control : res::FindDialog(dialogId)->controls)
        ids.push_back(control.id);
    return ids;
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

TEST(Resources, DialogsHaveTheirCaptionsSizesAndTabOrder)
{
    struct Row {
        int id;
        const char* caption;
        short cx, cy;
        std::vector<int> ids;
    };
    std::vector<int> advanced = {1, 2};
    for (int id : Range(1009, 1039))
        advanced.push_back(id);
    for (int id : {-1, 1051, 1052, 1055, 1056, 1045, 1057, 1058, 1059, 1063, 1064, 1065, 1060, 1076, 1061, 1074, 1086,
                   1088, 1089})
        advanced.push_back(id);
    // An id of -1 may occur several times, so whole lists are compared, repeats included. Order
    // matters beyond the tab key: a Windows up-down control with automatic buddy attaches to the
    // control before it, so 1074 has to follow 1061.
    const Row rows[] = {
        {100, "About Polyquill", 120, 122, {-1, -1, -1, -1, 1}},
        {102, "Polyquill Convertor", 143, 165, {1006, 2, 1001, 1002, 1003, 1004, -1, -1, 1008, -1}},
        {136, "Advanced T3D Flags", 197, 306, advanced},
        {137, "Results", 152, 86, {1, 1041, 1040, 1042, 1043, 1044, 1045, 1046, 1047, 1048}},
        {140, "Get Texture Dimensions", 107, 66, {1, 1066, 1061, 1074, 1060, 1076, 1077, 1078}},
    };
    for (const Row& row : rows) {
        const res::DialogTemplate* dialog = res::FindDialog(row.id);
        ASSERT_NE(dialog, nullptr) << row.id;
        EXPECT_STREQ(dialog->caption, row.caption);
        EXPECT_EQ(dialog->cx, row.cx);
        EXPECT_EQ(dialog->cy, row.cy);
        EXPECT_STREQ(dialog->fontFace, "MS Sans Serif");
        EXPECT_EQ(dialog->fontPoints, 8);
        EXPECT_EQ(IdsOf(row.id), row.ids) << row.id;
    }
    EXPECT_EQ(res::FindDialog(101), nullptr);
}

TEST(Resources, OnlyTheMainAdvancedAndAboutDialogsHaveASystemMenu)
{
    for (int id : {100, 102, 136})
        EXPECT_TRUE(res::FindDialog(id)->styles & res::dialog_style::SysMenu) << id;
    for (int id : {137, 140})
        EXPECT_FALSE(res::FindDialog(id)->styles & res::dialog_style::SysMenu) << id;
}

TEST(Resources, ControlsCarryTheStylesThatMatter)
{
    struct Row {
        int dialog, id;
        ControlKind kind;
        const char* text;
        short x, y, cx, cy;
        // Bits that must be on and bits that must be off; a style bit in neither mask is not
        // checked here.
        std::uint32_t set, clear;
    };
    // The same id can differ by dialog: edit 1060 takes Number in 136 but not in 140. Group starts
    // a new group of controls, so radio button 1056 must not have it, or it would form a group
    // apart from the controls before it.
    const Row rows[] = {
        {102, 1006, ControlKind::DefPushButton, "Convert", 8, 126, 127, 14, s::Disabled | s::TabStop, 0},
        {102, 1001, ControlKind::Edit, "", 8, 108, 106, 14, s::ReadOnly | s::AutoHScroll, s::TabStop},
        {102, 1002, ControlKind::Edit, "", 8, 84, 106, 14, s::ReadOnly | s::AutoHScroll, s::TabStop},
        {102, 1003, ControlKind::DefPushButton, "...", 119, 84, 16, 14, s::TabStop, s::Disabled},
        {102, 1008, ControlKind::PushButton, "...", 119, 108, 16, 14, s::Disabled | s::TabStop, 0},
        {140, 1061, ControlKind::Edit, "", 5, 13, 45, 14, s::Number | s::Center | s::Group | s::TabStop, 0},
        {140, 1060, ControlKind::Edit, "", 57, 13, 45, 14, s::Center | s::TabStop, s::Number},
        {140, 1074, ControlKind::UpDown, "", 45, 13, 10, 14, s::AutoBuddy | s::SetBuddyInt | s::ArrowKeys, s::TabStop},
        {136, 1009, ControlKind::CheckBox, "PF_Invisible", 15, 105, 54, 10, s::Auto | s::Group | s::TabStop, 0},
        {136, 1025, ControlKind::CheckBox, "PF_Flat", 15, 265, 40, 10, s::Auto, s::Group},
        {136, 1028, ControlKind::CheckBox, "PF_CLoudWavy", 95, 126, 68, 10, s::Auto, 0},
        {136, 1037, ControlKind::CheckBox, "PF_Mirrored", 95, 215, 54, 10, s::Auto, 0},
        {136, 1038, ControlKind::CheckBox, "PF_NoOcclude", 95, 255, 65, 10, s::Auto | s::Group, 0},
        {136, 1056, ControlKind::RadioButton, "Use Custom Flags", 15, 78, 73, 10, s::Auto | s::TabStop, s::Group},
        {136, 1057, ControlKind::RadioButton, "Assume 256 x 256", 15, 14, 80, 12, s::Auto | s::Group, 0},
        {136, 1060, ControlKind::Edit, "", 110, 19, 40, 12, s::Number | s::Center | s::Border | s::Group, 0},
        {136, 1074, ControlKind::UpDown, "", 145, 30, 10, 14, s::AutoBuddy | s::NoThousands, 0},
        {136, 1088, ControlKind::RadioButton, "Re-Use files", 129, 67, 54, 10, s::Auto | s::Group, 0},
        {137, 1040, ControlKind::Label, "empty", 72, 15, 68, 8, s::EndEllipsis, s::TabStop},
        {137, 1041, ControlKind::Label, "Brush Name", 10, 15, 40, 8, s::EndEllipsis, s::TabStop},
        {137, 1046, ControlKind::GroupBox, "Filename", 5, 5, 140, 55, 0, 0},
    };
    for (const Row& row : rows) {
        const res::ControlTemplate* control = res::FindControl(*res::FindDialog(row.dialog), row.id);
        ASSERT_NE(control, nullptr) << row.dialog << "/" << row.id;
        EXPECT_EQ(control->kind, row.kind) << row.id;
        EXPECT_STREQ(control->text, row.text);
        EXPECT_EQ((std::vector<short>{control->x, control->y, control->cx, control->cy}),
                  (std::vector<short>{row.x, row.y, row.cx, row.cy}))
            << row.dialog << "/" << row.id;
        // All bits of the mask must be on, not just one. For the group box 1046 both masks are 0,
        // so these two checks pass whatever its styles.
        EXPECT_EQ(control->styles & row.set, row.set) << row.dialog << "/" << row.id;
        EXPECT_EQ(control->styles & row.clear, 0u) << row.dialog << "/" << row.id;
    }
}

TEST(Resources, StringTableHoldsExactlyTheTexts101To146)
{
    // The ids next to both ends must give nothing, and the loop allows no gap among the 46 texts.
    EXPECT_EQ(res::FindString(100), nullptr);
    EXPECT_EQ(res::FindString(147), nullptr);
    for (int id = 101; id <= 146; ++id)
        EXPECT_NE(res::FindString(id), nullptr) << id;
    EXPECT_STREQ(res::FindString(101), "About Polyquill Convertor");
    EXPECT_STREQ(res::FindString(105), "Choose location of T3D file");
    EXPECT_STREQ(res::FindString(110), "Polygon should be draw masked");
    EXPECT_STREQ(res::FindString(123),
                 "Game specific polygon level render control.  Numerically equal to PF_BigWavy flag.");
    EXPECT_STREQ(res::FindString(139),
                 "Combination of these flags : PF_Unlit | PF_Invisible | PF_Environment | PF_FakeBackDrop");
    EXPECT_STREQ(res::FindString(146), "Width of texture in pixels");
}

// Every dialog, control and string as one text, in id order.
std::string DumpResources()
{
    std::ostringstream out;
    for (int id = 0; id < 1000; ++id) {
        const res::DialogTemplate* dialog = res::FindDialog(id);
        if (!dialog)
            continue;
        out << "dialog " << dialog->id << " \"" << dialog->caption << "\" " << dialog->cx << ' ' << dialog->cy << " \""
            << dialog->fontFace << "\" " << dialog->fontPoints << " styles " << dialog->styles << '\n';
        // The kind is written as its number, so reordering ControlKind changes the dump though the
        // templates stay the same. Any change of layout here needs the kept file to change with
        // it.
        for (const res::ControlTemplate& c : dialog->controls)
            out << "  " << c.id << ' ' << static_cast<int>(c.kind) << " \"" << c.text << "\" " << c.x << ' ' << c.y
                << ' ' << c.cx << ' ' << c.cy << " styles " << c.styles << " image " << c.imageId << '\n';
    }
    for (int id = 0; id < 1000; ++id)
        if (const char* text = res::FindString(id))
            out << "string " << id << " \"" << text << "\"\n";
    return out.str();
}

// The templates and the string table are the program's, byte for byte: what
// builds them may change, what they hold may not.
TEST(Resources, EveryTemplateAndStringIsKept)
{
    // Binary mode keeps line ends as they are: the dump ends its lines with a line feed alone, so
    // a kept file with CRLF would not match.
    std::ifstream file(PQ_TEST_DATA "/res/resources.txt", std::ios::binary);
    ASSERT_TRUE(file) << "tests/data/res/resources.txt";
    std::ostringstream kept;
    kept << file.rdbuf();
    EXPECT_EQ(DumpResources(), kept.str());
}

// Reads four bytes, lowest first, whatever the byte order of the machine. The loop goes from the
// highest byte down: 4D 00 00 00 gives 0, 0, 0 and then 77. The caller must ensure that the four
// bytes from at onwards exist.
std::uint32_t Le32(std::span<const unsigned char> bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t k = 4; k-- > 0;)
        value = value << 8 | bytes[at + k];
    return value;
}

TEST(Resources, PicturesHaveTheirSizes)
{
    struct Row {
        int id;
        std::uint32_t width, height;
    };
    for (const Row row : {Row{135, 77, 76}, Row{138, 111, 111}}) {
        const std::span<const unsigned char> bmp = res::FindBitmap(row.id);
        // A BMP file header of 14 bytes and an info header of 40 make 54, so the fixed offsets
        // below lie within the data and something follows the headers.
        ASSERT_GT(bmp.size(), 54u) << row.id;
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(Le32(bmp, 2), bmp.size());
        EXPECT_EQ(Le32(bmp, 18), row.width);
        EXPECT_EQ(Le32(bmp, 22), row.height);
        EXPECT_EQ(bmp[28], 24) << "bits per pixel";
    }
    const std::span<const unsigned char> ico = res::FindIcon(128);
    // An icon file has a 6-byte header and 16 bytes per image, so 22 bytes hold the first entry,
    // whose width is at offset 6.
    ASSERT_GT(ico.size(), 22u);
    EXPECT_EQ(ico[2], 1) << "icon type";
    EXPECT_GE(ico[4], 1) << "images";
    EXPECT_EQ(ico[6], 32) << "first image width";
    // The lookups are separate by kind: 128 is an icon and 135 a bitmap, and asking for the wrong
    // kind gives an empty span.
    EXPECT_TRUE(res::FindBitmap(128).empty());
    EXPECT_TRUE(res::FindIcon(135).empty());
}

} // namespace
