/*
 * Checks the window that repairs the yes/no flags of an old film database, on SQLite files and on
 * a MariaDB server. Each test seeds films with irregular flags, opens the window on the default
 * profile, presses its buttons and then compares the list of messages and the rows read back. For
 * SQLite, a separate connection also tells whether the database still needs repair:
 * DBIntegrityError before, DBOk after. A repair is whole or not made at all, and several tests
 * depend on that.
 */
#include "WUpdateDatabase.h"
#include "CCProcess.h"
#include "LBProcess.h"
#include "cvxBackupTestSupport.h"
#include "cvxMariaDbServer.h"
#include "cvxQStringPrinter.h"
#include "cvxServerProfile.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

using namespace cvxBackupTest;

// Failures print texts as texts.
namespace {

// Four films that mix good and bad flags. The repair is expected to turn 'Sorti' and 'oui' into
// OUI, and NULL, 'x' and 'y' into NON, while correct values stay. Film A thus goes from Sorti, x,
// oui to OUI, NON, OUI.
const char* const kFlags = "INSERT INTO films (TitreVF, Sortie, PretEnCours, FilmVu) VALUES "
                           "('A', 'Sorti', 'x', 'oui'), ('B', NULL, 'NON', 'OUI'), ('C', 'NON', 'y', 'x'), "
                           "('D', 'OUI', 'OUI', 'NON');";

// The lines of a successful repair, in order. They don't depend on what was changed: a database
// already repaired gives the same five.
const QStringList kCinqLignes = {
    QStringLiteral("Field 'Mark as 'Out'' = 'OUI'"), QStringLiteral("Field 'Mark as 'Out'' = 'NON'"),
    QStringLiteral("Field 'Mark as 'Out''"), QStringLiteral("Field 'Currently lend' = 'NON'"),
    QStringLiteral("Field 'Movie seen' = 'NON'")};

// Each row of the list as "icon|text".
QStringList lignes(const WUpdateDatabase& w)
{
    QStringList l;
    for (int i = 0; i < w.LBMessages->count(); ++i)
        l << QString::number(w.LBMessages->item(i)->data(LBProcess::kTagRole).toLongLong()) + QLatin1Char('|') +
                 w.LBMessages->item(i)->text();
    return l;
}

QStringList ok(const QStringList& textes)
{
    QStringList l;
    for (const QString& t : textes)
        l << QStringLiteral("3|") + t;
    return l;
}

// A file that can be read and not written, even by root (whose writes file modes don't stop).
void lectureSeule(const QString& f)
{
    // Root ignores the mode bits, so the file is made immutable with chattr instead. The flag is
    // taken off at the end of the test, since an immutable file can't be deleted either.
    if (::geteuid() == 0) {
        int code = -1;
        (void)cvxTest::runProgram(QStringLiteral("chattr"), {QStringLiteral("+i"), f}, &code);
        ASSERT_EQ(code, 0);
        cvxTest::atTestEnd([f] { (void)cvxTest::runProgram(QStringLiteral("chattr"), {QStringLiteral("-i"), f}); });
    } else {
        ::chmod(QFile::encodeName(f).constData(), 0444);
    }
}

// The default profile "Films" points at a file seeded with the irregular flags, so each test
// starts with a database that needs the repair.
class UpdateDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initStore();
        file = filmFile(QStringLiteral("ext/films.data"), 0);
        cvxTest::sqliteShell(file, QString::fromLatin1(kFlags));
        addProfile(QStringLiteral("Films"), QStringLiteral("RealSQL"), file, QStringLiteral("Externe"));
        MPref2::PreferencesSetGlobalValue(QLatin1String(MPref2::kProfilDefaut), QStringLiteral("Films"));
    }
    [[nodiscard]] QString flags() const
    {
        return cvxTest::sqliteShell(
            file, QStringLiteral("SELECT TitreVF, Sortie, PretEnCours, FilmVu FROM films ORDER BY ID;"));
    }
    // Opens the file through a connection of its own, as a start of the program would, and returns
    // its verdict on the database.
    [[nodiscard]] cvxDatabase::ErrorCodes answer() const
    {
        cvxDatabase db;
        return db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {});
    }
    // Runs Update (and Stop at once when asked) and waits for the end of the run.
    static void update(WUpdateDatabase& w, bool stop)
    {
        // One button serves three turns: Update, then Stop during the run, then Close. The second
        // click below comes before the event loop runs again, so it reaches the button while it
        // still says Stop.
        w.ProcessContainer()->PBOk()->click();
        if (stop) {
            EXPECT_EQ(w.ProcessContainer()->PBOk()->text(), u"Stop");
            w.ProcessContainer()->PBOk()->click();
        }
        ASSERT_TRUE(QTest::qWaitFor([&w] { return w.ProcessFinished(); }, 20000));
    }

    QString file;
};

} // namespace

TEST_F(UpdateDatabase, OpensReadyAndRepairsOnUpdate)
{
    ASSERT_EQ(answer(), cvxDatabase::DBIntegrityError);
    // The second pass presses Stop and yet expects the same five lines and the same repaired rows:
    // a Stop doesn't leave the repair half done.
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "run");
        // The first pass left the flags repaired, so the irregular rows are put back; otherwise
        // the second would have nothing to repair.
        if (stop)
            cvxTest::sqliteShell(file, QStringLiteral("DELETE FROM films;") + QString::fromLatin1(kFlags));
        const QString before = flags();
        WUpdateDatabase w;
        w.show();
        EXPECT_EQ(w.windowTitle(), u"Database");
        EXPECT_EQ(w.size(), QSize(850, 356));
        EXPECT_EQ(w.ProcessContainer()->PBOk()->text(), u"Update");
        EXPECT_TRUE(w.ProcessContainer()->PBOk()->isEnabled());
        EXPECT_TRUE(w.ProcessContainer()->PBCancel()->isVisible());
        EXPECT_EQ(w.ProcessContainer()->PBCancel()->text(), u"Cancel");
        EXPECT_FALSE(w.ProcessRunning());
        EXPECT_EQ(w.LBMessages->count(), 0);
        EXPECT_EQ(w.Label1->text(), u"This Cinovaxel database is in old format");
        // The ready state has nothing scheduled: no tick that could start the update unasked.
        const auto* tick = w.findChild<QTimer*>(QStringLiteral("ProcessTimer"), Qt::FindDirectChildrenOnly);
        ASSERT_NE(tick, nullptr);
        EXPECT_FALSE(tick->isActive());
        EXPECT_EQ(flags(), before);
        if (!stop) {
            EXPECT_FALSE(cvxTest::grabToPng(&w, QStringLiteral("WUpdateDatabase-light")).isEmpty());
            QPalette dark(QColor(0x30, 0x30, 0x30), QColor(0x25, 0x25, 0x25));
            dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
            // The application's palette is shared by all tests in the program, so it is kept here
            // and put back after the dark picture.
            const QPalette light = QApplication::palette();
            QApplication::setPalette(dark);
            w.setPalette(dark);
            EXPECT_FALSE(cvxTest::grabToPng(&w, QStringLiteral("WUpdateDatabase-dark")).isEmpty());
            QApplication::setPalette(light);
            w.setPalette(light);
        }

        update(w, stop);
        EXPECT_EQ(lignes(w), ok(kCinqLignes));
        EXPECT_EQ(w.ProcessContainer()->PBOk()->text(), u"Close");
        EXPECT_FALSE(w.ProcessContainer()->PBCancel()->isVisible());
        // B's missing value becomes NON, and D, already correct, comes back unchanged.
        EXPECT_EQ(flags().toStdString(), "A|OUI|NON|OUI\nB|NON|NON|OUI\nC|NON|NON|NON\nD|OUI|OUI|NON\n");
        // UNION merges the three columns and drops duplicates, so exactly two lines means that no
        // other value, not even NULL, is left in any of them.
        EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT DISTINCT Sortie FROM films UNION "
                                                            "SELECT DISTINCT PretEnCours FROM films UNION "
                                                            "SELECT DISTINCT FilmVu FROM films ORDER BY 1;")),
                  QStringLiteral("NON\nOUI\n"));
        // The next connection passes: no window at the next start.
        EXPECT_EQ(answer(), cvxDatabase::DBOk);
        w.ProcessContainer()->PBOk()->click();
        EXPECT_FALSE(w.isVisible());
    }

    // Nothing to change: the five lines all the same.
    WUpdateDatabase w;
    w.show();
    update(w, false);
    EXPECT_EQ(lignes(w), ok(kCinqLignes));
}

TEST_F(UpdateDatabase, CancelChangesNothing)
{
    const QString before = flags();
    WUpdateDatabase w;
    w.show();
    // Before the update starts, Escape works as Cancel: the window closes and the database still
    // needs its repair.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(flags(), before);
    EXPECT_EQ(answer(), cvxDatabase::DBIntegrityError);
}

// A repair that can't be made: one error line, no OK line, the flags as they were.
TEST_F(UpdateDatabase, AFailedRepairIsOneErrorLine)
{
    struct Cas
    {
        const char* nom;
        // Spoils the file so that the repair must fail, each case in its own way; message is a
        // piece of the database's error that the line must contain.
        std::function<void(const QString&)> abimer;
        const char* message;
    } const cas[] = {
        {"refused statement",
         [](const QString& f) {
             // The trigger makes each update of FilmVu fail with the text 'refused', which is then
             // looked for in the error line.
             cvxTest::sqliteShell(f, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF FilmVu ON films "
                                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
         },
         "refused"},
        {"read-only file", lectureSeule, "readonly"},
        // The fourth statement fails after three have run: all of them are undone.
        {"refused midway",
         [](const QString& f) {
             cvxTest::sqliteShell(f, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF PretEnCours ON films "
                                                    "BEGIN SELECT RAISE(ABORT, 'midway'); END;"));
         },
         "midway"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case has its own folder, named after it, because the file before it keeps its
        // trigger or can no longer be written.
        file = filmFile(QString::fromLatin1(c.nom) + QStringLiteral("/films.data"), 0);
        cvxTest::sqliteShell(file, QString::fromLatin1(kFlags));
        MPref2::PreferencesSetProfilValue(QLatin1String(MPref2::kDatabaseFilename), file, QStringLiteral("Films"));
        // This comes after the seeding, which a read-only file would refuse, and before the flags
        // are read for the later comparison.
        c.abimer(file);
        const QString before = flags();
        WUpdateDatabase w;
        w.show();
        update(w, false);
        const QStringList l = lignes(w);
        ASSERT_EQ(l.size(), 1) << l.join(u'\n').toStdString();
        EXPECT_TRUE(l.first().startsWith(u"2|Error while updating : ")) << l.first().toStdString();
        EXPECT_TRUE(l.first().contains(QString::fromLatin1(c.message))) << l.first().toStdString();
        // Matters most for "refused midway", where earlier statements had already changed rows and
        // had to be rolled back.
        EXPECT_EQ(flags(), before);
    }
}

TEST_F(UpdateDatabase, RepairsAMariaDbDatabase)
{
    CVX_REQUIRE_MARIADB();
    const QString base = cvxTest::serverFilmDatabase(QStringLiteral("upgrade"), QStringLiteral("cvx_")).base;
    ASSERT_FALSE(base.isEmpty());
    // The server's columns take no NULL: the flag without a value is empty there.
    const auto seed = cvxTest::MariaDb::sql(QString::fromLatin1(kFlags)
                                                .replace(QStringLiteral("INTO films"), QStringLiteral("INTO cvx_films"))
                                                .replace(QStringLiteral("NULL"), QStringLiteral("''")),
                                            base);
    ASSERT_TRUE(seed.ok) << seed.errors.toStdString();
    const QString profil = QStringLiteral("Films");
    // Turns the fixture's SQLite profile into a server one. It is still the default, so the window
    // finds it by itself, and the prefix must match the one the tables were made with.
    MPref2::PreferencesSetProfilValue(QLatin1String(MPref2::kDatabaseType), QStringLiteral("MySQL"), profil);
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/host"), cvxTest::MariaDb::host(), profil);
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/port"), qint64(cvxTest::MariaDb::port()), profil);
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/base"), base, profil);
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/user"), cvxTest::MariaDb::user(), profil);
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/password"), cvxTest::MariaDb::password(), profil);
    MPref2::PreferencesSetProfilValue(QLatin1String(MPref2::kDatabasePrefix), QStringLiteral("cvx_"), profil);

    WUpdateDatabase w;
    w.show();
    update(w, false);
    EXPECT_EQ(lignes(w), ok(kCinqLignes));
    // The result must match the SQLite one row for row, with tabs between the columns; B's empty
    // flag becomes NON just as NULL does there.
    const auto after = cvxTest::MariaDb::sql(
        QStringLiteral("SELECT TitreVF, Sortie, PretEnCours, FilmVu FROM cvx_films ORDER BY ID"), base);
    ASSERT_TRUE(after.ok) << after.errors.toStdString();
    EXPECT_EQ(QString::fromUtf8(after.output),
              QStringLiteral("A\tOUI\tNON\tOUI\nB\tNON\tNON\tOUI\nC\tNON\tNON\tNON\nD\tOUI\tOUI\tNON\n"));
}
