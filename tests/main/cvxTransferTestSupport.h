#pragma once

#include "MPref2.h"
#include "cvxDatabase.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxFilmTransfer.h"
#include "cvxMariaDbServer.h"
#include "cvxProfileDatabase.h"
#include "cvxServerProfile.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

// A film database of the test, a SQLite file or a database on the run's MariaDB server, checked
// through the engine's own command-line client.
namespace cvxTransferTest {

enum class Engine
{
    SQLite,
    MariaDB
};

inline const char* name(Engine engine)
{
    return engine == Engine::MariaDB ? "MariaDB" : "SQLite";
}

// A prefix that has to be quoted in every statement.
inline const QString kPrefix = QStringLiteral("cv`x_");

// The films a move's target holds before the move ("Resident 1" to "Resident 20", IDs 1 to 20 in a
// new database): a film moved there takes an ID its source doesn't give it, as in a profile in use.
constexpr int kResidents = 20;

// The statement that adds them to a table of films, as either engine's client runs it.
inline QString residentsInto(const QString& films)
{
    QStringList rows;
    for (int i = 1; i <= kResidents; ++i)
        rows << QStringLiteral("('Resident %1', 'NON', 'NON', 'NON')").arg(i);
    return QStringLiteral("INSERT INTO %1 (TitreVF, FilmVu, PretEnCours, Sortie) VALUES %2;")
        .arg(films, rows.join(QLatin1String(", ")));
}

// The residents added to a SQLite file by its shell; false when it failed.
inline bool addResidents(const QString& file)
{
    int exit = -1;
    (void)cvxTest::sqliteShell(file, residentsInto(QStringLiteral("films")), &exit);
    return exit == 0;
}

// The program's record of the moves in progress, as the preferences folder holds it.
inline QString recordFile()
{
    return QDir(MPref2::PreferencesGetPreferencesFolder()).filePath(QStringLiteral("Cinovaxel_Moves.json"));
}

// The moves that record names, read from its text: none when it is gone; -1 when it can't be read.
inline qint64 movesRecorded(const QString& record = recordFile())
{
    QFile file(record);
    if (!file.exists())
        return 0;
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return QString::fromUtf8(file.readAll()).count(QRegularExpression(QStringLiteral("\"film\"\\s*:")));
}

class Store
{
public:
    // False (with a failed test) when the database could not be made.
    bool create(Engine e, const QString& hint)
    {
        engine = e;
        cvxError dbError;
        if (engine == Engine::MariaDB) {
            if (!cvxTest::MariaDb::available()) {
                ADD_FAILURE() << cvxTest::MariaDb::error().toStdString();
                return false;
            }
            base = cvxTest::serverFilmDatabase(hint, kPrefix).base;
            return !base.isEmpty();
        } else {
            file = cvxTest::tempPath(hint + QStringLiteral(".data"));
            dbError = cvxDatabase::CreateSQLiteDatabase(file);
        }
        EXPECT_EQ(dbError.code, 0) << dbError.message.toStdString();
        return dbError.code == 0;
    }

    [[nodiscard]] cvxProfileDatabase profile() const
    {
        return cvxDatabaseTest::profileOver(engine == Engine::MariaDB, base, kPrefix, file);
    }

    // A table's name as the engine's client writes it.
    [[nodiscard]] QString table(const char* name) const
    {
        if (engine == Engine::SQLite)
            return QLatin1String(name);
        QString full = kPrefix + QLatin1String(name);
        return QLatin1Char('`') + full.replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
    }

    // Rows of tab-separated fields as the client prints them.
    [[nodiscard]] QList<QStringList> sql(const QString& statements) const
    {
        if (engine == Engine::MariaDB) {
            const cvxTest::MariaDb::Result result = cvxTest::MariaDb::sql(statements, base);
            EXPECT_TRUE(result.ok) << result.errors.toStdString();
            return result.rows();
        }
        int exitCode = -1;
        const QString output = cvxTest::sqliteShell(file, QLatin1String(".mode tabs\n") + statements, &exitCode);
        EXPECT_EQ(exitCode, 0) << statements.toStdString();
        QList<QStringList> rows;
        for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            rows << line.split(QLatin1Char('\t'));
        return rows;
    }

    [[nodiscard]] QString one(const QString& statement) const
    {
        const QList<QStringList> rows = sql(statement);
        return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
    }

    // The residents (kResidents films) added, as a target holds them before a move.
    void addResidents() const { (void)sql(residentsInto(table("films"))); }

    [[nodiscard]] qint64 count(const char* name, const QString& where = QStringLiteral("1=1")) const
    {
        return one(QLatin1String("SELECT count(*) FROM ") + table(name) + QLatin1String(" WHERE ") + where + ';')
            .toLongLong();
    }

    // Makes inserts (or deletes, for "DELETE") into a table fail for rows whose column has that value.
    void refuse(const char* operation, const char* name, const char* column, const QString& value) const
    {
        const QString row = QLatin1String(qstrcmp(operation, "DELETE") == 0 ? "OLD." : "NEW.") + QLatin1String(column);
        const QString trigger =
            QStringLiteral("refuse_%1_%2").arg(QString::fromLatin1(operation).toLower(), QLatin1String(name));
        if (engine == Engine::MariaDB)
            (void)sql(QStringLiteral("DELIMITER //\nCREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW IF %4 = '%5' THEN "
                                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'; END IF //\n"
                                     "DELIMITER ;\n")
                          .arg(trigger, QLatin1String(operation), table(name), row, value));
        else
            (void)sql(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN %4 = '%5' BEGIN "
                                     "SELECT RAISE(ABORT, 'refused by the test'); END;")
                          .arg(trigger, QLatin1String(operation), table(name), row, value));
    }

    Engine engine = Engine::SQLite;
    QString file;
    QString base;
};

inline QImage poster(QColor colour = Qt::darkCyan)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// How many times a title is in a file, by the sqlite3 shell; -1 for a file it can't read.
inline qint64 timesIn(const QString& file, const QString& title)
{
    int exit = -1;
    const QString n = cvxTest::sqliteShell(
        file, QStringLiteral("SELECT count(*) FROM films WHERE TitreVF = '%1';").arg(title), &exit);
    return exit == 0 ? n.trimmed().toLongLong() : -1;
}

// The picture a program started over its own folder is given.
inline QImage logo()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return image;
}

// The films a killed move's test gives its source.
inline const QStringList kKilledMoveTitles{QStringLiteral("Alpha"), QStringLiteral("Beta")};

// A killed move's child starts as the program does, over the (portable) folder its test made.
inline void startKilledProgram()
{
    ASSERT_TRUE(MPref2::PreferencesInit(logo(), qEnvironmentVariable("CVX_KILL_PROGRAM")).isEmpty());
    ASSERT_TRUE(MPref2::PreferencesRead());
}

// What a killed move's child does: every film of source into target, each moved whole; the
// record then names none of them.
inline void moveEveryFilm(const cvxProfileDatabase& source, const cvxProfileDatabase& target)
{
    cvxDatabase open;
    ASSERT_EQ(source.Connect(open), cvxDatabase::DBOk);
    ASSERT_TRUE(open.SelectID(nullptr));
    const QList<qint64> ids = open.IDList();
    cvxFilmTransfer t(open, target, false, {}, source);
    ASSERT_TRUE(t.OpenTarget());
    ASSERT_TRUE(t.Move(ids).tally.AllDone());
    ASSERT_EQ(movesRecorded(), 0);
}

} // namespace cvxTransferTest
