// Damaged registry files that once cost far more than their size.
#include "platform/RegistryText.h"
#include "support/RegistryFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Section(std::size_t levels, std::size_t nameLength = 1)
{
    std::string path = "HKEY_LOCAL_MACHINE";
    for (std::size_t i = 1; i < levels; ++i)
        path += "\\" + std::string(nameLength, 'a');
    return path;
}

std::string FileWith(const std::string& section)
{
    return "REGEDIT4\n\n[" + section + "]\n\"PolyFlags\"=dword:00000001\n";
}

// A 400 KB section line of 200,000 levels used to store every one of its
// parents under its full path: tens of gigabytes. Deeper than the registry
// allows, it is left out like any line that cannot be understood.
TEST(HostileRegistryFile, SectionOfTwoHundredThousandLevels)
{
    const RegistryTree tree = ParseRegistryText(FileWith(Section(200000)));
    EXPECT_EQ(tree, EmptyRegistryTree());
}

TEST(HostileRegistryFile, SectionsAtTheRegistrysLimits)
{
    struct Row {
        const char* what;
        std::string section;
        bool kept;
    };
    const Row rows[] = {
        {"512 levels", Section(512), true},
        {"513 levels", Section(513), false},
        {"names of 255 characters", Section(4, 255), true},
        {"a name of 256 characters", std::string(kApplicationPath) + "\\" + std::string(256, 'n'), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const RegistryTree tree = ParseRegistryText(FileWith(row.section));
        ASSERT_EQ(tree.contains(row.section), row.kept);
        if (row.kept) {
            EXPECT_EQ(tree.at(row.section).size(), 1u);
            EXPECT_EQ(ParseRegistryText(FormatRegistryText(tree)), tree);
        }
    }
}

} // namespace
