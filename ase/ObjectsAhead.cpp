#include "ase/ObjectsAhead.h"

#include "base/UsableCores.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

namespace {

// Below this the pages of an object wait for the caller's reader to give
// them back as it passes: one call per small object would cost more.
constexpr std::size_t kReleasedObject = std::size_t{256} << 10;

// Objects a worker may run ahead of the caller, per worker: the text of
// those waiting is resident until the caller passes it.
constexpr std::size_t kWindowPerWorker = 4;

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
        auto ahead = std::make_unique<ObjectsAhead>(std::move(starts), lenient);
        if (ahead->Hire(in, threads.threads) == 0)
            return nullptr;
        return ahead;
    } catch (const std::exception&) {
        return nullptr;
    }
}

ObjectsAhead::ObjectsAhead(std::vector<std::size_t> starts, const LenientNotes* lenient)
    : m_starts(std::move(starts)), m_lenient(lenient != nullptr), m_done(m_starts.size()), m_ready(m_starts.size(), 0)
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
    const std::size_t wanted = std::min<std::size_t>(threads, m_starts.size());
    m_readers.reserve(wanted);
    m_workers.reserve(wanted); // no growth once a thread runs
    for (std::size_t k = 0; k < wanted; ++k)
        m_readers.push_back(in.Fork());
    m_window = kWindowPerWorker * wanted;
    try {
        for (std::size_t k = 0; k < wanted; ++k)
            m_workers.emplace_back([this, k] { Work(*m_readers[k]); });
    } catch (const std::system_error&) {
    }
    return m_workers.size();
}

std::unique_ptr<ObjectsAhead::Done> ObjectsAhead::Read(TokenReader& reader, std::size_t k) const
{
    try {
        auto done = std::make_unique<Done>();
        const std::size_t start = m_starts[k];
        reader.Restart(start);
        done->read = ReadObject(reader, m_lenient ? &m_pass : nullptr);
        done->place = reader.Where();
        if (reader.Position() - start >= kReleasedObject)
            reader.PassedSince(start);
        return done;
    } catch (const std::exception&) {
        return nullptr; // the caller reads this one itself
    }
}

void ObjectsAhead::Work(TokenReader& reader)
{
    for (;;) {
        std::size_t k = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_room.wait(lock, [this] { return m_stop || m_next >= m_starts.size() || m_next < m_at + m_window; });
            if (m_stop || m_next >= m_starts.size())
                return;
            k = m_next++;
        }
        std::unique_ptr<Done> done = Read(reader, k);
        bool awaited = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (k >= m_at)
                m_done[k] = std::move(done);
            m_ready[k] = 1;
            awaited = m_awaited == k;
        }
        if (awaited)
            m_readyCondition.notify_one();
        done.reset(); // one the caller passed meanwhile, outside the lock
    }
}

// Under the lock: drops what was read from the starts before start, which
// the caller's reading passed, and gives their room to the workers.
std::size_t ObjectsAhead::PassBefore(std::size_t start)
{
    const auto at = std::lower_bound(m_starts.begin() + static_cast<std::ptrdiff_t>(m_at), m_starts.end(), start);
    const std::size_t k = static_cast<std::size_t>(at - m_starts.begin());
    if (k == m_at)
        return k;
    for (std::size_t j = m_at; j < k; ++j)
        m_done[j].reset();
    m_at = k;
    m_next = std::max(m_next, k);
    m_room.notify_all();
    return k;
}

bool ObjectsAhead::Take(TokenReader& in, ObjectRead& read)
{
    const std::size_t start = in.Position();
    std::unique_ptr<Done> done;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const std::size_t k = PassBefore(start);
        if (k == m_starts.size() || m_starts[k] != start)
            return false;
        m_awaited = k;
        m_readyCondition.wait(lock, [&] { return m_ready[k] != 0; });
        done = std::move(m_done[k]);
        m_at = k + 1;
    }
    m_room.notify_one();
    if (!done)
        return false;
    read = std::move(done->read);
    in.TakeUp(std::move(done->place));
    return true;
}

} // namespace ase_parse
