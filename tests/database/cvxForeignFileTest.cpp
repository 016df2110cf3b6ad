// Film files written by another program or changed by hand: opening and reading them changes
// nothing in them, and a write by a film's ID changes that film only.

#include "cvxDatabaseTestSupport.h"

#include "cvxFilmListRow.h"
#include "cvxListSettings.h"

using namespace cvxDatabaseTest;

namespace {

// The films table as another program may make it: our columns and their types, without the key
// on ID, so that IDs may repeat, be NULL, reals or texts.
const char* const kUnkeyedFilms = "CREATE TABLE copie AS SELECT * FROM films; DROP TABLE films; "
                                  "ALTER TABLE copie RENAME TO films;";

QString film(const char* id, const char* title)
{
    return QStringLiteral("INSERT INTO films (ID, TitreVF, Sortie, PretEnCours, FilmVu) VALUES (%1, %2, 'NON', "
                          "'NON', 'NON');")
        .arg(QLatin1String(id), QLatin1String(title));
}

QString unkeyedFile(const char* name, const QString& setup)
{
    const QString path = newFilmDatabase(QLatin1String(name) + QLatin1String(".data"));
    sqliteShell(path, QLatin1String(kUnkeyedFilms) + setup);
    return path;
}

QList<cvxFilmListRow> listOf(cvxDatabase& db)
{
    QList<cvxFilmListRow> rows;
    db.SelectAndFillList(rows, {QStringLiteral("TitreVF"), QStringLiteral("Duree"), QStringLiteral("BAChemin")},
                         nullptr, cvxListSettings{});
    return rows;
}

} // namespace

TEST(ForeignFile, OpeningAndReadingChangeNothing)
{
    struct Case
    {
        const char* name;
        QString setup; // on a films table without its key
        qsizetype rows;
        QString title; // of film 5, as read
    } const cases[] = {
        {"nulls everywhere",
         film("5", "NULL") +
             QStringLiteral("UPDATE films SET TitreVO = NULL, Genre = NULL, Duree = NULL, Note = NULL, EntreePrix = "
                            "NULL, EntreeDate = NULL, BAChemin = NULL, DateHeureMAJ = NULL;"),
         1, QString()},
        {"long title", film("5", "printf('%.*c', 1048576, 'x')"), 1, QString(1048576, QLatin1Char('x'))},
        {"invalid UTF-8", film("5", "CAST(x'41C328FF' AS TEXT)"), 1, QStringLiteral("A\uFFFD(\uFFFD")},
        {"blobs for texts",
         film("5", "x'4142'") + QStringLiteral("UPDATE films SET BAChemin = x'2F00FF', "
                                               "MediaChemin = zeroblob(3), Genre = x'';"),
         1, QStringLiteral("AB")},
        {"texts for numbers",
         film("5", "123") + QStringLiteral("UPDATE films SET Duree = 'long', Note = 'x', "
                                           "EntreePrix = 'cher';"),
         1, QStringLiteral("123")},
        {"odd IDs",
         film("'abc'", "'A'") + film("NULL", "'B'") + film("5.5", "'C'") + film("5", "'D'") +
             film("9223372036854775807", "'E'") + film("-9223372036854775808", "'F'"),
         6, QStringLiteral("D")},
        {"an extra column", QStringLiteral("ALTER TABLE films ADD COLUMN Autre TEXT DEFAULT 'z';") + film("5", "'A'"),
         1, QStringLiteral("A")},
        {"name in capitals",
         QStringLiteral("ALTER TABLE films RENAME TO tmp; ALTER TABLE tmp RENAME TO FILMS;") + film("5", "'A'"), 1,
         QStringLiteral("A")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = unkeyedFile(c.name, c.setup);
        const QString before = sqliteShell(path, QStringLiteral(".dump"));
        cvxDatabase db;
        ASSERT_EQ(connectFile(db, path), cvxDatabase::DBOk) << db.errorMessage().toStdString();
        EXPECT_EQ(listOf(db).size(), c.rows);
        EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
        EXPECT_EQ(db.ReadID(5, true).TitreVF, c.title);
        EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
        int read = 0;
        EXPECT_TRUE(db.ReadFilms(db.IDList(), [&read](cvxDBRecord&) { return ++read > 0; }));
        db.CloseDatabase();
        EXPECT_EQ(sqliteShell(path, QStringLiteral(".dump")), before);
    }
}

TEST(ForeignFile, AWriteByAnIDThatFilmsShareChangesNone)
{
    const QString path = unkeyedFile("shared", film("5", "'A'") + film("5", "'B'") + film("6", "'C'"));
    const QString rows = QStringLiteral("SELECT ID, TitreVF, TitreVO FROM films ORDER BY rowid;");
    const QString before = sqliteShell(path, rows);
    cvxDatabase db;
    ASSERT_EQ(connectFile(db, path), cvxDatabase::DBOk);
    cvxDBRecord rec = db.ReadID(5, false);
    rec.TitreVO = QStringLiteral("edited");
    db.UpdateRecord(rec);
    EXPECT_EQ(db.errorCode(), cvxDatabase::kCodeSharedID);
    EXPECT_FALSE(db.errorMessage().isEmpty());
    db.DeleteID(5);
    EXPECT_EQ(db.errorCode(), cvxDatabase::kCodeSharedID);
    EXPECT_EQ(sqliteShell(path, rows), before);

    // A film of its own ID is written as ever.
    rec = db.ReadID(6, false);
    rec.TitreVO = QStringLiteral("edited");
    db.UpdateRecord(rec);
    EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    db.DeleteID(7);
    EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    EXPECT_EQ(sqliteShell(path, rows), QStringLiteral("5|A|\n5|B|\n6|C|edited\n"));
}

// The "latest additions" look for IDs above lastID, the ID after the highest integer ID.
TEST(ForeignFile, LastIDFollowsTheHighestIntegerID)
{
    const struct
    {
        const char* name;
        QString films;
        bool keyed;
        qint64 lastID;
    } cases[] = {
        {"highest possible ID", film("9223372036854775807", "'A'") + film("5", "'B'"), true,
         Q_INT64_C(9223372036854775807)},
        {"texts and reals", film("'abc'", "'A'") + film("7.5", "'B'") + film("NULL", "'C'") + film("3", "'D'"), false,
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            c.keyed ? newFilmDatabase(QLatin1String(c.name) + QLatin1String(".data")) : unkeyedFile(c.name, {});
        sqliteShell(path, c.films);
        cvxDatabase db;
        ASSERT_EQ(connectFile(db, path), cvxDatabase::DBOk);
        EXPECT_EQ(db.lastID, c.lastID);
    }
}

// A large file is read in ranges of integer IDs: IDs of another program's table may fall
// between them, and every film must still be listed and checked.
TEST(ForeignFile, ALargeFilesFilmsOfNoIntegerIDAreListedAndChecked)
{
    const QString path = unkeyedFile("large", film("1", "'first'") + film("40000", "'last'") +
                                                  film("20000.5", "'real'") + film("NULL", "'none'"));
    cvxDatabase db;
    ASSERT_EQ(connectFile(db, path), cvxDatabase::DBOk);
    EXPECT_EQ(listOf(db).size(), 4);
    EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();

    sqliteShell(path, QStringLiteral("UPDATE films SET FilmVu = 'Vu' WHERE ID = 20000.5;"));
    EXPECT_EQ(connectFile(db, path), cvxDatabase::DBIntegrityError);
}
