#include "cvxSuperJournal.h"

#include "cvxDBConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

namespace {

// A super-journal lists the journals of a few files; far more is none.
constexpr qint64 kLargest = 1024 * 1024;

// The bytes SQLite ends a journal's super-journal record with.
constexpr std::array<unsigned char, 8> kJournalMagic{0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

quint32 bigEndian(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

// A regular file's bytes, read without following a link nor waiting on a FIFO, up to the bound;
// none for anything else.
std::optional<QByteArray> readPlain(const QString& path, qint64 bound)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > bound ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return file.readAll();
}

// The super-journal a journal that SQLite would play back names, as SQLite reads it from the
// journal's end; empty when it names none. A journal whose first byte is zero is never played
// back (its header was not written yet, or it was finished): it needs nothing.
QByteArray superNamedBy(const QString& journal)
{
    QFile file(journal);
    if (!QFileInfo(journal).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    char first = 0;
    if (!file.getChar(&first) || first == 0)
        return {};
    const qint64 size = file.size();
    if (size < 16 || !file.seek(size - 16))
        return {};
    const QByteArray tail = file.read(16);
    if (tail.size() != 16 || std::memcmp(tail.constData() + 8, kJournalMagic.data(), 8) != 0)
        return {};
    const quint32 length = bigEndian(tail.constData());
    quint32 sum = bigEndian(tail.constData() + 4);
    if (length == 0 || length > kLargest || qint64(length) > size - 16 || !file.seek(size - 16 - length))
        return {};
    const QByteArray name = file.read(length);
    if (name.size() != qsizetype(length))
        return {};
    for (const char c : name)
        sum -= quint32(qint32(static_cast<signed char>(c)));
    return sum == 0 ? name : QByteArray();
}

} // namespace

namespace cvxSuperJournal {

void RemoveLeft(const QString& file)
{
    const QFileInfo info(file);
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(info.fileName()) +
                                     QLatin1String("-mj[0-9A-F]{6}9[0-9A-F]{2}$"));
    QStringList left;
    for (const QString& name : info.absoluteDir().entryList(
             {info.fileName() + QLatin1String("-mj*")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks))
        if (pattern.match(name).hasMatch())
            left << info.absoluteDir().filePath(name);
    if (left.isEmpty())
        return;

    // Held for writing, the file takes part in no commit under way, and opening it has rolled back
    // its own hot journal, which removes what SQLite can.
    cvxDBConnection connection(QStringLiteral("QSQLITE"));
    cvxDBConnection::setExistingSQLiteFile(connection.db(), info.absoluteFilePath());
    connection.db().setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=0"));
    if (!connection.db().open())
        return;
    QSqlQuery lock(connection.db());
    if (!lock.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return;
    for (const QString& path : left) {
        if (!QFileInfo::exists(path))
            continue;
        const std::optional<QByteArray> bytes = readPlain(path, kLargest);
        if (!bytes)
            continue;
        // SQLite finds it through a hot journal it lists that names it by its full path, and
        // through nothing else: once its folder is found at another path, no journal does. This
        // file being held here, no commit over it is under way: one that no such journal names is
        // needed by none.
        QStringList journals;
        bool sound = true;
        for (const QByteArray& child : bytes->split('\0')) {
            if (child.isEmpty())
                continue;
            sound = sound && child.endsWith("-journal");
            journals << QFile::decodeName(child);
        }
        if (!sound)
            continue;
        const QFileInfo super(path);
        const bool named = std::any_of(journals.cbegin(), journals.cend(), [&](const QString& journal) {
            const QString told = QFile::decodeName(superNamedBy(journal));
            return !told.isEmpty() && (told == super.absoluteFilePath() || told == super.canonicalFilePath());
        });
        if (!named && QFile::remove(path))
            qCInfo(lcDatabase).noquote() << "super-journal no journal names removed:" << path;
    }
    (void)lock.exec(QStringLiteral("ROLLBACK"));
}

} // namespace cvxSuperJournal
