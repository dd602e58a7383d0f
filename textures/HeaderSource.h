// The start of an image file as a bounded stream: reads stop at the end of
// the bytes and after a fixed budget, and skips move without reading, so a
// header reader never touches more than the header, whatever the file says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class HeaderSource {
public:
    // Enough for any header these formats have, however many segments a
    // JPEG puts before its frame; skipped bytes do not count.
    static constexpr std::size_t kReadBudget = 64 * 1024;

    virtual ~HeaderSource() = default;

    // Up to size bytes; fewer at the end or once the budget is spent.
    std::size_t Read(unsigned char* into, std::size_t size);
    // Moves by offset bytes (back when negative), within 0 and the end.
    virtual void Skip(std::int64_t offset) = 0;
    virtual bool AtEnd() = 0;
    virtual void Rewind() = 0;

protected:
    virtual std::size_t ReadRaw(unsigned char* into, std::size_t size) = 0;

private:
    std::size_t m_nRead = 0;
};

class MemoryHeaderSource final : public HeaderSource {
public:
    MemoryHeaderSource(const unsigned char* bytes, std::size_t size) : m_pBytes(bytes), m_nSize(size) { }

    void Skip(std::int64_t offset) override;
    bool AtEnd() override { return m_nPos >= m_nSize; }
    void Rewind() override { m_nPos = 0; }

private:
    std::size_t ReadRaw(unsigned char* into, std::size_t size) override;

    const unsigned char* m_pBytes;
    std::size_t m_nSize;
    std::size_t m_nPos = 0;
};

class FileHeaderSource final : public HeaderSource {
public:
    // Takes the open file; closes it.
    explicit FileHeaderSource(std::FILE* file) : m_pFile(file) { }
    ~FileHeaderSource() override { std::fclose(m_pFile); }
    FileHeaderSource(const FileHeaderSource&) = delete;
    FileHeaderSource& operator=(const FileHeaderSource&) = delete;

    void Skip(std::int64_t offset) override;
    bool AtEnd() override;
    void Rewind() override;

private:
    std::size_t ReadRaw(unsigned char* into, std::size_t size) override;

    std::FILE* m_pFile;
};
