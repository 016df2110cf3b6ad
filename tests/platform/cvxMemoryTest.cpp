#include "cvxMemory.h"

#include "cvxChildProcess.h"

#include <QHash>

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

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
        std::vector<void*> filled;
        while (void* p = std::malloc(64 << 10))
            filled.push_back(p);
        constexpr size_t kCall = 512 << 10;
        if (void* p = std::malloc(kCall)) {
            std::free(p);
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
