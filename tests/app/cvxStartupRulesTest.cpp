/*
 * Checks the texts and sizes that cvxStartupRules works out from plain values: the window title,
 * the message for a failed connection and the list of poster widths. Profiles are filled in by
 * hand and error codes passed in directly, so no database is opened. Expected results sit in
 * tables, and each row is one call.
 */
#include "cvxStartupRules.h"
#include "cvxDatabase.h"
#include "cvxProfileDatabase.h"

#include <gtest/gtest.h>

TEST(StartupRules, TitleNamesTheProfileAndWhereItsDatabaseLies)
{
    struct Case
    {
        const char* type;
        const char* place;
        const char* file;
        const char* expected;
    };
    // An external SQLite file adds its name in brackets, a server adds user@host, and an internal
    // file adds nothing. The Windows path is cut to "films.data" while the slash path stays whole.
    // An empty file name still gives the brackets and the space before the closing one.
    const Case cases[] = {
        {"RealSQL", "Externe", "D:\\Data\\films.data", "Cinovaxel 1.2.3 - Films (films.data )"},
        {"RealSQL", "Externe", "/home/me/films.data", "Cinovaxel 1.2.3 - Films (/home/me/films.data )"},
        {"RealSQL", "Externe", "", "Cinovaxel 1.2.3 - Films ( )"},
        {"RealSQL", "Interne", "D:\\Data\\films.data", "Cinovaxel 1.2.3 - Films"},
        {"MySQL", "Externe", "ignored.data", "Cinovaxel 1.2.3 - Films (collection@db.example )"},
    };
    for (const Case& c : cases) {
        cvxProfileDatabase db;
        db.type = QString::fromLatin1(c.type);
        db.emplacement = QString::fromLatin1(c.place);
        db.filename = QString::fromLatin1(c.file);
        db.base = QStringLiteral("collection");
        db.host = QStringLiteral("db.example");
        db.user = QStringLiteral("me");
        db.port = 3307;
        EXPECT_EQ(cvxStartupRules::WindowTitle(QStringLiteral("Cinovaxel 1.2.3"), QStringLiteral("Films"), db),
                  QString::fromLatin1(c.expected));
    }
}

TEST(StartupRules, FailureMessageFollowsTheKindOfDatabaseAndError)
{
    cvxProfileDatabase sqlite;
    sqlite.type = QStringLiteral("RealSQL");
    sqlite.filename = QStringLiteral("/data/films.data");
    cvxProfileDatabase mysql;
    mysql.type = QStringLiteral("MySQL");
    mysql.base = QStringLiteral("collection");
    mysql.host = QStringLiteral("db.example");
    mysql.port = 3307;
    mysql.user = QStringLiteral("me");
    struct Case
    {
        // A reference, not a copy: sqlite and mysql are declared before the table and must outlive
        // it.
        const cvxProfileDatabase& db;
        qint64 code;
        QString title;
        QString detailStart;
    };
    // The same code can read differently by database: kCodeDamagedFile is a corrupted file for
    // SQLite but "not found" for MySQL. 1049, 2003, 2013 and 1045 are MySQL's unknown database, no
    // connection, lost connection and access denied; 5 and 14 are SQLite's busy and can't open.
    const Case cases[] = {
        {sqlite, cvxDatabase::kCodeDamagedFile, QStringLiteral("File data corrupted."),
         QStringLiteral("The file '/data/films.data' seems corrupted or invalid.\n\nCheck preferences.")},
        {sqlite, cvxDatabase::kCodeFileNotFound, QStringLiteral("Database file not found"),
         QStringLiteral("Database '/data/films.data' can't be found.\n\nYou probably moved")},
        {mysql, 1049, QStringLiteral("Database file not found"),
         QStringLiteral("MySQL 'collection' not found.\n\nOpen preferences")},
        {mysql, 2003, QStringLiteral("MySQL server unreachable"),
         QStringLiteral("The MySQL server db.example:3307 can't be reached.")},
        {mysql, 2013, QStringLiteral("MySQL server unreachable"),
         QStringLiteral("The MySQL server db.example:3307 did not answer.")},
        {mysql, 1045, QStringLiteral("MySQL access denied"),
         QStringLiteral("The MySQL server refused the user 'me' access to the database 'collection'.")},
        {sqlite, 5, QStringLiteral("Database file in use"),
         QStringLiteral("The database file '/data/films.data' is locked by another program.")},
        {sqlite, 14, QStringLiteral("Database file can't be opened"),
         QStringLiteral("The database file '/data/films.data' can't be opened.")},
        {mysql, cvxDatabase::kCodeDamagedFile, QStringLiteral("Database file not found"),
         QStringLiteral("MySQL 'collection' not found.")},
    };
    for (const Case& c : cases) {
        const cvxError failure = cvxStartupRules::ConnectionFailure(c.db, {c.code, {}, QStringLiteral("said"), {}});
        EXPECT_EQ(failure.title, c.title);
        // Only the start of the message is compared, so a row holds for any text that follows it.
        EXPECT_TRUE(failure.message.startsWith(c.detailStart)) << failure.message.toStdString();
    }
    // The user's Stop of the wait for a file another program holds is told as the Stop, the
    // database's refusal left out.
    const cvxError stopped = cvxStartupRules::ConnectionFailure(sqlite, {5, {}, QStringLiteral("said"), {}}, true);
    EXPECT_EQ(stopped.title, QStringLiteral("Process cancelled by user"));
    EXPECT_TRUE(stopped.message.startsWith(
        QStringLiteral("The database file '/data/films.data' is locked by another program.")))
        << stopped.message.toStdString();
    // "said" stands for the database's own words, which must not reach the user after a Stop.
    EXPECT_FALSE(stopped.message.contains(QStringLiteral("said"))) << stopped.message.toStdString();
}

TEST(StartupRules, PosterWidthsGoBy25To250ThenBy50To800)
{
    // Steps of 25 from 75 to 250 give 8 widths and steps of 50 from 300 to 800 give 11, so 19 in
    // all. 250 appears once, although both ranges meet there.
    const QList<qint64> expected = {75,  100, 125, 150, 175, 200, 225, 250, 300, 350,
                                    400, 450, 500, 550, 600, 650, 700, 750, 800};
    EXPECT_EQ(cvxStartupRules::PosterSizes(), expected);
}
