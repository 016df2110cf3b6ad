#include "cvxFilmStoreFixture.h"

#include "cvxDBSearch.h"
#include "cvxFilmListTable.h"
#include "cvxTextFold.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace cvxFilmStoreTest;

namespace {

// A title as stored and a text typed in another letter case. Whether the film is found is written
// by hand: MySQL's collation finds every pair below that differs only by case, and so must SQLite.
struct Pair
{
    const char* stored;
    const char* typed;
    bool found;
};

const Pair kPairs[] = {
    {"Île de beauté", "île", true},
    {"été indien", "ÉTÉ", true},
    {"Ørsted", "ørsted", true},
    {"Жизнь", "ЖИЗНЬ", true},
    {"Σοφία", "ΣΟΦΊΑ", true},
    {"ÇA", "ça", true},
    // A sharp s is no double s to either engine.
    {"Straße", "STRASSE", false},
};

QList<qint64> sorted(QList<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

class CaseFold : public FilmStore
{
protected:
    // Each pair's film gets the pair's number + 1 as its ID.
    void addFilms() const
    {
        QStringList rows;
        for (size_t i = 0; i < std::size(kPairs); ++i)
            rows << QStringLiteral("(%1, %2, 'NON')").arg(i + 1).arg(literal(QString::fromUtf8(kPairs[i].stored)));
        sql(QStringLiteral("INSERT INTO %1 (ID, TitreVF, Sortie) VALUES %2;").arg(table("films"), rows.join(',')));
    }

    QList<qint64> found(const char* op, const QString& typed)
    {
        cvxDBSearch search;
        EXPECT_TRUE(
            search.AddCriteria(QStringLiteral("Texte"), QStringLiteral("TitreVF"), QString::fromUtf8(op), typed, {}));
        search.includeOut = true;
        EXPECT_TRUE(db.SelectID(&search)) << db.errorMessage().toStdString();
        return sorted(db.IDList());
    }

    QList<qint64> filtered(const QString& typed)
    {
        cvxFilmListTable rows;
        db.SelectAndFillTable(rows, {QStringLiteral("TitreVF")}, nullptr, cvxListSettings::FromProfile(), typed,
                              QStringLiteral("TitreVF"));
        EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
        return sorted(QList<qint64>(rows.ids.begin(), rows.ids.end()));
    }
};

} // namespace

TEST_P(CaseFold, SearchesAndTheQuickFilterIgnoreTheCaseOfEveryAlphabet)
{
    addFilms();
    for (size_t i = 0; i < std::size(kPairs); ++i) {
        const Pair& pair = kPairs[i];
        SCOPED_TRACE(std::string(pair.stored) + " / " + pair.typed);
        const QString typed = QString::fromUtf8(pair.typed);
        const QList<qint64> expected = pair.found ? QList<qint64>{qint64(i + 1)} : QList<qint64>{};
        EXPECT_EQ(found("Contient", typed), expected);
        EXPECT_EQ(found("Commence par", typed), expected);
        EXPECT_EQ(found("Est égal à", QString::fromUtf8(pair.stored).toLower()), QList<qint64>{qint64(i + 1)});
        // The quick filter asks the database...
        EXPECT_EQ(filtered(typed), expected);
    }
    if (mariadb())
        return;
    // ...or, with the whole list held and its column read, narrows it in memory.
    cvxFilmListTable shown;
    db.SelectAndFillTable(shown, {QStringLiteral("TitreVF")}, nullptr, cvxListSettings::FromProfile());
    db.PrepareListFilter(QStringLiteral("TitreVF"));
    for (size_t i = 0; i < std::size(kPairs); ++i) {
        SCOPED_TRACE(kPairs[i].stored);
        const QList<qint64> expected = kPairs[i].found ? QList<qint64>{qint64(i + 1)} : QList<qint64>{};
        EXPECT_EQ(filtered(QString::fromUtf8(kPairs[i].typed)), expected);
    }
}

// The sqlite3 shell and any other program still read and change the file: nothing stored needs
// our function, and the shell's own LIKE sees ASCII case only.
class CaseFoldFile : public CaseFold
{
};

TEST_P(CaseFoldFile, TheFileNeedsNothingOfOurs)
{
    addFilms();
    EXPECT_EQ(found("Contient", QStringLiteral("île")), QList<qint64>{1});
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE sql LIKE '%like%';")), QStringLiteral("0"));
    EXPECT_EQ(one(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

CVX_FILM_STORE_ENGINES(CaseFold);
// A file that other programs open is a SQLite matter only.
INSTANTIATE_TEST_SUITE_P(File, CaseFoldFile, ::testing::Values(cvxFilmStoreTest::Engine::SQLite),
                         cvxFilmStoreTest::engineName);

// LIKE's own rules hold with folded letters: '_' is one character, however many bytes, '%' any
// run, an escaped wildcard stands for itself, NULL matches nothing. Expected values written by hand.
TEST(CaseFoldLike, PatternRulesOnAConnection)
{
    const QString file = cvxDatabaseTest::newFilmDatabase();
    cvxDatabase db;
    ASSERT_EQ(cvxDatabaseTest::connectFile(db, file), cvxDatabase::DBOk);
    cvxDatabaseTest::sqliteShell(file,
                                 QStringLiteral("INSERT INTO films (ID, TitreVF, TitreVO) VALUES (1, 'x', NULL);"));

    struct Case
    {
        const char* text;
        const char* pattern;
        const char* escape;
        const char* result;
    } const cases[] = {
        {"Île", "_LE", nullptr, "1"},      {"Île", "__LE", nullptr, "0"},   {"ÉTÉ", "é_é", nullptr, "1"},
        {"ÉTÉ", "%é", nullptr, "1"},       {"abcabc", "%bc", nullptr, "1"}, {"abcabd", "%bc", nullptr, "0"},
        {"abcabd", "a%b%D", nullptr, "1"}, {"", "%", nullptr, "1"},         {"", "", nullptr, "1"},
        {"a", "", nullptr, "0"},           {"100%", "100!%", "!", "1"},     {"1000", "100!%", "!", "0"},
        {"a_b", "A!_B", "!", "1"},         {"aXb", "A!_B", "!", "0"},       {"Ï!", "ï!!", "!", "1"},
        {"ŒUVRE", "%œuvre%", "É", "1"},    {"X", "éx", "É", "0"},           {"éx", "ééx", "é", "1"},
        {"ÉX", "ééx", "é", "1"},
    };
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("like-rules"));
    connection.setDatabaseName(file);
    ASSERT_TRUE(connection.open());
    ASSERT_TRUE(cvxTextFold::InstallLike(connection));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern);
        QSqlQuery query(connection);
        ASSERT_TRUE(
            query.prepare(c.escape ? QStringLiteral("SELECT ? LIKE ? ESCAPE ?") : QStringLiteral("SELECT ? LIKE ?")));
        query.addBindValue(QString::fromUtf8(c.text));
        query.addBindValue(QString::fromUtf8(c.pattern));
        if (c.escape)
            query.addBindValue(QString::fromUtf8(c.escape));
        ASSERT_TRUE(query.exec() && query.next()) << query.lastError().text().toStdString();
        EXPECT_EQ(query.value(0).toString(), QLatin1String(c.result));
    }
    QSqlQuery query(connection);
    // A NULL matches no pattern, not even '%'.
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM films WHERE ID = 1 AND TitreVO IS NULL")) &&
                query.next());
    ASSERT_EQ(query.value(0).toInt(), 1);
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM films WHERE ID = 1 AND TitreVO LIKE '%'")) &&
                query.next());
    EXPECT_EQ(query.value(0).toInt(), 0);
    EXPECT_FALSE(query.exec(QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE 'ab'")));
    query = QSqlQuery();
    connection.close();
    connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("like-rules"));
}
