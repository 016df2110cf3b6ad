#include "cvxChildProcess.h"
#include "cvxDatabase.h"
#include "cvxEditionMultiple.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int kFilmCount = 400;

QString fixture(const QString& name)
{
    const QString path = cvxTest::tempPath(name);
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(path);
    EXPECT_EQ(dbError.code, 0) << dbError.message.toStdString();
    cvxTest::sqliteShell(path,
                         QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                        "INSERT INTO films (ID, TitreVF, Genre, Reference, Note, FilmVu, Sortie, "
                                        "PretEnCours) SELECT i, 'Film ' || i, 'Drame', 'R' || i, i % 11, 'NON', "
                                        "'NON', 'NON' FROM n;")
                             .arg(kFilmCount));
    return path;
}

// The edit of every film: genre, reference and rating ticked.
cvxEditionMultiple::Colonnes edition()
{
    using namespace cvxEditionMultiple;
    Saisie s;
    s.Cocher(Genre, QStringLiteral("Western"));
    s.Cocher(Reference, QStringLiteral("NEW"));
    s.Cocher(Note, QStringLiteral("10"));
    return VersColonnes(s, QStringLiteral("JJ/MM/AAAA"));
}

// As the window's ticks do it: one film after another, each in its own write, a pause between.
void executer(const QString& path, bool pause)
{
    cvxDatabase db;
    ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), path, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
    const cvxEditionMultiple::Colonnes colonnes = edition();
    for (qint64 id = 1; id <= kFilmCount; ++id) {
        cvxError erreur;
        ASSERT_TRUE(cvxEditionMultiple::AppliquerFilm(db, id, colonnes, erreur)) << erreur.text().toStdString();
        if (pause)
            QThread::msleep(5);
    }
}

QString lignes(const QString& path)
{
    // Every column but the time of the write.
    const QString colonnes =
        cvxTest::sqliteShell(path, QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('films') "
                                                  "WHERE name <> 'DateHeureMAJ';"))
            .trimmed();
    return cvxTest::sqliteShell(path, QStringLiteral("SELECT %1 FROM films ORDER BY ID;").arg(colonnes));
}

} // namespace

// The run that the test below kills; it runs only as that test's child process.
CVX_TEST_CHILD(EditionMultipleKillChild)
{
    const QString path = qEnvironmentVariable("CVX_EDITION_KILL_DB");
    executer(path, true);
}

// kill -9 mid-run: the file is sound, each film has all of its ticked columns old or all new, and
// running the edit again gives what a run never cut gives.
TEST(EditionMultipleKill, KilledMidRunIsFinishedByRunningAgain)
{
    const QString tuee = fixture(QStringLiteral("killed.data"));
    const QString entiere = fixture(QStringLiteral("whole.data"));
    cvxTest::Process enfant;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CVX_EDITION_KILL_DB"), tuee);
    enfant.setProcessEnvironment(env);
    enfant.start(QCoreApplication::applicationFilePath(), cvxTest::childArguments("EditionMultipleKillChild"));
    ASSERT_TRUE(enfant.waitForStarted());
    const auto faits = [&tuee] {
        // The child holds the write lock now and then: wait for it rather than read nothing.
        return cvxTest::sqliteShell(
                   tuee, QStringLiteral(".timeout 5000\nSELECT COUNT(*) FROM films WHERE Reference = 'NEW';"))
            .toInt();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return faits() >= 40; }, 30000));
    ::kill(pid_t(enfant.processId()), SIGKILL);
    ASSERT_TRUE(enfant.waitForFinished());
    EXPECT_EQ(enfant.exitStatus(), QProcess::CrashExit);
    const int nouveaux = faits();
    EXPECT_LT(nouveaux, kFilmCount) << "killed before the end";

    EXPECT_EQ(cvxTest::sqliteShell(tuee, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok\n"));
    EXPECT_EQ(
        cvxTest::sqliteShell(tuee, QStringLiteral("SELECT COUNT(*) FROM films WHERE NOT ("
                                                  "(Genre = 'Western' AND Reference = 'NEW' AND Note = 10) OR "
                                                  "(Genre = 'Drame' AND Reference = 'R' || ID AND Note = ID % 11));")),
        QStringLiteral("0\n"));
    // The films written are the first ones, in order.
    EXPECT_EQ(cvxTest::sqliteShell(tuee, QStringLiteral("SELECT MAX(ID) FROM films WHERE Reference = 'NEW';")).toInt(),
              nouveaux);

    executer(tuee, false);
    executer(entiere, false);
    EXPECT_EQ(lignes(tuee), lignes(entiere));
    // Running it a third time changes no row.
    executer(entiere, false);
    EXPECT_EQ(lignes(tuee), lignes(entiere));
}
