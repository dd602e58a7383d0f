#include "platform/wx/Filters.h"

#include <gtest/gtest.h>

namespace {

TEST(WxFilters, WindowsFilterStringsBecomeWildcards)
{
    const struct {
        const char* filter;
        const char* wildcard;
    } cases[] = {
        {"3ds ASE Files (*.ase)|*.ase|All Files (*.*)|*.*||", "3ds ASE Files (*.ase)|*.ase|All Files (*.*)|*"},
        {"Unreal PCX Files (*.pcx)|*.pcx|All Files (*.*)|*.*||", "Unreal PCX Files (*.pcx)|*.pcx|All Files (*.*)|*"},
        {"Pictures|*.pcx;*.*;*.bmp||", "Pictures|*.pcx;*;*.bmp"},
        {"Only a name||", ""},
        {"A|*.a|B||", "A|*.a"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pqwx::WildcardOf(c.filter), c.wildcard) << c.filter;
}

TEST(WxFilters, TheDefaultExtensionGoesOnlyOnANameWithoutOne)
{
    const struct {
        const char* path;
        const char* ext;
        const char* result;
    } cases[] = {
        {"/home/u/out", "t3d", "/home/u/out.t3d"},
        {"/home/u/out.t3d", "t3d", "/home/u/out.t3d"},
        {"/home/u/out.txt", "t3d", "/home/u/out.txt"},
        {"/home/u.v/out", "t3d", "/home/u.v/out.t3d"}, // a dot in a folder is no extension
        {"/home/u/.hidden", "t3d", "/home/u/.hidden"},
        {"/home/u/out", "", "/home/u/out"},
        {"out", "ase", "out.ase"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pqwx::WithDefaultExtension(c.path, c.ext), c.result) << c.path;
}

} // namespace
