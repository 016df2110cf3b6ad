#include "cvxExportTestSupport.h"
#include "cvxExportWriters.h"

#include <QDirIterator>
#include <QFile>

using namespace cvxExportTest;

namespace {

// Every file under a folder, as paths relative to it, sorted.
QStringList tree(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

// Where each film's files go: beside its media, in the export folder, or in a folder of its own,
// under names that are free and stay inside the export folder.
TEST(ExportNfo, PlacementByLinkFolderOptionAndFreeNames)
{
    const QString db = seededDatabase();
    const QString media = cvxTest::tempPath(QStringLiteral("media/"));
    QDir().mkpath(media + QLatin1String("Shelf"));
    ASSERT_TRUE(cvxTest::writeFile(media + QLatin1String("movie.mkv"), "video"));
    ASSERT_TRUE(cvxTest::writeFile(media + QLatin1String("movie.nfo"), "older"));
    const QString B = QStringLiteral("Tom & Jerry _Été_ à Noël");
    const struct
    {
        const char* name;
        QList<qint64> ids;
        bool sousDossier;
        bool iso;
        const char* sql; // run before the export
        QStringList exportFiles;
        QStringList mediaFiles;
    } cases[] = {
        {"own folder", {7}, true, true, "", {B + "/" + B + ".iso", B + "/" + B + ".nfo", B + "/" + B + ".tbn"}, {}},
        {"same title twice, export folder", {7, 7}, false, false, "",
         {B + "-1.nfo", B + "-1.tbn", B + ".nfo", B + ".tbn"}, {}},
        {"same title twice, own folders", {7, 7}, true, false, "",
         {B + "-1/" + B + ".nfo", B + "-1/" + B + ".tbn", B + "/" + B + ".nfo", B + "/" + B + ".tbn"}, {}},
        {"beside a media file", {9}, true, true, "UPDATE films SET MediaType='FICHIER', MediaChemin='%1movie.mkv' WHERE ID=9;",
         {}, {"movie.mkv", "movie.nfo"}},
        {"beside a media folder", {9}, true, true, "UPDATE films SET MediaType='Dossier', MediaChemin='%1Shelf' WHERE ID=9;",
         {}, {"Shelf/Plain, with; separators.nfo", "movie.mkv", "movie.nfo"}},
        {"missing link", {1234}, true, false, "", {"a_b_c/a_b_c.nfo"}, {}},
        {"dots stay inside, own folders", {123456, 8}, true, false, "",
         {"..-1/...nfo", "..-1/...tbn", ".-1/..nfo"}, {}},
        {"dots stay inside, export folder", {123456, 8, 1234}, false, true, "",
         {"...iso", "...nfo", "...tbn", "..iso", "..nfo", "a_b_c.iso", "a_b_c.nfo"}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.sql)
            (void)cvxTest::sqlite3(db, QString::fromUtf8(c.sql).arg(media));
        const QString parent = cvxTest::tempPath(QStringLiteral("runs/%1/").arg(++n));
        cvxExportOptions o = options(db, parent + QLatin1String("out"));
        QDir(o.repertoire).rmdir(QStringLiteral("Posters"));
        o.format = cvxExportOptions::Format::MediaCenter;
        o.selectedID = c.ids;
        o.xbmcSousDossier = c.sousDossier;
        o.xbmcCreerFichierISO = c.iso;
        const Outcome out = run(o);
        EXPECT_FALSE(out.echec) << out.lines.join(u'\n').toStdString();
        EXPECT_EQ(out.films, c.ids.size());
        QStringList expected = c.exportFiles;
        expected.sort();
        EXPECT_EQ(tree(o.repertoire), expected);
        // Nothing beside the export folder.
        EXPECT_EQ(tree(parent), [&] {
            QStringList inside;
            for (const QString& f : expected)
                inside << QLatin1String("out/") + f;
            return inside;
        }());
        if (!c.mediaFiles.isEmpty()) {
            EXPECT_EQ(tree(media), c.mediaFiles);
        }
        for (const QString& f : tree(o.repertoire))
            if (f.endsWith(QLatin1String(".nfo"))) {
                int exit = -1;
                (void)cvxTest::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"),
                                                                      QDir(o.repertoire).filePath(f)}, &exit);
                EXPECT_EQ(exit, 0) << f.toStdString();
            }
        (void)cvxTest::sqlite3(db, QStringLiteral("UPDATE films SET MediaType='', MediaChemin='' WHERE ID=9;"));
    }
    // The media file's own NFO was replaced by the export's.
    EXPECT_TRUE(cvxTest::readFile(media + QLatin1String("movie.nfo")).startsWith("<?xml"));
}

TEST(ExportNfo, DocumentMatchesTheReferenceAndOptionsDropTheirElements)
{
    const QString db = seededDatabase();
    const struct
    {
        bool affiches;
        bool tags;
        int thumbs;
        bool fanart;
    } cases[] = {{true, true, 4, true}, {false, true, 3, true}, {true, false, 1, false}, {false, false, 0, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        cvxExportOptions o = options(db, cvxTest::tempPath(QStringLiteral("nfo%1/").arg(++n)));
        o.format = cvxExportOptions::Format::MediaCenter;
        o.selectedID = {7};
        o.xbmcSousDossier = false;
        o.xbmcInclureAffiches = c.affiches;
        o.xbmcInclureTagsCommentaires = c.tags;
        const Outcome out = run(o);
        EXPECT_EQ(out.affiches, c.affiches ? 1 : 0);
        const QString nfo = QDir(o.repertoire).filePath(QStringLiteral("Tom & Jerry _Été_ à Noël.nfo"));
        const QByteArray bytes = cvxTest::readFile(nfo);
        EXPECT_EQ(bytes.count("<thumb>"), c.thumbs); // the fan-art's own included
        EXPECT_EQ(bytes.contains("<fanart>"), c.fanart);
        EXPECT_FALSE(bytes.contains("XBMC-POSTERS"));
        if (c.affiches && c.tags) {
            int exit = -1;
            const QString report = python(CVX_FIXTURE("check_nfo.py"),
                                          {CVX_FIXTURE("film7.nfo"), nfo, QStringLiteral("Tom & Jerry _Été_ à Noël")},
                                          &exit);
            EXPECT_EQ(exit, 0) << report.toStdString();
        }
    }
}

TEST(ExportNfo, CommentBlocksNeedBothTags)
{
    const struct
    {
        const char* comments;
        bool found;
        const char* block;
    } cases[] = {
        {"[XBMC-POSTERS]\ra\rb\r[/XBMC-POSTERS]", true, "a\rb"},
        {"x[XBMC-POSTERS]\ra\r[/XBMC-POSTERS]y", true, "a"},
        {"[XBMC-POSTERS]\ra", false, ""},
        {"a\r[/XBMC-POSTERS]", false, ""},
        {"[/XBMC-POSTERS][XBMC-POSTERS]\ra\r", false, ""},
        {"[XBMC-POSTERS][/XBMC-POSTERS]", true, ""},
    };
    for (const auto& c : cases) {
        QString bloc;
        EXPECT_EQ(cvxExportWriters::BlocCommentaire(QString::fromUtf8(c.comments), QStringLiteral("[XBMC-POSTERS]"),
                                                    QStringLiteral("[/XBMC-POSTERS]"), &bloc),
                  c.found)
            << c.comments;
        EXPECT_EQ(bloc, QString::fromUtf8(c.block)) << c.comments;
    }
}
