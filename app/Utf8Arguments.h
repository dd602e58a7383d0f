// The program's arguments in UTF-8. Windows hands main() the arguments in the
// ANSI code page, which cannot hold every file name; they are taken as UTF-16
// from the system instead. Elsewhere they are passed on as given.
#pragma once

#include <string>
#include <vector>

class Utf8Arguments {
public:
    Utf8Arguments(int argc, char** argv);

    int Count() const { return static_cast<int>(m_pointers.size()) - 1; }
    const char* const* Values() const { return m_pointers.data(); }

private:
    std::vector<std::string> m_values;
    std::vector<const char*> m_pointers; // null-terminated, as argv
};

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromUtf16(const std::u16string& text);
