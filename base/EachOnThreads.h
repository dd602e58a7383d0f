// One piece of work for each of many items, shared out among threads.
#pragma once

#include "base/UsableCores.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Threads for work of this size: one more for each perHelper of it, at most
// most and the usable cores; a small piece of work stays on the caller's.
inline unsigned WorkersFor(std::size_t work, std::size_t perHelper, unsigned most)
{
    return static_cast<unsigned>(std::min<std::size_t>(std::min(UsableCores(), most), 1 + work / perHelper));
}

// work(item, worker) for every item in [0, items), on up to workers threads
// (fewer when the system gives fewer; worker 0 is the calling thread). The
// first exception goes on to the caller once every thread has stopped.
template <class Work>
void ForEachOnThreads(std::size_t items, unsigned workers, Work&& work)
{
    // Many small items are claimed a few at a time.
    const std::size_t block = std::max<std::size_t>(1, items / (64 * std::max(workers, 1u)));
    std::atomic<std::size_t> next{0};
    std::exception_ptr error;
    std::mutex errorLock;
    auto run = [&](unsigned worker) {
        try {
            for (std::size_t b; (b = next.fetch_add(block, std::memory_order_relaxed)) < items;)
                for (std::size_t i = b; i < std::min(b + block, items); ++i)
                    work(i, worker);
        } catch (...) {
            next.store(items);
            const std::lock_guard<std::mutex> hold(errorLock);
            if (!error)
                error = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        try {
            for (unsigned w = 1; w < workers; ++w)
                threads.emplace_back(run, w);
        } catch (const std::system_error&) {
            // The threads made so far and this one do the work.
        }
        run(0);
    }
    if (error)
        std::rethrow_exception(error);
}

// Empties items with their destructors run on up to workers threads: a list
// of many small items holds blocks that take a while to give back one by one.
template <class T>
void ClearOnThreads(std::vector<T>& items, unsigned workers)
{
    try {
        ForEachOnThreads(items.size(), workers, [&](std::size_t i, unsigned) { T gone = std::move(items[i]); });
    } catch (...) {
        // What is left goes below, on this thread.
    }
    items.clear();
}
