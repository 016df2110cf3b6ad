/*
 * Checks the rewriting of film and trailer links at three levels: the text rule on its own, whole
 * runs on a seeded film store, and runs on a plain SQLite file that fail or are killed half-way.
 * The run tests pass Recorder's hooks to Run, then compare the logged lines and progress texts
 * with the rows read back by links(). Seeded films carry a fixed old change stamp, so a row that
 * was written can be told from one that was left alone. The kill test starts this same program
 * again as a child process and inspects the database file after its death.
 */
#include "cvxUpdatePath.h"
#include "cvxChildProcess.h"
#include "cvxFilmStoreFixture.h"
#include "cvxProcessRun.h"
#include "cvxProfileDatabase.h"
#include "cvxTestProcess.h"
#include "cvxTexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace cvxFilmStoreTest;

namespace {

// The operator comes first here and the search text first in the braces, which follow the order of
// the fields of Parametres. The three are all QString, so swapping them would still compile and
// only show as wrong results.
cvxUpdatePath::Parametres params(const QString& op, const QString& s, const QString& r, bool media = true,
                                 bool trailer = true)
{
    return {s, op, r, media, trailer};
}

// One log line as the message hook receives it; the equality lets whole lists be compared in one
// EXPECT_EQ.
struct Line
{
    QString text;
    qint64 icon;
    bool operator==(const Line& o) const { return text == o.text && icon == o.icon; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Line.
// Without it a failed comparison would print raw bytes instead of the text and icon.
void PrintTo(const Line& l, std::ostream* os)
{
    *os << '(' << l.text.toStdString() << ", " << l.icon << ')';
}

// Collects what a run reports. The hooks capture this object's address, so it must outlive the run
// and must not be copied or moved in between.
struct Recorder
{
    QList<Line> lines;
    QStringList progress;
    // Without an argument the cancelled hook is an empty std::function, which is how most tests
    // here call Run.
    cvxUpdatePath::Hooks hooks(std::function<bool()> cancelled = {})
    {
        cvxUpdatePath::Hooks h;
        h.message = [this](const QString& t, qint64 icon) {
            lines << Line{t, icon};
        };
        h.progression = [this](qint64 v, qint64 m, const QString& t) {
            progress << QString::number(v) + QLatin1Char('/') + QString::number(m) + QLatin1Char(' ') + t;
        };
        h.cancelled = std::move(cancelled);
        return h;
    }
};

// The log's groups of lines, one per film, put in title order.
QList<Line> byTitle(const QList<Line>& lines)
{
    // A line with the OK icon opens a group and the lines after it belong to it. The lines
    // "Lower", "b", "Alien", "a", with OK on the two titles, come out as "Alien", "a", "Lower",
    // "b".
    QList<QList<Line>> groups;
    for (const Line& l : lines) {
        // The isEmpty() test covers a log whose first line is not an OK line; last() below would
        // otherwise be called on an empty list.
        if (l.icon == Process::OK || groups.isEmpty())
            groups.append(QList<Line>());
        groups.last() << l;
    }
    // std::sort keeps no order between equal titles, so films compared through this function need
    // distinct titles.
    std::sort(groups.begin(), groups.end(),
              [](const QList<Line>& a, const QList<Line>& b) { return a.first().text < b.first().text; });
    QList<Line> out;
    for (const auto& g : groups)
        out << g;
    return out;
}

} // namespace

// The Part's own table, plus the cases around it.
TEST(UpdatePathRule, ReplacesAtTheStartTheEndOrEverywhereIgnoringCase)
{
    // The start and end operators replace one occurrence, "Contient" replaces each one:
    // "C:\x\C:\x" becomes "D:\y\C:\x" at the start, while both "old" folders change. A search text
    // longer than the path does not apply. The last two rows show that the operator's name must
    // match exactly, case included, although the search text ignores case.
    const struct
    {
        const char* op;
        const char* s;
        const char* r;
        const char* before;
        const char* after; // nullptr: the rule does not apply
    } cases[] = {
        {"Commence par", "d:\\films", "E:\\Videos", "D:\\Films\\Alien.avi", "E:\\Videos\\Alien.avi"},
        {"Fini par", ".AVI", ".mkv", "C:\\x\\a.avi", "C:\\x\\a.mkv"},
        {"Contient", "old", "new", "C:\\Old\\old\\film.avi", "C:\\new\\new\\film.avi"},
        {"Commence par", "C:\\x", "D:\\y", "C:\\x\\C:\\x", "D:\\y\\C:\\x"},
        {"Commence par", "C:\\Films\\", "", "C:\\Films\\a.avi", "a.avi"},
        {"Fini par", "a.avi", "b.avi", "A.AVI", "b.avi"},
        {"Commence par", "C:\\Films\\Alien.avi", "x", "C:\\Films", nullptr},
        {"Fini par", "x", "y", "x.avi", nullptr},
        {"Contient", "zz", "y", "C:\\a", nullptr},
        {"Contient", "Films", "Films", "D:\\films\\a", "D:\\Films\\a"},
        {"Est égal à", "a", "b", "a", nullptr},
        {"contient", "a", "b", "a", nullptr},
    };
    for (const auto& c : cases) {
        // The output starts with a text no case expects, so a Remplacer that returns true without
        // filling it fails the comparison below.
        QString out = QStringLiteral("untouched");
        const bool applies = cvxUpdatePath::Remplacer(
            QString::fromUtf8(c.before),
            params(QString::fromUtf8(c.op), QString::fromUtf8(c.s), QString::fromUtf8(c.r)), out);
        EXPECT_EQ(applies, c.after != nullptr) << c.op << ' ' << c.before;
        if (c.after) {
            EXPECT_EQ(out, QString::fromUtf8(c.after)) << c.op << ' ' << c.before;
        }
    }
    // The link type is compared without regard to case; a URL or an empty type is left out of the
    // rewriting.
    EXPECT_TRUE(cvxUpdatePath::TypeTraite(QStringLiteral("fichier")));
    EXPECT_TRUE(cvxUpdatePath::TypeTraite(QStringLiteral("DOSSIER")));
    EXPECT_FALSE(cvxUpdatePath::TypeTraite(QStringLiteral("URL")));
    EXPECT_FALSE(cvxUpdatePath::TypeTraite(QString()));
}

class UpdatePathRun : public FilmStore
{
protected:
    void SetUp() override
    {
        // The expected texts, such as "Movie - 0/5" and "Unable to open the database: ", are the
        // English ones.
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        FilmStore::SetUp();
    }

    // Inserts one film with the fixed stamp of 2001-02-03, which links() reports as "old" until a
    // run writes the row.
    void film(const QString& title, const QString& mediaType, const QString& media, const QString& baType,
              const QString& ba)
    {
        sql(QLatin1String("INSERT INTO ") + table("films") +
            QLatin1String(" (DateHeureMAJ, TitreVF, Sortie, MediaType, MediaChemin, BAType, BAChemin) VALUES "
                          "('2001-02-03 04:05:06', ") +
            literal(title) + ", 'NON', " + literal(mediaType) + ", " + literal(media) + ", " + literal(baType) + ", " +
            literal(ba) + ");");
    }

    // Title, film link, trailer link, change stamp of every film, by ID; hex keeps the
    // backslashes out of the clients' way.
    QStringList links()
    {
        QStringList out;
        // A path such as D:\Films travels as 443A5C46696C6D73 and is turned back into bytes, then
        // read as UTF-8. Ordering by ID makes the expected lists follow the order of insertion.
        for (const QStringList& row :
             sql(QLatin1String("SELECT TitreVF, hex(MediaChemin), hex(BAChemin), DateHeureMAJ FROM ") + table("films") +
                 QLatin1String(" ORDER BY ID;"))) {
            out << row.value(0) + QLatin1Char('|') + QString::fromUtf8(QByteArray::fromHex(row.value(1).toLatin1())) +
                       QLatin1Char('|') + QString::fromUtf8(QByteArray::fromHex(row.value(2).toLatin1())) +
                       QLatin1Char('|') + (row.value(3).startsWith(QLatin1String("2001-02-03")) ? "old" : "new");
        }
        return out;
    }

    // Five films, one for each situation: both links under D:\Films, URL links that hold a
    // matching path, a lower-case type and path, a folder that is exactly the search text, and
    // links elsewhere.
    void seed()
    {
        film("Alien", "Fichier", "D:\\Films\\Alien.avi", "Fichier", "D:\\Films\\Alien-ba.avi");
        film("Web", "URL", "D:\\Films\\web", "URL", "D:\\Films\\web-ba");
        film("Lower", "fichier", "d:\\films\\b.mkv", "", "");
        film("Folder", "DOSSIER", "D:\\Films", "Fichier", "C:\\Other\\t.avi");
        film("Other", "Fichier", "C:\\Other\\c.avi", "Dossier", "C:\\Other");
    }
};

TEST_P(UpdatePathRun, RewritesFileAndFolderLinksAndLogsEachChange)
{
    seed();
    Recorder rec;
    // The search is typed in lower case and still has to match "D:\Films"; the folder link, equal
    // to the search text, becomes the bare replacement.
    const cvxUpdatePath::Bilan bilan =
        cvxUpdatePath::Run(profile(), params("Commence par", "d:\\films", "E:\\Videos"), rec.hooks());
    EXPECT_TRUE(bilan.ok) << bilan.erreur.text().toStdString();
    // Web and Other keep their old stamp, which shows that a film without a change is not written
    // at all.
    EXPECT_EQ(links(), QStringList({
                           "Alien|E:\\Videos\\Alien.avi|E:\\Videos\\Alien-ba.avi|new",
                           "Web|D:\\Films\\web|D:\\Films\\web-ba|old",
                           "Lower|E:\\Videos\\b.mkv||new",
                           "Folder|E:\\Videos|C:\\Other\\t.avi|new",
                           "Other|C:\\Other\\c.avi|C:\\Other|old",
                       }));
    // One group per changed film, its title first, its film link before its trailer link; the
    // films come in the order the database gives them.
    const QList<Line> expected = {
        {"Alien", Process::OK},
        {"D:\\Films\\Alien.avi -> E:\\Videos\\Alien.avi", Process::None},
        {"D:\\Films\\Alien-ba.avi -> E:\\Videos\\Alien-ba.avi", Process::None},
        {"Folder", Process::OK},
        {"D:\\Films -> E:\\Videos", Process::None},
        {"Lower", Process::OK},
        {"d:\\films\\b.mkv -> E:\\Videos\\b.mkv", Process::None},
    };
    EXPECT_EQ(byTitle(rec.lines), expected);
    // Progress counts the films looked at, not those changed: five films give six texts, from 0/5
    // to 5/5, with Web and Other included.
    EXPECT_EQ(rec.progress, QStringList({"0/5 Movie - 0/5", "1/5 Movie - 1/5", "2/5 Movie - 2/5", "3/5 Movie - 3/5",
                                         "4/5 Movie - 4/5", "5/5 Movie - 5/5"}));
}

TEST_P(UpdatePathRun, TreatsOnlyTheTickedKindOfLink)
{
    seed();
    Recorder rec;
    // The media flag is off and the trailer flag on, so Other's film link C:\Other\c.avi stays
    // although it contains the search text.
    ASSERT_TRUE(cvxUpdatePath::Run(profile(), params("Contient", "other", "Else", false, true), rec.hooks()).ok);
    EXPECT_EQ(links(), QStringList({
                           "Alien|D:\\Films\\Alien.avi|D:\\Films\\Alien-ba.avi|old",
                           "Web|D:\\Films\\web|D:\\Films\\web-ba|old",
                           "Lower|d:\\films\\b.mkv||old",
                           "Folder|D:\\Films|C:\\Else\\t.avi|new",
                           "Other|C:\\Other\\c.avi|C:\\Else|new",
                       }));
    // Two films change one link each: a title line and a link line for both make four.
    EXPECT_EQ(rec.lines.size(), 4);
}

TEST_P(UpdatePathRun, AReplacementEqualToTheSearchStillWritesTheFilm)
{
    film("Same", "Fichier", "D:\\Films\\a.avi", "", "");
    Recorder rec;
    ASSERT_TRUE(cvxUpdatePath::Run(profile(), params("Contient", "Films", "Films"), rec.hooks()).ok);
    // The path reads the same as before, so the "new" stamp is the one sign in the row that it was
    // written.
    EXPECT_EQ(links(), QStringList({"Same|D:\\Films\\a.avi||new"}));
    EXPECT_EQ(rec.lines, QList<Line>({{"Same", Process::OK}, {"D:\\Films\\a.avi -> D:\\Films\\a.avi", Process::None}}));
}

TEST_P(UpdatePathRun, StopEndsTheRunBeforeTheNextFilmAndKeepsWhatWasDone)
{
    seed();
    Recorder rec;
    // Stop pressed while the third film's turn runs.
    const auto bilan = cvxUpdatePath::Run(profile(), params("Commence par", "D:\\Films", "X:"),
                                          rec.hooks([&rec] { return rec.progress.size() >= 4; }));
    // A stopped run still reports success; being cancelled is not an error.
    ASSERT_TRUE(bilan.ok);
    // The hook turns true once four progress texts exist, 0/5 to 3/5, so the third film is
    // finished and the fourth is never begun.
    EXPECT_EQ(bilan.filmsVus, 3);
    EXPECT_EQ(rec.progress.last(), QStringLiteral("3/5 Movie - 3/5"));
    // What was logged is what is stored, and nothing else changed.
    QStringList logged;
    // Which three films were seen depends on the order the database gives them, so the titles are
    // taken from the log and not assumed.
    for (const Line& l : rec.lines)
        if (l.icon == Process::OK)
            logged << l.text;
    const QStringList changed = {"Alien|X:\\Alien.avi|X:\\Alien-ba.avi|new", "Lower|X:\\b.mkv||new",
                                 "Folder|X:|C:\\Other\\t.avi|new"};
    const QStringList before = {"Alien|D:\\Films\\Alien.avi|D:\\Films\\Alien-ba.avi|old", "Lower|d:\\films\\b.mkv||old",
                                "Folder|D:\\Films|C:\\Other\\t.avi|old"};
    const QStringList stored = links();
    // Three of the five films match the rule and two don't, so among any three films seen at least
    // one was changed.
    EXPECT_GE(logged.size(), 1);
    // A logged title must be stored in its changed form and any other in its old form. The title
    // is the text before the first bar: "Alien|X:\Alien.avi|..." gives "Alien".
    for (int i = 0; i < changed.size(); ++i) {
        const QString title = changed.at(i).section(QLatin1Char('|'), 0, 0);
        EXPECT_TRUE(stored.contains(logged.contains(title) ? changed.at(i) : before.at(i))) << title.toStdString();
    }
    EXPECT_TRUE(stored.contains(QStringLiteral("Other|C:\\Other\\c.avi|C:\\Other|old")));
    EXPECT_TRUE(stored.contains(QStringLiteral("Web|D:\\Films\\web|D:\\Films\\web-ba|old")));
}

TEST_P(UpdatePathRun, AnUnreachableDatabaseGivesItsErrorLine)
{
    cvxProfileDatabase p = profile();
    // Each engine needs its own way to fail: a wrong password for the server, a file in a folder
    // that does not exist for SQLite.
    if (mariadb())
        p.password = QStringLiteral("not the password");
    else
        p.filename = cvxTest::tempPath(QStringLiteral("missing/films.data"));
    Recorder rec;
    const cvxUpdatePath::Bilan bilan = cvxUpdatePath::Run(p, params("Contient", "a", "b"), rec.hooks());
    EXPECT_FALSE(bilan.ok);
    // The checks below call first(), which needs a line to be there, so a wrong count ends the
    // test here.
    ASSERT_EQ(rec.lines.size(), 1);
    EXPECT_EQ(rec.lines.first().icon, Process::Error);
    EXPECT_TRUE(rec.lines.first().text.startsWith(QLatin1String("Unable to open the database: ")));
    EXPECT_FALSE(bilan.erreur.isEmpty());
    // The logged line is the fixed English beginning followed by the same error text that the
    // result carries.
    EXPECT_TRUE(rec.lines.first().text.endsWith(bilan.erreur.text()));
    // The failure comes before any film is counted, so not even the 0/n text is reported.
    EXPECT_TRUE(rec.progress.isEmpty());
}

CVX_FILM_STORE_ENGINES(UpdatePathRun);

// A write refused half-way undoes the films already changed: the rule is not idempotent, so a
// second run on a half-done collection would change them twice.
TEST(UpdatePathRunFailure, AFailedWriteUndoesTheWholeRun)
{
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    const QString file = cvxDatabaseTest::newFilmDatabase();
    // arg() replaces both markers with the same number, so film 3 is F3 with the path
    // D:\Films\3.avi.
    for (int i = 1; i <= 4; ++i)
        cvxTest::sqliteShell(file, QStringLiteral("INSERT INTO films (TitreVF, Sortie, MediaType, MediaChemin) VALUES "
                                                  "('F%1', 'NON', 'Fichier', 'D:\\Films\\%1.avi');")
                                       .arg(i));
    // RAISE(ABORT) refuses the update of film 3 alone, after the updates of films 1 and 2 have
    // gone through.
    cvxTest::sqliteShell(file, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON films WHEN new.ID = 3 "
                                              "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;"));
    cvxProfileDatabase p;
    p.type = QStringLiteral("RealSQL");
    p.filename = file;
    Recorder rec;
    const auto bilan = cvxUpdatePath::Run(p, params("Commence par", "D:\\Films", "E:"), rec.hooks());
    EXPECT_FALSE(bilan.ok);
    // The four paths are joined into one text, so a single comparison shows that films 1 and 2
    // went back to their old links.
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT group_concat(MediaChemin, ',') FROM films;")).trimmed(),
              QStringLiteral("D:\\Films\\1.avi,D:\\Films\\2.avi,D:\\Films\\3.avi,D:\\Films\\4.avi"));
    ASSERT_FALSE(rec.lines.isEmpty());
    EXPECT_EQ(rec.lines.last().icon, Process::Error);
    EXPECT_TRUE(rec.lines.last().text.contains(QLatin1String("no change was kept")))
        << rec.lines.last().text.toStdString();
    EXPECT_TRUE(rec.lines.last().text.contains(QLatin1String("refused by the test")));
    // The fourth film's turn never came.
    EXPECT_EQ(rec.progress.last(), QStringLiteral("3/4 Movie - 3/4"));
}

// The run that the test below kills; it runs only as that test's child process.
CVX_TEST_CHILD(UpdatePathKillChild)
{
    // The child is a fresh process, so the file and the marker's path reach it through its
    // environment.
    const QString file = qEnvironmentVariable("CVX_LINKRUN_KILL_DB");
    const QString marker = qEnvironmentVariable("CVX_LINKRUN_KILL_MARKER");
    cvxProfileDatabase p;
    p.type = QStringLiteral("RealSQL");
    p.filename = file;
    cvxUpdatePath::Hooks hooks;
    // At film 150 the marker tells the parent that the run is half-way. From then on each step
    // sleeps 20 ms, so the remaining 150 films take about 3 seconds, which leaves the parent time
    // to kill the run before it ends.
    hooks.progression = [marker](qint64 k, qint64, const QString&) {
        if (k == 150)
            (void)cvxTest::writeFile(marker, "150");
        if (k >= 150)
            QThread::msleep(20);
    };
    (void)cvxUpdatePath::Run(p, params("Commence par", "D:\\Films", "E:"), hooks);
}

TEST(UpdatePathKill, KilledMidRunLeavesEveryLinkAsBefore)
{
    const QString file = cvxDatabaseTest::newFilmDatabase();
    // The recursive query counts from 1 to 300 and inserts F1 with D:\Films\1.avi up to F300 with
    // D:\Films\300.avi. The shared number lets the last check rebuild each path from its title.
    cvxTest::sqliteShell(file,
                         QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                        "INSERT INTO films (TitreVF, Sortie, MediaType, MediaChemin) "
                                        "SELECT 'F' || i, 'NON', 'Fichier', 'D:\\Films\\' || i || '.avi' FROM n;"));
    const QString marker = cvxTest::tempPath(QStringLiteral("marker"));
    cvxTest::Process child;
    // The child inherits the parent's environment and gets the two variables on top; they have to
    // be set before start().
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CVX_LINKRUN_KILL_DB"), file);
    env.insert(QStringLiteral("CVX_LINKRUN_KILL_MARKER"), marker);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), cvxTest::childArguments("UpdatePathKillChild"));
    ASSERT_TRUE(child.waitForStarted());
    // The marker is written mid-run, with half the links still to change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 60000));
    ::kill(pid_t(child.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the child gets no chance to roll back or close the database
    // itself.
    ASSERT_TRUE(child.waitForFinished());
    // A normal exit would mean that the run ended before the kill, and the checks below would then
    // prove nothing about an interrupted one.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    // Opening the file again lets SQLite undo what the dead process left unfinished, before the
    // integrity check reads it.
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")).trimmed(), QStringLiteral("ok"));
    // substr(TitreVF, 2) drops the F, so F17 must still point to D:\Films\17.avi; the count has to
    // reach all 300 films.
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT count(*) FROM films WHERE MediaChemin = "
                                                        "'D:\\Films\\' || substr(TitreVF, 2) || '.avi';"))
                  .trimmed(),
              QStringLiteral("300"));
}
