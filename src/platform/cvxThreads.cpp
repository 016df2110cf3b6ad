#include "cvxThreads.h"

#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

namespace cvxThreads {

namespace {

constexpr size_t kMostPictureBytes = size_t(256) << 20;

// A number of kB from a line of a file of /proc ("MemAvailable:  123 kB"), in bytes; 0 when none.
size_t procBytes(const char* file, const char* key)
{
    std::FILE* f = std::fopen(file, "re");
    if (f == nullptr)
        return 0;
    char line[256];
    size_t bytes = 0;
    const size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::strncmp(line, key, length) == 0) {
            unsigned long long kb = 0;
            if (std::sscanf(line + length, "%llu", &kb) == 1)
                bytes = size_t(kb) << 10;
            break;
        }
    std::fclose(f);
    return bytes;
}

// What the process may still spend: the memory the system has available and, under a cap on the
// address space, what the cap leaves; SIZE_MAX where neither is known.
size_t room()
{
    size_t room = SIZE_MAX;
    if (const size_t available = procBytes("/proc/meminfo", "MemAvailable:"); available > 0)
        room = available;
    rlimit cap{};
    if (::getrlimit(RLIMIT_AS, &cap) == 0 && cap.rlim_cur != RLIM_INFINITY) {
        const size_t mapped = procBytes("/proc/self/status", "VmSize:");
        room = std::min(room, size_t(cap.rlim_cur) > mapped ? size_t(cap.rlim_cur) - mapped : 0);
    }
    return room;
}

} // namespace

Budget& pictures()
{
    static Budget budget([] { return std::min(kMostPictureBytes, room() / 4); });
    return budget;
}

} // namespace cvxThreads
