#include "platform/RegistryText.h"

#include "support/RegistryFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

RegistryValue String(std::string_view text)
{
    RegistryValue value{REG_SZ, std::vector<BYTE>(text.begin(), text.end())};
    value.data.push_back(0);
    return value;
}

RegistryTree SettingsTree()
{
    RegistryTree tree = EmptyRegistryTree();
    AddRegistryKey(tree, kMakerPath);
    PlantSetting(tree, "PolyFlags", 0x2a);
    PlantSetting(tree, "Custom", 5);
    return tree;
}

TEST(RegistryText, FormatsRegedit4)
{
    RegistryTree tree = SettingsTree();
    Plant(tree, kApplicationPath, "Note", String(R"(say "hi" \ bye)"));
    Plant(tree, kApplicationPath, "", RegistryValue{REG_BINARY, {0xde, 0xad}});
    Plant(tree, kApplicationPath, "Short", RegistryValue{REG_DWORD, {1, 2}});
    EXPECT_EQ(FormatRegistryText(tree), "REGEDIT4\n"
                                        "\n"
                                        "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]\n"
                                        "\n"
                                        "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill]\n"
                                        "@=hex:de,ad\n"
                                        "\"Custom\"=dword:00000005\n"
                                        "\"Note\"=\"say \\\"hi\\\" \\\\ bye\"\n"
                                        "\"PolyFlags\"=dword:0000002a\n"
                                        "\"Short\"=hex(4):01,02\n"
                                        "\n");
    EXPECT_EQ(FormatRegistryText(EmptyRegistryTree()), "REGEDIT4\n\n");
}

TEST(RegistryText, ParsesHandEditedFile)
{
    const std::string text = "REGEDIT4\r\n"
                             "; settings of Polyquill\r\n"
                             "\r\n"
                             "  [HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Polyquill]  \r\n"
                             "\"PolyFlags\" = dword:2A\r\n"
                             "\"TxWidth\"=\"512\"\r\n"
                             "\"TxHeight\"=hex:00,02,\\\r\n"
                             "    00,00\r\n"
                             "\"TxOpt\"=hex(b):03,00,00,00,00,00,00,00\r\n"
                             "@=\"default\"\r\n";
    RegistryTree expected = EmptyRegistryTree();
    const std::string path = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Polyquill";
    Plant(expected, path, "PolyFlags", Dword(0x2a));
    Plant(expected, path, "TxWidth", String("512"));
    Plant(expected, path, "TxHeight", RegistryValue{REG_BINARY, {0, 2, 0, 0}});
    Plant(expected, path, "TxOpt", RegistryValue{REG_QWORD, {3, 0, 0, 0, 0, 0, 0, 0}});
    Plant(expected, path, "", String("default"));
    const RegistryTree parsed = ParseRegistryText(text);
    EXPECT_EQ(parsed, expected);
    EXPECT_TRUE(parsed.contains(kMakerPath)) << "the parents of a section exist";
}

struct DamagedCase {
    const char* name;
    std::string text;
    std::vector<std::string> present; // of the application key's values
};

void PrintTo(const DamagedCase& row, std::ostream* out)
{
    *out << row.name;
}

class DamagedText : public ::testing::TestWithParam<DamagedCase> {};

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

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedText,
    ::testing::Values(
        DamagedCase{"BadDword", "\"Custom\"=dword:xyz", kBoth},
        DamagedCase{"DwordTooLong", "\"Custom\"=dword:123456789", kBoth},
        DamagedCase{"DwordSigned", "\"Custom\"=dword:-1", kBoth},
        DamagedCase{"NoEquals", "\"Custom\" dword:00000001", kBoth},
        DamagedCase{"UnclosedName", "\"Custom=dword:00000001", kBoth},
        DamagedCase{"UnclosedString", "\"Custom\"=\"abc", kBoth},
        DamagedCase{"TextAfterString", "\"Custom\"=\"abc\" x", kBoth},
        DamagedCase{"BadHexByte", "\"Custom\"=hex:01,zz", kBoth},
        DamagedCase{"HexByteTooWide", "\"Custom\"=hex:100", kBoth},
        DamagedCase{"BadHexType", "\"Custom\"=hex(q):01", kBoth},
        DamagedCase{"UnknownKind", "\"Custom\"=qword:1", kBoth},
        DamagedCase{"DeleteMark", "\"Custom\"=-", kBoth},
        DamagedCase{"TornLine", "\"Cus", kBoth},
        DamagedCase{"NulBytes", std::string("\"Custom\"=dword:\0\0\0", 18), kBoth},
        DamagedCase{"ContinuedHexSwallowsNothingElse", "\"Custom\"=hex:01,\\\n  02", {"Custom", "PolyFlags", "TxWidth"}},
        // A broken section header drops the values under it until the next header.
        DamagedCase{"BrokenSection", "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill", {"PolyFlags"}},
        DamagedCase{"EmptyComponent", "[HKEY_LOCAL_MACHINE\\\\Polyquill]", {"PolyFlags"}},
        DamagedCase{"DeletedSection", "[-HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill]", {"PolyFlags"}},
        DamagedCase{"OtherSection", "[HKEY_LOCAL_MACHINE\\Software\\Else]", {"PolyFlags"}}),
    [](const ::testing::TestParamInfo<DamagedCase>& row) { return std::string(row.param.name); });

TEST(RegistryText, ValueOutsideAnySectionIsDropped)
{
    EXPECT_EQ(ParseRegistryText("\"PolyFlags\"=dword:00000001\n"), EmptyRegistryTree());
    EXPECT_EQ(ParseRegistryText(""), EmptyRegistryTree());
}

TEST(RegistryText, RoundTripsAwkwardTrees)
{
    RegistryTree tree = SettingsTree();
    const std::string odd = std::string(kMakerPath) + "\\Odd ]Key \"x\"";
    Plant(tree, odd, "quote\"back\\slash", String("line"));
    Plant(tree, odd, "cr", RegistryValue{REG_SZ, {'a', '\r', 'b', 0}});
    Plant(tree, odd, "nul inside", RegistryValue{REG_SZ, {'a', 0, 'b', 0}});
    Plant(tree, odd, "no terminator", RegistryValue{REG_SZ, {'a', 'b'}});
    Plant(tree, odd, "empty string", RegistryValue{REG_SZ, {}});
    Plant(tree, odd, "none", RegistryValue{REG_NONE, {}});
    Plant(tree, odd, "multi", RegistryValue{REG_MULTI_SZ, {'a', 0, 'b', 0, 0}});
    Plant(tree, odd, "high type", RegistryValue{0xFFFFFFFFu, {7}});
    std::vector<BYTE> long_data(100);
    for (std::size_t i = 0; i < long_data.size(); ++i)
        long_data[i] = static_cast<BYTE>(i * 37);
    Plant(tree, odd, "long", RegistryValue{REG_BINARY, long_data});
    Plant(tree, odd, "high bytes \xE9\xFF", String("caf\xE9"));
    AddRegistryKey(tree, "HKEY_CURRENT_USER");
    const std::string text = FormatRegistryText(tree);
    EXPECT_EQ(ParseRegistryText(text), tree) << text;
}

// Whatever bytes come in, parsing neither fails nor reads out of bounds, and
// what it gives survives a save and a reload unchanged.
TEST(RegistryText, AnyBytesParseAndRoundTrip)
{
    std::mt19937 random(20261220);
    const std::string pieces[] = {"[",        "]",      "\\",  "\"",       "=",   "@",     "dword:", "hex:",
                                  "hex(7):",  ",",      "\n",  "\r\n",     " ",   "-",     "0",      "ff",
                                  "1a2b3c4d", "Software", "HKEY_LOCAL_MACHINE", "\\\n", std::string(1, '\0')};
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
        ASSERT_EQ(ParseRegistryText(FormatRegistryText(tree)), tree) << ::testing::PrintToString(text);
    }
}

} // namespace
