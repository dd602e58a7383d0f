// Told which stretches of a text its reader has passed, so that a text mapped
// from a file can give their memory back. The bytes must stay readable: a
// reader that goes back only costs the time to bring them in again.
#pragma once

#include <cstddef>

class TextPager {
public:
    // Bytes [from, to) of the text are not needed soon. Called from several
    // threads at once while the keyword index is built and while the
    // objects are read.
    virtual void Passed(std::size_t from, std::size_t to) = 0;

protected:
    ~TextPager() = default;
};
