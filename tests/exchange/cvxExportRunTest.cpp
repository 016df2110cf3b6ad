#include "cvxChildProcess.h"
#include "cvxExportTestSupport.h"
#include "cvxTestProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace cvxExportTest;

namespace {

const QString kEnd = QStringLiteral("1|2026-03-05 07:08:09 : --- End of export  ---");
const QString kFailed = QStringLiteral("2|2026-03-05 07:08:09 : Error while exporting");

QString dataScript(const char* name)
{
    return CVX_FIXTURE("") + QLatin1String(name);
}

int xmllint(const QString& file)
{
    int exit = -1;
    (void)cvxTest::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, &exit);
    return exit;
}

// "400x600" as the file command reads a JPEG file's header.
QString jpegSize(const QString& file)
{
    const QString out = QString::fromUtf8(cvxTest::runProgram(QStringLiteral("file"), {QStringLiteral("-b"), file}));
    if (!out.startsWith(QLatin1String("JPEG image data")))
        return out.trimmed();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(", (\\d+)x(\\d+),")).match(out);
    return m.hasMatch() ? m.captured(1) + u'x' + m.captured(2) : out.trimmed();
}

QStringList tail(const QStringList& lines, int n)
{
    return lines.mid(qMax(0, lines.size() - n));
}

// Every file and folder under root, as find lists them.
QStringList listing(const QString& root)
{
    QStringList names = QString::fromUtf8(cvxTest::runProgram(QStringLiteral("find"),
                                                              {root, QStringLiteral("-mindepth"), QStringLiteral("1"),
                                                               QStringLiteral("-printf"), QStringLiteral("%P\n")}))
                            .split(u'\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
}

class ExportRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = seededDatabase();
        folder = cvxTest::tempPath(QStringLiteral("out/"));
    }
    QString db;
    QString folder;
};

} // namespace

TEST_F(ExportRun, XmlFilesHoldEveryFilmAndLoanAsTheDatabaseDumpGivesThem)
{
    for (const bool titre : {false, true}) {
        SCOPED_TRACE(titre);
        cvxExportOptions o = options(db, folder + (titre ? QLatin1String("t") : QLatin1String("n")));
        o.inclureNomFilm = titre;
        const Outcome out = run(o);
        const QString films = QDir(o.repertoire).filePath(o.nomFichierFilms);
        const QString loans = QDir(o.repertoire).filePath(o.nomFichierEmprunts);
        EXPECT_EQ(xmllint(films), 0);
        EXPECT_EQ(xmllint(loans), 0);
        int exit = -1;
        const QString report =
            python(dataScript("check_xml.py"),
                   {db, films, loans, titre ? QStringLiteral("1") : QStringLiteral("0"), idsText(seededIDs())}, &exit);
        EXPECT_EQ(exit, 0) << report.toStdString();
        EXPECT_EQ(tail(out.lines, 4),
                  (QStringList{QStringLiteral("0|5 movie(s) exported"), QStringLiteral("0|3 lent(s) exported"),
                               QStringLiteral("0|2 poster(s) exported"), kEnd}));
        // Prices keep "." whatever the locale; a CR comes back as a CR.
        const QByteArray bytes = cvxTest::readFile(films);
        EXPECT_TRUE(bytes.contains("<EntreePrix>12.50</EntreePrix>"));
        EXPECT_TRUE(bytes.contains("<EntreePrix>0.05</EntreePrix>"));
        EXPECT_TRUE(bytes.contains("Ann&#13;Bob"));
        EXPECT_FALSE(bytes.contains('\x0c'));
        // Nothing is left under a temporary name.
        EXPECT_EQ(QDir(o.repertoire).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

TEST_F(ExportRun, CsvFilesReadBackInEachEncodingWithEitherSeparatorAndHeader)
{
    const struct
    {
        const char* encodage;
        const char* codec;
    } encodings[] = {{"MacRoman", "mac_roman"}, {"ISOLatin1", "latin-1"}, {"UTF8", "utf-8"}, {"WindowsANSI", "cp1252"}};
    int n = 0;
    for (const auto& e : encodings)
        for (const char* sep : {",", ";"})
            for (const bool header : {true, false}) {
                SCOPED_TRACE(std::string(e.encodage) + sep + (header ? " header" : ""));
                cvxExportOptions o = options(db, folder + QString::number(++n));
                o.format = cvxExportOptions::Format::CSV;
                o.nomFichierFilms = QStringLiteral("Cinovaxel_Movies.CSV");
                o.nomFichierEmprunts = QStringLiteral("Cinovaxel_Lent.CSV");
                o.encodageCSV = QLatin1String(e.encodage);
                o.separateurCSV = QLatin1String(sep);
                o.libellesCSV = header;
                o.inclureNomFilm = n % 3 == 0;
                o.separateurDecimal = n % 2 ? QStringLiteral(",") : QStringLiteral(".");
                o.affiches = false;
                const Outcome out = run(o);
                EXPECT_FALSE(out.echec);
                int exit = -1;
                const QString report =
                    python(dataScript("check_csv.py"),
                           {db, QDir(o.repertoire).filePath(o.nomFichierFilms),
                            QDir(o.repertoire).filePath(o.nomFichierEmprunts), QLatin1String(e.codec),
                            QLatin1String(sep), header ? QStringLiteral("1") : QStringLiteral("0"), o.separateurDecimal,
                            o.inclureNomFilm ? QStringLiteral("1") : QStringLiteral("0"), idsText(seededIDs())},
                           &exit);
                EXPECT_EQ(exit, 0) << report.toStdString();
                EXPECT_EQ(out.films, 5);
                EXPECT_EQ(out.emprunts, 3);
            }
}

TEST_F(ExportRun, PostersAreNamedAfterTheirIdAndScaledToTheBox)
{
    const struct
    {
        bool redimensionner;
        const char* largeur;
        const char* hauteur;
        const char* film7;      // poster 400 x 600
        const char* film123456; // poster 100 x 150
    } cases[] = {
        {false, "", "", "400x600", "100x150"},     {false, "50", "50", "400x600", "100x150"},
        {true, "", "", "400x600", "100x150"},      {true, "0", "0", "400x600", "100x150"},
        {true, "200", "", "200x300", "100x150"},   {true, "300", "300", "200x300", "200x300"},
        {true, "150.9", "", "150x225", "100x150"}, {true, "-20", "abc", "400x600", "100x150"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.largeur) + "x" + c.hauteur);
        cvxExportOptions o = options(db, folder + QString::number(++n));
        o.films = o.emprunts = false;
        o.redimensionnerAffiches = c.redimensionner;
        o.largeurMax = QLatin1String(c.largeur);
        o.hauteurMax = QLatin1String(c.hauteur);
        const Outcome out = run(o);
        const QDir posters(QDir(o.repertoire).filePath(QStringLiteral("Posters")));
        EXPECT_EQ(posters.entryList(QDir::Files),
                  (QStringList{QStringLiteral("Cinovaxel_00007.JPG"), QStringLiteral("Cinovaxel_123456.JPG")}));
        EXPECT_EQ(jpegSize(posters.filePath(QStringLiteral("Cinovaxel_00007.JPG"))), QLatin1String(c.film7));
        EXPECT_EQ(jpegSize(posters.filePath(QStringLiteral("Cinovaxel_123456.JPG"))), QLatin1String(c.film123456));
        EXPECT_EQ(out.affiches, 2);
        EXPECT_EQ(out.films, 0);
    }
}

TEST_F(ExportRun, StopFinishesTheFilesWithTheFilmsDone)
{
    cvxExportOptions o = options(db, folder);
    const Outcome out = run(o, [](qint64 fait) { return fait >= 2; });
    EXPECT_TRUE(out.stoppe);
    // Stopped at the second film of those the database holds.
    const QString films = cvxTest::sqliteShell(db, QStringLiteral("SELECT count(*) FROM films;")).trimmed();
    EXPECT_EQ(tail(out.lines, 5),
              (QStringList{QStringLiteral("1|2026-03-05 07:08:09 : Export canceled (2/%1)").arg(films),
                           QStringLiteral("0|2 movie(s) exported"), QStringLiteral("0|3 lent(s) exported"),
                           QStringLiteral("0|1 poster(s) exported"), kEnd}));
    int exit = -1;
    const QString report =
        python(dataScript("check_xml.py"),
               {db, QDir(folder).filePath(o.nomFichierFilms), QDir(folder).filePath(o.nomFichierEmprunts),
                QStringLiteral("0"), QStringLiteral("7,1234")},
               &exit);
    EXPECT_EQ(exit, 0) << report.toStdString();
}

// Each failure says what failed, counts only what was written, and leaves older files whole.
TEST_F(ExportRun, FailuresInTheMiddleLeaveOlderFilesIntact)
{
    const QString old = QStringLiteral("older export");
    const auto withOldFiles = [&](const QString& dir) {
        for (const char* name : {"Cinovaxel_Movies.XML", "Cinovaxel_Lent.XML", "Cinovaxel_Movies.CSV"})
            EXPECT_TRUE(cvxTest::writeFile(QDir(dir).filePath(QLatin1String(name)), old.toUtf8()));
    };
    const auto oldFilesIntact = [&](const QString& dir) {
        for (const char* name : {"Cinovaxel_Movies.XML", "Cinovaxel_Lent.XML", "Cinovaxel_Movies.CSV"})
            EXPECT_EQ(cvxTest::readFile(QDir(dir).filePath(QLatin1String(name))), old.toUtf8()) << name;
    };

    {
        SCOPED_TRACE("posters folder is a file");
        cvxExportOptions o = options(db, folder + QLatin1String("a"));
        withOldFiles(o.repertoire);
        QDir(o.repertoire).rmdir(QStringLiteral("Posters"));
        ASSERT_TRUE(cvxTest::writeFile(QDir(o.repertoire).filePath(QStringLiteral("Posters")), "x"));
        const Outcome out = run(o);
        EXPECT_TRUE(out.echec);
        ASSERT_GE(out.lines.size(), 3);
        EXPECT_TRUE(out.lines.at(0).startsWith(QLatin1String("2|2026-03-05 07:08:09 : Unable to save ")));
        EXPECT_TRUE(out.lines.at(0).contains(QLatin1String("Cinovaxel_00007.JPG")));
        EXPECT_EQ(out.lines.mid(1), (QStringList{kFailed, kEnd}));
        oldFilesIntact(o.repertoire);
    }
    {
        SCOPED_TRACE("export folder that can't take files");
        cvxExportOptions o = options(db, folder + QLatin1String("b"));
        const QString blocker = QDir(o.repertoire).filePath(QStringLiteral("file"));
        ASSERT_TRUE(cvxTest::writeFile(blocker, "x"));
        o.repertoire = QDir(blocker).filePath(QStringLiteral("inside"));
        o.affiches = false;
        const Outcome out = run(o);
        EXPECT_FALSE(out.echec);
        ASSERT_EQ(out.lines.size(), 6);
        EXPECT_TRUE(out.lines.at(0).contains(QLatin1String("Cinovaxel_Movies.XML")));
        EXPECT_TRUE(out.lines.at(1).contains(QLatin1String("Cinovaxel_Lent.XML")));
        EXPECT_EQ(out.lines.mid(2),
                  (QStringList{QStringLiteral("0|0 movie(s) exported"), QStringLiteral("0|0 lent(s) exported"),
                               QStringLiteral("0|0 poster(s) exported"), kEnd}));
    }
    {
        SCOPED_TRACE("a full disk while the films file is saved");
        cvxExportOptions o = options(db, folder + QLatin1String("c"));
        withOldFiles(o.repertoire);
        o.affiches = false;
        Outcome out;
        {
            cvxTest::FileSizeLimit limit(1500);
            out = run(o);
        }
        // The loans file is small enough: it is written and counted, the films file is not.
        EXPECT_TRUE(out.lines.at(0).contains(QLatin1String("Unable to save"))) << out.lines.join(u'\n').toStdString();
        EXPECT_TRUE(out.lines.contains(QStringLiteral("0|0 movie(s) exported")));
        EXPECT_TRUE(out.lines.contains(QStringLiteral("0|3 lent(s) exported")));
        EXPECT_EQ(cvxTest::readFile(QDir(o.repertoire).filePath(QStringLiteral("Cinovaxel_Movies.XML"))), old.toUtf8());
        EXPECT_EQ(xmllint(QDir(o.repertoire).filePath(QStringLiteral("Cinovaxel_Lent.XML"))), 0);
    }
    {
        SCOPED_TRACE("CSV stream cut off");
        cvxExportOptions o = options(db, folder + QLatin1String("d"));
        withOldFiles(o.repertoire);
        o.format = cvxExportOptions::Format::CSV;
        o.nomFichierFilms = QStringLiteral("Cinovaxel_Movies.CSV");
        o.emprunts = o.affiches = false;
        Outcome out;
        {
            cvxTest::FileSizeLimit limit(600);
            o.selectedID = QList<qint64>(3000, 7);
            out = run(o);
        }
        EXPECT_TRUE(out.echec);
        EXPECT_EQ(tail(out.lines, 2), (QStringList{kFailed, kEnd}));
        oldFilesIntact(o.repertoire);
    }
    {
        SCOPED_TRACE("database gone, selection scope");
        cvxExportOptions o = options(db, folder + QLatin1String("e"));
        withOldFiles(o.repertoire);
        ASSERT_TRUE(QFile::remove(db));
        const Outcome out = run(o);
        EXPECT_TRUE(out.echec);
        ASSERT_EQ(out.lines.size(), 3);
        EXPECT_TRUE(out.lines.at(0).startsWith(QLatin1String("2|2026-03-05 07:08:09 : SQL error ")));
        EXPECT_TRUE(out.lines.at(0).endsWith(u')'));
        EXPECT_EQ(out.lines.mid(1), (QStringList{kFailed, kEnd}));
        oldFilesIntact(o.repertoire);
    }
}

// A run that fails after some films takes back the files it made where nothing stood (posters,
// media-center files and their own folders); what stood there before stays as it was.
TEST_F(ExportRun, AFailedRunTakesBackWhatItMade)
{
    const QString media = cvxTest::tempPath(QStringLiteral("media/Jour/"));
    (void)cvxTest::sqliteShell(
        db, QStringLiteral("UPDATE films SET MediaType='DOSSIER', MediaChemin='%1' WHERE ID=123456;").arg(media));
    using Format = cvxExportOptions::Format;
    const struct
    {
        const char* what;
        Format format;
        const char* blocker; // a folder under the name the third film's picture takes
    } cases[] = {
        {"XML", Format::XML, "Posters/Cinovaxel_123456.JPG"},
        {"CSV", Format::CSV, "Posters/Cinovaxel_123456.JPG"},
        {"media center, own folders", Format::MediaCenter, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cvxExportOptions o = options(db, folder + QString::number(++n) + u'/');
        o.format = c.format;
        o.xbmcInclureAffiches = o.xbmcCreerFichierISO = true;
        const QString blocked = c.blocker ? QDir(o.repertoire).filePath(QLatin1String(c.blocker))
                                          : QDir(media).filePath(QStringLiteral("...tbn"));
        ASSERT_TRUE(QDir().mkpath(blocked));
        // An earlier file of a film without a poster, and the user's own beside the media.
        ASSERT_TRUE(
            cvxTest::writeFile(QDir(o.repertoire).filePath(QStringLiteral("Posters/Cinovaxel_00009.JPG")), "older"));
        ASSERT_TRUE(cvxTest::writeFile(media + QStringLiteral("Jour.mkv"), "video"));
        const QStringList before = listing(o.repertoire);
        const QStringList mediaBefore = listing(media);

        const Outcome out = run(o);
        EXPECT_TRUE(out.echec);
        EXPECT_EQ(tail(out.lines, 2), (QStringList{kFailed, kEnd})) << out.lines.join(u'\n').toStdString();
        EXPECT_EQ(listing(o.repertoire), before);
        EXPECT_EQ(listing(media), mediaBefore);
        EXPECT_EQ(cvxTest::readFile(QDir(o.repertoire).filePath(QStringLiteral("Posters/Cinovaxel_00009.JPG"))),
                  "older");
    }
}

// The media-center export of the test below. Once the first film is written, the address space is
// capped a little above what the run holds, far below what the next film's synopsis needs.
CVX_TEST_CHILD(ExportWithoutMemoryChild)
{
    cvxExportOptions o = options(qEnvironmentVariable("CVX_EXPORT_DB"), qEnvironmentVariable("CVX_EXPORT_FOLDER"));
    o.format = cvxExportOptions::Format::MediaCenter;
    o.xbmcInclureAffiches = true;
    QStringList made;
    const Outcome out = run(o, [&](qint64 fait) {
        if (fait == 1 && made.isEmpty()) {
            made = listing(o.repertoire);
            const rlim_t cap = rlim_t(usedAddressSpace()) + (rlim_t(8) << 20);
            const rlimit limit{cap, cap};
            EXPECT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
        }
        return false;
    });
    std::printf("made before the cap: %s\n%s\n", qPrintable(made.join(u',')), qPrintable(out.lines.join(u'\n')));
}

// A run that can't get memory part-way fails as any failed run does: it says so, and takes back
// the folders, NFO files and pictures it had made.
TEST_F(ExportRun, RunningOutOfMemoryTakesBackWhatItMade)
{
    // 16 million characters in each synopsis after the first film's.
    int exit = -1;
    (void)cvxTest::sqliteShell(
        db, QStringLiteral("UPDATE films SET Synopsis=replace(hex(zeroblob(8000000)), '0', 'x') WHERE ID<>7;"), &exit);
    ASSERT_EQ(exit, 0);
    cvxTest::setChildVariable("CVX_EXPORT_DB", db);
    cvxTest::setChildVariable("CVX_EXPORT_FOLDER", folder);
    (void)options(db, folder);
    const QStringList before = listing(folder);

    const cvxTest::ProgramRun child =
        cvxTest::execute(QCoreApplication::applicationFilePath(), cvxTest::childArguments("ExportWithoutMemoryChild"));
    EXPECT_EQ(child.exitCode, 0) << child.errors.toStdString();
    EXPECT_EQ(listing(folder), before);
    const QStringList output = QString::fromUtf8(child.output).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(output.isEmpty());
    for (const char* made : {"Noël/Tom & Jerry _Été_ à Noël.nfo", "Noël/Tom & Jerry _Été_ à Noël.tbn"})
        EXPECT_TRUE(output.first().contains(QString::fromUtf8(made))) << output.first().toStdString();
    EXPECT_EQ(tail(output, 3), (QStringList{QStringLiteral("2|2026-03-05 07:08:09 : Out of memory"), kFailed, kEnd}))
        << output.join(u'\n').toStdString();
}

namespace {

constexpr int kPosterFilms = 300;

// kPosterFilms films with a poster each, 600 x 900 pixels, every tenth stored in PNG, through the
// sqlite3 shell.
QString posterDatabase()
{
    const QString path = cvxDatabaseTest::newFilmDatabase(QStringLiteral("posters.data"));
    QImage picture(600, 900, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 160));
    const QString jpeg = cvxTest::tempPath(QStringLiteral("p.jpg"));
    const QString png = cvxTest::tempPath(QStringLiteral("p.png"));
    EXPECT_TRUE(picture.save(jpeg, "JPG") && picture.save(png, "PNG"));
    int exit = -1;
    const QString out = cvxTest::sqliteShell(
        path,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO films (ID, DateHeureMAJ, TitreVF, Synopsis, Support, NombreSupport, EntreeDate, "
                       "SortieDate, Sortie, PretEnCours, FilmVu) SELECT i, '2024-03-09 00:00:00', 'Film ' || i, "
                       "'Synopsis ' || i, 'DVD', 1, '0000-00-00', '0000-00-00', 'NON', 'NON', 'NON' FROM n;"
                       "INSERT INTO affiches (IDFilm, Taille, Affiche) SELECT ID, 1, CASE WHEN ID % 10 = 0 "
                       "THEN readfile('%2') ELSE readfile('%3') END FROM films;")
            .arg(kPosterFilms)
            .arg(png, jpeg),
        &exit);
    EXPECT_EQ(exit, 0) << out.toStdString();
    return path;
}

} // namespace

namespace {

// The options of an export child: films 1 to films of CVX_EXPORT_DB into CVX_EXPORT_FOLDER, as
// CVX_EXPORT_FORMAT ("XML" or "NFO").
cvxExportOptions childOptions(qint64 films)
{
    cvxExportOptions o = options(qEnvironmentVariable("CVX_EXPORT_DB"), qEnvironmentVariable("CVX_EXPORT_FOLDER"));
    o.selectedID.clear();
    for (qint64 id = 1; id <= films; ++id)
        o.selectedID << id;
    if (qEnvironmentVariable("CVX_EXPORT_FORMAT") == QLatin1String("NFO"))
        o.format = cvxExportOptions::Format::MediaCenter;
    return o;
}

} // namespace

// The export of posterDatabase() into CVX_EXPORT_FOLDER as CVX_EXPORT_FORMAT ("XML" or "NFO")
// gives it, with CVX_SPARE_MB of address space to spare past what the process holds with the
// profile open and a poster shown. Its log lines, one a line.
CVX_TEST_CHILD(ExportPostersWithoutMemory)
{
    const cvxExportOptions o = childOptions(kPosterFilms);
    {
        cvxDatabase db;
        ASSERT_EQ(cvxDatabaseTest::connectFile(db, o.database.filename), cvxDatabase::DBOk);
        ASSERT_FALSE(db.ReadID(1, true).Affiche.isNull());
    }
    ASSERT_TRUE(cvxTest::capAddressSpace());
    const Outcome out = run(o);
    ASSERT_TRUE(cvxTest::liftAddressSpaceCap());
    std::printf("%s\n", qPrintable(out.lines.join(u'\n')));
}

// Exports of films with posters, XML and media center, each in a fresh process with 16 to 208 MB
// of address space to spare, with the allocator's arenas as the system sets them and with one. Each
// run ends, in time: told "Out of memory" with the folder as it was, or done with every film's file
// and poster in it. Posters that could not be decoded for want of room passed for films without
// one ("300 movie(s) exported", "0 poster(s) exported"); and each poster went through QtGui's
// plugin lookup, whose lock a failure inside left held: the poster threads waited for good, and the
// run with them.
TEST_F(ExportRun, AnExportOfPostersWithoutMemoryEndsToldSoOrDone)
{
    const QString profile = posterDatabase();
    cvxTest::setChildVariable("CVX_EXPORT_DB", profile);
    struct Capped
    {
        const char* format;
        int spare;
        bool oneArena;
    };
    std::vector<Capped> runs;
    for (const char* format : {"XML", "NFO"})
        for (int mb = 16; mb <= 208; mb += 48)
            for (const bool oneArena : {true, false})
                runs.push_back({format, mb, oneArena});
    std::vector<QString> folders;
    std::vector<QHash<QString, QString>> variables;
    for (const Capped& c : runs) {
        folders.push_back(cvxTest::tempPath(QStringLiteral("capped%1/").arg(folders.size())));
        (void)options(profile, folders.back());
        variables.push_back({{QStringLiteral("CVX_EXPORT_FOLDER"), folders.back()},
                             {QStringLiteral("CVX_EXPORT_FORMAT"), QLatin1String(c.format)},
                             {QStringLiteral("CVX_SPARE_MB"), QString::number(c.spare)},
                             {QStringLiteral("MALLOC_ARENA_MAX"), c.oneArena ? QStringLiteral("1") : QString()}});
    }
    const std::vector<cvxTest::ChildEnd> ends = cvxTest::runChildren("ExportPostersWithoutMemory", variables);
    int told = 0;
    int done = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        const Capped& c = runs[r];
        const QStringList lines = QString::fromUtf8(ends[r].output).split(u'\n', Qt::SkipEmptyParts);
        SCOPED_TRACE(QStringLiteral("%1 with %2 MB to spare%3:\n%4")
                         .arg(QLatin1String(c.format))
                         .arg(c.spare)
                         .arg(QLatin1String(c.oneArena ? " and one arena" : ""))
                         .arg(lines.join(u'\n'))
                         .toStdString());
        ASSERT_TRUE(ends[r].ended) << "never ended";
        ASSERT_TRUE(ends[r].normal) << ends[r].errors.toStdString();
        const QStringList made = listing(folders[r]);
        if (lines.contains(QStringLiteral("2|2026-03-05 07:08:09 : Out of memory"))) {
            ++told;
            EXPECT_EQ(tail(lines, 2), (QStringList{kFailed, kEnd}));
            EXPECT_EQ(made, QStringList{QStringLiteral("Posters")});
            continue;
        }
        ++done;
        const QString films = QString::number(kPosterFilms);
        EXPECT_EQ(tail(lines, 4), (QStringList{QStringLiteral("0|%1 movie(s) exported").arg(films),
                                               QStringLiteral("0|0 lent(s) exported"),
                                               QStringLiteral("0|%1 poster(s) exported").arg(films), kEnd}));
        if (c.format == QLatin1String("XML")) {
            const QString xml = QDir(folders[r]).filePath(QStringLiteral("Cinovaxel_Movies.XML"));
            EXPECT_EQ(xmlPath(xml, QStringLiteral("count(/Cinovaxel_Films/Film)")), films);
            EXPECT_EQ(made.filter(QRegularExpression(QStringLiteral("^Posters/Cinovaxel_\\d+\\.JPG$"))).size(),
                      kPosterFilms);
            EXPECT_EQ(jpegSize(QDir(folders[r]).filePath(QStringLiteral("Posters/Cinovaxel_00010.JPG"))),
                      QStringLiteral("600x900"));
        } else {
            EXPECT_EQ(made.filter(QRegularExpression(QStringLiteral("\\.nfo$"))).size(), kPosterFilms);
            EXPECT_EQ(made.filter(QRegularExpression(QStringLiteral("\\.tbn$"))).size(), kPosterFilms);
        }
    }
    // The room goes from too little for the posters to enough.
    EXPECT_GT(told, 0);
    EXPECT_GT(done, 0);
}

// XML and media-center exports of films with posters whose read finds SQLite's heap full (capped
// for the process a little past what it holds): each run ends told "Out of memory" as every
// shortage is, the folder as it was, or done. They told "SQL error out of memory Unable to fetch
// row (7)".
TEST_F(ExportRun, SQLitesOwnLackOfMemoryIsToldAsAShortage)
{
    const QString profile = posterDatabase();
    int told = 0;
    int n = 0;
    for (const cvxExportOptions::Format format : {cvxExportOptions::Format::XML, cvxExportOptions::Format::MediaCenter})
        for (const int kb : {256, 1024, 4096}) {
            const QString folder = cvxTest::tempPath(QStringLiteral("heap%1/").arg(++n));
            cvxExportOptions o = options(profile, folder);
            o.format = format;
            o.selectedID.clear();
            for (qint64 id = 1; id <= kPosterFilms; ++id)
                o.selectedID << id;
            const sqlite3_int64 before = sqlite3_hard_heap_limit64(sqlite3_memory_used() + kb * 1024);
            const Outcome out = run(o);
            sqlite3_hard_heap_limit64(before);
            const std::string lines = out.lines.join(u'\n').toStdString();
            SCOPED_TRACE(QStringLiteral("%1 kB past, %2").arg(kb).arg(int(format)).toStdString());
            EXPECT_TRUE(out.lines.filter(QStringLiteral("SQL error")).isEmpty()) << lines;
            if (out.echec) {
                ++told;
                EXPECT_TRUE(out.lines.contains(QStringLiteral("2|2026-03-05 07:08:09 : Out of memory"))) << lines;
                EXPECT_EQ(tail(out.lines, 2), (QStringList{kFailed, kEnd}));
                EXPECT_EQ(listing(folder), QStringList{QStringLiteral("Posters")});
            }
        }
    EXPECT_GT(told, 0);
}

namespace {

// Three films, the second's poster a JPEG of 9,000 x 9,000 pixels, 324 MB once decoded whole, as
// ImageMagick writes it; the others 600 x 900.
QString largePosterDatabase()
{
    const QString path = cvxDatabaseTest::newFilmDatabase(QStringLiteral("large.data"));
    const QString small = cvxTest::tempPath(QStringLiteral("small.jpg"));
    const QString large = cvxTest::tempPath(QStringLiteral("large.jpg"));
    int exit = -1;
    for (const auto& [size, file] : {std::pair("600x900", small), std::pair("9000x9000", large)}) {
        QByteArray out;
        exit = cvxTest::convertPicture(
            {QStringLiteral("-size"), QLatin1String(size), QStringLiteral("gradient:#1e5aa0-#f0c030")}, file, &out);
        EXPECT_EQ(exit, 0) << out.toStdString();
    }
    EXPECT_EQ(jpegSize(large), QStringLiteral("9000x9000"));
    const QString out = cvxTest::sqliteShell(
        path,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
                       "INSERT INTO films (ID, DateHeureMAJ, TitreVF, Support, NombreSupport, EntreeDate, SortieDate, "
                       "Sortie, PretEnCours, FilmVu) SELECT i, '2024-03-09 00:00:00', 'Film ' || i, 'DVD', 1, "
                       "'0000-00-00', '0000-00-00', 'NON', 'NON', 'NON' FROM n;"
                       "INSERT INTO affiches (IDFilm, Taille, Affiche) SELECT ID, 1, CASE WHEN ID = 2 THEN "
                       "readfile('%1') ELSE readfile('%2') END FROM films;")
            .arg(large, small),
        &exit);
    EXPECT_EQ(exit, 0) << out.toStdString();
    return path;
}

} // namespace

// The export of largePosterDatabase() into CVX_EXPORT_FOLDER as CVX_EXPORT_FORMAT: "XML" with its
// posters made to fit 400 x 600, or "NFO", the posters at their own size; with 256 MB of address
// space to spare past what the process holds with the profile open. Its log lines, one a line.
CVX_TEST_CHILD(ExportLargePosterCapped)
{
    cvxExportOptions o = options(qEnvironmentVariable("CVX_EXPORT_DB"), qEnvironmentVariable("CVX_EXPORT_FOLDER"));
    o.selectedID = {1, 2, 3};
    o.redimensionnerAffiches = true;
    o.largeurMax = QStringLiteral("400");
    o.hauteurMax = QStringLiteral("600");
    if (qEnvironmentVariable("CVX_EXPORT_FORMAT") == QLatin1String("NFO"))
        o.format = cvxExportOptions::Format::MediaCenter;
    {
        cvxDatabase db;
        ASSERT_EQ(cvxDatabaseTest::connectFile(db, o.database.filename), cvxDatabase::DBOk);
    }
    const rlim_t cap = rlim_t(cvxTest::mappedBytes()) + (rlim_t(256) << 20);
    const rlimit capped{cap, RLIM_INFINITY};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &capped), 0);
    const Outcome out = run(o);
    const rlimit lifted{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &lifted), 0);
    std::printf("%s\n", qPrintable(out.lines.join(u'\n')));
}

// A stored poster of 9,000 x 9,000 pixels, exported with 256 MB to spare: the XML export, which
// makes it fit 400 x 600, decodes it at a fraction of its sides and writes it at 400 x 400; the
// media-center export, which writes posters at their own size, can't open it and goes on without
// it. Both exported every film; both ended "Out of memory", having asked room for the whole
// picture.
TEST_F(ExportRun, AStoredPosterPastTheBoundCostsOnlyThatPoster)
{
    const QString profile = largePosterDatabase();
    cvxTest::setChildVariable("CVX_EXPORT_DB", profile);
    const QString xml = cvxTest::tempPath(QStringLiteral("large-xml/"));
    const QString nfo = cvxTest::tempPath(QStringLiteral("large-nfo/"));
    (void)options(profile, xml);
    (void)options(profile, nfo);
    const std::vector<cvxTest::ChildEnd> ends = cvxTest::runChildren(
        "ExportLargePosterCapped",
        {{{QStringLiteral("CVX_EXPORT_FOLDER"), xml}, {QStringLiteral("CVX_EXPORT_FORMAT"), QStringLiteral("XML")}},
         {{QStringLiteral("CVX_EXPORT_FOLDER"), nfo}, {QStringLiteral("CVX_EXPORT_FORMAT"), QStringLiteral("NFO")}}});
    for (const cvxTest::ChildEnd& end : ends) {
        ASSERT_TRUE(end.ended && end.normal) << end.errors.toStdString();
        EXPECT_FALSE(end.output.contains("Out of memory")) << end.output.toStdString();
        EXPECT_TRUE(end.output.contains("0|3 movie(s) exported")) << end.output.toStdString();
    }
    EXPECT_EQ(xmlPath(QDir(xml).filePath(QStringLiteral("Cinovaxel_Movies.XML")),
                      QStringLiteral("count(/Cinovaxel_Films/Film)")),
              QStringLiteral("3"));
    for (const char* poster : {"Cinovaxel_00001.JPG", "Cinovaxel_00003.JPG"})
        EXPECT_EQ(jpegSize(QDir(xml).filePath(QStringLiteral("Posters/") + QLatin1String(poster))),
                  QStringLiteral("400x600"));
    EXPECT_EQ(jpegSize(QDir(xml).filePath(QStringLiteral("Posters/Cinovaxel_00002.JPG"))), QStringLiteral("400x400"));
    // The one poster left out is named in the media-center export's lines, as the file it would have
    // been.
    EXPECT_FALSE(ends[0].output.contains("Poster ")) << ends[0].output.toStdString();
    const QStringList named = QString::fromUtf8(ends[1].output)
                                  .split(u'\n')
                                  .filter(QRegularExpression(QStringLiteral("^2\\|.* : Poster ") +
                                                             QRegularExpression::escape(QDir::toNativeSeparators(nfo)) +
                                                             QStringLiteral(".*\\.tbn \\(9000 x 9000\\): The "
                                                                            "picture is too large to open$")));
    EXPECT_EQ(named.size(), 1) << ends[1].output.toStdString();
    const QStringList made = listing(nfo);
    EXPECT_EQ(made.filter(QRegularExpression(QStringLiteral("\\.nfo$"))).size(), 3) << made.join(u' ').toStdString();
    EXPECT_EQ(made.filter(QRegularExpression(QStringLiteral("\\.tbn$"))).size(), 2) << made.join(u' ').toStdString();
}

namespace {

constexpr int kBigPosters = 8;

// kBigPosters films, each with a poster of 6,000 x 4,000 pixels of one colour as ImageMagick
// writes it: a few hundred kB, 96 MB once decoded. In JPEG, as the program stores posters, or in a
// PNG of 24 bits a pixel, as another program's table may hold one, which an export decodes whole
// to write it in JPEG. Each line of the PNG is stored as the difference from the pixel before: a
// file of the same size and pixels, decoded in 60 % of the time of ImageMagick's own choice.
QString bigPosterDatabase(bool png = false)
{
    const QString path = cvxDatabaseTest::newFilmDatabase(QStringLiteral("big.data"));
    const QString big = cvxTest::tempPath(png ? QStringLiteral("big.png") : QStringLiteral("big.jpg"));
    QStringList arguments{QStringLiteral("-size"), QStringLiteral("6000x4000"), QStringLiteral("xc:#3c78b4")};
    if (png)
        arguments << QStringLiteral("-define") << QStringLiteral("png:compression-filter=1");
    QByteArray made;
    int exit = cvxTest::convertPicture(arguments, png ? QStringLiteral("PNG24:") + big : big, &made);
    EXPECT_EQ(exit, 0) << made.toStdString();
    if (!png) {
        EXPECT_EQ(jpegSize(big), QStringLiteral("6000x4000"));
    }
    const QString out = cvxTest::sqliteShell(
        path,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO films (ID, DateHeureMAJ, TitreVF, Support, NombreSupport, EntreeDate, SortieDate, "
                       "Sortie, PretEnCours, FilmVu) SELECT i, '2024-03-09 00:00:00', 'Film ' || i, 'DVD', 1, "
                       "'0000-00-00', '0000-00-00', 'NON', 'NON', 'NON' FROM n;"
                       "INSERT INTO affiches (IDFilm, Taille, Affiche) SELECT ID, 1, readfile('%2') FROM films;")
            .arg(kBigPosters)
            .arg(big),
        &exit);
    EXPECT_EQ(exit, 0) << out.toStdString();
    return path;
}

} // namespace

// The export of bigPosterDatabase() into CVX_EXPORT_FOLDER as CVX_EXPORT_FORMAT ("XML" or "NFO"),
// with CVX_SPARE_MB of address space to spare past what the process holds with the profile open,
// or uncapped where it is not set. What the kernel counts of the run's peak of resident memory
// past what the process held before ("peak="), the most threads it had beside those it had before
// ("threads="), and its log lines.
CVX_TEST_CHILD(ExportBigPosters)
{
    const cvxExportOptions o = childOptions(kBigPosters);
    {
        cvxDatabase db;
        ASSERT_EQ(cvxDatabaseTest::connectFile(db, o.database.filename), cvxDatabase::DBOk);
    }
    const bool capped = qEnvironmentVariableIsSet("CVX_SPARE_MB");
    if (capped) {
        ASSERT_TRUE(cvxTest::capAddressSpace());
    }
    ASSERT_TRUE(cvxTest::resetPeakMemory());
    const double before = cvxTest::statusMb("VmRSS:");
    const qsizetype threads = cvxTest::threadsNow();
    qsizetype most = 0;
    const Outcome out = run(o, [&](qint64) {
        most = std::max(most, cvxTest::threadsNow() - threads);
        return false;
    });
    if (capped) {
        ASSERT_TRUE(cvxTest::liftAddressSpaceCap());
    }
    std::printf("peak=%.0f\nthreads=%lld\n%s\n", cvxTest::statusMb("VmHWM:") - before, qlonglong(most),
                qPrintable(out.lines.join(u'\n')));
}

namespace {

// Whether a run of ExportBigPosters into folder exported every film and poster, at its size.
void expectEveryBigPoster(const cvxTest::ChildEnd& end, const QString& folder, bool nfo)
{
    ASSERT_TRUE(end.ended) << "never ended";
    ASSERT_TRUE(end.normal) << end.errors.toStdString();
    const QString films = QString::number(kBigPosters);
    EXPECT_TRUE(end.output.contains(QStringLiteral("0|%1 poster(s) exported").arg(films).toUtf8()));
    EXPECT_FALSE(end.output.contains("Out of memory"));
    const QStringList made = listing(folder);
    const QStringList posters = made.filter(
        QRegularExpression(nfo ? QStringLiteral("\\.tbn$") : QStringLiteral("^Posters/Cinovaxel_\\d+\\.JPG$")));
    ASSERT_EQ(posters.size(), kBigPosters) << made.join(u' ').toStdString();
    for (const QString& poster : posters)
        EXPECT_EQ(jpegSize(QDir(folder).filePath(poster)), QStringLiteral("6000x4000")) << poster.toStdString();
}

} // namespace

// Eight posters of 6,000 x 4,000 pixels in PNG, decoded whole to be written in JPEG, XML and media
// center, each export in a fresh process with 512 MB of address space to spare and one arena of
// the allocator, or 1 GB and an arena for each thread (64 MB of address space each): each exports
// every film and poster. The eight posters were decoded side by side, twice over for the window's
// thumbnails, and the runs ended "Out of memory" up to 1.5 GB to spare, keeping nothing.
TEST_F(ExportRun, LargePostersExportWhereTheRoomHoldsOneOfThem)
{
    const QString profile = bigPosterDatabase(true);
    cvxTest::setChildVariable("CVX_EXPORT_DB", profile);
    std::vector<QString> folders;
    std::vector<QHash<QString, QString>> variables;
    std::vector<bool> nfo;
    for (const char* format : {"XML", "NFO"})
        for (const bool oneArena : {true, false}) {
            folders.push_back(cvxTest::tempPath(QStringLiteral("big-capped-%1/").arg(folders.size())));
            nfo.push_back(*format == 'N');
            (void)options(profile, folders.back());
            variables.push_back(
                {{QStringLiteral("CVX_EXPORT_FOLDER"), folders.back()},
                 {QStringLiteral("CVX_EXPORT_FORMAT"), QLatin1String(format)},
                 {QStringLiteral("CVX_SPARE_MB"), oneArena ? QStringLiteral("512") : QStringLiteral("1024")},
                 {QStringLiteral("MALLOC_ARENA_MAX"), oneArena ? QStringLiteral("1") : QString()}});
        }
    const std::vector<cvxTest::ChildEnd> ends = cvxTest::runChildren("ExportBigPosters", variables, 240000);
    for (size_t r = 0; r < ends.size(); ++r) {
        SCOPED_TRACE(QStringLiteral("%1 MB to spare, MALLOC_ARENA_MAX=%2:\n%3")
                         .arg(variables[r].value(QStringLiteral("CVX_SPARE_MB")),
                              variables[r].value(QStringLiteral("MALLOC_ARENA_MAX")), QString::fromUtf8(ends[r].output))
                         .toStdString());
        expectEveryBigPoster(ends[r], folders[r], nfo[r]);
    }
}

// The same exports across 192 to 768 MB of address space to spare, the allocator's arenas as the
// system sets them: each is done, as with one arena. A pool of eight threads made an arena of 64 MB
// of address space for each, out of the room the pictures' budget had read as free, and the runs
// ended "Out of memory" from 224 MB up to 512, done again at 768.
TEST_F(ExportRun, LargePostersExportWhateverTheRoomPastWhatOneOfThemNeeds)
{
    const QString profile = bigPosterDatabase(true);
    cvxTest::setChildVariable("CVX_EXPORT_DB", profile);
    std::vector<QString> folders;
    std::vector<QHash<QString, QString>> variables;
    std::vector<cvxTest::CappedRun> capped;
    for (const int spareMb : {192, 224, 256, 384, 512, 768})
        for (const char* format : {"XML", "NFO"}) {
            const cvxTest::CappedRun run{spareMb, false};
            capped.push_back(run);
            folders.push_back(cvxTest::tempPath(QStringLiteral("big-swept-%1/").arg(folders.size())));
            (void)options(profile, folders.back());
            QHash<QString, QString> set = cvxTest::cappedVariables(run);
            set.insert(QStringLiteral("CVX_EXPORT_FOLDER"), folders.back());
            set.insert(QStringLiteral("CVX_EXPORT_FORMAT"), QLatin1String(format));
            variables.push_back(set);
        }
    const std::vector<cvxTest::ChildEnd> ends = cvxTest::runChildren("ExportBigPosters", variables, 240000);
    for (size_t r = 0; r < ends.size(); ++r) {
        SCOPED_TRACE(QStringLiteral("%1, %2:\n%3")
                         .arg(cvxTest::describe(capped[r]), variables[r].value(QStringLiteral("CVX_EXPORT_FORMAT")),
                              QString::fromUtf8(ends[r].output))
                         .toStdString());
        expectEveryBigPoster(ends[r], folders[r], r % 2 == 1);
    }
}

// Eight posters of 6,000 x 4,000 pixels in PNG, 96 MB each once decoded, exported whole: the peak of the
// run's resident memory, as the kernel counts it, holds one of them and less than another beside
// the export's own, where the machine's cores decoded eight at once (1.5 GB). Under taskset, the
// posters went to one thread for each of the machine's cores, eight at most, whatever the cores
// the process may use; now to one for each of those.
TEST_F(ExportRun, LargePostersAreDecodedWithinTheBudgetOnTheCoresTheProcessMayUse)
{
    const QString profile = bigPosterDatabase(true);
    const int machine = int(std::thread::hardware_concurrency());
    // The cores this test may use, as nproc counts them: a run under taskset (a CI of two cores) has
    // fewer than the machine.
    cvxTest::Process nproc;
    nproc.start(QStringLiteral("nproc"), QStringList{});
    ASSERT_TRUE(nproc.waitForFinished(30000));
    const int own = nproc.readAllStandardOutput().trimmed().toInt();
    ASSERT_GT(own, 0);
    int n = 0;
    for (const char* cpus : {"", "0", "0,1"}) {
        const int allowed = *cpus == 0 ? std::min(own, 8) : int(QByteArray(cpus).count(',')) + 1;
        if (allowed > machine)
            continue;
        SCOPED_TRACE(cpus);
        const QString folder = cvxTest::tempPath(QStringLiteral("big-%1/").arg(++n));
        (void)options(profile, folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CVX_EXPORT_DB"), profile);
        environment.insert(QStringLiteral("CVX_EXPORT_FOLDER"), folder);
        environment.insert(QStringLiteral("CVX_EXPORT_FORMAT"), QStringLiteral("XML"));
        cvxTest::Process child;
        child.setProcessEnvironment(environment);
        QStringList arguments = cvxTest::childArguments("ExportBigPosters");
        if (*cpus != 0)
            arguments =
                QStringList{QStringLiteral("-c"), QLatin1String(cpus), QCoreApplication::applicationFilePath()} +
                arguments;
        child.start(*cpus != 0 ? QStringLiteral("taskset") : QCoreApplication::applicationFilePath(), arguments);
        const auto end = qScopeGuard([&child] { cvxTest::endProcess(child, 0); });
        ASSERT_TRUE(child.waitForFinished(240000));
        cvxTest::ChildEnd ended{true, child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                                child.readAllStandardOutput(), child.readAllStandardError()};
        SCOPED_TRACE(ended.output.toStdString());
        expectEveryBigPoster(ended, folder, false);
        EXPECT_GT(cvxTest::toldValue(ended.output, "peak"), 90);
        EXPECT_LT(cvxTest::toldValue(ended.output, "peak"), 2 * 96);
        EXPECT_EQ(cvxTest::toldValue(ended.output, "threads"), allowed);
    }
}

// Eight posters of 6,000 x 4,000 pixels in JPEG, as the program stores them, exported at their own
// size, XML and media center, each in a fresh process: alone, and in a memory group of v1 of 64 or
// 96 MB, where the kernel kills a process past its limit instead of refusing it room. Each run is
// done, every poster file the bytes stored, at a peak of resident memory (VmHWM) far below one
// poster decoded. Each poster was decoded whole and encoded again, 96 MB at once: the runs were
// killed in those groups, and in one of 100 MB the process joined before its start.
TEST_F(ExportRun, LargeJpegPostersAtTheirOwnSizeAreWrittenAsStoredWithinAMemoryGroup)
{
    const QString profile = bigPosterDatabase();
    cvxTest::setChildVariable("CVX_EXPORT_DB", profile);
    const QByteArray stored = cvxTest::readFile(cvxTest::tempPath(QStringLiteral("big.jpg")));
    ASSERT_FALSE(stored.isEmpty());
    struct Row
    {
        const char* format;
        int groupMb; // 0: in the test's own group
    };
    std::vector<Row> rows;
    std::vector<std::unique_ptr<cvxTest::MemoryGroup>> groups;
    std::vector<QString> folders;
    std::vector<QHash<QString, QString>> variables;
    for (const char* format : {"XML", "NFO"})
        for (const int groupMb : {0, 64, 96}) {
            QHash<QString, QString> set;
            if (groupMb > 0) {
                auto group = std::make_unique<cvxTest::MemoryGroup>(qint64(groupMb) << 20);
                if (!group->made()) {
                    std::printf("no group of v1 here: %s\n", qPrintable(group->why()));
                    continue;
                }
                set.insert(QStringLiteral("CVX_MEMORY_GROUP"), group->folder());
                groups.push_back(std::move(group));
            }
            rows.push_back({format, groupMb});
            folders.push_back(cvxTest::tempPath(QStringLiteral("big-stored-%1/").arg(folders.size())));
            (void)options(profile, folders.back());
            set.insert(QStringLiteral("CVX_EXPORT_FOLDER"), folders.back());
            set.insert(QStringLiteral("CVX_EXPORT_FORMAT"), QLatin1String(format));
            variables.push_back(set);
        }
    const std::vector<cvxTest::ChildEnd> ends = cvxTest::runChildren("ExportBigPosters", variables, 240000);
    for (size_t r = 0; r < ends.size(); ++r) {
        const bool nfo = *rows[r].format == 'N';
        SCOPED_TRACE(QStringLiteral("%1 in a group of %2 MB:\n%3")
                         .arg(QLatin1String(rows[r].format))
                         .arg(rows[r].groupMb)
                         .arg(QString::fromUtf8(ends[r].output))
                         .toStdString());
        expectEveryBigPoster(ends[r], folders[r], nfo);
        for (const QString& poster :
             listing(folders[r])
                 .filter(QRegularExpression(nfo ? QStringLiteral("\\.tbn$") : QStringLiteral("^Posters/.*\\.JPG$"))))
            EXPECT_TRUE(cvxTest::readFile(QDir(folders[r]).filePath(poster)) == stored) << poster.toStdString();
        EXPECT_LT(cvxTest::toldValue(ends[r].output, "peak"), 48);
    }
}

TEST_F(ExportRun, NothingToExportGivesThreeLinesAndNoFile)
{
    cvxExportOptions o = options(db, folder);
    o.selectedID.clear();
    const Outcome out = run(o);
    EXPECT_EQ(out.lines, (QStringList{kFailed, QStringLiteral("2|2026-03-05 07:08:09 : No movie to export!"), kEnd}));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ExportRun, FullBackupTakesEveryFilmWhateverTheBoxes)
{
    cvxExportOptions o = options(db, folder);
    o.sauvegarde = true;
    o.films = o.emprunts = o.affiches = false;
    o.format = cvxExportOptions::Format::CSV;
    o.selectedID.clear();
    const Outcome out = run(o);
    EXPECT_EQ(out.films, 5);
    EXPECT_EQ(out.emprunts, 3);
    EXPECT_EQ(out.affiches, 2);
    // The database's own order: sqlite3 lists the rows the same way.
    const QStringList order =
        cvxTest::sqliteShell(db, QStringLiteral("SELECT ID FROM films;")).split(u'\n', Qt::SkipEmptyParts);
    QList<qint64> ids;
    for (const QString& id : order)
        ids << id.toLongLong();
    int exit = -1;
    const QString report = python(dataScript("check_xml.py"),
                                  {db, QDir(folder).filePath(o.nomFichierFilms),
                                   QDir(folder).filePath(o.nomFichierEmprunts), QStringLiteral("0"), idsText(ids)},
                                  &exit);
    EXPECT_EQ(exit, 0) << report.toStdString();
}

// Another program's films table may have no key on ID, and hold two films under one: the export
// writes each of them once, as the file holds them.
TEST(ExportRunForeignFile, FilmsSharingAnIDAreEachExported)
{
    const QString path = cvxDatabaseTest::newFilmDatabase();
    cvxTest::sqliteShell(path, QStringLiteral("CREATE TABLE copie AS SELECT * FROM films; DROP TABLE films; "
                                              "ALTER TABLE copie RENAME TO films;"
                                              "INSERT INTO films (ID, TitreVF, Sortie, PretEnCours, FilmVu) VALUES "
                                              "(5, 'Alpha', 'NON', 'NON', 'NON'), (5, 'Beta', 'NON', 'NON', 'NON'), "
                                              "(6, 'Gamma', 'NON', 'NON', 'NON');"));
    const QString folder = cvxTest::tempPath(QStringLiteral("out/"));
    cvxExportOptions o = options(path, folder);
    o.scope = cvxExportOptions::Scope::Recherche;
    o.format = cvxExportOptions::Format::CSV;
    o.nomFichierFilms = QStringLiteral("Movies.CSV");
    o.encodageCSV = QStringLiteral("UTF8");
    o.separateurCSV = QStringLiteral(";");
    o.libellesCSV = false;
    o.emprunts = o.affiches = false;
    const Outcome out = run(o);
    EXPECT_FALSE(out.echec);
    EXPECT_EQ(out.films, 3);
    QFile file(QDir(folder).filePath(o.nomFichierFilms));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList rows; // ID and title of each row
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char(';'));
        rows << fields.value(0) + QLatin1Char(' ') + fields.value(2);
    }
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("\"5\" \"Alpha\""), QStringLiteral("\"5\" \"Beta\""),
                                 QStringLiteral("\"6\" \"Gamma\"")}));
}

// Flags in another program's spelling only ask for a repair: the database is open and the films are
// read as they are. The export used to stop at once with "SQL error  (0)", code and message empty.
TEST(ExportRunForeignFile, FlagsToRepairDoNotStopTheExport)
{
    const QString path = cvxDatabaseTest::newFilmDatabase();
    cvxTest::sqliteShell(path, QStringLiteral("INSERT INTO films (ID, TitreVF, Sortie, PretEnCours, FilmVu) VALUES "
                                              "(1, 'Alpha', 'non', 'NON', 'yes'), (2, 'Beta', 'NON', 'NON', 'NON');"));
    const QString folder = cvxTest::tempPath(QStringLiteral("out/"));
    cvxExportOptions o = options(path, folder);
    o.scope = cvxExportOptions::Scope::Recherche;
    o.emprunts = o.affiches = false;
    const Outcome out = run(o);
    EXPECT_FALSE(out.echec) << out.lines.join(u'\n').toStdString();
    EXPECT_EQ(out.films, 2);
    EXPECT_FALSE(out.lines.join(u'\n').contains(QLatin1String("SQL error"))) << out.lines.join(u'\n').toStdString();
    const QByteArray films = cvxTest::readFile(QDir(folder).filePath(o.nomFichierFilms));
    EXPECT_TRUE(films.contains("<TitreVF>Alpha</TitreVF>")) << films.constData();
    EXPECT_TRUE(films.contains("<TitreVF>Beta</TitreVF>")) << films.constData();
}
