#include "cvxBackupRun.h"

#include "CommunConversions.h"
#include "CommunFichiers.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxBusyWait.h"
#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxFichierDeTravail.h"
#include "cvxFileCopy.h"
#include "cvxMemory.h"
#include "cvxThreads.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"
#include "lsRechercheInternet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

std::vector<cvxBackupEntry> cvxBackupEntries::Snapshot() const
{
    std::lock_guard guard(m_lock);
    return m_entries;
}

void cvxBackupEntries::Update(std::size_t index, const std::function<void(cvxBackupEntry&)>& change)
{
    std::lock_guard guard(m_lock);
    if (index < m_entries.size())
        change(m_entries[index]);
}

std::size_t cvxBackupEntries::Size() const
{
    std::lock_guard guard(m_lock);
    return m_entries.size();
}

cvxBackupSource cvxBackupSource::FromPreferences(const QString& profil)
{
    return {profil, cvxProfileDatabase::FromPreferences(profil)};
}

namespace cvxBackupRun {
namespace {

QString stamp(const QDateTime& moment)
{
    return QString::number(moment.date().year()) + moment.toString(QStringLiteral("MMddhhmmss"));
}

QString sqlError(const cvxError& error)
{
    return lsCommuns::kErreurSQL() + QLatin1Char('(') + QString::number(error.code) + QStringLiteral(") ") +
           error.message;
}

struct Outcome
{
    QString comment;
    QString fileName; // the backup's name when it was made
    bool stopRun = false;
};

Outcome failed(const QString& comment, bool stopRun = false)
{
    return Outcome{comment, {}, stopRun};
}

// The films of a run of the selection, with their loans and their posters' stored bytes, by film
// ID; a poster is decoded only when its film is added.
struct Block
{
    QList<qint64> ids;
    QHash<qint64, cvxDBRecord> films;
    QHash<qint64, cvxDBBorrowerList> loans;
    QHash<qint64, cvxDatabase::PosterRow> posters;
    // The films of ids before this one were read; the rest were not, for the reason below.
    qsizetype readable = 0;
    // The block's own reads failed: none of its films came.
    bool failed = false;
    cvxError error;
    // The reads found no room (ours or the database library's).
    bool outOfMemory = false;
};

constexpr qsizetype kFilmsPerBlock = 500;

// A reading thread looks at the reserve's mark before each read and each row it keeps: the copy
// stops at its next look, and a reader that went on with the blocks ahead drew the reserve down to
// nothing, then Qt's binding of the next block's IDs wrote through the allocation that failed.
Block readBlock(cvxDatabase& server, const QList<qint64>& ids)
{
    Block block;
    block.ids = ids;
    const auto failure = [&server, &block] {
        block.failed = true;
        block.films.clear();
        block.error = server.LastError();
        block.outOfMemory = server.OutOfMemory() || cvxMemory::Short();
        return block;
    };
    // A read stopped by its row's answer ends as done, with the rows before: the mark tells it.
    if (cvxMemory::Short() ||
        !server.ReadFilms(ids,
                          [&block](cvxDBRecord& film) {
                              block.films.emplace(film.ID, std::move(film));
                              return !cvxMemory::Short();
                          }) ||
        cvxMemory::Short())
        return failure();
    // Each film's loans as ReadAllBorrowID gives them, a block at a time.
    std::optional<QHash<qint64, cvxDBBorrowerList>> lists = server.ReadBorrowLists(ids);
    if (!lists || cvxMemory::Short())
        return failure();
    block.loans = std::move(*lists);
    if (!server.ReadPosters(ids,
                            [&block](cvxDatabase::PosterRow& poster) {
                                block.posters.emplace(poster.filmID, std::move(poster));
                                return !cvxMemory::Short();
                            }) ||
        cvxMemory::Short())
        return failure();
    for (; block.readable < ids.size(); ++block.readable) {
        if (cvxMemory::Short()) {
            block.outOfMemory = true;
            break;
        }
        const qint64 id = ids.at(block.readable);
        if (block.films.contains(id))
            continue;
        // Not in the block's answer: read alone, the film comes or the reason why it can't.
        cvxDBRecord film = server.ReadID(id, true);
        if (server.errorCode() == 0)
            block.loans[id] = server.ReadAllBorrowID(id);
        if (server.errorCode() != 0) {
            block.error = server.LastError();
            block.outOfMemory = server.OutOfMemory();
            break;
        }
        block.films.emplace(id, std::move(film));
    }
    return block;
}

// The source server's side of a MySQL copy, on threads of its own: the first connects and selects
// the films, then each reads the next block not yet taken, a few blocks ahead of the copy, so that
// waiting on the server and writing the copy overlap. A connection serves only the thread that
// opened it: each thread has its own. Where no thread can start, the copy's thread connects and
// reads each block as it needs it.
class SourceReader
{
public:
    // stopAsked: the run's Stop, read by the copy's thread while it waits for the readers.
    SourceReader(const cvxBackupSource& source, const QString& temporary, std::function<bool()> stopAsked)
        : m_source(source)
        , m_temporary(temporary)
        , m_stopAsked(std::move(stopAsked))
    {
        if (!m_threads.start([this] { Read(true); })) {
            m_here = std::make_unique<cvxDatabase>();
            m_here->SetTempFolder(m_temporary);
            m_running = 0;
            return;
        }
        for (int i = 1; i < kThreads; ++i)
            if (!m_threads.start([this] { Read(false); })) {
                std::lock_guard guard(m_lock);
                --m_running;
            }
    }

    ~SourceReader()
    {
        {
            std::lock_guard guard(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
    }

    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    // False, with the server's error, when the connection failed or the run was stopped meanwhile.
    bool Connected(cvxError& error)
    {
        selectHere();
        std::unique_lock lock(m_lock);
        if (!waitUnlessStopped(lock, [this] { return m_stage != Stage::Connecting; }))
            return false;
        error = m_error;
        return m_stage != Stage::NotConnected;
    }

    // The selected IDs in the selection's order, or nothing with the server's error.
    std::optional<QList<qint64>> Selection(cvxError& error)
    {
        selectHere();
        std::unique_lock lock(m_lock);
        if (!waitUnlessStopped(lock, [this] { return m_stage != Stage::Connecting && m_stage != Stage::Selecting; }))
            return std::nullopt;
        error = m_error;
        if (m_stage != Stage::Reading)
            return std::nullopt;
        return m_ids;
    }

    // The run's Stop ended a wait for the readers: what failed then is that Stop.
    [[nodiscard]] bool Stopped()
    {
        std::lock_guard guard(m_lock);
        return m_stopped;
    }

    // A reading thread stopped for want of room.
    [[nodiscard]] bool OutOfMemory()
    {
        std::lock_guard guard(m_lock);
        return m_outOfMemory;
    }

    // The next block of the selection, in order. The block done with is freed on a reading thread.
    Block Next(Block&& done)
    {
        if (m_here)
            return readHere(std::move(done));
        std::unique_lock lock(m_lock);
        m_done.push_back(std::move(done));
        const qsizetype number = m_taken;
        if (!waitUnlessStopped(lock, [this, number] { return m_blocks.contains(number) || m_running == 0; }))
            return noBlock();
        const auto found = m_blocks.find(number);
        // Not asked for past the last block or a failed one; a failure all the same.
        if (found == m_blocks.end())
            return noBlock();
        Block block = std::move(found->second);
        m_blocks.erase(found);
        ++m_taken;
        lock.unlock();
        m_changed.notify_all();
        return block;
    }

private:
    enum class Stage
    {
        Connecting,
        NotConnected,
        Selecting,
        NotSelected,
        Reading,
    };

    // Server connections reading at once, and blocks read ahead of the copy: enough to keep the
    // copy busy, few enough for the memory.
    static constexpr int kThreads = 2;
    static constexpr qsizetype kBlocksAhead = 3;

    // The copy's wait for the readers, which ends at the run's Stop too: the readers are then
    // stopped, their waits for the server with them (Read), and false is answered.
    template <typename Ready> bool waitUnlessStopped(std::unique_lock<std::mutex>& lock, Ready ready)
    {
        while (!ready()) {
            if (!m_stopAsked || !m_stopAsked()) {
                m_changed.wait_for(lock, std::chrono::milliseconds(50));
                continue;
            }
            m_stop = true;
            m_stopped = true;
            lock.unlock();
            m_changed.notify_all();
            lock.lock();
            return false;
        }
        return true;
    }

    // What the copy gets past the last block or a failed one.
    static Block noBlock()
    {
        Block none;
        none.failed = true;
        none.error.code = -1;
        return none;
    }

    void Publish(Stage stage, const cvxDatabase& server)
    {
        {
            std::lock_guard guard(m_lock);
            m_stage = stage;
            m_error = server.LastError();
        }
        m_changed.notify_all();
    }

    // Without threads: the connection and selection, once.
    void selectHere()
    {
        if (m_here && m_stage == Stage::Connecting)
            (void)Select(*m_here);
    }

    // Without threads: the next block, read now.
    Block readHere(Block&& done)
    {
        done = {};
        const qsizetype number = m_taken;
        if (m_stage != Stage::Reading || m_stop || number * kFilmsPerBlock >= m_ids.size())
            return noBlock();
        ++m_taken;
        Block block = readBlock(*m_here, m_ids.mid(number * kFilmsPerBlock, kFilmsPerBlock));
        if (block.failed || block.readable != block.ids.size())
            m_stop = true;
        return block;
    }

    void Read(bool first)
    {
        bool outOfMemory = false;
        // A wait for a server that does not answer ends once the copy no longer wants the blocks;
        // without the run's Stop (the copy is done, or failed elsewhere), that says nothing of the
        // server, whose next profile the run copies.
        const cvxBusyWait::TurnScope stop(
            [this] {
                std::lock_guard guard(m_lock);
                return !m_stop;
            },
            [this] {
                std::lock_guard guard(m_lock);
                return m_stop && !m_stopped;
            });
        try {
            cvxDatabase server;
            server.SetTempFolder(m_temporary);
            if (first ? Select(server) : Help(server))
                ReadBlocks(server);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
        {
            std::lock_guard guard(m_lock);
            --m_running;
            if (outOfMemory) {
                m_outOfMemory = true;
                m_stop = true;
                // The copy may be waiting for the connection or the selection.
                if (m_stage == Stage::Connecting || m_stage == Stage::Selecting)
                    m_stage = Stage::NotConnected;
            }
        }
        m_changed.notify_all();
    }

    // The first thread's connection and selection, which the copy waits for.
    bool Select(cvxDatabase& server)
    {
        if (m_source.database.Connect(server, cvxDatabase::kLongRun) == cvxDatabase::DBOpenError) {
            Publish(Stage::NotConnected, server);
            return false;
        }
        Publish(Stage::Selecting, server);
        if (!server.SelectID(nullptr)) {
            Publish(Stage::NotSelected, server);
            return false;
        }
        {
            std::lock_guard guard(m_lock);
            m_ids = server.IDList();
        }
        Publish(Stage::Reading, server);
        return true;
    }

    // A further connection, which only helps: when it fails, the others read its share.
    bool Help(cvxDatabase& server)
    {
        {
            // Only once the first one is in: a refused login is tried once.
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [this] { return m_stop || m_stage != Stage::Connecting; });
            if (m_stop || m_stage == Stage::NotConnected)
                return false;
        }
        return m_source.database.Connect(server, cvxDatabase::kLongRun) != cvxDatabase::DBOpenError;
    }

    void ReadBlocks(cvxDatabase& server)
    {
        for (;;) {
            qsizetype number = 0;
            QList<qint64> ids;
            {
                std::unique_lock lock(m_lock);
                m_changed.wait(lock, [this] {
                    return m_stop || (m_stage != Stage::Connecting && m_stage != Stage::Selecting &&
                                      (m_stage != Stage::Reading || m_next - m_taken < kBlocksAhead));
                });
                if (m_stop || m_stage != Stage::Reading || m_next * kFilmsPerBlock >= m_ids.size())
                    return;
                number = m_next++;
                ids = m_ids.mid(number * kFilmsPerBlock, kFilmsPerBlock);
            }
            {
                std::vector<Block> done;
                {
                    std::lock_guard guard(m_lock);
                    done.swap(m_done);
                }
            }
            Block block = readBlock(server, ids);
            const bool whole = !block.failed && block.readable == block.ids.size();
            {
                std::lock_guard guard(m_lock);
                m_blocks.emplace(number, std::move(block));
                // The copy ends at this block: none after it is needed.
                if (!whole)
                    m_stop = true;
            }
            m_changed.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    Stage m_stage = Stage::Connecting;
    cvxError m_error;
    QList<qint64> m_ids;
    qsizetype m_next = 0;  // the next block to read
    qsizetype m_taken = 0; // blocks taken by the copy
    std::map<qsizetype, Block> m_blocks;
    std::vector<Block> m_done;
    int m_running = kThreads;
    bool m_stop = false;
    bool m_stopped = false;
    bool m_outOfMemory = false;
    const cvxBackupSource m_source;
    const QString m_temporary;
    const std::function<bool()> m_stopAsked;
    std::unique_ptr<cvxDatabase> m_here; // the connection of the copy's thread, when no thread starts
    cvxThreads::Group m_threads;         // last: joined before the members the readers use go
};

Outcome backupSQLite(const QString& folder, const cvxBackupSource& source)
{
    const QString path = QDir::fromNativeSeparators(source.database.filename);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return failed(lsPrincipal::kErreurBackupBaseOriginaleIntrouvable());
    cvxError copyError;
    const QString name =
        cvxDatabase::BackupSQLiteDatabase(path, folder, Commun::CreerNomFichierAutorise(source.profil), copyError);
    if (name.isEmpty())
        return failed(copyError ? lsPrincipal::kErreurLorsDeLaSauvegarde() + QStringLiteral(" - ") + copyError.text()
                                : lsPrincipal::kErreurLorsDeLaSauvegarde());
    return Outcome{{}, name};
}

// The server's driver is loaded at the first connection to a server: its plugin and the client's
// libraries, some 6 MB of mappings. Short of room for them, Qt tells only that no driver is
// loaded, without a code of the client library's; with less than this to be had after the
// failure, it was a shortage.
bool driverFoundNoRoom(const cvxError& error)
{
    constexpr size_t kDriverRoom = size_t(16) << 20;
    return error.code == cvxDatabase::kCodeNoNativeCode && !cvxMemory::RoomFor(kDriverRoom);
}

Outcome backupMySQL(const QString& folder, const cvxBackupSource& source, qsizetype index, cvxBackupEntries& entries,
                    const cvxBackupHooks& hooks)
{
    const QString temporary = MPref2::PreferencesGetTemporaryFolder();
    SourceReader server(source, temporary, hooks.cancelled);
    const auto stopped = [] {
        return failed(lsRechercheInternet::kTraitementInterrompu(), true);
    };

    // The copy is built under a hidden name, so that no file under a backup name is ever partial.
    // It is made while the server connects, and deleted again when the connection fails.
    const QString target = BackupFileName(folder, source.profil, QDateTime::currentDateTime());
    const QString working = cvxFichierDeTravail::NomDeTravail(target);
    const auto outOfMemory = [] {
        return failed(lsCommuns::kPlusDeMemoire(), true);
    };
    Outcome outcome;
    bool reserved = false;
    cvxFichierDeTravail held;
    {
        QFile reserve(working);
        const cvxError lock = held.Creer(working, [&] {
            reserved = reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly);
            return reserved;
        });
        if (lock) {
            if (reserved)
                reserve.remove();
            reserved = false;
            outcome = failed(lsPrincipal::kErreurLorsDeLaSauvegarde() + QStringLiteral(" - ") + lock.text());
        } else if (!reserved) {
            outcome = failed(lsPrincipal::kErreurLorsDeLaSauvegarde() + QStringLiteral(" - ") +
                             QString::number(reserve.error()));
        }
    }
    if (reserved) {
        const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(working);
        if (dbError.code != 0)
            outcome = cvxDatabase::OutOfMemory(dbError)
                          ? outOfMemory()
                          : failed(lsPrincipal::kErreurLorsDeLaSauvegarde() + QStringLiteral(" - ") + dbError.message);
    }
    // A shortage anywhere in the copy ends it, the file deleted as any unfinished one: the run holds
    // the memory reserve, looked at between films and blocks.
    try {
        // A new file, renamed only once whole and deleted when unfinished.
        cvxDatabase copy;
        if (outcome.comment.isEmpty()) {
            copy.SetTempFolder(temporary);
            if (copy.ConnectDatabase(QLatin1String(MPref2::kTypeRealSQL), QDir::toNativeSeparators(working), {}, 0, {},
                                     {}, {}, {}) != cvxDatabase::DBOpenError)
                copy.WriteWithoutWaiting();
            if (copy.errorCode() != 0)
                outcome = copy.OutOfMemory() ? outOfMemory() : failed(sqlError(copy.LastError()));
        }
        cvxError serverError;
        // A server that can't be reached is told first, whatever became of the new file.
        if (!server.Connected(serverError))
            outcome = server.Stopped()                                         ? stopped()
                      : server.OutOfMemory() || driverFoundNoRoom(serverError) ? outOfMemory()
                                                                               : failed(sqlError(serverError));
        std::optional<QList<qint64>> selected;
        if (outcome.comment.isEmpty()) {
            selected = server.Selection(serverError);
            if (!selected)
                outcome = server.Stopped()       ? stopped()
                          : server.OutOfMemory() ? outOfMemory()
                                                 : failed(sqlError(serverError));
        }
        if (outcome.comment.isEmpty()) {
            const QList<qint64>& ids = *selected;
            const qint64 count = ids.size();
            const QString total = QStringLiteral("/") + QString::number(count);
            hooks.progress(0, count, source.profil + QStringLiteral(" - 0") + total);
            // One commit for the whole copy: an unfinished copy is deleted anyway, so commits on
            // the way would only wait for the disk.
            const auto writeFailed = [&copy, &outcome, &outOfMemory] {
                outcome = copy.OutOfMemory() ? outOfMemory() : failed(sqlError(copy.LastError()), true);
            };
            const auto commit = [&copy, &writeFailed] {
                if (!copy.CommitTransaction())
                    writeFailed();
            };
            if (!copy.StartTransaction())
                writeFailed();
            const auto readFailed = [&outcome, &server, &outOfMemory, &stopped](const Block& block) {
                outcome = server.Stopped()                            ? stopped()
                          : block.outOfMemory || server.OutOfMemory() ? outOfMemory()
                                                                      : failed(sqlError(block.error), true);
            };
            // The films come from the reader a block at a time, and are added in the selection's order.
            Block block;
            for (qint64 n = 1; n <= count && outcome.comment.isEmpty(); ++n) {
                const qsizetype at = qsizetype((n - 1) % kFilmsPerBlock);
                if (at == 0) {
                    block = server.Next(std::move(block));
                    if (block.failed) {
                        readFailed(block);
                        break;
                    }
                    cvxMemory::ThrowIfShort();
                }
                const QString step = QString::number(n) + total;
                hooks.progress(n, count, source.profil + QStringLiteral(" - ") + step);
                entries.Update(std::size_t(index), [&step](cvxBackupEntry& e) { e.comment = step; });
                if (at >= block.readable) {
                    readFailed(block);
                    break;
                }
                const qint64 id = ids.at(n - 1);
                cvxDBRecord& record = block.films[id];
                // The poster goes over as its stored bytes: decoding and encoding again would lose quality each backup.
                const auto poster = block.posters.constFind(id);
                (void)copy.AddRecordWithJpeg(record, &block.loans[id],
                                             poster == block.posters.cend() ? QByteArray() : poster->Affiche);
                if (copy.errorCode() != 0) {
                    writeFailed();
                    break;
                }
                cvxMemory::ThrowIfShort();
                if (hooks.cancelled()) {
                    outcome = failed(lsRechercheInternet::kTraitementInterrompu(), true);
                    break;
                }
            }
            if (outcome.comment.isEmpty())
                commit();
            else
                copy.RollbackTransaction();
        }
        copy.CloseDatabase();
    } catch (const std::bad_alloc&) {
        outcome = outOfMemory();
    }
    if (!outcome.comment.isEmpty()) {
        if (reserved)
            QFile::remove(working);
        return outcome;
    }
    // Whole once committed; its disk writes are started, not awaited, as for an SQLite profile's copy.
    // It never takes the place of a file: another copy may have taken its name meanwhile, and then
    // it takes the next free one.
    QString final = target;
    const bool writing = cvxFileCopy::StartWriting(working);
    cvxError placed;
    for (int attempt = 0; writing && attempt < 8; ++attempt) {
        placed = held.Poser(final, cvxFichierDeTravail::Place::Libre, cvxFichierDeTravail::Mode::EnSerie);
        if (placed.code != EEXIST)
            break;
        final = BackupFileName(folder, source.profil, QDateTime::currentDateTime());
    }
    if (!writing || placed) {
        QFile::remove(working);
        return failed(lsPrincipal::kErreurLorsDeLaSauvegarde());
    }
    return Outcome{{}, QFileInfo(final).fileName()};
}

} // namespace

QString BackupFileName(const QString& folder, const QString& profil, const QDateTime& moment)
{
    return cvxDatabase::FirstFreeName(folder, QStringLiteral("backup_") + Commun::CreerNomFichierAutorise(profil) +
                                                  QLatin1Char('_') + stamp(moment));
}

void Run(const QString& folder, const QDateTime& backupDate, const QString& dateFormat,
         const std::vector<cvxBackupSource>& sources, cvxBackupEntries& entries, const cvxBackupHooks& hooks)
{
    const std::size_t count = std::min(sources.size(), entries.Size());
    if (folder.isEmpty()) {
        for (std::size_t i = 0; i < entries.Size(); ++i)
            entries.Update(i, [](cvxBackupEntry& e) { e.comment = lsRechercheInternet::kTraitementInterrompu(); });
        return;
    }
    // Held for the whole run; without it whole, the run doesn't start.
    try {
        cvxMemory::HoldReserve();
    } catch (const std::bad_alloc&) {
        for (std::size_t i = 0; i < entries.Size(); ++i)
            entries.Update(i, [](cvxBackupEntry& e) {
                e.comment = lsCommuns::kPlusDeMemoire();
                e.error = true;
            });
        return;
    }
    // What runs killed half-way left, whatever profile and date they were for; another run's copy
    // still being made is held and stays.
    cvxFichierDeTravail::RetirerTousRestes(folder);
    hooks.progress(0, qint64(count), {});
    const QString sqlDate = backupDate.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString shownDate = Commun::ConversionDateHeure(sqlDate, QStringLiteral("SQL2LOC"), dateFormat);
    for (std::size_t i = 0; i < count; ++i) {
        const cvxBackupSource& source = sources[i];
        const Outcome outcome =
            source.database.type.compare(QLatin1String(MPref2::kTypeRealSQL), Qt::CaseInsensitive) == 0
                ? backupSQLite(folder, source)
                : backupMySQL(folder, source, qsizetype(i), entries, hooks);
        entries.Update(i, [&](cvxBackupEntry& e) {
            if (outcome.fileName.isEmpty()) {
                e.comment = outcome.comment;
                e.error = true;
                return;
            }
            e.backedUp = true;
            e.date = shownDate;
            e.comment = lsCommuns::kSauvegarder() + QStringLiteral(" -> ") + outcome.fileName;
            e.error = false;
        });
        if (outcome.stopRun)
            return;
    }
}

} // namespace cvxBackupRun
