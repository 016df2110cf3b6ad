#pragma once

#include <functional>

#include <sys/types.h>

// A wait on a lock that another process may hold: bounded, so that no wait of the program's depends
// on someone else letting go (docs/decisions/working-files.md). Past the bound the caller goes on or
// says what holds it.
namespace cvxLockWait {

// Longer than any hold of the program's own, even on cores kept busy.
inline constexpr int kBoundMs = 2000;

// Asks take again until it answers 0, or an errno that is no "held" (EWOULDBLOCK, EAGAIN, EACCES,
// EINTR), for at most boundMs; its last answer: still "held" at the bound. take never waits itself.
[[nodiscard]] int Within(const std::function<int()>& take, int boundMs = kBoundMs);

// One of flock's operations (LOCK_SH, LOCK_EX) on descripteur, within the bound: 0 or its errno.
[[nodiscard]] int Flock(int descripteur, int operation, int boundMs = kBoundMs);

// A lock of the open file description (F_OFD_SETLK: F_RDLCK, F_WRLCK or F_UNLCK) on length bytes
// from start, within the bound (none for boundMs 0): 0 or its errno.
[[nodiscard]] int Ofd(int descripteur, short type, off_t start, off_t length, int boundMs = kBoundMs);

// Whether the errno is a lock's "held by another".
[[nodiscard]] bool Held(int numero);

} // namespace cvxLockWait
