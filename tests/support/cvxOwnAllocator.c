// An allocator of its own for a test to preload (LD_PRELOAD), with headers of its own: blocks of
// powers of two carved from mappings of 1 MB, a mapping of its own for a larger one. Its free(),
// realloc() and malloc_usable_size() take only what it gave: any other pointer ends the process,
// told so, as it would corrupt an allocator of this kind.
#define _GNU_SOURCE
#include <errno.h>
#include <pthread.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

enum
{
    kSmallest = 6, // 64 bytes, the header's 32 with them
    kLargest = 18, // 256 kB: past it, a mapping of its own
    kChunk = 1 << 20,
    kBig = 100,     // a block mapped alone
    kAligned = 101, // the aligned part of a larger block
};

typedef struct Header
{
    uint64_t mark; // kMark ^ the header's address: no block of another allocator holds it
    uint32_t kind; // the block's power of two, kBig or kAligned
    uint32_t unused;
    size_t size; // the bytes the caller may use
    void* base;  // for kAligned: the block it is part of; for a free block: the next free one
} Header;

static const uint64_t kMark = 0x6376784f776e4131ULL;

static pthread_mutex_t gLock = PTHREAD_MUTEX_INITIALIZER;
static Header* gFree[kLargest + 1];
static char* gChunk;
static size_t gLeft;

static void mark(Header* h, uint32_t kind, size_t size, void* base)
{
    h->mark = kMark ^ (uint64_t)(uintptr_t)h;
    h->kind = kind;
    h->unused = 0;
    h->size = size;
    h->base = base;
}

static Header* headerOf(void* p)
{
    Header* h = (Header*)p - 1;
    if (h->mark != (kMark ^ (uint64_t)(uintptr_t)h)) {
        static const char kForeign[] = "own allocator: a pointer it did not give\n";
        (void)!write(STDERR_FILENO, kForeign, sizeof kForeign - 1);
        abort();
    }
    return h;
}

static void* mapped(size_t bytes)
{
    void* p = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? NULL : p;
}

// Its own calls go to these, never through the names another object may stand in front of.
static void* allocate(size_t size)
{
    if (size > ((size_t)1 << 40)) {
        errno = ENOMEM;
        return NULL;
    }
    const size_t whole = size + sizeof(Header);
    if (whole > ((size_t)1 << kLargest)) {
        const size_t page = (size_t)sysconf(_SC_PAGESIZE);
        const size_t length = (whole + page - 1) / page * page;
        Header* h = mapped(length);
        if (h == NULL) {
            errno = ENOMEM;
            return NULL;
        }
        mark(h, kBig, length - sizeof(Header), NULL);
        return h + 1;
    }
    uint32_t kind = kSmallest;
    while (((size_t)1 << kind) < whole)
        ++kind;
    const size_t block = (size_t)1 << kind;
    pthread_mutex_lock(&gLock);
    Header* h = gFree[kind];
    if (h != NULL) {
        gFree[kind] = h->base;
    } else {
        if (gLeft < block) {
            char* chunk = mapped(kChunk);
            if (chunk == NULL) {
                pthread_mutex_unlock(&gLock);
                errno = ENOMEM;
                return NULL;
            }
            gChunk = chunk;
            gLeft = kChunk;
        }
        h = (Header*)gChunk;
        gChunk += block;
        gLeft -= block;
    }
    pthread_mutex_unlock(&gLock);
    mark(h, kind, block - sizeof(Header), NULL);
    return h + 1;
}

static void release(void* p)
{
    if (p == NULL)
        return;
    Header* h = headerOf(p);
    h->mark = 0; // freed twice: foreign the second time
    if (h->kind == kAligned) {
        release(h->base);
    } else if (h->kind == kBig) {
        munmap(h, h->size + sizeof(Header));
    } else {
        pthread_mutex_lock(&gLock);
        h->base = gFree[h->kind];
        gFree[h->kind] = h;
        pthread_mutex_unlock(&gLock);
    }
}

static void* aligned(size_t alignment, size_t size)
{
    if (alignment <= 16)
        return allocate(size);
    if (alignment & (alignment - 1)) {
        errno = EINVAL;
        return NULL;
    }
    char* base = allocate(size + alignment + sizeof(Header));
    if (base == NULL)
        return NULL;
    const uintptr_t first = (uintptr_t)base + sizeof(Header);
    Header* h = (Header*)((first + alignment - 1) / alignment * alignment) - 1;
    mark(h, kAligned, size, base);
    return h + 1;
}

void* malloc(size_t size)
{
    return allocate(size);
}

void free(void* p)
{
    release(p);
}

void* calloc(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return NULL;
    }
    void* p = allocate(count * size);
    if (p != NULL)
        memset(p, 0, count * size);
    return p;
}

size_t malloc_usable_size(void* p)
{
    return p == NULL ? 0 : headerOf(p)->size;
}

static void* resized(void* p, size_t size)
{
    if (p == NULL)
        return allocate(size);
    const size_t had = headerOf(p)->size;
    if (size == 0) {
        release(p);
        return NULL;
    }
    if (size <= had)
        return p;
    void* grown = allocate(size);
    if (grown == NULL)
        return NULL;
    memcpy(grown, p, had);
    release(p);
    return grown;
}

void* realloc(void* p, size_t size)
{
    return resized(p, size);
}

void* reallocarray(void* p, size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return NULL;
    }
    return resized(p, count * size);
}

void* memalign(size_t alignment, size_t size)
{
    return aligned(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)))
        return EINVAL;
    void* p = aligned(alignment, size);
    if (p == NULL)
        return ENOMEM;
    *out = p;
    return 0;
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return aligned(alignment, size);
}

void* valloc(size_t size)
{
    return aligned((size_t)sysconf(_SC_PAGESIZE), size);
}

void* pvalloc(size_t size)
{
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    return aligned(page, (size + page - 1) / page * page);
}

// A child forked while another thread holds the lock would wait on it for good.
static void lockForFork(void)
{
    pthread_mutex_lock(&gLock);
}

static void unlockAfterFork(void)
{
    pthread_mutex_unlock(&gLock);
}

__attribute__((constructor)) static void start(void)
{
    pthread_atfork(lockForFork, unlockAfterFork, unlockAfterFork);
}
