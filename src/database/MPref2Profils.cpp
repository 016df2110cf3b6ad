#include "MPref2Profils.h"

#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "MPref2Texts.h"
#include "cvxDatabase.h"
#include "cvxProfileDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace MPref2 {
namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

bool isRealSQL(const QVariant& type)
{
    return AsText(type).compare(QLatin1String(kTypeRealSQL), Qt::CaseInsensitive) == 0;
}

cvxError databaseError(const cvxError& made)
{
    return {made.code,
            QString(),
            QStringLiteral("ERREUR ") + QString::number(made.code) + QLatin1Char(' ') + made.message,
            {}};
}

void report(cvxError* error, cvxError value)
{
    if (error)
        *error = std::move(value);
}

// A new database file in a folder the user chose, named after the current second. A name that
// is taken gets a counter, as internal files do: an existing file is never touched. The name is
// claimed by creating the file, so two creations can't share it.
QString createExternalDatabase(const QString& folder, cvxError& error)
{
    const QString stem =
        QStringLiteral("cinovaxel_db_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString path = QDir(folder).filePath(stem + QStringLiteral(".data"));
    for (;;) {
        QFile claim(path);
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!claim.exists()) {
            error = {claim.error(), {}, claim.errorString(), {}};
            return {};
        }
        path = cvxDatabase::FirstFreeName(folder, stem);
    }
    error = cvxDatabase::CreateSQLiteDatabase(path);
    if (error.code != 0) {
        QFile::remove(path); // the empty file claimed above
        return {};
    }
    return QDir::toNativeSeparators(path);
}

// The name may have been taken since it was checked: the database made for the profile then goes.
bool addOrRemoveDatabase(const QString& name, const cvxSettingsTable& table, const QString& path)
{
    if (PreferencesAddProfilTable(name, table))
        return true;
    QFile::remove(path);
    return false;
}

} // namespace

bool PreferencesCreateProfil(const QString& name, const QString& type, const QString& folder, cvxError* error)
{
    if (PreferencesProfilExists(name))
        return false;

    cvxSettingsTable table;
    for (const ProfilKeyInfo& info : ProfilKeys())
        table.insert(info.key, FillValue(info.fill, info.creation));
    table.insert(key(kDatabaseType), type);

    table.insert(key(kDatabaseEmplacement),
                 QString::fromLatin1(folder.isEmpty() ? kEmplacementInterne : kEmplacementExterne));
    // A server profile has no file: one made for it would be named by no profile.
    if (!isRealSQL(type))
        return PreferencesAddProfilTable(name, table);
    cvxError dbError;
    const QString path =
        folder.isEmpty() ? cvxDatabase::CreateInternalSQLiteDatabase(dbError) : createExternalDatabase(folder, dbError);
    if (dbError.code != 0 || path.isEmpty()) {
        report(error, databaseError(dbError));
        return false;
    }
    table.insert(key(kDatabaseFilename), path);
    return addOrRemoveDatabase(name, table, path);
}

QString PreferencesDuplicateProfil(const QString& source, cvxError* error)
{
    const auto original = PreferencesGetProfilTable(source);
    if (!original) {
        report(error, {0, QString(), kPrefsProfilSourceInexistant(), {}});
        return {};
    }
    QString name;
    for (qint64 n = 1; name.isEmpty() || PreferencesProfilExists(name); ++n)
        name = source + QLatin1Char('.') + QString::number(n);

    cvxSettingsTable copy = *original;
    // Two profiles never share an identifier, and the copy has no backup yet: both start as a new
    // profile's.
    for (const char* fresh : {kUuid, kDatabaseLastBackup})
        copy.insert(key(fresh), ProfilCreation(key(fresh)));
    if (isRealSQL(copy.value(key(kDatabaseType)))) {
        // A file database is never shared: the copy starts with an empty file of its own.
        cvxError dbError;
        const QString path = cvxDatabase::CreateInternalSQLiteDatabase(dbError);
        if (dbError.code != 0 || path.isEmpty()) {
            report(error, databaseError(dbError));
            return {};
        }
        copy.insert(key(kDatabaseFilename), path);
        copy.insert(key(kDatabaseEmplacement), QString::fromLatin1(kEmplacementInterne));
        return addOrRemoveDatabase(name, copy, path) ? name : QString();
    }
    return PreferencesAddProfilTable(name, copy) ? name : QString();
}

void PreferencesDeleteProfil(const QString& name)
{
    PreferencesRemoveProfilTable(name);
}

bool PreferencesCompareDBProfil(const QString& first, const QString& second)
{
    return cvxProfileDatabase::FromPreferences(first).SameDatabase(cvxProfileDatabase::FromPreferences(second));
}

} // namespace MPref2
