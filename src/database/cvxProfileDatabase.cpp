#include "cvxProfileDatabase.h"

#include "MPref2.h"
#include "MPref2Catalogue.h"

cvxProfileDatabase cvxProfileDatabase::FromPreferences(const QString& profil)
{
    auto text = [&profil](const char* key) {
        return MPref2::AsText(MPref2::PreferencesGetProfilValue(QLatin1String(key), profil));
    };
    cvxProfileDatabase d;
    d.type = text(MPref2::kDatabaseType);
    d.filename = text(MPref2::kDatabaseFilename);
    d.host = text("database/host");
    d.port = MPref2::AsInteger(MPref2::PreferencesGetProfilValue(QStringLiteral("database/port"), profil));
    d.base = text("database/base");
    d.user = text("database/user");
    d.password = text("database/password");
    d.prefix = text(MPref2::kDatabasePrefix);
    d.emplacement = text(MPref2::kDatabaseEmplacement);
    return d;
}

bool cvxProfileDatabase::isSQLite() const
{
    return type == QLatin1String(MPref2::kTypeRealSQL);
}

cvxDatabase::ErrorCodes cvxProfileDatabase::Connect(cvxDatabase& db) const
{
    return db.ConnectDatabase(type, filename, host, port, base, user, password, prefix);
}
