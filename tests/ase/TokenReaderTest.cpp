/*
 * Tests the layers below the ASE parser: the reader that takes numbers, words and quoted names
 * from a text, the keyword index behind its searches, and the two file name rules. Tables fix the
 * grammar by the value, the position after a read and the two states, failed and at the end.
 * Searches and index are then held against slow, plain loops over random texts and fixtures.
 * Reads, marks and searches act on one shared position, so their order within a test matters: a
 * failed read blocks the next ones until a search clears the state.
 */
#include "ase/FileNameOf.h"
#include "ase/KeywordIndex.h"
#include "ase/TokenReader.h"

#include "AseTestSupport.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using ase_test::DataPath;
using ase_test::ReadBytes;

// One read from the start of a text. The position is checked for failures too, since a word that
// is no number stays unread while one out of range is consumed.
struct IntCase {
    std::string text;
    bool ok;
    int value;       // expected when ok; otherwise the target must keep -123
    std::size_t pos; // position after the read
    bool eof;
};

TEST(TokenReader, ReadIntGrammar)
{
    // Far more digits than an int can hold, to show that the whole run is passed over and not just
    // the part that overflows.
    const std::string digits400(400, '7');
    const IntCase cases[] = {
        {"  42 ", true, 42, 4, false},
        {"-7x", true, -7, 2, false},
        {"+5", true, 5, 2, true},
        {"007", true, 7, 3, true},
        {"12*MESH_MTLID", true, 12, 2, false},
        {"0:", true, 0, 1, false},
        {"12.5", true, 12, 2, false},
        {"0x10", true, 0, 1, false},
        {"999999999 ", true, 999999999, 9, false}, // longest read without from_chars
        {"-999999999", true, -999999999, 10, true},
        {"1000000000", true, 1000000000, 10, true},
        {"0000000000012", true, 12, 13, true},
        {"2147483647", true, 2147483647, 10, true},
        {"-2147483648", true, -2147483647 - 1, 11, true},
        {"2147483648 1", false, 0, 10, false}, // out of range: consumed
        {digits400, false, 0, 400, true},
        {"  x", false, 0, 2, false}, // only the whitespace is consumed
        {"+-5", false, 0, 0, false},
        {"- 5", false, 0, 0, false},
        {"+", false, 0, 0, false},
        {"", false, 0, 0, true},
        {" \t\r\n\v\f", false, 0, 6, true},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        TokenReader in(c.text);
        // No row expects -123, so finding it afterwards proves that a failed read did not write to
        // its target.
        int value = -123;
        EXPECT_EQ(in.ReadInt(value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : -123);
        EXPECT_EQ(in.Failed(), !c.ok);
        EXPECT_EQ(in.Position(), c.pos);
        // Tells whether the read ran into the end of the text. "+5" does, as its digits go on to
        // the last byte; "12.5" does not, as the read stops at the point.
        EXPECT_EQ(in.AtEnd(), c.eof);
    }
}

// As IntCase, but without the end state, which the comparison with from_chars further down covers.
struct RealCase {
    std::string text;
    bool ok;
    double value;
    std::size_t pos;
};

TEST(TokenReader, ReadRealGrammar)
{
    // A one and 399 zeros, too large for a double without any exponent being written.
    const std::string big = "1" + std::string(399, '0');
    // A one behind 400 zeros, too small for a double. It reads as 0 and succeeds, whereas a number
    // that is too large fails.
    const std::string tiny = "0." + std::string(400, '0') + "1";
    const RealCase cases[] = {
        {"-10.0000", true, -10.0, 8},
        {"1e-3", true, 0.001, 4},
        {"1E+2 ", true, 100.0, 4},
        {"+2.5", true, 2.5, 4},
        {"1.", true, 1.0, 2},
        {"1.e5", true, 1e5, 4},
        {".5", true, 0.5, 2},
        {"-.5", true, -0.5, 3},
        {"1e", true, 1.0, 1}, // an "e" without digits stays unread
        {"1e+", true, 1.0, 1},
        {"2.5.1", true, 2.5, 3},
        {"0x10", true, 0.0, 1},
        {"1e-400", true, 0.0, 6}, // rounds to the nearest double
        {tiny, true, 0.0, tiny.size()},
        {"1e-4000000000000", true, 0.0, 16},
        {"4.9406564584124654e-324", true, 4.9406564584124654e-324, 23},
        {"1e400", false, 0, 5}, // overflow: consumed
        {big, false, 0, big.size()},
        {"nan", false, 0, 0},
        {"inf", false, 0, 0},
        {"-inf", false, 0, 0},
        {".", false, 0, 0},
        {".e5", false, 0, 0},
        {"+-1", false, 0, 0},
        {"  x1", false, 0, 2},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        TokenReader in(c.text);
        double value = -123;
        EXPECT_EQ(in.ReadReal(value), c.ok);
        // Exact equality: a value that is off by its last bit fails the row.
        EXPECT_EQ(value, c.ok ? c.value : -123);
        EXPECT_EQ(in.Failed(), !c.ok);
        EXPECT_EQ(in.Position(), c.pos);
    }
    TokenReader in("-1e-400");
    double value = 1;
    EXPECT_TRUE(in.ReadReal(value));
    // -0.0 == 0.0 holds, so the sign that has to survive the rounding to zero needs a look of its
    // own.
    EXPECT_TRUE(std::signbit(value));
}

// Plain decimals take a shorter road than from_chars; it must give the same
// bits and stop at the same byte, at and around its limits (19 digits, 2^53,
// 22 decimals) and for words that go on after the number.
TEST(TokenReader, ReadRealGivesTheBitsOfFromChars)
{
    // Values at the limits named above: 2^53 and the number after it, 19 and 20 digits, 22 and 23
    // decimals, and a few words that go on behind the number.
    std::vector<std::string> texts = {"9007199254740992",
                                      "9007199254740993",
                                      "9007199254740993.0",
                                      "0.9007199254740993",
                                      "1234567890123456789",
                                      "12345678901234567890",
                                      "0.0000000000000000000001",
                                      "0.00000000000000000000001",
                                      "-0.0000",
                                      "-0",
                                      "0.1",
                                      "0.3",
                                      "-123.4567",
                                      "5000.",
                                      "7.5x",
                                      "1.5e",
                                      "0.10000000000000001",
                                      "2.2250738585072014e-308"};
    // A fixed seed, so a failing text comes up again in the next run.
    std::mt19937_64 random(5);
    const char tails[] = " \t.e-x";
    for (int i = 0; i < 20000; ++i) {
        std::string t = (random() % 4 == 0) ? "-" : "";
        // With the digit added below there are 1 to 12 digits before the point and up to 13 behind
        // it, 25 at most, so the texts fall on both sides of the limit of 19.
        const int whole = static_cast<int>(random() % 12), decimals = static_cast<int>(random() % 14);
        t += std::to_string(random() % 10);
        for (int k = 0; k < whole; ++k)
            t += static_cast<char>('0' + random() % 10);
        // Now and then a point without decimals, as in "5.", which still belongs to the number.
        if (decimals > 0 || random() % 8 == 0)
            t += '.';
        for (int k = 0; k < decimals; ++k)
            t += static_cast<char>('0' + random() % 10);
        // A character behind the number tests where the read stops. An "e" without digits stays
        // unread, while a point behind a whole number is taken along. The - 1 leaves out the
        // closing NUL of the array.
        if (random() % 4 == 0)
            t += tails[random() % (sizeof tails - 1)];
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        double expected = 0;
        // Supplies the value and the end in one go. from_chars takes neither leading blanks nor a
        // plus sign, so none of the texts may begin with one.
        const auto [last, ec] = std::from_chars(t.data(), t.data() + t.size(), expected);
        ASSERT_EQ(ec, std::errc()) << t;
        TokenReader in(t);
        double value = 0;
        ASSERT_TRUE(in.ReadReal(value)) << t;
        // Compares bits because == would let 0 pass for -0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected)) << t;
        EXPECT_EQ(in.Position(), static_cast<std::size_t>(last - t.data())) << t;
        // The end is reached exactly when the number goes up to the last byte; "7.5x" stops one
        // short of it.
        EXPECT_EQ(in.AtEnd(), last == t.data() + t.size()) << t;
    }
}

TEST(TokenReader, FailedStateTakesNothingUntilASearch)
{
    // The "x" makes the first read fail; the 5 behind it could be read, and the point is that no
    // read gets that far.
    TokenReader in("x 5 *K 7");
    double real = 3;
    int number = 4;
    std::string_view word;
    std::string text = "old";
    char c = '?';
    EXPECT_FALSE(in.ReadReal(real));
    EXPECT_FALSE(in.ReadInt(number));
    EXPECT_FALSE(in.ReadWord(word));
    EXPECT_FALSE(in.ReadString(text));
    EXPECT_FALSE(in.ReadChar(c));
    EXPECT_FALSE(in.ReadQuoted(text));
    EXPECT_EQ(real, 3);
    EXPECT_EQ(number, 4);
    EXPECT_TRUE(word.empty());
    // ReadString and ReadQuoted empty their target even when they take nothing, whereas the
    // numbers and the character above keep what they held.
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(c, '?');
    EXPECT_EQ(in.Position(), 0u);
    // Marks are not set back while failed.
    in.SetMark(4);
    // Position 4 was asked for and 0 remains, so a caller cannot get out of the failed state by
    // setting a mark.
    EXPECT_EQ(in.Position(), 0u);
    // The search starts at the word that failed and clears the state.
    EXPECT_TRUE(in.FindKeyword("*K"));
    EXPECT_FALSE(in.Failed());
    EXPECT_TRUE(in.ReadInt(number));
    EXPECT_EQ(number, 7);
    // Reading the 7 ran into the end of the text. That read succeeded; it is the next one that
    // fails.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FALSE(in.ReadInt(number));
    EXPECT_TRUE(in.Failed());
}

TEST(TokenReader, WordsAndCharacters)
{
    // The length is given because the literal holds a NUL, at which a plain conversion would stop.
    // The 14 bytes take in everything up to the "y".
    TokenReader in(std::string_view("  A:\t0:\n*W\0x y", 14));
    std::string_view word;
    char c = 0;
    EXPECT_TRUE(in.ReadWord(word));
    EXPECT_EQ(word, "A:");
    // The tab in front of the character is skipped and just one character is taken, so the colon
    // is left for the next read.
    EXPECT_TRUE(in.ReadChar(c));
    EXPECT_EQ(c, '0');
    EXPECT_TRUE(in.ReadChar(c));
    EXPECT_EQ(c, ':');
    std::string text;
    EXPECT_TRUE(in.ReadString(text));
    EXPECT_EQ(text, std::string("*W\0x", 4)); // NUL is an ordinary character
    EXPECT_TRUE(in.ReadWord(word));
    EXPECT_EQ(word, "y");
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FALSE(in.ReadWord(word));
    // A word read at the end empties its target: the "y" from before is gone.
    EXPECT_TRUE(word.empty());
    EXPECT_TRUE(in.Failed());
}

// One read of a quoted name. Failed and end are separate columns because all four combinations
// occur.
struct QuotedCase {
    std::string text;
    std::string value;
    bool failed;
    bool eof;
    std::size_t pos;
};

TEST(TokenReader, ReadQuotedSteps)
{
    // Lengths at and beyond 255, the most characters that a single step takes, be it the text in
    // front of the opening quote or the name itself.
    const std::string s255(255, 'a'), s300(300, 'b'), junk256(256, 'j');
    const QuotedCase cases[] = {
        {" \"C:\\maps\\brick.bmp\" x", "C:\\maps\\brick.bmp", false, false, 20},
        {"\"\" x", "", false, false, 2},
        {"junk \"n\"", "n", false, false, 8},
        {"\"" + s255 + "\"", s255, false, false, 257},
        {"\"" + s300 + "\"", s300.substr(0, 255), true, false, 256},
        {"\"" + s255, s255, false, true, 256}, // end after storing: end only
        {"\"abc", "abc", false, true, 4},
        {"\"", "", true, true, 1}, // nothing stored at the end
        {"", "", true, true, 0},
        {"abc", "", true, true, 3}, // no opening quote at all
        {std::string(255, 'j') + "\"v\"", "v", false, false, 258},
        {junk256 + "\"v\"", "", true, false, 255}, // the first step fails
    };
    for (const QuotedCase& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        TokenReader in(c.text);
        std::string value = "old";
        // The return value is true only when neither state is set. An unclosed "abc gives false
        // although abc has been stored, so a caller that wants such a name has to look at the
        // value.
        EXPECT_EQ(in.ReadQuoted(value), !c.failed && !c.eof);
        // "old" is gone in every row: the target is emptied even when no opening quote is found.
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(in.Failed(), c.failed);
        EXPECT_EQ(in.AtEnd(), c.eof);
        // For the name of 300 characters this is 256, one quote and 255 letters: the rest of the
        // name stays unread.
        EXPECT_EQ(in.Position(), c.pos);
    }
}

// One search from a given start. The position is behind the keyword when it was found and back at
// the start when it was not.
struct SearchCase {
    std::string text;
    std::size_t start;
    std::string keyword;
    std::optional<std::string> stop;
    bool found;
    std::size_t pos;
};

TEST(TokenReader, KeywordSearches)
{
    // *MATERIAL is the beginning of three of these words and the tail of another, yet only the
    // word itself counts: it starts at 59, and the search ends behind it at 68.
    const std::string materials = "*MATERIAL_LIST *MATERIAL_COUNT *MATERIAL_NAME *SUBMATERIAL *MATERIAL 3";
    // The searches start at 18, behind the values of face 0, which has no material id. With
    // *MESH_FACE as the stop word nothing is found; without it the id of face 1 is taken and the
    // position is 67.
    const std::string face = "*MESH_FACE 0: A: 0 *MESH_SMOOTHING 1\n*MESH_FACE 1: A: 1 *MESH_MTLID 2";
    const SearchCase cases[] = {
        {materials, 0, "*MATERIAL", {}, true, 68},
        {face, 18, "*MESH_MTLID", "*MESH_FACE", false, 18},
        {face, 18, "*MESH_MTLID", {}, true, 67},
        {"*MESH_VERTEX_LIST{ *MESH_VERTEX 0", 0, "*MESH_VERTEX_LIST", {}, false, 0},
        {"*mesh_face *MESH_FACE", 0, "*MESH_FACE", {}, true, 21},
        {"*A *B *K", 0, "*K", "*B", false, 0},
        {"*A *K *B", 0, "*K", "*B", true, 5},
        {"*K", 0, "*K", "*K", false, 0}, // the stop word is compared first
        {"x *NAME \"a *GEOMOBJECT b\" *TM_ROW0", 2, "*TM_ROW0", "*GEOMOBJECT", false, 2},
        {"12*MESH_MTLID 5", 2, "*MESH_MTLID", {}, true, 13}, // the rest of a word is a word
        {"12*MESH_FACE *MESH_MTLID", 2, "*MESH_MTLID", "*MESH_FACE", false, 2},
        {"0:*X *X", 1, "*X", {}, true, 7},
        {"0:*X", 1, "*X", {}, false, 1},
        {"*A*B *B", 0, "*B", {}, true, 7},
        {"  ", 1, "*A", {}, false, 1},
        {"a b c", 0, "b", {}, true, 3}, // words without '*'
        {"a b c", 0, "c", "b", false, 0},
        {"*A b *C", 0, "*C", "b", false, 0},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.keyword);
        TokenReader in(c.text);
        // Starts the search in the middle of a text, which may also be the middle of a word.
        in.SetMark(c.start);
        const bool found = c.stop ? in.FindKeywordBefore(c.keyword, *c.stop) : in.FindKeyword(c.keyword);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(in.Position(), c.pos);
        // Not finding a keyword is an answer, not a failure, so reads may follow at once.
        EXPECT_FALSE(in.Failed());
    }
}

TEST(TokenReader, SearchClearsEndOfInputAndLastWordIsFound)
{
    TokenReader in("*A 1 *B");
    int value = 0;
    EXPECT_TRUE(in.FindKeyword("*B"));
    EXPECT_FALSE(in.ReadInt(value));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FALSE(in.FindKeyword("*C"));
    // The position is still the end of the text, 7, but the state is gone: it records that a read
    // ran out of text, not where the reader stands.
    EXPECT_FALSE(in.AtEnd());
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(in.Position(), 7u);
    // Setting the position back is allowed here because the search has left no failed state.
    in.SetMark(0);
    EXPECT_TRUE(in.FindKeyword("*A"));
    EXPECT_TRUE(in.ReadInt(value));
    EXPECT_EQ(value, 1);
}

TEST(FileNameOf, EitherSeparatorEndsABitmapFolder)
{
    struct Row {
        const char* text;
        const char* name;
    };
    // The name starts behind the last separator of either kind and ends at the last quote, if
    // there is one. A path that ends in a separator gives an empty name.
    const Row rows[] = {
        {"C:\\maps\\brick.bmp", "brick.bmp"},
        {"brick.bmp", "brick.bmp"},
        {"..\\a\\b\"c.bmp\"x", "b\"c.bmp"}, // cut at the last quote
        {"C:\\maps\\", ""},
        {"dir/brick.bmp", "brick.bmp"},
        {"//base/textures/tiles/tiles_rough_grey.tga", "tiles_rough_grey.tga"},
        {"../Textures/brick.pcx", "brick.pcx"},
        {"C:/maps\\sub/wall.bmp", "wall.bmp"},
        {"C:\\maps/sub\\wall.bmp", "wall.bmp"},
        {"maps/", ""},
        {"a/b\"c.bmp\"x", "b\"c.bmp"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FileNameOf(row.text), row.name) << row.text;
}

TEST(FileNameOf, SceneNameRuleOfThePath)
{
    EXPECT_EQ(FileNameOfPath("C:\\models\\ship.ase"), "ship.ase");
#ifdef _WIN32
    // Here only the backslash separates, so the slash stays in the name. FileNameOf above treats
    // both alike on every platform.
    EXPECT_EQ(FileNameOfPath("models\\x/ship.ase"), "x/ship.ase");
#else
    EXPECT_EQ(FileNameOfPath("/home/u/models/ship.ase"), "ship.ase");
    // The same path as in the other branch, but now the slash separates as well and the name is
    // shorter.
    EXPECT_EQ(FileNameOfPath("models\\x/ship.ase"), "ship.ase");
#endif
}

// The plain definition of a search: read words from start.
struct LinearResult {
    bool found;
    // The end of the word when it was found, otherwise the start, as the reader itself reports it.
    std::size_t pos;
    // Lets ASSERT_EQ compare the answer and the position in one step.
    bool operator==(const LinearResult&) const = default;
};

// Slow but easy to follow, so it can serve as the measure for the indexed search. A null stop
// means that the search goes to the end of the text.
LinearResult LinearSearch(std::string_view t, std::size_t start, std::string_view keyword, const std::string* stop)
{
    std::size_t p = start;
    for (;;) {
        while (p < t.size() && IsAseSpace(t[p]))
            ++p;
        if (p == t.size())
            return {false, start};
        // A word begins wherever the search stands, so a start inside "12*B" makes "*B" a word.
        // The reader has to do the same.
        std::size_t e = p;
        while (e < t.size() && !IsAseSpace(t[e]))
            ++e;
        const std::string_view word = t.substr(p, e - p);
        // The stop word is compared before the keyword. If the two are equal the answer is
        // therefore not found.
        if (stop && word == *stop)
            return {false, start};
        if (word == keyword)
            return {true, e};
        p = e;
    }
}

// The mark has to come first, as a search begins at the current position, and that is still where
// the last query left it.
LinearResult ReaderSearch(TokenReader& in, std::size_t start, const std::string& keyword, const std::string* stop)
{
    in.SetMark(start);
    const bool found = stop ? in.FindKeywordBefore(keyword, *stop) : in.FindKeyword(keyword);
    return {found, in.Position()};
}

// Queries from every position in order (the monotonic case the cursors are
// made for) and then from random positions (backward and far jumps).
void CompareWithLinear(const std::string& text, const std::vector<std::string>& words, std::mt19937& rng,
                       std::size_t randomQueries)
{
    // One reader serves all queries, so whatever it remembers from one search is put to the test
    // by the next.
    TokenReader in(text);
    // The end of the text is a valid start too, and nothing can be found from there.
    std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1), where(0, text.size());
    auto check = [&](std::size_t start) {
        const std::string& keyword = words[pick(rng)];
        const std::string& stopWord = words[pick(rng)];
        // Two of three queries have a stop word, and it is drawn from the same list as the
        // keyword, so both can be the same word.
        const std::string* stop = rng() % 3 ? &stopWord : nullptr;
        // A failure here leaves only this lambda and the loops go on, which is why the callers ask
        // for a fatal failure afterwards.
        ASSERT_EQ(ReaderSearch(in, start, keyword, stop), LinearSearch(text, start, keyword, stop))
            << "start " << start << " keyword " << keyword << " stop " << (stop ? *stop : "-");
    };
    for (std::size_t start = 0; start <= text.size(); ++start)
        check(start);
    for (std::size_t k = 0; k < randomQueries; ++k)
        check(where(rng));
}

TEST(TokenReader, SearchesEqualLinearDefinitionOnRandomTexts)
{
    // Keywords that begin like others, signs without letters, a word with a NUL and stars inside
    // words, the cases in which a comparison of beginnings or parts would go wrong.
    const std::vector<std::string> pieces = {
        "*A", "*AB", "*B", "*A*B", "x*A", "12*B", "0:", "{", "}", "\"", "*", "**A", std::string("*A\0", 3), "7"};
    const std::vector<std::string> words = {"*A", "*AB", "*B", "*", "**A", "*C", "x*A", "7", "{"};
    // The empty one joins two pieces into one word: "*A" and "*B" become "*A*B", in which neither
    // keyword may be found.
    const std::string spaces[] = {" ", "\t", "\r\n", "  ", ""};
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int length = static_cast<int>(rng() % 40);
        for (int k = 0; k < length; ++k)
            text += pieces[rng() % pieces.size()] + spaces[rng() % 5];
        CompareWithLinear(text, words, rng, 200);
        // A fatal failure ends the helper, not this test, so without the question each further
        // round could report the same trouble.
        if (testing::Test::HasFatalFailure())
            return;
    }
}

TEST(TokenReader, SearchesEqualLinearDefinitionOnFixtures)
{
    // *ABSENT is there for searches that run to the end of the text, and "{" for words without a
    // star, which the index does not hold.
    const std::vector<std::string> words = {"*MATERIAL",          "*MATERIAL_NAME", "*MAP_DIFFUSE", "*BITMAP",
                                            "*UVW_BLUR",          "*GEOMOBJECT",    "*NODE_NAME",   "*TM_ROW2",
                                            "*MESH_FACE",         "*MESH_MTLID",    "*MESH_TVERT",  "*MESH_FACENORMAL",
                                            "*MESH_VERTEXNORMAL", "*MATERIAL_REF",  "*ABSENT",      "{"};
    std::mt19937 rng(7);
    for (const char* name : {"ThreeCubesGreen.ASE", "UVTransform_Normal.ASE", "CameraRollAnim.ase"}) {
        SCOPED_TRACE(name);
        CompareWithLinear(ReadBytes(DataPath(name)), words, rng, 2000);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

// The index itself, in both offset widths, against a count of occurrences.
TEST(KeywordIndex, NextAndCountInBothWidths)
{
    const std::string text = "*A x*A *B\t*A *AB\n*A\"q\" *A";
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        // Both widths are asked for by hand, so the wide one is tested without a text too large
        // for the narrow one.
        auto index = KeywordIndex::Build(text, wide);
        EXPECT_EQ(index->Size(), 4u); // *A, *B, *AB, *A"q"
        const std::size_t a = index->Find("*A");
        ASSERT_NE(a, KeywordIndex::npos);
        EXPECT_EQ(index->Find("*C"), KeywordIndex::npos);
        // The index holds words that begin with a star; "x*A" is in the text but gets no entry.
        EXPECT_EQ(index->Find("x*A"), KeywordIndex::npos);
        const std::size_t expected[] = {0, 10, 23}; // "x*A" and "*A\"q\"" are other words
        // Runs from the end of the text down to 0, so the answers cannot depend on rising
        // positions. The test comes before the decrement, which lets an unsigned pos reach 0 and
        // stop.
        for (std::size_t pos = text.size() + 1; pos-- > 0;) {
            std::size_t next = KeywordIndex::npos, count = 0;
            for (std::size_t e : expected) {
                // An occurrence counts from its first byte. From 10 the next *A is at 10 and two
                // are left; from 11 it is at 23 and one is left.
                if (e >= pos) {
                    next = std::min(next, e);
                    ++count;
                }
            }
            EXPECT_EQ(index->NextFrom(a, pos), next) << pos;
            EXPECT_EQ(index->CountFrom(a, pos), count) << pos;
        }
    }
}

TEST(KeywordIndex, BothWidthsAgreeWithACountOnRandomTexts)
{
    // Long words whose first eight bytes are the same as another's.
    const std::string pieces[] = {"*A",
                                  "*AB",
                                  "*B",
                                  "x*A",
                                  "*",
                                  "7",
                                  "\"*A\"",
                                  "*TM_ROW0",
                                  "*TM_ROW1",
                                  "*MESH_VERTEX",
                                  "*MESH_VERTEX_LIST",
                                  "*MESH_VERTEXNORMAL"};
    // Some are near misses that the texts never hold as words, such as *MESH_VERTEXN, which is the
    // beginning of a piece.
    const std::string words[] = {"*A",
                                 "*AB",
                                 "*B",
                                 "*",
                                 "*A\"",
                                 "*C",
                                 "*TM_ROW0",
                                 "*TM_ROW1",
                                 "*MESH_VERTEX",
                                 "*MESH_VERTEX_LIST",
                                 "*MESH_VERTEXNORMAL",
                                 "*MESH_VERTEXN"};
    std::mt19937 rng(3);
    for (int round = 0; round < 100; ++round) {
        std::string text;
        for (int k = static_cast<int>(rng() % 30); k > 0; --k)
            text += pieces[rng() % std::size(pieces)] + (rng() % 2 ? " " : "\n");
        auto narrow = KeywordIndex::Build(text, false);
        auto wide = KeywordIndex::Build(text, true);
        for (int query = 0; query < 50; ++query) {
            const std::string& word = words[rng() % std::size(words)];
            // The remainder is taken by size + 1, so the position behind the last byte is drawn as
            // well and an empty text still has one valid position.
            const std::size_t pos = rng() % (text.size() + 1);
            std::size_t next = KeywordIndex::npos, count = 0;
            for (std::size_t at = pos; at < text.size(); ++at) {
                // A match needs a blank or the edge of the text on both sides. compare shortens
                // its range at the end of the text, so a word cut off there does not match.
                if ((at == 0 || IsAseSpace(text[at - 1])) && text.compare(at, word.size(), word) == 0 &&
                    (at + word.size() == text.size() || IsAseSpace(text[at + word.size()]))) {
                    next = std::min(next, at);
                    ++count;
                }
            }
            for (KeywordIndex* index : {narrow.get(), wide.get()}) {
                const std::size_t id = index->Find(word);
                // A word that is not in the text has no id, and npos must not be handed on to
                // NextFrom; the answer is then npos, or 0 for the count below.
                ASSERT_EQ(id == KeywordIndex::npos ? KeywordIndex::npos : index->NextFrom(id, pos), next) << text;
                ASSERT_EQ(id == KeywordIndex::npos ? 0 : index->CountFrom(id, pos), count) << text;
            }
        }
    }
}

} // namespace

// Stretches passed on threads of their own give the index of a single pass:
// the same ids, the same answers from every position, wherever the cuts fall
// (inside long words, in runs of blanks, more threads than bytes).
TEST(KeywordIndex, StretchesOnThreadsGiveTheSameIndex)
{
    // A word of 51 bytes and a run of 30 blanks, long enough for a cut between two stretches to
    // fall inside them.
    const std::string pieces[] = {
        "*A", "*AB", "*B", "x*A", "*", "7", "*" + std::string(50, 'L'), "\"*A\"", std::string(30, ' ')};
    std::vector<std::string> texts = {"", "*A", " *A *B", ReadBytes(DataPath("ThreeCubesGreen.ASE"))};
    std::mt19937 rng(11);
    for (int round = 0; round < 60; ++round) {
        std::string text;
        for (int k = static_cast<int>(rng() % 40); k > 0; --k)
            text += pieces[rng() % std::size(pieces)] + (rng() % 2 ? " " : "\n");
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        // The single pass is the measure here; the tests above have held it against plain
        // counting.
        auto single = KeywordIndex::Build(text, false, nullptr, 1);
        std::vector<std::string> words;
        for (std::size_t at = 0; at < text.size(); ++at) {
            // Collects the words by the rule of the index: a star at the start of the text or
            // behind a blank. A word that occurs twice is simply checked twice.
            if (text[at] == '*' && (at == 0 || IsAseSpace(text[at - 1]))) {
                std::size_t end = at;
                while (end < text.size() && !IsAseSpace(text[end]))
                    ++end;
                words.push_back(text.substr(at, end - at));
            }
        }
        // 64 threads are more than some of these texts have bytes, so stretches can be empty.
        for (unsigned threads : {2u, 3u, 7u, 64u}) {
            for (bool wide : {false, true}) {
                auto parallel = KeywordIndex::Build(text, wide, nullptr, threads);
                ASSERT_EQ(parallel->Size(), single->Size()) << threads << " threads: " << text.substr(0, 60);
                for (const std::string& word : words) {
                    const std::size_t id = single->Find(word);
                    // The ids themselves must agree, not just the set of words, because the loop
                    // below uses one id for both indexes.
                    ASSERT_EQ(parallel->Find(word), id) << word;
                    // Short texts are asked at every position. From 500 bytes on the step grows,
                    // 101 for a text of 50000 bytes, which keeps it to about 500 questions a word.
                    for (std::size_t pos = 0; pos <= text.size(); pos += 1 + text.size() / 500) {
                        ASSERT_EQ(parallel->NextFrom(id, pos), single->NextFrom(id, pos)) << word << " " << pos;
                        ASSERT_EQ(parallel->CountFrom(id, pos), single->CountFrom(id, pos)) << word << " " << pos;
                    }
                }
            }
        }
    }
}

// Occurrences are kept in blocks of a thousand and more: thousands of them,
// in one pass or a few, are all found, each at its place, in text order.
TEST(KeywordIndex, ThousandsOfOccurrencesAreEachFound)
{
    const std::string words[] = {"*A", "*B", "*AB"};
    std::mt19937 rng(5);
    std::string text;
    std::vector<std::size_t> at[std::size(words)];
    for (int k = 0; k < 9000; ++k) {
        const std::size_t w = rng() % std::size(words);
        // Noted before the word is appended, so the size is the place where the word will begin.
        at[w].push_back(text.size());
        text += words[w] + (rng() % 2 ? " 1.5 " : "\n");
    }
    for (unsigned threads : {1u, 3u}) {
        for (bool wide : {false, true}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, wide " << wide);
            auto index = KeywordIndex::Build(text, wide, nullptr, threads);
            for (std::size_t w = 0; w < std::size(words); ++w) {
                const std::size_t id = index->Find(words[w]);
                // The id is used as an index below, so an unknown word has to end the test here.
                ASSERT_NE(id, KeywordIndex::npos);
                ASSERT_EQ(index->CountFrom(id, 0), at[w].size());
                for (std::size_t k = 0; k < at[w].size(); ++k) {
                    // Asked at its own first byte, an occurrence must be its own answer.
                    ASSERT_EQ(index->NextFrom(id, at[w][k]), at[w][k]) << words[w] << " " << k;
                    const std::size_t next = k + 1 < at[w].size() ? at[w][k + 1] : KeywordIndex::npos;
                    // One byte further on, the answer is the occurrence after it, or npos behind
                    // the last. Together with the check above this finds a place that is lost,
                    // doubled or out of order.
                    ASSERT_EQ(index->NextFrom(id, at[w][k] + 1), next) << words[w] << " " << k;
                }
            }
        }
    }
}

// Words are interned by the place the caller keeps them and checked by
// their letters: a buffer that holds another word of the same length the
// next time is not taken for the first.
TEST(TokenReader, AnInternedWordIsKnownByItsLettersNotItsPlace)
{
    const std::string text = "*A 1\n*BB 2\n*CC 3\n*BB 4\n";
    TokenReader in(text);
    std::string word = "*BB";
    const TokenReader::Keyword bb = in.Intern(word);
    // All three words are equally long and are put into the same string, so neither the address
    // nor the length can tell them apart.
    word = "*CC";
    const TokenReader::Keyword cc = in.Intern(word);
    word = "*DD";
    const TokenReader::Keyword dd = in.Intern(word);
    EXPECT_NE(bb.id, cc.id);
    // The other way round: a literal at a different address has to give the id that the word got
    // before.
    EXPECT_EQ(in.Intern("*BB").id, bb.id);
    EXPECT_EQ(in.Intern(std::string("*CC")).id, cc.id);
    // Interning a word that the text does not hold is allowed; its id is the largest value and
    // belongs to no word.
    EXPECT_EQ(dd.id, static_cast<std::size_t>(-1));
    ASSERT_TRUE(in.FindKeyword(cc));
    int value = 0;
    ASSERT_TRUE(in.ReadInt(value));
    EXPECT_EQ(value, 3);
    // The search goes on behind the *CC line, so it finds the second *BB and reads 4, not the 2
    // further up.
    ASSERT_TRUE(in.FindKeyword(bb));
    ASSERT_TRUE(in.ReadInt(value));
    EXPECT_EQ(value, 4);
}
