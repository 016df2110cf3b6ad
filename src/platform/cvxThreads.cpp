#include "cvxThreads.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// The number a file of a cgroup holds ("157286400"); SIZE_MAX for none, "max", or v1's count of
// no limit (the most pages a counter holds, about 2^63 bytes).
size_t groupBytes(const std::string& file)
{
    std::ifstream in(file);
    unsigned long long bytes = 0;
    if (!(in >> bytes) || bytes >= (1ULL << 62))
        return SIZE_MAX;
    return size_t(bytes);
}

// What a group's memory.stat tells of the files it holds in the page cache, which the kernel takes
// back before it kills: v2's active_file and inactive_file, v1's total_ ones (its own and those of
// the groups below it, as its usage counts them).
size_t groupFileBytes(const std::string& folder, bool v2)
{
    std::ifstream in(folder + "/memory.stat");
    size_t bytes = 0;
    for (std::string key; in >> key;) {
        unsigned long long value = 0;
        if (!(in >> value))
            break;
        if (key == (v2 ? "active_file" : "total_active_file") || key == (v2 ? "inactive_file" : "total_inactive_file"))
            bytes += size_t(value);
    }
    return bytes;
}

// What the memory limits of the process's cgroups leave, v2's (memory.max beside memory.current)
// and v1's (memory.limit_in_bytes beside memory.usage_in_bytes), of its own group and every group
// above it, the least of them; SIZE_MAX where none is set. Past a limit the kernel doesn't refuse
// an allocation: it kills the process. withFiles: the files a group holds in the page cache are
// counted as room.
size_t groupRoom(bool withFiles)
{
    struct Mount
    {
        bool v2 = false;
        std::string root;  // the hierarchy's folder mounted
        std::string point; // where
    };
    std::vector<Mount> mounts;
    std::ifstream mountinfo("/proc/self/mountinfo");
    for (std::string line; std::getline(mountinfo, line);) {
        // "36 25 0:31 / /sys/fs/cgroup/memory rw,relatime shared:14 - cgroup cgroup rw,memory"
        const size_t dash = line.find(" - ");
        if (dash == std::string::npos)
            continue;
        std::istringstream before(line.substr(0, dash));
        std::istringstream after(line.substr(dash + 3));
        std::string id, parent, device, root, point, type, source, options;
        if (!(before >> id >> parent >> device >> root >> point) || !(after >> type >> source))
            continue;
        after >> options;
        const bool memory = (',' + options + ',').find(",memory,") != std::string::npos;
        if (type == "cgroup2" || (type == "cgroup" && memory))
            mounts.push_back({type == "cgroup2", root, point});
    }
    size_t room = SIZE_MAX;
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        // "0::/user.slice" for v2, "4:memory:/docker/abc" for v1's memory.
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        const bool v2 = line.compare(0, first, "0") == 0 && controllers.empty();
        if (!v2 && (',' + controllers + ',').find(",memory,") == std::string::npos)
            continue;
        for (const Mount& mount : mounts) {
            if (mount.v2 != v2)
                continue;
            const std::string& root = mount.root;
            const bool under = root == "/" || path == root || path.compare(0, root.size() + 1, root + '/') == 0;
            if (!under)
                continue;
            std::string folder = mount.point + (root == "/" ? path : path.substr(root.size()));
            while (folder.size() > 1 && folder.back() == '/')
                folder.pop_back();
            // From the process's group up to the mount's, each limit with what its group holds.
            for (;;) {
                const size_t limit = groupBytes(folder + (v2 ? "/memory.max" : "/memory.limit_in_bytes"));
                if (limit != SIZE_MAX) {
                    size_t held = groupBytes(folder + (v2 ? "/memory.current" : "/memory.usage_in_bytes"));
                    if (held == SIZE_MAX)
                        held = 0;
                    if (withFiles)
                        held -= std::min(held, groupFileBytes(folder, v2));
                    room = std::min(room, held < limit ? limit - held : 0);
                }
                if (folder.size() <= mount.point.size())
                    break;
                folder.erase(folder.rfind('/'));
            }
        }
    }
    return room;
}

// What the process may still spend: the memory the system has available, what the memory limits
// of its cgroups leave and, under a cap on the address space, what the cap leaves; SIZE_MAX where
// none is known.
size_t room()
{
    size_t room = SIZE_MAX;
    if (const size_t available = procBytes("/proc/meminfo", "MemAvailable:"); available > 0)
        room = available;
    room = std::min(room, groupRoom(false));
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
    static Budget budget([] { return std::min(kMostPictureBytes, room() / 4); }, [] { return groupRoom(true); });
    return budget;
}

} // namespace cvxThreads
