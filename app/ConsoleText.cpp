/*
 * Sends UTF-8 text to a Windows console as wide characters. ConsoleText swaps the buffers of
 * std::cout and std::cerr for a ConsoleBuffer where the handle is a console, and puts the old ones
 * back when it is destroyed. The buffer collects bytes and converts them at a flush, holding back
 * a character whose end has not arrived.
 */
#include "app/ConsoleText.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <iostream>
#include <string>

namespace {

class ConsoleBuffer final : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : m_console(console) { }
    // The last flush is final: an incomplete character is written too, as no more bytes can
    // follow.
    ~ConsoleBuffer() override { Flush(true); }

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            m_pending += traits_type::to_char_type(c);
            // Long output is written in portions, without waiting for the stream to be flushed.
            if (m_pending.size() >= 4096)
                Flush(false);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        m_pending.append(text, static_cast<std::size_t>(count));
        if (m_pending.size() >= 4096)
            Flush(false);
        return count;
    }
    int sync() override { return Flush(false) ? 0 : -1; }

private:
    // The bytes up to the last whole character; all of them when final.
    std::size_t WholeCharacters(bool final) const
    {
        const std::size_t size = m_pending.size();
        if (final)
            return size;
        // A lead byte among the last three whose sequence is not complete yet.
        for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
            // Steps back over continuation bytes to the lead byte, which gives the length of the
            // sequence. If the text ends in E2 82, the lead byte E2 is found at back = 2 and needs
            // 3 bytes, so both bytes wait for the third.
            const unsigned char c = static_cast<unsigned char>(m_pending[size - back]);
            if ((c & 0xC0) == 0x80)
                continue;
            const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            return length > back ? size - back : size;
        }
        return size;
    }
    bool Flush(bool final)
    {
        const std::size_t whole = WholeCharacters(final);
        if (whole == 0)
            return true;
        const int bytes = static_cast<int>(whole);
        const int wide = MultiByteToWideChar(CP_UTF8, 0, m_pending.data(), bytes, nullptr, 0);
        std::wstring text(static_cast<std::size_t>(wide), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, m_pending.data(), bytes, text.data(), wide);
        // Removed before the write, so text that the console refuses is not sent again at the next
        // flush.
        m_pending.erase(0, whole);
        const wchar_t* next = text.data();
        DWORD left = static_cast<DWORD>(text.size());
        // WriteConsoleW may take only part of the text, so the rest is offered again; a call that
        // writes nothing ends the loop as a failure.
        while (left > 0) {
            DWORD written = 0;
            if (!WriteConsoleW(m_console, next, left, &written, nullptr) || written == 0)
                return false;
            next += written;
            left -= written;
        }
        return true;
    }

    HANDLE m_console;
    std::string m_pending;
};

} // namespace

bool IsConsoleHandle(void* handle)
{
    DWORD mode = 0;
    // GetConsoleMode fails for files and pipes, which is how redirected output is told apart.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

std::unique_ptr<std::streambuf> MakeConsoleBuffer(void* handle)
{
    return std::make_unique<ConsoleBuffer>(handle);
}

ConsoleText::ConsoleText()
{
    if (HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE); IsConsoleHandle(out)) {
        // Empties the old buffer first, so that earlier output appears before anything written
        // through the new one.
        std::cout.flush();
        m_out = MakeConsoleBuffer(out);
        m_oldOut = std::cout.rdbuf(m_out.get());
    }
    if (HANDLE err = GetStdHandle(STD_ERROR_HANDLE); IsConsoleHandle(err)) {
        m_err = MakeConsoleBuffer(err);
        m_oldErr = std::cerr.rdbuf(m_err.get());
    }
}

ConsoleText::~ConsoleText()
{
    if (m_out) {
        // Flushed while the new buffer is still in place, then the old one is restored before
        // m_out is destroyed; otherwise std::cout would point to a freed buffer.
        std::cout.flush();
        std::cout.rdbuf(m_oldOut);
    }
    if (m_err) {
        std::cerr.flush();
        std::cerr.rdbuf(m_oldErr);
    }
}
