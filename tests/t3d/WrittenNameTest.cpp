// The one rule for names in the document: control bytes become "_".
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
