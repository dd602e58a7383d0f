// How a message shows text from a file: on one line, whatever its bytes.
#include "base/Text.h"

#include <gtest/gtest.h>

#include <string>

TEST(MessageText, ControlBytesAreShownAsCEscapes)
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

TEST(MessageText, AnObjectIsNamedOnOneLine)
{
    EXPECT_EQ(ObjectCalled(""), "an unnamed object");
    EXPECT_EQ(ObjectCalled("Floor"), "object \"Floor\"");
    EXPECT_EQ(ObjectCalled("Floor\r\nEnd Brush"), "object \"Floor\\r\\nEnd Brush\"");
}
