#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxChildProcess.h"
#include "cvxFilmTransfer.h"
#include "cvxMigration.h"
#include "cvxServerProfile.h"
#include "cvxTestEnvironment.h"
#include "cvxTransferTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cstdio>
#include <functional>

// A move cut by a kill between the other profile's commit and the delete here, then whatever a
// person or another program does before the next start: the start's take-up and the move again
// never lose a film nor make one twice, and say what is left to do.
using cvxTransferTest::logo;
using cvxTransferTest::timesIn;

namespace {

const QStringList& kTakenUpTitles = cvxTransferTest::kKilledMoveTitles;

// The move that is killed, in a program started over its own (portable) folder: from a SQLite
// file to a MariaDB base, two commits that a kill can part.
CVX_TEST_CHILD(PortableMoveKillChild)
{
    ASSERT_NO_FATAL_FAILURE(cvxTransferTest::startKilledProgram());
    // The child's secrets have a key of their own: the server's password comes from the run.
    cvxProfileDatabase target = cvxProfileDatabase::FromPreferences(QStringLiteral("Other"));
    target.password = cvxTest::MariaDb::password();
    cvxTransferTest::moveEveryFilm(cvxProfileDatabase::FromPreferences(QStringLiteral("Source")), target);
}

// The start's offer to bring the source's file into the data folder, accepted.
CVX_TEST_CHILD(MigrationKillChild)
{
    ASSERT_NO_FATAL_FAILURE(cvxTransferTest::startKilledProgram());
    cvxError error;
    const QString source = QStringLiteral("Source");
    ASSERT_FALSE(cvxMigration::MigrateProfile(source, cvxMigration::ProfileFile(source), error).isEmpty())
        << error.text().toStdString();
    ASSERT_TRUE(cvxMigration::Finish(nullptr));
}

QString recordIn(const QString& program)
{
    return QDir(program).filePath(QStringLiteral("Cinovaxel_prefs/Cinovaxel_Moves.json"));
}

// A program folder whose profile "Source" holds a file in its data folder (internal) or beside it,
// and "Other" a MariaDB base holding its residents, after a move of Alpha and Beta from one to the other killed where
// one film is left in both, its move recorded.
struct Cut
{
    QString program;
    QString base;
    QString inBoth;
    QString sourceFile() const { return cvxProfileDatabase::FromPreferences(QStringLiteral("Source")).filename; }
    qint64 there(const QString& title) const
    {
        return cvxTest::serverOutput(cvxTest::serverProfile(base, {}),
                                     QStringLiteral("SELECT count(*) FROM films WHERE TitreVF = '%1';").arg(title))
            .toLongLong();
    }
};

bool prepare(Cut& cut, bool internal)
{
    QDir(cut.program).removeRecursively();
    if (!QDir().mkpath(cut.program) ||
        !cvxTest::writeFile(QDir(cut.program).filePath(QLatin1String(MPref2::kMarqueurModeLocal)), {}))
        return false;
    if (!MPref2::PreferencesInit(logo(), cut.program).isEmpty())
        return false;
    const QString file = internal ? QDir(MPref2::PreferencesGetDatabaseFolder()).filePath(QStringLiteral("Source.data"))
                                  : cut.program + QStringLiteral("-Source.data");
    QFile::remove(file);
    if (cvxDatabase::CreateSQLiteDatabase(file).code != 0)
        return false;
    cvxSettingsTable source;
    source.insert(QLatin1String(MPref2::kDatabaseType), QStringLiteral("RealSQL"));
    source.insert(QLatin1String(MPref2::kDatabaseFilename), file);
    source.insert(QLatin1String(MPref2::kDatabaseEmplacement),
                  QLatin1String(internal ? MPref2::kEmplacementInterne : MPref2::kEmplacementExterne));
    // One base for all the tries of a cut, emptied for each.
    const cvxProfileDatabase other = cut.base.isEmpty() ? cvxTest::serverFilmDatabase(QStringLiteral("takeup"), {})
                                                        : cvxTest::serverProfile(cut.base, {});
    if (!cut.base.isEmpty())
        (void)cvxTest::serverOutput(other, QStringLiteral("DELETE FROM emprunteurs; DELETE FROM affiches; "
                                                          "DELETE FROM films;"));
    (void)cvxTest::serverOutput(other, cvxTransferTest::residentsInto(QStringLiteral("films")));
    cut.base = other.base;
    if (cut.base.isEmpty() || !MPref2::PreferencesAddProfilTable(QStringLiteral("Source"), source) ||
        !MPref2::PreferencesAddProfilTable(QStringLiteral("Other"), cvxTest::profileTable(other)))
        return false;
    int exit = -1;
    cvxTest::sqliteShell(file,
                         QStringLiteral("INSERT INTO films (TitreVF, FilmVu, PretEnCours, Sortie) VALUES "
                                        "('Alpha', 'NON', 'NON', 'NON'), ('Beta', 'NON', 'NON', 'NON');"),
                         &exit);
    return exit == 0 && MPref2::PreferencesWrite();
}

// Kills the move before each of its database syncs in turn, from the first, until one leaves a film in
// both profiles. The point found is tried first next time.
std::optional<Cut> cutMove(const QString& name, bool internal)
{
    static int known = 1;
    Cut cut;
    cut.program = cvxTest::tempPath(name);
    cvxTest::setChildVariable("CVX_KILL_PROGRAM", cut.program);
    for (int tried = 0; tried < 80; ++tried) {
        const int point = tried == 0 ? known : tried;
        if (!prepare(cut, internal)) {
            ADD_FAILURE() << "no program folder";
            return std::nullopt;
        }
        const cvxTest::ProgramRun killed =
            cvxTest::runKilledAtCall(QStringLiteral("fdatasync"), point, "PortableMoveKillChild");
        if (killed.exitCode >= 0 && tried > 0) {
            EXPECT_EQ(killed.exitCode, 0) << killed.output.toStdString() << killed.errors.toStdString();
            break;
        }
        for (const QString& title : kTakenUpTitles) {
            if (timesIn(cut.sourceFile(), title) == 1 && cut.there(title) == 1) {
                cut.inBoth = title;
                known = point;
                EXPECT_TRUE(QFileInfo::exists(recordIn(cut.program)));
                return cut;
            }
        }
    }
    ADD_FAILURE() << "no kill left a film in both profiles";
    return std::nullopt;
}

// The start's take-up, then the move of every film still in the source, as a user tries again.
struct TakenUp
{
    QString told;
    cvxFilmTransfer::Result moved;
};

TakenUp takeUpAndMoveAgain()
{
    const cvxProfileDatabase source = cvxProfileDatabase::FromPreferences(QStringLiteral("Source"));
    cvxDatabase open;
    EXPECT_EQ(source.Connect(open), cvxDatabase::DBOk) << open.errorMessage().toStdString();
    TakenUp t;
    t.told = cvxFilmTransfer::FinishCutMoves(open, source).Message().text();
    EXPECT_TRUE(open.SelectID(nullptr));
    cvxFilmTransfer again(open, cvxProfileDatabase::FromPreferences(QStringLiteral("Other")), false, {}, source);
    if (again.OpenTarget())
        t.moved = again.Move(open.IDList());
    return t;
}

struct Since
{
    const char* what;
    bool internal;
    std::function<void(Cut&)> change;
    // What the start says (empty: nothing), in the user's words.
    QString told;
    enum
    {
        AllMoved,     // each film in the other profile once, none left here
        InBothNamed,  // the film in both stays so, kept apart; the other one moved
        NothingMoved, // the record refused: copies and moves stop before their first film
    } after;
};

void writeRecord(const Cut& cut, const QByteArray& bytes)
{
    QFile::remove(recordIn(cut.program));
    ASSERT_TRUE(cvxTest::writeFile(recordIn(cut.program), bytes));
}

} // namespace

TEST(TransferTakeUp, ACutMoveIsTakenUpWhateverCameBeforeTheStart)
{
    const QString unreadable = QStringLiteral("may be in both profiles: look in this profile for the latest additions");
    const Since cases[] = {
        {"the folder found at another path",
         true,
         [](Cut& cut) {
             const QString moved = cut.program + QStringLiteral("-moved");
             QDir(moved).removeRecursively();
             ASSERT_TRUE(QDir().rename(cut.program, moved));
             cut.program = moved;
             ASSERT_TRUE(MPref2::PreferencesInit(logo(), moved).isEmpty());
             ASSERT_TRUE(MPref2::PreferencesRead());
         },
         {},
         Since::AllMoved},
        {"the file brought into the data folder",
         false,
         [](Cut&) {
             cvxError error;
             const QString source = QStringLiteral("Source");
             ASSERT_FALSE(cvxMigration::MigrateProfile(source, cvxMigration::ProfileFile(source), error).isEmpty())
                 << error.text().toStdString();
             ASSERT_TRUE(cvxMigration::Finish(nullptr));
         },
         {},
         Since::AllMoved},
        {"the other profile's copy rated", true,
         [](Cut& cut) {
             (void)cvxTest::serverOutput(cvxTest::serverProfile(cut.base, {}),
                                         QStringLiteral("UPDATE films SET Note = 9, DateHeureMAJ = "
                                                        "'2031-01-01 10:00:00' WHERE TitreVF = '%1';")
                                             .arg(cut.inBoth));
         },
         QStringLiteral("may be in both profiles: look for them in the other profile"), Since::InBothNamed},
        {"the record damaged", true, [](Cut& cut) { writeRecord(cut, "{\"moves\": [{\"film\": "); }, unreadable,
         Since::NothingMoved},
        {"the record a link to the zero device", true,
         [](Cut& cut) {
             QFile::remove(recordIn(cut.program));
             ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), recordIn(cut.program)));
         },
         unreadable, Since::NothingMoved},
        {"the record a FIFO", true,
         [](Cut& cut) {
             QFile::remove(recordIn(cut.program));
             ASSERT_EQ(cvxTest::runProgram(QStringLiteral("mkfifo"), {recordIn(cut.program)}), QByteArray());
         },
         unreadable, Since::NothingMoved},
        {"an entry of a film moved into its own profile beside the cut move's", true,
         [](Cut& cut) {
             // A film of the source as it stands, one in no other profile where there is one.
             const QStringList film =
                 cvxTest::sqliteShell(cut.sourceFile(),
                                      QStringLiteral("SELECT ID || '|' || TitreVF || '|' || "
                                                     "DateHeureMAJ FROM films ORDER BY TitreVF = '%1' "
                                                     "LIMIT 1;")
                                          .arg(cut.inBoth))
                     .trimmed()
                     .split(QLatin1Char('|'));
             ASSERT_EQ(film.size(), 3);
             QFile file(recordIn(cut.program));
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
             file.close();
             const QJsonObject self{{"type", "RealSQL"}, {"filename", cut.sourceFile()}};
             QJsonArray moves = record.value(QLatin1String("moves")).toArray();
             ASSERT_EQ(moves.size(), 1);
             moves.append(QJsonObject{{"source", self},
                                      {"target", self},
                                      {"film", film[0].toLongLong()},
                                      {"title", film[1]},
                                      {"stamp", film[2]},
                                      {"newFilm", film[0].toLongLong()},
                                      {"newStamp", film[2]}});
             record.insert(QLatin1String("moves"), moves);
             writeRecord(cut, QJsonDocument(record).toJson());
         },
         QStringLiteral("recorded as moved into this profile's own file"), Since::AllMoved},
    };
    int n = 0;
    for (const Since& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<Cut> cut = cutMove(QStringLiteral("takeup%1").arg(++n), c.internal);
        ASSERT_TRUE(cut);
        c.change(*cut);
        if (HasFatalFailure())
            return;
        QElapsedTimer clock;
        clock.start();
        const TakenUp t = takeUpAndMoveAgain();
        // Refused at once, not read to its end nor waited on.
        EXPECT_LT(clock.elapsed(), 20000);
        if (!c.told.isEmpty()) {
            EXPECT_TRUE(t.told.contains(c.told)) << t.told.toStdString();
        } else {
            EXPECT_TRUE(t.told.isEmpty()) << t.told.toStdString();
        }
        for (const QString& title : kTakenUpTitles) {
            const qint64 here = timesIn(cut->sourceFile(), title);
            const qint64 there = cut->there(title);
            EXPECT_GE(here + there, 1) << title.toStdString() << " lost";
            EXPECT_LE(there, 1) << title.toStdString() << " twice in the other profile";
            EXPECT_LE(here, 1) << title.toStdString();
            const bool stays =
                c.after == Since::NothingMoved || (c.after == Since::InBothNamed && title == cut->inBoth);
            if (!stays) {
                EXPECT_EQ(here, 0) << title.toStdString();
            }
        }
        switch (c.after) {
        case Since::AllMoved:
            EXPECT_FALSE(QFileInfo::exists(recordIn(cut->program)) || QFileInfo(recordIn(cut->program)).isSymLink());
            break;
        case Since::InBothNamed:
            EXPECT_EQ(timesIn(cut->sourceFile(), cut->inBoth) + cut->there(cut->inBoth), 2);
            EXPECT_EQ(t.moved.tally.KeptApartCount(), 1);
            break;
        case Since::NothingMoved:
            EXPECT_EQ(t.moved.tally.NotDoneCount(), timesIn(cut->sourceFile(), QStringLiteral("Alpha")) +
                                                        timesIn(cut->sourceFile(), QStringLiteral("Beta")));
            break;
        }
    }
}

// A move between two files recorded by an earlier version, whose other file was deleted since: the
// start names the profile that holds the film, and once the other profile is removed from the
// settings the film is this profile's again, copied and moved as any other.
TEST(TransferTakeUp, AMoveIntoAFileDeletedSinceLeavesTheFilmHereOnce)
{
    Cut cut;
    cut.program = cvxTest::tempPath(QStringLiteral("gone"));
    ASSERT_TRUE(prepare(cut, true));
    const cvxProfileDatabase source = cvxProfileDatabase::FromPreferences(QStringLiteral("Source"));
    const QString gone = cvxTest::tempPath(QStringLiteral("gone-Other.data"));
    cvxSettingsTable other;
    other.insert(QLatin1String(MPref2::kDatabaseType), QStringLiteral("RealSQL"));
    other.insert(QLatin1String(MPref2::kDatabaseFilename), gone);
    ASSERT_TRUE(MPref2::PreferencesRemoveProfilTable(QStringLiteral("Other")));
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Other"), other));
    const QString stamp =
        cvxTest::sqliteShell(source.filename, QStringLiteral("SELECT DateHeureMAJ FROM films WHERE ID = 1;")).trimmed();
    ASSERT_TRUE(cvxTest::writeFile(
        recordIn(cut.program),
        QStringLiteral("{\"moves\": [{\"source\": {\"type\": \"RealSQL\", \"filename\": \"%1\"}, "
                       "\"target\": {\"type\": \"RealSQL\", \"filename\": \"%2\"}, \"film\": 1, "
                       "\"title\": \"Alpha\", \"stamp\": \"%3\", \"newFilm\": 1, \"newStamp\": \"%3\"}]}")
            .arg(source.filename, gone, stamp)
            .toUtf8()));
    cvxDatabase open;
    ASSERT_EQ(source.Connect(open), cvxDatabase::DBOk);
    const QString told = cvxFilmTransfer::FinishCutMoves(open, source).Message().text();
    EXPECT_TRUE(told.contains(QStringLiteral("are in this profile only: \"Alpha\""))) << told.toStdString();
    EXPECT_TRUE(told.contains(gone)) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("both"))) << told.toStdString();
    EXPECT_EQ(timesIn(source.filename, QStringLiteral("Alpha")), 1);

    ASSERT_TRUE(MPref2::PreferencesRemoveProfilTable(QStringLiteral("Other")));
    EXPECT_FALSE(cvxFilmTransfer::FinishCutMoves(open, source).Message()) << "told again";
    const QString elsewhere = cvxTest::tempPath(QStringLiteral("gone-elsewhere.data"));
    ASSERT_EQ(cvxDatabase::CreateSQLiteDatabase(elsewhere).code, 0);
    cvxProfileDatabase copyTarget;
    copyTarget.type = QStringLiteral("RealSQL");
    copyTarget.filename = elsewhere;
    cvxFilmTransfer copy(open, copyTarget, false, {}, source);
    ASSERT_TRUE(copy.OpenTarget());
    EXPECT_TRUE(copy.Copy({1}, QStringLiteral("2031-07-14")).tally.AllDone());
    EXPECT_EQ(timesIn(elsewhere, QStringLiteral("Alpha")), 1);
    EXPECT_EQ(timesIn(source.filename, QStringLiteral("Alpha")), 1);
    EXPECT_FALSE(QFileInfo::exists(recordIn(cut.program)));
}

// The file brought into the data folder after a cut move, the program killed before each of the
// renames that write the copy, the record and the settings, then started: whichever file the
// settings name, the record names it too, so the take-up finishes the cut move and the move again
// leaves each film in the other profile once.
TEST(TransferTakeUp, ACutMoveIsTakenUpWhereverTheBringingInOfItsFileWasKilled)
{
    int kills = 0;
    for (const char* call : {"rename", "renameat2"}) {
        for (int point = 1; point < 40; ++point) {
            SCOPED_TRACE(std::string(call) + " " + std::to_string(point));
            std::optional<Cut> cut = cutMove(QStringLiteral("bringin"), false);
            ASSERT_TRUE(cut);
            const cvxTest::ProgramRun run = cvxTest::runKilledAtCall(QLatin1String(call), point, "MigrationKillChild");
            ASSERT_TRUE(MPref2::PreferencesInit(logo(), cut->program).isEmpty());
            ASSERT_TRUE(MPref2::PreferencesRead());
            const TakenUp t = takeUpAndMoveAgain();
            EXPECT_TRUE(t.told.isEmpty()) << t.told.toStdString();
            for (const QString& title : kTakenUpTitles) {
                EXPECT_EQ(timesIn(cut->sourceFile(), title), 0) << title.toStdString();
                EXPECT_EQ(cut->there(title), 1) << title.toStdString();
            }
            // Nothing of the killed bring-in is left in the data folder: no copy that no profile
            // names, no working copy.
            const QString named = QFileInfo(cut->sourceFile()).fileName();
            for (const QString& left :
                 QDir(MPref2::PreferencesGetDatabaseFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System))
                EXPECT_EQ(left, named);
            EXPECT_FALSE(QFileInfo::exists(recordIn(cut->program)));
            if (run.exitCode >= 0) {
                EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
                break;
            }
            ++kills;
        }
    }
    // The copy, the record and the settings each written once at least.
    EXPECT_GE(kills, 3);
    std::printf("%d kills\n", kills);
}
