/*
 * Round-trip tests for the import reader: each builds a profile database with SQLite, has a Python
 * script write its films and loans to files, then feeds those files to cvxImport::Reader and
 * compares the result with the database itself. Because the files come from Python's csv and XML
 * writers, the expected form does not depend on this program's own export code. Rows are ordered
 * by film ID both in the files and in the JSON dump, which lets the checks pair films by index.
 * The CSV test repeats this over encodings, separators and a header line, while the XML test makes
 * one pass.
 */
#include "cvxImportReader.h"

#include "cvxDatabase.h"
#include "cvxImportTestSupport.h"
#include "cvxTestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The columns of the films file, in its order.
const QStringList kColumns =
    QStringLiteral(
        "ID DateHeureMAJ TitreVF TitreVO Genre Pays Annee Duree Note Synopsis Acteurs Realisateurs Commentaires "
        "Support "
        "NombreSupport Edition Zone Langues SousTitres Audio Bonus EntreeType EntreeSource EntreeDate EntreePrix "
        "Sortie "
        "SortieType SortieDestinataire SortieDate SortiePrix PretEnCours FilmVu Reference BAChemin BAType MediaChemin "
        "MediaType")
        .split(u' ');

// Writes the profile's films and loans as CSV files with Python's csv module, prices in the
// profile's display form as the export shows them.
const char* kWriter = R"(
import csv, sqlite3, sys
db, films, loans, encoding, sep, header = sys.argv[1:7]
cols = sys.argv[7].split(' ')
con = sqlite3.connect(db)
def show(c, v):
    if c in ('EntreePrix', 'SortiePrix'): return ('%.2f' % float(v or 0)).replace('.', ',')
    return '' if v is None else str(v)
with open(films, 'w', encoding=encoding, newline='') as f:
    w = csv.writer(f, delimiter=sep)
    if header == '1': w.writerow(cols)
    for row in con.execute('SELECT ' + ','.join(cols) + ' FROM films ORDER BY ID'):
        w.writerow([show(c, v) for c, v in zip(cols, row)])
lcols = ['ID', 'DateHeureMAJ', 'Emprunteur', 'DateEmprunt', 'DateRetour', 'IDFilm']
with open(loans, 'w', encoding=encoding, newline='') as f:
    w = csv.writer(f, delimiter=sep)
    if header == '1': w.writerow(lcols)
    for row in con.execute('SELECT ' + ','.join(lcols) + ' FROM emprunteurs ORDER BY ID'):
        w.writerow(['' if v is None else str(v) for v in row])
)";

// Returns the rows of a query as an array of objects keyed by column name. Output that is not a
// JSON array gives an empty array, so callers check the size before indexing. The exit code is
// checked with EXPECT because gtest's ASSERT macros need a function returning void.
QJsonArray dump(const QString& db, const QString& sql)
{
    int code = -1;
    const QByteArray out = cvxTest::runProgram("sqlite3", {"-json", db, sql}, &code);
    EXPECT_EQ(code, 0);
    return QJsonDocument::fromJson(out).array();
}

QString text(const QJsonValue& v)
{
    return v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : v.toString();
}

} // namespace

// The sample rows carry what CSV handles with quoting: quotes, a comma and bare carriage returns
// inside fields. The accented letters and « » exist in all four encodings tested; a character
// missing from one of them would make the Python writer fail for that encoding.
TEST(ImportRoundTrip, ProfileExportedAsCsvReadsBack)
{
    const QString db = cvxTest::tempPath("profile.data");
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(db);
    ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
    (void)cvxTest::sqliteShell(
        db, QString::fromUtf8(
                "INSERT INTO films (ID, TitreVF, TitreVO, Genre, Annee, Synopsis, Acteurs, Realisateurs, EntreePrix, "
                "SortiePrix, BAChemin, BAType, MediaChemin, MediaType, FilmVu) VALUES "
                "(1, 'Le cinquième élément', 'The Fifth Element', 'Science-fiction', 1997, "
                "'Ligne un, \"citée\";' || char(13) || 'ligne deux', 'Bruce Willis' || char(13) || 'Milla Jovovich', "
                "'Luc Besson', 12.5, 0, 'http://x/ba', 'URL', '/films/5e.mkv', 'Fichier', 'OUI'),"
                "(2, 'Ça « tourne »', '', 'Comédie', 2001, '', '', '', 7, 3.25, '', '', '', '', 'NON');"
                "INSERT INTO emprunteurs (ID, Emprunteur, DateEmprunt, DateRetour, IDFilm) VALUES "
                "(1, 'Anne-Sophie', '2024-01-02 00:00:00', '0000-00-00 00:00:00', 1),"
                "(2, 'Zoé', '2023-05-06 00:00:00', '2023-06-01 00:00:00', 1);"));
    // Expected values are read once, since the loop below only reads from the database.
    const QJsonArray films = dump(db, "SELECT " + kColumns.join(',') + " FROM films ORDER BY ID");
    const QJsonArray loans =
        dump(db, "SELECT ID, Emprunteur, DateEmprunt, DateRetour, IDFilm FROM emprunteurs ORDER BY ID");
    // The result of the insert is discarded above, so rows that failed to go in show up here.
    ASSERT_EQ(films.size(), 2);
    ASSERT_EQ(loans.size(), 2);

    // Each pair names one encoding twice: as Python's codec and as the value given to the reader.
    const struct
    {
        const char *python, *ours;
    } encodings[] = {{"utf-8", "UTF8"}, {"cp1252", "WindowsANSI"}, {"latin-1", "ISOLatin1"}, {"mac_roman", "MacRoman"}};
    // 4 encodings, 2 separators and 2 header settings make 16 runs. A failed ASSERT leaves the
    // whole test, so later combinations are then not tried.
    for (const auto& e : encodings)
        for (const char* sep : {",", ";"})
            for (const bool header : {false, true}) {
                // Identifies the combination in failure messages, for example "UTF8 ; header".
                const std::string name = std::string(e.ours) + " " + sep + (header ? " header" : "");
                const QString filmsCsv = cvxTest::tempPath("films.csv");
                const QString loansCsv = cvxTest::tempPath("loans.csv");
                // Starts at a failing value, so the check below cannot pass unless the exit code
                // was really set.
                int rc = -1;
                (void)cvxTest::runProgram(
                    "python3",
                    {"-c", kWriter, db, filmsCsv, loansCsv, e.python, sep, header ? "1" : "0", kColumns.join(' ')},
                    &rc);
                ASSERT_EQ(rc, 0) << name;
                cvxImport::Data data;
                // The optional is given a value before the reader runs; the loans are looked up
                // through it afterwards.
                data.EmpruntsImport.emplace();
                // The header flag passed here must be the one given to the writer. If they
                // differed, the header would be taken for a film or the first film would be
                // skipped, and the count of 2 would not hold.
                data.ImportParameters = QVariantHash{{cvxImport::kMoviePath, filmsCsv},
                                                     {cvxImport::kBorrowingPath, loansCsv},
                                                     {cvxImport::kSeparator, QString::fromLatin1(sep)},
                                                     {cvxImport::kEncoding, QString::fromLatin1(e.ours)},
                                                     {cvxImport::kIgnore1stLine, header},
                                                     {cvxImport::kForceFilmVu, false}};
                RecordingReport report;
                cvxImport::ProfileSettings settings;
                // Matches the comma the writer puts in prices. With "," as the field separator
                // too, a price such as 12,50 has to be quoted in the file, so that case is covered
                // as well.
                settings.decimalSeparator = ",";
                cvxImport::Reader(data, report, settings).ThreadAction(cvxImport::CSVSource);
                // One reported message fails the run, even when the data itself is right.
                EXPECT_TRUE(report.messages.isEmpty()) << name << report.messages.join('\n').toStdString();
                ASSERT_EQ(data.FilmsImport.size(), 2) << name;
                for (int i = 0; i < 2; ++i) {
                    const QJsonObject want = films[i].toObject();
                    for (const QString& c : kColumns) {
                        QString expected = text(want.value(c));
                        // Prices are compared in the two-decimal form of the file, not as the
                        // database holds them: 12.5 becomes "12,50" and 0 becomes "0,00".
                        if (c == "EntreePrix" || c == "SortiePrix")
                            expected = QString::number(want.value(c).toDouble(), 'f', 2).replace('.', ',');
                        EXPECT_EQ(data.FilmsImport[i].value(c), expected)
                            << name << " film " << i << " " << c.toStdString();
                    }
                }
                ASSERT_TRUE(data.EmpruntsImport);
                // Loans are grouped under the film's ID as text. Both sample loans belong to film
                // 1, and they are expected in loan ID order, matching the dump.
                const auto under1 = data.EmpruntsImport->value("1");
                ASSERT_EQ(under1.size(), 2) << name;
                for (int i = 0; i < 2; ++i)
                    for (const char* c : {"Emprunteur", "DateEmprunt", "DateRetour"})
                        EXPECT_EQ(under1[i].value(c).toString(), text(loans[i].toObject().value(c))) << name << c;
                // Counts loans, not films that have loans: here 2 loans under a single key.
                EXPECT_EQ(data.BorrowingCount, 2) << name;
            }
}

// Covers markup characters in a title and carriage returns in film fields. Only the films file
// gets the reference treatment for carriage returns, so sample loans should not contain any.
TEST(ImportRoundTrip, ProfileExportedAsXmlReadsBack)
{
    const QString db = cvxTest::tempPath("profile.data");
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(db);
    ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
    (void)cvxTest::sqliteShell(
        db,
        QString::fromUtf8(
            "INSERT INTO films (ID, TitreVF, TitreVO, Synopsis, Acteurs, EntreePrix, BAChemin, BAType) VALUES "
            "(3, 'Le cinquième élément', '<Fifth> & \"Element\"', 'Un' || char(13) || 'Deux', 'A' || char(13) || 'B', "
            "12.5, 'http://x/ba', 'URL'), (4, 'Brazil', '', '', '', 0, '', '');"
            "INSERT INTO emprunteurs (ID, Emprunteur, DateEmprunt, DateRetour, IDFilm) VALUES "
            "(7, 'Zoé', '2023-05-06 00:00:00', '0000-00-00 00:00:00', 3);"));
    // The exchange files as the export lays them out, written by Python's own XML writer.
    const char* writer = R"(
import sqlite3, sys
import xml.etree.ElementTree as ET
db, films, loans = sys.argv[1:4]
cols = sys.argv[4].split(' ')
con = sqlite3.connect(db)
root = ET.Element('Cinovaxel_Films')
for row in con.execute('SELECT ' + ','.join(cols) + ' FROM films ORDER BY ID'):
    f = ET.SubElement(root, 'Film')
    for c, v in zip(cols, row):
        ET.SubElement(f, c).text = ('' if v is None else str(v)).replace('\r', '\x01')
ET.ElementTree(root).write(films, encoding='UTF-8', xml_declaration=True)
# A carriage return kept raw would be read back as a line feed: it is written as a reference.
text = open(films, encoding='utf-8').read().replace('\x01', '&#13;')
open(films, 'w', encoding='utf-8').write(text)
root = ET.Element('Cinovaxel_Emprunts')
for row in con.execute('SELECT e.ID, e.DateHeureMAJ, e.Emprunteur, e.DateEmprunt, e.DateRetour, e.IDFilm, f.TitreVF FROM emprunteurs e JOIN films f ON f.ID = e.IDFilm'):
    l = ET.SubElement(root, 'Emprunt')
    for c, v in zip(['ID', 'DateHeureMAJ', 'Emprunteur', 'DateEmprunt', 'DateRetour', 'IDFilm', 'TitreVF'], row):
        ET.SubElement(l, c).text = '' if v is None else str(v)
ET.ElementTree(root).write(loans, encoding='UTF-8', xml_declaration=True)
)";
    // Holds the same columns as kColumns, but with four pairs swapped, such as EntreePrix before
    // EntreeDate and BAType before BAChemin. Since the checks look values up by name, a reader
    // relying on the CSV order would fail.
    const QStringList exportOrder =
        QStringLiteral(
            "ID DateHeureMAJ TitreVF TitreVO Genre Pays Annee Duree Note Synopsis Acteurs Realisateurs Commentaires "
            "Support NombreSupport Edition Zone Langues SousTitres Audio Bonus EntreeType EntreeSource EntreePrix "
            "EntreeDate Sortie SortieType SortieDestinataire SortiePrix SortieDate PretEnCours FilmVu Reference BAType "
            "BAChemin MediaType MediaChemin")
            .split(u' ');
    const QString filmsXml = cvxTest::tempPath("films.xml");
    const QString loansXml = cvxTest::tempPath("loans.xml");
    int rc = -1;
    (void)cvxTest::runProgram("python3", {"-c", writer, db, filmsXml, loansXml, exportOrder.join(' ')}, &rc);
    ASSERT_EQ(rc, 0);

    cvxImport::Data data;
    data.EmpruntsImport.emplace();
    // No separator, encoding or header setting is given; the XML declaration in the file states
    // its encoding.
    data.ImportParameters = QVariantHash{
        {cvxImport::kMoviePath, filmsXml}, {cvxImport::kBorrowingPath, loansXml}, {cvxImport::kForceFilmVu, false}};
    RecordingReport report;
    cvxImport::Reader(data, report).ThreadAction(cvxImport::XMLSource);
    EXPECT_TRUE(report.messages.isEmpty()) << report.messages.join('\n').toStdString();
    const QJsonArray films = dump(db, "SELECT " + kColumns.join(',') + " FROM films ORDER BY ID");
    ASSERT_EQ(data.FilmsImport.size(), films.size());
    for (int i = 0; i < films.size(); ++i) {
        const QJsonObject want = films[i].toObject();
        for (const QString& c : kColumns) {
            const QString expected = text(want.value(c));
            const auto& film = data.FilmsImport[i];
            // An empty element gives no key.
            EXPECT_EQ(film.contains(c), !expected.isEmpty()) << i << " " << c.toStdString();
            // Compared as numbers because the spelling can differ: a real zero is "0.0" from
            // Python's str but "0" from text(). A null column also passes, as both sides convert
            // to 0.
            if (c == "EntreePrix" || c == "SortiePrix" || c == "Note")
                EXPECT_DOUBLE_EQ(film.value(c).toDouble(), want.value(c).toDouble()) << i << " " << c.toStdString();
            else
                EXPECT_EQ(film.value(c).toStdString(), expected.toStdString()) << i << " " << c.toStdString();
        }
    }
    // The key is the film's ID, 3, not the loan's own ID, 7.
    const auto loans = data.EmpruntsImport->value("3");
    ASSERT_EQ(loans.size(), 1);
    EXPECT_EQ(loans[0].value("Emprunteur").toString(), QString::fromUtf8("Zoé"));
    // The title is not a column of the loans table; the writer joins it in from films, and the
    // reader is expected to keep it with the loan.
    EXPECT_EQ(loans[0].value("TitreVF").toString(), QString::fromUtf8("Le cinquième élément"));
    EXPECT_EQ(data.BorrowingCount, 1);
}
