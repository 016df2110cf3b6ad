#pragma once

#include <cstddef>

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

// Room held aside for a work that may run out of memory part-way: docs/decisions/memory.md. Qt
// can't take an allocation that fails anywhere: a QHash insert is noexcept in Qt 6.4 (the
// failure ends the program), and QtGui, built without unwinding, keeps its locks when a failure
// passes through it. While the reserve is held, an operator new that fails is given a slice of
// it and succeeds, and the shortage is marked; the work looks at the mark where it can stop.
//
// Holds the whole reserve again, clearing the mark; std::bad_alloc when the room for it can't be
// had, memory being short already.
void HoldReserve();
// True when an allocation has drawn on the reserve since it was last held whole.
[[nodiscard]] bool Short();
// std::bad_alloc when Short(): for the points where a work can stop, in code of our own.
void ThrowIfShort();

// Whether that many bytes can be had from the allocator without drawing on the reserve: after a
// failure inside a library whose allocations are its own, tells a shortage from a refusal.
[[nodiscard]] bool RoomFor(size_t bytes);

// Room for a call into QtGui that can't take a failed allocation (a plugin lookup, under a lock
// it would keep): one slice of the reserve handed back for the call, taken again after it. One
// such call at a time; the shortage is marked when the slice can't be had again. Nothing is
// handed back without a reserve held.
class Room
{
public:
    Room();
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;
};

} // namespace cvxMemory
