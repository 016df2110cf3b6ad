/*
 * Exports films from a profile, SQLite or MariaDB, to a SQLite file for the phone and checks what
 * arrives there. The order of calls is fixed: Preparer opens source and target, ChoisirFilms sets
 * the list, and CopierFilms is called again while it answers Suite. Results are read back with the
 * sqlite3 shell, so a mistake in the exporting code's own reading can't hide one in its writing.
 * New film numbers are the places in the chosen list, from 1, and the expected rows depend on
 * that. Two tests need no export: one cuts marked blocks out of comments, the other adds films
 * inside a transaction.
 */
#include "cvxMobileExport.h"
#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxMariaDbServer.h"
#include "cvxPictureFaults.h"
#include "cvxPosterProfile.h"
#include "cvxSQLiteHolder.h"
#include "cvxServerProfile.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

// A block runs from its opening marker to its closing one, and the single character after the
// closing marker goes with it: Z, a dash, a line break or ñ in these rows. A block at the very end
// has none to lose. Markers match without regard to case; one without its partner, or a pair in
// the wrong order, leaves the text as it was. The two kinds are cut independently, so one text can
// lose one of each.
TEST(MobileExportComments, LeavesOutTheFirstBlockOfEachKind)
{
    const struct
    {
        const char* comments;
        const char* expected;
    } cases[] = {
        {"a[XBMC-POSTERS]x[/XBMC-POSTERS]Zb", "ab"},
        {"a[XBMC-POSTERS]1[/XBMC-POSTERS]Zb[XBMC-POSTERS]2[/XBMC-POSTERS]Zc", "ab[XBMC-POSTERS]2[/XBMC-POSTERS]Zc"},
        {"only [/XBMC-POSTERS] here", "only [/XBMC-POSTERS] here"},
        {"only [XBMC-FANARTS] here", "only [XBMC-FANARTS] here"},
        {"[/XBMC-POSTERS]x[XBMC-POSTERS]y", "[/XBMC-POSTERS]x[XBMC-POSTERS]y"},
        {"a[xbmc-posters]x[/Xbmc-Posters]\nb", "ab"},
        {"a[XBMC-FANARTS]f[/XBMC-FANARTS]", "a"},
        {"p[XBMC-POSTERS]1[/XBMC-POSTERS]-q[XBMC-FANARTS]2[/XBMC-FANARTS]-r", "pqr"},
        {"é[XBMC-POSTERS]ü[/XBMC-POSTERS]ñè", "éè"},
        {"", ""},
    };
    // The rows are UTF-8 bytes, so both sides are decoded before comparing; ñ is two bytes but one
    // character, and a cut counted in bytes would leave half of it.
    for (const auto& c : cases)
        EXPECT_EQ(cvxMobileExport::SupprimerBlocsXBMC(QString::fromUtf8(c.comments)), QString::fromUtf8(c.expected))
            << c.comments;
}

// A profile of three films made with the sqlite3 shell: loans, one 250 x 375 poster, comments.
class MobileExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        profil.type = QStringLiteral("RealSQL");
        profil.filename = cvxTest::tempPath(QStringLiteral("profil.data"));
        const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(profil.filename);
        ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();

        const QString jpeg = cvxTest::tempPath(QStringLiteral("poster.jpg"));
        QImage poster(250, 375, QImage::Format_RGB32);
        poster.fill(Qt::darkRed);
        ASSERT_TRUE(poster.save(jpeg, "JPG"));

        int exit = -1;
        // The IDs have gaps so that a film keeping its old number shows up at once. Film 12 has
        // three loans and the one poster, film 20 one loan, film 7 none. readfile belongs to the
        // sqlite3 shell, not to the SQLite library, so this statement has to go through the shell;
        // arg puts the path in both places where %1 stands.
        cvxTest::sqliteShell(
            profil.filename,
            QStringLiteral("INSERT INTO films (ID, TitreVF, Commentaires, PretEnCours) VALUES "
                           "(7, 'Le Mépris', 'a[XBMC-POSTERS]http://x[/XBMC-POSTERS]Zb', 'NON'),"
                           "(12, 'The Thing', 'plain', 'OUI'),"
                           "(20, 'Alien', '[XBMC-FANARTS]f[/XBMC-FANARTS] kept', 'NON');"
                           "INSERT INTO emprunteurs (IDFilm, Emprunteur, DateEmprunt, DateRetour) VALUES "
                           "(12, 'Ann', '2020-01-01', '2020-02-01'),"
                           "(12, 'Bob', '2021-01-01', '2021-03-01'),"
                           "(12, 'Cid', '2024-05-01', '0000-00-00'),"
                           "(20, 'Dee', '2019-01-01', '2019-01-09');"
                           "INSERT INTO affiches (IDFilm, Type, Taille, Affiche) VALUES "
                           "(12, 'JPG', length(readfile('%1')), readfile('%1'));")
                .arg(jpeg),
            &exit);
        ASSERT_EQ(exit, 0);
        // The file gets a folder of its own, since tests list that folder and expect this one name
        // in it.
        mobile = cvxTest::tempPath(QStringLiteral("mobile/cinovaxel_mobile.data"));
    }

    // Runs the export of the films in that order to the end.
    void exporter(const QList<qint64>& ids, const cvxMobileExport::Options& options)
    {
        cvxMobileExport export_;
        const cvxError prepared = export_.Preparer(profil, mobile, cvxTest::tempPath(QStringLiteral("tmp/")));
        // This ASSERT leaves exporter but not the test that called it; a caller that must not go
        // on wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(prepared.isEmpty()) << prepared.text().toStdString();
        export_.ChoisirFilms(ids);
        cvxMobileExport::Etape etape = cvxMobileExport::Etape::Suite;
        // The limit of 100 steps turns a copy that keeps answering Suite into a failed check below
        // instead of an endless loop.
        for (int i = 0; i < 100 && etape == cvxMobileExport::Etape::Suite; ++i)
            etape = export_.CopierFilms(options);
        ASSERT_EQ(etape, cvxMobileExport::Etape::Fini);
    }

    // trimmed drops the line end the shell adds, and any spaces at the two ends of the whole
    // output; line breaks between rows stay.
    QString sql(const QString& statement) const { return cvxTest::sqliteShell(mobile, statement).trimmed(); }

    // The stored poster's size, decoded by Qt from the bytes the shell writes out.
    QSize poster(qint64 id) const
    {
        const QString out = cvxTest::tempPath(QStringLiteral("out.jpg"));
        // Without this an earlier poster would be measured again when the film has none: no row
        // means writefile is not called, no file exists, and the reader answers the invalid size
        // that equals QSize().
        QFile::remove(out);
        (void)sql(QStringLiteral("SELECT writefile('%1', Affiche) FROM affiches WHERE IDFilm = %2;").arg(out).arg(id));
        return QImageReader(out).size();
    }

    cvxProfileDatabase profil;
    QString mobile;
};

TEST_F(MobileExport, RenumbersFilmsAndCopiesEveryLoan)
{
    cvxMobileExport::Options options;
    options.largeurMax = 200;
    // Chosen as 20, 12, 7, the films become 1, 2, 3: the order of the list counts, not the order
    // of the IDs.
    exporter({20, 12, 7}, options);

    EXPECT_EQ(sql(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(ID || ':' || TitreVF || ':' || PretEnCours, '|') FROM "
                                 "(SELECT * FROM films ORDER BY ID);")),
              QStringLiteral("1:Alien:NON|2:The Thing:OUI|3:Le Mépris:NON"));
    // Film 12 is now 2, and its loans must have followed it to the new number. The return date
    // 0000-00-00 has to arrive as written.
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(IDFilm || Emprunteur || DateRetour, ',') FROM "
                                 "(SELECT * FROM emprunteurs ORDER BY IDFilm, DateEmprunt);")),
              QStringLiteral("1Dee2019-01-09,2Ann2020-02-01,2Bob2021-03-01,2Cid0000-00-00"));
    EXPECT_EQ(sql(QStringLiteral("SELECT Commentaires FROM films ORDER BY ID;")), QStringLiteral("kept\nplain\nab"));
    // The 1 says that Taille equals the length of the stored bytes. The poster was reduced, so the
    // size copied from the profile would no longer fit.
    EXPECT_EQ(sql(QStringLiteral("SELECT IDFilm, Type, Taille = length(Affiche) FROM affiches;")),
              QStringLiteral("2|JPG|1"));
    EXPECT_EQ(poster(2), QSize(200, 300));
    // One self-contained file: no journal beside it, none kept in it for the next reader.
    EXPECT_EQ(QDir(QFileInfo(mobile).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("cinovaxel_mobile.data")});
    // WAL mode is recorded in the database file itself, so a file left in it would answer wal
    // here.
    EXPECT_EQ(sql(QStringLiteral("PRAGMA journal_mode;")), QStringLiteral("delete"));
}

// A largeurMax above the poster's 250 pixels must not enlarge it, and with reduireAffiches off the
// limit of 100 is ignored. In the second row 375 x 100 / 250 gives the height of 150. Without
// posters no row is written, and the size is the invalid QSize().
TEST_F(MobileExport, PosterOptions)
{
    const struct
    {
        bool inclure;
        bool reduire;
        qint64 largeur;
        QString rows;
        QSize size;
    } cases[] = {
        {true, true, 320, QStringLiteral("1"), QSize(250, 375)},
        {true, true, 100, QStringLiteral("1"), QSize(100, 150)},
        {true, false, 100, QStringLiteral("1"), QSize(250, 375)},
        {false, true, 200, QStringLiteral("0"), QSize()},
    };
    for (const auto& c : cases) {
        cvxMobileExport::Options options;
        options.inclureAffiches = c.inclure;
        options.reduireAffiches = c.reduire;
        options.largeurMax = c.largeur;
        exporter({12}, options);
        EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM affiches;")), c.rows) << c.largeur;
        EXPECT_EQ(poster(1), c.size) << c.largeur;
        // Loans go whatever the poster options.
        EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM emprunteurs WHERE IDFilm = 1;")), QStringLiteral("3"));
    }
}

// A poster of 6,000 x 4,000 pixels, written 200 pixels wide: decoded at the size it is written at,
// the export holds a few MB more at its peak than before it, where the read decoded it whole and
// the export kept that picture to reduce it (174 MB).
TEST_F(MobileExport, ALargePosterIsDecodedAtTheSizeItIsWrittenAt)
{
    cvxTest::sqliteShell(profil.filename,
                         QStringLiteral("INSERT INTO films (ID, TitreVF, PretEnCours) VALUES (30, 'Big', 'NON');"));
    ASSERT_EQ(cvxTest::addLargePoster(profil.filename, 30), QString());
    cvxMobileExport::Options options;
    options.largeurMax = 200;
    const cvxTest::PeakSinceNow peak;
    ASSERT_NO_FATAL_FAILURE(exporter({30, 12}, options));
    const long grown = peak.mb();
    std::printf("the export held %ld MB more at its peak\n", grown);
    // Decoded whole at four bytes a pixel, 6,000 x 4,000 is 96 MB, well above this limit; a
    // picture of 200 x 133 takes about 0.1 MB.
    EXPECT_LT(grown, 40);
    // 4,000 x 200 / 6,000 is 133.3, kept as 133. The film after it shows that a smaller poster in
    // the same run still gets its own size.
    EXPECT_EQ(poster(1), QSize(200, 133));
    EXPECT_EQ(poster(2), QSize(200, 300));
}

TEST_F(MobileExport, TitleAndCommentOptions)
{
    cvxMobileExport::Options options;
    options.articlesALaFin = true;
    // With mode 2 the article goes behind the title in brackets: Le Mépris becomes Mépris (Le).
    // Alien has no article and stays as it is.
    options.modeArticle = 2;
    options.supprimerXBMC = false;
    exporter({7, 12, 20}, options);
    EXPECT_EQ(sql(QStringLiteral("SELECT TitreVF FROM films ORDER BY ID;")),
              QStringLiteral("Mépris (Le)\nThing (The)\nAlien"));
    EXPECT_EQ(sql(QStringLiteral("SELECT Commentaires FROM films WHERE ID = 1;")),
              QStringLiteral("a[XBMC-POSTERS]http://x[/XBMC-POSTERS]Zb"));
}

TEST_F(MobileExport, ReplacesTheOldFileAndStopsAtAFilmThatIsGone)
{
    exporter({7, 12, 20}, {});
    cvxMobileExport export_;
    ASSERT_TRUE(export_.Preparer(profil, mobile, {}).isEmpty());
    export_.ChoisirFilms({12, 999, 7});
    cvxMobileExport::Etape etape = cvxMobileExport::Etape::Suite;
    for (int i = 0; i < 10 && etape == cvxMobileExport::Etape::Suite; ++i)
        etape = export_.CopierFilms({});
    EXPECT_EQ(etape, cvxMobileExport::Etape::ErreurLecture);
    // The index counts from 0: film 12 was copied at 0 and the copy stopped at 1, where 999
    // stands.
    EXPECT_EQ(export_.indiceTraitement(), 1);
    // export_ is still alive here, so it is closed by hand before the folder is listed; otherwise
    // its unfinished file could still be there.
    export_.Fermer();
    // Only a complete export takes the earlier one's place: the phone keeps all three films.
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(ID || TitreVF) FROM (SELECT * FROM films ORDER BY ID);")),
              QStringLiteral("1Le Mépris,2The Thing,3Alien"));
    EXPECT_EQ(QDir(QFileInfo(mobile).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("cinovaxel_mobile.data")});
    // The next export puts its whole file in place.
    exporter({20}, {});
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(ID || TitreVF) FROM films;")), QStringLiteral("1Alien"));
}

// Another program takes the profile's file in a write of its own once the first film is copied:
// the next step ends the export, once the busy wait is over, and the phone keeps its earlier file.
TEST_F(MobileExport, AProfileAnotherProgramHoldsEndsTheExportOnce)
{
    exporter({7, 12, 20}, {});
    const QByteArray earlier = cvxTest::readFile(mobile);
    cvxMobileExport export_;
    ASSERT_TRUE(export_.Preparer(profil, mobile, {}).isEmpty());
    export_.ChoisirFilms({7, 12, 20});
    // With posters each film is read alone, a film a step here.
    ASSERT_EQ(export_.CopierFilms({}, 0), cvxMobileExport::Etape::Suite);
    ASSERT_EQ(export_.indiceTraitement(), 1);
    cvxTest::SQLiteHolder holder;
    ASSERT_TRUE(holder.Hold(profil.filename));
    EXPECT_EQ(export_.CopierFilms({}, 0), cvxMobileExport::Etape::ErreurLecture);
    holder.Release();
    // The film that could not be read is not counted: the index still points at it.
    EXPECT_EQ(export_.indiceTraitement(), 1);
    export_.Fermer();
    EXPECT_EQ(cvxTest::readFile(mobile), earlier);
    EXPECT_EQ(QDir(QFileInfo(mobile).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("cinovaxel_mobile.data")});
}

// Without posters the films are read in blocks: the same rows, loans and stop as one by one.
TEST_F(MobileExport, WithoutPostersTheSameFilmsLoansAndStop)
{
    cvxMobileExport::Options options;
    // Leaving posters out is what switches to reading in blocks; the expected rows are the same
    // strings as in RenumbersFilmsAndCopiesEveryLoan and must stay equal to them.
    options.inclureAffiches = false;
    exporter({20, 12, 7}, options);
    EXPECT_EQ(sql(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(ID || ':' || TitreVF || ':' || PretEnCours, '|') FROM "
                                 "(SELECT * FROM films ORDER BY ID);")),
              QStringLiteral("1:Alien:NON|2:The Thing:OUI|3:Le Mépris:NON"));
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(IDFilm || Emprunteur || DateRetour, ',') FROM "
                                 "(SELECT * FROM emprunteurs ORDER BY IDFilm, DateEmprunt);")),
              QStringLiteral("1Dee2019-01-09,2Ann2020-02-01,2Bob2021-03-01,2Cid0000-00-00"));
    EXPECT_EQ(sql(QStringLiteral("SELECT Commentaires FROM films ORDER BY ID;")), QStringLiteral("kept\nplain\nab"));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM affiches;")), QStringLiteral("0"));

    // One gone since it was chosen stops the copy there, and the earlier file stays.
    cvxMobileExport export_;
    ASSERT_TRUE(export_.Preparer(profil, mobile, {}).isEmpty());
    // Film 12 stands twice, so the missing 999 is at index 2; a list freed of duplicates would
    // stop at 1.
    export_.ChoisirFilms({12, 12, 999, 7});
    cvxMobileExport::Etape etape = cvxMobileExport::Etape::Suite;
    for (int i = 0; i < 10 && etape == cvxMobileExport::Etape::Suite; ++i)
        etape = export_.CopierFilms(options);
    EXPECT_EQ(etape, cvxMobileExport::Etape::ErreurLecture);
    EXPECT_EQ(export_.indiceTraitement(), 2);
    export_.Fermer();
    // The stopped export had copied two films, so 3 shows that the earlier file is still there.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM films;")), QStringLiteral("3"));
    // A film chosen twice goes twice.
    exporter({12, 12, 7}, options);
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(ID || TitreVF) FROM (SELECT * FROM films ORDER BY ID);")),
              QStringLiteral("1The Thing,2The Thing,3Le Mépris"));
    // Three loans of film 12, written once for each of its two copies; film 7 adds none.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM emprunteurs;")), QStringLiteral("6"));
}

// More films than one block, chosen in reverse, across ticks that end mid-block.
TEST_F(MobileExport, ManyFilmsKeepTheChosenOrderAcrossBlocksAndTicks)
{
    // Adds films 100 to 1299, which is 1,200, and one loan for each ID that 7 divides: 185 such
    // numbers up to 1299 less 14 below 100 leaves 171. Film 7 of the fixture gets a loan too, but
    // it isn't chosen, so it stays out of the counts.
    cvxTest::sqliteShell(
        profil.filename,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 1299) "
                       "INSERT INTO films (ID, TitreVF, PretEnCours) SELECT i, 'F' || i, "
                       "CASE WHEN i % 7 = 0 THEN 'OUI' ELSE 'NON' END FROM n;"
                       "INSERT INTO emprunteurs (IDFilm, Emprunteur, DateEmprunt, DateRetour) "
                       "SELECT ID, 'B' || ID, '2024-01-01', '0000-00-00' FROM films WHERE ID % 7 = 0;"));
    QList<qint64> ids;
    // Counting down gives ID 1299 the new number 1 and ID 100 the number 1200, so old and new add
    // up to 1300.
    for (qint64 id = 1299; id >= 100; --id)
        ids << id;
    cvxMobileExport::Options options;
    options.inclureAffiches = false;
    cvxMobileExport export_;
    ASSERT_TRUE(export_.Preparer(profil, mobile, {}).isEmpty());
    export_.ChoisirFilms(ids);
    cvxMobileExport::Etape etape = cvxMobileExport::Etape::Suite;
    int ticks = 0;
    // The 2 keeps a step short, so the copy has to stop and then go on from where it was.
    for (; ticks < 100000 && etape == cvxMobileExport::Etape::Suite; ++ticks)
        etape = export_.CopierFilms(options, 2);
    ASSERT_EQ(etape, cvxMobileExport::Etape::Fini);
    // A copy done in one or two calls would prove little about resuming.
    EXPECT_GT(ticks, 2);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*), sum(TitreVF = 'F' || (1300 - ID)) FROM films;")),
              QStringLiteral("1200|1200"));
    // Joined on the new number, so a loan tied to the wrong film makes the second sum fall short
    // of 171.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*), sum(e.Emprunteur = 'B' || (1300 - f.ID)), "
                                 "sum(f.PretEnCours = 'OUI') FROM emprunteurs e JOIN films f ON f.ID = e.IDFilm;")),
              QStringLiteral("171|171|171"));
}

TEST_F(MobileExport, AnUnwritableFileIsReported)
{
    // blocked is a plain file used as a folder, so nothing can be created under it, whatever
    // rights the test runs with.
    ASSERT_TRUE(cvxTest::writeFile(cvxTest::tempPath(QStringLiteral("blocked")), "x"));
    cvxMobileExport export_;
    const cvxError outcome = export_.Preparer(
        profil, cvxTest::tempPath(QStringLiteral("blocked")) + QStringLiteral("/cinovaxel_mobile.data"), {});
    EXPECT_FALSE(outcome.isEmpty());
    EXPECT_NE(outcome.code, 0);
}

// A profile whose file is gone stops the export before the old mobile file is thrown away.
TEST_F(MobileExport, AProfileThatDoesNotOpenLeavesTheOldFile)
{
    ASSERT_TRUE(cvxTest::writeFile(mobile, "previous export"));
    cvxProfileDatabase gone = profil;
    gone.filename = cvxTest::tempPath(QStringLiteral("gone.data"));
    cvxMobileExport export_;
    const cvxError outcome = export_.Preparer(gone, mobile, {});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.title, QStringLiteral("SQL error"));
    EXPECT_EQ(outcome.message, QStringLiteral("The file was not found"));
    EXPECT_EQ(cvxTest::readFile(mobile), QByteArray("previous export"));
}

// A MariaDB profile as the source, with a prefix: the same mobile file as from SQLite.
TEST(MobileExportFromServer, CopiesTheChosenFilmsAndEveryLoan)
{
    CVX_REQUIRE_MARIADB();
    const QString base = cvxTest::serverFilmDatabase(QStringLiteral("mobile"), QStringLiteral("p_")).base;
    ASSERT_FALSE(base.isEmpty());
    const auto seeded = cvxTest::MariaDb::sql(
        QStringLiteral("INSERT INTO p_films (ID, TitreVF, Commentaires, PretEnCours) VALUES "
                       "(5, 'Été', 'a[XBMC-POSTERS]x[/XBMC-POSTERS]Zb', 'NON'), (9, 'nine', '', 'OUI'), "
                       "(12, 'twelve', '', 'NON');"
                       "INSERT INTO p_emprunteurs (IDFilm, Emprunteur, DateEmprunt, DateRetour) VALUES "
                       "(9, 'Ann', '2020-01-01', '2020-02-01'), (9, 'Bob', '2024-05-01', '0000-00-00'), "
                       "(12, 'Cid', '2019-01-01', '2019-01-09');"),
        base);
    ASSERT_TRUE(seeded.ok) << seeded.errors.toStdString();

    const cvxProfileDatabase profil = cvxTest::serverProfile(base, QStringLiteral("p_"));
    // Both ways of reading, one film at a time with posters and in blocks without, have to give
    // the same rows.
    for (const bool posters : {true, false}) {
        const QString mobile = cvxTest::tempPath(QStringLiteral("server/cinovaxel_mobile.data"));
        cvxMobileExport export_;
        ASSERT_TRUE(export_.Preparer(profil, mobile, {}).isEmpty());
        // A null search chooses all the films, 3 here. ChoisirFilms then replaces that choice
        // instead of adding to it, as the three rows below show.
        ASSERT_TRUE(export_.ChoisirRecherche(nullptr).isEmpty());
        EXPECT_EQ(export_.nbFilms(), 3);
        export_.ChoisirFilms({12, 9, 5});
        cvxMobileExport::Options options;
        options.inclureAffiches = posters;
        cvxMobileExport::Etape etape = cvxMobileExport::Etape::Suite;
        for (int i = 0; i < 100 && etape == cvxMobileExport::Etape::Suite; ++i)
            etape = export_.CopierFilms(options);
        ASSERT_EQ(etape, cvxMobileExport::Etape::Fini) << export_.erreur().text().toStdString();
        EXPECT_EQ(cvxTest::sqliteShell(mobile, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok\n"));
        EXPECT_EQ(
            cvxTest::sqliteShell(mobile, QStringLiteral("SELECT ID, TitreVF, Commentaires, PretEnCours FROM films "
                                                        "ORDER BY ID;")),
            QStringLiteral("1|twelve||NON\n2|nine||OUI\n3|Été|ab|NON\n"))
            << posters;
        EXPECT_EQ(cvxTest::sqliteShell(mobile, QStringLiteral("SELECT IDFilm, Emprunteur, DateRetour FROM emprunteurs "
                                                              "ORDER BY IDFilm, DateEmprunt;")),
                  QStringLiteral("1|Cid|2019-01-09\n2|Ann|2020-02-01\n2|Bob|0000-00-00\n"))
            << posters;
    }
}

TEST(MobileExportWrites, EachFilmStaysWholeInsideTheCallersTransaction)
{
    const QString file = cvxTest::tempPath(QStringLiteral("dest.data"));
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(file);
    ASSERT_EQ(dbError.code, 0);
    // The second film's loan can't be written: that film must go whole, the others stay.
    cvxTest::sqliteShell(file, QStringLiteral("CREATE TRIGGER refus BEFORE INSERT ON emprunteurs WHEN NEW.Emprunteur = "
                                              "'Refused' BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    cvxDatabase db;
    ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
    // RAISE(ABORT) undoes the failing statement alone and leaves this transaction open, so films
    // added before and after it can still be committed together.
    ASSERT_TRUE(db.StartTransaction());
    const char* titles[] = {"One", "Two", "Three"};
    for (const char* title : titles) {
        cvxDBRecord rec;
        rec.TitreVF = QLatin1String(title);
        cvxDBBorrowerList loans;
        cvxDBBorrower loan;
        loan.setEmprunteur(QLatin1String(title) == u"Two" ? QStringLiteral("Refused") : QStringLiteral("Ann"));
        loan.setDateEmprunt(QStringLiteral("2020-01-01"));
        loan.setDateRetour(QStringLiteral("2020-01-02"));
        loans.setValue(QStringLiteral("1"), loan);
        (void)db.AddRecord(rec, &loans);
        // errorCode must tell of the last AddRecord alone: non-zero after Two, and 0 again after
        // Three.
        EXPECT_EQ(db.errorCode() != 0, QLatin1String(title) == u"Two") << title;
    }
    ASSERT_TRUE(db.CommitTransaction()) << db.errorMessage().toStdString();
    db.CloseDatabase();
    EXPECT_EQ(
        cvxTest::sqliteShell(file, QStringLiteral("SELECT group_concat(f.TitreVF || '/' || e.Emprunteur) FROM films f "
                                                  "LEFT JOIN emprunteurs e ON e.IDFilm = f.ID;")),
        QStringLiteral("One/Ann,Three/Ann\n"));
}

} // namespace
