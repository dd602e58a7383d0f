// How many threads read a scene's objects. The scene, every result, message
// and note are the same whatever the choice.
#pragma once

#include <cstddef>

struct ObjectThreads {
    // Fewer than two, a text shorter than minBytes, or a scene of one object:
    // the caller's thread alone.
    unsigned threads = 1;
    std::size_t minBytes = 0;

    // The usable cores, a few at most, for texts of several megabytes.
    static ObjectThreads ForThisMachine();
};
