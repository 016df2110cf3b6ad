#include "cvxMemory.h"

#include "cvxChildProcess.h"

#include <QHash>
#include <QList>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The exit status of body() run in a child process under an address-space cap of room bytes more
// than it holds; 100 + the signal that ended it.
int underACap(rlim_t room, int (*body)())
{
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit cap{rlim_t(cvxTest::mappedBytes()) + room, RLIM_INFINITY};
        ::_exit(::setrlimit(RLIMIT_AS, &cap) == 0 ? body() : 10);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFSIGNALED(status) ? 100 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Maps blocks of address space, not through the allocator, until there is none: the reserve is
// left whole.
void* mapped(size_t bytes)
{
    void* p = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void fillAddressSpace()
{
    // The stack's pages are had first: growing it later would need room too.
    volatile char stack[1 << 20];
    for (size_t i = 0; i < sizeof stack; i += 4096)
        stack[i] = 1;
    for (size_t block = size_t(64) << 20; block >= 4096; block /= 2)
        while (mapped(block) != nullptr) {
        }
}

} // namespace

// Records whose every allocation is a QHash insert, noexcept in Qt 6.4: memory running out there
// ends the program unless the reserve serves it, and the work then stops between two records.
TEST(Memory, AnAllocationThatFailsUnderTheReserveIsServedAndTheWorkStopsAtItsNextCheck)
{
    const int status = underACap(rlim_t(64) << 20, [] {
        cvxMemory::HoldReserve();
        QHash<int, QHash<int, int>> records;
        try {
            for (int i = 0;; ++i) {
                cvxMemory::ThrowIfShort();
                records[i][i] = i;
            }
        } catch (const std::bad_alloc&) {
            return cvxMemory::Short() && !records.isEmpty() ? 0 : 11;
        }
    });
    // 11: the work stopped without the reserve drawn on; 106: the program was ended (SIGABRT).
    EXPECT_EQ(status, 0);
}

// A work that can't have the whole reserve doesn't start; once memory is back, it does.
TEST(Memory, TheReserveIsHeldWholeOrTheWorkIsToldMemoryIsShort)
{
    const int status = underACap(rlim_t(4) << 20, [] {
        try {
            cvxMemory::HoldReserve();
            return 11;
        } catch (const std::bad_alloc&) {
        }
        if (!cvxMemory::Short())
            return 12;
        const rlimit lifted{RLIM_INFINITY, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &lifted) != 0)
            return 10;
        cvxMemory::HoldReserve();
        return cvxMemory::Short() ? 13 : 0;
    });
    // 11: held under the cap; 12: not told short; 13: still short with room again.
    EXPECT_EQ(status, 0);
}

// A call into a library that can't take a failed allocation gets room for it with the address
// space full: one slice of the reserve, taken back after the call when what the call took was let
// go, and the shortage marked when it was kept.
TEST(Memory, ARoomLendsASliceForItsCallAndTakesItBack)
{
    const int status = underACap(rlim_t(64) << 20, [] {
        cvxMemory::HoldReserve();
        constexpr size_t kCall = 512 << 10;
        fillAddressSpace();
        if (void* p = mapped(kCall)) {
            ::munmap(p, kCall);
            return 11;
        }
        for (const bool kept : {false, true}) {
            void* taken = nullptr;
            {
                const cvxMemory::Room room;
                taken = std::malloc(kCall);
                if (taken == nullptr)
                    return 12;
                if (!kept)
                    std::free(taken);
            }
            if (cvxMemory::Short() != kept)
                return kept ? 13 : 14;
        }
        return 0;
    });
    // 11: the address space was not full; 12: no room in the call; 13: a slice that could not be
    // had again not told; 14: the reserve not whole again after a call that let its room go.
    EXPECT_EQ(status, 0);
}

// Qt's lists and strings take their room with malloc, and Qt 6.4 doesn't look at every failure there:
// a list made from an initialiser list writes through the null pointer. With the address space
// full, each of these allocations draws on the reserve, as operator new does, and the shortage is
// marked; a size larger than a slice fails and leaves it whole; malloc after malloc spends half of
// it at most, and operator new has the rest.
TEST(Memory, AMallocThatFailsDrawsOnTheReserveAsOperatorNewDoes)
{
    using Body = int (*)();
    const std::vector<std::pair<const char*, Body>> cases = {
        {"a list made from an initialiser list",
         [] {
             cvxMemory::HoldReserve();
             using Block = std::array<char, 320 << 10>; // past the allocators' thresholds for a mapping of its own
             static const Block block{};
             fillAddressSpace();
             const QList<Block> list = {block};
             return list.size() == 1 && cvxMemory::Short() ? 0 : 11;
         }},
        {"malloc",
         [] {
             cvxMemory::HoldReserve();
             fillAddressSpace();
             void* p = std::malloc(256 << 10);
             return p != nullptr && cvxMemory::Short() ? 0 : 11;
         }},
        {"calloc",
         [] {
             cvxMemory::HoldReserve();
             fillAddressSpace();
             auto* p = static_cast<char*>(std::calloc(256, 1024));
             return p != nullptr && p[1000] == 0 && cvxMemory::Short() ? 0 : 11;
         }},
        {"realloc",
         [] {
             cvxMemory::HoldReserve();
             void* p = std::malloc(16);
             fillAddressSpace();
             p = std::realloc(p, 256 << 10);
             return p != nullptr && cvxMemory::Short() ? 0 : 11;
         }},
        {"more than a slice",
         [] {
             cvxMemory::HoldReserve();
             fillAddressSpace();
             void* p = std::malloc(size_t(4) << 20);
             return p == nullptr && !cvxMemory::Short() ? 0 : 11;
         }},
        // A reader that looks at its failures, filling a block of rows, leaves operator new room.
        {"malloc after malloc",
         [] {
             cvxMemory::HoldReserve();
             fillAddressSpace();
             size_t served = 0;
             while (std::malloc(64 << 10) != nullptr)
                 served += 64 << 10;
             try {
                 for (int i = 0; i < 64; ++i)
                     (void)new char[64 << 10];
             } catch (const std::bad_alloc&) {
                 return 12;
             }
             return served > 0 && cvxMemory::Short() ? 0 : 11;
         }},
    };
    for (const auto& [what, body] : cases) {
        // 11: not served, or the shortage not marked; 12: nothing left for operator new; 111: SIGSEGV.
        EXPECT_EQ(underACap(rlim_t(64) << 20, body), 0) << what;
    }
}
