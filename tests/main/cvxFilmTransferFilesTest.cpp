#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxChildProcess.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxFilmTransfer.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTransferTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stop_token>
#include <string_view>
#include <thread>
#include <unistd.h>

// Moves between two SQLite files, checked through the sqlite3 shell.
using cvxTransferTest::logo;
using cvxTransferTest::recordFile;
using cvxTransferTest::timesIn;

namespace {

const QStringList& kTitles = cvxTransferTest::kKilledMoveTitles;

// The killed move, in a program started over its own (portable) folder.
CVX_TEST_CHILD(FileMoveKillChild)
{
    ASSERT_NO_FATAL_FAILURE(cvxTransferTest::startKilledProgram());
    cvxTransferTest::moveEveryFilm(cvxProfileDatabase::FromPreferences(QStringLiteral("Source")),
                                   cvxProfileDatabase::FromPreferences(QStringLiteral("Target")));
}

QString fileOf(const char* profile)
{
    return cvxProfileDatabase::FromPreferences(QLatin1String(profile)).filename;
}

// What the sqlite3 shell finds of a file's pages.
QString integrityOf(const QString& file)
{
    int exit = -1;
    return cvxTest::sqliteShell(file, QStringLiteral("PRAGMA integrity_check;"), &exit).trimmed();
}

// What the sqlite3 shell finds of a file in one run: how many times each of kTitles is in it (-1
// each where it can't tell), and its pages' check. A kill loop looks at both files twice a kill.
struct Seen
{
    QList<qint64> times;
    QString integrity;
};

Seen seenIn(const QString& file)
{
    QStringList counts;
    for (const QString& title : kTitles)
        counts << QStringLiteral("(SELECT count(*) FROM films WHERE TitreVF = '%1')").arg(title);
    int exit = -1;
    const QStringList lines =
        cvxTest::sqliteShell(file, QStringLiteral("SELECT %1; PRAGMA integrity_check;").arg(counts.join(u',')), &exit)
            .trimmed()
            .split(u'\n');
    Seen seen;
    const QStringList values = lines.value(0).split(u'|');
    for (qsizetype i = 0; i < kTitles.size(); ++i) {
        bool read = false;
        const qint64 n = values.value(i).toLongLong(&read);
        seen.times << (exit == 0 && read ? n : -1);
    }
    seen.integrity =
        exit == 0 ? lines.mid(1).join(u'\n') : QStringLiteral("(the sqlite3 shell failed) ") + lines.join(u'\n');
    return seen;
}

// A program folder whose profiles Source (Alpha and Beta) and Target (its residents) are files of
// its data folder, each in the journal mode given.
bool prepare(const QString& program, bool sourceWal, bool targetWal)
{
    QDir(program).removeRecursively();
    if (!QDir().mkpath(program) ||
        !cvxTest::writeFile(QDir(program).filePath(QLatin1String(MPref2::kMarqueurModeLocal)), {}) ||
        !MPref2::PreferencesInit(logo(), program).isEmpty())
        return false;
    for (const auto& [profile, wal] : {std::pair{"Source", sourceWal}, std::pair{"Target", targetWal}}) {
        const QString file =
            QDir(MPref2::PreferencesGetDatabaseFolder()).filePath(QLatin1String(profile) + QStringLiteral(".data"));
        if (cvxDatabase::CreateSQLiteDatabase(file).code != 0)
            return false;
        cvxSettingsTable settings;
        settings.insert(QLatin1String(MPref2::kDatabaseType), QStringLiteral("RealSQL"));
        settings.insert(QLatin1String(MPref2::kDatabaseFilename), file);
        settings.insert(QLatin1String(MPref2::kDatabaseEmplacement), QLatin1String(MPref2::kEmplacementInterne));
        if (!MPref2::PreferencesAddProfilTable(QLatin1String(profile), settings))
            return false;
        int exit = -1;
        const QString mode = cvxTest::sqliteShell(
            file, QLatin1String(wal ? "PRAGMA journal_mode = WAL;" : "PRAGMA journal_mode;"), &exit);
        if (exit != 0 || mode.trimmed() != QLatin1String(wal ? "wal" : "delete"))
            return false;
    }
    int exit = -1;
    cvxTest::sqliteShell(fileOf("Source"),
                         QStringLiteral("INSERT INTO films (TitreVF, FilmVu, PretEnCours, Sortie) VALUES "
                                        "('Alpha', 'NON', 'NON', 'NON'), ('Beta', 'NON', 'NON', 'NON');"),
                         &exit);
    return exit == 0 && cvxTransferTest::addResidents(fileOf("Target")) && MPref2::PreferencesWrite();
}

struct Pair
{
    const char* name;
    const char* what;
    bool sourceWal;
    bool targetWal;
    // The whole program folder found at another path before the start.
    bool folderMoved;
};

void PrintTo(const Pair& pair, std::ostream* os)
{
    *os << pair.name;
}

class TransferOneCommit : public ::testing::TestWithParam<Pair>
{
};

} // namespace

// A move between two files is one commit only where SQLite makes it one: both files in a rollback
// journal, at the path where the commit began. Killed anywhere (at a sync, a delete, or between two
// page writes of a database file), with either file left in WAL by another program or the folder
// found at another path, then started and run again, it leaves each film in one profile, both files
// whole, and nothing of SQLite's beside the files.
TEST_P(TransferOneCommit, AMoveBetweenTwoFilesKilledAnywhereLeavesEachFilmInOneProfile)
{
    const Pair& pair = GetParam();
    int runs = 0;
    for (const char* call : {"fdatasync", "unlink", "pwrite64"}) {
        for (int point = 1; point < 80; ++point) {
            SCOPED_TRACE(QStringLiteral("%1, killed at %2 #%3")
                             .arg(QLatin1String(pair.what), QLatin1String(call))
                             .arg(point)
                             .toStdString());
            QString program = cvxTest::tempPath(QStringLiteral("onecommit"));
            ASSERT_TRUE(prepare(program, pair.sourceWal, pair.targetWal));
            cvxTest::setChildVariable("CVX_KILL_PROGRAM", program);
            // The writes counted are the database files' own: SQLite writes their pages in a commit.
            QStringList files;
            if (call == std::string_view("pwrite64"))
                files = QStringList{QFileInfo(fileOf("Source")).canonicalFilePath(),
                                    QFileInfo(fileOf("Target")).canonicalFilePath()};
            ++runs;
            const cvxTest::ProgramRun killed =
                cvxTest::runKilledAtCall(QLatin1String(call), point, "FileMoveKillChild", files);
            if (killed.exitCode >= 0) {
                EXPECT_EQ(killed.exitCode, 0) << killed.output.toStdString() << killed.errors.toStdString();
                point = 80;
            }
            if (pair.folderMoved) {
                const QString moved = program + QStringLiteral("-moved");
                QDir(moved).removeRecursively();
                ASSERT_TRUE(QDir().rename(program, moved));
                program = moved;
            }
            // The start.
            ASSERT_TRUE(MPref2::PreferencesInit(logo(), program).isEmpty());
            ASSERT_TRUE(MPref2::PreferencesRead());
            const cvxProfileDatabase source = cvxProfileDatabase::FromPreferences(QStringLiteral("Source"));
            const cvxProfileDatabase target = cvxProfileDatabase::FromPreferences(QStringLiteral("Target"));
            ASSERT_TRUE(source.filename.startsWith(program)) << source.filename.toStdString();
            {
                cvxDatabase open;
                ASSERT_EQ(source.Connect(open), cvxDatabase::DBOk) << open.errorMessage().toStdString();
                const cvxError told = cvxFilmTransfer::FinishCutMoves(open, source).Message();
                EXPECT_FALSE(told) << told.text().toStdString();
                const Seen inSource = seenIn(source.filename);
                const Seen inTarget = seenIn(target.filename);
                for (qsizetype i = 0; i < kTitles.size(); ++i)
                    EXPECT_EQ(inSource.times.value(i) + inTarget.times.value(i), 1)
                        << kTitles[i].toStdString() << " after the start";
                // What SQLite leaves of a commit over two files goes with the journals naming it.
                EXPECT_EQ(QDir(MPref2::PreferencesGetDatabaseFolder())
                              .entryList({QStringLiteral("*-mj*")}, QDir::Files | QDir::Hidden),
                          QStringList());
                EXPECT_EQ(inSource.integrity, QStringLiteral("ok"))
                    << source.filename.toStdString() << " after the start";
                EXPECT_EQ(inTarget.integrity, QStringLiteral("ok"))
                    << target.filename.toStdString() << " after the start";
                // The move again.
                ASSERT_TRUE(open.SelectID(nullptr));
                cvxFilmTransfer again(open, target, false, {}, source);
                ASSERT_TRUE(again.OpenTarget()) << again.Refusal().text().toStdString();
                EXPECT_TRUE(again.Move(open.IDList()).tally.AllDone());
            }
            const Seen inSource = seenIn(source.filename);
            const Seen inTarget = seenIn(target.filename);
            for (qsizetype i = 0; i < kTitles.size(); ++i) {
                EXPECT_EQ(inSource.times.value(i), 0) << kTitles[i].toStdString();
                EXPECT_EQ(inTarget.times.value(i), 1) << kTitles[i].toStdString();
            }
            EXPECT_EQ(inSource.integrity, QStringLiteral("ok")) << source.filename.toStdString();
            EXPECT_EQ(inTarget.integrity, QStringLiteral("ok")) << target.filename.toStdString();
            EXPECT_EQ(
                QDir(MPref2::PreferencesGetDatabaseFolder())
                    .entryList({QStringLiteral("*-mj*"), QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden),
                QStringList());
            EXPECT_EQ(cvxTransferTest::movesRecorded(), 0);
            QDir(program).removeRecursively();
            if (HasFailure())
                return;
        }
    }
    std::printf("%d runs\n", runs);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, TransferOneCommit,
    ::testing::Values(Pair{"SourceInWal", "the source in WAL", true, false, false},
                      Pair{"TargetInWal", "the target in WAL", false, true, false},
                      Pair{"BothInWal", "both in WAL", true, true, false},
                      Pair{"BothInTheRollbackJournal", "both in the rollback journal", false, false, false},
                      Pair{"FolderFoundElsewhere", "both in the rollback journal, the folder found at another path",
                           false, false, true}),
    [](const ::testing::TestParamInfo<Pair>& p) { return std::string(p.param.name); });

namespace {

// A source file of two films, Alpha (ID 1) and Beta (ID 2), with their change stamps set.
cvxProfileDatabase twoFilms(const QString& name)
{
    const cvxProfileDatabase source =
        cvxDatabaseTest::profileOver(false, {}, {}, cvxDatabaseTest::newFilmDatabase(name));
    int exit = -1;
    cvxTest::sqliteShell(
        source.filename,
        QStringLiteral("INSERT INTO films (ID, TitreVF, FilmVu, PretEnCours, Sortie, DateHeureMAJ) VALUES "
                       "(1, 'Alpha', 'NON', 'NON', 'NON', '2026-12-01 10:00:00'), "
                       "(2, 'Beta', 'NON', 'NON', 'NON', '2026-12-01 10:00:00');"),
        &exit);
    EXPECT_EQ(exit, 0);
    return source;
}

// Other names of the file: a symbolic link, a hard link, a doubled slash.
QStringList otherNamesOf(const QString& file)
{
    const QFileInfo info(file);
    const QString link = info.dir().filePath(QStringLiteral("link-") + info.fileName());
    const QString hard = info.dir().filePath(QStringLiteral("hard-") + info.fileName());
    EXPECT_TRUE(QFile::link(file, link));
    EXPECT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(hard).constData()), 0);
    return {link, hard, info.absolutePath() + QStringLiteral("//") + info.fileName()};
}

} // namespace

// A target profile naming the open profile's file under another name is that file: the move is
// refused before its first film, in words that say so, and every film stays where it was.
TEST(TransferOneFile, AMoveIntoTheOpenFileUnderAnotherNameIsRefusedInWords)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    const cvxProfileDatabase source = twoFilms(QStringLiteral("one.data"));
    for (const QString& name : otherNamesOf(source.filename)) {
        SCOPED_TRACE(name.toStdString());
        cvxDatabase open;
        ASSERT_EQ(source.Connect(open), cvxDatabase::DBOk);
        cvxFilmTransfer t(open, cvxDatabaseTest::profileOver(false, {}, {}, name), false, {}, source);
        ASSERT_TRUE(t.OpenTarget());
        const cvxFilmTransfer::Result r = t.Move({1, 2});
        EXPECT_EQ(r.tally.NotDoneCount(), 2);
        EXPECT_TRUE(r.tally.Failure().text().contains(QStringLiteral("The two profiles are one file")))
            << r.tally.Failure().text().toStdString();
        for (const QString& title : kTitles)
            EXPECT_EQ(timesIn(source.filename, title), 1) << title.toStdString();
        EXPECT_FALSE(QFileInfo::exists(recordFile()));
    }
}

// An entry of the record whose target is a profile naming its source's file under another name
// was never a move: the start says so and deletes nothing for it, drops it, and finishes the other
// moves it holds (Beta's, cut short into another file that holds its copy as recorded).
TEST(TransferOneFile, ARecordedMoveIntoItsOwnFileUnderAnotherNameIsToldAndHoldsNoOtherMoveBack)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    const cvxProfileDatabase source = twoFilms(QStringLiteral("own.data"));
    const QString elsewhere = cvxDatabaseTest::newFilmDatabase(QStringLiteral("own-elsewhere.data"));
    ASSERT_TRUE(cvxTransferTest::addResidents(elsewhere));
    cvxTest::sqliteShell(elsewhere, QStringLiteral("INSERT INTO films (ID, TitreVF, FilmVu, PretEnCours, Sortie, "
                                                   "DateHeureMAJ) VALUES (21, 'Beta', 'NON', 'NON', 'NON', "
                                                   "'2026-12-02 11:00:00');"));
    cvxSettingsTable other;
    other.insert(QLatin1String(MPref2::kDatabaseType), QStringLiteral("RealSQL"));
    other.insert(QLatin1String(MPref2::kDatabaseFilename), elsewhere);
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Elsewhere"), other));
    const auto entry = [](const QString& from, const QString& to, int film, const char* title, int newFilm) {
        return QStringLiteral("{\"source\": {\"type\": \"RealSQL\", \"filename\": \"%1\"}, \"target\": "
                              "{\"type\": \"RealSQL\", \"filename\": \"%2\"}, \"film\": %3, \"title\": "
                              "\"%4\", \"stamp\": \"2026-12-01 10:00:00\", \"newFilm\": %5, \"newStamp\": "
                              "\"2026-12-02 11:00:00\"}")
            .arg(from, to)
            .arg(film)
            .arg(QLatin1String(title))
            .arg(newFilm);
    };
    for (const QString& name : otherNamesOf(source.filename)) {
        SCOPED_TRACE(name.toStdString());
        cvxSettingsTable second;
        second.insert(QLatin1String(MPref2::kDatabaseType), QStringLiteral("RealSQL"));
        second.insert(QLatin1String(MPref2::kDatabaseFilename), name);
        MPref2::PreferencesRemoveProfilTable(QStringLiteral("Second"));
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Second"), second));
        (void)cvxTest::sqliteShell(source.filename,
                                   QStringLiteral("INSERT OR IGNORE INTO films (ID, TitreVF, FilmVu, PretEnCours, "
                                                  "Sortie, DateHeureMAJ) VALUES (2, 'Beta', 'NON', 'NON', 'NON', "
                                                  "'2026-12-01 10:00:00');"));
        ASSERT_TRUE(cvxTest::writeFile(recordFile(),
                                       (QStringLiteral("{\"moves\": [") + entry(source.filename, name, 1, "Alpha", 1) +
                                        u',' + entry(source.filename, elsewhere, 2, "Beta", 21) + QStringLiteral("]}"))
                                           .toUtf8()));
        cvxDatabase open;
        ASSERT_EQ(source.Connect(open), cvxDatabase::DBOk);
        const QString told = cvxFilmTransfer::FinishCutMoves(open, source).Message().text();
        EXPECT_TRUE(told.contains(QStringLiteral("1 movie(s) are recorded as moved into this profile's own file "
                                                 "(as %1), which no move does: \"Alpha\". Nothing was deleted")
                                      .arg(QDir::toNativeSeparators(name))))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("can't be read"))) << told.toStdString();
        EXPECT_EQ(timesIn(source.filename, QStringLiteral("Alpha")), 1);
        EXPECT_EQ(timesIn(source.filename, QStringLiteral("Beta")), 0);
        EXPECT_EQ(timesIn(elsewhere, QStringLiteral("Beta")), 1);
        EXPECT_EQ(cvxTransferTest::movesRecorded(), 0);
        // Told once.
        EXPECT_FALSE(cvxFilmTransfer::FinishCutMoves(open, source).Message());
    }
}

// A link planted in the record's place is told as a link, not the program's own file, in the
// user's words, not the system's.
TEST(TransferRecord, ALinkInTheRecordsPlaceIsToldAsALink)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    const cvxProfileDatabase source = twoFilms(QStringLiteral("linked.data"));
    const QString elsewhere = cvxTest::tempPath(QStringLiteral("elsewhere.json"));
    ASSERT_TRUE(cvxTest::writeFile(elsewhere, "{\"moves\": []}"));
    ASSERT_TRUE(QFile::link(elsewhere, recordFile()));
    cvxDatabase open;
    ASSERT_EQ(source.Connect(open), cvxDatabase::DBOk);
    const QString told = cvxFilmTransfer::FinishCutMoves(open, source).Message().text();
    EXPECT_TRUE(told.contains(QStringLiteral("is a link, not the program's own file"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("symbolic links"))) << told.toStdString();
    EXPECT_EQ(timesIn(source.filename, QStringLiteral("Alpha")), 1);
}

// Another program switches a side's journal between WAL and the rollback journal every 10 to 90 ms
// (as far as the file's locks let it) while 200 films move between two files, from the tenth film
// on (the move again for what a moment's lock left): no film is lost, none is twice, both files are
// whole, and the record is empty once all are moved.
TEST(TransferJournalMode, ASideWhoseJournalModeAnotherProgramSwitchesLosesNothing)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    for (const bool switchTarget : {true, false}) {
        SCOPED_TRACE(switchTarget ? "the target switched" : "the source switched");
        const QString name = switchTarget ? QStringLiteral("switched-t") : QStringLiteral("switched-s");
        const cvxProfileDatabase source = cvxDatabaseTest::profileOver(
            false, {}, {}, cvxDatabaseTest::newFilmDatabase(name + QStringLiteral("-source.data")));
        const cvxProfileDatabase target = cvxDatabaseTest::profileOver(
            false, {}, {}, cvxDatabaseTest::newFilmDatabase(name + QStringLiteral("-target.data")));
        ASSERT_TRUE(cvxTransferTest::addResidents(target.filename));
        int exit = -1;
        (void)cvxTest::sqliteShell(
            source.filename,
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i "
                           "< 200) INSERT INTO films (TitreVF, FilmVu, PretEnCours, Sortie) SELECT "
                           "'Film ' || i, 'NON', 'NON', 'NON' FROM n;"),
            &exit);
        ASSERT_EQ(exit, 0);
        const QString switched = switchTarget ? target.filename : source.filename;
        // From the tenth film on, as another program's.
        std::atomic<int> switches = 0;
        std::jthread other;
        const auto startSwitching = [&](qint64 handled) {
            if (handled != 10 || other.joinable())
                return;
            other = std::jthread([&switched, &switches](const std::stop_token& stop) {
                std::uint32_t seed = 7;
                for (int tried = 0; !stop.stop_requested(); ++tried) {
                    // A switch the file's locks refuse at that moment is tried again.
                    int code = -1;
                    (void)cvxTest::sqliteShell(
                        switched,
                        QLatin1String(tried % 2 == 0 ? "PRAGMA journal_mode = WAL;" : "PRAGMA journal_mode = DELETE;"),
                        &code);
                    if (code == 0)
                        ++switches;
                    seed = seed * 1103515245u + 12345u;
                    std::this_thread::sleep_for(std::chrono::milliseconds(10 + (seed >> 16) % 81));
                }
            });
        };
        {
            cvxDatabase open;
            ASSERT_EQ(source.Connect(open), cvxDatabase::DBOk);
            for (int run = 0; run < 20; ++run) {
                ASSERT_TRUE(open.SelectID(nullptr));
                const QList<qint64> ids = open.IDList();
                if (ids.isEmpty())
                    break;
                cvxFilmTransfer t(open, target, false, {}, source);
                ASSERT_TRUE(t.OpenTarget()) << t.Refusal().text().toStdString();
                const cvxFilmTransfer::Result r = t.Move(ids, {}, startSwitching);
                EXPECT_EQ(r.tally.KeptApartCount(), 0);
            }
        }
        other = {};
        EXPECT_GT(switches, 0);
        for (const QString& file : {source.filename, target.filename})
            EXPECT_EQ(integrityOf(file), QStringLiteral("ok")) << file.toStdString();
        EXPECT_EQ(cvxTest::sqliteShell(source.filename, QStringLiteral("SELECT count(*) FROM films;")).trimmed(),
                  QStringLiteral("0"));
        EXPECT_EQ(
            cvxTest::sqliteShell(target.filename,
                                 QStringLiteral("SELECT count(*), count(DISTINCT TitreVF) FROM films WHERE TitreVF "
                                                "LIKE 'Film %';"))
                .trimmed(),
            QStringLiteral("200|200"));
        EXPECT_EQ(cvxTransferTest::movesRecorded(), 0);
    }
}

// A move into Target killed after SQLite wrote its super-journal, before a journal named it: the
// next run from Source goes elsewhere (a copy, or a move to another profile) and drops the
// record's entry, the film never having reached Target; the super-journal goes with it, as the
// record's entry proved it the program's, and nothing else beside Target does.
TEST(TransferSuperJournal, AKilledMovesOneGoesWhenTheNextRunGoesElsewhere)
{
    const struct
    {
        const char* what;
        bool move;
    } runs[] = {{"a copy elsewhere", false}, {"a move elsewhere", true}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.what);
        const QString program = cvxTest::tempPath(QStringLiteral("elsewhere"));
        ASSERT_TRUE(prepare(program, false, false));
        const QString otherFile = QDir(MPref2::PreferencesGetDatabaseFolder()).filePath(QStringLiteral("Other.data"));
        ASSERT_FALSE(cvxDatabase::CreateSQLiteDatabase(otherFile));
        cvxSettingsTable settings;
        settings.insert(QLatin1String(MPref2::kDatabaseType), QStringLiteral("RealSQL"));
        settings.insert(QLatin1String(MPref2::kDatabaseFilename), otherFile);
        settings.insert(QLatin1String(MPref2::kDatabaseEmplacement), QLatin1String(MPref2::kEmplacementInterne));
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Other"), settings));
        ASSERT_TRUE(MPref2::PreferencesWrite());
        const cvxProfileDatabase source = cvxProfileDatabase::FromPreferences(QStringLiteral("Source"));
        const cvxProfileDatabase other = cvxProfileDatabase::FromPreferences(QStringLiteral("Other"));
        // What the killed move left: its entry for Alpha (ID 1 here, 21 there, which Target never
        // got), and beside Target the super-journal listing both journals, as SQLite writes it.
        ASSERT_TRUE(cvxTest::writeFile(
            recordFile(), QStringLiteral("{\"moves\": [{\"source\": {\"type\": \"RealSQL\", \"filename\": \"%1\"}, "
                                         "\"target\": {\"type\": \"RealSQL\", \"filename\": \"%2\"}, \"film\": 1, "
                                         "\"title\": \"Alpha\", \"stamp\": \"2026-12-01 10:00:00\", \"newFilm\": 21, "
                                         "\"newStamp\": \"2026-12-02 11:00:00\"}]}")
                              .arg(source.filename, fileOf("Target"))
                              .toUtf8()));
        const QString super = fileOf("Target") + QStringLiteral("-mj1A2B3C9D4");
        ASSERT_TRUE(cvxTest::writeFile(super, QFile::encodeName(fileOf("Target") + QStringLiteral("-journal")) + '\0' +
                                                  QFile::encodeName(source.filename + QStringLiteral("-journal")) +
                                                  '\0'));
        {
            cvxDatabase open;
            ASSERT_EQ(source.Connect(open), cvxDatabase::DBOk) << open.errorMessage().toStdString();
            cvxFilmTransfer next(open, other, false, {}, source);
            ASSERT_TRUE(next.OpenTarget()) << next.Refusal().text().toStdString();
            const cvxFilmTransfer::Result done = r.move ? next.Move({1}) : next.Copy({1}, QStringLiteral("2026-12-30"));
            EXPECT_TRUE(done.tally.AllDone());
        }
        EXPECT_EQ(cvxTransferTest::movesRecorded(), 0);
        EXPECT_EQ(timesIn(other.filename, QStringLiteral("Alpha")), 1);
        EXPECT_EQ(QDir(MPref2::PreferencesGetDatabaseFolder())
                      .entryList({QStringLiteral("*-mj*"), QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden),
                  QStringList());
        EXPECT_EQ(integrityOf(fileOf("Target")), QStringLiteral("ok"));
        QDir(program).removeRecursively();
    }
}
