#include "cvxMemory.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CVX_SANITIZED_ALLOCATOR
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define CVX_SANITIZED_ALLOCATOR
#endif
#endif

#if defined(__GLIBC__) && !defined(CVX_SANITIZED_ALLOCATOR)
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
}
#endif

namespace cvxMemory {

namespace {

// The allocator's own malloc, which never draws on the reserve.
void* rawMalloc(size_t bytes)
{
#if defined(__GLIBC__) && !defined(CVX_SANITIZED_ALLOCATOR)
    return __libc_malloc(bytes);
#else
    return std::malloc(bytes);
#endif
}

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

// One slice given back for an allocation that failed, the shortage marked; false when none is held.
bool drawASlice()
{
    const std::lock_guard lock(gMutex);
    if (!unmapASlice())
        return false;
    ++gMissing;
    return true;
}

// For malloc: half the reserve at most, for requests a slice can meet. Most code behind malloc
// looks at a failure (Qt's strings and byte arrays throw from QtCore, the database libraries answer
// "out of memory"); a reader filling a block of rows would otherwise spend the whole reserve there,
// and leave none for operator new, whose failures inside Qt's noexcept code end the program. A
// larger request failing is no sign of a shortage (a size tried to see whether it can be had).
bool drawASliceFor(size_t size)
{
    if (size > kSlice)
        return false;
    const std::lock_guard lock(gMutex);
    const auto gone = size_t(std::count(gSlices.begin(), gSlices.end(), nullptr));
    if (gone >= kSlices / 2 || !unmapASlice())
        return false;
    ++gMissing;
    return true;
}

// operator new calls this when the allocator has nothing, then tries again.
void giveASlice()
{
    if (!drawASlice())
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

bool RoomFor(size_t bytes)
{
    void* room = rawMalloc(bytes);
    std::free(room);
    return room != nullptr;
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

// Qt's containers and strings allocate with malloc, and Qt 6.4 doesn't look at every failure there
// (a list made from an initialiser list writes through the null pointer): a malloc that fails draws
// on the reserve as operator new does, within drawASliceFor's bounds. The allocator stays glibc's, so its free() takes
// them all. A sanitizer's own allocator is left alone.
#if defined(__GLIBC__) && !defined(CVX_SANITIZED_ALLOCATOR)
extern "C" {
void* malloc(size_t size)
{
    void* p = nullptr;
    while ((p = __libc_malloc(size)) == nullptr && cvxMemory::drawASliceFor(size)) {
    }
    return p;
}

void* calloc(size_t count, size_t size)
{
    void* p = nullptr;
    while ((p = __libc_calloc(count, size)) == nullptr && count != 0 && size <= SIZE_MAX / count &&
           cvxMemory::drawASliceFor(count * size)) {
    }
    return p;
}

void* realloc(void* old, size_t size)
{
    void* p = nullptr;
    // realloc(p, 0) frees p and may answer null: nothing failed.
    while ((p = __libc_realloc(old, size)) == nullptr && size != 0 && cvxMemory::drawASliceFor(size)) {
    }
    return p;
}
}
#endif
