#include "cvxFileCopy.h"

#include "cvxFichierDeTravail.h"
#include "cvxSQLiteFile.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cvxFileCopy {
namespace {

#ifdef Q_OS_LINUX
// Through user space, for files that the kernel can't send from one to the other.
bool copyByBlocks(int from, int to)
{
    std::vector<char> block(1 << 20);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(from, block.data(), block.size(), at);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        at += n;
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(to, block.data() + written, size_t(n - written));
            if (w < 0)
                return false;
            written += w;
        }
    }
}

// The bytes go from file to file in the kernel, and each step's disk writes are started at once
// without waiting for them, as cp leaves them: the source stays whole whatever becomes of the copy.
bool copyAndFlush(int from, int to)
{
    struct stat status;
    if (::fstat(from, &status) != 0 || ::fchmod(to, status.st_mode & 07777) != 0)
        return false;
    constexpr size_t kStep = 8 << 20;
    off_t done = 0;
    for (;;) {
        // From an offset of its own: the source's descriptor is the process's, shared.
        off_t at = done;
        const ssize_t n = ::sendfile(to, from, &at, kStep);
        if (n < 0) {
            if (done == 0 && (errno == EINVAL || errno == ENOSYS)) {
                if (!copyByBlocks(from, to))
                    return false;
                break;
            }
            return false;
        }
        if (n == 0)
            break;
        (void)::sync_file_range(to, done, n, SYNC_FILE_RANGE_WRITE);
        done += n;
    }
    return true;
}
#endif

} // namespace

bool CopyToNewFile(const QString& source, const QString& target, cvxError* error)
{
    const auto fail = [error](cvxError why) {
        if (error)
            *error = std::move(why);
        return false;
    };
#ifdef Q_OS_LINUX
    if (QFileInfo::exists(target))
        return fail({EEXIST, {}, qt_error_string(EEXIST), {}});
    // A database file a connection may have open: read through the process's descriptor of it,
    // which is never closed, as closing one would let go of SQLite's locks (cvxSQLiteFile).
    const cvxSQLiteFile::Descriptor in = cvxSQLiteFile::Kept(source);
    if (in.fd < 0) {
        const int number = errno;
        return fail({QFileDevice::OpenError, {}, qt_error_string(number), {}});
    }
    // Under a working name until complete: a crash or a failure leaves no partial file under the
    // target name. Its disk writes are started as it goes, not awaited.
    cvxFichierDeTravail::RetirerRestes(target);
    cvxFichierDeTravail out;
    if (cvxError opened = out.Ouvrir(target, cvxFichierDeTravail::Mode::EnSerie))
        return fail(std::move(opened));
    if (!copyAndFlush(in.fd, out.Fichier().handle())) {
        const int number = errno;
        return fail({number, {}, qt_error_string(number), {}});
    }
    if (cvxError placed = out.Placer())
        return fail(std::move(placed));
    return true;
#else
    QFile in(source);
    return in.copy(target) || fail({in.error(), {}, in.errorString(), {}});
#endif
}

bool StartWriting(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
#ifdef Q_OS_LINUX
    return ::sync_file_range(file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE) == 0;
#else
    return true;
#endif
}

} // namespace cvxFileCopy
