// Checked element access on scene arrays: an index outside the array is a
// failure of the writer, never a read outside it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

template <typename T>
const T& CheckedAt(const std::vector<T>& items, std::int64_t index)
{
    if (index < 0 || static_cast<std::uint64_t>(index) >= items.size())
        throw std::out_of_range("scene index outside its array");
    return items[static_cast<std::size_t>(index)];
}
