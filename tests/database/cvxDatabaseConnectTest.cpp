/*
 * Runs cvxDatabase on freshly made film databases and checks what connecting, repairing, upgrading
 * and counting answer. Most tests make a file with newFilmDatabase, fill or damage it through
 * sqliteShell, then connect and compare the answer with errorCode and lastID. The Connection suite
 * does this for each engine through its fixture, with table names taken from table(). Connecting
 * comes before repair or upgrade, because its answer says which of the two the file needs;
 * connecting again afterwards must give DBOk.
 */
#include "cvxDatabaseTestSupport.h"
#include "cvxFilmStoreFixture.h"

#include "MPref2Texts.h"
#include "cvxServerProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

using namespace cvxDatabaseTest;

namespace {

// An old film table: the columns before Reference (only those the checks read).
const char* const kOldFilms = "DROP TABLE films; CREATE TABLE films (ID integer NOT NULL PRIMARY KEY AUTOINCREMENT, "
                              "TitreVF varchar(255) NOT NULL default '', Sortie varchar(10) default '', "
                              "PretEnCours varchar(10) default '', FilmVu varchar(5) default 'NON'";

// Gives one INSERT statement ending in a semicolon, so that several calls can be joined with +
// into one script. The flag texts go between quotes unescaped and so must hold no apostrophe.
QString film(int id, const char* sortie, const char* pret, const char* vu)
{
    // A null pointer becomes the keyword NULL, without quotes, while "" becomes an empty string;
    // the repair test needs both kinds.
    const auto value = [](const char* v) {
        return v ? QStringLiteral("'%1'").arg(QLatin1String(v)) : QStringLiteral("NULL");
    };
    // The first arg() fills both places of %1, so film 7 is titled 'Film 7'. The three flags are
    // then filled in a single call, which keeps a percent sign in one of them from being read as a
    // place marker.
    return QStringLiteral(
               "INSERT INTO films (ID, TitreVF, Sortie, PretEnCours, FilmVu) VALUES (%1, 'Film %1', %2, %3, %4);")
        .arg(id)
        .arg(value(sortie), value(pret), value(vu));
}

} // namespace

// Every reading here is made without a file, so each one must give its empty value instead of
// failing.
TEST(cvxDatabase, NewObjectIsEmptyAndUnconnected)
{
    cvxDatabase db;
    EXPECT_EQ(db.errorCode(), 0);
    EXPECT_TRUE(db.errorMessage().isEmpty());
    // A new object has 0 here, whereas a connection that fails or finds no films leaves -1.
    EXPECT_EQ(db.lastID, 0);
    EXPECT_EQ(db.Count(), 0);
    EXPECT_TRUE(db.IDList().isEmpty());
    EXPECT_TRUE(db.selectedID.isEmpty());
    // Closing before any connection was made must do no harm, and the count after it is still 0.
    db.CloseDatabase();
    EXPECT_EQ(db.CountAll(), 0);
    db.SetTempFolder(cvxTest::tempPath(QStringLiteral("tmp")));
    EXPECT_EQ(db.TempFolder(), cvxTest::tempPath(QStringLiteral("tmp")));
    // Called without a folder, it goes back to the system's temporary folder and drops the one set
    // above.
    db.SetTempFolder();
    EXPECT_EQ(db.TempFolder(), QDir::tempPath());
}

namespace {

// A fresh film database of the engine for each case.
class Connection : public cvxFilmStoreTest::FilmStore
{
protected:
    // Gives the next case a database that the earlier cases have not touched; one of them drops
    // the films table. It returns void because the ASSERT macros can only be used in such
    // functions.
    void renew(const QString& name)
    {
        // On the server the case's name is not used: the base is asked for under the same name
        // each time, and its answer replaces the fixture's base.
        if (mariadb()) {
            base = cvxTest::serverFilmDatabase(QStringLiteral("answers"), cvxFilmStoreTest::kPrefix).base;
            ASSERT_FALSE(base.isEmpty());
        } else {
            file = newFilmDatabase(name + QLatin1String(".data"));
        }
    }

    // Does what film() does, but for the fixture's engine: the table name comes from table(), so
    // the places for the ID and the flags move up by one.
    [[nodiscard]] QString insert(int id, const char* sortie, const char* pret, const char* vu) const
    {
        const auto value = [](const char* v) {
            return v ? QStringLiteral("'%1'").arg(QLatin1String(v)) : QStringLiteral("NULL");
        };
        return QStringLiteral("INSERT INTO %1 (ID, TitreVF, Sortie, PretEnCours, FilmVu) VALUES (%2, 'Film %2', %3, "
                              "%4, %5);")
            .arg(table("films"))
            .arg(id)
            .arg(value(sortie), value(pret), value(vu));
    }

    // A film table of before the newer columns (only the columns the checks read), plus the given ones.
    [[nodiscard]] QString oldFilms(const char* more = "") const
    {
        // ID has no automatic numbering here, so rows must bring their own, as insert() does. The
        // extra columns are pasted right after FilmVu's definition and must therefore begin with a
        // comma, as in ", Reference varchar(255) default ''".
        return QStringLiteral("DROP TABLE %1; CREATE TABLE %1 (ID bigint NOT NULL PRIMARY KEY, TitreVF varchar(255) "
                              "NOT NULL default '', Sortie varchar(10) default '', PretEnCours varchar(10) default '', "
                              "FilmVu varchar(5) default 'NON'%2);")
            .arg(table("films"), QLatin1String(more));
    }
};

} // namespace

// Checks the answer together with errorCode and lastID. An old format or a bad flag is an answer
// but not an error: errorCode stays 0 for both, and only the missing films table sets it.
TEST_P(Connection, Answers)
{
    struct Case
    {
        const char* name;
        QString setup; // SQL run on a new film database
        cvxDatabase::ErrorCodes answer;
        qint64 sqliteCode;
        qint64 mysqlCode;
        qint64 lastID;
        // Set for a row that is tried on SQLite alone; the other rows leave it out and run on both
        // engines.
        bool sqliteOnly = false;
    };
    // With films 7 and 41, lastID is 42, one above the highest ID; it is -1 for an empty
    // collection and for the answers other than DBOk. The "no Reference" row also has 'x' in all
    // three flags and still expects DBOldFormat, so the missing columns decide before the flags
    // do. Having Reference alone is not enough to count as current.
    const Case cases[] = {
        {"empty collection", {}, cvxDatabase::DBOk, 0, 0, -1},
        {"sound flags", insert(7, "NON", "OUI", "NON") + insert(41, "OUI", "NON", "OUI"), cvxDatabase::DBOk, 0, 0, 42},
        {"no Reference", oldFilms() + insert(1, "x", "x", "x"), cvxDatabase::DBOldFormat, 0, 0, -1},
        {"only Reference added", oldFilms(", Reference varchar(255) default ''"), cvxDatabase::DBOldFormat, 0, 0, -1},
        {"NULL FilmVu", insert(1, "NON", "NON", nullptr), cvxDatabase::DBIntegrityError, 0, 0, -1, true},
        {"empty FilmVu", insert(1, "NON", "NON", ""), cvxDatabase::DBIntegrityError, 0, 0, -1},
        {"Sorti in Sortie", insert(1, "Sorti", "NON", "NON"), cvxDatabase::DBIntegrityError, 0, 0, -1},
        {"letter case", insert(1, "NON", "oui", "NON"), cvxDatabase::DBIntegrityError, 0, 0, -1},
        {"no films table", QStringLiteral("DROP TABLE %1;").arg(table("films")), cvxDatabase::DBOpenError,
         cvxDatabase::kCodeDamagedFile, 1146, -1},
    };
    for (const Case& c : cases) {
        if (c.sqliteOnly && mariadb())
            continue;
        SCOPED_TRACE(c.name);
        renew(QString::fromLatin1(c.name));
        if (!c.setup.isEmpty())
            sql(c.setup);
        // A separate object for each case, so that no error or lastID is carried over from the
        // case before.
        cvxDatabase other;
        EXPECT_EQ(connect(other), c.answer);
        // The engines report a missing table under different codes, hence the two columns in the
        // table of cases.
        EXPECT_EQ(other.errorCode(), mariadb() ? c.mysqlCode : c.sqliteCode) << other.errorMessage().toStdString();
        EXPECT_EQ(other.lastID, c.lastID);
    }
}

// TEST_P only describes the test; it runs once for each engine that this line supplies.
CVX_FILM_STORE_ENGINES(Connection);

// Two codes are told apart: a path with no file behind it, and a file that is there but cannot be
// read as a database.
TEST(cvxDatabase, FileThatCannotBeOpened)
{
    const QString missing = cvxTest::tempPath(QStringLiteral("missing.data"));
    const QString garbage = cvxTest::tempPath(QStringLiteral("garbage.data"));
    cvxTest::writeFile(garbage, QByteArray(8192, '\x5a'));
    const QString truncated = newFilmDatabase(QStringLiteral("truncated.data"));
    sqliteShell(truncated, film(1, "NON", "NON", "NON"));
    // SQLite's file header takes 100 bytes, so the file still starts like a database but has lost
    // its table pages.
    QFile::resize(truncated, 100);

    // An empty path and a folder (tempRoot) count as not found, just like a name that does not
    // exist.
    struct Case
    {
        QString path;
        qint64 code;
    } const cases[] = {
        {missing, cvxDatabase::kCodeFileNotFound},
        {QString(), cvxDatabase::kCodeFileNotFound},
        {cvxTest::tempRoot(), cvxDatabase::kCodeFileNotFound},
        {garbage, cvxDatabase::kCodeDamagedFile},
        {truncated, cvxDatabase::kCodeDamagedFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        cvxDatabase db;
        EXPECT_EQ(connectFile(db, c.path), cvxDatabase::DBOpenError);
        EXPECT_EQ(db.errorCode(), c.code) << db.errorMessage().toStdString();
        EXPECT_EQ(db.lastID, -1);
    }
    cvxDatabase db;
    (void)connectFile(db, missing);
    EXPECT_EQ(db.errorMessage(), QStringLiteral("The file was not found"));
    // SQLite creates a missing file when opened with its default flags, so a failed connection
    // must be seen to leave nothing behind.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// CountAll on a closed object opens the same file again by itself, which is why 2 is expected
// right after CloseDatabase.
TEST(cvxDatabase, ReconnectsAfterCloseButNeverCreatesTheFile)
{
    const QString path = newFilmDatabase();
    sqliteShell(path, film(1, "NON", "NON", "NON") + film(2, "NON", "NON", "NON"));
    cvxDatabase db;
    ASSERT_EQ(connectFile(db, path), cvxDatabase::DBOk);
    db.CloseDatabase();
    EXPECT_EQ(db.CountAll(), 2);
    // The count above has opened the file again. Without this close, a Unix system would let the
    // open connection go on reading the removed file, and the count could still be 2.
    db.CloseDatabase();
    QFile::remove(path);
    EXPECT_EQ(db.CountAll(), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Six films cover the spellings to repair: Sorti in either case becomes OUI, Oui and oui become
// OUI, and NULL, empty, 'x', 'non' and 'Non' become NON. Film 2, for example, goes from sorti,
// NULL, oui to OUI, NON, OUI.
TEST(cvxDatabase, RepairBringsEveryFlagToOuiOrNon)
{
    const QString path = newFilmDatabase();
    sqliteShell(path, film(1, "Sorti", "OUI", "NON") + film(2, "sorti", nullptr, "oui") + film(3, nullptr, "x", "Non") +
                          film(4, "", "non", nullptr) + film(5, "OUI", "NON", "OUI") + film(6, "Oui", "", "NON"));
    cvxDatabase db;
    // The answer is an error, yet the object stays usable: the repair below runs on this same
    // connection.
    ASSERT_EQ(connectFile(db, path), cvxDatabase::DBIntegrityError);

    // The lines returned are compared in order, three of them for Sortie and one for each of the
    // other two flags.
    const QStringList lines = db.UpdateDBIntegrity();
    EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("Field 'Mark as 'Out'' = 'OUI'"),
                         QStringLiteral("Field 'Mark as 'Out'' = 'NON'"),
                         QStringLiteral("Field 'Mark as 'Out''"),
                         QStringLiteral("Field 'Currently lend' = 'NON'"),
                         QStringLiteral("Field 'Movie seen' = 'NON'"),
                     }));
    EXPECT_EQ(sqliteShell(path, QStringLiteral("SELECT Sortie, PretEnCours, FilmVu FROM films ORDER BY ID;")),
              QStringLiteral("OUI|OUI|NON\nOUI|NON|OUI\nNON|NON|NON\nNON|NON|NON\nOUI|NON|OUI\nOUI|NON|NON\n"));
    EXPECT_EQ(connectFile(db, path), cvxDatabase::DBOk);
    // The highest ID is 6, and lastID is given again now that the file is sound.
    EXPECT_EQ(db.lastID, 7);
}

// An earlier DBOk for a path may be relied on only while the file's content is the same. The
// second connection covers the unchanged file, the third a changed one.
TEST(cvxDatabase, AFileFoundIntactIsCheckedAgainOnceAnotherProgramChangedIt)
{
    const QString path = newFilmDatabase();
    sqliteShell(path, film(1, "NON", "NON", "NON") + film(2, "OUI", "NON", "OUI"));
    {
        // Both objects end with this block, so neither holds the file open while the shell writes
        // to it.
        cvxDatabase first;
        ASSERT_EQ(connectFile(first, path), cvxDatabase::DBOk);
        cvxDatabase second;
        ASSERT_EQ(connectFile(second, path), cvxDatabase::DBOk);
    }
    // Same length, same size of file: only the flag's value differs.
    const qint64 size = QFileInfo(path).size();
    sqliteShell(path, QStringLiteral("UPDATE films SET FilmVu = 'Vu!' WHERE ID = 2;"));
    ASSERT_EQ(QFileInfo(path).size(), size);
    cvxDatabase third;
    EXPECT_EQ(connectFile(third, path), cvxDatabase::DBIntegrityError);
    // The opposite direction: a bad answer must not stick to the path either once the flag is
    // right again.
    sqliteShell(path, QStringLiteral("UPDATE films SET FilmVu = 'OUI' WHERE ID = 2;"));
    cvxDatabase fourth;
    EXPECT_EQ(connectFile(fourth, path), cvxDatabase::DBOk);
}

// The table starts with five columns, or seven when partly upgraded, and must end with ten in both
// cases. Adding a column that is already there would be an SQL error, so the upgrade has to look
// first.
TEST(cvxDatabase, UpgradeAddsOnlyTheMissingColumns)
{
    struct Case
    {
        const char* name;
        const char* present; // newer columns the old table already has
    } const cases[] = {
        {"old format", ""},
        {"partly upgraded", ", Reference varchar(255) default '', BAType varchar(10) default ''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = newFilmDatabase(QString::fromLatin1(c.name) + QLatin1String(".data"));
        // kOldFilms leaves its column list open, so the extra columns and the closing bracket are
        // added here before the film is inserted.
        sqliteShell(path, QLatin1String(kOldFilms) + QLatin1String(c.present) + QLatin1String(");") +
                              film(1, "NON", "NON", "NON"));
        cvxDatabase db;
        ASSERT_EQ(connectFile(db, path), cvxDatabase::DBOldFormat);
        QString done;
        // An empty cvxError means success; the text for the user comes back separately through the
        // pointer, which may be left out, as further down.
        const cvxError outcome = db.UpdateDBSchema(&done);
        EXPECT_TRUE(outcome.isEmpty()) << outcome.text().toStdString();
        EXPECT_EQ(done, QStringLiteral("Database updated"));
        EXPECT_EQ(connectFile(db, path), cvxDatabase::DBOk);
        // 10 is the number of columns. The second line shows that the film outlived the upgrade:
        // its title, then five separators with nothing between them for the five newer columns.
        EXPECT_EQ(
            sqliteShell(path, QStringLiteral("SELECT count(*) FROM pragma_table_info('films');"
                                             "SELECT TitreVF, Reference, BAChemin, BAType, MediaChemin, MediaType "
                                             "FROM films;")),
            QStringLiteral("10\nFilm 1|||||\n"));
    }
    // A current database needs nothing and stays as it is.
    const QString current = newFilmDatabase();
    // The schema's text is compared before and after, which would show any column added or table
    // rebuilt.
    const QString before = sqliteShell(current, QStringLiteral(".schema"));
    cvxDatabase db;
    ASSERT_EQ(connectFile(db, current), cvxDatabase::DBOk);
    EXPECT_TRUE(db.UpdateDBSchema().isEmpty());
    EXPECT_EQ(sqliteShell(current, QStringLiteral(".schema")), before);
}

// Checks the four figures of DBCount, then that one failing count does not spoil the others.
TEST(cvxDatabase, CountsOfFilmsPostersAndLoans)
{
    const QString path = newFilmDatabase();
    sqliteShell(path,
                film(1, "NON", "NON", "NON") + film(2, "NON", "OUI", "NON") + film(3, "NON", "NON", "NON") +
                    QStringLiteral("INSERT INTO affiches (IDFilm, Taille, Affiche) VALUES (1, 900, zeroblob(900)), "
                                   "(2, 100, zeroblob(100));"
                                   "INSERT INTO emprunteurs (Emprunteur, DateEmprunt, IDFilm) VALUES ('Ann', "
                                   "'2024-01-01', 2);"));
    cvxDatabase db;
    ASSERT_EQ(connectFile(db, path), cvxDatabase::DBOk);
    qint64 films = 0, posters = 0, loans = 0, bytes = 0;
    EXPECT_TRUE(db.DBCount(films, posters, loans, bytes));
    // Three films, two posters, one loan, and 900 + 100 = 1000 bytes of posters.
    EXPECT_EQ(std::vector<qint64>({films, posters, loans, bytes}), std::vector<qint64>({3, 2, 1, 1000}));
    EXPECT_EQ(db.CountAll(), 3);

    // A table that cannot be counted leaves the caller's figure alone; an empty sum reads 0.
    sqliteShell(path, QStringLiteral("DROP TABLE emprunteurs; DELETE FROM affiches;"));
    // A value that no count can give, so that an overwritten figure would show.
    loans = -5;
    // The answer is false because of the loans alone; posters and bytes are still brought up to
    // date, to 0.
    EXPECT_FALSE(db.DBCount(films, posters, loans, bytes));
    EXPECT_NE(db.errorCode(), 0);
    EXPECT_EQ(std::vector<qint64>({films, posters, loans, bytes}), std::vector<qint64>({3, 0, -5, 0}));
}

// Each object has a connection of its own, so workers can use theirs beside the main thread's.
TEST(cvxDatabase, ObjectsOnSeveralThreadsKeepTheirOwnConnections)
{
    // The two files hold different numbers of films, 2 and 1, so a connection that reached the
    // wrong file would show up as a wrong count.
    const QString path = newFilmDatabase();
    sqliteShell(path, film(1, "NON", "NON", "NON") + film(2, "NON", "NON", "NON"));
    const QString other = newFilmDatabase(QStringLiteral("other.data"));
    sqliteShell(other, film(5, "NON", "NON", "NON"));

    // Each round makes, connects and destroys its own object on the thread that uses it. Failures
    // are only counted here and are judged on the main thread.
    const auto work = [](const QString& file, qint64 expected, int* failures) {
        for (int i = 0; i < 40; ++i) {
            cvxDatabase db;
            if (connectFile(db, file) != cvxDatabase::DBOk || db.CountAll() != expected)
                ++*failures;
        }
    };
    // One counter for each worker, so none is shared; they are added up only after both joins.
    int failures[3] = {0, 0, 0};
    std::thread first(work, path, 2, &failures[0]);
    std::thread second(work, other, 1, &failures[1]);
    work(path, 2, &failures[2]);
    first.join();
    second.join();
    EXPECT_EQ(failures[0] + failures[1] + failures[2], 0);
}

// A large file is scanned on several connections, each over a range of its IDs: a bad flag is
// found in whichever range it lies, the first (read by the calling thread) or any other.
TEST(cvxDatabase, ALargeFilesFlagsAreCheckedInEveryRangeOfItsFilms)
{
    // Only eight rows, but with IDs up to 40000, so films lie at both ends of the ID span and in
    // between.
    const int ids[] = {1, 4000, 9000, 17000, 25000, 33000, 39999, 40000};
    const struct
    {
        const char* name;
        int badFilm; // 0: none
        cvxDatabase::ErrorCodes expected;
    } cases[] = {
        {"all valid", 0, cvxDatabase::DBOk},
        {"first film", 1, cvxDatabase::DBIntegrityError},
        {"middle film", 17000, cvxDatabase::DBIntegrityError},
        {"last film", 40000, cvxDatabase::DBIntegrityError},
    };
    // One film at most gets a bad PretEnCours, and the others keep OUI, so the answer depends on
    // that single row being read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = newFilmDatabase(QString::fromLatin1(c.name) + QLatin1String(".data"));
        QString inserts;
        for (const int id : ids)
            inserts += id == c.badFilm ? film(id, "NON", "Prêté", "NON") : film(id, "NON", "OUI", "NON");
        sqliteShell(path, inserts);
        cvxDatabase db;
        EXPECT_EQ(connectFile(db, path), c.expected);
    }
}

// A link planted where the profile's journal goes, to a file that reads as a journal to roll back:
// SQLite (its shell too) can't open the profile and says only that; the message names the link.
TEST(cvxDatabase, AProfileWhoseJournalIsALinkSaysSo)
{
    // The film is written before the link is planted, because afterwards the shell cannot open the
    // file any more.
    const QString path = newFilmDatabase(QStringLiteral("A.data"));
    sqliteShell(path, film(1, "NON", "NON", "NON"));
    const QString target = cvxTest::tempPath(QStringLiteral("elsewhere.bin"));
    // 8 + 504 bytes, 512 in all.
    const QByteArray journal = QByteArray::fromHex("d9d505f920a163d7") + QByteArray(504, '\0');
    ASSERT_TRUE(cvxTest::writeFile(target, journal));
    ASSERT_TRUE(QFile::link(target, path + QStringLiteral("-journal")));
    int shellExit = 0;
    const QByteArray counted = cvxTest::runProgram(QStringLiteral("sqlite3"),
                                                   {path, QStringLiteral("SELECT COUNT(*) FROM films")}, &shellExit);
    // Proves the setup first: if the shell could still open the file, the link would not be what
    // stops the connection below.
    ASSERT_NE(shellExit, 0) << "the shell opens it: " << counted.toStdString();

    cvxDatabase db;
    EXPECT_EQ(connectFile(db, path), cvxDatabase::DBOpenError);
    EXPECT_TRUE(db.errorMessage().contains(QStringLiteral("symbolic link"))) << db.errorMessage().toStdString();
    EXPECT_TRUE(db.errorMessage().contains(QDir::toNativeSeparators(path + QStringLiteral("-journal"))));
    // Opening the profile must not write through the link or empty the file behind it, so the
    // bytes are compared with those written.
    QFile left(target);
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.readAll(), journal) << "the file the link names was left as it was";
}
