/*
 * Runs cvxDatabase against a real MariaDB server: creation of the tables, refused connections,
 * integrity repair, schema upgrade, size statistics and backup. The usual path is a database from
 * filmDatabase, rows put in by run, a connection by connectServer, the operation, and then a look
 * at the outcome through run, which asks the server without cvxDatabase. The answer to a
 * connection tells the state of the tables, so a repair or an upgrade starts from DBIntegrityError
 * or DBOldFormat, and one that succeeds is followed by a second connection that must answer DBOk.
 */
#include "cvxDatabaseTestSupport.h"

#include "cvxMariaDbServer.h"
#include "cvxServerProfile.h"

#include <QRegularExpression>

using cvxTest::MariaDb;
using namespace cvxDatabaseTest;

namespace {

// A prefix that must be quoted: a backquote and a dash.
const QString kServerPrefix = QStringLiteral("ab`c-");

// Doubles each backquote in the name before wrapping it, so ab`c-films becomes `ab``c-films`. The
// copy is needed because replace changes the string it is called on.
QString quoted(const QString& name)
{
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
}

cvxDatabase::ErrorCodes connectServer(cvxDatabase& db, const QString& base, const QString& prefix = kServerPrefix,
                                      const QString& password = MariaDb::password())
{
    return db.ConnectDatabase(QStringLiteral("MySQL"), {}, MariaDb::host(), MariaDb::port(), base, MariaDb::user(),
                              password, prefix);
}

// A database of the run with the three tables under the prefix.
QString filmDatabase(const QString& prefix = kServerPrefix)
{
    const QString base = cvxTest::serverFilmDatabase(QStringLiteral("films"), prefix).base;
    EXPECT_FALSE(base.isEmpty());
    return base;
}

// A failed statement fails the test without ending it, as ASSERT can't be used in a function that
// returns a value. The output has a tab between columns and a newline after each row, as the
// expected strings do.
QString run(const QString& statements, const QString& base)
{
    const MariaDb::Result result = MariaDb::sql(statements, base);
    EXPECT_TRUE(result.ok) << result.errors.toStdString();
    return QString::fromUtf8(result.output);
}

// Ends with a semicolon so that several can be joined into one run. The number fills both places
// of %2: 41 gives ID 41 and the title 'Film 41'. The flags go in unchecked, so a test can store
// 'sorti' or an empty one.
QString insertFilm(int id, const char* sortie, const char* pret, const char* vu, const QString& prefix = kServerPrefix)
{
    return QStringLiteral("INSERT INTO %1 (ID, TitreVF, Sortie, PretEnCours, FilmVu) VALUES (%2, 'Film %2', '%3', "
                          "'%4', '%5');")
        .arg(quoted(prefix + QLatin1String("films")))
        .arg(id)
        .arg(QLatin1String(sortie), QLatin1String(pret), QLatin1String(vu));
}

// Drops a database this test created under a name of its own.
struct DropAtEnd
{
    QString name;
    // Runs too when an ASSERT leaves the test early; IF EXISTS covers a database that was never
    // made.
    ~DropAtEnd() { (void)MariaDb::sql(QLatin1String("DROP DATABASE IF EXISTS ") + quoted(name)); }
};

} // namespace

TEST(cvxDatabaseMySQL, CreatesQuotedInnoDBTablesAndKeepsExistingOnes)
{
    CVX_REQUIRE_MARIADB();
    const DropAtEnd base{MariaDb::createDatabase(QStringLiteral("quoted")) + QLatin1String("`x-1")};
    // The second pass meets tables that exist and hold film 41. CountAll and lastID below would
    // show it if they had been emptied or made anew.
    for (int pass = 0; pass < 2; ++pass) {
        const cvxError dbError = cvxDatabase::CreateMySQLDatabase(MariaDb::host(), MariaDb::port(), MariaDb::user(),
                                                                  MariaDb::password(), base.name, kServerPrefix);
        ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
        if (pass == 0)
            run(insertFilm(41, "NON", "NON", "NON"), base.name);
    }
    EXPECT_EQ(run(QStringLiteral("SELECT TABLE_NAME, ENGINE, TABLE_COLLATION FROM information_schema.TABLES WHERE "
                                 "TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME"),
                  base.name),
              QStringLiteral("ab`c-affiches\tInnoDB\tutf8mb4_general_ci\n"
                             "ab`c-emprunteurs\tInnoDB\tutf8mb4_general_ci\n"
                             "ab`c-films\tInnoDB\tutf8mb4_general_ci\n"));
    // MariaDB gives text defaults with their quotes and numbers without; NULL stands for no
    // default, and a line that ends in a tab has an empty EXTRA.
    EXPECT_EQ(run(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, COLUMN_KEY, EXTRA FROM "
                                 "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
                                 "'ab`c-affiches' ORDER BY ORDINAL_POSITION"),
                  base.name),
              QStringLiteral("ID\tbigint(20)\tNO\tNULL\tPRI\tauto_increment\n"
                             "DateHeureMAJ\tdatetime\tNO\t'0000-00-00 00:00:00'\t\t\n"
                             "IDFilm\tbigint(20)\tNO\t0\tMUL\t\n"
                             "Type\tvarchar(11)\tNO\t'JPG'\t\t\n"
                             "Taille\tint(11)\tNO\t0\t\t\n"
                             "Affiche\tlongblob\tNO\tNULL\t\t\n"));
    // A comparison is 1 or 0 in SQL, so each sum counts the columns that meet it: of 37, five may
    // be null and one, TitreVF, has an index that allows duplicates.
    EXPECT_EQ(run(QStringLiteral("SELECT count(*), sum(IS_NULLABLE = 'YES'), sum(COLUMN_NAME = 'TitreVF' AND "
                                 "COLUMN_KEY = 'MUL') FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                 "AND TABLE_NAME = 'ab`c-films'"),
                  base.name),
              QStringLiteral("37\t5\t1\n"));

    cvxDatabase db;
    EXPECT_EQ(connectServer(db, base.name), cvxDatabase::DBOk) << db.errorMessage().toStdString();
    EXPECT_EQ(db.lastID, 42);
    EXPECT_EQ(db.CountAll(), 1);
    qint64 v[6] = {0, 0, 0, 0, 0, 0};
    db.MySQLDBStats(v[0], v[1], v[2], v[3], v[4], v[5]);
    for (const qint64 size : v)
        EXPECT_GT(size, 0);
}

// The answers both engines share are in the connection tests; these are the server's own.
TEST(cvxDatabaseMySQL, ServerRefusalsAndTheConnectionCheck)
{
    CVX_REQUIRE_MARIADB();
    const QString base = filmDatabase();
    // Both answer DBOpenError, so the server's own error number is what tells a refused login
    // (1045) from a database that does not exist (1049).
    const struct
    {
        const char* name;
        QString base;
        QString password;
        qint64 code;
    } cases[] = {
        {"wrong password", base, QStringLiteral("wrong"), 1045},
        {"unknown base", base + QLatin1String("_none"), MariaDb::password(), 1049},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cvxDatabase db;
        EXPECT_EQ(connectServer(db, c.base, kServerPrefix, c.password), cvxDatabase::DBOpenError);
        EXPECT_EQ(db.errorCode(), c.code) << db.errorMessage().toStdString();
    }

    // The preferences' connection test.
    for (const auto& [password, expected] :
         {std::pair{QStringLiteral("wrong"), qint64(1045)}, std::pair{MariaDb::password(), qint64(0)}}) {
        const cvxError dbError =
            cvxDatabase::CheckMySQLDatabase(MariaDb::host(), MariaDb::port(), MariaDb::user(), password, base);
        EXPECT_EQ(dbError.code, expected) << dbError.message.toStdString();
        EXPECT_EQ(dbError.message.isEmpty(), expected == 0);
    }
}

// Flags are compared letter case included, as SQLite does, and the repair normalises them.
TEST(cvxDatabaseMySQL, RepairMendsFlagsThatDifferOnlyByLetterCase)
{
    CVX_REQUIRE_MARIADB();
    const QString base = filmDatabase();
    const QString films = quoted(kServerPrefix + QLatin1String("films"));
    // A collation such as utf8mb4_general_ci holds 'oui' equal to 'OUI', so a plain comparison on
    // the server would pass over film 1's PretEnCours and FilmVu.
    run(insertFilm(1, "sorti", "oui", "Non") + insertFilm(2, "OUI", "NON", ""), base);
    cvxDatabase db;
    ASSERT_EQ(connectServer(db, base), cvxDatabase::DBIntegrityError);
    EXPECT_EQ(db.UpdateDBIntegrity().size(), 5);
    EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    EXPECT_EQ(run(QStringLiteral("SELECT Sortie, PretEnCours, FilmVu FROM %1 ORDER BY ID").arg(films), base),
              QStringLiteral("OUI\tOUI\tNON\nOUI\tNON\tNON\n"));
    EXPECT_EQ(connectServer(db, base), cvxDatabase::DBOk);
}

TEST(cvxDatabaseMySQL, UpgradeAddsTheMissingColumns)
{
    CVX_REQUIRE_MARIADB();
    const QString base = filmDatabase();
    const QString films = quoted(kServerPrefix + QLatin1String("films"));
    // Takes away the last four of the 37 columns, which leaves Reference as the 33rd and last.
    run(insertFilm(1, "NON", "NON", "NON") +
            QStringLiteral("ALTER TABLE %1 DROP COLUMN BAChemin, DROP COLUMN BAType, DROP COLUMN MediaChemin, "
                           "DROP COLUMN MediaType;")
                .arg(films),
        base);
    cvxDatabase db;
    ASSERT_EQ(connectServer(db, base), cvxDatabase::DBOldFormat);
    const cvxError outcome = db.UpdateDBSchema();
    EXPECT_TRUE(outcome.isEmpty()) << outcome.text().toStdString();
    EXPECT_EQ(connectServer(db, base), cvxDatabase::DBOk);
    // Positions 33 to 37: Reference, then the four put back after it. A column added in another
    // place or with another type would change these rows.
    EXPECT_EQ(run(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT FROM "
                                 "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
                                 "'ab`c-films' AND ORDINAL_POSITION > 32 ORDER BY ORDINAL_POSITION"),
                  base),
              QStringLiteral("Reference\tvarchar(255)\tNO\t''\n"
                             "BAChemin\tvarchar(255)\tNO\t''\n"
                             "BAType\tvarchar(10)\tNO\t''\n"
                             "MediaChemin\tvarchar(255)\tNO\t''\n"
                             "MediaType\tvarchar(10)\tNO\t''\n"));
}

TEST(cvxDatabaseMySQL, StatsAreThoseOfTheProfileTablesOnly)
{
    CVX_REQUIRE_MARIADB();
    // "a_" as a pattern would also take the tables of the prefix "ab".
    const QString base = filmDatabase(QStringLiteral("a_"));
    const cvxError dbError = cvxDatabase::CreateMySQLDatabase(MariaDb::host(), MariaDb::port(), MariaDb::user(),
                                                              MariaDb::password(), base, QStringLiteral("ab"));
    ASSERT_EQ(dbError.code, 0);
    // Four hundred synopses of 2000 characters make abfilms far larger than the one-row a_films.
    // ANALYZE TABLE refreshes the statistics from which InnoDB's sizes in information_schema come,
    // so that the readings below don't rest on old numbers.
    run(QStringLiteral("INSERT INTO abfilms (TitreVF, Synopsis) SELECT seq, REPEAT('x', 2000) FROM seq_1_to_400;"
                       "INSERT INTO a_films (TitreVF, Sortie, PretEnCours, FilmVu) VALUES ('one', 'NON', 'NON', 'NON');"
                       "ANALYZE TABLE abfilms, a_films, a_affiches, a_emprunteurs;"),
        base);
    cvxDatabase db;
    ASSERT_EQ(connectServer(db, base, QStringLiteral("a_")), cvxDatabase::DBOk);
    qint64 v[6] = {-1, -1, -1, -1, -1, -1};
    db.MySQLDBStats(v[0], v[1], v[2], v[3], v[4], v[5]);
    // FIELD puts the tables in the order films, affiches, emprunteurs, which is the order of the
    // pairs in v; by name, affiches would come first.
    const QString expected = run(QStringLiteral("SELECT DATA_LENGTH, INDEX_LENGTH FROM information_schema.TABLES "
                                                "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME IN ('a_films', "
                                                "'a_affiches', 'a_emprunteurs') ORDER BY FIELD(TABLE_NAME, 'a_films', "
                                                "'a_affiches', 'a_emprunteurs')"),
                                 base);
    EXPECT_EQ(QStringLiteral("%1\t%2\n%3\t%4\n%5\t%6\n").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]).arg(v[4]).arg(v[5]),
              expected);
    const qint64 other = run(QStringLiteral("SELECT DATA_LENGTH FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                            "DATABASE() AND TABLE_NAME = 'abfilms'"),
                             base)
                             .trimmed()
                             .toLongLong();
    // Makes sure the test can tell the difference: with abfilms counted in, the sizes compared
    // above could not have matched.
    EXPECT_GT(other, v[0]);
}

TEST(cvxDatabaseMySQL, BackupCopiesTheFilmsTable)
{
    CVX_REQUIRE_MARIADB();
    const QString base = filmDatabase();
    run(insertFilm(3, "NON", "NON", "NON") + insertFilm(9, "NON", "OUI", "NON"), base);
    cvxDatabase db;
    ASSERT_EQ(connectServer(db, base), cvxDatabase::DBOk);
    QString done;
    const cvxError outcome = db.BackupDatabase(&done);
    ASSERT_TRUE(outcome.isEmpty()) << outcome.text().toStdString();
    const auto match =
        QRegularExpression(QStringLiteral("^Table 'ab`c-films' has been saved as '(ab`c-films_\\d{14})'$")).match(done);
    ASSERT_TRUE(match.hasMatch()) << done.toStdString();
    const QString copy = quoted(match.captured(1));
    // The insert gives no ID and gets 10, one past film 9, which shows that the copy kept the
    // auto-increment key as well as the rows.
    EXPECT_EQ(run(QStringLiteral("SELECT group_concat(ID ORDER BY ID), group_concat(PretEnCours ORDER BY ID) FROM %1;"
                                 "INSERT INTO %1 (TitreVF) VALUES ('next'); SELECT max(ID) FROM %1;")
                      .arg(copy),
                  base),
              QStringLiteral("3,9\tNON,OUI\n10\n"));

    // The names of the next seconds are taken: the backup says it failed and leaves them alone.
    const QDateTime now = QDateTime::currentDateTime();
    QString taken;
    // The backup's name carries the time at which it runs, so the current second and the two after
    // it are taken; a backup begun within that time meets one of them.
    for (int s = 0; s <= 2; ++s) {
        const QString name =
            quoted(kServerPrefix + QLatin1String("films_") + now.addSecs(s).toString(QStringLiteral("yyyyMMddhhmmss")));
        // The first name may be that of the backup made just above, within the same second; IF NOT
        // EXISTS then keeps that table and only row 77 is added.
        taken += QStringLiteral("CREATE TABLE IF NOT EXISTS %1 LIKE %2; INSERT INTO %1 (ID, TitreVF) VALUES (77, "
                                "'taken');")
                     .arg(name, quoted(kServerPrefix + QLatin1String("films")));
    }
    run(taken, base);
    EXPECT_FALSE(db.BackupDatabase().isEmpty());
    // Looks one second ahead of now, a name the earlier backup can't have had, so the table holds
    // the row 'taken' alone unless the failed backup wrote to it.
    EXPECT_EQ(run(QStringLiteral("SELECT group_concat(TitreVF) FROM %1")
                      .arg(quoted(kServerPrefix + QLatin1String("films_") +
                                  now.addSecs(1).toString(QStringLiteral("yyyyMMddhhmmss")))),
                  base),
              QStringLiteral("taken\n"));
}

// A statement that fails part-way rolls back the repairs before it, on either engine.
TEST(cvxDatabaseMySQL, RepairRollsBackOnEitherEngine)
{
    CVX_REQUIRE_MARIADB();
    const QString path = newFilmDatabase();
    // The trigger refuses a change of PretEnCours but lets one of Sortie through, so the repair of
    // 'Sorti' can succeed before that of 'x' fails.
    sqliteShell(path, QStringLiteral("INSERT INTO films (TitreVF, Sortie, PretEnCours, FilmVu) VALUES ('A', 'Sorti', "
                                     "'x', 'NON');"
                                     "CREATE TRIGGER refuse BEFORE UPDATE OF PretEnCours ON films "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const QString base = filmDatabase();
    const QString films = quoted(kServerPrefix + QLatin1String("films"));
    // DELIMITER is a command of the client and needs a line of its own; it keeps the semicolons
    // inside the trigger from ending the statement. This trigger runs whichever column changes,
    // hence the comparison of NEW with OLD.
    run(insertFilm(1, "Sorti", "x", "NON") +
            QStringLiteral("\nDELIMITER //\nCREATE TRIGGER refuse BEFORE UPDATE ON %1 FOR EACH ROW "
                           "IF NEW.PretEnCours <> OLD.PretEnCours THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                           "'refused'; END IF//\nDELIMITER ;\n")
                .arg(films),
        base);

    for (const bool sqlite : {true, false}) {
        SCOPED_TRACE(sqlite ? "SQLite" : "MySQL");
        cvxDatabase db;
        ASSERT_EQ(sqlite ? connectFile(db, path) : connectServer(db, base), cvxDatabase::DBIntegrityError);
        // The steps before the failure were undone, so none of them is reported.
        EXPECT_EQ(db.UpdateDBIntegrity(), QStringList());
        EXPECT_NE(db.errorCode(), 0);
        EXPECT_TRUE(db.errorMessage().contains(QLatin1String("refused"))) << db.errorMessage().toStdString();
        const QString row = sqlite ? sqliteShell(path, QStringLiteral("SELECT Sortie, PretEnCours FROM films;"))
                                   : run(QStringLiteral("SELECT Sortie, PretEnCours FROM %1").arg(films), base);
        // 'Sorti' still there shows the first repair undone. The two clients differ only in the
        // column separator: a bar for SQLite, a tab for MariaDB.
        EXPECT_EQ(row, sqlite ? QStringLiteral("Sorti|x\n") : QStringLiteral("Sorti\tx\n"));
    }
}
