#include "cvxSQLiteFile.h"

#include <QFile>
#include <QMutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// Keyed by the file itself, as the kernel keys its locks: the same file under two names, or under a
// name that now names another file, is not mixed up.
struct KeptFile
{
    dev_t device;
    ino_t inode;
    cvxSQLiteFile::Descriptor descriptor;
};

QMutex keptMutex;
std::vector<KeptFile>& keptFiles()
{
    static std::vector<KeptFile> kept;
    return kept;
}

int openKept(const QByteArray& path, int flags, struct stat& st)
{
    const int fd = ::open(path.constData(), flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Not a database file: SQLite holds no lock on it, and closing it drops none.
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

} // namespace

namespace cvxSQLiteFile {

Descriptor Kept(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st = {};
    if (::stat(native.constData(), &st) != 0)
        return {};
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return {};
    }
    const QMutexLocker lock(&keptMutex);
    for (const KeptFile& entry : keptFiles())
        if (entry.device == st.st_dev && entry.inode == st.st_ino)
            return entry.descriptor;
    Descriptor opened;
    opened.fd = openKept(native, O_RDWR, st);
    opened.writable = opened.fd >= 0;
    if (opened.fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        opened.fd = openKept(native, O_RDONLY, st);
    if (opened.fd < 0)
        return {};
    // Another file may have taken the name since it was looked up: kept under what was opened.
    keptFiles().push_back({st.st_dev, st.st_ino, opened});
    return opened;
}

std::optional<QByteArray> Read(const QString& path, qint64 at, qint64 length)
{
    const Descriptor kept = Kept(path);
    if (kept.fd < 0 || at < 0 || length < 0)
        return std::nullopt;
    QByteArray bytes(qsizetype(length), '\0');
    for (qint64 done = 0; done < length;) {
        const ssize_t n = ::pread(kept.fd, bytes.data() + done, size_t(length - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        done += n;
    }
    return bytes;
}

} // namespace cvxSQLiteFile
