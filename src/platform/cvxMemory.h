#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace cvxMemory {

// Hands the pages freed inside the allocator's arenas back to the system. The list's fill and sort
// run on several threads, each with an arena of its own, and their freed buffers otherwise stay
// resident for as long as the program runs.
inline void ReleaseFreed()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace cvxMemory
