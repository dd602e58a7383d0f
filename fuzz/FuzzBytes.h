// The fuzz input read as a stream of values; past its end every value is 0,
// so any input builds a whole case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzBytes {
public:
    FuzzBytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) { }

    template <typename T>
    T Take()
    {
        T value{};
        const std::size_t n = m_size < sizeof value ? m_size : sizeof value;
        std::memcpy(&value, m_data, n);
        m_data += n;
        m_size -= n;
        return value;
    }

    std::size_t Left() const { return m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};
