#include "cvxSecret.h"

#include "cvxDossierDuProgramme.h"
#include "cvxSystemLog.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <sodium.h>

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cvxSecret {
namespace {

Q_LOGGING_CATEGORY(lcSecret, "cvx.platform.secret", QtInfoMsg)

const QLatin1String kPrefix("cvxs1:");
constexpr qsizetype kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

bool sodiumReady()
{
    // Function-local static: initialised once, even when several threads ask at the same time.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Wiped as soon as it goes out of scope, so the key doesn't linger in freed memory.
struct Key
{
    std::array<unsigned char, crypto_secretbox_KEYBYTES> bytes{};
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
};

enum class KeyState
{
    Loaded,
    Missing,
    Unusable
};

KeyState refuse(const QString& path, const char* reason)
{
    cvxSystemLog::error(QStringLiteral("Secret key file %1 refused: %2").arg(path, QLatin1String(reason)));
    return KeyState::Unusable;
}

// Repeats a read or a write (transfer(done, left)) until all the bytes have passed; false on an
// error or an early end of file.
template <typename Transfer> bool transferAll(size_t size, Transfer transfer)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = transfer(done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool readAll(int fd, unsigned char* data, size_t size)
{
    return transferAll(size, [&](size_t done, size_t left) { return ::read(fd, data + done, left); });
}

bool writeAll(int fd, const unsigned char* data, size_t size)
{
    return transferAll(size, [&](size_t done, size_t left) { return ::write(fd, data + done, left); });
}

// The key is only taken from a regular file of ours that no one else may read. A file that fails
// these checks is left as it is: its key may already be known to others, and replacing it would
// lose the secrets it sealed.
KeyState readKey(const QString& path, Key& key)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? KeyState::Missing : refuse(path, "cannot be opened as a plain file");
    struct stat st;
    KeyState state = KeyState::Loaded;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        state = refuse(path, "not a plain file");
    else if (st.st_uid != ::geteuid())
        state = refuse(path, "owned by another user");
    else if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        state = refuse(path, "other users have access to it");
    else if (st.st_size != off_t(key.bytes.size()) || !readAll(fd, key.bytes.data(), key.bytes.size()))
        state = refuse(path, "wrong size");
    ::close(fd);
    return state;
}

// Written to a private temporary file, then linked into place: link() never replaces, so when
// another instance creates the key at the same moment both end up with the same one.
KeyState createKey(const QString& path, Key& key)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!cvxDossierDuProgramme::PreparerPrive(folder)) {
        cvxSystemLog::error(QStringLiteral("Cannot create the folder %1 for the secret key").arg(folder));
        return KeyState::Unusable;
    }
    QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/.secret.key-XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // created with mode 0600
    if (fd < 0) {
        cvxSystemLog::error(QStringLiteral("Cannot write the secret key file %1").arg(path));
        return KeyState::Unusable;
    }
    randombytes_buf(key.bytes.data(), key.bytes.size());
    const bool written = writeAll(fd, key.bytes.data(), key.bytes.size()) && ::fsync(fd) == 0;
    ::close(fd);
    const int linked = written ? ::link(temporary.constData(), QFile::encodeName(path).constData()) : -1;
    const int linkError = errno;
    ::unlink(temporary.constData());
    if (linked == 0)
        return KeyState::Loaded;
    if (written && linkError == EEXIST)
        return readKey(path, key);
    cvxSystemLog::error(QStringLiteral("Cannot write the secret key file %1").arg(path));
    return KeyState::Unusable;
}

} // namespace

QString keyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Cinovaxel/secret.key");
}

bool isProtected(const QString& stored)
{
    return stored.startsWith(kPrefix);
}

std::optional<QString> tryProtect(const QString& plain)
{
    if (plain.isEmpty())
        return QString();
    if (!sodiumReady())
        return std::nullopt;
    const QString path = keyFilePath();
    Key key;
    KeyState state = readKey(path, key);
    if (state == KeyState::Missing)
        state = createKey(path, key);
    if (state != KeyState::Loaded)
        return std::nullopt;

    QByteArray message = plain.toUtf8();
    QByteArray sealed(kOverhead + message.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()), out,
                          key.bytes.data());
    sodium_memzero(message.data(), size_t(message.size()));
    return kPrefix + QString::fromLatin1(sealed.toBase64());
}

QString protect(const QString& plain)
{
    return tryProtect(plain).value_or(QString());
}

std::optional<QString> tryUnprotect(const QString& stored)
{
    if (!isProtected(stored))
        return stored;
    if (!sodiumReady())
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < kOverhead) {
        qCWarning(lcSecret) << "A protected value is malformed";
        return std::nullopt;
    }
    Key key;
    if (readKey(keyFilePath(), key) != KeyState::Loaded) {
        qCWarning(lcSecret) << "No usable key to open a protected value";
        return std::nullopt;
    }
    const QByteArray& sealed = decoded.decoded;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray message(sealed.size() - kOverhead, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()), in + crypto_secretbox_NONCEBYTES,
                                   quint64(sealed.size() - crypto_secretbox_NONCEBYTES), in, key.bytes.data()) != 0) {
        qCWarning(lcSecret) << "A protected value doesn't open with this user's key";
        return std::nullopt;
    }
    const QString plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), size_t(message.size()));
    return plain;
}

QString unprotect(const QString& stored)
{
    return tryUnprotect(stored).value_or(QString());
}

} // namespace cvxSecret
