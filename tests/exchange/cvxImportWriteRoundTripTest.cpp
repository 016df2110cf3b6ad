/*
 * Exports a film database, reads the XML or CSV files back with cvxImport::Reader, stores them
 * with cvxImport::Writer and checks the new database against the source. readAndWrite is the
 * import half: the reader fills a Data that the writer then stores, both reporting to one
 * RecordingReport. sourceAsStored says in SQL what the trip is meant to change, so expectSameFilms
 * can ask for no difference at all. The checks read through the sqlite3 shell or the server's own
 * client. The last tests import in child processes under a limit, no threads or a small disk, with
 * paths handed over in environment variables.
 */
#include "cvxChildProcess.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxExportTestSupport.h"
#include "cvxImportTestSupport.h"
#include "cvxImportWriter.h"
#include "cvxMariaDbServer.h"
#include "cvxServerProfile.h"

#include <QDate>
#include <QImageReader>
#include <QRegularExpression>

using namespace cvxExportTest;

namespace {

// Zone 2 and rating 7 are the profile defaults that sourceAsStored repeats as literals: change
// them in both places. The decimal comma has to match the separator the CSV test exports with.
cvxImport::ProfileSettings importSettings(const QString& file)
{
    cvxImport::ProfileSettings s;
    s.database.type = QStringLiteral("RealSQL");
    s.database.filename = file;
    s.zone = QStringLiteral("2");
    s.note = QStringLiteral("7");
    s.decimalSeparator = QStringLiteral(",");
    s.tempFolder = cvxTest::tempPath(QStringLiteral("tmp/"));
    return s;
}

// Quote mode puts texts in single quotes and splits columns with commas, which posterSizes relies
// on. Empty lines are dropped, so a query without rows gives an empty list.
QStringList shell(const QString& db, const QString& sql)
{
    // Starts at -1 so that a shell that never gives an exit code fails the check too.
    int exit = -1;
    const QString out = cvxTest::sqliteShell(db, QStringLiteral(".headers off\n.mode quote\n") + sql, &exit);
    EXPECT_EQ(exit, 0) << out.toStdString();
    return out.split(u'\n', Qt::SkipEmptyParts);
}

// Chooses which expected changes sourceAsStored applies; the reader is chosen apart from it, by
// ImportSteps.
enum class Exchange
{
    XML,
    CSV
};

// The source's films as the write-out means to store them: new IDs and stamps, people lists with
// one CR for each line end (CR LF included) between names, the profile's rating where the source
// had none, today for a missing purchase date. An empty XML element gives no key, so the profile's zone fills it; a CSV
// field is there even when empty. What the export itself changes: XML can't carry the control characters, and the CSV
// file has CR for every line end and a blank for a form feed.
QString sourceAsStored(const QString& schema, Exchange format)
{
    const bool xml = format == Exchange::XML;
    // For CSV the CR LF pairs must go first: with LF replaced first, "a CR LF b" would become "a
    // CR CR b", a line end too many. The %1 left in the text takes the column name further down.
    const QString longText = xml ? QStringLiteral("replace(replace(%1, char(12), ''), char(1), '')")
                                 : QStringLiteral("replace(replace(replace(%1, char(13) || char(10), char(13)),"
                                                  " char(10), char(13)), char(12), ' ')");
    // The columns must stand in the same order as in stored(), since EXCEPT compares by position.
    // A rating of 0, 11 or NULL falls to the ELSE and gives 7. Prices become text with two
    // decimals, so 12.5 and 12.50 are equal. The '%.2f' passes through arg() untouched because no
    // digit follows its percent sign.
    return QStringLiteral(
               "SELECT TitreVF, TitreVO, Genre, Pays, Annee, Duree,"
               " CASE WHEN Note BETWEEN 1 AND 10 THEN Note ELSE 7 END, %2,"
               " replace(replace(Acteurs, char(13) || char(10), char(13)), char(10), char(13)),"
               " replace(replace(Realisateurs, char(13) || char(10), char(13)), char(10), char(13)), Commentaires,"
               " Support, NombreSupport, Edition, %3, Langues, SousTitres, Audio, %4, EntreeType, EntreeSource,"
               " CASE WHEN EntreeDate = '0000-00-00' THEN date('now', 'localtime') ELSE EntreeDate END,"
               " printf('%.2f', EntreePrix), Sortie, SortieType, SortieDestinataire, SortieDate,"
               " printf('%.2f', SortiePrix), PretEnCours, FilmVu, Reference, BAType, BAChemin, MediaType, MediaChemin"
               " FROM %1.films")
        .arg(schema, longText.arg(QStringLiteral("Synopsis")),
             xml ? QStringLiteral("CASE WHEN ifnull(Zone, '') = '' THEN '2' ELSE Zone END") : QStringLiteral("Zone"),
             xml ? QStringLiteral("Bonus") : longText.arg(QStringLiteral("Bonus")));
}

// The target's side of the comparison: the same columns as sourceAsStored, read as they are except
// for the two prices, which need the same two-decimal text to compare.
QString stored(const QString& schema)
{
    return QStringLiteral(
               "SELECT TitreVF, TitreVO, Genre, Pays, Annee, Duree, Note, Synopsis, Acteurs, Realisateurs,"
               " Commentaires, Support, NombreSupport, Edition, Zone, Langues, SousTitres, Audio, Bonus, EntreeType,"
               " EntreeSource, EntreeDate, printf('%.2f', EntreePrix), Sortie, SortieType, SortieDestinataire, "
               "SortieDate,"
               " printf('%.2f', SortiePrix), PretEnCours, FilmVu, Reference, BAType, BAChemin, MediaType, MediaChemin "
               "FROM "
               "%1.films")
        .arg(schema);
}

// Loans are tied to their film by title, because the import gives films new IDs and IDFilm can't
// be compared between the two databases.
QString loans(const QString& schema)
{
    return QStringLiteral("SELECT f.TitreVF, e.Emprunteur, e.DateEmprunt, e.DateRetour FROM %1.emprunteurs e JOIN "
                          "%1.films f ON f.ID = e.IDFilm")
        .arg(schema);
}

// Poster sizes by title, read from the stored bytes.
QStringList posterSizes(const QString& db)
{
    // A folder for each database, since the files are named by film ID alone and the same ID can
    // stand for different films in source and target.
    const QString folder = cvxTest::tempPath(QStringLiteral("blobs/%1/").arg(qHash(db)));
    QStringList sizes;
    for (const QString& line :
         shell(db, "SELECT f.ID, f.TitreVF, writefile('" + folder +
                       "' || f.ID, a.Affiche) FROM affiches a JOIN films f ON f.ID = a.IDFilm;")) {
        // A line reads like 7,'Ann, Bob',5120: ID, title, then the byte count that writefile
        // returns. Taking the title from field 1 to the last but one keeps commas inside it, here
        // 'Ann, Bob'.
        const QString id = line.section(u',', 0, 0);
        // The file has no extension, so the format is told from its content. Bytes that are no
        // readable picture give -1x-1, which shows up in the comparison.
        const QSize size = QImageReader(folder + id).size();
        sizes << QStringLiteral("%1 %2x%3").arg(line.section(u',', 1, -2)).arg(size.width()).arg(size.height());
    }
    // The query sets no order and the IDs differ between databases, so the lists are sorted before
    // they are compared.
    sizes.sort();
    return sizes;
}

// Both directions of the comparison, through the shell with the source attached.
void expectSameFilms(const QString& target, const QString& source, Exchange format)
{
    const QString attach = "ATTACH '" + source + "' AS s;\n";
    // Expects a query to return nothing; rows that do come back are printed in the failure with
    // the SQL that found them.
    const auto none = [&](const QString& sql) {
        EXPECT_EQ(shell(target, attach + sql).join(u'\n').toStdString(), "") << sql.toStdString();
    };
    // The first direction finds source films that were lost or altered, the second finds films in
    // the target that the source doesn't account for.
    none(sourceAsStored("s", format) + " EXCEPT " + stored("main") + ";");
    none(stored("main") + " EXCEPT " + sourceAsStored("s", format) + ";");
    none(loans("s") + " EXCEPT " + loans("main") + ";");
    none(loans("main") + " EXCEPT " + loans("s") + ";");
    // EXCEPT works on sets and drops duplicates: one film stored twice would leave both directions
    // empty. The counts catch it, as 6 against 5.
    EXPECT_EQ(shell(target, "SELECT count(*) FROM films;"), shell(source, "SELECT count(*) FROM films;"));
    EXPECT_EQ(shell(target, "SELECT count(*) FROM emprunteurs;"), shell(source, "SELECT count(*) FROM emprunteurs;"));
    // Posters are compared by title and pixel size, not byte by byte.
    EXPECT_EQ(posterSizes(target).join(u' ').toStdString(), posterSizes(source).join(u' ').toStdString());
}

// Returns the writer's own counts, so callers can set them beside what the database holds. A
// failed read is noted with EXPECT, as ASSERT needs a function returning void, and the write-out
// still runs after it.
cvxImport::WriteCounts readAndWrite(cvxImport::ImportSteps step, const QVariantHash& parameters, const QString& target,
                                    RecordingReport& report)
{
    cvxImport::Data data;
    data.EmpruntsImport.emplace();
    data.ImportParameters = parameters;
    // The reader has to finish before the writer is built on the same data. Both get equal
    // settings made from the same target file.
    cvxImport::Reader(data, report, importSettings(target)).ThreadAction(step);
    EXPECT_FALSE(data.PreProcessError) << report.messages.join(u'\n').toStdString();
    cvxImport::Writer w(data, report, importSettings(target));
    w.ImportDatabase();
    return w.Counts();
}

} // namespace

TEST(ImportWriteRoundTrip, OwnXmlWithLoansAndPosters)
{
    const QString source = seededDatabase(QStringLiteral("source.data"));
    const QString folder = cvxTest::tempPath(QStringLiteral("xml/"));
    const Outcome exported = run(options(source, folder));
    // Without the exported files the rest would fail for misleading reasons, so the test stops
    // here.
    ASSERT_FALSE(exported.echec) << exported.lines.join(u'\n').toStdString();

    const QString target = cvxDatabaseTest::newFilmDatabase(QStringLiteral("target.data"));
    RecordingReport report;
    const cvxImport::WriteCounts counts =
        readAndWrite(cvxImport::XMLSource,
                     {{cvxImport::kMoviePath, QString(folder + "Cinovaxel_Movies.XML")},
                      {cvxImport::kBorrowingPath, QString(folder + "Cinovaxel_Lent.XML")},
                      {cvxImport::kPosterPath, QString(folder + "Posters")},
                      {cvxImport::kForceFilmVu, false}},
                     target, report);
    // The seeded database has 5 films, 3 loans and 2 posters. These are the writer's counts;
    // expectSameFilms then checks the file itself.
    EXPECT_EQ(counts.films, 5);
    EXPECT_EQ(counts.loans, 3);
    EXPECT_EQ(counts.posters, 2);
    expectSameFilms(target, source, Exchange::XML);
}

TEST(ImportWriteRoundTrip, OwnCsvWindowsAnsiSemicolonDecimalComma)
{
    const QString source = seededDatabase(QStringLiteral("source.data"));
    const QString folder = cvxTest::tempPath(QStringLiteral("csv/"));
    cvxExportOptions o = options(source, folder);
    o.format = cvxExportOptions::Format::CSV;
    o.nomFichierFilms = QStringLiteral("films.csv");
    o.nomFichierEmprunts = QStringLiteral("lent.csv");
    // Separator and encoding are given twice, here and in the import parameters below, and must
    // agree.
    o.separateurCSV = QStringLiteral(";");
    o.encodageCSV = QStringLiteral("WindowsANSI");
    // The import takes its decimal separator from importSettings, not from the parameters.
    o.separateurDecimal = QStringLiteral(",");
    // Goes with kIgnore1stLine in the import: the line of labels is not a film.
    o.libellesCSV = true;
    const Outcome exported = run(o);
    ASSERT_FALSE(exported.echec) << exported.lines.join(u'\n').toStdString();

    const QString target = cvxDatabaseTest::newFilmDatabase(QStringLiteral("target.data"));
    RecordingReport report;
    const cvxImport::WriteCounts counts = readAndWrite(cvxImport::CSVSource,
                                                       {{cvxImport::kMoviePath, QString(folder + "films.csv")},
                                                        {cvxImport::kBorrowingPath, QString(folder + "lent.csv")},
                                                        {cvxImport::kPosterPath, QString(folder + "Posters")},
                                                        {cvxImport::kIgnore1stLine, true},
                                                        {cvxImport::kForceFilmVu, false},
                                                        {cvxImport::kEncoding, QStringLiteral("WindowsANSI")},
                                                        {cvxImport::kSeparator, QStringLiteral(";")}},
                                                       target, report);
    EXPECT_EQ(counts.films, 5);
    EXPECT_EQ(counts.loans, 3);
    EXPECT_EQ(counts.posters, 2);
    expectSameFilms(target, source, Exchange::CSV);
}

// The same XML import into a MariaDB profile whose tables have a prefix, read back by the server's
// own client and set beside what the sqlite3 shell reads from the source.
TEST(ImportWriteRoundTrip, OwnXmlIntoMariaDbWithPrefix)
{
    CVX_REQUIRE_MARIADB();
    using cvxTest::MariaDb;
    const QString source = seededDatabase(QStringLiteral("source.data"));
    const QString folder = cvxTest::tempPath(QStringLiteral("xml/"));
    const Outcome exported = run(options(source, folder));
    ASSERT_FALSE(exported.echec) << exported.lines.join(u'\n').toStdString();

    const QString base = cvxTest::serverFilmDatabase(QStringLiteral("importrt"), QStringLiteral("cvx_")).base;
    ASSERT_FALSE(base.isEmpty());
    // Built by hand because importSettings describes an SQLite file. Zone and rating keep the same
    // values, which the query on the source repeats.
    cvxImport::ProfileSettings s;
    s.database = cvxTest::serverProfile(base, QStringLiteral("cvx_"));
    s.zone = QStringLiteral("2");
    s.note = QStringLiteral("7");

    cvxImport::Data data;
    data.EmpruntsImport.emplace();
    data.ImportParameters = QVariantHash{{cvxImport::kMoviePath, QString(folder + "Cinovaxel_Movies.XML")},
                                         {cvxImport::kBorrowingPath, QString(folder + "Cinovaxel_Lent.XML")},
                                         {cvxImport::kPosterPath, QString(folder + "Posters")},
                                         {cvxImport::kForceFilmVu, false}};
    RecordingReport report;
    cvxImport::Reader(data, report, s).ThreadAction(cvxImport::XMLSource);
    cvxImport::Writer w(data, report, s);
    w.ImportDatabase();
    EXPECT_EQ(w.Counts().films, 5) << report.messages.join(u'\n').toStdString();
    EXPECT_EQ(w.Counts().loans, 3);
    EXPECT_EQ(w.Counts().posters, 2);

    // Gives the rows as one sorted text with fields split by a bar, the form shellSorted gives for
    // the source, so that two database engines can be compared as strings.
    const auto server = [&base](const QString& sql) {
        const MariaDb::Result r = MariaDb::sql(sql, base);
        EXPECT_TRUE(r.ok) << r.errors.toStdString();
        QStringList lines;
        for (const QStringList& row : r.rows())
            lines << row.join(u'|');
        lines.sort();
        return lines.join(u'\n').toStdString();
    };
    // List mode splits columns with a bar by itself. Sorting on both sides makes row order
    // irrelevant, as the queries have no ORDER BY.
    const auto shellSorted = [&source](const QString& sql) {
        QStringList lines = cvxTest::sqliteShell(source, QStringLiteral(".headers off\n.mode list\n") + sql)
                                .split(u'\n', Qt::SkipEmptyParts);
        lines.sort();
        return lines.join(u'\n').toStdString();
    };
    // Texts as UTF-8 bytes in hex, so that line ends inside them compare too.
    EXPECT_EQ(
        server("SELECT TitreVF, HEX(TitreVO), HEX(Synopsis), HEX(Acteurs), Annee, Duree, Note, NombreSupport, "
               "CAST(EntreePrix AS DECIMAL(12,2)), CAST(SortiePrix AS DECIMAL(12,2)), Sortie, FilmVu, Zone, "
               "PretEnCours, MediaChemin FROM cvx_films;"),
        shellSorted("SELECT TitreVF, hex(TitreVO), hex(replace(replace(Synopsis, char(12), ''), char(1), '')), "
                    "hex(replace(Acteurs, char(10), char(13))), "
                    "Annee, Duree, CASE WHEN Note BETWEEN 1 AND 10 THEN Note ELSE 7 END, NombreSupport, "
                    "printf('%.2f', EntreePrix), printf('%.2f', SortiePrix), Sortie, FilmVu, "
                    "CASE WHEN ifnull(Zone, '') = '' THEN '2' ELSE Zone END, PretEnCours, MediaChemin FROM films;"));
    EXPECT_EQ(
        server("SELECT f.TitreVF, e.Emprunteur, e.DateEmprunt, e.DateRetour FROM cvx_emprunteurs e JOIN cvx_films "
               "f ON f.ID = e.IDFilm;"),
        shellSorted("SELECT f.TitreVF, e.Emprunteur, e.DateEmprunt, e.DateRetour FROM emprunteurs e JOIN films f "
                    "ON f.ID = e.IDFilm;"));
    // The server's side yields 1 where the recorded size equals the length of the stored bytes,
    // and the source's side is a plain 1. A poster that is missing, or whose size is wrong or
    // NULL, therefore makes the texts differ.
    EXPECT_EQ(server("SELECT f.TitreVF, a.Taille = LENGTH(a.Affiche) FROM cvx_affiches a JOIN cvx_films f ON f.ID = "
                     "a.IDFilm;"),
              shellSorted("SELECT f.TitreVF, 1 FROM affiches a JOIN films f ON f.ID = a.IDFilm;"));
}

// The export and the import of the round trip above, in a process where no thread can start.
CVX_TEST_CHILD(RoundTripWithoutThreadsChild)
{
    // Proves the limit first; if threads could start, the test would pass without showing
    // anything.
    ASSERT_FALSE(cvxTest::threadCanStart()) << "a thread started: the limit does not hold";
    const QString folder = qEnvironmentVariable("CVX_NOTHREADS_FOLDER");
    const Outcome exported = run(options(qEnvironmentVariable("CVX_NOTHREADS_SOURCE"), folder));
    ASSERT_FALSE(exported.echec) << exported.lines.join(u'\n').toStdString();
    // The counts are dropped here, since the parent reads the target database itself once the
    // child has ended.
    RecordingReport report;
    (void)readAndWrite(cvxImport::XMLSource,
                       {{cvxImport::kMoviePath, QString(folder + "Cinovaxel_Movies.XML")},
                        {cvxImport::kBorrowingPath, QString(folder + "Cinovaxel_Lent.XML")},
                        {cvxImport::kPosterPath, QString(folder + "Posters")},
                        {cvxImport::kForceFilmVu, false}},
                       qEnvironmentVariable("CVX_NOTHREADS_TARGET"), report);
}

// Where no thread can start, the export still ends with every poster file written, and the import
// stores every film with its poster and loans: the parts meant for other threads run on the
// caller's.
TEST(ImportWriteRoundTrip, WithoutThreadsEveryPosterIsExportedAndImported)
{
    const QString source = seededDatabase(QStringLiteral("source.data"));
    const QString folder = cvxTest::tempPath(QStringLiteral("xml/"));
    const QString target = cvxDatabaseTest::newFilmDatabase(QStringLiteral("target.data"));
    const std::pair<const char*, QString> environment[] = {
        {"CVX_NOTHREADS_SOURCE", source}, {"CVX_NOTHREADS_FOLDER", folder}, {"CVX_NOTHREADS_TARGET", target}};
    // Set before the child is started, which reads its paths from them.
    for (const auto& [name, value] : environment)
        cvxTest::setChildVariable(name, value);
    const cvxTest::ProgramRun child = cvxTest::runChildWithoutThreads("RoundTripWithoutThreadsChild");
    ASSERT_EQ(child.exitCode, 0) << "-1: it did not end\n" << child.output.toStdString() << child.errors.toStdString();
    EXPECT_EQ(QDir(folder + "Posters").entryList({QStringLiteral("*.JPG")}, QDir::Files).size(), 2);
    // Films, posters, loans.
    EXPECT_EQ(shell(target, QStringLiteral("SELECT count(*) FROM films; SELECT count(*) FROM affiches;"
                                           " SELECT count(*) FROM emprunteurs;"))
                  .join(u' ')
                  .toStdString(),
              "5 2 3");
}

// The import of the test below, into a database on a small disk of its own.
CVX_TEST_CHILD(ImportOntoAFullDiskChild)
{
    const QString target = QDir(qEnvironmentVariable("CVX_FULLDISK_FOLDER")).filePath(QStringLiteral("target.data"));
    // The error returned converts to false when the database was created.
    ASSERT_FALSE(cvxDatabase::CreateSQLiteDatabase(target));
    RecordingReport report;
    const cvxImport::WriteCounts counts = readAndWrite(
        cvxImport::XMLSource,
        {{cvxImport::kMoviePath, qEnvironmentVariable("CVX_FULLDISK_MOVIES")}, {cvxImport::kForceFilmVu, false}},
        target, report);
    // What the import counts is what the database holds.
    EXPECT_EQ(shell(target, QStringLiteral("SELECT count(*) FROM films;")).join(u' ').toStdString(),
              std::to_string(counts.films));
    // The messages reach the parent through a file outside the small disk's folder, so the full
    // disk can't stop them from being written.
    ASSERT_TRUE(cvxTest::writeFile(qEnvironmentVariable("CVX_FULLDISK_REPORT"), report.messages.join(u'\n').toUtf8()));
}

// An import that fills the disk says that the disk is full, and nothing about a commit.
TEST(ImportWriteRoundTrip, FullDiskIsToldAsSuch)
{
    // Each synopsis is 1,000 random bytes in hex, 2,000 characters, so 2,000 films need about 4
    // MB, well over the 1 MB disk given below. The IDs run from 1 to 2000 to match the selection.
    const QString source = cvxDatabaseTest::newFilmDatabase(QStringLiteral("source.data"));
    (void)shell(source, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                       "INSERT INTO films (ID, TitreVF, Synopsis, Sortie, PretEnCours, FilmVu) "
                                       "SELECT i, 'F' || i, hex(randomblob(1000)), 'NON', 'NON', 'NON' FROM n;"));
    const QString folder = cvxTest::tempPath(QStringLiteral("xml/"));
    cvxExportOptions o = options(source, folder);
    o.emprunts = o.affiches = o.lireAffiches = false;
    // Replaces the selection that options() made with the 2,000 films inserted above.
    o.selectedID.clear();
    for (qint64 id = 1; id <= 2000; ++id)
        o.selectedID << id;
    const Outcome exported = run(o);
    ASSERT_FALSE(exported.echec) << exported.lines.join(u'\n').toStdString();
    const QString disk = cvxTest::tempPath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString report = cvxTest::tempPath(QStringLiteral("report.txt"));
    const std::pair<const char*, QString> environment[] = {{"CVX_FULLDISK_FOLDER", disk},
                                                           {"CVX_FULLDISK_MOVIES", folder + "Cinovaxel_Movies.XML"},
                                                           {"CVX_FULLDISK_REPORT", report}};
    for (const auto& [name, value] : environment)
        cvxTest::setChildVariable(name, value);
    const cvxTest::ProgramRun child = cvxTest::runChildOnSmallDisk("ImportOntoAFullDiskChild", disk, 1024 * 1024);
    ASSERT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
    const QStringList messages = QString::fromUtf8(cvxTest::readFile(report)).split(u'\n');
    // RecordingReport writes "<icon>:<text>", so the icon's number at the start of a line picks
    // out the errors.
    const QStringList errors = messages.filter(QRegularExpression(QStringLiteral("^%1:").arg(cvxImport::IconError)));
    // Must stop the test when empty, because first() below needs an element.
    ASSERT_FALSE(errors.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(errors.first().contains(QStringLiteral("database or disk is full"))) << errors.first().toStdString();
    // SQLite can roll the transaction back by itself when the disk is full; a commit tried after
    // that would complain that no transaction is active and hide the real cause.
    EXPECT_TRUE(messages.filter(QStringLiteral("no transaction")).isEmpty()) << errors.join(u'\n').toStdString();
}
