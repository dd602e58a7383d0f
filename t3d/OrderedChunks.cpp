/*
 * Runs a producer for numbered chunks on worker threads and feeds the results to a consumer on the
 * calling thread in number order. A worker claims the next number, fills a buffer outside the lock
 * and leaves it in a ring slot; the caller takes the slots in turn, consumes the text and returns
 * the buffer for reuse. One mutex guards the counters, slots and spare buffers. Leaving the
 * pipeline, normally or by exception, stops and joins the workers.
 */
#include "t3d/OrderedChunks.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Made {
    std::string text;
    std::exception_ptr error;
};

// text: a spare buffer; it is emptied, its capacity kept.
Made Make(const ProduceChunk& produce, std::uint64_t k, std::string text)
{
    Made made;
    text.clear();
    made.text = std::move(text);
    try {
        produce(k, made.text);
    } catch (...) {
        // Kept rather than let out, since an exception leaving a thread's function ends the
        // program; Hand rethrows it on the calling thread.
        made.error = std::current_exception();
    }
    return made;
}

void Hand(Made& made, const ConsumeChunk& consume)
{
    consume(made.text);
    if (made.error)
        std::rethrow_exception(made.error);
}

// Workers take chunks in order of k; the slots form a ring of window entries,
// slot k % window free again once chunk k is consumed.
class Pipeline {
public:
    Pipeline(std::uint64_t count, std::size_t window, const ProduceChunk& produce)
        : m_count(count), m_slots(window), m_produce(produce)
    {
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    ~Pipeline()
    {
        {
            // Set under the lock, so a worker that has just found no room cannot miss the wake-up
            // before it sleeps.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_room.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
    }

    // As many workers as can be had, up to threads; how many started.
    std::size_t Start(unsigned threads)
    {
        // Starting a thread throws std::system_error when none can be had; the workers already
        // running carry on without it.
        try {
            while (m_workers.size() < threads)
                m_workers.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
        }
        return m_workers.size();
    }

    void ConsumeAll(const ConsumeChunk& consume)
    {
        for (std::uint64_t k = 0; k < m_count; ++k) {
            Made made = Take(k);
            Hand(made, consume);
            Recycle(std::move(made.text));
        }
    }

private:
    struct Slot {
        Made made;
        bool ready = false;
    };

    Slot& SlotOf(std::uint64_t k) { return m_slots[static_cast<std::size_t>(k % m_slots.size())]; }

    void Work()
    {
        for (;;) {
            std::uint64_t k = 0;
            std::string text;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // With a window of 4 and 2 chunks consumed, chunks 2 to 5 may be taken, in slots
                // 2, 3, 0 and 1; chunk 6 would land on slot 2, still in use, so it waits.
                m_room.wait(lock,
                            [this] { return m_stop || m_next >= m_count || m_next < m_consumed + m_slots.size(); });
                if (m_stop || m_next >= m_count)
                    return;
                k = m_next++;
                if (!m_spare.empty()) {
                    text = std::move(m_spare.back());
                    m_spare.pop_back();
                }
            }
            Made made = Make(m_produce, k, std::move(text));
            bool awaited = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                SlotOf(k) = {std::move(made), true};
                // Read under the lock that fills the slot: a caller that comes for k later finds
                // ready set and does not sleep.
                awaited = m_awaited == k;
            }
            if (awaited)
                m_ready.notify_one();
        }
    }

    void Recycle(std::string text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_spare.push_back(std::move(text));
    }

    Made Take(std::uint64_t k)
    {
        Made made;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_awaited = k;
            m_ready.wait(lock, [&] { return SlotOf(k).ready; });
            made = std::move(SlotOf(k).made);
            // Ready is cleared in the same locked step that admits chunk k + window to this slot;
            // left set, Take would return that chunk before it was made.
            SlotOf(k) = {};
            m_consumed = k + 1;
        }
        // One slot is free: room for one more chunk, so for one worker.
        m_room.notify_one();
        return made;
    }

    const std::uint64_t m_count;
    std::vector<Slot> m_slots;
    const ProduceChunk& m_produce;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::uint64_t m_next = 0;
    std::uint64_t m_consumed = 0;
    std::uint64_t m_awaited = 0;      // the chunk the caller waits for, or has taken last
    std::vector<std::string> m_spare; // buffers of consumed chunks
    bool m_stop = false;
    std::vector<std::thread> m_workers; // last: joined before the rest goes
};

void ConsumeHere(std::uint64_t count, const ProduceChunk& produce, const ConsumeChunk& consume)
{
    std::string text;
    for (std::uint64_t k = 0; k < count; ++k) {
        Made made = Make(produce, k, std::move(text));
        Hand(made, consume);
        text = std::move(made.text);
    }
}

} // namespace

void ConsumeInOrder(std::uint64_t count, unsigned threads, std::size_t window, const ProduceChunk& produce,
                    const ConsumeChunk& consume)
{
    if (threads >= 2 && count >= 2) {
        // A window of 0 would give no slots, and SlotOf would take a remainder by zero.
        Pipeline pipeline(count, std::max<std::size_t>(window, 1), produce);
        if (pipeline.Start(threads) > 0) {
            pipeline.ConsumeAll(consume);
            return;
        }
    }
    ConsumeHere(count, produce, consume);
}
