#include "ase/ObjectsAhead.h"

#include "base/UsableCores.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

namespace {

// Runs a worker may be ahead of the caller, per worker: the text of those
// waiting stays resident until the caller passes it.
constexpr std::size_t kWindowPerWorker = 4;

// Within one glibc thread heap.
constexpr std::size_t kMostReserved = std::size_t{48} << 20;

std::vector<std::size_t> RunsOf(const std::vector<std::size_t>& starts, std::size_t bytes)
{
    std::vector<std::size_t> runs;
    for (std::size_t k = 0; k < starts.size(); ++k)
        if (runs.empty() || starts[k] - starts[runs.back()] >= bytes)
            runs.push_back(k);
    runs.push_back(starts.size());
    return runs;
}

// A thread's own glibc heap is made usable a page at a time as it grows, and
// each step changes the page table under every thread of the process: the
// many small objects a worker reads would pay one such stop per page.
// Blocks taken once and given back in order leave the room usable.
void ReserveHeap([[maybe_unused]] std::size_t bytes)
{
#ifdef __GLIBC__
    constexpr std::size_t kBlock = std::size_t{120} << 10; // below the size glibc maps on its own
    std::vector<std::unique_ptr<char[]>> blocks;
    try {
        blocks.reserve(bytes / kBlock);
        for (std::size_t k = 0; k < bytes / kBlock; ++k)
            blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
    } catch (const std::bad_alloc&) {
    }
    for (std::unique_ptr<char[]>& block : blocks)
        block.reset(); // the last one joins them all to the heap's top: one trim
#endif
}

} // namespace

ObjectThreads ObjectThreads::ForThisMachine()
{
    return {std::min(UsableCores(), 8u), std::size_t{8} << 20};
}

namespace ase_parse {

ObjectRead ReadObject(TokenReader& in, const LenientNotes* lenient)
{
    ObjectRead read;
    if (lenient != nullptr) {
        read.notes.readFaceLabels = lenient->readFaceLabels;
        read.notes.objectAt = in.Position();
    }
    read.read = ASE::ParseGeomObject(in, read.object, lenient != nullptr ? &read.notes : nullptr);
    return read;
}

std::unique_ptr<ObjectsAhead> ObjectsAhead::Start(TokenReader& in, const TokenReader::Keyword& geom,
                                                  const ObjectThreads& threads, const LenientNotes* lenient)
{
    if (threads.threads < 2 || in.Text().size() < threads.minBytes)
        return nullptr;
    // Reading alone is the answer to anything that goes wrong here.
    try {
        std::vector<std::size_t> starts = in.Occurrences(geom);
        if (starts.size() < 2)
            return nullptr;
        for (std::size_t& start : starts)
            start += geom.text.size();
        auto ahead = std::make_unique<ObjectsAhead>(std::move(starts), threads.runBytes, lenient);
        if (ahead->Hire(in, threads.threads) == 0)
            return nullptr;
        return ahead;
    } catch (const std::exception&) {
        return nullptr;
    }
}

ObjectsAhead::ObjectsAhead(std::vector<std::size_t> starts, std::size_t runBytes, const LenientNotes* lenient)
    : m_starts(std::move(starts)), m_runs(RunsOf(m_starts, runBytes)), m_lenient(lenient != nullptr),
      m_done(m_runs.size() - 1), m_ready(m_runs.size() - 1, 0)
{
    if (lenient != nullptr)
        m_pass.readFaceLabels = lenient->readFaceLabels;
}

ObjectsAhead::~ObjectsAhead()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_room.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

// Readers are forked here, on the caller's thread, before any worker reads.
std::size_t ObjectsAhead::Hire(TokenReader& in, unsigned threads)
{
    const std::size_t wanted = std::min<std::size_t>(threads, m_ready.size());
    m_readers.reserve(wanted);
    m_workers.reserve(wanted); // no growth once a thread runs
    for (std::size_t k = 0; k < wanted; ++k)
        m_readers.push_back(in.Fork());
    m_window = kWindowPerWorker * wanted;
    // About what the objects of a worker's share of the text take.
    m_reserveBytes = std::min(in.Text().size() / wanted / 2, kMostReserved);
    try {
        for (std::size_t k = 0; k < wanted; ++k)
            m_workers.emplace_back([this, k] { Work(*m_readers[k]); });
    } catch (const std::system_error&) {
    }
    return m_workers.size();
}

void ObjectsAhead::Read(TokenReader& reader, std::size_t k, Done& done) const
{
    try {
        reader.Restart(m_starts[k]);
        done.read = ReadObject(reader, m_lenient ? &m_pass : nullptr);
        done.place = reader.Where();
        done.ok = true;
    } catch (const std::exception&) {
        done = {};
    }
}

// The run's text is given back once read: the caller's reader would give
// back only what it passes, a step behind.
ObjectsAhead::RunDone ObjectsAhead::ReadRun(TokenReader& reader, std::size_t run) const
{
    RunDone done;
    try {
        done.resize(m_runs[run + 1] - m_runs[run]);
    } catch (const std::exception&) {
        return {}; // the caller reads these itself
    }
    std::size_t reach = m_starts[m_runs[run]];
    for (std::size_t k = m_runs[run]; k < m_runs[run + 1]; ++k) {
        Read(reader, k, done[k - m_runs[run]]);
        reach = std::max(reach, reader.Position());
    }
    reader.Passed(m_starts[m_runs[run]], reach);
    return done;
}

void ObjectsAhead::Work(TokenReader& reader)
{
    ReserveHeap(m_reserveBytes);
    for (;;) {
        std::size_t run = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_room.wait(lock, [this] { return m_stop || m_next >= m_ready.size() || m_next < RunOf(m_at) + m_window; });
            if (m_stop || m_next >= m_ready.size())
                return;
            run = m_next++;
        }
        RunDone done = ReadRun(reader, run);
        bool awaited = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_runs[run + 1] > m_at)
                m_done[run] = std::move(done);
            m_ready[run] = 1;
            awaited = m_awaited == run;
        }
        if (awaited)
            m_readyCondition.notify_one();
        done.clear(); // a run the caller passed meanwhile, outside the lock
    }
}

std::size_t ObjectsAhead::RunOf(std::size_t k) const
{
    return static_cast<std::size_t>(std::upper_bound(m_runs.begin(), m_runs.end(), k) - m_runs.begin()) - 1;
}

// Under the lock: drops what was read from the starts before start, which
// the caller's reading passed, and gives their room to the workers.
std::size_t ObjectsAhead::PassBefore(std::size_t start)
{
    const auto at = std::lower_bound(m_starts.begin() + static_cast<std::ptrdiff_t>(m_at), m_starts.end(), start);
    const std::size_t k = static_cast<std::size_t>(at - m_starts.begin());
    if (k == m_at)
        return k;
    for (std::size_t run = RunOf(m_at); run < m_ready.size() && m_runs[run + 1] <= k; ++run)
        m_done[run] = RunDone(); // its block goes too
    m_at = k;
    m_next = std::max(m_next, std::min(RunOf(k), m_ready.size()));
    m_room.notify_all();
    return k;
}

bool ObjectsAhead::Take(TokenReader& in, ObjectRead& read)
{
    const std::size_t start = in.Position();
    Done done;
    RunDone passed;
    bool runPassed = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const std::size_t k = PassBefore(start);
        if (k == m_starts.size() || m_starts[k] != start)
            return false;
        const std::size_t run = RunOf(k);
        m_awaited = run;
        m_readyCondition.wait(lock, [&] { return m_ready[run] != 0; });
        RunDone& ran = m_done[run];
        if (k - m_runs[run] < ran.size())
            done = std::move(ran[k - m_runs[run]]);
        m_at = k + 1;
        runPassed = m_at == m_runs[run + 1];
        if (runPassed)
            passed.swap(ran);
    }
    if (runPassed)
        m_room.notify_one();
    if (!done.ok)
        return false;
    read = std::move(done.read);
    in.TakeUp(std::move(done.place));
    return true;
}

} // namespace ase_parse
