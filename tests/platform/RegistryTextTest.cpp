/*
 * Checks that a registry tree and its REGEDIT4 text turn into each other without loss. The tests
 * run trees and texts through FormatRegistryText and ParseRegistryText and compare the results
 * whole, so a value too many fails as surely as one missing. A value is held either as a DWORD
 * number or as the text read from the file. The parser drops lines it cannot use instead of
 * reporting an error, and what it keeps must survive a save and a reload.
 */
#include "platform/RegistryText.h"

#include "support/RegistryFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

RegistryValue AsRead(std::string text)
{
    return RegistryValue::AsRead(std::move(text));
}

RegistryTree SettingsTree()
{
    RegistryTree tree = EmptyRegistryTree();
    PlantSetting(tree, "PolyFlags", 0x2a);
    PlantSetting(tree, "Custom", 5);
    return tree;
}

TEST(RegistryText, FormatsRegedit4)
{
    RegistryTree tree = SettingsTree();
    // The raw string literal keeps the backslashes, so the held text already has its quotes and
    // escapes and is written out unchanged, not escaped a second time.
    Plant(tree, kApplicationPath, "Note", AsRead(R"("say \"hi\"")"));
    Plant(tree, kApplicationPath, "", AsRead("hex:de,ad"));
    // Names, unlike texts as read, are held plain: the quote and the backslash here each gain a
    // backslash on writing.
    Plant(tree, kApplicationPath, "quote\"back\\slash", Dword(1));
    // The values come out sorted by name, not in the order they were planted, with the default
    // value first. The maker key gets a section of its own though nothing was planted in it,
    // because a key's parent is in the tree too.
    EXPECT_EQ(FormatRegistryText(tree), "REGEDIT4\n"
                                        "\n"
                                        "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]\n"
                                        "\n"
                                        "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill]\n"
                                        "@=hex:de,ad\n"
                                        "\"Custom\"=dword:00000005\n"
                                        "\"Note\"=\"say \\\"hi\\\"\"\n"
                                        "\"PolyFlags\"=dword:0000002a\n"
                                        "\"quote\\\"back\\\\slash\"=dword:00000001\n"
                                        "\n");
    EXPECT_EQ(FormatRegistryText(EmptyRegistryTree()), "REGEDIT4\n\n");
}

TEST(RegistryText, ParsesHandEditedFileKeepingOtherValuesAsRead)
{
    // Departs from what the formatter writes: CRLF line ends, a comment, blanks around the header
    // and the equals sign, SOFTWARE in capitals, and a DWORD of two upper-case digits. All of it
    // must still reach the same keys and values.
    const std::string text = "REGEDIT4\r\n"
                             "; settings of Polyquill\r\n"
                             "\r\n"
                             "  [HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Polyquill]  \r\n"
                             "\"PolyFlags\" = dword:2A\r\n"
                             "\"TxWidth\"=\"512\"\r\n"
                             "\"TxHeight\"=hex:00,02,\\\r\n"
                             "    00,00\r\n"
                             "\"Custom\"=dword:xyz\r\n"
                             "@=\"default\"\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Tarnwick]\r\n"
                             "\"Owner\"=dword:00000003\r\n";
    RegistryTree expected = EmptyRegistryTree();
    Plant(expected, kApplicationPath, "PolyFlags", Dword(0x2a));
    Plant(expected, kApplicationPath, "TxWidth", AsRead("\"512\""));
    // In a continued value the backslash and a plain line feed stay, while the CR and the indent
    // of the next line go.
    Plant(expected, kApplicationPath, "TxHeight", AsRead("hex:00,02,\\\n00,00"));
    Plant(expected, kApplicationPath, "Custom", AsRead("dword:xyz"));
    Plant(expected, kApplicationPath, "", AsRead("\"default\""));
    Plant(expected, "HKEY_CURRENT_USER\\Software\\Tarnwick", "Owner", Dword(3));
    const RegistryTree parsed = ParseRegistryText(text);
    EXPECT_EQ(parsed, expected);
    EXPECT_TRUE(parsed.contains(kMakerPath)) << "the parent of a section exists";
}

// One damaged line and the value names that must be left after it. The line sits between PolyFlags
// and TxWidth, so a missing TxWidth shows that the damage closed the section.
struct DamagedCase {
    const char* name;
    std::string text;
    std::vector<std::string> present; // of the application key's values
};

void PrintTo(const DamagedCase& row, std::ostream* out)
{
    *out << row.name;
}

class DamagedText : public ::testing::TestWithParam<DamagedCase> { };

TEST_P(DamagedText, KeepsWhatParses)
{
    const std::string head = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill]\n\"PolyFlags\"=dword:1\n";
    const RegistryTree tree = ParseRegistryText(head + GetParam().text + "\n\"TxWidth\"=dword:100\n");
    std::vector<std::string> present;
    if (const auto key = tree.find(kApplicationPath); key != tree.end())
        for (const auto& [name, value] : key->second)
            present.push_back(name);
    EXPECT_EQ(present, GetParam().present);
}

const std::vector<std::string> kBoth = {"PolyFlags", "TxWidth"};
const std::vector<std::string> kAll = {"Custom", "PolyFlags", "TxWidth"};

// NulBytes passes its length because a plain literal would end at the first NUL: 15 characters up
// to the colon and three NULs make 18. In the section rows PolyFlags was read before the second
// header and stays, while TxWidth after it is lost.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedText,
    ::testing::Values(
        // Values that are no DWORD stay, as read.
        DamagedCase{"BadDword", "\"Custom\"=dword:xyz", kAll},
        DamagedCase{"DwordTooLong", "\"Custom\"=dword:123456789", kAll},
        DamagedCase{"NulBytes", std::string("\"Custom\"=dword:\0\0\0", 18), kAll},
        DamagedCase{"ContinuedHexSwallowsNothingElse", "\"Custom\"=hex:01,\\\n  02", kAll},
        // Lines that are no value are left out.
        DamagedCase{"NoEquals", "\"Custom\" dword:00000001", kBoth},
        DamagedCase{"UnclosedName", "\"Custom=dword:00000001", kBoth},
        DamagedCase{"NothingAfterEquals", "\"Custom\"=", kBoth}, DamagedCase{"TornLine", "\"Cus", kBoth},
        // Values under a section of no kept key are left out until the next header.
        DamagedCase{"BrokenSection", "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill", {"PolyFlags"}},
        DamagedCase{"DeletedSection", "[-HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill]", {"PolyFlags"}},
        DamagedCase{"OtherSection", "[HKEY_LOCAL_MACHINE\\Software\\Else]", {"PolyFlags"}},
        DamagedCase{"Subkey", "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill\\Backup]", {"PolyFlags"}}),
    [](const ::testing::TestParamInfo<DamagedCase>& row) { return std::string(row.param.name); });

TEST(RegistryText, ValueOutsideAnySectionIsDropped)
{
    EXPECT_EQ(ParseRegistryText("\"PolyFlags\"=dword:00000001\n"), EmptyRegistryTree());
    EXPECT_EQ(ParseRegistryText(""), EmptyRegistryTree());
}

// Backslashes that end the text have no line to go on with: the value ends
// before them and before the blanks between them.
TEST(RegistryText, BackslashesEndingTheTextAreDropped)
{
    // Unescaped, the value is "a \\" followed by a blank, a backslash, a blank and a backslash.
    // The pair inside the quotes belongs to the value; only the tail outside them goes.
    const RegistryTree tree =
        ParseRegistryText("[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill]\n\"Note\"=\"a \\\\\" \\ \\");
    RegistryTree expected = EmptyRegistryTree();
    Plant(expected, kApplicationPath, "Note", AsRead("\"a \\\\\""));
    EXPECT_EQ(tree, expected);
    // A kept trailing backslash would join the next line to the value on reload, so the round trip
    // would differ.
    EXPECT_EQ(ParseRegistryText(FormatRegistryText(tree)), tree);
}

// A section line of a few hundred thousand levels costs no more than its length.
TEST(RegistryText, HugeSectionOfNoKeptKeyIsLeftOut)
{
    std::string section = "HKEY_LOCAL_MACHINE";
    for (int i = 0; i < 200000; ++i)
        section += "\\a";
    EXPECT_EQ(ParseRegistryText("REGEDIT4\n\n[" + section + "]\n\"PolyFlags\"=dword:00000001\n"), EmptyRegistryTree());
}

TEST(RegistryText, RoundTripsAwkwardValues)
{
    RegistryTree tree = SettingsTree();
    const std::string user = "HKEY_CURRENT_USER\\Software\\Tarnwick\\Polyquill";
    Plant(tree, user, "quote\"back\\slash", AsRead("\"line\""));
    Plant(tree, user, "continued", AsRead("hex(7):61,00,\\\n62,00,\\\n00,00"));
    // The second line looks like a header but belongs to the value, since the line before it ends
    // in a backslash.
    Plant(tree, user, "looks like a section", AsRead("hex:01,\\\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]"));
    Plant(tree, user, "high bytes \xE9\xFF", AsRead("\"caf\xE9\""));
    Plant(tree, user, "cr\rinside", AsRead("a\rb"));
    const std::string text = FormatRegistryText(tree);
    EXPECT_EQ(ParseRegistryText(text), tree) << text;
}

// Whatever bytes come in, parsing neither fails nor reads out of bounds, and
// what it gives survives a save and a reload unchanged.
TEST(RegistryText, AnyBytesParseAndRoundTrip)
{
    // The fixed seed repeats the same texts on each run, and taking remainders of the generator
    // avoids the distributions, whose results differ between standard libraries.
    std::mt19937 random(20261220);
    // Fragments of the syntax let random texts get past the header and into names, continuations
    // and kept sections, which random bytes alone would hardly reach.
    const std::string pieces[] = {"[",
                                  "]",
                                  "\\",
                                  "\"",
                                  "=",
                                  "@",
                                  "dword:",
                                  "hex:",
                                  "hex(7):",
                                  ",",
                                  "\n",
                                  "\r\n",
                                  " ",
                                  "-",
                                  "0",
                                  "ff",
                                  "1a2b3c4d",
                                  "Software",
                                  "HKEY_LOCAL_MACHINE",
                                  "\\\n",
                                  std::string(1, '\0'),
                                  "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]\n",
                                  "[HKEY_CURRENT_USER\\Software\\Tarnwick\\Polyquill]\n"};
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int parts = static_cast<int>(random() % 40);
        for (int i = 0; i < parts; ++i) {
            if (random() % 4 == 0)
                text += static_cast<char>(random() % 256);
            else
                text += pieces[random() % std::size(pieces)];
        }
        const RegistryTree tree = ParseRegistryText(text);
        // The first parse may drop much of the text, so trees are compared and not texts: what was
        // kept once must be kept again.
        ASSERT_EQ(ParseRegistryText(FormatRegistryText(tree)), tree) << ::testing::PrintToString(text);
    }
}

} // namespace
