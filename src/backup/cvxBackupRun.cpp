#include "cvxBackupRun.h"

#include "CommunConversions.h"
#include "CommunFichiers.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"
#include "lsRechercheInternet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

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
    const auto value = [&profil](const char* key) { return MPref2::PreferencesGetProfilValue(QLatin1String(key), profil); };
    cvxBackupSource source;
    source.profil = profil;
    source.type = MPref2::AsText(value(MPref2::kDatabaseType));
    source.filename = MPref2::AsText(value(MPref2::kDatabaseFilename));
    source.host = MPref2::AsText(value("database/host"));
    source.port = MPref2::AsInteger(value("database/port"));
    source.base = MPref2::AsText(value("database/base"));
    source.user = MPref2::AsText(value("database/user"));
    source.password = MPref2::AsText(value("database/password"));
    source.prefix = MPref2::AsText(value("database/prefix"));
    return source;
}

namespace cvxBackupRun {
namespace {

QString stamp(const QDateTime& moment)
{
    return QString::number(moment.date().year()) + moment.toString(QStringLiteral("MMddhhmmss"));
}

QString sqlError(qint64 code, const QString& message)
{
    return lsCommuns::kErreurSQL() + QLatin1Char('(') + QString::number(code) + QStringLiteral(") ") + message;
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

// The films of a block with their loans and their posters' stored bytes, by film ID; a poster is
// decoded only when its film is added. False, with the server's error set, when a read failed.
bool readBlock(cvxDatabase& server, const QList<qint64>& ids, QHash<qint64, cvxDBRecord>& films,
               QHash<qint64, cvxDBBorrowerList>& loans, QHash<qint64, cvxDatabase::PosterRow>& posters)
{
    films.clear();
    loans.clear();
    posters.clear();
    if (!server.ReadFilms(ids, [&films](cvxDBRecord& film) {
            films.emplace(film.ID, std::move(film));
            return true;
        }))
        return false;
    // Each film's loans as ReadAllBorrowID gives them, a block at a time.
    std::optional<QHash<qint64, cvxDBBorrowerList>> lists = server.ReadBorrowLists(ids);
    if (!lists)
        return false;
    loans = std::move(*lists);
    return server.ReadPosters(ids, [&posters](cvxDatabase::PosterRow& poster) {
        posters.emplace(poster.filmID, std::move(poster));
        return true;
    });
}

Outcome backupSQLite(const QString& folder, const cvxBackupSource& source)
{
    const QString path = QDir::fromNativeSeparators(source.filename);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return failed(lsPrincipal::kErreurBackupBaseOriginaleIntrouvable());
    const QString name =
        cvxDatabase::BackupSQLiteDatabase(path, folder, Commun::CreerNomFichierAutorise(source.profil));
    if (name.isEmpty())
        return failed(lsPrincipal::kErreurLorsDeLaSauvegarde());
    return Outcome{{}, name};
}

Outcome backupMySQL(const QString& folder, const cvxBackupSource& source, qsizetype index, cvxBackupEntries& entries,
                    const cvxBackupHooks& hooks)
{
    const QString temporary = MPref2::PreferencesGetTemporaryFolder();
    cvxDatabase server;
    server.SetTempFolder(temporary);
    (void)server.ConnectDatabase(source.type, source.filename, source.host, source.port, source.base, source.user,
                                 source.password, source.prefix);
    if (server.errorCode() != 0)
        return failed(sqlError(server.errorCode(), server.errorMessage()));

    // The copy is built under a hidden name, so that no file under a backup name is ever partial.
    const QString target = BackupFileName(folder, source.profil, QDateTime::currentDateTime());
    const QString working = QDir(folder).filePath(QLatin1Char('.') + QFileInfo(target).fileName() +
                                                  QStringLiteral(".part"));
    {
        QFile reserve(working);
        if (!reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return failed(lsPrincipal::kErreurLorsDeLaSauvegarde() + QStringLiteral(" - ") +
                          QString::number(reserve.error()));
    }
    qint64 code = 0;
    QString message;
    cvxDatabase::CreateSQLiteDatabase(working, code, message);
    if (code != 0) {
        QFile::remove(working);
        return failed(lsPrincipal::kErreurLorsDeLaSauvegarde() + QStringLiteral(" - ") + message);
    }
    Outcome outcome;
    {
        cvxDatabase copy;
        copy.SetTempFolder(temporary);
        (void)copy.ConnectDatabase(QLatin1String(MPref2::kTypeRealSQL), QDir::toNativeSeparators(working), {}, 0, {},
                                   {}, {}, {});
        if (copy.errorCode() != 0) {
            outcome = failed(sqlError(copy.errorCode(), copy.errorMessage()));
        } else if (!server.SelectID(nullptr)) {
            outcome = failed(sqlError(server.errorCode(), server.errorMessage()));
        } else {
            const QList<qint64> ids = server.IDList();
            const qint64 count = ids.size();
            const QString total = QStringLiteral("/") + QString::number(count);
            hooks.progress(0, count, source.profil + QStringLiteral(" - 0") + total);
            // One commit for the whole copy: an unfinished copy is deleted anyway, so commits on
            // the way would only wait for the disk.
            const auto commit = [&copy, &outcome] {
                if (!copy.CommitTransaction())
                    outcome = failed(sqlError(copy.errorCode(), copy.errorMessage()), true);
            };
            if (!copy.StartTransaction())
                outcome = failed(sqlError(copy.errorCode(), copy.errorMessage()), true);
            const auto readFailed = [&server, &outcome] {
                outcome = failed(sqlError(server.errorCode(), server.errorMessage()), true);
            };
            // The films are read from the server a block at a time, and added in the selection's order.
            constexpr qint64 kFilmsParLecture = 500;
            QHash<qint64, cvxDBRecord> films;
            QHash<qint64, cvxDBBorrowerList> loans;
            QHash<qint64, cvxDatabase::PosterRow> posters;
            for (qint64 n = 1; n <= count && outcome.comment.isEmpty(); ++n) {
                if ((n - 1) % kFilmsParLecture == 0 &&
                    !readBlock(server, ids.mid(n - 1, kFilmsParLecture), films, loans, posters)) {
                    readFailed();
                    break;
                }
                const QString step = QString::number(n) + total;
                hooks.progress(n, count, source.profil + QStringLiteral(" - ") + step);
                entries.Update(std::size_t(index), [&step](cvxBackupEntry& e) { e.comment = step; });
                const qint64 id = ids.at(n - 1);
                auto film = films.find(id);
                if (film == films.end()) {
                    // Not in its block's answer: read alone, the film comes or the reason why it can't.
                    film = films.insert(id, server.ReadID(id, true));
                    if (server.errorCode() == 0)
                        loans[id] = server.ReadAllBorrowID(id);
                    if (server.errorCode() != 0) {
                        readFailed();
                        break;
                    }
                }
                cvxDBRecord& record = film.value();
                // The poster goes over as its stored bytes: decoding and encoding again would lose quality each backup.
                const auto poster = posters.constFind(id);
                (void)copy.AddRecordWithJpeg(record, &loans[id], poster == posters.cend() ? QByteArray() : poster->Affiche);
                if (copy.errorCode() != 0) {
                    outcome = failed(sqlError(copy.errorCode(), copy.errorMessage()), true);
                    break;
                }
                films.erase(film);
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
    }
    if (!outcome.comment.isEmpty()) {
        QFile::remove(working);
        return outcome;
    }
    // The name is taken again at the end: another copy may have taken it meanwhile.
    QString final = target;
    if (QFileInfo::exists(final))
        final = BackupFileName(folder, source.profil, QDateTime::currentDateTime());
    if (!QFile::rename(working, final)) {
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
    hooks.progress(0, qint64(count), {});
    const QString sqlDate = backupDate.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString shownDate = Commun::ConversionDateHeure(sqlDate, QStringLiteral("SQL2LOC"), dateFormat);
    for (std::size_t i = 0; i < count; ++i) {
        const cvxBackupSource& source = sources[i];
        const Outcome outcome = source.type.compare(QLatin1String(MPref2::kTypeRealSQL), Qt::CaseInsensitive) == 0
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
