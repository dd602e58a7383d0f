// Wide text for a console. A Windows console shows the bytes a program
// writes in its own code page, which cannot hold every file name; text for
// it goes through WriteConsoleW instead. Redirected output keeps its UTF-8
// bytes.
#pragma once

#include <memory>
#include <streambuf>

// For its lifetime std::cout and std::cerr, where each is a console, write
// through WriteConsoleW; each redirected one is left as it is.
class ConsoleText {
public:
    ConsoleText();
    ~ConsoleText();
    ConsoleText(const ConsoleText&) = delete;
    ConsoleText& operator=(const ConsoleText&) = delete;

private:
    std::unique_ptr<std::streambuf> m_out;
    std::unique_ptr<std::streambuf> m_err;
    std::streambuf* m_oldOut = nullptr;
    std::streambuf* m_oldErr = nullptr;
};

// True when the handle is a console's screen buffer.
bool IsConsoleHandle(void* handle);

// UTF-8 written to the console behind handle as wide text at each flush; a
// character split between two flushes waits for its end, and bytes that are
// no UTF-8 show as U+FFFD.
std::unique_ptr<std::streambuf> MakeConsoleBuffer(void* handle);
