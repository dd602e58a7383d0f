// The bytes of a whole file for the reader. A regular file is mapped where
// the system can, and the pages the reader has passed are given back, so the
// text never needs to be resident all at once; anything else is read into
// one buffer.
//
// A mapped file that another program shortens while it is read ends the
// process (as any mapped file does); the reader takes that risk for the
// memory it saves on huge scenes.
#pragma once

#include "ase/TextPager.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class FileText final : public TextPager {
public:
    FileText() = default;
    ~FileText();
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;

    // False when the file cannot be opened or read, a folder included.
    bool Open(const std::string& path);

    std::string_view View() const { return {m_data, m_size}; }

    void Passed(std::size_t from, std::size_t to) override;

private:
    bool Map(const std::string& path);
    bool ReadWhole(const std::string& path);

    const char* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
    std::unique_ptr<char[]> m_buffer;
};
