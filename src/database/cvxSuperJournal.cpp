#include "cvxSuperJournal.h"

#include "cvxDBConnection.h"
#include "cvxFilmTransferJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

namespace {

// A super-journal lists the journals of a few files; far more is none.
constexpr qint64 kLargest = 1024 * 1024;

constexpr QLatin1String kJournalSuffix("-journal");

// The bytes SQLite begins a journal's header with and ends its super-journal record with.
constexpr std::array<unsigned char, 8> kJournalMagic{0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
// The byte SQLite locks a database file at; the journal's record of a super-journal begins with
// the number of the page that holds it.
constexpr off_t kPendingByte = 0x40000000;
// The journal's header up to its page size.
constexpr qint64 kHeaderBytes = 28;

// A regular file opened without following a link nor waiting on a FIFO; -1 for anything else.
int openPlain(const QString& path, int flags, struct stat& st)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A regular file's bytes, read without following a link nor waiting on a FIFO, up to the bound;
// none for anything else.
std::optional<QByteArray> readPlain(const QString& path, qint64 bound)
{
    struct stat st = {};
    const int fd = openPlain(path, O_RDONLY, st);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    if (st.st_size > bound || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return file.readAll();
}

bool readAt(int fd, char* into, qint64 length, qint64 at)
{
    return ::pread(fd, into, size_t(length), off_t(at)) == ssize_t(length);
}

// What a journal that SQLite would play back says of its super-journal, read from its end as SQLite
// reads it (pager.c, readSuperJournal). A journal whose first byte is zero is never played back
// (its header was not written yet, or it was finished): it names nothing.
struct Record
{
    QByteArray super;
    // Where the record begins: the journal's pages end there.
    qint64 at = 0;
    // The journal's header is whole, and the record begins with the page number SQLite writes
    // there (the page of the pending byte, by the header's page size): SQLite's own, not a guess.
    bool whole = false;
};

std::optional<Record> recordOf(int fd, qint64 size)
{
    std::array<char, kHeaderBytes> header{};
    std::array<char, 16> tail{};
    if (size < 16 || !readAt(fd, header.data(), 1, 0) || header[0] == 0 || !readAt(fd, tail.data(), 16, size - 16) ||
        std::memcmp(tail.data() + 8, kJournalMagic.data(), 8) != 0)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(tail.data());
    quint32 sum = qFromBigEndian<quint32>(tail.data() + 4);
    if (length == 0 || length > kLargest || qint64(length) > size - 16)
        return std::nullopt;
    Record record;
    record.super.resize(qsizetype(length));
    if (!readAt(fd, record.super.data(), length, size - 16 - length))
        return std::nullopt;
    // Summed as SQLite sums it (pager.c: cksum -= zSuper[u]), each byte a plain char, signed or
    // not as the platform's char is: the sum of the SQLite beside us on every platform.
    for (const char c : record.super)
        sum -= quint32(int(c));
    if (sum != 0)
        return std::nullopt;
    record.at = size - 20 - length;
    std::array<char, 4> page{};
    if (record.at >= kHeaderBytes && readAt(fd, header.data(), kHeaderBytes, 0) &&
        std::memcmp(header.data(), kJournalMagic.data(), 8) == 0 && readAt(fd, page.data(), 4, record.at)) {
        const quint32 pageSize = qFromBigEndian<quint32>(header.data() + 24);
        record.whole = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0 &&
                       qFromBigEndian<quint32>(page.data()) == quint32(kPendingByte / pageSize + 1);
    }
    return record;
}

std::optional<Record> recordOf(const QString& journal)
{
    struct stat st = {};
    const int fd = openPlain(journal, O_RDONLY, st);
    if (fd < 0)
        return std::nullopt;
    std::optional<Record> record = recordOf(fd, st.st_size);
    ::close(fd);
    return record;
}

// Whether SQLite finds a file there (its test of a super-journal named in a journal).
bool sqliteFinds(const QByteArray& path)
{
    return ::access(path.constData(), F_OK) == 0;
}

// What SQLite puts after a file's name to name its super-journal: "-mj" and nine hexadecimal
// digits, the third last a 9.
constexpr QLatin1String kSuperSuffix("-mj[0-9A-F]{6}9[0-9A-F]{2}$");

bool isSuperName(const QString& name)
{
    static const QRegularExpression pattern(QLatin1String("^.+") + kSuperSuffix);
    return pattern.match(name).hasMatch();
}

// The journals a super-journal lists, each a full path ending in "-journal"; none when its
// content is no such list.
std::optional<QList<QByteArray>> journalsListed(const QByteArray& content)
{
    if (content.isEmpty() || !content.endsWith('\0'))
        return std::nullopt;
    QList<QByteArray> journals = content.left(content.size() - 1).split('\0');
    for (const QByteArray& journal : journals)
        if (!journal.startsWith('/') || !journal.endsWith(kJournalSuffix.data()))
            return std::nullopt;
    return journals;
}

// Where the journals a super-journal lists are now: as listed, and, for a commit whose folder was
// found at another path with the super-journal, beside it under the same name.
QStringList journalsNow(const QString& super, const QList<QByteArray>& listed)
{
    const QDir beside = QFileInfo(super).absoluteDir();
    QStringList now;
    for (const QByteArray& journal : listed) {
        const QString path = QFile::decodeName(journal);
        now << path;
        const QString moved = beside.filePath(QFileInfo(path).fileName());
        if (moved != path)
            now << moved;
    }
    return now;
}

// Two names of one file, told by its device and inode; by their paths where either is not there.
bool sameFile(const QString& one, const QString& other)
{
    struct stat a = {};
    struct stat b = {};
    if (::stat(QFile::encodeName(one).constData(), &a) == 0 && ::stat(QFile::encodeName(other).constData(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return QDir::cleanPath(one) == QDir::cleanPath(other);
}

// What a commit over two files writes into its super-journal, as SQLite writes it: the full name of
// each file's journal and a zero, the main file's (the target's) first, each name as the record has
// it or as its links resolve.
bool writtenInPart(const QByteArray& written, const QString& source, const QString& target)
{
    if (written.isEmpty())
        return false;
    const auto names = [](const QString& file) {
        QList<QByteArray> both{QFile::encodeName(file + kJournalSuffix)};
        const QString real = QFileInfo(file).canonicalFilePath();
        if (!real.isEmpty() && real != file)
            both << QFile::encodeName(real + kJournalSuffix);
        return both;
    };
    for (const QByteArray& first : names(target))
        for (const QByteArray& second : names(source)) {
            const QByteArray whole = first + '\0' + second + '\0';
            if (written.size() < whole.size() && whole.startsWith(written))
                return true;
        }
    return false;
}

// The journals that may name a super-journal a commit of the program's made, none when no such
// commit made it: the record holds a move between two files into the file it is named after (the
// target's connection, whose main file that is, made the commit) and, once SQLite has written it
// (a kill at its first write leaves it empty, one during its writes the start of what it writes),
// it lists the journals of those two files, where they were or beside it. Another program's (its
// commit under way, or a file put under that name) is never the program's to end. written is the
// super-journal's content where it lists no journals whole.
std::optional<QStringList> journalsOfOurs(const QString& super, const std::optional<QList<QByteArray>>& listed,
                                          const QByteArray& written = {})
{
    cvxFilmTransferJournal record;
    if (record.Read())
        return std::nullopt;
    const QString file = super.chopped(QLatin1String("-mj").size() + 9);
    for (const auto& [source, target] : record.FilesMovedBetween()) {
        if (!sameFile(target, file))
            continue;
        QStringList journals{source + kJournalSuffix, target + kJournalSuffix};
        if ((!listed && written.isEmpty()) || writtenInPart(written, source, target))
            return journals;
        if (!listed)
            continue;
        bool sourceListed = false;
        bool targetListed = false;
        for (const QByteArray& journal : *listed) {
            for (const QString& now : journalsNow(super, {journal})) {
                const QString database = now.chopped(kJournalSuffix.size());
                sourceListed = sourceListed || sameFile(database, source);
                targetListed = targetListed || sameFile(database, target);
            }
        }
        if (listed->size() == 2 && sourceListed && targetListed)
            return journals + journalsNow(super, *listed);
    }
    return std::nullopt;
}

// Whether a journal beside a super-journal names it at a path SQLite no longer finds: a commit
// cut short whose folder was found elsewhere.
bool namesFromElsewhere(const QString& journal, const QByteArray& named, const QString& super)
{
    return QFileInfo(journal).absolutePath() == QFileInfo(super).absolutePath() &&
           QFileInfo(QFile::decodeName(named)).fileName() == QFileInfo(super).fileName() && !sqliteFinds(named);
}

// A database file held under SQLite's exclusive lock, as no connection of SQLite can read it nor
// begin a write, for as long as the object lives. Taken by SQLite itself, through the file of a
// connection of its own that reads nothing (no hot journal is looked at, nor played): its locks
// are counted with those of the process's other connections, and its close is SQLite's, which
// lets go of the descriptor with the last connection on the file, never while another holds a lock.
class ExclusiveLock
{
public:
    explicit ExclusiveLock(const QString& file)
    {
        // A link standing for the file is no file of this commit's.
        struct stat st = {};
        if (::lstat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &mDb, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_db_readonly(mDb, "main") != 0 ||
            sqlite3_file_control(mDb, "main", SQLITE_FCNTL_FILE_POINTER, &mFile) != SQLITE_OK || !mFile ||
            !mFile->pMethods) {
            mFile = nullptr;
            return;
        }
        mHeld = mFile->pMethods->xLock(mFile, SQLITE_LOCK_SHARED) == SQLITE_OK &&
                mFile->pMethods->xLock(mFile, SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK;
    }
    ~ExclusiveLock()
    {
        if (mFile)
            (void)mFile->pMethods->xUnlock(mFile, SQLITE_LOCK_NONE);
        sqlite3_close_v2(mDb);
    }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;
    [[nodiscard]] bool Held() const { return mHeld; }

private:
    sqlite3* mDb = nullptr;
    sqlite3_file* mFile = nullptr;
    bool mHeld = false;
};

// Cuts a journal back to its pages, where it still names the super-journal it named: the record of
// the super-journal goes, the journal is synced. Under the lock of its database file.
bool cutBack(const QString& journal, const QByteArray& named)
{
    struct stat st = {};
    const int fd = openPlain(journal, O_RDWR, st);
    if (fd < 0)
        return false;
    const std::optional<Record> record = recordOf(fd, st.st_size);
    const bool cut = record && record->whole && record->super == named && ::ftruncate(fd, off_t(record->at)) == 0 &&
                     ::fdatasync(fd) == 0;
    ::close(fd);
    return cut;
}

} // namespace

namespace cvxSuperJournal {

void FreeFoundElsewhere(const QString& file)
{
    const QString real = QFileInfo(file).canonicalFilePath();
    if (real.isEmpty())
        return;
    const std::optional<Record> own = recordOf(real + kJournalSuffix);
    // SQLite finds the super-journal it names: the commit is SQLite's to end.
    if (!own || !own->whole || sqliteFinds(own->super))
        return;
    // Where SQLite found none, it deleted it with the commit, which was then made: the journals are
    // rightly dropped. Beside the file under its name, found with the folder, the commit was not made.
    const QFileInfo named(QFile::decodeName(own->super));
    const QString super = QFileInfo(real).absoluteDir().filePath(named.fileName());
    const std::optional<QByteArray> content = readPlain(super, kLargest);
    const std::optional<QList<QByteArray>> listed = content ? journalsListed(*content) : std::nullopt;
    if (!listed || !isSuperName(named.fileName()) || !journalsOfOurs(super, listed))
        return;
    // Those listed in the folder the commit was made in are beside it now, under the same names.
    // One still found there is not this commit's to end.
    QStringList journals;
    for (const QByteArray& listedJournal : *listed) {
        const QFileInfo journal(QFile::decodeName(listedJournal));
        journals << (journal.absolutePath() == named.absolutePath()
                         ? QFileInfo(super).absoluteDir().filePath(journal.fileName())
                         : journal.absoluteFilePath());
    }
    if (!journals.contains(real + kJournalSuffix))
        return;
    for (const QString& journal : journals) {
        // Held, no connection reads the file meanwhile: its journal is not taken as committed while
        // it is cut. One a connection holds is left; its own open met the journal first. The journal
        // is judged under the lock: before it, a commit could still be writing it.
        const ExclusiveLock lock(journal.chopped(kJournalSuffix.size()));
        const std::optional<Record> record = recordOf(journal);
        if (!record || !record->whole || record->super != own->super)
            continue;
        if (!lock.Held() || !QFileInfo::exists(super) || !cutBack(journal, own->super)) {
            qCWarning(lcDatabase).noquote() << "journal of a commit found elsewhere left:" << journal;
            continue;
        }
        qCInfo(lcDatabase).noquote() << "journal of a commit found elsewhere rolls back on its own:" << journal;
    }
}

void RemoveLeft(const QString& file)
{
    const QFileInfo info(file);
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(info.fileName()) + kSuperSuffix);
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
        // through nothing else; an empty one, killed at its first write, no journal names yet. This
        // file being held here, no commit of the program's over it is under way: one of its own that
        // no such journal names is needed by none. A journal beside it that names it where its
        // folder was, not yet freed (its file held by another program), still needs it. One killed
        // while SQLite wrote it holds what it had written by then, which no journal names yet.
        const std::optional<QList<QByteArray>> listed = bytes->isEmpty() ? std::nullopt : journalsListed(*bytes);
        const std::optional<QStringList> journals = journalsOfOurs(path, listed, *bytes);
        if (!journals)
            continue;
        const QFileInfo super(path);
        const bool named = std::any_of(journals->cbegin(), journals->cend(), [&](const QString& journal) {
            const std::optional<Record> record = recordOf(journal);
            if (!record)
                return false;
            const QString told = QFile::decodeName(record->super);
            return told == super.absoluteFilePath() || told == super.canonicalFilePath() ||
                   namesFromElsewhere(journal, record->super, path);
        });
        if (!named && QFile::remove(path))
            qCInfo(lcDatabase).noquote() << "super-journal no journal names removed:" << path;
    }
    (void)lock.exec(QStringLiteral("ROLLBACK"));
}

} // namespace cvxSuperJournal
