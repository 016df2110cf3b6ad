#include "cvxBackupRun.h"
#include "cvxBackupTestSupport.h"
#include "cvxChildProcess.h"
#include "cvxFichierDeTravail.h"
#include "cvxLeftItems.h"
#include "cvxLinkRacer.h"
#include "cvxMariaDbServer.h"
#include "cvxMySqlRelay.h"
#include "cvxOwnMariaDb.h"
#include "cvxSQLiteHolder.h"
#include "cvxServerProfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

class BackupRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cvxBackupTest::initStore();
        folder = cvxTest::tempPath(QStringLiteral("backups/"));
        QDir().mkpath(folder);
    }

    static cvxBackupSource sqlite(const QString& profil, const QString& file)
    {
        cvxBackupSource source;
        source.profil = profil;
        source.database.type = QStringLiteral("RealSQL");
        source.database.filename = file;
        return source;
    }

    static cvxBackupSource server(const QString& profil, const QString& base, const QString& password)
    {
        return {profil, cvxTest::serverProfile(base, QStringLiteral("p_"), password)};
    }

    static QString filmFile(const QString& name, int films) { return cvxBackupTest::filmFile(name, films); }

    // A new database of the run's server with the film tables under "p_"; empty on failure.
    static QString serverBase(const QString& hint)
    {
        const QString base = cvxTest::serverFilmDatabase(hint, QStringLiteral("p_")).base;
        EXPECT_FALSE(base.isEmpty());
        return base;
    }

    // stopOnceShown: the Stop is pressed once the progress has shown a text that ends so (how often
    // the run asks for it depends on how long its waits last, the machine's load).
    std::vector<cvxBackupEntry> run(const std::vector<cvxBackupSource>& sources, const QString& stopOnceShown = {},
                                    QStringList* progress = nullptr)
    {
        std::vector<cvxBackupEntry> rows;
        for (const cvxBackupSource& s : sources)
            rows.push_back(cvxBackupEntry{s.profil, QStringLiteral("Never"), {}, false, false});
        cvxBackupEntries entries(rows);
        bool shown = false;
        cvxBackupHooks hooks{[progress, &shown, &stopOnceShown](qint64 v, qint64 m, const QString& t) {
                                 if (progress)
                                     *progress << QStringLiteral("%1/%2 %3").arg(v).arg(m).arg(t);
                                 shown = shown || (!stopOnceShown.isEmpty() && t.endsWith(stopOnceShown));
                             },
                             [&shown] {
                                 return shown;
                             }};
        cvxBackupRun::Run(folder, QDateTime(QDate(2024, 3, 5), QTime(21, 7, 9)), QStringLiteral("JJ/MM/AAAA"), sources,
                          entries, hooks);
        return entries.Snapshot();
    }

    QStringList files() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QString folder;
};

// One backup of the source into the folder, as a child process runs it: the source's row after it.
cvxBackupEntry backupOnce(const cvxBackupSource& source, const QString& folder,
                          const std::function<void(qint64, qint64)>& progress = {})
{
    cvxBackupEntries entries({cvxBackupEntry{source.profil, QStringLiteral("Never"), {}, false, false}});
    const cvxBackupHooks hooks{[&progress](qint64 done, qint64 count, const QString&) {
                                   if (progress)
                                       progress(done, count);
                               },
                               [] {
                                   return false;
                               }};
    cvxBackupRun::Run(folder, QDateTime(QDate(2024, 3, 5), QTime(21, 7, 9)), QStringLiteral("JJ/MM/AAAA"), {source},
                      entries, hooks);
    return entries.Snapshot().at(0);
}

} // namespace

TEST_F(BackupRun, NamesAreSafeDatedAndCounted)
{
    const QDateTime moment(QDate(2024, 3, 5), QTime(21, 7, 9));
    const struct
    {
        const char* profil;
        const char* taken; // a file already in the folder, or nullptr
        const char* expected;
    } cases[] = {
        {"Films/DVD", nullptr, "backup_Films_DVD_2024030521070901.data"},
        {"Films/DVD", "backup_Films_DVD_2024030521070901.data", "backup_Films_DVD_2024030521070902.data"},
        {"a\\b:c*d?e\"f<g>h|i", nullptr, "backup_a_b_c_d_e_f_g_h_i_2024030521070901.data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profil);
        if (c.taken) {
            ASSERT_TRUE(cvxTest::writeFile(QDir(folder).filePath(QLatin1String(c.taken)), "x"));
        }
        EXPECT_EQ(QFileInfo(cvxBackupRun::BackupFileName(folder, QString::fromUtf8(c.profil), moment)).fileName(),
                  QLatin1String(c.expected));
    }
}

// SQLite files are copied whole; a missing one fails alone and the run goes on.
TEST_F(BackupRun, SQLiteProfilesAreCopiedAndFailuresMarked)
{
    const QString films = filmFile(QStringLiteral("films.data"), 4);
    const QString other = filmFile(QStringLiteral("other.data"), 1);
    ASSERT_TRUE(
        QFile::setPermissions(films, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const auto rows =
        run({sqlite(QStringLiteral("A/B"), films), sqlite(QStringLiteral("Gone"), QStringLiteral("/nowhere/x.data")),
             sqlite(QStringLiteral("A_B"), other), sqlite(QStringLiteral("Blank"), {})});
    ASSERT_EQ(rows.size(), 4u);
    const QRegularExpression name(QStringLiteral("^Backup -> (backup_A_B_\\d{14}(\\d\\d)\\.data)$"));
    QStringList made;
    for (int i : {0, 2}) {
        const auto match = name.match(rows[i].comment);
        ASSERT_TRUE(match.hasMatch()) << rows[i].comment.toStdString();
        made << match.captured(1);
        EXPECT_FALSE(rows[i].error);
        EXPECT_EQ(rows[i].date, QStringLiteral("05/03/2024 21:07:09"));
    }
    for (int i : {1, 3}) {
        EXPECT_EQ(rows[i].comment, QStringLiteral("Error: The source database was not found"));
        EXPECT_TRUE(rows[i].error);
        EXPECT_EQ(rows[i].date, QStringLiteral("Never"));
    }
    // Copied through SQLite, whose header counts the copy's own writes: the same content as the
    // sqlite3 shell dumps it.
    EXPECT_EQ(cvxTest::sqliteShell(QDir(folder).filePath(made[0]), QStringLiteral(".dump")),
              cvxTest::sqliteShell(films, QStringLiteral(".dump")));
    EXPECT_EQ(cvxTest::sqliteShell(QDir(folder).filePath(made[1]), QStringLiteral(".dump")),
              cvxTest::sqliteShell(other, QStringLiteral(".dump")));
    EXPECT_EQ(files().size(), 2);
    // The copy has its source's permissions, whatever the process's default.
    EXPECT_EQ(cvxTest::runProgram(QStringLiteral("stat"),
                                  {QStringLiteral("-c"), QStringLiteral("%a"), QDir(folder).filePath(made[0])}),
              QByteArray("640\n"));
}

// A SQLite profile that another program holds in a write of its own (its pages may be half
// written) is not copied: its row says why, once the busy wait is over, and the run goes on.
TEST_F(BackupRun, ASQLiteProfileAnotherProgramHoldsIsToldAndNotCopied)
{
    const QString held = filmFile(QStringLiteral("held.data"), 3);
    const QString free = filmFile(QStringLiteral("free.data"), 1);
    cvxTest::SQLiteHolder holder;
    ASSERT_TRUE(holder.Hold(held));
    const auto rows = run({sqlite(QStringLiteral("Held"), held), sqlite(QStringLiteral("Free"), free)});
    holder.Release();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].error);
    EXPECT_EQ(rows[0].date, QStringLiteral("Never"));
    EXPECT_TRUE(rows[0].comment.startsWith(QLatin1String("An error has occurred. Backup has not been made. - ")))
        << rows[0].comment.toStdString();
    EXPECT_TRUE(rows[0].comment.contains(QLatin1String("database is locked"))) << rows[0].comment.toStdString();
    EXPECT_FALSE(rows[1].error) << rows[1].comment.toStdString();
    const QStringList made = files();
    ASSERT_EQ(made.size(), 1) << made.join(u' ').toStdString();
    EXPECT_TRUE(made.first().startsWith(QLatin1String("backup_Free_"))) << made.first().toStdString();
}

TEST_F(BackupRun, NoFolderCancelsEveryRowAndMakesNothing)
{
    folder.clear();
    const auto rows = run({sqlite(QStringLiteral("One"), filmFile(QStringLiteral("one.data"), 1))});
    EXPECT_EQ(rows[0].comment, QStringLiteral("Process cancelled by user"));
    EXPECT_FALSE(rows[0].error);
    EXPECT_FALSE(rows[0].backedUp);
    EXPECT_EQ(rows[0].date, QStringLiteral("Never"));
}

// A MySQL profile is copied film by film into a new file; a refused login, a stop and a failed
// selection leave no file under a backup name.
TEST_F(BackupRun, MySQLProfilesAreCopiedFilmByFilm)
{
    CVX_REQUIRE_MARIADB();
    const QString base = serverBase(QStringLiteral("backup"));
    ASSERT_FALSE(base.isEmpty());
    const auto result = cvxTest::MariaDb::sql(
        QStringLiteral("INSERT INTO p_films (ID, TitreVF) VALUES (5, 'five'), (9, 'nine'), (12, 'twelve');"
                       "INSERT INTO p_emprunteurs (IDFilm) VALUES (9), (9), (12);"),
        base);
    ASSERT_TRUE(result.ok) << result.errors.toStdString();

    QStringList progress;
    auto rows = run({server(QStringLiteral("Srv"), base, cvxTest::MariaDb::password())}, {}, &progress);
    const QRegularExpression name(QStringLiteral("^Backup -> (backup_Srv_\\d{16}\\.data)$"));
    const auto match = name.match(rows[0].comment);
    ASSERT_TRUE(match.hasMatch()) << rows[0].comment.toStdString();
    EXPECT_EQ(progress,
              (QStringList{QStringLiteral("0/1 "), QStringLiteral("0/3 Srv - 0/3"), QStringLiteral("1/3 Srv - 1/3"),
                           QStringLiteral("2/3 Srv - 2/3"), QStringLiteral("3/3 Srv - 3/3")}));
    const QString copy = QDir(folder).filePath(match.captured(1));
    EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok\n"));
    EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("SELECT ID, TitreVF FROM films ORDER BY ID;")),
              QStringLiteral("1|five\n2|nine\n3|twelve\n"));
    EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("SELECT IDFilm, count(*) FROM emprunteurs GROUP BY IDFilm;")),
              QStringLiteral("2|2\n3|1\n"));
    ASSERT_EQ(files(), QStringList{match.captured(1)});
    QFile::remove(copy);

    // Wrong password, then a stop once the second profile's first film is copied: the run ends there.
    rows = run({server(QStringLiteral("Bad"), base, QStringLiteral("wrong")),
                server(QStringLiteral("Srv"), base, cvxTest::MariaDb::password()),
                sqlite(QStringLiteral("After"), filmFile(QStringLiteral("after.data"), 1))},
               QStringLiteral("Srv - 1/3"));
    EXPECT_TRUE(rows[0].comment.startsWith(QStringLiteral("SQL error(1045) "))) << rows[0].comment.toStdString();
    EXPECT_TRUE(rows[0].error);
    EXPECT_EQ(rows[1].comment, QStringLiteral("Process cancelled by user"));
    EXPECT_TRUE(rows[1].error);
    EXPECT_EQ(rows[2].comment, QString());
    EXPECT_EQ(files(), QStringList());
}

// Two MySQL profiles of one server in one run. The first profile's second connection, which only
// helps its reading, gets no answer (lost on its way) and is no longer wanted once the first copy
// is done: the run lets it go, which says nothing of the server, and the next profile is copied
// whole.
TEST_F(BackupRun, AHelperConnectionLetGoLeavesTheServerToTheNextProfile)
{
    CVX_REQUIRE_MARIADB();
    const QString first = serverBase(QStringLiteral("helped"));
    const QString second = serverBase(QStringLiteral("next"));
    ASSERT_FALSE(first.isEmpty() || second.isEmpty());
    for (const QString& base : {first, second}) {
        const auto result = cvxTest::MariaDb::sql(
            QStringLiteral("INSERT INTO p_films (ID, TitreVF) VALUES (5, 'five'), (9, 'nine'), (12, 'twelve');"), base);
        ASSERT_TRUE(result.ok) << result.errors.toStdString();
    }
    cvxTest::MySqlRelay relay{quint16(cvxTest::MariaDb::port())};
    ASSERT_NE(relay.port(), 0);
    const auto through = [&relay](const QString& profil, const QString& base) {
        cvxBackupSource source = server(profil, base, cvxTest::MariaDb::password());
        source.database.host = QStringLiteral("127.0.0.1");
        source.database.port = relay.port();
        return source;
    };
    // Each connection's open shakes hands once on its own first: the first profile's reader takes
    // the first two connections, its helper the next two.
    relay.silenceOnly(2);
    const auto rows = run({through(QStringLiteral("Helped"), first), through(QStringLiteral("Next"), second)});
    ASSERT_EQ(rows.size(), 2u);
    const QStringList made = files();
    ASSERT_EQ(made.size(), 2) << made.join(u' ').toStdString() << "; " << rows[1].comment.toStdString();
    for (qsizetype i = 0; i < 2; ++i) {
        EXPECT_FALSE(rows[size_t(i)].error) << rows[size_t(i)].comment.toStdString();
        EXPECT_EQ(cvxTest::sqliteShell(QDir(folder).filePath(made.at(i)),
                                       QStringLiteral("SELECT TitreVF FROM films ORDER BY ID;")),
                  QStringLiteral("five\nnine\ntwelve\n"))
            << made.at(i).toStdString();
    }
}

// The copy of a larger MySQL profile holds every film in the selection's order with its loans
// and first poster, across the blocks in which the server is read.
TEST_F(BackupRun, MySQLCopyKeepsEveryFilmLoanAndPoster)
{
    CVX_REQUIRE_MARIADB();
    const QString base = serverBase(QStringLiteral("backupall"));
    ASSERT_FALSE(base.isEmpty());
    const auto jpeg = [](int width, int height) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        EXPECT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "JPG"));
        return QString::fromLatin1(bytes.toHex());
    };
    // 1,203 films with IDs 3, 6, 9...; titles out of ID order; a returned loan every fourth film, a
    // running one every tenth; a 250x375 poster every fourth, and a second one every hundredth.
    const QString firstPoster = jpeg(250, 375);
    const auto seeded = cvxTest::MariaDb::sql(
        QStringLiteral("INSERT INTO p_films (ID, TitreVF, Commentaires, PretEnCours) SELECT seq * 3, "
                       "CONCAT('T', LPAD(MOD(seq * 7919, 1203), 4, '0')), CONCAT('c', seq), "
                       "IF(seq % 10 = 0, 'OUI', 'NON') FROM seq_1_to_1203;"
                       "INSERT INTO p_emprunteurs (IDFilm, Emprunteur, DateEmprunt, DateRetour) SELECT seq * 3, "
                       "CONCAT('R', seq), '2020-01-02', '2020-02-03' FROM seq_1_to_1203 WHERE seq % 4 = 0;"
                       "INSERT INTO p_emprunteurs (IDFilm, Emprunteur, DateEmprunt, DateRetour) SELECT seq * 3, "
                       "CONCAT('L', seq), '2024-05-06', '0000-00-00' FROM seq_1_to_1203 WHERE seq % 10 = 0;"
                       "INSERT INTO p_affiches (IDFilm, Type, Taille, Affiche) SELECT seq * 3, 'JPG', 1, X'%1' "
                       "FROM seq_1_to_1203 WHERE seq % 4 = 1;"
                       "INSERT INTO p_affiches (IDFilm, Type, Taille, Affiche) SELECT seq * 3, 'JPG', 2, X'%2' "
                       "FROM seq_1_to_1203 WHERE seq % 100 = 1;")
            .arg(firstPoster, jpeg(10, 10)),
        base);
    ASSERT_TRUE(seeded.ok) << seeded.errors.toStdString();

    const auto rows = run({server(QStringLiteral("Srv"), base, cvxTest::MariaDb::password())});
    const QRegularExpression name(QStringLiteral("^Backup -> (backup_Srv_\\d{16}\\.data)$"));
    const auto match = name.match(rows[0].comment);
    ASSERT_TRUE(match.hasMatch()) << rows[0].comment.toStdString();
    const QString copy = QDir(folder).filePath(match.captured(1));

    // The server's own answer, through its client: the selection's order, then each film's data.
    const auto order = cvxTest::MariaDb::sql(QStringLiteral("SELECT ID FROM p_films;"), base);
    const auto source = cvxTest::MariaDb::sql(
        QStringLiteral("SELECT f.ID, f.TitreVF, f.Commentaires, f.PretEnCours, "
                       "(SELECT COUNT(*) FROM p_affiches a WHERE a.IDFilm = f.ID), "
                       "(SELECT GROUP_CONCAT(CONCAT(e.Emprunteur, '/', e.DateEmprunt, '/', e.DateRetour) "
                       "ORDER BY e.ID SEPARATOR ',') FROM p_emprunteurs e WHERE e.IDFilm = f.ID) FROM p_films f;"),
        base);
    ASSERT_TRUE(order.ok && source.ok) << order.errors.toStdString() << source.errors.toStdString();
    QHash<QString, QString> byID;
    for (const QStringList& r : source.rows()) {
        const QString loans = r[5] == QLatin1String("NULL") ? QString() : r[5];
        byID.insert(r[0],
                    QStringList{r[1], r[2], r[3], r[4].toInt() ? QStringLiteral("1") : QStringLiteral("0"), loans}.join(
                        QLatin1Char('|')));
    }
    QString expected;
    for (const QStringList& r : order.rows())
        expected += byID.value(r[0]) + QLatin1Char('\n');
    ASSERT_EQ(order.rows().size(), 1203);

    EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok\n"));
    // Written without a journal on the disk, the copy still opens with the usual one.
    EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("PRAGMA journal_mode;")), QStringLiteral("delete\n"));
    const QString copied = cvxTest::sqliteShell(
        copy, QStringLiteral("SELECT f.TitreVF, f.Commentaires, f.PretEnCours, "
                             "(SELECT COUNT(*) FROM affiches a WHERE a.IDFilm = f.ID), "
                             "(SELECT group_concat(Emprunteur || '/' || DateEmprunt || '/' || DateRetour, ',') "
                             "FROM (SELECT * FROM emprunteurs e WHERE e.IDFilm = f.ID ORDER BY e.ID)) "
                             "FROM films f ORDER BY f.ID;"));
    EXPECT_EQ(copied.toStdString(), expected.toStdString());
    // The poster kept is the first one, whole.
    const QString picture = cvxTest::tempPath(QStringLiteral("poster.jpg"));
    (void)cvxTest::sqliteShell(copy, QStringLiteral("SELECT writefile('%1', Affiche) FROM affiches a JOIN films f "
                                                    "ON f.ID = a.IDFilm WHERE f.Commentaires = 'c101';")
                                         .arg(picture));
    EXPECT_TRUE(QString::fromUtf8(cvxTest::runProgram(QStringLiteral("file"), {QStringLiteral("-b"), picture}))
                    .contains(QStringLiteral("250x375")));
    // Byte for byte: encoding it again would lose quality at each backup.
    EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("SELECT lower(hex(Affiche)) = '%1', Taille = length(Affiche) "
                                                        "FROM affiches a JOIN films f ON f.ID = a.IDFilm "
                                                        "WHERE f.Commentaires = 'c101';")
                                             .arg(firstPoster)),
              QStringLiteral("1|1\n"));
}

// The server is read a few blocks ahead of the copy. A film deleted after the selection stops the
// run at that film; a table dropped stops it where the first block was read without it. Either
// way the films before are not kept: no file is left.
TEST_F(BackupRun, MySQLSourceChangedDuringTheCopyStopsTheRun)
{
    CVX_REQUIRE_MARIADB();
    const struct
    {
        const char* name;
        const char* change; // run as soon as the selection is made
        const char* comment;
        QStringList lastSteps; // where the run may have stopped
    } cases[] = {
        // Film 2,300 is in the fifth and last block of 500, read only once the copy took the first.
        {"film deleted",
         "DELETE FROM p_films WHERE ID = 2300;",
         "SQL error(-4) This movie is no longer in the database",
         {QStringLiteral("2300/2400")}},
        // Read a block after another: the copy stops before the first film of a block.
        {"table dropped",
         "DROP TABLE p_emprunteurs;",
         "SQL error(1146) ",
         {QStringLiteral("0/2400"), QStringLiteral("500/2400"), QStringLiteral("1000/2400"),
          QStringLiteral("1500/2400"), QStringLiteral("2000/2400")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = serverBase(QStringLiteral("changed"));
        ASSERT_FALSE(base.isEmpty());
        const auto seeded = cvxTest::MariaDb::sql(
            QStringLiteral("INSERT INTO p_films (ID, TitreVF) SELECT seq, CONCAT('T', LPAD(seq, 5, '0')) "
                           "FROM seq_1_to_2400;"
                           "INSERT INTO p_emprunteurs (IDFilm, Emprunteur) SELECT seq, 'B' FROM seq_1_to_2400 "
                           "WHERE seq % 7 = 0;"),
            base);
        ASSERT_TRUE(seeded.ok) << seeded.errors.toStdString();

        std::vector<cvxBackupEntry> rows{
            cvxBackupEntry{QStringLiteral("Srv"), QStringLiteral("Never"), {}, false, false}};
        cvxBackupEntries entries(rows);
        QString lastStep;
        bool changed = false;
        cvxBackupHooks hooks{
            [&](qint64 value, qint64 max, const QString&) {
                lastStep = QStringLiteral("%1/%2").arg(value).arg(max);
                if (value == 0 && max == 2400) {
                    // A lock held by the copy would fail the change, not hang the test.
                    const auto result = cvxTest::MariaDb::sql(
                        QStringLiteral("SET SESSION lock_wait_timeout = 10;") + QLatin1String(c.change), base);
                    changed = result.ok;
                    EXPECT_TRUE(result.ok) << result.errors.toStdString();
                }
            },
            [] {
                return false;
            }};
        cvxBackupRun::Run(folder, QDateTime(QDate(2024, 3, 5), QTime(21, 7, 9)), QStringLiteral("JJ/MM/AAAA"),
                          {server(QStringLiteral("Srv"), base, cvxTest::MariaDb::password())}, entries, hooks);
        const cvxBackupEntry row = entries.Snapshot().front();
        EXPECT_TRUE(changed);
        EXPECT_TRUE(row.comment.startsWith(QLatin1String(c.comment))) << row.comment.toStdString();
        EXPECT_TRUE(row.error);
        EXPECT_FALSE(row.backedUp);
        EXPECT_TRUE(c.lastSteps.contains(lastStep)) << lastStep.toStdString();
        EXPECT_EQ(files(), QStringList());
    }
}

// The new file is made while the server connects: a server that refuses the login is told first,
// and a folder that can't take the file is told once the server is in. Nothing is made either way.
TEST_F(BackupRun, MySQLRefusedLoginIsToldBeforeAnUnusableFolder)
{
    CVX_REQUIRE_MARIADB();
    const QString base = serverBase(QStringLiteral("nofolder"));
    ASSERT_FALSE(base.isEmpty());
    const QString missing = QDir(folder).filePath(QStringLiteral("missing"));
    const struct
    {
        const char* name;
        QString password;
        QString folder;
        QString comment; // the whole comment, or its start when it ends with a blank
    } cases[] = {
        {"refused login, missing folder", QStringLiteral("wrong"), missing, QStringLiteral("SQL error(1045) ")},
        // 5: the file could not be opened.
        {"missing folder", cvxTest::MariaDb::password(), missing,
         QStringLiteral("An error has occurred. Backup has not been made. - 5")},
        {"refused login", QStringLiteral("wrong"), folder, QStringLiteral("SQL error(1045) ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cvxBackupEntries entries({cvxBackupEntry{QStringLiteral("Srv"), QStringLiteral("Never"), {}, false, false}});
        cvxBackupRun::Run(c.folder, QDateTime(QDate(2024, 3, 5), QTime(21, 7, 9)), QStringLiteral("JJ/MM/AAAA"),
                          {server(QStringLiteral("Srv"), base, c.password)}, entries,
                          cvxBackupHooks{[](qint64, qint64, const QString&) {},
                                         [] {
                                             return false;
                                         }});
        const cvxBackupEntry row = entries.Snapshot().front();
        if (c.comment.endsWith(QLatin1Char(' ')))
            EXPECT_TRUE(row.comment.startsWith(c.comment)) << row.comment.toStdString();
        else
            EXPECT_EQ(row.comment, c.comment);
        EXPECT_TRUE(row.error);
        EXPECT_FALSE(row.backedUp);
        EXPECT_EQ(row.date, QStringLiteral("Never"));
        EXPECT_EQ(files(), QStringList());
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
}

// A copy killed half-way leaves its hidden working file, which nothing else would ever remove: the
// next MySQL backup into that folder removes such files, but not one another run still holds.
TEST_F(BackupRun, MySQLBackupRemovesWorkingFilesNobodyHolds)
{
    CVX_REQUIRE_MARIADB();
    const QString base = serverBase(QStringLiteral("leftover"));
    ASSERT_FALSE(base.isEmpty());
    const QString killed = QStringLiteral(".~cvx-backup_Srv_2024030521070901.data.AbC12xyz");
    const QString running = QStringLiteral(".~cvx-backup_Other_2024030521070901.data.Held0042");
    // Names a person or another program gives: never removed, whatever they look like. A name with
    // the marker and the random part is the program's own, whatever target it names.
    const QStringList unrelated{QStringLiteral(".notes.part"), QStringLiteral(".backup_Srv_2024030521070901.data.part"),
                                QStringLiteral(".~cvx-notes.AbC12xy"), QStringLiteral("~cvx-notes.AbC12xyz")};
    // The killed copy's as the program made it; the others as anyone makes a file.
    ASSERT_TRUE(cvxTest::leaveItem(QDir(folder).filePath(killed), false, QByteArray(4096, 'x')));
    for (const QString& name : QStringList{running} + unrelated)
        ASSERT_TRUE(cvxTest::writeFile(QDir(folder).filePath(name), QByteArray(4096, 'x')));
    cvxFichierDeTravail held;
    ASSERT_FALSE(held.Creer(QDir(folder).filePath(running), [] { return true; }));

    const auto rows = run({server(QStringLiteral("Srv"), base, cvxTest::MariaDb::password())});
    ASSERT_FALSE(rows[0].error) << rows[0].comment.toStdString();
    QStringList left = files();
    left.removeIf([](const QString& name) { return name.startsWith(QLatin1String("backup_Srv_")); });
    left.sort();
    QStringList kept = QStringList{running} + unrelated;
    kept.sort();
    EXPECT_EQ(left, kept);
}

// The same for an SQLite profile's copy: what killed backups left under other profiles' and
// dates' names goes, what another run holds stays.
TEST_F(BackupRun, SQLiteBackupRemovesWorkingFilesOfOtherBackups)
{
    const QString films = filmFile(QStringLiteral("films.data"), 2);
    const QStringList killed{QStringLiteral(".~cvx-backup_Films_2024030521070901.data.AbC12xyz"),
                             QStringLiteral(".~cvx-backup_Other_2023111008000001.data.XyZ78901")};
    const QString running = QStringLiteral(".~cvx-backup_Srv_2024030521070901.data.Held0042");
    const QStringList unrelated{QStringLiteral(".notes.part"), QStringLiteral(".~cvx-notes.AbC12xy")};
    for (const QString& name : killed)
        ASSERT_TRUE(cvxTest::leaveItem(QDir(folder).filePath(name), false, QByteArray(4096, 'x')));
    for (const QString& name : QStringList{running} + unrelated)
        ASSERT_TRUE(cvxTest::writeFile(QDir(folder).filePath(name), QByteArray(4096, 'x')));
    cvxFichierDeTravail held;
    ASSERT_FALSE(held.Creer(QDir(folder).filePath(running), [] { return true; }));

    const auto rows = run({sqlite(QStringLiteral("Films"), films)});
    ASSERT_FALSE(rows[0].error) << rows[0].comment.toStdString();
    QStringList left = files();
    left.removeIf([](const QString& name) { return name.startsWith(QLatin1String("backup_Films_")); });
    left.sort();
    QStringList kept = QStringList{running} + unrelated;
    kept.sort();
    EXPECT_EQ(left, kept);
}

namespace {

// The MySQL backup a child runs: of the base CVX_CHILD_BASE names into the folder CVX_CHILD_FOLDER names.
void childMySQLBackup(const std::function<void(qint64, qint64)>& progress = {})
{
    cvxBackupTest::initStore();
    const cvxBackupSource source{QStringLiteral("Srv"),
                                 cvxTest::serverProfile(qEnvironmentVariable("CVX_CHILD_BASE"), QStringLiteral("p_"),
                                                        cvxTest::MariaDb::password())};
    const cvxBackupEntry row = backupOnce(source, qEnvironmentVariable("CVX_CHILD_FOLDER"), progress);
    EXPECT_FALSE(row.error) << row.comment.toStdString();
}

// The name the copy of the test below is made for, and what another program writes there.
char gTaken[4096];
constexpr char kSomeoneElses[] = "someone else's";

void takeTheName(int)
{
    const int file = ::open(gTaken, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (file >= 0) {
        (void)!::write(file, kSomeoneElses, sizeof kSomeoneElses - 1);
        ::close(file);
    }
}

} // namespace

// The MySQL backup of the test below, in a process where no thread can start.
CVX_TEST_CHILD(MySQLBackupWithoutThreadsChild)
{
    ASSERT_FALSE(cvxTest::threadCanStart()) << "a thread started: the limit does not hold";
    childMySQLBackup();
}

// Where no thread can start, the MySQL backup reads the server on its own thread: every block of
// films and posters is copied.
TEST_F(BackupRun, MySQLBackupWithoutThreadsCopiesEveryFilm)
{
    CVX_REQUIRE_MARIADB();
    const QString base = serverBase(QStringLiteral("backupnothreads"));
    ASSERT_FALSE(base.isEmpty());
    const auto seeded = cvxTest::MariaDb::sql(
        QStringLiteral("INSERT INTO p_films (ID, TitreVF) SELECT seq, CONCAT('T', seq) FROM seq_1_to_1203;"
                       "INSERT INTO p_affiches (IDFilm, Type, Taille, Affiche) SELECT seq, 'JPG', 1, X'FFD8FFD9' "
                       "FROM seq_1_to_1203 WHERE seq % 4 = 1;"),
        base);
    ASSERT_TRUE(seeded.ok) << seeded.errors.toStdString();
    cvxTest::setChildVariable("CVX_CHILD_BASE", base);
    cvxTest::setChildVariable("CVX_CHILD_FOLDER", folder);
    const cvxTest::ProgramRun child = cvxTest::runChildWithoutThreads("MySQLBackupWithoutThreadsChild");
    ASSERT_EQ(child.exitCode, 0) << "-1: it did not end\n" << child.output.toStdString() << child.errors.toStdString();
    const QStringList made = files();
    ASSERT_EQ(made.size(), 1) << made.join(u' ').toStdString();
    EXPECT_EQ(cvxTest::sqliteShell(QDir(folder).filePath(made.first()),
                                   QStringLiteral("SELECT count(*), max(TitreVF = 'T1203') FROM films;"
                                                  " SELECT count(*) FROM affiches;")),
              QStringLiteral("1203|1\n301\n"));
}

// The MySQL backup of the test below. Another program takes the name its copy is made for, as
// CVX_CHILD_TAKE says: "during" the copy, at its last film, or "at the rename", when strace refuses
// the copy's first rename without replacing and signals it, as if the file had come right before.
CVX_TEST_CHILD(MySQLBackupNameTakenChild)
{
    const bool during = qEnvironmentVariable("CVX_CHILD_TAKE") == QLatin1String("during");
    if (!during) {
        ASSERT_NE(::signal(SIGUSR1, takeTheName), SIG_ERR);
    }
    childMySQLBackup([during](qint64 done, qint64 count) {
        if (done < count || gTaken[0] != 0)
            return;
        // The copy's working file is named for the backup's name.
        const QString folder = qEnvironmentVariable("CVX_CHILD_FOLDER");
        const QStringList working =
            QDir(folder).entryList({QStringLiteral(".~cvx-backup_Srv_*")}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(working.size(), 1);
        const QByteArray taken = QFile::encodeName(QDir(folder).filePath(working.first().mid(6).chopped(9)));
        ASSERT_LT(taken.size(), qsizetype(sizeof gTaken));
        std::memcpy(gTaken, taken.constData(), size_t(taken.size()));
        if (during)
            takeTheName(0);
    });
}

// A MySQL copy never takes the place of a file that took its name while it was made, whether the
// file came during the copy or right before the copy took the name: it takes the next free one,
// whole, and the file stays byte for byte.
TEST_F(BackupRun, MySQLCopyTakesAFreeNameWhenItsOwnIsTaken)
{
    CVX_REQUIRE_MARIADB();
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed (scripts/install-deps.sh)";
    const QString base = serverBase(QStringLiteral("nametaken"));
    ASSERT_FALSE(base.isEmpty());
    const auto seeded = cvxTest::MariaDb::sql(
        QStringLiteral("INSERT INTO p_films (ID, TitreVF) VALUES (5, 'five'), (9, 'nine'), (12, 'twelve');"), base);
    ASSERT_TRUE(seeded.ok) << seeded.errors.toStdString();
    cvxTest::setChildVariable("CVX_CHILD_BASE", base);
    cvxTest::setChildVariable("CVX_CHILD_FOLDER", folder);
    for (const char* when : {"during", "at the rename"}) {
        SCOPED_TRACE(when);
        cvxTest::setChildVariable("CVX_CHILD_TAKE", QLatin1String(when));
        const cvxTest::ProgramRun child =
            QLatin1String(when) == QLatin1String("during")
                ? cvxTest::execute(QCoreApplication::applicationFilePath(),
                                   cvxTest::childArguments("MySQLBackupNameTakenChild"))
                : cvxTest::execute(strace, cvxTest::stracedChild(QStringLiteral("renameat2"),
                                                                 QStringLiteral("error=EEXIST:signal=SIGUSR1:when=1"),
                                                                 "MySQLBackupNameTakenChild"));
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
        const QStringList made = files();
        ASSERT_EQ(made.size(), 2) << made.join(u' ').toStdString();
        // Both are named as backups, the one taken first in the count.
        EXPECT_EQ(cvxTest::readFile(QDir(folder).filePath(made[0])).toStdString(), kSomeoneElses);
        EXPECT_EQ(cvxTest::sqliteShell(QDir(folder).filePath(made[1]),
                                       QStringLiteral("PRAGMA integrity_check; SELECT count(*) FROM films;")),
                  QStringLiteral("ok\n3\n"));
        for (const QString& name : made)
            ASSERT_TRUE(QFile::remove(QDir(folder).filePath(name)));
    }
}

// The backup of the test below, into a folder on a small disk of its own.
CVX_TEST_CHILD(BackupOntoAFullDiskChild)
{
    cvxBackupTest::initStore();
    cvxBackupSource source{QStringLiteral("Films"), {}};
    source.database.type = QStringLiteral("RealSQL");
    source.database.filename = qEnvironmentVariable("CVX_FULLDISK_DATABASE");
    const cvxBackupEntry row = backupOnce(source, qEnvironmentVariable("CVX_FULLDISK_FOLDER"));
    EXPECT_TRUE(row.error);
    ASSERT_TRUE(cvxTest::writeFile(qEnvironmentVariable("CVX_FULLDISK_REPORT"), row.comment.toUtf8()));
}

// A backup onto a disk without room says that the disk is full.
TEST_F(BackupRun, FullDiskIsToldAsSuch)
{
    const QString database = filmFile(QStringLiteral("films.data"), 0);
    cvxTest::sqliteShell(database, QStringLiteral("INSERT INTO films (TitreVF, Commentaires) VALUES ('big', "
                                                  "hex(randomblob(300000)));"));
    const QString report = cvxTest::tempPath(QStringLiteral("report.txt"));
    cvxTest::setChildVariable("CVX_FULLDISK_DATABASE", database);
    cvxTest::setChildVariable("CVX_FULLDISK_FOLDER", folder);
    cvxTest::setChildVariable("CVX_FULLDISK_REPORT", report);
    const cvxTest::ProgramRun child = cvxTest::runChildOnSmallDisk("BackupOntoAFullDiskChild", folder, 256 * 1024);
    ASSERT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
    EXPECT_EQ(cvxTest::readFile(report).toStdString(),
              "An error has occurred. Backup has not been made. - No space left on device");
}

namespace {

constexpr int kCappedFilms = 1203;

} // namespace

// The MySQL backup of CVX_CHILD_BASE into CVX_CHILD_FOLDER with CVX_SPARE_MB of address space to
// spare past what the process holds once the drivers are loaded: both, as in the program with a
// server's profile open, or, with CVX_CHILD_FILE_PROFILE set, the file's alone, as with a file's
// profile open, the server's then loaded by the backup. What its row told.
CVX_TEST_CHILD(MySQLBackupWithoutMemoryChild)
{
    cvxBackupTest::initStore();
    const cvxBackupSource source{QStringLiteral("Srv"),
                                 cvxTest::serverProfile(qEnvironmentVariable("CVX_CHILD_BASE"), QStringLiteral("p_"),
                                                        cvxTest::MariaDb::password())};
    {
        if (!qEnvironmentVariableIsSet("CVX_CHILD_FILE_PROFILE")) {
            cvxDatabase db;
            ASSERT_NE(source.database.Connect(db), cvxDatabase::DBOpenError);
        }
        cvxProfileDatabase file;
        file.type = QStringLiteral("RealSQL");
        file.filename = cvxBackupTest::filmFile(QStringLiteral("warm.data"), 0);
        cvxDatabase copy;
        ASSERT_NE(file.Connect(copy), cvxDatabase::DBOpenError);
    }
    ASSERT_TRUE(cvxTest::capAddressSpace());
    const cvxBackupEntry row = backupOnce(source, qEnvironmentVariable("CVX_CHILD_FOLDER"));
    ASSERT_TRUE(cvxTest::liftAddressSpaceCap());
    std::printf("%d|%s\n", int(row.backedUp), qPrintable(row.comment));
}

// The MySQL backup of films with large posters, each in a fresh process with 2 to 256 MB of
// address space to spare, with the allocator's arenas as the system sets them and with one, and
// from 8 to 40 MB with the server's driver yet to be loaded. Each run ends in time: told "Out of
// memory" with nothing left in the folder, or done with every film and poster in the copy, as the
// sqlite3 shell reads it. Short of room, the copy ended the program; the driver's load, told only
// "Driver not loaded".
TEST_F(BackupRun, MySQLBackupWithoutMemoryEndsToldSoOrDone)
{
    CVX_REQUIRE_MARIADB();
    const QString base = serverBase(QStringLiteral("backupmemory"));
    ASSERT_FALSE(base.isEmpty());
    // 60 kB a poster: a block of films takes tens of megabytes.
    const auto seeded = cvxTest::MariaDb::sql(
        QStringLiteral("INSERT INTO p_films (ID, TitreVF) SELECT seq, CONCAT('T', seq) FROM seq_1_to_%1;"
                       "INSERT INTO p_affiches (IDFilm, Type, Taille, Affiche) SELECT seq, 'JPG', 60000, "
                       "REPEAT(X'FFD8', 30000) FROM seq_1_to_%1;")
            .arg(kCappedFilms),
        base);
    ASSERT_TRUE(seeded.ok) << seeded.errors.toStdString();
    cvxTest::setChildVariable("CVX_CHILD_BASE", base);
    std::vector<cvxTest::CappedRun> runs = cvxTest::cappedRuns({2, 4, 8, 16, 32, 64, 128, 256});
    const size_t warm = runs.size();
    for (const cvxTest::CappedRun& c : cvxTest::cappedRuns({8, 16, 24, 32, 40}))
        runs.push_back(c);
    std::vector<QString> folders;
    std::vector<QHash<QString, QString>> variables;
    for (const cvxTest::CappedRun& c : runs) {
        folders.push_back(cvxTest::tempPath(QStringLiteral("capped%1/").arg(folders.size())));
        ASSERT_TRUE(QDir().mkpath(folders.back()));
        variables.push_back(cvxTest::cappedVariables(c));
        variables.back().insert(QStringLiteral("CVX_CHILD_FOLDER"), folders.back());
        if (variables.size() > warm)
            variables.back().insert(QStringLiteral("CVX_CHILD_FILE_PROFILE"), QStringLiteral("1"));
    }
    const std::vector<cvxTest::ChildEnd> ends = cvxTest::runChildren("MySQLBackupWithoutMemoryChild", variables);
    int told = 0;
    int done = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        const QString line = QString::fromUtf8(ends[r].output).trimmed();
        SCOPED_TRACE(QString(cvxTest::describe(runs[r]) +
                             QLatin1String(r >= warm ? ", the server's driver unloaded" : "") + QStringLiteral(": ") +
                             line)
                         .toStdString());
        EXPECT_TRUE(ends[r].ended) << "never ended";
        EXPECT_TRUE(ends[r].normal) << ends[r].errors.right(2000).toStdString();
        if (!ends[r].normal)
            continue;
        const QStringList left = QDir(folders[r]).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        if (line == QLatin1String("0|Out of memory")) {
            ++told;
            EXPECT_EQ(left, QStringList());
            continue;
        }
        ++done;
        EXPECT_EQ(left.size(), 1) << left.join(u' ').toStdString();
        if (left.size() != 1)
            continue;
        EXPECT_EQ(line, QStringLiteral("1|Backup -> ") + left.first());
        EXPECT_EQ(
            cvxTest::sqliteShell(QDir(folders[r]).filePath(left.first()),
                                 QStringLiteral("SELECT count(*) FROM films; SELECT count(*), sum(length(Affiche) = "
                                                "60000) FROM affiches;")),
            QStringLiteral("%1\n%1|%1\n").arg(kCappedFilms));
    }
    // The room goes from too little for the copy to enough.
    EXPECT_GT(told, 0);
    EXPECT_GT(done, 0);
}

// The server stops answering (SIGSTOP) before a MySQL backup connects to it, and Stop comes a
// second into the wait: the run ends then, told as stopped, with no file left, not once the
// connection's timeout is over.
TEST_F(BackupRun, AStopDuringTheWaitForAServerThatDoesNotAnswerIsTaken)
{
    cvxTest::OwnMariaDb own;
    const QString base = QStringLiteral("backup_silent");
    const QString failed = own.startWith(base);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    std::vector<cvxBackupEntry> rows{cvxBackupEntry{QStringLiteral("Srv"), QStringLiteral("Never"), {}, false, false}};
    cvxBackupEntries entries(rows);
    QElapsedTimer clock;
    const cvxBackupHooks hooks{[](qint64, qint64, const QString&) {},
                               [&clock] {
                                   return clock.elapsed() >= 1000;
                               }};
    ASSERT_TRUE(own.pause());
    clock.start();
    cvxBackupRun::Run(folder, QDateTime(QDate(2024, 3, 5), QTime(21, 7, 9)), QStringLiteral("JJ/MM/AAAA"),
                      {cvxBackupSource{QStringLiteral("Srv"), own.profile(base)}}, entries, hooks);
    const qint64 took = clock.elapsed();
    own.resume();
    const cvxBackupEntry row = entries.Snapshot().at(0);
    EXPECT_EQ(row.comment.toStdString(), "Process cancelled by user");
    EXPECT_TRUE(row.error);
    EXPECT_GE(took, 1000);
    EXPECT_LT(took, 3000);
    EXPECT_EQ(files(), QStringList());
}

// Another local user who can write into a shared backup folder swaps the working folders there
// for links to a folder of the victim's while the backups clean up: that folder keeps every file.
TEST_F(BackupRun, ACleanUpRacedByLinksSwappedInLosesNothingOfWhatTheyName)
{
    const QString films = filmFile(QStringLiteral("films.data"), 2);
    const QString victime = cvxTest::tempPath(QStringLiteral("victim"));
    const QStringList siens = {QStringLiteral("a.txt"), QStringLiteral("b.jpg"), QStringLiteral(".c"),
                               QStringLiteral("films.data"), QStringLiteral("e")};
    for (const QString& nom : siens)
        ASSERT_TRUE(cvxTest::writeFile(victime + u'/' + nom, "mine"));
    QElapsedTimer temps;
    temps.start();
    for (int tour = 1; tour <= 40 && temps.elapsed() < 5000; ++tour) {
        QStringList items;
        for (int i = 0; i < 40; ++i) {
            items << QDir(folder).filePath(
                QStringLiteral(".~cvx-backup_Films_2024030521070901.data.Item%1").arg(i, 4, 10, QLatin1Char('0')));
            ASSERT_TRUE(cvxTest::leaveItem(items.back(), true));
        }
        std::vector<cvxBackupEntry> rows;
        {
            cvxTest::LinkRacer course(items, victime);
            ASSERT_TRUE(course.started());
            rows = run({sqlite(QStringLiteral("Films"), films)});
        }
        ASSERT_FALSE(rows[0].error) << rows[0].comment.toStdString();
        QStringList attendus = siens;
        attendus.sort();
        ASSERT_EQ(cvxTest::listedAfterRace(items, victime), attendus) << "after " << tour << " backups";
    }
}
