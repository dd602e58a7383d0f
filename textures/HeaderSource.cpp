/*
 * Feeds header readers from memory or from a file through one budgeted Read. Read cuts the request
 * to what is left of the budget and hands it to the subclass's ReadRaw; Skip and Rewind move the
 * position but give no budget back.
 */
#include "textures/HeaderSource.h"

#include <algorithm>
#include <cstring>

std::size_t HeaderSource::Read(unsigned char* into, std::size_t size)
{
    const std::size_t allowed = std::min(size, kReadBudget - m_nRead);
    if (allowed == 0)
        return 0;
    const std::size_t got = ReadRaw(into, allowed);
    m_nRead += got;
    return got;
}

void MemoryHeaderSource::Skip(std::int64_t offset)
{
    if (offset < 0) {
        // Adding 1 before negating keeps the lowest int64 from overflowing. From position 10, an
        // offset of -20 gives back = 20 and lands on 0.
        const std::uint64_t back = static_cast<std::uint64_t>(-(offset + 1)) + 1;
        m_nPos = back >= m_nPos ? 0 : m_nPos - static_cast<std::size_t>(back);
        return;
    }
    const std::uint64_t left = m_nSize - m_nPos;
    m_nPos = static_cast<std::uint64_t>(offset) >= left ? m_nSize : m_nPos + static_cast<std::size_t>(offset);
}

std::size_t MemoryHeaderSource::ReadRaw(unsigned char* into, std::size_t size)
{
    const std::size_t got = std::min(size, m_nSize - std::min(m_nPos, m_nSize));
    if (got > 0)
        std::memcpy(into, m_pBytes + m_nPos, got);
    m_nPos += got;
    return got;
}

void FileHeaderSource::Skip(std::int64_t offset)
{
    // A seek past the end reads as the end; one that fails (before the
    // start, or too far for a long) is taken as the end too.
    if (offset < -0x7FFFFFFF || offset > 0x7FFFFFFF || std::fseek(m_pFile, static_cast<long>(offset), SEEK_CUR) != 0)
        std::fseek(m_pFile, 0, SEEK_END);
}

bool FileHeaderSource::AtEnd()
{
    // Only a read attempt reveals the end, so one byte is taken and put back, outside the budget.
    const int c = std::fgetc(m_pFile);
    if (c == EOF)
        return true;
    std::ungetc(c, m_pFile);
    return false;
}

void FileHeaderSource::Rewind()
{
    std::rewind(m_pFile);
}

std::size_t FileHeaderSource::ReadRaw(unsigned char* into, std::size_t size)
{
    return std::fread(into, 1, size, m_pFile);
}
