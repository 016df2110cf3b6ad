/*
 * Polls locks with calls that don't block: Flock and Ofd turn theirs into 0 or an errno, and
 * Within repeats it, with growing pauses, while Held accepts the answer.
 */
#include "cvxLockWait.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>

namespace cvxLockWait {

bool Held(int numero)
{
    return numero == EWOULDBLOCK || numero == EAGAIN || numero == EACCES || numero == EINTR;
}

int Within(const std::function<int()>& take, int boundMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(boundMs);
    // A hold of the program's own lasts micro- to milliseconds: the first tries come soon after.
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        const int numero = take();
        if (numero == 0 || !Held(numero))
            return numero;
        const Clock::time_point now = Clock::now();
        if (now >= end)
            return numero;
        // Cut to the time left, so that a last try comes right at the bound.
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, end - now));
        // Doubles from 200 µs: 400, 800 and so on to 25.6 ms, then 50 ms from the ninth pause on.
        pause = std::min(pause * 2, std::chrono::microseconds(50'000));
    }
}

int Flock(int descripteur, int operation, int boundMs)
{
    return Within([&] { return ::flock(descripteur, operation | LOCK_NB) == 0 ? 0 : errno; }, boundMs);
}

int Ofd(int descripteur, short type, off_t start, off_t length, int boundMs)
{
    const auto essai = [&] {
        // Zeroed because F_OFD_SETLK wants l_pid at 0 and answers EINVAL otherwise.
        struct flock verrou = {};
        verrou.l_type = type;
        verrou.l_whence = SEEK_SET;
        verrou.l_start = start;
        verrou.l_len = length;
        return ::fcntl(descripteur, F_OFD_SETLK, &verrou) == 0 ? 0 : errno;
    };
    return boundMs > 0 ? Within(essai, boundMs) : essai();
}

} // namespace cvxLockWait
