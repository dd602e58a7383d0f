// The one rule for names in the document: control bytes become "_", and a
// message names them escaped.
#include "t3d/WrittenName.h"

#include <gtest/gtest.h>

#include <string>

TEST(WrittenName, EveryControlByteAndOnlyThoseBecomeUnderscores)
{
    for (int byte = 0; byte < 256; ++byte) {
        const std::string name = std::string("a") + static_cast<char>(byte) + "b.bmp";
        const bool control = byte < 0x20 || byte == 0x7F;
        const std::string expected = byte == '.' ? "a" : control ? "a_b" : name.substr(0, 3);
        EXPECT_EQ(WrittenName(name), expected) << byte;
        EXPECT_EQ(HoldsControlBytes(name), control) << byte;
    }
}

TEST(WrittenName, MessagesShowControlBytesAsCEscapes)
{
    struct Row {
        std::string text, escaped;
    };
    const Row rows[] = {
        {"evil\r\nEnd Brush", "evil\\r\\nEnd Brush"},
        {"a\tb", "a\\tb"},
        {std::string("a\0b", 3), "a\\0b"},
        {"a\x7f"
         "b",
         "a\\x7fb"},
        {"a\x1b"
         "b\x01",
         "a\\x1bb\\x01"},
        {"C:\\maps\\w\xc3\xa4ll b", "C:\\maps\\w\xc3\xa4ll b"}, // backslashes, UTF-8 and spaces as they are
    };
    for (const Row& row : rows)
        EXPECT_EQ(EscapedControlBytes(row.text), row.escaped) << row.escaped;
}
