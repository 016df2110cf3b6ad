#include "cvxMemory.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>

#include <sys/mman.h>

namespace cvxMemory {

namespace {

// Slices rather than one block: each failure takes only what it needs, the rest still covers the
// other threads until they reach a point where they stop.
constexpr size_t kSlice = size_t(1) << 20;
constexpr size_t kSlices = 16;

std::mutex gMutex;
std::array<void*, kSlices> gSlices{}; // guarded by gMutex; null for a slice given away
std::atomic<size_t> gMissing{0};      // the slices given away, or that could not be had

// Address space only: never touched, the slices cost no memory, and a cap on the address space
// counts them, so that giving one back makes room for the allocation that failed.
void* mapSlice()
{
    void* p = ::mmap(nullptr, kSlice, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// Unmaps one slice held; false when none is. With gMutex held.
bool unmapASlice()
{
    for (void*& slice : gSlices) {
        if (slice == nullptr)
            continue;
        ::munmap(slice, kSlice);
        slice = nullptr;
        return true;
    }
    return false;
}

// operator new calls this when the allocator has nothing, then tries again.
void giveASlice()
{
    {
        const std::lock_guard lock(gMutex);
        if (unmapASlice()) {
            ++gMissing;
            return;
        }
    }
    throw std::bad_alloc();
}

std::mutex gRoomMutex; // one Room at a time
bool gLent = false;    // guarded by gMutex: a slice is handed back to a Room

} // namespace

void HoldReserve()
{
    {
        const std::lock_guard lock(gMutex);
        size_t missing = 0;
        for (void*& slice : gSlices) {
            if (slice == nullptr)
                slice = mapSlice();
            missing += slice == nullptr ? 1 : 0;
        }
        gMissing = missing;
        std::set_new_handler(&giveASlice);
    }
    ThrowIfShort();
}

bool Short()
{
    return gMissing.load(std::memory_order_relaxed) != 0;
}

void ThrowIfShort()
{
    if (Short())
        throw std::bad_alloc();
}

Room::Room()
{
    gRoomMutex.lock();
    const std::lock_guard lock(gMutex);
    gLent = unmapASlice();
}

Room::~Room()
{
    {
        const std::lock_guard lock(gMutex);
        if (gLent) {
            gLent = false;
            void* again = mapSlice();
            const auto free = std::find(gSlices.begin(), gSlices.end(), nullptr);
            if (again == nullptr)
                ++gMissing;
            else if (free != gSlices.end())
                *free = again;
            else
                ::munmap(again, kSlice);
        }
    }
    gRoomMutex.unlock();
}

} // namespace cvxMemory
