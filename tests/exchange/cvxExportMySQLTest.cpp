/*
 * Runs exports against MariaDB and checks both ends of the range: a good run whose XML must agree
 * with what the server returns, and runs that lose or never reach their database. The first test
 * fills prefixed tables, exports them, then compares sorted text lines from the files with lines
 * from direct SQL. The other two start a server of their own, because they have to stop it, and
 * judge the run by its log and by what is left in the export folder.
 */
#include "cvxExportTestSupport.h"
#include "cvxMariaDbServer.h"
#include "cvxOwnMariaDb.h"
#include "cvxQStringPrinter.h"
#include "cvxServerProfile.h"

#include <QDirIterator>

using namespace cvxExportTest;
using cvxTest::MariaDb;

// The same run on a MariaDB profile whose tables have a prefix: the XML files hold what the
// server's own client reads from the prefixed tables.
TEST(ExportRunMySQL, XmlFilesFromPrefixedTables)
{
    CVX_REQUIRE_MARIADB();
    const QString base = cvxTest::serverFilmDatabase(QStringLiteral("export"), QStringLiteral("cvx_")).base;
    ASSERT_FALSE(base.isEmpty());
    // The rows cover the awkward values: markup characters, quotes and accents in titles, prices
    // with one, two or no decimals, and a zero return date. Both loans point at film 7.
    const MariaDb::Result seeded = MariaDb::sql(
        QStringLiteral(
            "INSERT INTO cvx_films (ID, TitreVF, EntreePrix, SortiePrix, Sortie, PretEnCours, FilmVu) VALUES "
            "(7, 'Tom & Jerry \"Été\"', 12.5, 0, 'NON', 'OUI', 'NON'), (1234, 'Zoé', 1234.5, 0.05, 'NON', "
            "'NON', 'NON'), (8, '<b>', 0, 0, 'NON', 'NON', 'NON');"
            "INSERT INTO cvx_emprunteurs (ID, Emprunteur, DateEmprunt, DateRetour, IDFilm) VALUES "
            "(3, 'Ann', '2024-01-01', '2024-02-01', 7), (5, 'Max', '2024-06-01', '0000-00-00', 7);"),
        base);
    ASSERT_TRUE(seeded.ok) << seeded.errors.toStdString();

    cvxExportOptions o = options(QString(), cvxTest::tempPath(QStringLiteral("mysql/")));
    o.database.type = QStringLiteral("MySQL");
    o.database.host = MariaDb::host();
    o.database.port = MariaDb::port();
    o.database.base = base;
    o.database.user = MariaDb::user();
    o.database.password = MariaDb::password();
    // Must be the prefix the tables were created with; the INSERTs above and the queries below
    // spell it out too.
    o.database.prefix = QStringLiteral("cvx_");
    o.scope = cvxExportOptions::Scope::Recherche; // an empty search: every film
    o.inclureNomFilm = true;
    const Outcome out = run(o);
    ASSERT_FALSE(out.echec) << out.lines.join(u'\n').toStdString();
    EXPECT_EQ(out.films, 3);
    EXPECT_EQ(out.emprunts, 2);

    // Gives one line per record with the requested children. Sorting here and in the oracle makes
    // the comparison independent of record order.
    const auto extract = [&](const char* file, const QStringList& children) {
        // Starts at -1 so that a script that never ran cannot pass for a success.
        int exit = -1;
        const QString text = python(CVX_FIXTURE("extract_xml.py"),
                                    QStringList{QDir(o.repertoire).filePath(QLatin1String(file))} + children, &exit);
        EXPECT_EQ(exit, 0) << text.toStdString();
        QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        lines.sort();
        return lines;
    };
    const auto oracle = [&](const QString& select) {
        const MariaDb::Result r = MariaDb::sql(select, base);
        EXPECT_TRUE(r.ok) << r.errors.toStdString();
        QStringList lines;
        // Tabs between columns, one row per line: the text must equal the extractor's exactly.
        for (const QStringList& row : r.rows())
            lines << row.join(u'\t');
        lines.sort();
        return lines;
    };
    // The cast fixes two decimals, so 12.5 is compared as 12.50 and 0 as 0.00.
    EXPECT_EQ(extract("Cinovaxel_Movies.XML", {"ID", "TitreVF", "EntreePrix", "SortiePrix"}),
              oracle(QStringLiteral("SELECT ID, TitreVF, CAST(EntreePrix AS DECIMAL(12,2)), "
                                    "CAST(SortiePrix AS DECIMAL(12,2)) FROM cvx_films;")));
    // The loans file also carries the film's title, which the server side gets through the join;
    // both rows therefore show film 7's.
    EXPECT_EQ(
        extract("Cinovaxel_Lent.XML", {"ID", "Emprunteur", "DateRetour", "IDFilm", "TitreVF"}),
        oracle(QStringLiteral("SELECT e.ID, e.Emprunteur, e.DateRetour, e.IDFilm, f.TitreVF FROM cvx_emprunteurs e "
                              "JOIN cvx_films f ON f.ID = e.IDFilm;")));
}

// A run over every film whose server refuses it, or is not there, says what failed, never that
// there is no film to export.
TEST(ExportRunMySQL, AServerThatFailsIsNotANoMovieExport)
{
    CVX_REQUIRE_MARIADB();
    cvxTest::OwnMariaDb stopped;
    ASSERT_TRUE(stopped.start().isEmpty());
    // Taken before stop(), so it describes a server that did start and is then gone.
    const cvxProfileDatabase gone = stopped.profile(QStringLiteral("mysql"));
    ASSERT_TRUE(stopped.stop());
    const struct
    {
        const char* what;
        cvxProfileDatabase database;
        bool backup;
    } cases[] = {
        {"unknown database, search", cvxTest::serverProfile(QStringLiteral("cvx_no_such_base"), QStringLiteral("p_")),
         false},
        {"server stopped, full backup", gone, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The index comes from the element's address, which works only because the loop binds by
        // reference: gone_0/, then gone_1/.
        cvxExportOptions o = options(QString(), cvxTest::tempPath(QStringLiteral("gone_%1/").arg(int(&c - cases))));
        o.database = c.database;
        o.sauvegarde = c.backup;
        o.scope = cvxExportOptions::Scope::Recherche;
        const Outcome out = run(o);
        EXPECT_TRUE(out.echec);
        ASSERT_FALSE(out.lines.isEmpty());
        // Only the start is compared, as the server's message differs between the two cases.
        EXPECT_TRUE(out.lines.first().startsWith(QLatin1String("2|2026-03-05 07:08:09 : SQL error ")))
            << out.lines.join(u'\n').toStdString();
        // The whole rest of the log is compared, so an added notice about having no film would
        // fail here.
        EXPECT_EQ(out.lines.mid(1), (QStringList{QStringLiteral("2|2026-03-05 07:08:09 : Error while exporting"),
                                                 QStringLiteral("1|2026-03-05 07:08:09 : --- End of export  ---")}));
    }
}

// A run whose server goes away after the first block of films fails, and takes back the posters it
// had written for them: no poster of the run stands without the XML files that name it.
TEST(ExportRunMySQL, AServerGoneMidRunLeavesNoPosterOfTheRun)
{
    CVX_REQUIRE_MARIADB();
    cvxTest::OwnMariaDb server;
    ASSERT_TRUE(server.start().isEmpty());
    const QString base = QStringLiteral("gone_mid_run");
    ASSERT_EQ(server.createFilmDatabase(base), QString());
    // As hex, the picture's bytes can go straight into an X'...' literal.
    const QByteArray poster = cvxTest::readFile(posterFile(QStringLiteral("p.jpg"), 20, 30)).toHex();
    // Two blocks of films, each with a poster.
    ASSERT_TRUE(server.sql(QStringLiteral("INSERT INTO p_films (ID, TitreVF, Sortie, PretEnCours, FilmVu) SELECT seq, "
                                          "CONCAT('Film ', seq), 'NON', 'NON', 'NON' FROM seq_1_to_600;"
                                          "INSERT INTO p_affiches (IDFilm, Taille, Affiche) SELECT ID, 1, X'%1' FROM "
                                          "p_films;")
                               .arg(QString::fromLatin1(poster)),
                           base));
    cvxExportOptions o = options(QString(), cvxTest::tempPath(QStringLiteral("gone/")));
    o.database = server.profile(base);
    o.scope = cvxExportOptions::Scope::Recherche;
    bool stopped = false;
    // Stopping at the first film lets the connection and first read succeed, while 600 films leave
    // a later read to fail.
    const Outcome out = run(o, [&](qint64 fait) {
        if (fait == 1)
            stopped = server.stop();
        return false;
    });
    // Without this, a failure from some other cause could pass for the lost server.
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(out.echec);
    EXPECT_EQ(out.lines.mid(out.lines.size() - 2),
              (QStringList{QStringLiteral("2|2026-03-05 07:08:09 : Error while exporting"),
                           QStringLiteral("1|2026-03-05 07:08:09 : --- End of export  ---")}))
        << out.lines.join(u'\n').toStdString();
    QStringList left;
    // Folders and hidden entries are listed too, so a forgotten working file would show up.
    QDirIterator it(o.repertoire, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        left << QDir(o.repertoire).relativeFilePath(it.next());
    // The emptied folder itself may stay; a poster left behind would add an entry such as
    // Posters/x.jpg.
    EXPECT_EQ(left, QStringList{QStringLiteral("Posters")});
}
