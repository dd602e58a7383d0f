// How many threads read a scene's objects. The scene, every result, message
// and note are the same whatever the choice.
#pragma once

#include <cstddef>

struct ObjectThreads {
    // Fewer than two, a text shorter than minBytes, or a scene of one object:
    // the caller's thread alone.
    unsigned threads = 1;
    std::size_t minBytes = 0;
    // A worker takes objects in runs of at least this many bytes of text (or
    // the rest), so that small objects cost one hand-over a run.
    std::size_t runBytes = std::size_t{1} << 20;

    // Up to eight of the usable cores, for texts of 8 MB and more.
    static ObjectThreads ForThisMachine();
};
