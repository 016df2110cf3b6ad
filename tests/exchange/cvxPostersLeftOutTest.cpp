#include "cvxExportTestSupport.h"
#include "cvxImportTestSupport.h"
#include "cvxImportWriter.h"
#include "cvxPictureFaults.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace cvxExportTest;

namespace {

QString leftOutShell(const QString& db, const QString& sql)
{
    int exit = -1;
    const QString out = cvxTest::sqliteShell(db, QStringLiteral(".headers off\n.mode list\n") + sql, &exit);
    EXPECT_EQ(exit, 0) << out.toStdString();
    return out;
}

cvxImport::ProfileSettings leftOutImportSettings(const QString& file)
{
    cvxImport::ProfileSettings s;
    s.database.type = QStringLiteral("RealSQL");
    s.database.filename = file;
    s.tempFolder = cvxTest::tempPath(QStringLiteral("tmp/"));
    return s;
}

// A picture of noise in that format ("PNG", "JPG"), so that its data are long enough to be cut inside.
QByteArray noisePicture(int width, int height, const char* format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(5);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// A JPEG without its quantization tables: its header is read, its data can't be decoded.
QByteArray jpegWithoutTables(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG"));
    for (qsizetype at; (at = bytes.indexOf("\xFF\xDB")) > 0;)
        bytes.remove(at, 2 + (quint8(bytes[at + 2]) << 8 | quint8(bytes[at + 3])));
    return bytes;
}

} // namespace

// The posters of an XML export's folder that can't be stored, read and written as the import
// window runs them: each film is imported without its poster, the poster named once in the run's
// lines with why; the other is stored. The thin one got a thumbnail of no height, so its film went
// without it silently; the one whose header claims 100,000 x 100,000 pixels ended the run "Out of
// memory" with no film imported; the damaged ones went without a word.
TEST(PostersLeftOut, TheImportStoresTheFilmsAndNamesEachPoster)
{
    const QString source = seededDatabase(QStringLiteral("source.data"));
    const QString folder = cvxTest::tempPath(QStringLiteral("xml/"));
    const Outcome exported = run(options(source, folder));
    ASSERT_FALSE(exported.echec) << exported.lines.join(u'\n').toStdString();
    const QString posters = folder + QStringLiteral("Posters/");
    ASSERT_EQ(QDir(posters).entryList(QDir::Files).size(), 2); // films 7 and 123456

    QImage thin(66000, 4, QImage::Format_RGB32);
    thin.fill(Qt::blue);
    QByteArray thinPng;
    QBuffer buffer(&thinPng);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(thin.save(&buffer, "PNG"));
    const QByteArray noise = noisePicture(64, 48);
    const struct
    {
        const char* file;
        QByteArray bytes;
        const char* told; // after "Poster <file>"
    } cases[] = {
        {"Cinovaxel_01234.PNG", thinPng, " (66000 x 4): JPEG holds no side over 65,500 pixels"},
        {"Cinovaxel_00008.PNG", cvxTest::pictureClaiming("png", 100000, 100000),
         " (100000 x 100000): The picture is too large to open"},
        {"Cinovaxel_00009.PNG", noise.left(noise.size() / 2), ": The picture's data is damaged"},
        // In the place of the one exported; told as the codec tells it wherever it is read.
        {"Cinovaxel_00007.JPG", jpegWithoutTables(40, 60), ": The picture's data is damaged"},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(cvxTest::writeFile(posters + QLatin1String(c.file), c.bytes));

    const QString target = cvxDatabaseTest::newFilmDatabase(QStringLiteral("target.data"));
    cvxImport::Data data;
    data.EmpruntsImport.emplace();
    data.ImportParameters = QVariantHash{{cvxImport::kMoviePath, QString(folder + "Cinovaxel_Movies.XML")},
                                         {cvxImport::kPosterPath, posters},
                                         {cvxImport::kForceFilmVu, false}};
    RecordingReport report;
    cvxImport::Reader(data, report, leftOutImportSettings(target)).ThreadAction(cvxImport::XMLSource);
    ASSERT_FALSE(data.PreProcessError) << report.messages.join(u'\n').toStdString();
    cvxImport::Writer(data, report, leftOutImportSettings(target)).ImportDatabase();

    const std::string messages = report.messages.join(u'\n').toStdString();
    EXPECT_TRUE(report.messages.filter(QStringLiteral("Out of memory")).isEmpty()) << messages;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString line = QStringLiteral("Poster ") + QDir::toNativeSeparators(posters + QLatin1String(c.file));
        EXPECT_EQ(report.messages.filter(line).size(), 1) << messages;
        EXPECT_TRUE(report.messages.contains(QStringLiteral("0:") + line + QLatin1String(c.told))) << messages;
    }
    EXPECT_TRUE(report.messages.contains(QStringLiteral("4:5 movie(s) imported"))) << messages;
    EXPECT_TRUE(report.messages.contains(QStringLiteral("4:1 cover(s) imported"))) << messages;
    EXPECT_EQ(leftOutShell(target, QStringLiteral("SELECT count(*) FROM films;")), QStringLiteral("5\n"));
    EXPECT_EQ(leftOutShell(target, QStringLiteral("SELECT f.TitreVF FROM affiches a JOIN films f ON f.ID = a.IDFilm "
                                                  "ORDER BY f.TitreVF;")),
              QStringLiteral("..\n"));
}

// A stored poster whose picture the codec refuses for its size, and a stored JPEG cut short, in the
// exports that write poster files (XML, media center): the run goes on and ends well, the film of
// the first exported without its poster file, the poster named in the run's lines as the file it
// would have been; the second written as Qt shows it, and named once with why, as the imports and
// the phone export name it. The first went without a word, the second was written without one.
TEST(PostersLeftOut, TheExportsNameAStoredPosterTheyCantReadOrWriteCutShort)
{
    const QString db = seededDatabase();
    const QString claim = cvxTest::tempPath(QStringLiteral("claim.jpg"));
    ASSERT_TRUE(cvxTest::writeFile(claim, cvxTest::pictureClaiming("jpeg", 9000, 9000)));
    const QString cut = cvxTest::tempPath(QStringLiteral("cut.jpg"));
    const QByteArray jpeg = noisePicture(200, 300, "JPG");
    ASSERT_TRUE(cvxTest::writeFile(cut, jpeg.left(jpeg.size() / 2)));
    (void)leftOutShell(
        db, QStringLiteral("INSERT INTO affiches (IDFilm, Taille, Affiche) VALUES (1234, 1, readfile('%1')), "
                           "(9, 1, readfile('%2'));")
                .arg(claim, cut));
    const struct
    {
        const char* name;
        cvxExportOptions::Format format;
        const char* file; // the poster file of film 1234, a regular expression
        bool smaller;     // the posters made smaller as they are written: the large one decoded at an eighth
    } cases[] = {
        {"xml", cvxExportOptions::Format::XML, "Posters/Cinovaxel_01234\\.JPG", false},
        {"xml, posters made smaller", cvxExportOptions::Format::XML, "Posters/Cinovaxel_01234\\.JPG", true},
        {"media center", cvxExportOptions::Format::MediaCenter, "[^/]*\\.tbn", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = cvxTest::tempPath(QStringLiteral("refused%1/").arg(++n));
        cvxExportOptions o = options(db, out);
        o.format = c.format;
        o.xbmcSousDossier = false;
        o.xbmcInclureAffiches = true;
        if (c.smaller) {
            o.redimensionnerAffiches = true;
            o.largeurMax = QStringLiteral("100");
            o.hauteurMax = QStringLiteral("150");
        }
        const Outcome r = run(o);
        const std::string lines = r.lines.join(u'\n').toStdString();
        EXPECT_FALSE(r.echec) << lines;
        EXPECT_EQ(r.films, 5) << lines;
        EXPECT_EQ(r.affiches, c.smaller ? 4 : 3) << lines;
        const QString head = QStringLiteral("^2\\|2026-03-05 07:08:09 : Poster ") + QRegularExpression::escape(out);
        const QRegularExpression cutTold(
            head + QStringLiteral("(.*) \\(200 x 300\\): The file is cut short: the picture is kept, its missing "
                                  "part grey$"));
        const QStringList cutNamed = r.lines.filter(cutTold);
        ASSERT_EQ(cutNamed.size(), 1) << lines;
        const QString written = out + cutTold.match(cutNamed.first()).captured(1);
        EXPECT_TRUE(QFileInfo::exists(written)) << written.toStdString();
        if (c.smaller)
            continue;
        const QRegularExpression told(head + QLatin1String(c.file) +
                                      QStringLiteral(" \\(9000 x 9000\\): The picture is too large to open$"));
        const QStringList named = r.lines.filter(told);
        ASSERT_EQ(named.size(), 1) << lines;
        EXPECT_TRUE(r.lines.filter(QStringLiteral("Out of memory")).isEmpty()) << lines;
        const QString file =
            named.first().section(QStringLiteral(" : Poster "), 1).section(QStringLiteral(" (9000 x 9000): "), 0, 0);
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
        // The other three posters' files, a film's name that begins with a dot making a hidden one.
        EXPECT_EQ(QDir(QFileInfo(file).path())
                      .entryList({QStringLiteral("*.JPG"), QStringLiteral("*.tbn")}, QDir::Files | QDir::Hidden)
                      .size(),
                  3);
    }
}

// The sources whose posters are picture files named by the source (a catalogue's CSV file, a disk
// scan's side pictures), read and written as the import window runs them: a picture that gives no
// thumbnail is named in the read's lines, and its film imported without it. They went without a
// word.
TEST(PostersLeftOut, TheReadNamesThePicturesOfItsSourceItLeavesOut)
{
    const QByteArray noise = noisePicture(64, 48);
    const struct
    {
        const char* film;
        QByteArray bytes;
        const char* told; // after "Poster <file>", none for a poster read
    } pictures[] = {
        {"Good", noisePicture(30, 40), nullptr},
        {"Huge", cvxTest::pictureClaiming("png", 100000, 100000),
         " (100000 x 100000): The picture is too large to open"},
        {"Broken", noise.left(noise.size() / 2), ": The picture's data is damaged"},
        // As a poster folder's: it was "not a JPEG, PNG, GIF or BMP picture".
        {"Empty", "", ": The file is empty"},
    };
    const struct
    {
        const char* name;
        cvxImport::ImportSteps step;
    } sources[] = {{"catalogue", cvxImport::AMCSource}, {"disk scan", cvxImport::ScanDiskSource}};
    for (const auto& source : sources) {
        SCOPED_TRACE(source.name);
        const QString folder = cvxTest::tempPath(QStringLiteral("%1/").arg(int(source.step)));
        QString csv = QStringLiteral("Number;OriginalTitle;TranslatedTitle;Picture\r\n");
        for (const auto& p : pictures) {
            const QString file = folder + QLatin1String(p.film) + QLatin1String(".png");
            ASSERT_TRUE(cvxTest::writeFile(file, p.bytes));
            ASSERT_TRUE(cvxTest::writeFile(folder + QLatin1String(p.film) + QLatin1String(".mkv"), "x"));
            csv += QStringLiteral("1;;%1;%1.png\r\n").arg(QLatin1String(p.film));
        }
        ASSERT_TRUE(cvxTest::writeFile(folder + QStringLiteral("films.csv"), csv.toLatin1()));
        const QString target = cvxDatabaseTest::newFilmDatabase(QStringLiteral("target%1.data").arg(int(source.step)));
        cvxImport::Data data;
        data.ImportParameters =
            source.step == cvxImport::AMCSource
                ? QVariantHash{{cvxImport::kFilePath, QString(folder + QStringLiteral("films.csv"))},
                               {cvxImport::kSeparator, QStringLiteral(";")},
                               {cvxImport::kDateFormat, QStringLiteral("JJ/MM/AAAA")},
                               {cvxImport::kReference, QStringLiteral("Number")},
                               {cvxImport::kWebAddress, QStringLiteral("None")}}
                : QVariantHash{{cvxImport::kFilePath, folder}, {cvxImport::kExtensionList, QStringList{"mkv"}}};
        RecordingReport report;
        cvxImport::Reader(data, report, leftOutImportSettings(target)).ThreadAction(source.step);
        ASSERT_FALSE(data.PreProcessError) << report.messages.join(u'\n').toStdString();
        ASSERT_EQ(data.FilmsImport.size(), 4);
        cvxImport::Writer(data, report, leftOutImportSettings(target)).ImportDatabase();

        const std::string messages = report.messages.join(u'\n').toStdString();
        for (const auto& p : pictures) {
            SCOPED_TRACE(p.film);
            const QString file = QFileInfo(folder + QLatin1String(p.film) + QLatin1String(".png")).canonicalFilePath();
            const QString line = QStringLiteral("Poster ") + QDir::toNativeSeparators(file);
            EXPECT_EQ(report.messages.filter(line).size(), p.told ? 1 : 0) << messages;
            if (p.told) {
                EXPECT_TRUE(report.messages.contains(QStringLiteral("0:") + line + QLatin1String(p.told))) << messages;
            }
        }
        EXPECT_TRUE(report.messages.contains(QStringLiteral("4:4 movie(s) imported"))) << messages;
        EXPECT_EQ(
            leftOutShell(target, QStringLiteral("SELECT f.TitreVF FROM affiches a JOIN films f ON f.ID = a.IDFilm;")),
            QStringLiteral("Good\n"));
    }
}
