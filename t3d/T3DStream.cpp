/*
 * Gathers text in one fixed buffer and hands it to the sink when the next piece does not fit, when
 * a large text is passed, or on Flush. Room returns the write position without advancing m_used,
 * so its callers add what they wrote. Destruction flushes nothing; the last bytes need a Flush.
 */
#include "t3d/T3DStream.h"

#include "t3d/FormatReal.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// A buffer always holds at least one line of numbers of any magnitude.
constexpr std::size_t kMinCapacity = 4096;

} // namespace

T3DStream::T3DStream(T3DSink& sink, std::size_t blockSize) : m_sink(sink), m_capacity(std::max(blockSize, kMinCapacity))
{
    m_buffer = std::make_unique_for_overwrite<char[]>(m_capacity);
}

char* T3DStream::Room(std::size_t size)
{
    // Flushing frees at most m_capacity bytes, so size must not exceed that.
    if (m_capacity - m_used < size)
        Flush();
    return m_buffer.get() + m_used;
}

void T3DStream::Text(std::string_view text)
{
    if (m_capacity - m_used < text.size())
        Flush();
    // Too large even for the empty buffer; the flush above has already sent the earlier text.
    if (text.size() > m_capacity) {
        m_sink.Write(text.data(), text.size());
        return;
    }
    std::memcpy(m_buffer.get() + m_used, text.data(), text.size());
    m_used += text.size();
}

void T3DStream::Unsigned(std::uint64_t value)
{
    // The largest value, 18446744073709551615, has 20 digits.
    char* start = Room(20);
    m_used += static_cast<std::size_t>(std::to_chars(start, start + 20, value).ptr - start);
}

void T3DStream::EndLine()
{
    std::memcpy(Room(2), "\r\n", 2);
    m_used += 2;
}

void T3DStream::Line(std::string_view text)
{
    Text(text);
    EndLine();
}

void T3DStream::RealsLine(std::string_view label, double x, double y, double z)
{
    Text(label);
    // Three numbers, two commas and the two bytes of the line end.
    char* start = Room(3 * kFormatRealMax + 4);
    char* p = FormatReal(start, x);
    *p++ = ',';
    p = FormatReal(p, y);
    *p++ = ',';
    p = FormatReal(p, z);
    *p++ = '\r';
    *p++ = '\n';
    m_used += static_cast<std::size_t>(p - start);
}

void T3DStream::Pass(std::string_view text)
{
    if (text.size() < m_capacity / 4) {
        Text(text);
        return;
    }
    // Earlier text must reach the sink first to keep the order.
    Flush();
    m_sink.Write(text.data(), text.size());
}

void T3DStream::Flush()
{
    if (m_used == 0)
        return;
    // Emptied first: a failing sink must not see the same bytes twice.
    std::size_t size = m_used;
    m_used = 0;
    m_sink.Write(m_buffer.get(), size);
}
