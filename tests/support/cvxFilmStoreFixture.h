#pragma once

#include "cvxDatabaseTestSupport.h"
#include "cvxMariaDbServer.h"
#include "cvxProfileDatabase.h"
#include "cvxServerProfile.h"

#include <QDateTime>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

// Tests of the film operations, run on a SQLite file and on the run's MariaDB server. Their own
// checks go through the sqlite3 and mariadb command-line clients, not through our code.
namespace cvxFilmStoreTest {

enum class Engine
{
    SQLite,
    MariaDB
};

// A prefix that has to be quoted in every statement.
inline const QString kPrefix = QStringLiteral("cv`x-");

// Values that break statements built by pasting text.
inline const QStringList kHostile = {
    QStringLiteral("'; DROP TABLE films; --"),
    QStringLiteral("O'Brien \"Bob\""),
    QStringLiteral("100% _done_"),
    QStringLiteral("back\\slash\\' \\%"),
    QStringLiteral("%"),
    QStringLiteral("_"),
};

inline QString hex(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

class FilmStore : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        // Far from UTC, so that a stamp in local time shows.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "CVX-14");
        tzset();
        cvxTest::atTestEnd([zone] {
            if (zone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", zone);
            tzset();
        });

        if (mariadb()) {
            CVX_REQUIRE_MARIADB();
            base = cvxTest::serverFilmDatabase(QStringLiteral("films"), kPrefix).base;
            ASSERT_FALSE(base.isEmpty());
        } else {
            file = cvxDatabaseTest::newFilmDatabase();
        }
        ASSERT_EQ(connect(db), cvxDatabase::DBOk) << db.errorMessage().toStdString();
    }

    [[nodiscard]] bool mariadb() const { return GetParam() == Engine::MariaDB; }

    cvxDatabase::ErrorCodes connect(cvxDatabase& other) const
    {
        if (mariadb())
            return other.ConnectDatabase(QStringLiteral("MySQL"), {}, cvxTest::MariaDb::host(),
                                         cvxTest::MariaDb::port(), base, cvxTest::MariaDb::user(),
                                         cvxTest::MariaDb::password(), kPrefix);
        return cvxDatabaseTest::connectFile(other, file);
    }

    // The profile's database settings, as the runs that open their own connection take them.
    [[nodiscard]] cvxProfileDatabase profile() const
    {
        return cvxDatabaseTest::profileOver(mariadb(), base, kPrefix, file);
    }

    // A table's name as the callers pass it (prefix included) and as the clients write it.
    [[nodiscard]] QString tableArgument(const char* name) const
    {
        return (mariadb() ? kPrefix : QString()) + QLatin1String(name);
    }
    [[nodiscard]] QString table(const char* name) const
    {
        if (!mariadb())
            return QLatin1String(name);
        return QLatin1Char('`') + tableArgument(name).replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
    }

    // A text as an SQL literal that no quote or backslash in it can break.
    [[nodiscard]] QString literal(const QString& value) const
    {
        const QString bytes = QLatin1String("X'") + hex(value) + QLatin1Char('\'');
        return mariadb() ? QLatin1String("CONVERT(") + bytes + QLatin1String(" USING utf8mb4)")
                         : QLatin1String("CAST(") + bytes + QLatin1String(" AS TEXT)");
    }

    // Rows of fields printed by the engine's own client; values must hold no tab or line break.
    QList<QStringList> sql(const QString& statements) const
    {
        if (mariadb()) {
            const cvxTest::MariaDb::Result result = cvxTest::MariaDb::sql(statements, base);
            EXPECT_TRUE(result.ok) << result.errors.toStdString();
            return result.rows();
        }
        int exitCode = -1;
        const QString output =
            cvxDatabaseTest::sqliteShell(file, QLatin1String(".mode tabs\n") + statements, &exitCode);
        EXPECT_EQ(exitCode, 0) << statements.toStdString();
        QList<QStringList> rows;
        for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            rows << line.split(QLatin1Char('\t'));
        return rows;
    }
    QString one(const QString& statement) const
    {
        const QList<QStringList> rows = sql(statement);
        return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
    }
    qint64 count(const char* name, const QString& where = QStringLiteral("1=1")) const
    {
        return one(QLatin1String("SELECT count(*) FROM ") + table(name) + QLatin1String(" WHERE ") + where + ';')
            .toLongLong();
    }

    cvxDatabase db;
    QString file;
    QString base;
};

inline void PrintTo(Engine engine, std::ostream* os)
{
    *os << (engine == Engine::MariaDB ? "MariaDB" : "SQLite");
}

inline std::string engineName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::MariaDB ? "MariaDB" : "SQLite";
}

inline QImage poster(QColor colour = Qt::darkCyan)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline QString utcNow()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace cvxFilmStoreTest

#define CVX_FILM_STORE_ENGINES(suite)                                                                                  \
    INSTANTIATE_TEST_SUITE_P(                                                                                          \
        Engines, suite, ::testing::Values(::cvxFilmStoreTest::Engine::SQLite, ::cvxFilmStoreTest::Engine::MariaDB),    \
        ::cvxFilmStoreTest::engineName)
