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
#include <sys/resource.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CVX_SANITIZED_ALLOCATOR
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer) ||          \
    __has_feature(leak_sanitizer)
#define CVX_SANITIZED_ALLOCATOR
#endif
#endif

// malloc, calloc and realloc are served by the reserve where they can be put in front of the
// allocator of the process: on glibc, in position-independent code (taking free()'s address gives
// the allocator's own), without a sanitizer of clang's, whose runtime is linked into the program
// beside them.
#if defined(__GLIBC__) && defined(__PIC__) && !defined(CVX_SANITIZED_ALLOCATOR)
#define CVX_SERVED_MALLOC
#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
}
#endif

namespace cvxMemory {

namespace {

#if defined(CVX_SERVED_MALLOC)
// glibc's first version of its allocator's names, under which its checker (libc_malloc_debug)
// gives them: a program's calls reach them, dlsym without a version doesn't.
#if defined(__x86_64__)
constexpr const char* kFirstVersion = "GLIBC_2.2.5";
#elif defined(__aarch64__)
constexpr const char* kFirstVersion = "GLIBC_2.17";
#else
constexpr const char* kFirstVersion = "GLIBC_2.0";
#endif

const void* objectOf(const void* address)
{
    Dl_info info{};
    return address != nullptr && ::dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

// The allocator's own entry points, the next in the lookup order after ours: a preloaded
// allocator's, a checker's, a sanitizer's runtime's, or glibc's. Taken from the object whose
// free() the program calls, so that its free and the rest of its family take all they give.
// Looked up at the first call; glibc's dlsym and dladdr take no memory when they find the name. A
// program linked statically, started without a dynamic linker, has only glibc's, under its own
// names (its calloc is weak there, and ours takes its place).
template <typename Function> Function next(std::atomic<Function>& slot, const char* name, Function glibcs)
{
    Function f = slot.load(std::memory_order_acquire);
    if (f != nullptr)
        return f;
    if (::getauxval(AT_BASE) == 0) {
        f = glibcs;
    } else {
        void (*const release)(void*) = &::free;
        const void* allocator = objectOf(reinterpret_cast<const void*>(release));
        f = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
        if (objectOf(reinterpret_cast<const void*>(f)) != allocator)
            f = reinterpret_cast<Function>(::dlvsym(RTLD_NEXT, name, kFirstVersion));
        if (f == nullptr || objectOf(reinterpret_cast<const void*>(f)) != allocator) {
            static constexpr char kNone[] = "The allocator whose free() the program calls has no malloc of its own\n";
            (void)!::write(STDERR_FILENO, kNone, sizeof kNone - 1);
            std::abort();
        }
    }
    slot.store(f, std::memory_order_release);
    return f;
}

std::atomic<void* (*)(size_t)> gMalloc{nullptr};
std::atomic<void* (*)(size_t, size_t)> gCalloc{nullptr};
std::atomic<void* (*)(void*, size_t)> gRealloc{nullptr};
#endif

// The allocator's own malloc, which never draws on the reserve.
void* rawMalloc(size_t bytes)
{
#if defined(CVX_SERVED_MALLOC)
    return next(gMalloc, "malloc", &__libc_malloc)(bytes);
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

#if defined(CVX_SERVED_MALLOC)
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
#endif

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
#if defined(__GLIBC__)
    // Under a cap on the address space the threads of a run share the allocator's first arena: each
    // arena glibc makes for a thread reserves 64 MB of it (128 while it is made), so that a pool of
    // eight took the room the budget of pictures had read as free, and a poster's decode failed
    // with more room where it went with less (the arenas then could not be made).
    rlimit cap{};
    if (::getrlimit(RLIMIT_AS, &cap) == 0 && cap.rlim_cur != RLIM_INFINITY)
        (void)mallopt(M_ARENA_MAX, 1);
#endif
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
// on the reserve as operator new does, within drawASliceFor's bounds. These only stand in front of
// the allocator and hand each call to it; all the rest of its family stays its own. Weak: in a
// static link the C library's own take their place, and the reserve serves operator new alone.
#if defined(CVX_SERVED_MALLOC)
extern "C" {
__attribute__((weak)) void* malloc(size_t size)
{
    const auto allocate = cvxMemory::next(cvxMemory::gMalloc, "malloc", &__libc_malloc);
    void* p = nullptr;
    while ((p = allocate(size)) == nullptr && size != 0 && cvxMemory::drawASliceFor(size)) {
    }
    return p;
}

__attribute__((weak)) void* calloc(size_t count, size_t size)
{
    const auto allocate = cvxMemory::next(cvxMemory::gCalloc, "calloc", &__libc_calloc);
    void* p = nullptr;
    while ((p = allocate(count, size)) == nullptr && count != 0 && size != 0 && size <= SIZE_MAX / count &&
           cvxMemory::drawASliceFor(count * size)) {
    }
    return p;
}

__attribute__((weak)) void* realloc(void* old, size_t size)
{
    const auto reallocate = cvxMemory::next(cvxMemory::gRealloc, "realloc", &__libc_realloc);
    void* p = nullptr;
    // realloc(p, 0) frees p and may answer null: nothing failed.
    while ((p = reallocate(old, size)) == nullptr && size != 0 && cvxMemory::drawASliceFor(size)) {
    }
    return p;
}
}
#endif
