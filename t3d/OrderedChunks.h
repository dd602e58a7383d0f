// Texts made in parallel and handed on in order: the writer formats chunks of
// polygons on worker threads while the caller writes the finished ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Makes chunk k's text into an empty string; it may throw, leaving in the
// string what it completed before.
using ProduceChunk = std::function<void(std::uint64_t k, std::string& text)>;
using ConsumeChunk = std::function<void(std::string_view text)>;

// Chunks 0 .. count-1 made by produce on up to threads worker threads and
// handed to consume on the calling thread in order, never more than window
// chunks ahead of it. A chunk whose produce threw is consumed with the text
// it made, then its exception goes on to the caller and no later chunk is
// consumed. With fewer than two threads, or none to be had, everything runs
// on the calling thread, with the same results.
void ConsumeInOrder(std::uint64_t count, unsigned threads, std::size_t window, const ProduceChunk& produce,
                    const ConsumeChunk& consume);
