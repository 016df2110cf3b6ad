/*
 * Drives the CSV writer without the rest of an export: open, one call for each film with its loans
 * and poster, then finish or abandon. Opening, adding a film and finishing each answer with an
 * error that tests true on failure, so ASSERT_FALSE means the step worked. After a finished run
 * python's csv module reads the files back; after a failed one the message and the folder's
 * content are checked. The Writing object holds the context given to the writer, counters
 * included.
 */
#include "cvxExportEcrivainCSV.h"
#include "cvxExportTestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

using namespace cvxExportTest;

namespace {

// The rows of a CSV file as python's csv module reads them in that codec.
QJsonArray csvRows(const QString& file, const char* codec, const QString& separator)
{
    // Under -c the file, codec and separator are sys.argv 1 to 3. newline='' leaves line ends
    // untranslated, so a CR inside a quoted field arrives as written, and json.dumps escapes
    // non-ASCII text, which keeps the output readable whatever the child's locale.
    const QString script =
        QStringLiteral("import csv, io, json, sys\n"
                       "data = open(sys.argv[1], 'rb').read().decode(sys.argv[2])\n"
                       "print(json.dumps(list(csv.reader(io.StringIO(data, newline=''), delimiter=sys.argv[3]))))\n");
    int exit = -1;
    const QByteArray out = cvxTest::runProgram(
        QString::fromLatin1(kPython), {QStringLiteral("-c"), script, file, QLatin1String(codec), separator}, &exit);
    // An ASSERT here would need a void function. Output that isn't JSON parses to an empty array
    // below, which the callers' size checks catch.
    EXPECT_EQ(exit, 0) << out.toStdString();
    return QJsonDocument::fromJson(out).array();
}

} // namespace

// The writer alone, in two encodings and both separators: python's csv reads the header and each
// field back, a multi-line text with CR line ends, a list joined by ", ", the price with the
// profile's decimal separator, quotes doubled and separators inside a field kept.
TEST(ExportEcrivainCSV, LinesReadBackWithPythonsCsvInTheirEncoding)
{
    const struct
    {
        const char* encodage;
        const char* codec;
        const char* separator;
        const char* decimal;
        // In the first case the comma both separates fields and marks decimals: 12,50 has to be
        // quoted, or the row would read back with 38 fields instead of 37. In the second the €
        // sign matters, as cp1252 has it and Latin-1 doesn't.
        const char* price;
    } cases[] = {{"UTF8", "utf-8", ",", ",", "12,50"}, {"WindowsANSI", "cp1252", ";", ".", "12.50"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encodage);
        const QString folder = cvxTest::tempPath(QStringLiteral("csv%1/").arg(++n));
        cvxExportOptions o = writerOptions(folder);
        o.encodageCSV = QLatin1String(c.encodage);
        o.separateurCSV = QLatin1String(c.separator);
        o.separateurDecimal = QLatin1String(c.decimal);
        o.inclureNomFilm = true;
        Writing w(o);
        cvxExportEcrivainCSV writer(w.c);
        ASSERT_FALSE(writer.Ouvrir());
        cvxDBRecord first = film(7, QStringLiteral("Tom \"T\", Jerry; Été €"));
        first.Synopsis = QStringLiteral("one\ntwo\fthree");
        cvxDBBorrowerList loans;
        // The key comes back as the loan's ID in the first column, and the 7 as the film's ID in
        // the sixth.
        loans.setValue(QStringLiteral("3"), loan(QStringLiteral("Zoé; \"Z\""), QStringLiteral("7")));
        ASSERT_FALSE(writer.Film({first, loans, cvxAfficheEncodee{}}));
        ASSERT_FALSE(writer.Film({film(8, QStringLiteral("Plain")), cvxDBBorrowerList{}, cvxAfficheEncodee{}}));
        ASSERT_FALSE(writer.Terminer());

        const QJsonArray films = csvRows(QDir(folder).filePath(o.nomFichierFilms), c.codec, o.separateurCSV);
        ASSERT_EQ(films.size(), 3);
        const QJsonArray header = films.at(0).toArray();
        ASSERT_EQ(header.size(), 37);
        EXPECT_EQ(header.at(2).toString(), QStringLiteral("Title"));
        EXPECT_EQ(header.at(24).toString(), QStringLiteral("'In' : Price"));
        const QJsonArray row = films.at(1).toArray();
        ASSERT_EQ(row.size(), 37);
        EXPECT_EQ(row.at(0).toString(), QStringLiteral("7"));
        EXPECT_EQ(row.at(2).toString(), QStringLiteral("Tom \"T\", Jerry; Été €"));
        // The line feed becomes a CR and the form feed a space, and the text stays one cell of one
        // row.
        EXPECT_EQ(row.at(9).toString(), QStringLiteral("one\rtwo three"));
        EXPECT_EQ(row.at(10).toString(), QStringLiteral("Ann, Bob"));
        EXPECT_EQ(row.at(24).toString(), QLatin1String(c.price));
        EXPECT_EQ(films.at(2).toArray().at(2).toString(), QStringLiteral("Plain"));

        const QJsonArray lent = csvRows(QDir(folder).filePath(o.nomFichierEmprunts), c.codec, o.separateurCSV);
        ASSERT_EQ(lent.size(), 2);
        EXPECT_EQ(lent.at(0).toArray().size(), 7);
        EXPECT_EQ(lent.at(1).toArray(), (QJsonArray{"3", "2024-01-01 00:00:00", "Zoé; \"Z\"", "2024-01-01",
                                                    "0000-00-00", "7", "Tom \"T\", Jerry; Été €"}));
        // Header lines don't count: three and two rows are read back, but two films and one loan
        // are counted.
        EXPECT_EQ((std::vector<qint64>{w.c.compteurFilms, w.c.compteurEmprunts}), (std::vector<qint64>{2, 1}));
    }
}

// Any failure of a CSV file ends the run: the writer answers it with the file's name and the
// reason, and once abandoned the older file keeps its bytes and no working file stays.
TEST(ExportEcrivainCSV, AFailureIsAnsweredWithTheFilesNameAndTheOlderFileStays)
{
    {
        SCOPED_TRACE("folder missing at the start");
        const QString folder = cvxTest::tempPath(QStringLiteral("none/"));
        cvxExportOptions o = writerOptions(folder);
        o.repertoire = QDir(folder).filePath(QStringLiteral("missing"));
        Writing w(o);
        cvxExportEcrivainCSV writer(w.c);
        const cvxError erreur = writer.Ouvrir();
        EXPECT_TRUE(
            erreur.message.startsWith(QStringLiteral("Unable to save ") + o.repertoire + QLatin1String("/Films.out (")))
            << erreur.message.toStdString();
        EXPECT_FALSE(erreur.detail.isEmpty());
        writer.Abandonner();
        EXPECT_FALSE(QFileInfo::exists(o.repertoire));
    }
    {
        SCOPED_TRACE("disk full part-way");
        const QString folder = cvxTest::tempPath(QStringLiteral("full/"));
        cvxExportOptions o = writerOptions(folder);
        o.emprunts = false;
        ASSERT_TRUE(cvxTest::writeFile(QDir(folder).filePath(o.nomFichierFilms), "older"));
        Writing w(o);
        cvxExportEcrivainCSV writer(w.c);
        cvxError erreur;
        qint64 films = 0;
        {
            // The limit lives for this block only, so the abandon and the reads below run without
            // it.
            cvxTest::FileSizeLimit limit(4000);
            ASSERT_FALSE(writer.Ouvrir());
            cvxDBRecord big = film(7, QStringLiteral("T"));
            big.Synopsis = QString(300000, u'x');
            // Output may be buffered, so the error can come some films after the limit is reached;
            // the bound stops a writer that never fails. The failing call is counted too: an error
            // on the 19th film gives 19 and passes, one on the 20th gives 20 and doesn't.
            while (!erreur && films < 20) {
                erreur = writer.Film({big, cvxDBBorrowerList{}, cvxAfficheEncodee{}});
                ++films;
            }
        }
        EXPECT_LT(films, 20);
        EXPECT_TRUE(
            erreur.message.startsWith(QStringLiteral("Unable to save ") + folder + QLatin1String("Films.out (")))
            << erreur.message.toStdString();
        writer.Abandonner();
        EXPECT_EQ(cvxTest::readFile(QDir(folder).filePath(o.nomFichierFilms)), "older");
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{o.nomFichierFilms}));
    }
}
