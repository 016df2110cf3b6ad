#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A SQLite file's bytes, read without letting go of SQLite's locks. Those locks are POSIX record
// locks, the process's on the file: closing any descriptor of it, ours too, drops every lock any
// connection of the process holds there, and another program then checkpoints and deletes a WAL
// still in use, or writes under a reader. So nothing of ours opens and closes a database file that
// a connection may have open (docs/decisions/sqlite-file-locks.md): it takes the process's
// descriptor of the file, which stays open, as SQLite's unix VFS keeps its own.
namespace cvxSQLiteFile {

// The process's descriptor of the regular file at path, opened once for each file and never
// closed: for pread, pwrite, sendfile from an offset of the caller's, and open file description
// locks (F_OFD_SETLK) let go of by F_UNLCK, never by a close. Open for reading and writing where
// the file allows it, for reading otherwise. A link is followed, as SQLite follows it. fd is -1
// when path names no regular file that can be opened, and errno then says why.
struct Descriptor
{
    int fd = -1;
    bool writable = false;
};
[[nodiscard]] Descriptor Kept(const QString& path);

// length bytes at offset at of the file at path, read through its kept descriptor; none when the
// file can't be opened or is shorter.
[[nodiscard]] std::optional<QByteArray> Read(const QString& path, qint64 at, qint64 length);

} // namespace cvxSQLiteFile
