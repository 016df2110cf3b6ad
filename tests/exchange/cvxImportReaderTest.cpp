#include "cvxImportReader.h"
#include "cvxTestProcess.h"

#include "cvxChildProcess.h"
#include "cvxDatabase.h"
#include "cvxImportTestSupport.h"
#include "cvxPictureFaults.h"
#include "cvxProcessRun.h"
#include "cvxTestEnvironment.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using cvxImport::Data;
using cvxImport::Reader;

namespace {

Data run(cvxImport::ImportSteps step, const QVariantHash& parameters, RecordingReport& report)
{
    Data data;
    data.ImportParameters = parameters;
    data.EmpruntsImport.emplace();
    Reader(data, report).ThreadAction(step);
    return data;
}

QStringList titles(const Data& data)
{
    QStringList t;
    for (const auto& f : data.FilmsImport)
        t << f.value("TitreVF");
    return t;
}

QImage picture(QColor colour, int w = 90, int h = 120)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(TitleListReader, LinesAndEncodings)
{
    const QString path = cvxTest::tempPath("titles.txt");
    const struct
    {
        QByteArray bytes;
        const char* encoding;
        QStringList want;
    } cases[] = {
        {"Alien\r\n\r\nBrazil\r\n", "WindowsANSI", {"Alien", "Brazil"}},
        {"Alien, 1979\n\"Alien, le 8e passager\"\n   \nAlien\n",
         "UTF8",
         {"Alien", "Alien, le 8e passager", "   ", "Alien"}},
        {"Br\xe9sil\n", "WindowsANSI", {QString::fromUtf8("Brésil")}},
        {"Br\xe9sil\n", "ISOLatin1", {QString::fromUtf8("Brésil")}},
        {"Br\xe9sil\n", "MacRoman", {QString::fromUtf8("BrÈsil")}},
        {"\xc3\xa9t\xc3\xa9\n", "UTF8", {QString::fromUtf8("été")}},
        // Valid UTF-8 with letters beyond ASCII is UTF-8 whatever the menu shows; one byte that
        // UTF-8 can't hold leaves the whole file to the menu's encoding.
        {"\xc3\xa9\n", "WindowsANSI", {QString::fromUtf8("é")}},
        {"\xc3\xa9\n\xe9\n", "WindowsANSI", {QString::fromUtf8("Ã©"), QString::fromUtf8("é")}},
        {"\xef\xbb\xbf"
         "A\n",
         "UTF8",
         {"A"}},
        // A spreadsheet's UTF-8 file: the mark says UTF-8 whatever the menu shows.
        {"\xef\xbb\xbf\"Am\xc3\xa9lie\"\r\nBr\xc3\xa9sil\r\n",
         "WindowsANSI",
         {QString::fromUtf8("Amélie"), QString::fromUtf8("Brésil")}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(cvxTest::writeFile(path, c.bytes));
        RecordingReport report;
        const Data data =
            run(cvxImport::TitleListSource,
                {{cvxImport::kFilePath, path}, {cvxImport::kEncoding, QString::fromLatin1(c.encoding)}}, report);
        EXPECT_EQ(titles(data), c.want) << c.bytes.toHex().constData();
        EXPECT_FALSE(data.PreProcessError);
    }
}

TEST(TitleListReader, StopAfterTenLinesKeepsThem)
{
    const QString path = cvxTest::tempPath("titles.txt");
    QByteArray bytes;
    for (int i = 1; i <= 100; ++i)
        bytes += "Film " + QByteArray::number(i) + "\n";
    ASSERT_TRUE(cvxTest::writeFile(path, bytes));
    RecordingReport report;
    report.cancel = [&report] {
        return report.progress.size() >= 10;
    };
    const Data data =
        run(cvxImport::TitleListSource, {{cvxImport::kFilePath, path}, {cvxImport::kEncoding, "UTF8"}}, report);
    EXPECT_EQ(data.FilmsImport.size(), 10);
    EXPECT_TRUE(data.PreProcessError);
    EXPECT_EQ(report.messages, QStringList({"2:Process cancelled by user"}));
}

TEST(AMCReader, ColumnsConversionsAndPictures)
{
    const QString folder = cvxTest::tempPath("amc/");
    ASSERT_TRUE(picture(Qt::red).save(folder + "alien.jpg"));
    ASSERT_TRUE(QDir().mkpath(folder + "sub"));
    ASSERT_TRUE(picture(Qt::blue).save(folder + "sub/brazil.png"));
    ASSERT_TRUE(picture(Qt::green).save(cvxTest::tempPath("outside.png")));
    // Written by Python's csv module in Windows-1252, as the catalogue exports it.
    const QString csv = folder + "export.csv";
    const QString script = R"(
import csv, sys
rows = [
 ['Number','OriginalTitle','TranslatedTitle','Date','UserRating','Director','Country','Category','Actors','URL','Description','Comments','Picture','MediaLabel','Actors'],
 ['12','Alien','Alien, le 8e passager','05/03/2006','7.5','Ridley Scott, James Cameron','USA, UK','SF, Horreur','Sigourney Weaver, Ian Holm','http://x/a','Un.\\nDeux.','Bonus\\nplus','alien.jpg','L1','ignored'],
 ['13','Brazil','','31/02/2006','8.0','Terry Gilliam','UK','Comédie','A,B','','','','sub\\brazil.png','L2',''],
 ['14','','','','7,5','','','','','','','','..\\outside.png','L3',''],
 ['15','Missing','','','','','','','','','','','nothere.jpg','',''],
]
with open(sys.argv[1], 'w', encoding='cp1252', newline='') as f:
    w = csv.writer(f, delimiter=';')
    for r in rows: w.writerow(r)
)";
    int code = -1;
    (void)cvxTest::runProgram("python3", {"-c", script, csv}, &code);
    ASSERT_EQ(code, 0);

    const QVariantHash parameters = {{cvxImport::kFilePath, QDir::toNativeSeparators(csv)},
                                     {cvxImport::kSeparator, ";"},
                                     {cvxImport::kDateFormat, "JJ/MM/AAAA"},
                                     {cvxImport::kReference, "Number"},
                                     {cvxImport::kWebAddress, "Trailer"}};
    RecordingReport report;
    Data data = run(cvxImport::AMCSource, parameters, report);
    ASSERT_EQ(data.FilmsImport.size(), 4);
    EXPECT_EQ(data.parameter(cvxImport::kPosterPath).toString(), "<AMC>");
    const auto& alien = data.FilmsImport[0];
    const QList<std::pair<const char*, QString>> want = {
        {"Reference", "12"},
        {"TitreVO", ""}, // the second column is not "Number": ignored
        {"TitreVF", QString::fromUtf8("Alien, le 8e passager")},
        {"EntreeDate", "2006-03-05 00:00:00"},
        {"Note", "7.5"},
        {"Realisateurs", "Ridley Scott\rJames Cameron"},
        {"Pays", "USA / UK"},
        {"Genre", "SF / Horreur"},
        {"Acteurs", "Sigourney Weaver\rIan Holm"},
        {"BAChemin", "http://x/a"},
        {"BAType", "URL"},
        {"Synopsis", "Un.\rDeux."},
        {"Bonus", "Bonus\rplus"},
        {"FilmVu", "OUI"},
    };
    for (const auto& [key, value] : want)
        EXPECT_EQ(alien.value(key), value) << key;
    EXPECT_FALSE(alien.contains("TitreVO"));
    EXPECT_FALSE(alien.contains("MediaChemin"));
    EXPECT_FALSE(alien.Affiche.isNull());
    EXPECT_LE(std::max(alien.Affiche.width(), alien.Affiche.height()), 45);
    EXPECT_EQ(alien.AMCCoverPath, QDir::toNativeSeparators(QFileInfo(folder + "alien.jpg").canonicalFilePath()));

    const auto& brazil = data.FilmsImport[1];
    EXPECT_EQ(brazil.value("TitreVF"), "Sans titre");
    EXPECT_EQ(brazil.value("EntreeDate"), "0000-00-00");
    EXPECT_EQ(brazil.value("Note"), "8");
    EXPECT_EQ(brazil.value("Genre"), QString::fromUtf8("Comédie"));
    EXPECT_EQ(brazil.value("Acteurs"), "A,B");
    EXPECT_FALSE(brazil.contains("BAChemin"));
    EXPECT_FALSE(brazil.Affiche.isNull()) << "a picture in a sub-folder, named with \\";
    // A name leading out of the CSV file's folder, and a missing file, give no poster.
    EXPECT_TRUE(data.FilmsImport[2].Affiche.isNull());
    EXPECT_TRUE(data.FilmsImport[2].AMCCoverPath.isEmpty());
    EXPECT_EQ(data.FilmsImport[2].value("Note"), "7");
    EXPECT_TRUE(data.FilmsImport[3].Affiche.isNull());

    // The other options.
    RecordingReport r2;
    QVariantHash other = parameters;
    other[cvxImport::kReference] = "Label";
    other[cvxImport::kWebAddress] = "Media";
    data = run(cvxImport::AMCSource, other, r2);
    EXPECT_EQ(data.FilmsImport[0].value("Reference"), "L1");
    EXPECT_EQ(data.FilmsImport[0].value("MediaChemin"), "http://x/a");
    EXPECT_EQ(data.FilmsImport[0].value("MediaType"), "URL");
    other[cvxImport::kWebAddress] = "None";
    data = run(cvxImport::AMCSource, other, r2);
    EXPECT_FALSE(data.FilmsImport[0].contains("MediaChemin") || data.FilmsImport[0].contains("BAChemin"));
}

// The catalogue's CSV as other programs write it: UTF-8 without a mark is read as UTF-8 (Cyrillic
// included), with a mark too; real Windows-1252 bytes, a file that is UTF-8 only in part, and plain
// ASCII as Windows-1252.
TEST(AMCReader, EncodingFromTheBytesOfTheWholeFile)
{
    const QString csv = cvxTest::tempPath("amc-encodings.csv");
    const QString script = R"(
import sys
head = 'Number;Skipped;TranslatedTitle;Director\r\n'
first = '1;x;' + sys.argv[3] + ';' + sys.argv[4] + '\r\n'
with open(sys.argv[1], 'wb') as f:
    f.write((head + first).encode(sys.argv[2]))
    if len(sys.argv) > 5:
        f.write(('2;x;' + sys.argv[5] + ';\r\n').encode('cp1252'))
)";
    const struct
    {
        const char* name;
        QStringList arguments; // encoding, title, director, then a last line in cp1252 when given
        QStringList titles;
        QString director;
    } cases[] = {
        {"utf-8, French and Cyrillic", {"utf-8", "Сталкер", "Gérard Oury"}, {"Сталкер"}, "Gérard Oury"},
        {"utf-8 with a mark", {"utf-8-sig", "Сталкер", "Gérard Oury"}, {"Сталкер"}, "Gérard Oury"},
        {"windows-1252", {"cp1252", "Été", "Gérard Oury"}, {"Été"}, "Gérard Oury"},
        {"utf-8 then one windows-1252 line",
         {"utf-8", "Été", "Gérard Oury", "Noël"},
         {"Ã‰tÃ©", "Noël"},
         "GÃ©rard Oury"},
        {"ascii", {"ascii", "Alien", "Ridley Scott"}, {"Alien"}, "Ridley Scott"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int code = -1;
        (void)cvxTest::runProgram("python3", QStringList{"-c", script, csv} + c.arguments, &code);
        ASSERT_EQ(code, 0);
        RecordingReport report;
        const Data data = run(cvxImport::AMCSource,
                              {{cvxImport::kFilePath, csv},
                               {cvxImport::kSeparator, ";"},
                               {cvxImport::kDateFormat, "JJ/MM/AAAA"},
                               {cvxImport::kReference, "Number"},
                               {cvxImport::kWebAddress, "Trailer"}},
                              report);
        EXPECT_EQ(titles(data), c.titles);
        ASSERT_FALSE(data.FilmsImport.isEmpty());
        EXPECT_EQ(data.FilmsImport[0].value("Realisateurs"), c.director);
    }
}

TEST(AMCReader, SecondColumnNumberAndTitleFallbacks)
{
    const QString csv = cvxTest::tempPath("amc.csv");
    const QVariantHash parameters = {{cvxImport::kFilePath, csv},
                                     {cvxImport::kSeparator, ";"},
                                     {cvxImport::kDateFormat, "JJ/MM/AAAA"},
                                     {cvxImport::kReference, "Number"},
                                     {cvxImport::kWebAddress, "Trailer"}};
    const struct
    {
        QByteArray bytes;
        QString reference, title;
    } cases[] = {
        {"OriginalTitle;Number\nAlien;12\n", "12", "Alien"},
        {"Year;OriginalTitle\n1979;Alien\n", "", "Sans titre"},
        {"OriginalTitle;TranslatedTitle\n;\n", "", ""},
        {"Number;Number;TranslatedTitle\n1;2;\n", "1", "Sans titre"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(cvxTest::writeFile(csv, c.bytes));
        RecordingReport report;
        const Data data = run(cvxImport::AMCSource, parameters, report);
        ASSERT_EQ(data.FilmsImport.size(), 1) << c.bytes.constData();
        EXPECT_EQ(data.FilmsImport[0].value("Reference"), c.reference) << c.bytes.constData();
        EXPECT_EQ(data.FilmsImport[0].value("TitreVF"), c.title) << c.bytes.constData();
    }
    ASSERT_TRUE(cvxTest::writeFile(csv, "Number;TranslatedTitle\n"));
    RecordingReport report;
    EXPECT_TRUE(run(cvxImport::AMCSource, parameters, report).FilmsImport.isEmpty());
}

TEST(PosterFolder, JPEGFirstAnyCaseNoPadding)
{
    const QString folder = cvxTest::tempPath("posters/");
    ASSERT_TRUE(picture(Qt::red).save(folder + "Cinovaxel_00007.JPG", "JPG"));
    ASSERT_TRUE(picture(Qt::blue).save(folder + "Cinovaxel_00007.PNG", "PNG"));
    ASSERT_TRUE(picture(Qt::blue).save(folder + "Cinovaxel_00008.png", "PNG"));
    ASSERT_TRUE(picture(Qt::green).save(folder + "Cinovaxel_123456.jpg", "JPG"));
    ASSERT_TRUE(cvxTest::writeFile(folder + "Cinovaxel_00009.JPG", "not a picture"));
    ASSERT_TRUE(picture(Qt::blue).save(folder + "Cinovaxel_00009.PNG", "PNG"));
    const cvxImport::PosterFolder posters(folder);
    const auto colour = [&](qint64 id) {
        const QImage p = posters.Read(id);
        return p.isNull() ? QColor() : p.pixelColor(40, 40);
    };
    EXPECT_GT(colour(7).red(), 200);
    EXPECT_EQ(colour(8), QColor(Qt::blue));
    EXPECT_GT(colour(123456).green(), 200);
    EXPECT_EQ(colour(9), QColor(Qt::blue));
    EXPECT_FALSE(colour(10).isValid());
    EXPECT_TRUE(cvxImport::ReadPosterID(cvxTest::tempPath("none"), 7).isNull());
}

// The IDs a folder holds posters for, from the names a lookup by ID tries and no others.
TEST(PosterFolder, IDsOfTheNamesLookedUp)
{
    const QString folder = cvxTest::tempPath("ids/");
    for (const char* name :
         {"Cinovaxel_00012.JPG", "Cinovaxel_00012.png", "Cinovaxel_123456.jpg", "Cinovaxel_00000.PNG",
          "Cinovaxel_007.jpg", "Cinovaxel_000013.jpg", "cinovaxel_00014.jpg", "Cinovaxel_00015.gif",
          "Cinovaxel_-0016.jpg", "Cinovaxel_+0017.jpg", "Cinovaxel_00018.jpg.bak", "Cinovaxel_0001x.jpg"})
        ASSERT_TRUE(cvxTest::writeFile(folder + QLatin1String(name), "x"));
    EXPECT_EQ(cvxImport::PosterFolder(folder).IDs(), QList<qint64>({0, 12, 123456}));
    EXPECT_TRUE(cvxImport::PosterFolder(cvxTest::tempPath("no-such-folder")).IDs().isEmpty());
}

TEST(XMLReader, HostileFilesGiveAMessageAndStop)
{
    const QString films = cvxTest::tempPath("films.xml");
    const struct
    {
        const char* name;
        QByteArray bytes;
        QStringList messages;
    } cases[] = {
        {"not XML",
         "Title,Year\nAlien,1979\n",
         {"0:The file 'films.xml' does not seem to be a Cinovaxel file", "2:The file movies is incorrect"}},
        {"truncated",
         "<Cinovaxel_Films><Film><ID>1</ID><TitreVF>Ali",
         {"0:The file 'films.xml' does not seem to be a Cinovaxel file", "2:The file movies is incorrect"}},
        {"not UTF-8",
         "<?xml version=\"1.0\"?><Cinovaxel_Films><Film><TitreVF>Br\xe9sil</TitreVF></Film></Cinovaxel_Films>",
         {"0:The file 'films.xml' does not seem to be a Cinovaxel file", "2:The file movies is incorrect"}},
        {"empty root",
         "<Cinovaxel_Films>\n  \n</Cinovaxel_Films>",
         {"0:Make sure you have selected a valid Cinovaxel file.", "0:No movie to import!"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(cvxTest::writeFile(films, c.bytes));
        RecordingReport report;
        const Data data =
            run(cvxImport::XMLSource,
                {{cvxImport::kMoviePath, films}, {cvxImport::kBorrowingPath, films}, {cvxImport::kForceFilmVu, false}},
                report);
        EXPECT_TRUE(data.PreProcessError) << c.name;
        EXPECT_TRUE(data.FilmsImport.isEmpty()) << c.name;
        EXPECT_EQ(report.messages, c.messages) << c.name;
    }
    // A folder in place of the file.
    RecordingReport report;
    const Data data = run(cvxImport::XMLSource, {{cvxImport::kMoviePath, cvxTest::tempPath("dir/")}}, report);
    EXPECT_TRUE(data.PreProcessError);
    EXPECT_EQ(report.messages.size(), 2);
}

TEST(XMLReader, FilmsLoansPostersProgressAndCancel)
{
    const QString films = cvxTest::tempPath("films.xml");
    const QString loans = cvxTest::tempPath("loans.xml");
    const QString posters = cvxTest::tempPath("posters/");
    ASSERT_TRUE(picture(Qt::red).save(posters + "Cinovaxel_00012.JPG", "JPG"));
    ASSERT_TRUE(cvxTest::writeFile(films, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cinovaxel_Films>\n"
                                          "  <!-- made by hand -->\n"
                                          "  <Film><ID>12</ID><TitreVF>Br\xc3\xa9sil</TitreVF><Synopsis/>"
                                          "<FilmVu>NON</FilmVu><Extra>kept</Extra></Film>\n"
                                          "  <Other/>\n"
                                          "  <Film><ID>13</ID><TitreVF>Alien</TitreVF></Film>\n"
                                          "</Cinovaxel_Films>\n"));
    ASSERT_TRUE(cvxTest::writeFile(loans,
                                   "<Cinovaxel_Emprunts>"
                                   "<Emprunt><ID>1</ID><Emprunteur>Ann</Emprunteur><DateEmprunt>2024-01-01"
                                   "</DateEmprunt><DateRetour>0000-00-00</DateRetour><IDFilm>12</IDFilm>"
                                   "<TitreVF>x</TitreVF></Emprunt>"
                                   "<Emprunt><ID>2</ID><Emprunteur>Bob</Emprunteur><DateEmprunt>2024-02-01"
                                   "</DateEmprunt><DateRetour>2024-03-01</DateRetour><IDFilm>12</IDFilm></Emprunt>"
                                   "<Emprunt><ID>3</ID><Emprunteur>Cy</Emprunteur><DateEmprunt>2024-02-01"
                                   "</DateEmprunt><IDFilm>13</IDFilm></Emprunt>"
                                   "<Emprunt><ID>4</ID><Emprunteur>Di</Emprunteur><DateEmprunt>2024-02-01"
                                   "</DateEmprunt><DateRetour>2024-03-01</DateRetour><IDFilm>99</IDFilm></Emprunt>"
                                   "</Cinovaxel_Emprunts>"));
    const QVariantHash parameters = {{cvxImport::kMoviePath, films},
                                     {cvxImport::kBorrowingPath, loans},
                                     {cvxImport::kPosterPath, posters},
                                     {cvxImport::kForceFilmVu, true}};
    RecordingReport report;
    const Data data = run(cvxImport::XMLSource, parameters, report);
    EXPECT_FALSE(data.PreProcessError);
    ASSERT_EQ(data.FilmsImport.size(), 2);
    const auto& f = data.FilmsImport[0];
    EXPECT_EQ(f.value("TitreVF"), QString::fromUtf8("Brésil"));
    EXPECT_FALSE(f.contains("Synopsis"));
    EXPECT_EQ(f.value("Extra"), "kept");
    EXPECT_EQ(f.value("FilmVu"), "OUI");
    EXPECT_FALSE(f.Affiche.isNull());
    EXPECT_TRUE(data.FilmsImport[1].Affiche.isNull());
    EXPECT_EQ(data.MovieCount, 2);
    EXPECT_EQ(data.PosterCount, 1);
    EXPECT_EQ(data.BorrowingCount, 3);
    ASSERT_TRUE(data.EmpruntsImport);
    const auto under12 = data.EmpruntsImport->value("12");
    ASSERT_EQ(under12.size(), 2);
    EXPECT_EQ(under12[0].value("Emprunteur").toString(), "Ann");
    EXPECT_EQ(under12[0].value("TitreVF").toString(), "x");
    EXPECT_EQ(under12[1].value("Emprunteur").toString(), "Bob");
    EXPECT_FALSE(data.EmpruntsImport->contains("13")) << "a loan without DateRetour is dropped";
    EXPECT_EQ(data.EmpruntsImport->value("99").size(), 1);
    // The comment counts as a child: the first film is 2 of 4.
    EXPECT_EQ(report.progress.value(0), "2/4 Reading movies - 2/4");
    EXPECT_EQ(report.progress.value(1), "4/4 Reading movies - 4/4");

    RecordingReport cancelled;
    cancelled.cancel = [&cancelled] {
        return !cancelled.progress.isEmpty();
    };
    const Data stopped = run(cvxImport::XMLSource, parameters, cancelled);
    EXPECT_TRUE(stopped.PreProcessError);
    EXPECT_EQ(stopped.FilmsImport.size(), 1);
    EXPECT_EQ(cancelled.messages, QStringList({"2:Process cancelled by user"}));

    // A bad loans file: two messages, the films are read all the same.
    ASSERT_TRUE(cvxTest::writeFile(loans, "garbage"));
    RecordingReport badLoans;
    const Data withoutLoans = run(cvxImport::XMLSource, parameters, badLoans);
    EXPECT_FALSE(withoutLoans.PreProcessError);
    EXPECT_EQ(withoutLoans.FilmsImport.size(), 2);
    EXPECT_EQ(badLoans.messages, QStringList({"0:The file 'loans.xml' does not seem to be a Cinovaxel file",
                                              "2:The file lent is incorrect"}));
}

TEST(CSVReader, HostileFilesGiveAMessage)
{
    const QString films = cvxTest::tempPath("films.csv");
    // A file that can't be read fails the read; it does not show "0 movie(s) read".
    RecordingReport missing;
    Data data = run(cvxImport::CSVSource,
                    {{cvxImport::kMoviePath, cvxTest::tempPath("gone.csv")},
                     {cvxImport::kSeparator, ","},
                     {cvxImport::kEncoding, "UTF8"},
                     {cvxImport::kIgnore1stLine, false}},
                    missing);
    EXPECT_TRUE(data.PreProcessError);
    ASSERT_EQ(missing.messages.size(), 1);
    EXPECT_TRUE(missing.messages[0].startsWith("2:Erreur à l'ouverture du fichier."))
        << missing.messages[0].toStdString();

    // A stray quote and a 10 MB field left open: warnings naming the line, the good lines kept.
    ASSERT_TRUE(cvxTest::writeFile(films, "1,x,Al\"ien\n2,x,Brazil\n3,x,\"" + QByteArray(10 << 20, 'z')));
    RecordingReport bad;
    data = run(cvxImport::CSVSource,
               {{cvxImport::kMoviePath, films},
                {cvxImport::kSeparator, ","},
                {cvxImport::kEncoding, "UTF8"},
                {cvxImport::kIgnore1stLine, false}},
               bad);
    EXPECT_FALSE(data.PreProcessError);
    EXPECT_EQ(titles(data), QStringList({"", "Brazil"}));
    EXPECT_EQ(bad.messages,
              QStringList({"0:An error occured reading field 3 of line 1", "0:Unterminated quote on line 3 field 3"}));
}

TEST(CSVReader, PricesWithEitherDecimalMarkAndForcedSeen)
{
    const QString films = cvxTest::tempPath("prices.csv");
    // Price fields 24 and 29, as written in display form by the export, or in storage form.
    const auto line = [](const char* in, const char* out) -> QByteArray {
        QByteArrayList f(37, QByteArray());
        f[0] = "1";
        f[10] = "Ann, Bob";
        f[11] = "Cy,Di";
        f[24] = in;
        f[29] = out;
        f[31] = "NON";
        return f.join(';') + "\n";
    };
    ASSERT_TRUE(cvxTest::writeFile(films, line("\"12,50\"", "7") + line("12.5", "3,256") + line("", "abc")));
    const struct
    {
        const char* separator;
        QStringList prices;
    } cases[] = {
        {",", {"12,50", "7,00", "12,50", "3,26", "0,00", "0,00"}},
        {".", {"12.50", "7.00", "12.50", "3.26", "0.00", "0.00"}},
    };
    for (const auto& c : cases) {
        Data data;
        data.ImportParameters = QVariantHash{{cvxImport::kMoviePath, films},
                                             {cvxImport::kSeparator, ";"},
                                             {cvxImport::kEncoding, "UTF8"},
                                             {cvxImport::kIgnore1stLine, false},
                                             {cvxImport::kForceFilmVu, true}};
        RecordingReport report;
        cvxImport::ProfileSettings settings;
        settings.decimalSeparator = QString::fromLatin1(c.separator);
        Reader(data, report, settings).ThreadAction(cvxImport::CSVSource);
        ASSERT_EQ(data.FilmsImport.size(), 3);
        QStringList prices;
        for (const auto& f : data.FilmsImport)
            prices << f.value("EntreePrix") << f.value("SortiePrix");
        EXPECT_EQ(prices, c.prices) << c.separator;
        EXPECT_EQ(data.FilmsImport[0].value("Acteurs"), "Ann\rBob");
        EXPECT_EQ(data.FilmsImport[0].value("Realisateurs"), "Cy,Di");
        EXPECT_EQ(data.FilmsImport[0].value("FilmVu"), "OUI");
    }
}

// A spreadsheet saves UTF-8 with a byte-order mark before the header's first quote: the columns keep
// their places and the text reads as UTF-8 whatever encoding was chosen.
TEST(CSVReader, ByteOrderMarkKeepsTheColumnsAndMeansUTF8)
{
    const QString films = cvxTest::tempPath("bom.csv");
    QByteArrayList f(37, QByteArray("\"\""));
    f[0] = "\"12\"";
    f[2] = "\"Le Fabuleux Destin d'Am\xc3\xa9lie Poulain\"";
    f[3] = "\"Am\xc3\xa9lie\"";
    f[4] = "\"Com\xc3\xa9"
           "die\"";
    f[7] = "\"122\"";
    f[8] = "\"8.3\"";
    QByteArrayList header(37, QByteArray("\"x\""));
    header[0] = "\"ID\"";
    ASSERT_TRUE(cvxTest::writeFile(films, "\xef\xbb\xbf" + header.join(',') + "\r\n" + f.join(',') + "\r\n"));
    for (const char* encoding : {"WindowsANSI", "UTF8", "MacRoman"}) {
        RecordingReport report;
        const Data data = run(cvxImport::CSVSource,
                              {{cvxImport::kMoviePath, films},
                               {cvxImport::kSeparator, ","},
                               {cvxImport::kEncoding, encoding},
                               {cvxImport::kIgnore1stLine, true}},
                              report);
        ASSERT_EQ(data.FilmsImport.size(), 1) << encoding;
        const auto& film = data.FilmsImport[0];
        EXPECT_EQ(film.value("ID"), "12") << encoding;
        EXPECT_EQ(film.value("TitreVF"), QString::fromUtf8("Le Fabuleux Destin d'Amélie Poulain")) << encoding;
        EXPECT_EQ(film.value("TitreVO"), QString::fromUtf8("Amélie")) << encoding;
        EXPECT_EQ(film.value("Genre"), QString::fromUtf8("Comédie")) << encoding;
        EXPECT_EQ(film.value("Duree"), "122") << encoding;
        EXPECT_TRUE(report.messages.filter("error").isEmpty()) << report.messages.join('\n').toStdString();
    }
}

// Each field takes the value of its first node as a document of the file holds it: blank text is
// no node, a comment or a CDATA section is, an element gives an empty value.
TEST(XMLReader, FieldsAsTheDocumentHoldsThem)
{
    const QString films = cvxTest::tempPath("fields.xml");
    const auto shown = [](const cvxImport::Film& f) {
        QStringList parts;
        for (const char* key : {"ID", "TitreVF", "Genre", "Wrap"})
            if (f.contains(QLatin1String(key)))
                parts << QLatin1String(key) + u'=' + f.value(QLatin1String(key));
        return parts.join(u';');
    };
    const struct
    {
        QByteArray bytes;
        QStringList films;
        const char* lastProgress;
    } cases[] = {
        {"<R><Film><TitreVF><!--c--><x/>t</TitreVF></Film></R>", {"TitreVF=c"}, "1/1"},
        {"<R><Film><TitreVF>  <![CDATA[ cd ]]></TitreVF></Film></R>", {"TitreVF= cd "}, "1/1"},
        {"<R><Film><TitreVF><![CDATA[  ]]></TitreVF></Film></R>", {"TitreVF=  "}, "1/1"},
        {"<R><Film><TitreVF><b>x</b>tail</TitreVF></Film></R>", {"TitreVF="}, "1/1"},
        {"<R><Film><TitreVF>   </TitreVF><Genre/></Film></R>", {""}, "1/1"},
        {"<R><Film><TitreVF>\xc2\xa0</TitreVF></Film></R>", {""}, "1/1"},
        {"<R><Film><TitreVF> a &amp; b &#233;</TitreVF></Film></R>", {QString::fromUtf8("TitreVF= a & b é")}, "1/1"},
        {"<R><Film><TitreVF><?pi data?></TitreVF></Film></R>", {"TitreVF=data"}, "1/1"},
        {"<R><Film><TitreVF>a<!--c-->b</TitreVF></Film></R>", {"TitreVF=a"}, "1/1"},
        {"<R><Film>x<ID>1</ID></Film></R>", {"ID=1"}, "1/1"},
        // A processing instruction named Film is a film without fields; a prefixed name is not one.
        {"<R><?Film x?><Film><ID>1</ID><ID>2</ID></Film><x:Film xmlns:x=\"u\"><ID>3</ID></x:Film></R>",
         {"", "ID=2"},
         "2/3"},
        {"<R><Film a=\"1\"><Wrap><Film><ID>9</ID></Film></Wrap><ID>4</ID></Film></R>", {"ID=4;Wrap="}, "1/1"},
        {"<!DOCTYPE R [<!ENTITY e \"ent\">]><R><Film><TitreVF>&e;x</TitreVF><Genre>x&e;</Genre></Film></R>",
         {"TitreVF=entx;Genre=xent"},
         "1/1"},
        {"<R>text<Film><ID>1</ID></Film></R>", {"ID=1"}, "2/2"},
        {"<R><Film><TitreVF>x</TitreVF></Film></R><!--after-->", {"TitreVF=x"}, "1/1"},
        // Read as UTF-8 whatever the declaration names, a byte order mark or not.
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R><Film><TitreVF>Br\xc3\xa9sil</TitreVF></Film></R>",
         {QString::fromUtf8("TitreVF=Brésil")},
         "1/1"},
        {"\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"utf-8\"?><R><Film><TitreVF>\xc3\xa9</TitreVF></Film></R>",
         {QString::fromUtf8("TitreVF=é")},
         "1/1"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(cvxTest::writeFile(films, c.bytes));
        RecordingReport report;
        const Data data = run(cvxImport::XMLSource, {{cvxImport::kMoviePath, films}}, report);
        EXPECT_FALSE(data.PreProcessError) << c.bytes.constData();
        QStringList got;
        for (const auto& f : data.FilmsImport)
            got << shown(f);
        EXPECT_EQ(got, c.films) << c.bytes.constData();
        EXPECT_EQ(data.MovieCount, c.films.size()) << c.bytes.constData();
        EXPECT_TRUE(report.progress.value(report.progress.size() - 1).startsWith(QLatin1String(c.lastProgress)))
            << c.bytes.constData() << " " << report.progress.join(u',').toStdString();
    }
}

// Thumbnails decoded straight at their size: the sizes and colours a reader of the page sees.
TEST(PosterFolder, ThumbnailsFitWithTheirColours)
{
    const QString folder = cvxTest::tempPath("thumbs/");
    QImage clear(60, 90, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    ASSERT_TRUE(clear.save(folder + "Cinovaxel_00006.PNG", "PNG"));
    const struct
    {
        qint64 id;
        int w, h;
        const char* format;
        QColor fill;
        QSize want; // worked out by hand: the larger side at 45, the other cut down, a pixel at least
    } cases[] = {
        {1, 300, 450, "JPG", Qt::red, {30, 45}}, {2, 200, 100, "JPG", Qt::blue, {45, 22}},
        {3, 45, 45, "PNG", Qt::green, {45, 45}}, {4, 30, 40, "PNG", Qt::red, {33, 45}},
        {5, 1000, 10, "JPG", Qt::red, {45, 1}},  {6, 0, 0, nullptr, Qt::white, {30, 45}},
        {7, 0, 0, nullptr, Qt::white, {}},
    };
    for (const auto& c : cases) {
        if (c.format) {
            ASSERT_TRUE(picture(c.fill, c.w, c.h)
                            .save(folder + QStringLiteral("Cinovaxel_%1.%2").arg(c.id, 5, 10, QChar('0')).arg(c.format),
                                  c.format));
        }
    }
    const cvxImport::PosterFolder posters(folder);
    for (const auto& c : cases) {
        const cvxImport::Thumb pending = posters.FindThumbnail(c.id);
        const cvxImport::Thumb made = posters.ReadThumbnail(c.id);
        EXPECT_EQ(QSize(pending.width(), pending.height()), c.want.isValid() ? c.want : QSize(0, 0)) << c.id;
        EXPECT_EQ(QSize(made.width(), made.height()), c.want.isValid() ? c.want : QSize(0, 0)) << c.id;
        EXPECT_TRUE(pending.image().isNull()) << "a pending thumbnail has no pixels yet, " << c.id;
        if (!c.want.isValid()) {
            EXPECT_TRUE(pending.isNull() && made.isNull()) << c.id;
            continue;
        }
        EXPECT_TRUE(pending.isPending()) << c.id;
        const QColor centre = made.image().pixelColor(c.want.width() / 2, c.want.height() / 2);
        EXPECT_NEAR(centre.red(), QColor(c.fill).red(), 24) << c.id;
        EXPECT_NEAR(centre.green(), QColor(c.fill).green(), 24) << c.id;
        EXPECT_NEAR(centre.blue(), QColor(c.fill).blue(), 24) << c.id;
    }
}

namespace {

QByteArray encoded(const QImage& image, const char* format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// A GIF file of the picture in 256 colours, written here: Qt writes none. Its codes stay 9 bits
// wide, the table cleared every 100 pixels, so that they need no compression.
QByteArray gif(const QImage& image)
{
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
    QByteArray bytes = "GIF89a";
    const auto two = [&bytes](int v) {
        bytes += char(v & 0xFF);
        bytes += char(v >> 8);
    };
    two(indexed.width());
    two(indexed.height());
    bytes += QByteArray("\xF7\0\0", 3);
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < indexed.colorCount() ? indexed.color(i) : 0;
        bytes += char(qRed(c));
        bytes += char(qGreen(c));
        bytes += char(qBlue(c));
    }
    bytes += ',';
    two(0);
    two(0);
    two(indexed.width());
    two(indexed.height());
    bytes += QByteArray("\0\x08", 2);
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    const auto code = [&](int c) {
        bits |= quint32(c) << count;
        for (count += 9; count >= 8; count -= 8, bits >>= 8)
            data += char(bits & 0xFF);
    };
    int n = 0;
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x, ++n) {
            if (n % 100 == 0)
                code(256);
            code(indexed.pixelIndex(x, y));
        }
    code(257);
    if (count > 0)
        data += char(bits & 0xFF);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        bytes += char(block.size());
        bytes += block;
    }
    return bytes + QByteArray("\0;", 2);
}

} // namespace

// The posters' headers are read without QImageReader: the sizes found are those Qt's own readers
// give, for the files the formats allow and for broken ones.
TEST(PosterFolder, HeaderSizesAreThoseOfQtsReaders)
{
    const QImage image = picture(Qt::darkGreen, 120, 160);
    const QByteArray jpeg = encoded(image, "jpeg");
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    ASSERT_TRUE(frame > 0 && scan > frame);
    const auto withByte = [](QByteArray bytes, qsizetype at, char value) {
        bytes[at] = value;
        return bytes;
    };
    // An Exif segment whose own thumbnail has a frame of 16 x 16 inside it.
    const QByteArray exif = QByteArray("\xFF\xE1\x00\x19"
                                       "Exif\0\0",
                                       10) +
                            QByteArray("\xFF\xD8\xFF\xC0\x00\x0B\x08\x00\x10\x00\x10\x01\x01\x11\x00\xFF\xD9", 17);
    const QByteArray png = encoded(image, "png");
    const QByteArray header = png.left(8 + 25);
    // So wide, and tall enough for its thumbnail to have a height.
    const auto withWidth = [](QByteArray bytes, quint32 width) {
        for (int i = 0; i < 4; ++i)
            bytes[16 + i] = char(width >> (24 - 8 * i));
        bytes[21] = 0x01;
        return bytes;
    };
    // The header chunk's checksum made again after a change.
    const auto withCrc = [](QByteArray bytes) {
        const quint32 crc = quint32(::crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()) + 12, 17));
        for (int i = 0; i < 4; ++i)
            bytes[29 + i] = char(crc >> (24 - 8 * i));
        return bytes;
    };
    QImage withText = image;
    withText.setText(QStringLiteral("Title"), QStringLiteral("A poster"));
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"jpeg", jpeg},
        {"progressive jpeg", encoded(image, "jpeg", true)},
        {"jpeg with an exif thumbnail", jpeg.left(2) + exif + jpeg.mid(2)},
        {"jpeg with stray bytes before its frame", jpeg.left(frame) + "\x00\x00" + jpeg.mid(frame)},
        {"jpeg cut in its scan", jpeg.left(scan + 40)},
        {"jpeg cut after its frame", jpeg.left(frame + 19)},
        {"jpeg of 12-bit samples", withByte(jpeg, frame + 4, 12)},
        {"jpeg of height 0", withByte(withByte(jpeg, frame + 5, 0), frame + 6, 0)},
        {"jpeg with two frames", jpeg.left(scan) + jpeg.mid(frame, 19) + jpeg.mid(scan)},
        {"jpeg without a frame", jpeg.left(frame) + jpeg.mid(frame + 19)},
        {"png", png},
        {"png of a palette", encoded(image.convertToFormat(QImage::Format_Indexed8), "png")},
        {"png of grey", encoded(image.convertToFormat(QImage::Format_Grayscale8), "png")},
        {"png of 16 bits", encoded(image.convertToFormat(QImage::Format_RGBA64), "png")},
        {"png with a text", encoded(withText, "png")},
        {"png whose header's CRC is wrong", withByte(png, 30, char(png[30] ^ 1))},
        {"png cut before its data", header},
        {"png wider than the reader takes", withCrc(withWidth(png, 1000001))},
        {"png as wide as the reader takes", withCrc(withWidth(png, 1000000))},
        {"jpeg with a table of 63 values",
         jpeg.left(4 + 16) + QByteArray("\xFF\xDB\x00\x42\x00", 5) + QByteArray(63, 1) + jpeg.mid(4 + 16)},
        {"jpeg with a table of 16-bit values cut short",
         jpeg.left(4 + 16) + QByteArray("\xFF\xDB\x00\x43\x10", 5) + QByteArray(64, 1) + jpeg.mid(4 + 16)},
        {"jpeg with a marker the reader doesn't know",
         jpeg.left(4 + 16) + QByteArray("\xFF\xF0\x00\x04\x00\x00", 6) + jpeg.mid(4 + 16)},
        {"jpeg with a stuffed zero between its segments",
         jpeg.left(4 + 16) + QByteArray("\xFF\x00", 2) + jpeg.mid(4 + 16)},
        {"bmp", encoded(image, "bmp")},
    };
    const QString folder = cvxTest::tempPath("headers/");
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QString file = folder + QStringLiteral("Cinovaxel_%1.JPG").arg(i + 1, 5, 10, QChar('0'));
        ASSERT_TRUE(cvxTest::writeFile(file, cases[i].bytes));
        QImageReader qt(file);
        qt.setDecideFormatFromContent(true);
        const cvxImport::Thumb found = cvxImport::PosterFolder(folder).FindThumbnail(i + 1);
        EXPECT_EQ(QSize(found.width(), found.height()), cvxImport::ThumbnailSize(qt.size()).expandedTo({0, 0}))
            << "Qt's reader gives " << qt.size().width() << " x " << qt.size().height();
    }
}

// Damaged posters, cut short or with bits flipped: the read counts one when Qt's reader takes its
// header, as the size it gives, and the write-out stores one only when Qt's reader shows it. The
// header read by hand took JPEG files whose tables or markers Qt refuses, and PNG files whose
// chunks it refuses; a JPEG file was stored as it came, whether it could be shown or not.
TEST(PosterFolder, DamagedPostersArePostersWhenQtShowsThem)
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    const struct
    {
        const char* name;
        QByteArray bytes;
    } originals[] = {
        {"jpeg", encoded(image, "jpeg")},
        {"progressive jpeg", encoded(image, "jpeg", true)},
        {"png", encoded(image, "png")},
        {"png of a palette", encoded(image.convertToFormat(QImage::Format_Indexed8), "png")},
    };
    const QString folder = cvxTest::tempPath("damaged/");
    constexpr int kDamaged = 400;
    QRandomGenerator random(73);
    int shownInAll = 0;
    // One file, written again for each damage.
    const QString file = folder + QStringLiteral("Cinovaxel_00001.JPG");
    for (const auto& original : originals) {
        SCOPED_TRACE(original.name);
        const QByteArray& bytes = original.bytes;
        QStringList wrong;
        int taken = 0; // by Qt's header read
        int shown = 0;
        for (int k = 0; k < kDamaged; ++k) {
            QString how;
            // Most flips in the header, where the reader by hand looks.
            const QByteArray damaged = cvxTest::damagedCopy(bytes, k, random, 7, 700, how);
            ASSERT_TRUE(cvxTest::writeFile(file, damaged));
            QImageReader qt(file);
            qt.setDecideFormatFromContent(true);
            const QSize header = qt.size();
            const bool shows = !qt.read().isNull();
            shown += shows ? 1 : 0;
            taken += header.isValid() ? 1 : 0;
            const cvxImport::PosterFolder posters(folder);
            const cvxImport::Thumb counted = posters.FindThumbnail(1);
            const bool stored = !posters.ReadPoster(1).isNull();
            if (QSize(counted.width(), counted.height()) != cvxImport::ThumbnailSize(header).expandedTo({0, 0}) ||
                stored != shows)
                wrong << QStringLiteral("%1: Qt's header %2 x %3, counted %4 x %5; Qt %6, stored %7")
                             .arg(how)
                             .arg(header.width())
                             .arg(header.height())
                             .arg(counted.width())
                             .arg(counted.height())
                             .arg(shows ? "shows it" : "refuses it")
                             .arg(int(stored));
        }
        EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << kDamaged << " differ from Qt's reader:\n"
                                     << wrong.mid(0, 20).join('\n').toStdString();
        // Each kind of file must have been made: refused at the header, taken and not shown, and
        // (a bit flipped in the pixels of a JPEG file) shown.
        EXPECT_LT(taken, kDamaged);
        EXPECT_GT(taken, shown);
        shownInAll += shown;
    }
    EXPECT_GT(shownInAll, 0);
}

namespace {

// Rings and gradients, with a transparent corner where the format keeps alpha, as a poster's
// picture is: a picture decoded too small, or scaled with wrong weights, shows.
QImage detailed(int w, int h, QImage::Format format)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgba(int(127.5 + 127.5 * std::sin(std::hypot(x - w / 3, y - h / 2) * 24 / h)), 255 * x / w,
                                 255 * y / h, x < w / 4 && y < h / 4 ? 96 : 255));
    return image.convertToFormat(format);
}

// Qt's reader's thumbnail of a file, decided by its content and scaled as it reads where it can:
// what the review showed.
QImage qtsThumbnail(const QString& file)
{
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    reader.setScaledSize(cvxImport::ThumbnailSize(reader.size()));
    QImage over(reader.scaledSize(), QImage::Format_RGB32);
    over.fill(Qt::white);
    QPainter(&over).drawImage(0, 0, reader.read());
    return over.convertToFormat(QImage::Format_RGB16);
}

} // namespace

// The thumbnails of pictures of every format posters come in are those Qt's reader gave, within a
// shade: a JPEG decoded at a fraction of its size and what is left scaled, a PNG of 8-bit colours
// scaled by its reader as it reads, any other decoded whole and scaled. A PNG of a palette is left
// out: Qt's reader scaled it without taking the mean of what each pixel covers.
TEST(PosterFolder, ThumbnailsAreThoseOfQtsReaderWithinAShade)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"jpeg", encoded(detailed(1001, 1503, QImage::Format_RGB32), "jpeg")},
        {"progressive jpeg", encoded(detailed(333, 222, QImage::Format_RGB32), "jpeg", true)},
        {"grey jpeg", encoded(detailed(420, 600, QImage::Format_Grayscale8), "jpeg")},
        {"jpeg a few times its thumbnail", encoded(detailed(200, 150, QImage::Format_RGB32), "jpeg")},
        {"jpeg smaller than its thumbnail", encoded(detailed(40, 30, QImage::Format_RGB32), "jpeg")},
        {"png", encoded(detailed(700, 1000, QImage::Format_RGB32), "png")},
        {"png with alpha", encoded(detailed(300, 200, QImage::Format_ARGB32), "png")},
        {"png of grey", encoded(detailed(90, 160, QImage::Format_Grayscale8), "png")},
        {"gif", gif(detailed(200, 300, QImage::Format_RGB32))},
        {"bmp", encoded(detailed(150, 100, QImage::Format_RGB32), "bmp")},
    };
    const QString folder = cvxTest::tempPath("alike/");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder + QLatin1String(c.name) + QStringLiteral(".TBN");
        ASSERT_TRUE(cvxTest::writeFile(file, c.bytes));
        const QImage qt = qtsThumbnail(file);
        const QImage made = cvxImport::ThumbnailOfFile(file).image();
        ASSERT_FALSE(qt.isNull());
        ASSERT_EQ(made.size(), qt.size());
        double total = 0;
        int worst = 0;
        for (int y = 0; y < qt.height(); ++y)
            for (int x = 0; x < qt.width(); ++x) {
                const QRgb a = made.pixel(x, y);
                const QRgb b = qt.pixel(x, y);
                for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                    total += std::abs(d);
                    worst = std::max(worst, std::abs(d));
                }
            }
        // Both kept at 16 bits a pixel: a step of a shade is 8 levels.
        EXPECT_LT(total / (3.0 * qt.width() * qt.height()), 1.5);
        EXPECT_LE(worst, 16);
    }
}

// Files that are damaged, or no picture the program decodes, give no poster wherever a thumbnail
// of a file is made: the review's (a poster folder) and the AMC read's; a picture under a name
// that isn't its format's gives one. A format the program doesn't decode is no picture: Qt's
// reader probed every plugin for it, the icon and vector ones too.
TEST(PosterFolder, DamagedOrNoPictureFilesGiveNoThumbnail)
{
    const QByteArray jpeg = encoded(picture(Qt::darkGreen, 120, 160), "jpeg");
    const QByteArray png = encoded(picture(Qt::darkGreen, 120, 160), "png");
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    QByteArray flat = jpeg;
    flat[frame + 5] = 0;
    flat[frame + 6] = 0;
    QByteArray crc = png;
    crc[30] = char(crc[30] ^ 1);
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool poster; // worked out by hand
    } cases[] = {
        {"empty", {}, false},
        {"text", "not a picture\n", false},
        {"jpeg ending before its frame", jpeg.left(20), false},
        {"jpeg cut in its frame", jpeg.left(frame + 6), false},
        {"jpeg of height 0", flat, false},
        {"png of its signature alone", png.left(8), false},
        {"png whose header's checksum is wrong", crc, false},
        {"png cut before its data", png.left(33), false},
        {"gif of its signature alone", "GIF89a", false},
        {"bmp of its signature alone", "BM", false},
        {"icon", encoded(picture(Qt::darkGreen, 32, 32), "ico"), false},
        {"vector picture",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"90\" height=\"120\">"
         "<rect width=\"90\" height=\"120\" fill=\"green\"/></svg>",
         false},
        {"jpeg", jpeg, true},
        {"png", png, true},
        {"gif", gif(picture(Qt::darkGreen, 120, 160)), true},
        {"bmp", encoded(picture(Qt::darkGreen, 120, 160), "bmp"), true},
    };
    const QString folder = cvxTest::tempPath("nopicture/");
    QByteArray amc = "Number,Checked,TranslatedTitle,Picture\n";
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        // Under the name of a JPEG file, whatever it holds: the bytes decide.
        const QString name = QStringLiteral("Cinovaxel_%1.JPG").arg(i + 1, 5, 10, QChar('0'));
        ASSERT_TRUE(cvxTest::writeFile(folder + name, cases[i].bytes));
        amc += QByteArray::number(i + 1) + ",1," + cases[i].name + ',' + name.toLatin1() + '\n';
    }
    ASSERT_TRUE(cvxTest::writeFile(folder + "amc.csv", amc));
    RecordingReport report;
    const Data data = run(cvxImport::AMCSource,
                          {{cvxImport::kFilePath, QString(folder + "amc.csv")}, {cvxImport::kSeparator, ","}}, report);
    ASSERT_EQ(data.FilmsImport.size(), qsizetype(std::size(cases)));
    const cvxImport::PosterFolder posters(folder);
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(!posters.ReadThumbnail(i + 1).isNull(), cases[i].poster);
        EXPECT_EQ(!posters.Read(i + 1).isNull(), cases[i].poster);
        EXPECT_EQ(!data.FilmsImport[i].Affiche.isNull(), cases[i].poster);
        EXPECT_EQ(!data.FilmsImport[i].AMCCoverPath.isEmpty(), cases[i].poster);
    }
}

// With QtGui's lookup lock held by a reader that never ends, the thumbnails of JPEG and GIF files
// are made, and files of formats not decoded are told no picture: none goes near the lock (PNG and
// BMP: common.PosterCodec.PngAndBmpNeedNoPluginLookup). A thumbnail waited on the lock for good.
CVX_TEST_CHILD(ThumbnailsBesideAHeldLookupChild)
{
    ::alarm(30);
    const cvxTest::HeldImageLookup lookup;
    ASSERT_TRUE(lookup.held()) << "the lookup never read the device";
    const QString folder = qEnvironmentVariable("CVX_PICTURES") + u'/';
    for (const char* name : {"Cinovaxel_00001.JPG", "Cinovaxel_00002.JPG", "Cinovaxel_00003.PNG", "large.TBN"}) {
        EXPECT_FALSE(cvxImport::ThumbnailOfFile(folder + QLatin1String(name)).isNull()) << name;
    }
    for (const char* name : {"icon.ico", "vector.svg", "text.jpg"}) {
        EXPECT_TRUE(cvxImport::ThumbnailOfFile(folder + QLatin1String(name)).isNull()) << name;
    }
    const cvxImport::PosterFolder posters(folder);
    EXPECT_EQ(posters.FindThumbnail(2).width(), 30) << "the GIF's header";
    EXPECT_FALSE(posters.ReadPoster(1).isNull());
    EXPECT_FALSE(posters.Read(2).isNull());
}

TEST(PosterFolder, ThumbnailsOfJpegAndGifNeedNoPluginLookup)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("held"));
    const QByteArray jpeg = encoded(picture(Qt::darkGreen, 120, 160), "jpeg");
    const std::pair<const char*, QByteArray> files[] = {
        {"Cinovaxel_00001.JPG", jpeg},
        {"Cinovaxel_00002.JPG", gif(picture(Qt::darkGreen, 120, 180))},
        {"Cinovaxel_00003.PNG", jpeg}, // JPEG bytes under another name
        {"large.TBN", encoded(detailed(1200, 1800, QImage::Format_RGB32), "jpeg")},
        {"icon.ico", encoded(picture(Qt::darkGreen, 32, 32), "ico")},
        {"vector.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\"/>"},
        {"text.jpg", "not a picture\n"},
    };
    for (const auto& [name, bytes] : files)
        ASSERT_TRUE(cvxTest::writeFile(folder + u'/' + QLatin1String(name), bytes));
    const std::vector<cvxTest::ChildEnd> ends =
        cvxTest::runChildren("ThumbnailsBesideAHeldLookupChild", {{{QStringLiteral("CVX_PICTURES"), folder}}});
    ASSERT_EQ(ends.size(), 1U);
    EXPECT_TRUE(ends[0].normal) << (ends[0].ended ? "" : "never ended\n") << ends[0].output.toStdString()
                                << ends[0].errors.toStdString();
}

TEST(ImportReader, ARunWithoutASourceSaysSoAndStops)
{
    RecordingReport report;
    const Data data = run(cvxImport::NoSource, {}, report);
    EXPECT_EQ(report.messages,
              QStringList{QStringLiteral("2:Nothing to import from: choose a file or a folder to import first.")});
    EXPECT_TRUE(data.PreProcessError);
    EXPECT_TRUE(data.FilmsImport.isEmpty());
}

// A file that is UTF-8 but for some lines is read in the chosen encoding, and the report says so
// with the first line that decided it, whichever line ends it has; a UTF-16 file (a spreadsheet's
// "Unicode text"), with its mark or without, is read as UTF-16 whatever the menu shows.
TEST(TitleListReader, NotWhollyUtf8IsToldAndUtf16IsRead)
{
    const QString path = cvxTest::tempPath("titles.txt");
    const QString told = QString::number(cvxImport::IconAlert) +
                         QStringLiteral(":The file titles.txt is not wholly UTF-8: it was read as WindowsANSI, "
                                        "because of line %1.");
    const struct
    {
        QByteArray bytes;
        QStringList want;
        QStringList messages;
    } cases[] = {
        {"D\xc3\xaener\nCaf\xe9\nBr\xc3\xa9sil\n",
         {QString::fromUtf8("DÃ®ner"), QString::fromUtf8("Café"), QString::fromUtf8("BrÃ©sil")},
         {told.arg(2)}},
        {"Alien\r\nCaf\xe9\r\n\xe9t\xe9\r\nD\xc3\xaener\r\n",
         {"Alien", QString::fromUtf8("Café"), QString::fromUtf8("été"), QString::fromUtf8("DÃ®ner")},
         {told.arg(2)}},
        // Lines ended by CR alone are lines all the same.
        {"Alien\rCaf\xe9\r\xe9t\xe9\rD\xc3\xaener\r",
         {"Alien", QString::fromUtf8("Café"), QString::fromUtf8("été"), QString::fromUtf8("DÃ®ner")},
         {told.arg(2)}},
        {"D\xc3\xaener\rAlien\rCaf\xe9",
         {QString::fromUtf8("DÃ®ner"), "Alien", QString::fromUtf8("Café")},
         {told.arg(3)}},
        // Wholly Windows-1252, or wholly ASCII: nothing to tell.
        {"Caf\xe9\n\xe9t\xe9\n", {QString::fromUtf8("Café"), QString::fromUtf8("été")}, {}},
        {"Alien\n", {"Alien"}, {}},
        // As iconv writes them: "Amélie", "€" in UTF-16 little-endian, "Amélie", "Brésil" big-endian.
        {QByteArray::fromHex("fffe41006d00e9006c00690065000d000a00ac200d000a00"),
         {QString::fromUtf8("Amélie"), QString::fromUtf8("€")},
         {}},
        {QByteArray::fromHex("feff0041006d00e9006c00690065000a0042007200e900730069006c000a"),
         {QString::fromUtf8("Amélie"), QString::fromUtf8("Brésil")},
         {}},
        // The same without the mark, as iconv writes UTF-16LE and UTF-16BE; a lone title too.
        {QByteArray::fromHex("41006d00e9006c00690065000d000a00ac200d000a00"),
         {QString::fromUtf8("Amélie"), QString::fromUtf8("€")},
         {}},
        {QByteArray::fromHex("0041006d00e9006c00690065000a0042007200e900730069006c000a"),
         {QString::fromUtf8("Amélie"), QString::fromUtf8("Brésil")},
         {}},
        {QByteArray::fromHex("41006c00690065006e00"), {"Alien"}, {}},
        // Long Chinese and Japanese titles, one with an LF byte in a letter (U+4E0A), as iconv
        // writes them in UTF-16LE.
        {QByteArray::fromHex("4353683043530b5c6e305e79a09657300a000a4e776d0a00"),
         {QString::fromUtf8("千と千尋の神隠し"), QString::fromUtf8("上海")},
         {}},
        // A stray NUL in a text file does not make it UTF-16, even where it pairs with an LF or
        // CR into a line end in one byte order or the other, in a short file or a long one.
        {QByteArray("Alien\0\nBrazil\n", 14), {QStringLiteral("Alien") + QChar(0), "Brazil"}, {}},
        {QByteArray("Alie\n\0Brazil!\n", 14), {"Alie", QChar(0) + QStringLiteral("Brazil!")}, {}},
        {QByteArray("Alie\0\nBrazil!\n", 14), {QStringLiteral("Alie") + QChar(0), "Brazil!"}, {}},
        {QByteArray("Ali\r\n\0Brazil\r\n", 14), {"Ali", QChar(0) + QStringLiteral("Brazil")}, {}},
        {QByteArray("Alie\n\0Brazil!\n", 14) + QByteArray("Caf\xe9\n").repeated(1000),
         QStringList{"Alie", QChar(0) + QStringLiteral("Brazil!")} + QStringList(1000, QString::fromUtf8("Café")),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        ASSERT_TRUE(cvxTest::writeFile(path, c.bytes));
        RecordingReport report;
        const Data data =
            run(cvxImport::TitleListSource,
                {{cvxImport::kFilePath, path}, {cvxImport::kEncoding, QStringLiteral("WindowsANSI")}}, report);
        EXPECT_EQ(titles(data).join(u'|').toStdString(), c.want.join(u'|').toStdString());
        EXPECT_EQ(report.messages.join(u'\n').toStdString(), c.messages.join(u'\n').toStdString());
    }
}

// A spreadsheet's "Unicode text": UTF-16 with its mark, fields between tabs; the same without the
// mark, in either byte order.
TEST(CSVReader, Utf16KeepsTheColumnsMarkedOrNot)
{
    QByteArrayList f(37, QByteArray());
    f[0] = "12";
    f[2] = "Le Fabuleux Destin d'Am\xc3\xa9lie Poulain";
    f[4] = "Com\xc3\xa9"
           "die";
    f[7] = "122";
    for (const char* encoding : {"UTF-16", "UTF-16LE", "UTF-16BE"}) {
        SCOPED_TRACE(encoding);
        int exit = -1;
        const QByteArray bytes = cvxTest::runProgram(
            QStringLiteral("iconv"),
            {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QString::fromLatin1(encoding)}, &exit,
            f.join('\t') + "\r\n");
        ASSERT_EQ(exit, 0);
        const QString films = cvxTest::tempPath("unicode.txt");
        ASSERT_TRUE(cvxTest::writeFile(films, bytes));
        RecordingReport report;
        const Data data = run(cvxImport::CSVSource,
                              {{cvxImport::kMoviePath, films},
                               {cvxImport::kSeparator, "\t"},
                               {cvxImport::kEncoding, "WindowsANSI"},
                               {cvxImport::kIgnore1stLine, false}},
                              report);
        ASSERT_EQ(data.FilmsImport.size(), 1) << report.messages.join('\n').toStdString();
        const auto& film = data.FilmsImport[0];
        EXPECT_EQ(film.value("ID").toStdString(), "12");
        EXPECT_EQ(film.value("TitreVF").toStdString(), "Le Fabuleux Destin d'Am\xc3\xa9lie Poulain");
        EXPECT_EQ(film.value("Genre").toStdString(), "Com\xc3\xa9"
                                                     "die");
        EXPECT_EQ(film.value("Duree").toStdString(), "122");
    }
}

// Each source read in a run of its own, as the window runs it, with only 16 MB of address space
// to spare: files of 2 MB of short records, each of which takes far more room read than written.
// One line per source: "<source>: error=<0|1> films=<n> loans=<n> | <icon>:<message> | ...".
CVX_TEST_CHILD(ReadWithoutMemory)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cinovaxel_Films>\n";
    QByteArray csv;
    QByteArray titles;
    QByteArray amc = "Number,Checked,TranslatedTitle\n";
    for (int i = 0; xml.size() < (2 << 20); ++i) {
        const QByteArray n = QByteArray::number(i);
        xml += "<Film><ID>" + n + "</ID></Film>\n";
        csv += n + ",x\n";
        titles += n + '\n';
        amc += n + ",1,t\n";
    }
    xml += "</Cinovaxel_Films>\n";
    const QString xmlFile = cvxTest::tempPath("films.xml");
    const QString csvFile = cvxTest::tempPath("films.csv");
    const QString titleFile = cvxTest::tempPath("titles.txt");
    const QString amcFile = cvxTest::tempPath("amc.csv");
    ASSERT_TRUE(cvxTest::writeFile(xmlFile, xml) && cvxTest::writeFile(csvFile, csv) &&
                cvxTest::writeFile(titleFile, titles) && cvxTest::writeFile(amcFile, amc));
    xml = csv = titles = amc = QByteArray();
    const struct
    {
        const char* name;
        cvxImport::ImportSteps step;
        QVariantHash parameters;
    } sources[] = {
        {"xml", cvxImport::XMLSource, {{cvxImport::kMoviePath, xmlFile}}},
        {"csv",
         cvxImport::CSVSource,
         {{cvxImport::kMoviePath, csvFile}, {cvxImport::kSeparator, ","}, {cvxImport::kEncoding, "UTF8"}}},
        {"titles", cvxImport::TitleListSource, {{cvxImport::kFilePath, titleFile}, {cvxImport::kEncoding, "UTF8"}}},
        {"amc", cvxImport::AMCSource, {{cvxImport::kFilePath, amcFile}, {cvxImport::kSeparator, ","}}},
    };
    const qint64 used = cvxTest::mappedBytes();
    ASSERT_GT(used, 0);
    const rlim_t cap = rlim_t(used) + (rlim_t(16) << 20);
    const rlimit limit{cap, cap};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    for (const auto& source : sources) {
        auto data = std::make_shared<cvxImport::Data>();
        data->ImportParameters = source.parameters;
        data->EmpruntsImport.emplace();
        cvxProcessRun run;
        ASSERT_TRUE(run.Start([data, step = source.step](const cvxProcessReporter& reporter) {
            cvxImport::ProcessReport report(reporter);
            cvxImport::Reader(*data, report).ThreadAction(step);
        }));
        // The run is polled as the window polls it.
        while (run.Running())
            QThread::msleep(20);
        run.Wait();
        QStringList line{QStringLiteral("%1: error=%2 films=%3 loans=%4")
                             .arg(QLatin1String(source.name))
                             .arg(int(data->PreProcessError))
                             .arg(data->FilmsImport.size())
                             .arg(data->EmpruntsImport ? data->EmpruntsImport->size() : -1)};
        for (const cvxProcessMessage& m : run.TakeMessages())
            line << QString::number(m.Icon) + u':' + m.Message;
        data.reset();
        std::printf("%s\n", qPrintable(line.join(QStringLiteral(" | "))));
        std::fflush(stdout);
    }
}

// A read that can't get memory stops, says so and keeps nothing of what it read, so that the
// window never offers a part of the file for import; the program goes on.
TEST(ImportReader, ARunWithoutMemoryStopsAndSaysSo)
{
    const cvxTest::ProgramRun run =
        cvxTest::execute(QCoreApplication::applicationFilePath(), cvxTest::childArguments("ReadWithoutMemory"));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output.toStdString(), "xml: error=1 films=0 loans=0 | 2:Out of memory\n"
                                        "csv: error=1 films=0 loans=0 | 2:Out of memory\n"
                                        "titles: error=1 films=0 loans=0 | 2:Out of memory\n"
                                        "amc: error=1 films=0 loans=0 | 2:Out of memory\n");
}

namespace {

// The folder of an XML export of 4,000 films, 3 to 6 loans each, 18,000 in all, and a poster for
// each film; and an empty profile to import it into. With large posters, the first films' posters
// are PNG files of 1000 x 1500 pixels of one colour: a few KB to read, 6 MB once decoded.
void writeXmlExport(const QString& folder, const QString& profile, int largePosters = 0)
{
    QByteArray png;
    QBuffer pngBuffer(&png);
    ASSERT_TRUE(pngBuffer.open(QIODevice::WriteOnly) && picture(Qt::darkRed, 1000, 1500).save(&pngBuffer, "PNG"));
    QByteArray films = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cinovaxel_Films>\n";
    QByteArray loans = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cinovaxel_Emprunts>\n";
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture(Qt::darkCyan, 120, 160).save(&buffer, "JPEG"));
    int loan = 0;
    for (int id = 1; id <= 4000; ++id) {
        const QByteArray n = QByteArray::number(id);
        films += "<Film><ID>" + n + "</ID><TitreVF>Film " + n + "</TitreVF><Annee>1999</Annee><Synopsis>" +
                 QByteArray(200, 'x') + "</Synopsis></Film>\n";
        for (int k = 0; k < 3 + id % 4; ++k)
            loans += "<Emprunt><ID>" + QByteArray::number(++loan) + "</ID><Emprunteur>Borrower " +
                     QByteArray::number(k) +
                     "</Emprunteur><DateEmprunt>2024-01-01</DateEmprunt><DateRetour>2024-02-01</DateRetour>"
                     "<IDFilm>" +
                     n + "</IDFilm></Emprunt>\n";
        const bool large = id <= largePosters;
        ASSERT_TRUE(cvxTest::writeFile(folder + QStringLiteral("/Posters/Cinovaxel_%1.%2")
                                                    .arg(id, 5, 10, QChar(u'0'))
                                                    .arg(QLatin1String(large ? "PNG" : "JPG")),
                                       large ? png : jpeg));
    }
    ASSERT_TRUE(cvxTest::writeFile(folder + QStringLiteral("/films.xml"), films + "</Cinovaxel_Films>\n"));
    ASSERT_TRUE(cvxTest::writeFile(folder + QStringLiteral("/loans.xml"), loans + "</Cinovaxel_Emprunts>\n"));
    ASSERT_EQ(cvxDatabase::CreateSQLiteDatabase(profile).code, 0);
}

// The whole profile as the sqlite3 shell dumps it.
QString dump(const QString& profile)
{
    int exit = -1;
    const QString text = cvxTest::sqliteShell(profile, QStringLiteral(".dump"), &exit);
    EXPECT_EQ(exit, 0) << text.toStdString();
    return text;
}

} // namespace

// An import of CVX_IMPORT_SOURCE's files of the kind CVX_IMPORT_KIND ("xml", the default: the XML
// export with its loans and posters; "csv", "amc", "amcposters" or "titles": the file of that name
// the folder holds), read and then written as the window runs them, once for each number of MB in
// CVX_SPARE_MB ("32,40"): into a copy of the profile CVX_IMPORT_TARGET named after it and the
// process, with that much address space to spare beyond what the process holds before the import,
// or, with CVX_CAP_WRITE_OUT set, before the write-out after a read without a cap, or, with
// CVX_CAP_READ_ONLY set, before the read, the cap lifted for the write-out. One line for
// each: "<MB> <copy> | <icon>:<message> | ...", the films' names left out. A list of several is for
// a test by hand; later imports in a process meet memory its earlier ones left to the allocator,
// and run slower.
CVX_TEST_CHILD(ImportWithoutMemory)
{
    const QString source = qEnvironmentVariable("CVX_IMPORT_SOURCE");
    const QString profile = qEnvironmentVariable("CVX_IMPORT_TARGET");
    const QString kind = qEnvironmentVariable("CVX_IMPORT_KIND", QStringLiteral("xml"));
    const bool writeOnly = qEnvironmentVariableIsSet("CVX_CAP_WRITE_OUT");
    const bool readOnly = qEnvironmentVariableIsSet("CVX_CAP_READ_ONLY");
    // The steps the window runs for each kind, and what it reads.
    const auto file = [&source](const char* name) {
        return QString(source + u'/' + QLatin1String(name));
    };
    const std::map<QString, std::pair<std::vector<cvxImport::ImportSteps>, QVariantHash>> kinds = {
        {QStringLiteral("xml"),
         {{cvxImport::XMLSource, cvxImport::ReviewReady},
          {{cvxImport::kMoviePath, file("films.xml")},
           {cvxImport::kBorrowingPath, file("loans.xml")},
           {cvxImport::kPosterPath, file("Posters")},
           {cvxImport::kForceFilmVu, false}}}},
        {QStringLiteral("csv"),
         {{cvxImport::CSVSource, cvxImport::ReviewReady},
          {{cvxImport::kMoviePath, file("films.csv")},
           {cvxImport::kSeparator, ","},
           {cvxImport::kEncoding, "UTF8"},
           {cvxImport::kIgnore1stLine, false},
           {cvxImport::kForceFilmVu, false}}}},
        {QStringLiteral("amc"),
         {{cvxImport::AMCSource, cvxImport::ReviewReady},
          {{cvxImport::kFilePath, file("amc.csv")}, {cvxImport::kSeparator, ","}}}},
        {QStringLiteral("amcposters"),
         {{cvxImport::AMCSource, cvxImport::ReviewReady},
          {{cvxImport::kFilePath, file("amc-posters.csv")}, {cvxImport::kSeparator, ","}}}},
        {QStringLiteral("titles"),
         {{cvxImport::TitleListSource, cvxImport::TitleListRead, cvxImport::ReviewReady},
          {{cvxImport::kFilePath, file("titles.txt")}, {cvxImport::kEncoding, "UTF8"}}}},
    };
    ASSERT_EQ(kinds.count(kind), 1U) << kind.toStdString();
    const auto& [steps, parameters] = kinds.at(kind);
    // A run by hand names a profile yet to be made.
    if (!QFile::exists(profile)) {
        ASSERT_EQ(cvxDatabase::CreateSQLiteDatabase(profile).code, 0);
    }
    for (const QString& spare : qEnvironmentVariable("CVX_SPARE_MB").split(u',')) {
        const QString copy = QStringLiteral("%1.%2.%3").arg(profile, spare).arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(QFile::copy(profile, copy));
        cvxImport::ProfileSettings settings;
        settings.database.type = QStringLiteral("RealSQL");
        settings.database.filename = copy;
        settings.tempFolder = cvxTest::tempPath(QStringLiteral("tmp/"));
        auto data = std::make_shared<cvxImport::Data>();
        data->ImportParameters = parameters;
        data->EmpruntsImport.emplace();
        QStringList line{spare + u' ' + copy};
        // 0 leaves the cap to the caller (prlimit); below 0 takes back room held and not used.
        const bool capping = spare.toDouble() != 0;
        const rlimit lifted{RLIM_INFINITY, RLIM_INFINITY};
        for (const cvxImport::ImportSteps step : steps) {
            if (capping && readOnly && step == cvxImport::ReviewReady) {
                ASSERT_EQ(::setrlimit(RLIMIT_AS, &lifted), 0);
            }
            if (capping && step == (writeOnly ? cvxImport::ReviewReady : steps.front())) {
                // The profile is open in the program before a write-out: its driver is loaded.
                if (writeOnly) {
                    cvxDatabase db;
                    ASSERT_NE(settings.database.Connect(db), cvxDatabase::DBOpenError);
                }
                const rlimit capped{rlim_t(cvxTest::mappedBytes()) + rlim_t(spare.toDouble() * (1 << 20)),
                                    RLIM_INFINITY};
                ASSERT_EQ(::setrlimit(RLIMIT_AS, &capped), 0);
            }
            cvxProcessRun run;
            ASSERT_TRUE(run.Start([data, settings, step](const cvxProcessReporter& reporter) {
                cvxImport::ProcessReport report(reporter);
                cvxImport::Reader(*data, report, settings).ThreadAction(step);
            }));
            // The run is polled as the window polls it.
            while (run.Running())
                QThread::msleep(20);
            run.Wait();
            for (const cvxProcessMessage& m : run.TakeMessages())
                if (!m.Message.startsWith(QLatin1String("Film ")))
                    line << QString::number(m.Icon) + u':' + m.Message;
            if (data->PreProcessError)
                break;
        }
        data.reset();
        if (capping) {
            ASSERT_EQ(::setrlimit(RLIMIT_AS, &lifted), 0);
        }
        std::printf("%s\n", qPrintable(line.join(QStringLiteral(" | "))));
        std::fflush(stdout);
    }
}

namespace {

// A child run of the import: so many MB to spare, one allocator arena or the system's, and the cap
// set before the read or only before the write-out, or for the read alone.
struct CappedRun
{
    int spare;
    bool oneArena;
    bool writeOut;
    const char* kind = "xml";
    bool readOnly = false;
};

// The source and profile the children import, made once for the test.
void makeImportFixture(const QString& source, const QString& profile, int largePosters = 0)
{
    ASSERT_NO_FATAL_FAILURE(writeXmlExport(source, profile, largePosters));
    cvxTest::setChildVariable("CVX_IMPORT_SOURCE", source);
    cvxTest::setChildVariable("CVX_IMPORT_TARGET", profile);
}

// The children's lines for each run. Each must end, and end well: one that is waited for long past
// what a run takes never ends.
void runCapped(const std::vector<CappedRun>& runs, QStringList& lines)
{
    std::vector<QHash<QString, QString>> variables;
    for (const CappedRun& run : runs) {
        QHash<QString, QString> set = cvxTest::cappedVariables({run.spare, run.oneArena});
        set.insert(QStringLiteral("CVX_IMPORT_KIND"), QLatin1String(run.kind));
        set.insert(QStringLiteral("CVX_CAP_WRITE_OUT"), run.writeOut ? QStringLiteral("1") : QString());
        set.insert(QStringLiteral("CVX_CAP_READ_ONLY"), run.readOnly ? QStringLiteral("1") : QString());
        variables.push_back(std::move(set));
    }
    const std::vector<cvxTest::ChildEnd> ends = cvxTest::runChildren("ImportWithoutMemory", variables);
    for (size_t k = 0; k < ends.size(); ++k) {
        const CappedRun& run = runs[k];
        ASSERT_TRUE(ends[k].normal) << run.kind << " with " << run.spare << " MB to spare"
                                    << (run.writeOut ? " in the write-out" : "") << (run.readOnly ? " in the read" : "")
                                    << (run.oneArena ? " and one arena: " : ": ")
                                    << (ends[k].ended ? "crashed or failed" : "never ended") << "\n"
                                    << ends[k].errors.toStdString();
        lines << QString::fromUtf8(ends[k].output).trimmed();
    }
}

// For each number of MB to spare from fromMB to toMB, 4 apart: a run with one arena and one with the
// system's.
std::vector<CappedRun> sweep(int fromMB, int toMB, bool writeOut)
{
    std::vector<CappedRun> runs;
    for (int mb = fromMB; mb <= toMB; mb += 4)
        for (const bool oneArena : {true, false})
            runs.push_back({mb, oneArena, writeOut});
    return runs;
}

} // namespace

// The XML import of films, loans and posters, in a fresh process for each of 32 to 128 MB of address
// space to spare, with the allocator's arenas as the system sets them and with one arena only
// (MALLOC_ARENA_MAX=1: the lack of memory then comes at once, most often in the loans' read). Each
// run ends, either told "Out of memory" with the profile as it was, or done, or stopped in its
// write-out with the films it kept counted. Where memory ran out in a QHash insert (noexcept in
// Qt 6.4) the program ended; where it ran out in QImageReader's plugin lookup, its lock stayed
// held and the next poster lookup waited for good.
TEST(ImportReader, AnXmlImportWithoutMemoryEndsToldSoAndLeavesTheProfile)
{
    const QString source = cvxTest::tempPath(QStringLiteral("export"));
    const QString profile = cvxTest::tempPath(QStringLiteral("profile.data"));
    ASSERT_NO_FATAL_FAILURE(makeImportFixture(source, profile));
    const QString empty = dump(profile);
    QStringList lines;
    ASSERT_NO_FATAL_FAILURE(runCapped(sweep(32, 128, false), lines));
    int told = 0;
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        const QStringList parts = line.split(QStringLiteral(" | "));
        const QString copy = parts.first().section(u' ', 1);
        const QString films = cvxTest::sqliteShell(copy, QStringLiteral("SELECT count(*) FROM films;")).trimmed();
        if (parts.contains(QStringLiteral("2:Out of memory"))) {
            ++told;
            EXPECT_EQ(dump(copy), empty);
        } else if (parts.contains(QStringLiteral("4:4000 movie(s) imported"))) {
            EXPECT_EQ(films, QStringLiteral("4000"));
            EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("SELECT count(*) FROM emprunteurs;")).trimmed(),
                      QStringLiteral("18000"));
        } else {
            const QStringList notImported =
                parts.filter(QRegularExpression(QStringLiteral("^2:Out of memory - \\d+ movie")));
            ASSERT_EQ(notImported.size(), 1);
            EXPECT_EQ(films.toInt() + notImported.first().section(u' ', 4, 4).toInt(), 4000);
        }
    }
    // The room given is too little for the read: most runs must have met the lack of memory.
    EXPECT_GT(told, lines.size() / 2);
}

// An XML export of five films whose poster folder holds, for the third, a PNG of 16 kB whose
// header tells 100,000 x 100,000 pixels, read and written as the window runs the import, with no
// cap on memory: the five films are imported. The poster's room, asked after the codec had refused
// it for its size, was taken for a shortage: "Out of memory - 5 movie(s) not imported".
TEST(ImportReader, AnXmlImportOfAPosterPastTheBoundImportsItsFilms)
{
    const QString source = cvxTest::tempPath(QStringLiteral("huge-poster"));
    const QString profile = cvxTest::tempPath(QStringLiteral("huge-poster.data"));
    QByteArray films = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cinovaxel_Films>\n";
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture(Qt::darkCyan, 120, 160).save(&buffer, "JPEG"));
    const QByteArray huge = cvxTest::pictureClaiming("png", 100000, 100000);
    ASSERT_LT(huge.size(), 20000);
    for (int id = 1; id <= 5; ++id) {
        const QByteArray n = QByteArray::number(id);
        films += "<Film><ID>" + n + "</ID><TitreVF>Film " + n + "</TitreVF></Film>\n";
        ASSERT_TRUE(cvxTest::writeFile(source + QStringLiteral("/Posters/Cinovaxel_%1.%2")
                                                    .arg(id, 5, 10, QChar(u'0'))
                                                    .arg(QLatin1String(id == 3 ? "PNG" : "JPG")),
                                       id == 3 ? huge : jpeg));
    }
    ASSERT_TRUE(cvxTest::writeFile(source + QStringLiteral("/films.xml"), films + "</Cinovaxel_Films>\n"));
    ASSERT_TRUE(cvxTest::writeFile(
        source + QStringLiteral("/loans.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cinovaxel_Emprunts>\n</Cinovaxel_Emprunts>\n"));
    ASSERT_EQ(cvxDatabase::CreateSQLiteDatabase(profile).code, 0);
    cvxTest::setChildVariable("CVX_IMPORT_SOURCE", source);
    cvxTest::setChildVariable("CVX_IMPORT_TARGET", profile);
    cvxTest::setChildVariable("CVX_SPARE_MB", QStringLiteral("0"));
    const cvxTest::ProgramRun child =
        cvxTest::execute(QCoreApplication::applicationFilePath(), cvxTest::childArguments("ImportWithoutMemory"));
    ASSERT_EQ(child.exitCode, 0) << child.errors.toStdString();
    const QString line = QString::fromUtf8(child.output).trimmed();
    SCOPED_TRACE(line.toStdString());
    EXPECT_FALSE(line.contains(QStringLiteral("Out of memory")));
    const QString copy = line.section(QStringLiteral(" | "), 0, 0).section(u' ', 1);
    EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("SELECT group_concat(TitreVF, ',') FROM (SELECT TitreVF FROM "
                                                        "films ORDER BY ID);"))
                  .trimmed()
                  .toStdString(),
              "Film 1,Film 2,Film 3,Film 4,Film 5");
    EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("SELECT group_concat(IDFilm, ',') FROM (SELECT IDFilm FROM "
                                                        "affiches ORDER BY IDFilm);"))
                  .trimmed()
                  .toStdString(),
              "1,2,4,5");
}

// The XML import's write-out without memory: the read has all it needs, and the cap comes only
// before the write-out, at 4 to 32 MB to spare, with one arena and with the system's; the first
// 40 posters are large PNG files, decoded and encoded again. Every run ends, done or told "Out of
// memory" with the films it did not import counted; the profile, read with the sqlite3 shell,
// holds exactly the films told imported, the first ones, with their loans and posters. A decode
// or an encode that failed for want of memory passed for a file without a poster: the films were
// told imported whole, without their posters, or failed one by one as posters not saved.
TEST(ImportReader, AnXmlImportWithoutMemoryInItsWriteOutKeepsWhatItTells)
{
    const QString source = cvxTest::tempPath(QStringLiteral("export"));
    const QString profile = cvxTest::tempPath(QStringLiteral("profile.data"));
    ASSERT_NO_FATAL_FAILURE(makeImportFixture(source, profile, 40));
    QStringList lines;
    ASSERT_NO_FATAL_FAILURE(runCapped(sweep(4, 32, true), lines));
    int told = 0;
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        const QStringList parts = line.split(QStringLiteral(" | "));
        const QString copy = parts.first().section(u' ', 1);
        const auto counted = [&parts](const char* what) {
            const QStringList found = parts.filter(QRegularExpression(QStringLiteral("^4:\\d+ %1$").arg(what)));
            return found.size() == 1 ? found.first().section(u':', 1).section(u' ', 0, 0).toInt() : -1;
        };
        const int films = counted("movie\\(s\\) imported");
        ASSERT_GE(films, 0);
        const QStringList stopped = parts.filter(QRegularExpression(QStringLiteral("^2:Out of memory")));
        if (films < 4000) {
            ++told;
            ASSERT_EQ(stopped.size(), 1);
            const QRegularExpressionMatch notImported =
                QRegularExpression(
                    QStringLiteral("^2:Out of memory - (\\d+) movie\\(s\\) not imported: \"Film (\\d+)\""))
                    .match(stopped.first());
            ASSERT_TRUE(notImported.hasMatch());
            EXPECT_EQ(notImported.captured(1).toInt(), 4000 - films);
            EXPECT_EQ(notImported.captured(2).toInt(), films + 1);
        } else {
            EXPECT_TRUE(stopped.isEmpty());
        }
        // The first films, whole: each with its poster and its 3 + ID % 4 loans.
        int loans = 0;
        for (int id = 1; id <= films; ++id)
            loans += 3 + id % 4;
        EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("PRAGMA integrity_check;")).trimmed(),
                  QStringLiteral("ok"));
        EXPECT_EQ(
            cvxTest::sqliteShell(copy, QStringLiteral("SELECT count(*), coalesce(min(ID), 0), coalesce(max(ID), 0), "
                                                      "count(DISTINCT TitreVF) FROM films "
                                                      "WHERE TitreVF = 'Film ' || ID;"))
                .trimmed(),
            QStringLiteral("%1|%2|%1|%1").arg(films).arg(films > 0 ? 1 : 0));
        EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("SELECT count(*) FROM films;")).trimmed().toInt(), films);
        EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("SELECT count(*) FROM emprunteurs "
                                                            "WHERE IDFilm IN (SELECT ID FROM films);"))
                      .trimmed()
                      .toInt(),
                  loans);
        EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("SELECT count(*) FROM emprunteurs;")).trimmed().toInt(),
                  loans);
        EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("SELECT count(DISTINCT IDFilm) FROM affiches;"))
                      .trimmed()
                      .toInt(),
                  films);
        EXPECT_EQ(counted("lent\\(s\\) imported"), loans);
        EXPECT_EQ(counted("cover\\(s\\) imported"), films);
    }
    // The room given is too little for the write-out: some runs must have met the lack of memory.
    EXPECT_GT(told, 0);
}

namespace {

// The count a capped import's line tells of what ("4:<n> what"), or -1 when it tells none or more.
int countTold(const QStringList& parts, const char* what)
{
    const QStringList found = parts.filter(QRegularExpression(QStringLiteral("^4:\\d+ %1$").arg(QLatin1String(what))));
    return found.size() == 1 ? found.first().section(u':', 1).section(u' ', 0, 0).toInt() : -1;
}

// How a capped import of so many films ended, held to its profile as the sqlite3 shell reads it:
// out of memory in its read with nothing written, or its films imported counted as the profile
// holds them, and when fewer than all, stopped "Out of memory" with the rest counted not imported.
struct CappedEnd
{
    enum How
    {
        ReadRanOut,
        Stopped,
        Done
    };
    QStringList parts;
    QString copy;
    int films = 0;
    How how = Done;
};

void checkCappedEnd(const QString& line, int all, CappedEnd& end)
{
    end.parts = line.split(QStringLiteral(" | "));
    end.copy = end.parts.first().section(u' ', 1);
    end.films = cvxTest::sqliteShell(end.copy, QStringLiteral("SELECT count(*) FROM films;")).trimmed().toInt();
    const int imported = countTold(end.parts, "movie\\(s\\) imported");
    const QStringList stopped = end.parts.filter(QRegularExpression(QStringLiteral("^2:Out of memory")));
    if (end.parts.contains(QStringLiteral("2:Out of memory")) && imported < 0) {
        // The read ran out: nothing was written.
        end.how = CappedEnd::ReadRanOut;
        EXPECT_EQ(end.films, 0);
        return;
    }
    ASSERT_EQ(imported, end.films);
    if (end.films < all) {
        end.how = CappedEnd::Stopped;
        ASSERT_EQ(stopped.size(), 1);
        const QRegularExpressionMatch notImported =
            QRegularExpression(QStringLiteral("^2:Out of memory - (\\d+) movie")).match(stopped.first());
        ASSERT_TRUE(notImported.hasMatch());
        EXPECT_EQ(notImported.captured(1).toInt(), all - end.films);
    } else {
        end.how = CappedEnd::Done;
        EXPECT_TRUE(stopped.isEmpty());
    }
}

// The CSV, AMC and title list files of so many films, "Film 1" onward, and an empty profile.
void writeFlatSources(const QString& folder, const QString& profile, int films)
{
    QByteArray csv;
    QByteArray amc = "Number,Checked,TranslatedTitle\n";
    QByteArray titles;
    for (int id = 1; id <= films; ++id) {
        const QByteArray n = QByteArray::number(id);
        csv += n + ",,Film " + n + '\n';
        amc += n + ",1,Film " + n + '\n';
        titles += "Film " + n + '\n';
    }
    ASSERT_TRUE(cvxTest::writeFile(folder + QStringLiteral("/films.csv"), csv) &&
                cvxTest::writeFile(folder + QStringLiteral("/amc.csv"), amc) &&
                cvxTest::writeFile(folder + QStringLiteral("/titles.txt"), titles));
    ASSERT_EQ(cvxDatabase::CreateSQLiteDatabase(profile).code, 0);
    cvxTest::setChildVariable("CVX_IMPORT_SOURCE", folder);
    cvxTest::setChildVariable("CVX_IMPORT_TARGET", profile);
}

} // namespace

// The CSV, AMC and title list imports of 100,000 films, each in fresh processes with a few MB of
// address space to spare, capped before the read or only before the write-out, with one allocator
// arena and with the system's. Each run ends told "Out of memory" with the profile untouched, or
// done, or stopped in its write-out with the films not imported counted; the profile, read with
// the sqlite3 shell, holds exactly the first films told imported. Memory that ran out in a QHash
// insert or past the reserve in Qt's own code ended the program, or the run ended told
// "std::bad_alloc" with no count.
TEST(ImportReader, FlatImportsWithoutMemoryEndToldSoWithTheirCounts)
{
    constexpr int kFilms = 100000;
    const QString source = cvxTest::tempPath(QStringLiteral("flat"));
    const QString profile = cvxTest::tempPath(QStringLiteral("profile.data"));
    ASSERT_NO_FATAL_FAILURE(writeFlatSources(source, profile, kFilms));
    std::vector<CappedRun> runs;
    // Capped before the write-out with one arena, each kind ran out of memory before its tally was
    // made, and was told "std::bad_alloc" with no count.
    for (const char* kind : {"csv", "amc", "titles"}) {
        runs.push_back({6, true, true, kind});
        runs.push_back({24, false, false, kind});
    }
    QStringList lines;
    ASSERT_NO_FATAL_FAILURE(runCapped(runs, lines));
    int told = 0;
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        CappedEnd end;
        ASSERT_NO_FATAL_FAILURE(checkCappedEnd(line, kFilms, end));
        if (end.how != CappedEnd::Done)
            ++told;
        if (end.how == CappedEnd::ReadRanOut)
            continue;
        const QString& copy = end.copy;
        const int films = end.films;
        EXPECT_EQ(
            cvxTest::sqliteShell(copy, QStringLiteral("SELECT count(*), coalesce(max(ID), 0), count(DISTINCT TitreVF) "
                                                      "FROM films WHERE TitreVF = 'Film ' || ID;"))
                .trimmed(),
            QStringLiteral("%1|%1|%1").arg(films));
    }
    EXPECT_GT(told, 0);
}

namespace {

// The picture each film of the AMC file with pictures names, by its number, and whether it is one:
// most a small JPEG; every tenth a PNG of 1000 x 1500 pixels (a few KB to read, 6 MB decoded), one
// in two of them of a palette; every tenth after the fifth a JPEG as large; and some damaged,
// missing, no picture at all, or JPEG bytes under another extension.
struct AmcPicture
{
    const char* file;
    bool poster;
};

AmcPicture amcPictureOf(int id)
{
    if (id == 7)
        return {"jpeg-named.png", true};
    if (id == 17)
        return {"cover.TBN", true};
    if (id % 20 == 0)
        return {"large.png", true};
    if (id % 20 == 10)
        return {"palette.png", true};
    if (id % 10 == 5)
        return {"large.jpg", true};
    switch (id % 50) {
    case 3:
        return {"cut.jpg", false}; // ends before its frame
    case 13:
        return {"crc.png", false}; // its header's checksum wrong
    case 23:
        return {"text.jpg", false};
    case 33:
        return {"missing.jpg", false};
    default:
        return {"small.jpg", true};
    }
}

void writeAmcPosters(const QString& folder, const QString& profile, int films)
{
    const QByteArray small = encoded(picture(Qt::darkCyan, 120, 160), "jpeg");
    const QByteArray png = encoded(picture(Qt::darkRed, 1000, 1500), "png");
    QByteArray crc = png;
    crc[30] = char(crc[30] ^ 1);
    const std::pair<const char*, QByteArray> files[] = {
        {"small.jpg", small},
        {"large.png", png},
        {"palette.png", encoded(picture(Qt::darkGreen, 1000, 1500).convertToFormat(QImage::Format_Indexed8), "png")},
        {"large.jpg", encoded(picture(Qt::darkBlue, 1000, 1500), "jpeg")},
        {"cut.jpg", small.left(20)},
        {"crc.png", crc},
        {"text.jpg", "not a picture\n"},
        {"jpeg-named.png", small},
        {"cover.TBN", small},
    };
    for (const auto& [name, bytes] : files)
        ASSERT_TRUE(cvxTest::writeFile(folder + QStringLiteral("/pictures/") + QLatin1String(name), bytes));
    QByteArray amc = "Number,Checked,TranslatedTitle,Picture\n";
    for (int id = 1; id <= films; ++id) {
        const QByteArray n = QByteArray::number(id);
        amc += n + ",1,Film " + n + ",pictures\\" + amcPictureOf(id).file + '\n';
    }
    ASSERT_TRUE(cvxTest::writeFile(folder + QStringLiteral("/amc-posters.csv"), amc));
    ASSERT_EQ(cvxDatabase::CreateSQLiteDatabase(profile).code, 0);
    cvxTest::setChildVariable("CVX_IMPORT_SOURCE", folder);
    cvxTest::setChildVariable("CVX_IMPORT_TARGET", profile);
}

} // namespace

// The AMC import of films whose pictures are files, JPEG and PNG, some damaged or not pictures at
// all, in fresh processes across 24 to 60 MB of address space to spare, capped for the read and
// for the whole import, with one allocator arena and with the system's. Each run
// ends in time, told "Out of memory" with the profile untouched, or done, or stopped in its
// write-out with the films not imported counted; the profile, read with the sqlite3 shell, holds
// the first films told imported, each with a poster exactly when its file is a picture, JPEG bytes
// under another extension too. The pictures were read by QtGui's reader, which scaled a PNG of a
// palette down through QtGui's thread pool: where no thread could start (no room for its stack),
// the read waited for good.
TEST(ImportReader, AnAmcImportOfPictureFilesWithoutMemoryEndsToldSoWithItsPosters)
{
    constexpr int kFilms = 200;
    const QString source = cvxTest::tempPath(QStringLiteral("amc"));
    const QString profile = cvxTest::tempPath(QStringLiteral("profile.data"));
    ASSERT_NO_FATAL_FAILURE(writeAmcPosters(source, profile, kFilms));
    std::vector<CappedRun> runs;
    for (const CappedRun& run : sweep(24, 60, false)) {
        runs.push_back({run.spare, run.oneArena, false, "amcposters", true});
        runs.push_back({run.spare, run.oneArena, false, "amcposters", false});
    }
    QStringList lines;
    ASSERT_NO_FATAL_FAILURE(runCapped(runs, lines));
    int told = 0;
    int done = 0;
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        CappedEnd end;
        ASSERT_NO_FATAL_FAILURE(checkCappedEnd(line, kFilms, end));
        if (end.how == CappedEnd::Done)
            ++done;
        else
            ++told;
        if (end.how == CappedEnd::ReadRanOut)
            continue;
        const QString& copy = end.copy;
        const int films = end.films;
        // The first films, each with a poster where its file is a picture, stored in JPEG.
        QStringList posters;
        for (int id = 1; id <= films; ++id)
            if (amcPictureOf(id).poster)
                posters << QString::number(id);
        EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("SELECT count(*), coalesce(max(ID), 0) FROM films "
                                                            "WHERE TitreVF = 'Film ' || ID;"))
                      .trimmed(),
                  QStringLiteral("%1|%1").arg(films));
        EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("SELECT group_concat(IDFilm) FROM (SELECT DISTINCT IDFilm "
                                                            "FROM affiches WHERE hex(substr(Affiche, 1, 3)) = 'FFD8FF' "
                                                            "ORDER BY IDFilm);"))
                      .trimmed(),
                  posters.join(u','));
        EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("SELECT count(*) FROM affiches;")).trimmed().toInt(),
                  posters.size());
        EXPECT_EQ(countTold(end.parts, "cover\\(s\\) imported"), posters.size());
    }
    // Some runs must have met the lack of memory, and some had the room to end.
    EXPECT_GT(told, 0);
    EXPECT_GT(done, 0);
}

// The AMC import of ten films whose pictures are files of 6,000 x 4,000 pixels, 96 MB decoded: a
// JPEG, stored as it is, and for every fifth film a PNG, decoded whole to be stored in JPEG. Each
// in a fresh process in a memory group of v1, where the kernel kills a process past its limit
// instead of refusing it room: of 80 MB, told "Out of memory" with the films and posters the
// profile holds counted (sqlite3 shell), and of 144 MB, done with every poster. The PNG pictures
// were decoded past what the group left, and the run of 80 MB was killed, never told.
TEST(ImportReader, AnAmcImportOfLargePicturesInAMemoryGroupEndsToldSoOrDone)
{
    constexpr int kFilms = 10;
    const QString source = cvxTest::tempPath(QStringLiteral("amc-large"));
    const QString profile = cvxTest::tempPath(QStringLiteral("profile-large.data"));
    ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("/pictures")));
    // The PNG in 24 bits a pixel, where ImageMagick would write a picture of one colour with a palette.
    for (const auto& [file, kind] : {std::pair("big.jpg", ""), std::pair("big.png", "PNG24:")}) {
        QByteArray made;
        ASSERT_EQ(cvxTest::convertPicture(
                      {QStringLiteral("-size"), QStringLiteral("6000x4000"), QStringLiteral("xc:#3c78b4")},
                      QLatin1String(kind) + source + QStringLiteral("/pictures/") + QLatin1String(file), &made),
                  0)
            << made.toStdString();
    }
    QByteArray amc = "Number,Checked,TranslatedTitle,Picture\n";
    for (int id = 1; id <= kFilms; ++id) {
        const QByteArray n = QByteArray::number(id);
        amc += n + ",1,Film " + n + (id % 5 == 0 ? ",pictures\\big.png\n" : ",pictures\\big.jpg\n");
    }
    ASSERT_TRUE(cvxTest::writeFile(source + QStringLiteral("/amc-posters.csv"), amc));
    ASSERT_EQ(cvxDatabase::CreateSQLiteDatabase(profile).code, 0);
    cvxTest::setChildVariable("CVX_IMPORT_SOURCE", source);
    cvxTest::setChildVariable("CVX_IMPORT_TARGET", profile);
    bool ranOut = false;
    for (const int groupMb : {80, 144}) {
        SCOPED_TRACE(QStringLiteral("a group of %1 MB").arg(groupMb).toStdString());
        cvxTest::MemoryGroup group(qint64(groupMb) << 20);
        if (!group.made())
            GTEST_SKIP() << "no group of v1 here: " << group.why().toStdString();
        const cvxTest::ChildEnd end =
            cvxTest::runChildren("ImportWithoutMemory",
                                 {{{QStringLiteral("CVX_MEMORY_GROUP"), group.folder()},
                                   {QStringLiteral("CVX_IMPORT_KIND"), QStringLiteral("amcposters")},
                                   {QStringLiteral("CVX_SPARE_MB"), QStringLiteral("0")}}},
                                 240000)
                .front();
        ASSERT_TRUE(end.ended && end.normal) << end.output.toStdString() << end.errors.toStdString();
        const QString line = QString::fromUtf8(end.output).trimmed();
        SCOPED_TRACE(line.toStdString());
        CappedEnd told;
        ASSERT_NO_FATAL_FAILURE(checkCappedEnd(line, kFilms, told));
        EXPECT_EQ(cvxTest::sqliteShell(told.copy, QStringLiteral("SELECT count(*) FROM affiches "
                                                                 "WHERE hex(substr(Affiche, 1, 3)) = 'FFD8FF';"))
                      .trimmed()
                      .toInt(),
                  told.films);
        EXPECT_EQ(countTold(told.parts, "cover\\(s\\) imported"), told.films);
        if (groupMb == 80)
            ranOut = told.how != CappedEnd::Done;
        else
            EXPECT_EQ(told.how, CappedEnd::Done);
    }
    EXPECT_TRUE(ranOut);
}
