#include "cvxThreads.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

namespace cvxThreads {

namespace {

constexpr size_t kMostPictureBytes = size_t(256) << 20;

// A small file of /proc or of a cgroup, whole, into text; false where it can't be read.
bool readSmall(const char* file, std::string& text)
{
    text.clear();
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char block[4096];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got > 0) {
            text.append(block, size_t(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        ::close(fd);
        return got == 0;
    }
}

// A number of kB from a line of a file of /proc ("MemAvailable:  123 kB"), in bytes; 0 when none.
size_t procBytes(const char* file, const char* key)
{
    std::string text;
    if (!readSmall(file, text))
        return 0;
    const std::string_view all(text);
    const std::string_view wanted(key);
    for (size_t at = 0; at < all.size();) {
        const size_t end = std::min(all.find('\n', at), all.size());
        if (all.substr(at, wanted.size()) == wanted)
            return size_t(std::strtoull(text.c_str() + at + wanted.size(), nullptr, 10)) << 10;
        at = end + 1;
    }
    return 0;
}

// The number a file of a cgroup holds ("157286400"); SIZE_MAX for none, "max", or v1's count of
// no limit (the most pages a counter holds, about 2^63 bytes).
size_t groupBytes(const std::string& file)
{
    std::string text;
    if (!readSmall(file.c_str(), text))
        return SIZE_MAX;
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str() || bytes >= (1ULL << 62))
        return SIZE_MAX;
    return size_t(bytes);
}

// What a group's memory.stat tells of the files it holds in the page cache, which the kernel takes
// back before it kills: v2's active_file and inactive_file, v1's total_ ones (its own and those of
// the groups below it, as its usage counts them).
size_t groupFileBytes(const std::string& folder, bool v2)
{
    std::string text;
    if (!readSmall((folder + "/memory.stat").c_str(), text))
        return 0;
    const std::string_view active = v2 ? "active_file " : "total_active_file ";
    const std::string_view inactive = v2 ? "inactive_file " : "total_inactive_file ";
    const std::string_view all(text);
    size_t bytes = 0;
    for (size_t at = 0; at < all.size();) {
        const size_t end = std::min(all.find('\n', at), all.size());
        const std::string_view line = all.substr(at, end - at);
        for (const std::string_view key : {active, inactive})
            if (line.substr(0, key.size()) == key)
                bytes += size_t(std::strtoull(text.c_str() + at + key.size(), nullptr, 10));
        at = end + 1;
    }
    return bytes;
}

// A cgroup hierarchy that holds memory limits, as mounted.
struct Mount
{
    bool v2 = false;
    std::string root;  // the hierarchy's folder mounted
    std::string point; // where
};

std::vector<Mount> readMounts(const std::string& mountinfo)
{
    std::vector<Mount> mounts;
    std::istringstream lines(mountinfo);
    for (std::string line; std::getline(lines, line);) {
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
    return mounts;
}

// The memory hierarchies mounted, read again only once the mount table has changed: the kernel
// marks an open mountinfo for that (POLLPRI). Reading and parsing it at each picture taken was
// most of what a take cost, hundreds of microseconds, for each poster of an import or export.
std::vector<Mount> mounts()
{
    static std::mutex mutex;
    static int watch = -1;
    static bool known = false;
    static std::vector<Mount> mounted;
    const std::lock_guard lock(mutex);
    if (watch < 0)
        watch = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    bool changed = !known || watch < 0;
    if (!changed) {
        pollfd event{watch, POLLPRI, 0};
        changed = ::poll(&event, 1, 0) != 0; // a change, or a file that can't tell
    }
    if (changed) {
        std::string text;
        known = readSmall("/proc/self/mountinfo", text);
        mounted = readMounts(text);
    }
    return mounted;
}

// What the memory limits of the process's cgroups leave, v2's (memory.max beside memory.current)
// and v1's (memory.limit_in_bytes beside memory.usage_in_bytes), of its own group and every group
// above it, the least of them; SIZE_MAX where none is set. Past a limit the kernel doesn't refuse
// an allocation: it kills the process. withFiles: the same with the files a group holds in the
// page cache counted as room.
struct GroupRoom
{
    size_t room = SIZE_MAX;
    size_t withFiles = SIZE_MAX;
};

GroupRoom groupRoom()
{
    const std::vector<Mount> mounted = mounts();
    GroupRoom room;
    std::string text;
    if (mounted.empty() || !readSmall("/proc/self/cgroup", text))
        return room;
    std::istringstream groups(text);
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
        for (const Mount& mount : mounted) {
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
                    const size_t heldBesideFiles = held - std::min(held, groupFileBytes(folder, v2));
                    room.room = std::min(room.room, held < limit ? limit - held : 0);
                    room.withFiles = std::min(room.withFiles, heldBesideFiles < limit ? limit - heldBesideFiles : 0);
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
// none is known. The most a picture alone may hold: what the cgroups leave, their files counted.
Budget::Limits room()
{
    size_t room = SIZE_MAX;
    if (const size_t available = procBytes("/proc/meminfo", "MemAvailable:"); available > 0)
        room = available;
    const GroupRoom groups = groupRoom();
    room = std::min(room, groups.room);
    rlimit cap{};
    if (::getrlimit(RLIMIT_AS, &cap) == 0 && cap.rlim_cur != RLIM_INFINITY) {
        // statm's first field is VmSize, in pages, with less for the kernel to write than status.
        std::string statm;
        const size_t mapped = readSmall("/proc/self/statm", statm)
                                  ? size_t(std::strtoull(statm.c_str(), nullptr, 10)) * size_t(::sysconf(_SC_PAGESIZE))
                                  : 0;
        room = std::min(room, size_t(cap.rlim_cur) > mapped ? size_t(cap.rlim_cur) - mapped : 0);
    }
    return {room, groups.withFiles};
}

} // namespace

Budget& pictures()
{
    static Budget budget([] {
        const Budget::Limits now = room();
        return Budget::Limits{std::min(kMostPictureBytes, now.limit / 4), now.most};
    });
    return budget;
}

} // namespace cvxThreads
