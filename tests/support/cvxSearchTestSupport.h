#pragma once

#include "cvxDBSchema.h"
#include "cvxDBSearch.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxMariaDbServer.h"
#include "cvxServerProfile.h"

#include <QList>

#include <algorithm>
#include <vector>

// The search fixture (data/search/films.sql) in a SQLite file or in prefixed tables on the run's
// MariaDB server, with a connected cvxDatabase and the engine's own client to check it with.
namespace cvxSearchTest {

enum class Engine
{
    SQLite,
    MariaDB
};

inline std::string engineName(const testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::SQLite ? "SQLite" : "MariaDB";
}

struct Criterion
{
    const char* type;
    const char* column;
    const char* op;
    const char* value1 = "";
    const char* value2 = "";
};

// A search as a saved file may hold it: up to six criteria, set slot by slot.
inline cvxDBSearch makeSearch(const std::vector<Criterion>& criteria, const char* logical = "AND",
                              bool includeOut = false)
{
    cvxDBSearch search;
    for (size_t i = 0; i < criteria.size() && i < cvxDBSearch::kSlots; ++i) {
        search.itemType[i] = QString::fromUtf8(criteria[i].type);
        search.item[i] = QString::fromUtf8(criteria[i].column);
        search.itemOperator[i] = QString::fromUtf8(criteria[i].op);
        search.firstValue[i] = QString::fromUtf8(criteria[i].value1);
        search.secondValue[i] = QString::fromUtf8(criteria[i].value2);
    }
    search.numberOfItem = qint64(std::min<size_t>(criteria.size(), cvxDBSearch::kSlots));
    search.logicalOperator = QString::fromUtf8(logical);
    search.includeOut = includeOut;
    return search;
}

inline QList<qint64> sorted(QList<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

inline QList<qint64> distinct(QList<qint64> ids)
{
    ids = sorted(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

class Fixture
{
public:
    // A prefix that only works quoted.
    static inline const QString kPrefix = QStringLiteral("ab`c-");

    explicit Fixture(Engine engine)
        : m_engine(engine)
    {
        if (engine == Engine::SQLite) {
            m_file = cvxDatabaseTest::newFilmDatabase();
        } else {
            m_base = cvxTest::serverFilmDatabase(QStringLiteral("search"), kPrefix).base;
            EXPECT_FALSE(m_base.isEmpty());
        }
        bool ok = false;
        run(QString::fromUtf8(cvxTest::readFile(CVX_FIXTURE("search/films.sql"))), &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(connect(m_db), cvxDatabase::DBOk) << m_db.errorMessage().toStdString();
    }

    [[nodiscard]] cvxDatabase& db() { return m_db; }
    [[nodiscard]] Engine engine() const { return m_engine; }

    // Connects another object to the same database.
    cvxDatabase::ErrorCodes connect(cvxDatabase& db) const
    {
        if (m_engine == Engine::SQLite)
            return cvxDatabaseTest::connectFile(db, m_file);
        return db.ConnectDatabase(QStringLiteral("MySQL"), {}, cvxTest::MariaDb::host(), cvxTest::MariaDb::port(),
                                  m_base, cvxTest::MariaDb::user(), cvxTest::MariaDb::password(), kPrefix);
    }

    // Runs SQL through the engine's own client; {films} and {emprunteurs} stand for the tables,
    // {current_loan} for the ID of the current loan of film f: its running loan with the highest ID.
    // Backslashes are plain characters in the literals of both.
    QString run(QString sql, bool* ok = nullptr) const
    {
        const bool mysql = m_engine == Engine::MariaDB;
        sql.replace(QLatin1String("{current_loan}"),
                    QLatin1String("(SELECT MAX(c.ID) FROM {emprunteurs} c WHERE c.IDFilm = f.ID AND "
                                  "(c.DateRetour = '0000-00-00' OR c.DateRetour = ''))"));
        for (const char* table : {"films", "emprunteurs"}) {
            const QString name =
                mysql ? cvxDBSchema::mysqlIdentifier(kPrefix + QLatin1String(table)) : QString::fromLatin1(table);
            sql.replace(QLatin1Char('{') + QLatin1String(table) + QLatin1Char('}'), name);
        }
        if (!mysql) {
            int exitCode = -1;
            const QString output = cvxDatabaseTest::sqliteShell(m_file, sql, &exitCode);
            if (ok)
                *ok = exitCode == 0;
            EXPECT_EQ(exitCode, 0) << sql.toStdString();
            return output;
        }
        const cvxTest::MariaDb::Result result = cvxTest::MariaDb::sql(
            QLatin1String("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES');\n") + sql, m_base);
        if (ok)
            *ok = result.ok;
        EXPECT_TRUE(result.ok) << result.errors.toStdString() << '\n' << sql.toStdString();
        return QString::fromUtf8(result.output);
    }

    // The IDs a hand-written query gives (first column), in order.
    [[nodiscard]] QList<qint64> ids(const QString& query) const
    {
        QList<qint64> result;
        const QStringList lines = run(query).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines)
            result << line.section(QLatin1Char('\t'), 0, 0).section(QLatin1Char('|'), 0, 0).toLongLong();
        return result;
    }

private:
    Engine m_engine;
    QString m_file;
    QString m_base;
    cvxDatabase m_db;
};

// Parameterised by engine; the MariaDB half needs the run's server.
class EngineTest : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Engine::MariaDB && !cvxTest::MariaDb::available())
            GTEST_FAIL() << cvxTest::MariaDb::error().toStdString();
    }
};

} // namespace cvxSearchTest
