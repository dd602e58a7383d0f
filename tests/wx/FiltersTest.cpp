/*
 * Checks the string rules behind the file dialogs, with tables of inputs and results and without
 * opening a dialog. Windows filter strings are turned into wildcards, in an exact form and in one
 * that ignores case. The later tests follow a chosen name: first the default extension is added,
 * then it is decided whether to ask before replacing a file.
 */
#include "platform/wx/Filters.h"

#include <gtest/gtest.h>

namespace {

TEST(WxFilters, WindowsFilterStringsBecomeWildcards)
{
    // A pattern that is exactly "*.*" becomes "*", also between others, as it should match names
    // without a dot. A name with no pattern after it is dropped.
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

// Windows lists scene.ASE under "*.ase"; GTK's patterns see case.
TEST(WxFilters, OpenDialogPatternsMatchEitherCase)
{
    EXPECT_EQ(pqwx::WildcardOf("3ds ASE Files (*.ase)|*.ase|All Files (*.*)|*.*||", true),
              "3ds ASE Files (*.ase)|*.[aA][sS][eE]|All Files (*.*)|*");
    // Only letters turn into pairs: wildcards, digits and the dot stay, and so does ".*" at the
    // end of a longer pattern.
    EXPECT_EQ(pqwx::WildcardOf("Two|*.pcx;a?1.*||", true), "Two|*.[pP][cC][xX];[aA]?1.*");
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

TEST(WxFilters, ChoicesGetTheDefaultExtensionAndAQuestionBeforeReplacingWhatTheDialogDidNotAsk)
{
    // Takes the place of the file system. "/d/old" exists but "/d/old.t3d" does not, so saving as
    // "old" replaces nothing and needs no question.
    const auto existing = [](const std::string& p) { return p == "/d/exists.t3d" || p == "/d/scene" || p == "/d/old"; };
    const struct {
        bool open;
        const char* chosen;
        bool prompt;
        const char* path;
        bool ask;
    } cases[] = {
        {false, "/d/new", true, "/d/new.t3d", false},
        {false, "/d/exists", true, "/d/exists.t3d", true},
        {false, "/d/exists", false, "/d/exists.t3d", false},    // no overwrite prompt asked for
        {false, "/d/exists.t3d", true, "/d/exists.t3d", false}, // the dialog asked already
        {false, "/d/old", true, "/d/old.t3d", false},
        {true, "/d/scene", true, "/d/scene", false}, // an existing pick stays as named
        {true, "/d/other", true, "/d/other.t3d", false},
    };
    for (const auto& c : cases) {
        const pqwx::FileChoice choice = pqwx::ResolveChoice(c.open, c.chosen, "t3d", c.prompt, existing);
        EXPECT_EQ(choice.path, c.path) << c.chosen;
        EXPECT_EQ(choice.askToReplace, c.ask) << c.chosen;
    }
}

} // namespace
