// Console text under the system's console: what reaches the screen buffer
// is read back cell by cell.
#include "app/ConsoleText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <iostream>
#include <ostream>
#include <string>

namespace {

// A screen buffer of this process's console, made for the test and never shown.
class ConsoleScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A console of its own: the one it was started with may be a
        // terminal's (under Wine) that keeps no screen buffers.
        FreeConsole();
        // AllocConsole fails while the process still has a console, hence the FreeConsole before
        // it.
        ASSERT_TRUE(AllocConsole());
        screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           CONSOLE_TEXTMODE_BUFFER, nullptr);
        ASSERT_NE(screen, INVALID_HANDLE_VALUE);
    }
    void TearDown() override { CloseHandle(screen); }

    // The first count cells of the top row.
    std::wstring TopRow(std::size_t count) const
    {
        std::wstring cells(count, L'\0');
        DWORD read = 0;
        EXPECT_TRUE(ReadConsoleOutputCharacterW(screen, cells.data(), static_cast<DWORD>(count), COORD{0, 0}, &read));
        // Cut to the cells really read, so a short read shows up as a different string instead of
        // trailing null characters.
        cells.resize(read);
        return cells;
    }

    HANDLE screen = INVALID_HANDLE_VALUE;
};

// One path in two forms: the UTF-8 bytes written to the stream and the wide characters expected on
// the screen.
struct Path {
    const char* utf8;
    const wchar_t* wide;
};
const Path kPaths[] = {
    {"C:\\\xD0\x9C\xD0\xBE\xD0\xB8 \xD1\x81\xD1\x86\xD0\xB5\xD0\xBD\xD1\x8B\\room.ase",
     L"C:\\\u041C\u043E\u0438 \u0441\u0446\u0435\u043D\u044B\\room.ase"},
    {"C:\\\xE5\x9C\xB0\xE5\x9B\xB3\\\xE9\x83\xA8\xE5\xB1\x8B.ase", L"C:\\\u5730\u56F3\\\u90E8\u5C4B.ase"},
};

TEST_F(ConsoleScreen, ShowsCyrillicAndJapaneseEvenSplitMidCharacter)
{
    for (const Path& path : kPaths) {
        for (bool split : {false, true}) {
            // Every round writes over the same top row. What a longer line left further right does
            // no harm, as only shown.size() cells are read back.
            SetConsoleCursorPosition(screen, COORD{0, 0});
            // Declared before the stream that uses it, so it is destroyed after it.
            const std::unique_ptr<std::streambuf> buffer = MakeConsoleBuffer(screen);
            std::ostream out(buffer.get());
            const std::string text = std::string("polyquill: ") + path.utf8 + ": cannot open";
            if (split) {
                // Flushing after each byte hands over characters in pieces: the first Cyrillic
                // letter is D0 9C, so the buffer has to keep D0 until 9C arrives.
                for (char c : text)
                    out.put(c).flush();
            } else {
                out << text << std::flush;
            }
            const std::wstring shown = std::wstring(L"polyquill: ") + path.wide + L": cannot open";
            EXPECT_EQ(TopRow(shown.size()), shown) << path.utf8 << (split ? " byte by byte" : "");
        }
    }
}

TEST_F(ConsoleScreen, TakesOverOnlyTheStreamsThatAreConsoles)
{
    const HANDLE oldOut = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE oldErr = GetStdHandle(STD_ERROR_HANDLE);
    char folder[MAX_PATH] = {};
    ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
    const std::string fileName = std::string(folder) + "console-text-test.txt";
    // Deleted by the system when the handle is closed, so the test leaves nothing behind.
    const HANDLE file =
        CreateFileA(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(IsConsoleHandle(screen));
    EXPECT_FALSE(IsConsoleHandle(file));

    // Both handles must be in place before ConsoleText is made, so that it meets one console and
    // one file.
    SetStdHandle(STD_OUTPUT_HANDLE, screen);
    SetStdHandle(STD_ERROR_HANDLE, file);
    std::streambuf* const coutBefore = std::cout.rdbuf();
    std::streambuf* const cerrBefore = std::cerr.rdbuf();
    SetConsoleCursorPosition(screen, COORD{0, 0});
    {
        // The scope ends the object's life before the checks below: cout must then have its old
        // buffer back, and text held until that moment has reached the screen.
        const ConsoleText console;
        EXPECT_NE(std::cout.rdbuf(), coutBefore);
        EXPECT_EQ(std::cerr.rdbuf(), cerrBefore) << "a redirected stream keeps its bytes";
        std::cout << kPaths[1].utf8 << '\n';
    }
    // The old handles go back before the file is closed, so the error handle never names a closed
    // file.
    SetStdHandle(STD_OUTPUT_HANDLE, oldOut);
    SetStdHandle(STD_ERROR_HANDLE, oldErr);
    CloseHandle(file);
    EXPECT_EQ(std::cout.rdbuf(), coutBefore);
    EXPECT_EQ(TopRow(std::wcslen(kPaths[1].wide)), kPaths[1].wide);
}

} // namespace
