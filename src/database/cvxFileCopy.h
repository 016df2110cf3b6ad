#pragma once

#include "cvxError.h"

#include <QString>

#include <functional>

struct sqlite3;

// A database file's content copied through SQLite's online backup, never by its bytes: a read of
// SQLite's on the source sees every commit (those still in its WAL too) and none half-made, and the
// target is written through SQLite's own locks and journal, whole or not at all. No descriptor of
// ours is opened on a database file beside SQLite's connections, and none outlives them
// (docs/decisions/sqlite-file-locks.md). A file another program holds is waited for as a write
// waits (cvxBusyWait), with the run's Stop, and then refused in words.
namespace cvxFileCopy {

// Copies the database in source into a new file of the target name, which must not exist yet. The
// copy takes its name only once whole, with the source's permissions; its disk writes are started,
// not awaited. False when it could not be made, and then nothing is left under the name; error then
// says why.
[[nodiscard]] bool CopyToNewFile(const QString& source, const QString& target, cvxError* error = nullptr);

// Copies the database in source into empty, a new file of the caller's that nothing else has open,
// without waiting for the disk: the caller's placing of it does, or starts its writes.
[[nodiscard]] cvxError CopyIntoEmptyFile(const QString& source, const QString& empty);

// Copies a database's content, as it stands under the write lock its replacement holds, into a new
// file at the path it is given.
using CopyOut = std::function<cvxError(const QString& into)>;
// What keeps that content: the way to copy it, and whether it holds a row in any table (a new file
// holds none, and has nothing to lose).
using Keep = std::function<cvxError(const CopyOut& copyOut, bool holdsRows)>;

// Replaces the content of the database in target with the database in source, in one transaction
// on target. check is asked on the source's connection inside the transaction whose read the copy
// takes (its first statement begins that read), so that what it found is what is copied; a refusal
// it answers ends the copy before target is touched. keep is called next, once target's write lock
// is held and kept to the end of the copy, with the way to copy target's content as it then stands:
// a refusal it answers ends the copy with target as it was (unless target holds no row: nothing is
// lost), and when the copy fails after it, forget takes back what it made. False, with the reason
// in error, when target was left as it was; a failure once its lock was held says so in its words.
[[nodiscard]] bool CopyOver(const QString& source, const QString& target,
                            const std::function<cvxError(sqlite3*)>& check, const Keep& keep,
                            const std::function<void()>& forget, cvxError& error);

// Starts the disk writes of a whole file without waiting for them, as a copy above leaves them.
// False when the file could not be opened or its writes not started. For a file no connection has.
[[nodiscard]] bool StartWriting(const QString& path);

} // namespace cvxFileCopy
