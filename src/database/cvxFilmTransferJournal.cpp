#include "cvxFilmTransferJournal.h"

#include "CommunTextes.h"
#include "MPref2.h"
#include "cvxFichierDeTravail.h"
#include "cvxLockWait.h"
#include "lsPrincipal.h"

#include "MPref2Catalogue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far more than the moves a crash can cut short: what is larger was never written by a move.
constexpr qint64 kLargest = 16 * 1024 * 1024;

bool inDataFolder(const cvxProfileDatabase& p)
{
    return p.isSQLite() && p.emplacement.compare(QLatin1String(MPref2::kEmplacementInterne), Qt::CaseInsensitive) == 0;
}

// A file in the data folder is kept by its name there, as the settings keep it, so that the
// record still names it once the folder is found at another path.
QJsonObject toJson(const cvxProfileDatabase& p)
{
    QJsonObject o{{"type", p.type}, {"filename", p.filename}, {"host", p.host},    {"port", p.port},
                  {"base", p.base}, {"user", p.user},         {"prefix", p.prefix}};
    if (inDataFolder(p)) {
        o.insert(QLatin1String("filename"), QFileInfo(p.filename).fileName());
        o.insert(QLatin1String("emplacement"), p.emplacement);
    }
    return o;
}

cvxProfileDatabase fromJson(const QJsonObject& o)
{
    cvxProfileDatabase p;
    p.type = o.value(QLatin1String("type")).toString();
    p.filename = o.value(QLatin1String("filename")).toString();
    p.emplacement = o.value(QLatin1String("emplacement")).toString();
    if (inDataFolder(p))
        p.filename = MPref2::PreferencesInternalDatabaseFile(p.filename);
    p.host = o.value(QLatin1String("host")).toString();
    p.port = o.value(QLatin1String("port")).toInteger();
    p.base = o.value(QLatin1String("base")).toString();
    p.user = o.value(QLatin1String("user")).toString();
    p.prefix = o.value(QLatin1String("prefix")).toString();
    return p;
}

bool namedByAProfile(const cvxProfileDatabase& database)
{
    for (const QString& profile : MPref2::PreferencesGetProfilList())
        if (cvxProfileDatabase::FromPreferences(profile).SameConnection(database))
            return true;
    return false;
}

void rename(QList<cvxFilmTransferJournal::Entry>& entries, const cvxProfileDatabase& was, const cvxProfileDatabase& now)
{
    for (cvxFilmTransferJournal::Entry& e : entries) {
        for (cvxProfileDatabase* side : {&e.source, &e.target}) {
            if (!side->SameConnection(was))
                continue;
            *side = now;
            side->password.clear();
        }
    }
}

cvxError unreadable(const QString& file, const QString& why,
                    const QString& what = lsPrincipal::kDeplacementsIllisibles())
{
    return {0, lsPrincipal::kDeplacementsInterrompus(),
            Commun::LibelleDynamique(what, file) + QLatin1Char(' ') + lsPrincipal::kDeplacementsSansRecord(), why};
}

// The entries of films moved out of that database.
QList<cvxFilmTransferJournal::Entry> outOf(const QList<cvxFilmTransferJournal::Entry>& entries,
                                           const cvxProfileDatabase& source)
{
    QList<cvxFilmTransferJournal::Entry> of;
    for (const cvxFilmTransferJournal::Entry& e : entries)
        if (e.source.SameConnection(source))
            of << e;
    return of;
}

// What tells one write back of the record from the next: each is a new file, renamed over it.
struct RecordStamp
{
    ino_t inode = 0;
    timespec changed = {};
    off_t size = -1;

    static RecordStamp of(const QString& record)
    {
        RecordStamp stamp;
        struct stat st = {};
        if (::stat(QFile::encodeName(record).constData(), &st) == 0)
            stamp = {st.st_ino, st.st_mtim, st.st_size};
        return stamp;
    }
    [[nodiscard]] bool operator==(const RecordStamp& o) const
    {
        return inode == o.inode && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec &&
               size == o.size;
    }
};

// Another copy moving films takes the lock in turn many times a second and writes the record each
// time: it may keep it from a bounded wait's tries for longer than the bound (120 moves at once
// beside a loaded disk), and is no holder stuck on it. The bound counts from the record's last
// write back, a minute in all.
constexpr int kRecordWorkMs = 60000;

// Held around each read, change and write back of the record, on a file of its own beside it (the
// record itself is replaced by a rename): two copies of the program on one settings folder never
// write back what the other dropped, nor lose what it added. Its wait is bounded: a holder that
// keeps it past the bound without writing the record is told, and nothing is changed. Where the
// disk refuses locks, the record is written as before, unheld.
class RecordLock
{
public:
    explicit RecordLock(const QString& record)
        : m_file(record + QLatin1String(".lock"))
        , m_fd(::open(QFile::encodeName(m_file).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600))
    {
        if (m_fd < 0)
            return;
        QElapsedTimer all;
        all.start();
        RecordStamp seen = RecordStamp::of(record);
        int numero = cvxLockWait::Flock(m_fd, LOCK_EX);
        while (cvxLockWait::Held(numero) && all.elapsed() < kRecordWorkMs) {
            const RecordStamp now = RecordStamp::of(record);
            if (now == seen)
                break;
            seen = now;
            numero = cvxLockWait::Flock(m_fd, LOCK_EX);
        }
        m_held = cvxLockWait::Held(numero);
    }
    ~RecordLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

    // Why the record must not be touched: another process holds its lock past the bound.
    [[nodiscard]] cvxError Refusal() const
    {
        if (!m_held)
            return {};
        return {0, {}, Commun::LibelleDynamique(lsPrincipal::kDeplacementsTenus(), m_file), {}};
    }

private:
    QString m_file;
    int m_fd;
    bool m_held = false;
};

} // namespace

QString cvxFilmTransferJournal::ProgramFile()
{
    const QString folder = MPref2::PreferencesGetPreferencesFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("Cinovaxel_Moves.json"));
}

cvxFilmTransferJournal::cvxFilmTransferJournal(QString file)
    : mFile(std::move(file))
{
}

cvxError cvxFilmTransferJournal::Read()
{
    mEntries.clear();
    mIntoItself.clear();
    mRenames.clear();
    mMade.clear();
    if (!Active())
        return {};
    // The program's own file, and nothing else in its place: a link (to the zero device), a FIFO
    // (which would block the start) or a file larger than any record is refused before a byte
    // is read.
    const int fd = ::open(QFile::encodeName(mFile).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        if (why == ENOENT)
            return {};
        // O_NOFOLLOW's refusal of a link, told as what it is.
        if (why == ELOOP && QFileInfo(mFile).isSymLink())
            return unreadable(mFile, {}, lsPrincipal::kDeplacementsLien());
        return unreadable(mFile, QString::fromLocal8Bit(std::strerror(why)));
    }
    QFile file;
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargest ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return unreadable(mFile, {});
    }
    // Read to one byte past the bound: a file that grew meanwhile is refused all the same.
    const QByteArray bytes = file.read(kLargest + 1);
    if (file.error() != QFileDevice::NoError)
        return unreadable(mFile, file.errorString());
    if (bytes.size() > kLargest)
        return unreadable(mFile, {});
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return unreadable(mFile, parse.errorString());
    for (const QJsonValue& value : doc.object().value(QLatin1String("moves")).toArray()) {
        const QJsonObject o = value.toObject();
        Entry e;
        e.source = fromJson(o.value(QLatin1String("source")).toObject());
        e.target = fromJson(o.value(QLatin1String("target")).toObject());
        e.film = o.value(QLatin1String("film")).toInteger(-1);
        e.title = o.value(QLatin1String("title")).toString();
        e.stamp = o.value(QLatin1String("stamp")).toString();
        e.newFilm = o.value(QLatin1String("newFilm")).toInteger(-1);
        e.newStamp = o.value(QLatin1String("newStamp")).toString();
        // An entry without its IDs can tell nothing: the whole file is in doubt.
        if (e.film < 0 || e.newFilm < 0) {
            mEntries.clear();
            mIntoItself.clear();
            return unreadable(mFile, {});
        }
        // A move into its own database was never made: taken up, it would delete the only copy.
        (e.source.SameConnection(e.target) ? mIntoItself : mEntries) << e;
    }
    for (const QJsonValue& value : doc.object().value(QLatin1String("made")).toArray()) {
        const QJsonObject o = value.toObject();
        Made made{o.value(QLatin1String("filename")).toString(),
                  o.value(QLatin1String("device")).toString().toULongLong(),
                  o.value(QLatin1String("inode")).toString().toULongLong()};
        // A name of the folder and nothing else: what it names may be removed.
        if (made.name.isEmpty() || made.name != QFileInfo(made.name).fileName() || made.name.startsWith(u'.') ||
            made.inode == 0) {
            mEntries.clear();
            mIntoItself.clear();
            mMade.clear();
            return unreadable(mFile, {});
        }
        mMade << made;
    }
    for (const QJsonValue& value : doc.object().value(QLatin1String("renamed")).toArray()) {
        const QJsonObject o = value.toObject();
        const cvxProfileDatabase was = fromJson(o.value(QLatin1String("was")).toObject());
        const cvxProfileDatabase now = fromJson(o.value(QLatin1String("now")).toObject());
        if (namedByAProfile(now)) {
            rename(mEntries, was, now);
            rename(mIntoItself, was, now);
        } else
            mRenames.append({was, now});
    }
    return {};
}

QList<cvxFilmTransferJournal::Entry> cvxFilmTransferJournal::Of(const cvxProfileDatabase& source) const
{
    return outOf(mEntries, source);
}

QList<cvxFilmTransferJournal::Entry> cvxFilmTransferJournal::IntoItself(const cvxProfileDatabase& source) const
{
    return outOf(mIntoItself, source);
}

cvxError cvxFilmTransferJournal::Change(const std::function<bool()>& change)
{
    if (!Active())
        return {};
    const RecordLock lock(mFile);
    if (cvxError held = lock.Refusal())
        return held;
    if (const cvxError unread = Read())
        return unread;
    return change() ? Write() : cvxError{};
}

cvxError cvxFilmTransferJournal::DropIntoItself(const cvxProfileDatabase& source)
{
    if (!Active())
        mIntoItself.removeIf([&](const Entry& e) { return e.source.SameConnection(source); });
    return Change(
        [&] { return mIntoItself.removeIf([&](const Entry& e) { return e.source.SameConnection(source); }) > 0; });
}

bool cvxFilmTransferJournal::Holds(const cvxProfileDatabase& source, qint64 film) const
{
    for (const Entry& e : mEntries)
        if (e.film == film && e.source.SameConnection(source))
            return true;
    return false;
}

QList<std::pair<QString, QString>> cvxFilmTransferJournal::FilesMovedBetween() const
{
    QList<std::pair<QString, QString>> files;
    for (const Entry& e : mEntries)
        if (e.source.isSQLite() && e.target.isSQLite() && !files.contains({e.source.filename, e.target.filename}))
            files.append({e.source.filename, e.target.filename});
    return files;
}

cvxError cvxFilmTransferJournal::Add(const Entry& entry)
{
    return Change([&] {
        mEntries << entry;
        return true;
    });
}

cvxError cvxFilmTransferJournal::Remove(const cvxProfileDatabase& source, qint64 film)
{
    const auto of = [&](const Entry& e) {
        return e.film == film && e.source.SameConnection(source);
    };
    if (!Active())
        mEntries.removeIf(of);
    return Change([&] { return mEntries.removeIf(of) > 0; });
}

cvxError cvxFilmTransferJournal::Rename(const cvxProfileDatabase& was, const cvxProfileDatabase& now)
{
    if (!Active())
        return Read();
    return Change([&] {
        // The entries themselves are renamed when read.
        if (std::none_of(mEntries.cbegin(), mEntries.cend(),
                         [&](const Entry& e) { return e.source.SameConnection(was) || e.target.SameConnection(was); }))
            return false;
        mRenames.append({was, now});
        mRenames.back().first.password.clear();
        mRenames.back().second.password.clear();
        return true;
    });
}

cvxError cvxFilmTransferJournal::Settle()
{
    if (!Active())
        return Read();
    return Change([&] { return QFileInfo::exists(mFile); });
}

cvxError cvxFilmTransferJournal::NoteMade(const QString& file, const QString& copy)
{
    if (!Active())
        return {};
    struct stat st = {};
    if (::stat(QFile::encodeName(copy).constData(), &st) != 0)
        return {0, lsPrincipal::kDeplacementsInterrompus(), mFile, QString::fromLocal8Bit(std::strerror(errno))};
    const QString name = QFileInfo(file).fileName();
    return Change([&] {
        mMade.removeIf([&](const Made& m) { return m.name == name; });
        mMade << Made{name, quint64(st.st_dev), quint64(st.st_ino)};
        return true;
    });
}

cvxError cvxFilmTransferJournal::DropMade(const QString& file)
{
    const QString name = QFileInfo(file).fileName();
    return Change([&] { return mMade.removeIf([&](const Made& m) { return m.name == name; }) > 0; });
}

void cvxFilmTransferJournal::RemoveLeftByKilledBringIns()
{
    const QString folder = MPref2::PreferencesGetDatabaseFolder();
    if (folder.isEmpty())
        return;
    // A copy killed before it took its name: the working files' own clean-up, for a folder the
    // program alone writes such files into.
    cvxFichierDeTravail::RetirerTousRestes(folder);
    if (!Active())
        return;
    const RecordLock lock(mFile);
    if (lock.Refusal() || Read() || mMade.isEmpty())
        return;
    const QStringList profiles = MPref2::PreferencesGetProfilList();
    for (const Made& made : std::as_const(mMade)) {
        cvxProfileDatabase file;
        file.filename = QDir(folder).filePath(made.name);
        const bool named = std::any_of(profiles.cbegin(), profiles.cend(), [&](const QString& profile) {
            const cvxProfileDatabase p = cvxProfileDatabase::FromPreferences(profile);
            return p.isSQLite() && p.SameFile(file);
        });
        struct stat st = {};
        if (named || ::lstat(QFile::encodeName(file.filename).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
            quint64(st.st_dev) != made.device || quint64(st.st_ino) != made.inode)
            continue;
        // The very copy the program made, and no profile's: a kill came before the settings named it.
        (void)QFile::remove(file.filename + QLatin1String("-journal"));
        if (!QFile::remove(file.filename))
            return;
    }
    mMade.clear();
    (void)Write();
}

cvxError cvxFilmTransferJournal::Write() const
{
    if (mEntries.isEmpty() && mIntoItself.isEmpty() && mMade.isEmpty()) {
        // No entry left: no file, as before the first move.
        QFile file(mFile);
        if (!file.exists() || file.remove())
            return {};
        return {0, lsPrincipal::kDeplacementsInterrompus(), mFile, file.errorString()};
    }
    QJsonArray moves;
    for (const Entry& e : mEntries + mIntoItself)
        moves.append(QJsonObject{{"source", toJson(e.source)},
                                 {"target", toJson(e.target)},
                                 {"film", e.film},
                                 {"title", e.title},
                                 {"stamp", e.stamp},
                                 {"newFilm", e.newFilm},
                                 {"newStamp", e.newStamp}});
    QJsonObject record{{"moves", moves}};
    QJsonArray renames;
    for (const auto& [was, now] : mRenames)
        renames.append(QJsonObject{{"was", toJson(was)}, {"now", toJson(now)}});
    if (!renames.isEmpty())
        record.insert(QLatin1String("renamed"), renames);
    QJsonArray made;
    for (const Made& m : mMade)
        made.append(QJsonObject{
            {"filename", m.name}, {"device", QString::number(m.device)}, {"inode", QString::number(m.inode)}});
    if (!made.isEmpty())
        record.insert(QLatin1String("made"), made);
    return cvxFichierDeTravail::Ecrire(mFile, QJsonDocument(record).toJson(), cvxFichierDeTravail::Mode::Seul,
                                       cvxFichierDeTravail::Lien::Remplacer);
}
