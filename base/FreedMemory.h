#pragma once

#include <functional>

// Runs release (which frees a big structure) so that the allocator gives the
// freed memory back to the system, from every thread's arena, rather than
// keeping it for later: what is built next then does not add to the peak.
// Where the allocator has no such control, release just runs.
void ReleaseAndGiveBack(const std::function<void()>& release);

// Gives back what the allocator already holds free, in every arena.
void GiveBackFreedMemory();
