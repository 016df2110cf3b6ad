// Creating, backing up and restoring film databases.
#include "cvxDatabase.h"

#include "CommunFichiers.h"
#include "CommunTextes.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "cvxDBConnection.h"
#include "cvxDBSchema.h"
#include "cvxFichierDeTravail.h"
#include "cvxFileCopy.h"
#include "cvxSQLiteRows.h"
#include "cvxSuperJournal.h"
#include "cvxSystemLog.h"
#include "lsCommuns.h"
#include "lscvxDB.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

namespace {

const QString kDataSuffix = QStringLiteral(".data");

QString dateTimeDigits(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyyMMddhhmmss"));
}

cvxError damaged(const QString& name)
{
    return {cvxDatabase::kCodeDamagedFile,
            {},
            Commun::LibelleDynamique(lsCommuns::kNeSemblePasEtreUnFichierCinovaxel(), name),
            {}};
}

// Why a file is no sound film database: its pages as SQLite finds them, and the films table.
cvxError unsoundFilmDatabase(sqlite3* db, const QString& name)
{
    const auto firstValue = [db](const char* statement, QByteArray& value) {
        sqlite3_stmt* query = nullptr;
        int code = sqlite3_prepare_v2(db, statement, -1, &query, nullptr);
        if (code == SQLITE_OK && (code = sqlite3_step(query)) == SQLITE_ROW)
            value = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
        sqlite3_finalize(query);
        return code == SQLITE_ROW || code == SQLITE_DONE ? SQLITE_OK : code;
    };
    QByteArray integrity;
    QByteArray films;
    const int code = firstValue("PRAGMA integrity_check", integrity);
    if (code != SQLITE_OK && (code & 0xff) != SQLITE_CORRUPT && (code & 0xff) != SQLITE_NOTADB)
        return {code, {}, QString::fromUtf8(sqlite3_errmsg(db)), {}};
    if (code == SQLITE_OK && integrity == "ok" &&
        firstValue("SELECT name FROM pragma_table_info('films')", films) == SQLITE_OK && !films.isEmpty())
        return {};
    return damaged(name);
}

// A file SQLite finds damaged, or no database, told by its name.
cvxError namedIfDamaged(cvxError error, const QString& name)
{
    return error.code == cvxDatabase::kCodeDamagedFile ? damaged(name) : error;
}

// A checked copy of source as a working item beside target (its path in item), held by working
// until it takes a name; removed when it can't be made whole and sound, the caller's to remove when
// it can't take its name. False, with the reason, when it can't be made.
bool checkedCopyBeside(const QFileInfo& source, const QString& target, QFileDevice::Permissions permissions,
                       cvxFichierDeTravail& working, QString& item, cvxError& error)
{
    QFile copy(cvxFichierDeTravail::NomDeTravail(target));
    bool made = false;
    auto removeCopy = qScopeGuard([&] {
        if (made)
            copy.remove();
    });
    // Unlike other working files, the copy that is to take a database's place never stands unheld.
    if (const cvxError lock = working.Creer(
            copy.fileName(),
            [&] {
                made = copy.open(QIODevice::ReadWrite | QIODevice::NewOnly);
                return made;
            },
            cvxFichierDeTravail::SansVerrou::Refuser)) {
        error = lock;
        return false;
    }
    if (!copy.isOpen()) {
        error = {copy.error(), {}, copy.errorString(), {}};
        return false;
    }
    // A new file, claimed by its creation: SQLite writes it from here on.
    copy.close();
    if ((error = namedIfDamaged(cvxFileCopy::CopyIntoEmptyFile(source.absoluteFilePath(), copy.fileName()),
                                source.fileName())))
        return false;
    copy.setPermissions(permissions);
    {
        cvxDBConnection check(QStringLiteral("QSQLITE"));
        cvxDBConnection::setExistingSQLiteFile(check.db(), copy.fileName());
        if (!check.db().open()) {
            error = cvxDBConnection::errorOf(check.db().lastError(), true);
            return false;
        }
        if ((error = unsoundFilmDatabase(cvxSQLiteRows::handle(check.db()), source.fileName())))
            return false;
    }
    removeCopy.dismiss();
    item = copy.fileName();
    return true;
}

// Why no copy of the current content of the database could be kept, its restore refused: each place
// tried, and why. Told as a full disk when every place was full.
cvxError notKept(const Commun::CopieGardee& gardee)
{
    QStringList places;
    bool full = !gardee.refus.isEmpty();
    for (const Commun::CopieGardee::Refus& r : gardee.refus) {
        const cvxError& why = r.pourquoi;
        full = full && (why.code == QFileDevice::ResourceError || why.code == ENOSPC ||
                        (why.code > 0 && (why.code & 0xff) == SQLITE_FULL));
        const QString words = why.code == Commun::kCorbeilleEchec && why.message.isEmpty()
                                  ? lscvxDB::kCorbeilleRefuse()
                                  : (why.message.isEmpty() ? qt_error_string(int(why.code)) : why.message);
        places << (r.corbeille ? lscvxDB::kCopieRefuseeCorbeille() : lscvxDB::kCopieRefuseeACote())
                      .arg(QDir::toNativeSeparators(r.ou), words);
    }
    const qint64 code =
        full ? ENOSPC : (gardee.refus.isEmpty() ? Commun::kCorbeilleEchec : gardee.refus.last().pourquoi.code);
    return {code, {}, lscvxDB::kCopieNullePart().arg(places.join(QStringLiteral("; "))), {}};
}

} // namespace

QString cvxDatabase::FirstFreeName(const QString& folder, const QString& stem)
{
    const QDir dir(folder);
    for (qint64 counter = 1;; ++counter) {
        const QString path =
            dir.filePath(stem + QStringLiteral("%1").arg(counter, 2, 10, QLatin1Char('0')) + kDataSuffix);
        if (!QFileInfo::exists(path))
            return path;
    }
}

cvxError cvxDatabase::CheckMySQLDatabase(const QString& host, qint64 port, const QString& user, const QString& password,
                                         const QString& databaseName)
{
    cvxDBConnection test(QStringLiteral("QMYSQL"));
    cvxDBConnection::setMySQLServer(test.db(), host, port, user, password, databaseName);
    if (!test.db().open())
        return cvxDBConnection::errorOf(test.db().lastError(), false);
    return {};
}

cvxError cvxDatabase::CreateSQLiteDatabase(const QString& file, ExistingFilms existing)
{
    if (file.isEmpty())
        return {kCodeFileNotFound, {}, MPref2::kLeFichierNAPasEteTrouve(), {}};
    cvxError outcome;
    const bool existed = QFileInfo::exists(file);
    // A file this call made and could not fill goes at once (a full disk leaves it empty), once
    // the connection below has let it go.
    const auto removeMadeFile = qScopeGuard([&] {
        if (outcome.code != 0 && !existed)
            QFile::remove(file);
    });
    // A file that is there already is opened as any other: a commit found elsewhere is freed first.
    if (existed)
        cvxSuperJournal::FreeFoundElsewhere(file);
    cvxDBConnection creation(QStringLiteral("QSQLITE"));
    QSqlDatabase& db = creation.db();
    db.setDatabaseName(file);
    const auto fail = [&](const QSqlError& error) {
        outcome = cvxDBConnection::errorOf(error, true);
        return outcome;
    };
    if (!db.open())
        return fail(db.lastError());

    QSqlQuery query(db);
    if (existed && existing == ExistingFilms::Refuse) {
        // Never wipe a collection unless the caller means to replace it.
        if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='films'")))
            return fail(query.lastError());
        if (query.next() && query.value(0).toLongLong() > 0) {
            if (!query.exec(QStringLiteral("SELECT count(*) FROM films")))
                return fail(query.lastError());
            if (query.next() && query.value(0).toLongLong() > 0)
                return {kCodeHoldsFilms,
                        {},
                        Commun::LibelleDynamique(lscvxDB::kLeFichierContientDejaDesFilms(), QFileInfo(file).fileName()),
                        {}};
        }
    }

    // All or nothing: a failure leaves the file as it was.
    if (!db.transaction())
        return fail(db.lastError());
    const QStringList statements =
        QStringList{QStringLiteral("DROP TABLE IF EXISTS films"), QStringLiteral("DROP TABLE IF EXISTS emprunteurs"),
                    QStringLiteral("DROP TABLE IF EXISTS affiches")} +
        cvxDBSchema::sqliteCreateStatements();
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            fail(query.lastError());
            query.finish();
            db.rollback();
            return outcome;
        }
    }
    if (!db.commit()) {
        fail(db.lastError());
        db.rollback();
    }
    return outcome;
}

QString cvxDatabase::CreateInternalSQLiteDatabase(cvxError& error)
{
    error = {};
    const QString folder = MPref2::PreferencesGetDatabaseFolder();
    if (folder.isEmpty()) {
        error = {kCodeFileNotFound, {}, MPref2::kLeFichierNAPasEteTrouve(), {}};
        return {};
    }
    const QString stem = QLatin1String("cinovaxel_db_") + dateTimeDigits(QDateTime::currentDateTime());

    // The name is taken by creating the file at once, so that two creations never share it.
    QString path;
    for (;;) {
        path = FirstFreeName(folder, stem);
        QFile reserve(path);
        if (reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!reserve.exists()) {
            error = {reserve.error(), {}, reserve.errorString(), {}};
            break;
        }
    }
    path = QDir::toNativeSeparators(path);
    cvxSystemLog::error(QLatin1String("CreateInternalSQLiteDatabase - CheminUnique =  ") + path);
    if (error.code == 0) {
        error = CreateSQLiteDatabase(path);
        // The reservation goes, unless something else has been written in it meanwhile.
        if (error.code != 0 && QFileInfo(path).size() == 0)
            QFile::remove(path);
    }
    if (error.code != 0) {
        cvxSystemLog::error(QStringLiteral("Erreur lors de la création du fichier ") + path);
        return {};
    }
    return path;
}

cvxError cvxDatabase::CreateMySQLDatabase(const QString& host, qint64 port, const QString& user,
                                          const QString& password, const QString& base, const QString& prefix)
{
    const auto fail = [](const QSqlError& error) {
        return cvxDBConnection::errorOf(error, false);
    };
    {
        // No database chosen: the user may have no right on the server's own "mysql" database.
        cvxDBConnection server(QStringLiteral("QMYSQL"));
        cvxDBConnection::setMySQLServer(server.db(), host, port, user, password, {});
        if (!server.db().open())
            return fail(server.db().lastError());
        QSqlQuery query(server.db());
        if (!query.exec(QLatin1String("CREATE DATABASE IF NOT EXISTS ") + cvxDBSchema::mysqlIdentifier(base) +
                        QLatin1String(" CHARACTER SET utf8mb4")))
            return fail(query.lastError());
    }
    cvxDBConnection database(QStringLiteral("QMYSQL"));
    cvxDBConnection::setMySQLServer(database.db(), host, port, user, password, base);
    if (!database.db().open())
        return fail(database.db().lastError());
    QSqlQuery query(database.db());
    for (const QString& statement : cvxDBSchema::mysqlCreateStatements(prefix))
        if (!query.exec(statement))
            return fail(query.lastError());
    return {};
}

cvxError cvxDatabase::BackupDatabase(QString* done)
{
    const auto succeeded = [done](const QString& text) {
        if (done)
            *done = text;
        return cvxError{};
    };
    const QString stamp = dateTimeDigits(QDateTime::currentDateTime());
    if (IsSQLite()) {
        // The copy keeps the file's own suffix, whatever it is, or none.
        const QFileInfo file(dbFilePath);
        const QString fileName = file.fileName();
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        const QString suffix = dot < 0 ? QString() : fileName.mid(dot);
        const QString name = fileName.left(fileName.size() - suffix.size()) + QLatin1Char('_') + stamp + suffix;
        const QString target = file.dir().filePath(name);
        cvxError copyError;
        if (dbFilePath.isEmpty() || QFileInfo::exists(target) ||
            !cvxFileCopy::CopyToNewFile(dbFilePath, target, &copyError))
            return cvxError{0, {}, lscvxDB::kAttentionSauvegardeErreur(), copyError.text()};
        return succeeded(Commun::LibelleDynamique(lscvxDB::kLaBaseAEteSauvegardeeDans(), name));
    }

    QString report;
    qint64 lastCode = 0;
    const auto addFailure = [&](const QSqlError& error) {
        const cvxError failure = cvxDBConnection::errorOf(error, false);
        lastCode = failure.code;
        const QString& text = failure.message;
        report += lsCommuns::kErreur() + QLatin1Char(' ') + QString::number(lastCode) + QLatin1Char(' ') +
                  lsCommuns::kLorsDeLaMiseAJour() + QLatin1String(" : ") + text + QLatin1String("\r\n");
    };
    if (RefusedInCall())
        return LastError();
    if (!Reconnect()) {
        addFailure(db.lastError());
        return cvxError{lastCode, {}, lscvxDB::kAttentionSauvegardeErreur() + QLatin1String("\r\n") + report, {}};
    }
    const QString copyName = dbPrefix + QLatin1String(cvxDBSchema::kFilms) + QLatin1Char('_') + stamp;
    const QString copy = cvxDBSchema::mysqlIdentifier(copyName);
    const QString statements[] = {
        QLatin1String("CREATE TABLE IF NOT EXISTS ") + copy + QLatin1String(" AS SELECT * FROM ") +
            Table(cvxDBSchema::kFilms) + QLatin1Char(';'),
        QLatin1String("ALTER TABLE ") + copy + QLatin1String(" ADD PRIMARY KEY (ID);"),
        QLatin1String("ALTER TABLE ") + copy + QLatin1String(" ADD INDEX (TitreVF);"),
        QLatin1String("ALTER TABLE ") + copy + QLatin1String(" CHANGE ID ID BIGINT(20) NOT NULL AUTO_INCREMENT;"),
    };
    for (const QString& statement : statements) {
        QSqlQuery query(db);
        // The source's rows, read under shared locks, may be held a moment by another client.
        if (!Exec(query, statement))
            addFailure(query.lastError());
    }
    if (!report.isEmpty())
        return cvxError{lastCode, {}, report, {}};
    return succeeded(Commun::LibelleDynamique(lscvxDB::kLesTablesCinovaxel(),
                                              dbPrefix + QLatin1String(cvxDBSchema::kFilms), copyName));
}

QString cvxDatabase::BackupSQLiteDatabase(const QString& databasePath, const QString& folder,
                                          const QString& profileName)
{
    cvxError error;
    return BackupSQLiteDatabase(databasePath, folder, profileName, error);
}

QString cvxDatabase::BackupSQLiteDatabase(const QString& databasePath, const QString& folder,
                                          const QString& profileName, cvxError& error)
{
    error = {};
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfo source(databasePath);
    if (databasePath.isEmpty() || !source.isFile() || folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    // The name must stay a name: the copy goes into the given folder and nowhere else.
    QString name = profileName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString target =
        FirstFreeName(folder, QLatin1String("backup_") + name + QLatin1Char('_') + dateTimeDigits(now));
    if (!cvxFileCopy::CopyToNewFile(source.absoluteFilePath(), target, &error))
        return {};
    QFile copy(target);
    if (copy.open(QIODevice::ReadWrite))
        copy.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    return QFileInfo(target).fileName();
}

bool cvxDatabase::RestoreSQLiteDatabase(const QString& backupPath, const QString& databasePath, cvxError& error)
{
    error = {};
    const QFileInfo backup(backupPath);
    const QFileInfo database(databasePath);
    if (backupPath.isEmpty() || databasePath.isEmpty() || !backup.isFile() || !database.isFile()) {
        error = {-1, {}, lsCommuns::kFichierIntrouvable(), {}};
        return false;
    }
    // The database as its own backup, under whatever name, would only put it at risk.
    if (backup.canonicalFilePath() == database.canonicalFilePath()) {
        error = {-1, {}, lscvxDB::kRestaurationImpossible(), {}};
        return false;
    }
    // Working items a killed restore left beside the profile go first.
    cvxFichierDeTravail::RetirerRestes(database.absoluteFilePath());
    // The profile's content is replaced through SQLite, in one transaction on a connection of its
    // own: SQLite takes its locks, plays back what a killed writer left in its journal or its WAL
    // first, and what a kill leaves is the old content or the new. A rename over the file would
    // leave its journal and WAL beside the new one, which SQLite would play onto it. The backup is
    // checked under the read its copy takes. Under the write lock the replacement then holds, the
    // current content is copied first, as a whole database where it can be brought back (a trash,
    // else beside the profile): every commit of another program's is in that copy or in the restored
    // file. When no copy can be kept anywhere, nothing is restored.
    const QString name = backup.fileName();
    Commun::CopieGardee kept;
    return cvxFileCopy::CopyOver(
        backup.absoluteFilePath(), database.absoluteFilePath(),
        [&name](sqlite3* db) { return unsoundFilmDatabase(db, name); },
        [&database, &kept](const cvxFileCopy::CopyOut& copyOut, bool holdsRows) {
            // Nothing of a new file is left beside it: only a trash keeps it.
            return Commun::GarderCopie(database, copyOut, kept, holdsRows) ? cvxError{} : notKept(kept);
        },
        [&kept] { Commun::RetirerCopie(kept); }, error);
}

QString
cvxDatabase::CopyIntoNewInternalFile(const QString& sourcePath,
                                     const std::function<cvxError(const QString&, const QFileInfo&)>& beforePlacing,
                                     cvxError& error)
{
    error = {};
    const QString folder = MPref2::PreferencesGetDatabaseFolder();
    const QFileInfo source(sourcePath);
    if (folder.isEmpty() || sourcePath.isEmpty() || !source.isFile()) {
        error = {kCodeFileNotFound, {}, lsCommuns::kFichierIntrouvable(), {}};
        return {};
    }
    const QString stem = QLatin1String("cinovaxel_db_") + dateTimeDigits(QDateTime::currentDateTime());
    cvxFichierDeTravail working;
    QString copy;
    if (!checkedCopyBeside(source, FirstFreeName(folder, stem), QFileDevice::ReadOwner | QFileDevice::WriteOwner,
                           working, copy, error))
        return {};
    // The copy takes the first free name, never a file that took it meanwhile; the caller notes the
    // name and the copy before it is placed, so that a kill after its placing leaves a file proven
    // the program's.
    for (;;) {
        const QString path = FirstFreeName(folder, stem);
        cvxError failure = beforePlacing(path, QFileInfo(copy));
        if (!failure) {
            failure = working.Poser(path, cvxFichierDeTravail::Place::Libre);
            if (!failure)
                return QDir::toNativeSeparators(path);
            if (failure.code == EEXIST)
                continue;
            failure = {failure.code, {}, failure.detail, {}};
        }
        QFile::remove(copy);
        error = failure;
        return {};
    }
}
