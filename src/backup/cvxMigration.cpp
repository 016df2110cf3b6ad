#include "cvxMigration.h"

#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxDatabase.h"
#include "cvxFilmTransferJournal.h"
#include "cvxProfileDatabase.h"
#include "cvxSystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cvxMigration {
namespace {

QString profileText(const char* key, const QString& profil)
{
    return MPref2::AsText(MPref2::PreferencesGetProfilValue(QLatin1String(key), profil));
}

bool same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool fileExists(const QString& profil)
{
    const QString file = ProfileFile(profil);
    return !file.isEmpty() && QFileInfo(file).isFile();
}

} // namespace

QString ProfileFile(const QString& profil)
{
    return QDir::fromNativeSeparators(profileText(MPref2::kDatabaseFilename, profil));
}

Kind KindOf(const QString& profil)
{
    if (same(profileText(MPref2::kDatabaseType, profil), "MySQL"))
        return Kind::Server;
    if (!same(profileText(MPref2::kDatabaseEmplacement, profil), MPref2::kEmplacementExterne))
        return Kind::Internal;
    return fileExists(profil) ? Kind::Migratable : Kind::Missing;
}

bool IsExternalSQLiteProfile(const QString& profil)
{
    return same(profileText(MPref2::kDatabaseType, profil), MPref2::kTypeRealSQL) &&
           same(profileText(MPref2::kDatabaseEmplacement, profil), MPref2::kEmplacementExterne) && fileExists(profil);
}

QString MigrateProfile(const QString& profil, const QString& chosenFile, cvxError& error)
{
    const cvxProfileDatabase was = cvxProfileDatabase::FromPreferences(profil);
    // What a killed bring-in left goes first; the copy's name is noted before it is placed, so
    // that a kill before the settings name it leaves a file the next start proves its own.
    cvxFilmTransferJournal journal;
    journal.RemoveLeftByKilledBringIns();
    if ((error = journal.Read()))
        return {};
    const QString newFile = QDir::fromNativeSeparators(cvxDatabase::CopyIntoNewInternalFile(
        chosenFile, [&](const QString& path, const QFileInfo& copy) { return journal.NoteMade(path, copy.filePath()); },
        error));
    if (newFile.isEmpty())
        return {};
    // A move out of or into that file that a crash cut short is taken up in its copy here. The
    // record names the copy from the first read after the settings do, and the settings are
    // written here, so that a kill at any point leaves the two naming the same file.
    cvxProfileDatabase now = was;
    now.filename = QDir::toNativeSeparators(newFile);
    now.emplacement = QLatin1String(MPref2::kEmplacementInterne);
    if (const cvxError unrecorded = journal.Rename(was, now)) {
        if (QFile::remove(newFile))
            (void)journal.DropMade(newFile);
        error = unrecorded;
        return {};
    }
    MPref2::PreferencesSetProfilValue(QLatin1String(MPref2::kDatabaseFilename), QDir::toNativeSeparators(newFile),
                                      profil);
    MPref2::PreferencesSetProfilValue(QLatin1String(MPref2::kDatabaseEmplacement),
                                      QLatin1String(MPref2::kEmplacementInterne), profil);
    // Settings that could not be written are written by Finish, which tells why; the record keeps
    // both names, and the copy's note, until then.
    if (MPref2::PreferencesWrite() && !journal.Settle())
        (void)journal.DropMade(newFile);
    cvxSystemLog::error(QStringLiteral("Migration ") + QDir::toNativeSeparators(chosenFile) + QStringLiteral(" -> ") +
                        QDir::toNativeSeparators(newFile));
    return newFile;
}

bool Finish(cvxError* error)
{
    MPref2::PreferencesSetGlobalValue(QStringLiteral("migration_interne_ok"), true);
    return MPref2::PreferencesWrite(error);
}

} // namespace cvxMigration
