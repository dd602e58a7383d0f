#include "base/FreedMemory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

void GiveBackFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void ReleaseAndGiveBack(const std::function<void()>& release)
{
#ifdef __GLIBC__
    // A thread's arena keeps the free space at its top up to the trim
    // threshold, which big frees raise to 64 MB; malloc_trim does not reach
    // it. A low threshold while releasing lets each free shrink its arena.
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    release();
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    malloc_trim(0);
#else
    release();
#endif
}
