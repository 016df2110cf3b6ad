/*
 * Builds database settings from a profile's preferences, tells whether two of them reach the same
 * films, and opens a connection with them. SameConnection settles two SQLite profiles by file and
 * prefix and leaves every other pair to SameDatabase, which also asks SameFile when both are
 * files.
 */
#include "cvxProfileDatabase.h"

#include "MPref2.h"
#include "MPref2Catalogue.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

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

bool cvxProfileDatabase::SameDatabase(const cvxProfileDatabase& other) const
{
    const auto same = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    if (!same(type, other.type))
        return false;
    const bool file = same(type, QLatin1String(MPref2::kTypeRealSQL));
    if (file && !SameFile(other))
        return false;
    // Asked of files too: two profiles on one file that differ in host or base are not the same
    // here, though they are for SameConnection.
    if (!(same(host, other.host) && same(base, other.base) && same(prefix, other.prefix)))
        return false;
    if (file)
        return true;
    // Two servers on one host, or two accounts that see different grants, are not one database.
    return port == other.port && user == other.user;
}

bool cvxProfileDatabase::SameConnection(const cvxProfileDatabase& other) const
{
    if (!isSQLite() || !other.isSQLite())
        return SameDatabase(other);
    // One file under the prefixes "a_" and "b_" counts as two databases.
    return SameFile(other) && prefix.compare(other.prefix, Qt::CaseInsensitive) == 0;
}

bool cvxProfileDatabase::SameFile(const cvxProfileDatabase& other) const
{
    struct stat mine = {};
    struct stat theirs = {};
    // An inode number is unique only within its device, so both must agree. When either file can't
    // be reached, the cleaned names decide: "x//f.db" and "x/./f.db" match, but a relative and an
    // absolute name of one file don't, since cleaning makes no path absolute.
    if (::stat(QFile::encodeName(filename).constData(), &mine) == 0 &&
        ::stat(QFile::encodeName(other.filename).constData(), &theirs) == 0)
        return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
    // File names are told apart by letter case, as the file system does.
    return QDir::cleanPath(filename) == QDir::cleanPath(other.filename);
}

cvxDatabase::ErrorCodes cvxProfileDatabase::Connect(cvxDatabase& db, int answerSeconds) const
{
    // Set ahead of the connection, so that the limit is already known when it opens.
    db.SetAnswerTimeout(answerSeconds);
    const cvxDatabase::ErrorCodes answer = db.ConnectDatabase(type, filename, host, port, base, user, password, prefix);
    // Flags that could not even be checked leave a database no more usable than an unopened one.
    if (db.errorCode() == 0)
        return answer;
    // Reached with any error set, whatever the answer was: the connection is closed and the answer
    // becomes DBOpenError, so a caller given another answer knows that no error was set.
    db.Disconnect();
    return cvxDatabase::DBOpenError;
}
