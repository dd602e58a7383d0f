// The scene's objects read ahead on worker threads, one from each
// *GEOMOBJECT, and handed over in text order. Each object is read as the
// caller's reader would read it from the same place, so the caller takes an
// object read ahead only where its own reading reaches that place, and reads
// any other itself.
#pragma once

#include "ase/ASE.h"
#include "ase/ObjectThreads.h"
#include "ase/ParseSupport.h"
#include "ase/TokenReader.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ase_parse {

// One object read from the reader's position, just behind its *GEOMOBJECT.
struct ObjectRead {
    ASE::GEOMOBJECT object;
    bool read = false; // ParseGeomObject's answer
    LenientNotes notes;
};

// lenient: null for a faithful read; else the pass's notes, whose
// readFaceLabels the object's notes take.
ObjectRead ReadObject(TokenReader& in, const LenientNotes* lenient);

class ObjectsAhead {
public:
    // Workers for the objects behind the reader's position, or null where one
    // thread reads them (threads says so, or no thread could be started).
    static std::unique_ptr<ObjectsAhead> Start(TokenReader& in, const TokenReader::Keyword& geom,
                                               const ObjectThreads& threads, const LenientNotes* lenient);

    ObjectsAhead(std::vector<std::size_t> starts, std::size_t runBytes, const LenientNotes* lenient);
    ~ObjectsAhead();
    ObjectsAhead(const ObjectsAhead&) = delete;
    ObjectsAhead& operator=(const ObjectsAhead&) = delete;

    // The object read from in's position, waiting for its worker; in then
    // stands as if it had read it. False, in untouched, when no object was
    // read from there: in reads it. Positions asked for must ascend.
    bool Take(TokenReader& in, ObjectRead& read);

private:
    struct Done {
        ObjectRead read;
        TokenReader::Place place;
        bool ok = false; // false: the caller reads this one itself
    };
    // A run's objects in one block, so that the caller frees no block per
    // object in a worker's heap while the worker allocates in it.
    using RunDone = std::vector<Done>;

    std::size_t Hire(TokenReader& in, unsigned threads);
    void Work(TokenReader& reader);
    RunDone ReadRun(TokenReader& reader, std::size_t run) const;
    void Read(TokenReader& reader, std::size_t k, Done& done) const;
    std::size_t RunOf(std::size_t k) const;
    std::size_t PassBefore(std::size_t start);

    // Run r is starts [m_runs[r], m_runs[r + 1]).
    const std::vector<std::size_t> m_starts; // ascending
    const std::vector<std::size_t> m_runs;
    const bool m_lenient;
    LenientNotes m_pass;
    std::vector<RunDone> m_done;    // per run; empty once the caller passed it
    std::vector<char> m_ready;      // per run: its worker has finished
    std::size_t m_window = 0;       // runs a worker may be ahead of the caller
    std::size_t m_reserveBytes = 0; // heap each worker makes room for before reading
    std::mutex m_mutex;
    std::condition_variable m_readyCondition;
    std::condition_variable m_room;
    std::size_t m_next = 0;                               // the run the next worker takes
    std::size_t m_at = 0;                                 // the caller has no use for any start before it
    std::size_t m_awaited = static_cast<std::size_t>(-1); // the run the caller waits for
    bool m_stop = false;
    std::vector<std::unique_ptr<TokenReader>> m_readers; // one per worker
    std::vector<std::thread> m_workers;
};

} // namespace ase_parse
