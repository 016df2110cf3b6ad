#include "cvxFilmRun.h"
#include "cvxRunEnd.h"

#include "WMessageErreur.h"
#include "cvxBusyWait.h"
#include "cvxDatabase.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxDialogAnswer.h"
#include "cvxSQLiteHolder.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

using cvxDatabaseTest::connectFile;
using cvxDatabaseTest::newFilmDatabase;
using Outcome = cvxFilmRun::Outcome;

namespace {

const QList<qint64> kFilms{1, 2, 3, 4, 5, 6, 7};

// The titles the list shows: "A" for film 1 to "G" for film 7.
QString listTitle(qint64 film)
{
    return QString(QChar(u'A' + int(film) - 1));
}

// Seven films, A to G, in a file of their own, and a step that reads each and writes it back as a
// mark as seen does, counting the films it is handed.
class FilmRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = newFilmDatabase();
        QString sql;
        for (const qint64 film : kFilms)
            sql += QStringLiteral("INSERT INTO films (ID, TitreVF, FilmVu, PretEnCours, Sortie) VALUES (%1, '%2', "
                                  "'NON', 'NON', 'NON');")
                       .arg(film)
                       .arg(listTitle(film));
        int exit = -1;
        cvxTest::sqliteShell(file, sql, &exit);
        ASSERT_EQ(exit, 0);
        ASSERT_EQ(connectFile(db, file), cvxDatabase::DBOk);
    }

    cvxFilmRun::Step step()
    {
        return [this](qint64 film, cvxFilmRun& run) {
            ++stepped;
            cvxDBRecord& rec = db.ReadID(film, false);
            if (db.errorCode() == cvxDatabase::kCodeFilmNotFound)
                return Outcome::Skipped;
            if (db.errorCode() != 0)
                return run.Failed(db);
            run.Title(rec.TitreVF);
            rec.SetValue(QStringLiteral("FilmVu"), QStringLiteral("OUI"));
            db.UpdateRecord(rec);
            return db.errorCode() == 0 ? Outcome::Done : run.Failed(db);
        };
    }

    cvxFilmRun::Telling telling(bool withSink)
    {
        cvxFilmRun::Telling t;
        if (withSink)
            t.onError = [this](const cvxError& failure) {
                boxes << failure.detail;
            };
        t.titleOf = listTitle;
        return t;
    }

    // What the run's end shows: the text of its box or the detail of its error window.
    struct Shown
    {
        bool errorWindow = false;
        QString text;
    };
    static Shown end(const cvxRunTally& tally)
    {
        Shown shown;
        const auto open = [&] {
            cvxRunEnd::Afficher(tally, QStringLiteral("Moved."), QStringLiteral("%1 movie(s) not moved"), nullptr);
        };
        const bool box = tally.AllDone() || !(tally.Stopped() || tally.FirstFailure());
        if (box) {
            EXPECT_TRUE(cvxTest::answerDialog<QMessageBox>(open, [&](QMessageBox* b) {
                shown.text = b->text();
                b->accept();
            }));
        } else {
            EXPECT_TRUE(cvxTest::answerDialog<WMessageErreur>(open, [&](WMessageErreur* w) {
                shown.errorWindow = true;
                shown.text = w->STDetail->text().replace(u'\r', u'\n');
                w->accept();
            }));
        }
        return shown;
    }

    QString file;
    cvxDatabase db;
    int stepped = 0;
    QStringList boxes;
};

// What the films' flags say once the run is over, read by the sqlite3 shell: film IDs seen.
QString seenFilms(const QString& file)
{
    return cvxTest::sqliteShell(file, QStringLiteral("SELECT group_concat(ID) FROM films WHERE FilmVu = 'OUI';"))
        .trimmed();
}

} // namespace

// Another program holds the file: the first film waits once and the run ends there, no film
// tried after it, no box per film; all seven stay not done, and the end names the first five by
// the list's titles, says that they stay selected, in one error window.
TEST_F(FilmRun, AFileHeldByAnotherProgramEndsTheRunAtItsFirstFilm)
{
    cvxTest::SQLiteHolder holder;
    ASSERT_TRUE(holder.Hold(file));
    cvxFilmRun run(kFilms, step(), telling(true));
    run.Run();
    holder.Release();

    EXPECT_EQ(stepped, 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(run.Tally().Stopped());
    EXPECT_EQ(run.Tally().NotDone(), kFilms);
    EXPECT_EQ(seenFilms(file), QString());

    const Shown shown = end(run.Tally());
    EXPECT_TRUE(shown.errorWindow);
    EXPECT_TRUE(shown.text.contains(QStringLiteral("Moved.\n7 movie(s) not moved: \"A\", \"B\", \"C\", \"D\", \"E\", "
                                                   "\u2026\nThey are left selected in the list.")))
        << shown.text.toStdString();
}

// Two films whose write the file refuses (a trigger) and one deleted meanwhile: the run goes on
// past each. With a sink each refusal is told at once under the film's title, and the end is a box;
// without one, the first refusal is kept for the end's error window. Either way exactly the two
// refused films stay not done, the deleted one has nothing left to do.
TEST_F(FilmRun, FilmsThatFailOnTheirOwnAreNamedAndAloneLeftNotDone)
{
    int exit = -1;
    cvxTest::sqliteShell(file,
                         QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON films WHEN OLD.ID IN (3, 6) "
                                        "BEGIN SELECT RAISE(ABORT, 'refused here'); END;"
                                        "DELETE FROM films WHERE ID = 2;"),
                         &exit);
    ASSERT_EQ(exit, 0);
    for (const bool withSink : {true, false}) {
        SCOPED_TRACE(withSink ? "with a sink" : "without a sink");
        boxes.clear();
        stepped = 0;
        cvxFilmRun run(kFilms, step(), telling(withSink));
        run.Run();

        EXPECT_EQ(stepped, 7);
        EXPECT_FALSE(run.Tally().Stopped());
        EXPECT_EQ(run.Tally().NotDone(), (QList<qint64>{3, 6}));
        EXPECT_EQ(run.Tally().Done(), (QList<qint64>{1, 2, 4, 5, 7}));
        EXPECT_EQ(run.DoneCount(), 4);
        EXPECT_EQ(run.SkippedCount(), 1);
        EXPECT_EQ(seenFilms(file), QStringLiteral("1,4,5,7"));

        const Shown shown = end(run.Tally());
        const QString counts =
            QStringLiteral("Moved.\n2 movie(s) not moved: \"C\", \"F\"\nThey are left selected in the list.");
        if (withSink) {
            ASSERT_EQ(boxes.size(), 2);
            EXPECT_TRUE(boxes.at(0).startsWith(QStringLiteral("\"C\"\r\r"))) << boxes.at(0).toStdString();
            EXPECT_TRUE(boxes.at(1).startsWith(QStringLiteral("\"F\"\r\r"))) << boxes.at(1).toStdString();
            EXPECT_TRUE(boxes.at(0).contains(QStringLiteral("refused here")));
            EXPECT_FALSE(shown.errorWindow);
            EXPECT_EQ(shown.text, counts);
        } else {
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_TRUE(shown.errorWindow);
            EXPECT_TRUE(shown.text.startsWith(QStringLiteral("SQL message : \n\"C\"\n\n"))) << shown.text.toStdString();
            EXPECT_TRUE(shown.text.endsWith(counts)) << shown.text.toStdString();
        }
        cvxTest::sqliteShell(file, QStringLiteral("UPDATE films SET FilmVu = 'NON' WHERE ID NOT IN (3, 6);"));
    }
}

// The user's Stop after the third film: the films after it are never handed to the step and stay
// not done, named by the list's titles; a run where every film is done ends with the report alone.
TEST_F(FilmRun, AStopLeavesTheFilmsNotReachedNotDoneAndNamed)
{
    cvxFilmRun::Telling t = telling(true);
    t.stopAsked = [this] {
        return stepped == 3;
    };
    cvxFilmRun run(kFilms, step(), t);
    run.Run();

    EXPECT_EQ(stepped, 3);
    EXPECT_TRUE(run.Cancelled());
    EXPECT_FALSE(run.Tally().Stopped());
    EXPECT_EQ(run.Tally().NotDone(), (QList<qint64>{4, 5, 6, 7}));
    EXPECT_EQ(seenFilms(file), QStringLiteral("1,2,3"));
    Shown shown = end(run.Tally());
    EXPECT_FALSE(shown.errorWindow);
    EXPECT_EQ(shown.text, QStringLiteral("Moved.\n4 movie(s) not moved: \"D\", \"E\", \"F\", \"G\"\nThey are left "
                                         "selected in the list."));

    cvxFilmRun whole(kFilms, step(), telling(true));
    whole.Run();
    EXPECT_TRUE(whole.Tally().AllDone());
    shown = end(whole.Tally());
    EXPECT_EQ(shown.text, QStringLiteral("Moved."));
}

// Between two films the run gives its turn, the one pump: what the run's guard hands on goes
// through it, and without a guard nothing is handed on (a timer's job waits for the run's end).
TEST_F(FilmRun, ItsTurnBetweenFilmsIsTheOnePump)
{
    bool timerRan = false;
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    cvxFilmRun alone(kFilms, step(), telling(true));
    alone.Run();
    EXPECT_TRUE(alone.Tally().AllDone());
    EXPECT_FALSE(timerRan);

    int turns = 0;
    {
        const cvxBusyWait::TurnScope turn([&] {
            ++turns;
            QCoreApplication::processEvents();
            return true;
        });
        cvxFilmRun run(kFilms, step(), telling(true));
        run.Run();
        EXPECT_TRUE(run.Tally().AllDone());
    }
    EXPECT_EQ(turns, int(kFilms.size()));
    EXPECT_TRUE(timerRan);
}
