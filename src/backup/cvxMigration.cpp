#include "cvxMigration.h"

#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "MPref2Texts.h"
#include "cvxDatabase.h"
#include "lsCommuns.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cvxMigration {
namespace {

QString profileText(const char* key, const QString& profil)
{
    return MPref2::AsText(MPref2::PreferencesGetProfilValue(QLatin1String(key), profil));
}

} // namespace

bool IsExternalSQLiteProfile(const QString& profil)
{
    if (profileText(MPref2::kDatabaseType, profil) != QLatin1String(MPref2::kTypeRealSQL) ||
        profileText(MPref2::kDatabaseEmplacement, profil) != QLatin1String(MPref2::kEmplacementExterne))
        return false;
    const QString file = profileText(MPref2::kDatabaseFilename, profil);
    return !file.isEmpty() && QFileInfo(QDir::fromNativeSeparators(file)).isFile();
}

std::optional<cvxSettingsError> MigrateExternalDatabases()
{
    const QString folder = MPref2::PreferencesGetDatabaseFolder();
    if (folder.isEmpty())
        return cvxSettingsError{0, lsCommuns::kErreurEcritureFichier(), MPref2::kLeDossierNAPasEteTrouve()};
    const QString stem =
        QStringLiteral("cinovaxel_db_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    for (const QString& profil : MPref2::PreferencesGetProfilList()) {
        if (!IsExternalSQLiteProfile(profil))
            continue;
        const QString source = QDir::fromNativeSeparators(profileText(MPref2::kDatabaseFilename, profil));
        const QString copy = cvxDatabase::FirstFreeName(folder, stem);
        if (!QFile::copy(source, copy))
            return cvxSettingsError{0, lsCommuns::kErreurEcritureFichier(), copy};
        MPref2::PreferencesSetProfilValue(QLatin1String(MPref2::kDatabaseFilename), QDir::toNativeSeparators(copy),
                                          profil);
        MPref2::PreferencesSetProfilValue(QLatin1String(MPref2::kDatabaseEmplacement),
                                          QLatin1String(MPref2::kEmplacementInterne), profil);
    }
    MPref2::PreferencesSetGlobalValue(QStringLiteral("migration_interne_ok"), true);
    cvxSettingsError error;
    if (!MPref2::PreferencesWrite(&error))
        return error;
    return std::nullopt;
}

} // namespace cvxMigration
