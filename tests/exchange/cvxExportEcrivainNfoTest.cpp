/*
 * Runs the media-center writer alone through three outcomes: a film whose documents go beside its
 * media file, films that each get a folder of their own under the export folder, and a folder that
 * can't be made. Besides its context the writer is given the path of a record, which holds
 * checksum lines for the pictures it wrote. Disk, record, counters and told lines are then checked
 * after finishing, abandoning or failing.
 */
#include "cvxExportEcrivainNfo.h"
#include "cvxExportTestSupport.h"

#include <QDir>
#include <QFileInfo>

using namespace cvxExportTest;

// Beside the media the writer alone keeps a media center's NFO and side picture aside, writes its
// own documents, and records the picture it wrote where sha256sum finds it as written.
TEST(ExportEcrivainNfo, BesideTheMediaAMediaCentersFilesAreKeptAsideAndItsPictureRecorded)
{
    const QString media = cvxTest::tempPath(QStringLiteral("kodi/"));
    ASSERT_TRUE(cvxTest::writeFile(media + QLatin1String("jour.mkv"), "video"));
    const QByteArray kodi = cvxTest::readFile(CVX_FIXTURE("kodi_movie.nfo"));
    // With an empty fixture the comparison of the .bak file below would prove nothing.
    ASSERT_FALSE(kodi.isEmpty());
    ASSERT_TRUE(cvxTest::writeFile(media + QLatin1String("jour.nfo"), kodi));
    ASSERT_TRUE(cvxTest::writeFile(media + QLatin1String("jour.tbn"), "their picture"));
    cvxExportOptions o = writerOptions(cvxTest::tempPath(QStringLiteral("out/")));
    o.format = cvxExportOptions::Format::MediaCenter;
    const QString record = cvxTest::tempPath(QStringLiteral("record.sha256"));
    Writing w(o);
    cvxExportEcrivainNfo writer(w.c, record);
    writer.Nettoyer();
    cvxDBRecord f = film(7, QStringLiteral("Jour & Nuit"));
    f.MediaType = QStringLiteral("FICHIER");
    // The media's base name, jour, decides the names jour.nfo and jour.tbn, which is why both
    // files planted above stand in the way.
    f.MediaChemin = media + QLatin1String("jour.mkv");
    const cvxAfficheEncodee picture = poster(30, 45);
    ASSERT_FALSE(writer.Film({f, cvxDBBorrowerList{}, picture}));
    ASSERT_FALSE(writer.Terminer());

    EXPECT_EQ(cvxTest::readFile(media + QLatin1String("jour.nfo.bak")), kodi);
    EXPECT_EQ(cvxTest::readFile(media + QLatin1String("jour.tbn.bak")), "their picture");
    EXPECT_EQ(cvxTest::readFile(media + QLatin1String("jour.tbn")), picture.octets);
    // The thumb is a bare file name, relative to the NFO beside it, not a full path.
    EXPECT_EQ(xmlPath(media + QLatin1String("jour.nfo"), QStringLiteral("concat(/movie/title, '|', /movie/thumb)")),
              QStringLiteral("Jour & Nuit|jour.tbn"));
    // One line for each file kept aside. The first told line starts with 1|, where the lines for
    // lost posters and files in the other writers' tests start with 2|.
    EXPECT_EQ(w.lines.filter(QStringLiteral(".bak")).size(), 2) << w.lines.join(u'\n').toStdString();
    EXPECT_TRUE(w.lines.at(0).startsWith(QLatin1String("1|"))) << w.lines.join(u'\n').toStdString();
    int exit = -1;
    EXPECT_EQ(sha256Check(record, &exit), media + QLatin1String("jour.tbn: OK\n"));
    EXPECT_EQ(exit, 0);
    EXPECT_EQ((std::vector<qint64>{w.c.compteurFilms, w.c.compteurAffiches}), (std::vector<qint64>{1, 1}));
    // The film's files went beside its media, so nothing but the Posters folder may stand in the
    // export folder.
    EXPECT_TRUE(QDir(o.repertoire).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden) ==
                QStringList{QStringLiteral("Posters")});
}

// Abandoned, the writer takes back the folders of its own and the files it made there, and its
// record forgets the pictures taken back while an earlier line stays.
TEST(ExportEcrivainNfo, AbandonTakesBackItsFoldersAndTheRecordForgetsThem)
{
    const QString earlier = cvxTest::tempPath(QStringLiteral("earlier/a.tbn"));
    ASSERT_TRUE(cvxTest::writeFile(earlier, "earlier picture"));
    const QString record = cvxTest::tempPath(QStringLiteral("record.sha256"));
    // Made by sha256sum itself, so the record starts with a line in that tool's own format,
    // compared byte for byte at the end.
    const QByteArray earlierLine = cvxTest::runProgram(QStringLiteral("sha256sum"), {earlier});
    ASSERT_TRUE(cvxTest::writeFile(record, earlierLine));
    cvxExportOptions o = writerOptions(cvxTest::tempPath(QStringLiteral("own/")));
    o.format = cvxExportOptions::Format::MediaCenter;
    o.xbmcUtiliserLien = false;
    o.xbmcCreerFichierISO = true;
    // Listed before the writer exists, so the check after the abandon holds whatever the options
    // helper put there.
    const QStringList before = QDir(o.repertoire).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    Writing w(o);
    cvxExportEcrivainNfo writer(w.c, record);
    writer.Nettoyer();
    // Both films share a title: the second gets the folder Same-1, while the NFO inside is still
    // Same.nfo.
    for (const qint64 id : {7, 8})
        ASSERT_FALSE(writer.Film({film(id, QStringLiteral("Same")), cvxDBBorrowerList{}, poster(10, 10)}));
    // Without this check the comparison after the abandon would also pass for a writer that had
    // made nothing.
    for (const char* made : {"Same/Same.nfo", "Same/Same.tbn", "Same/Same.iso", "Same-1/Same.nfo"})
        ASSERT_TRUE(QFileInfo::exists(QDir(o.repertoire).filePath(QLatin1String(made)))) << made;
    writer.Abandonner();

    EXPECT_EQ(QDir(o.repertoire).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    EXPECT_EQ(cvxTest::readFile(record), earlierLine);
}

// Its own folder can't be made where a file stands in the way: the run ends, told which folder.
TEST(ExportEcrivainNfo, AnOwnFolderThatCantBeMadeEndsTheRun)
{
    const QString blocker = cvxTest::tempPath(QStringLiteral("blocker"));
    ASSERT_TRUE(cvxTest::writeFile(blocker, "x"));
    cvxExportOptions o;
    o.format = cvxExportOptions::Format::MediaCenter;
    // A path below a plain file can't be created by any user, so this failure doesn't depend on
    // permissions.
    o.repertoire = QDir(blocker).filePath(QStringLiteral("inside"));
    o.xbmcUtiliserLien = false;
    Writing w(o);
    cvxExportEcrivainNfo writer(w.c, {});
    const cvxError erreur = writer.Film({film(7, QStringLiteral("Title")), cvxDBBorrowerList{}, cvxAfficheEncodee{}});
    EXPECT_EQ(erreur.message, QStringLiteral("Unable to save ") + o.repertoire + QLatin1String("/Title"));
    EXPECT_EQ(w.c.compteurFilms, 0);
}
