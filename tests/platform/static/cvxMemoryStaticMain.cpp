// The reserve in a program linked statically, where the C library's malloc takes the place of the
// module's: the program links, starts, and its allocations that fail under a cap on its address
// space are served by the reserve, the shortage marked. Exit status 0, or the step that failed.
#include "cvxMemory.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

int main()
{
    // The address space mapped now: statm's first field, in pages.
    unsigned long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%lu", &pages) != 1)
        return 10;
    std::fclose(statm);
    const rlim_t cap = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
    const rlimit limit{cap, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        return 10;
    cvxMemory::HoldReserve();
    void* block = std::calloc(1000, 100);
    if (block == nullptr)
        return 11;
    std::free(block);
    std::vector<std::unique_ptr<char[]>> taken;
    taken.reserve(100000);
    try {
        for (;;) {
            cvxMemory::ThrowIfShort();
            taken.emplace_back(new char[64 << 10]);
        }
    } catch (const std::bad_alloc&) {
    }
    // 12: the work stopped without the reserve drawn on.
    return cvxMemory::Short() && !taken.empty() ? 0 : 12;
}
