#include "cvxChildProcess.h"
#include "cvxExportTestSupport.h"
#include "cvxExportWriters.h"
#include "cvxLeftItems.h"

#include <QStandardPaths>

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
        {"same title twice, export folder",
         {7, 7},
         false,
         false,
         "",
         {B + "-1.nfo", B + "-1.tbn", B + ".nfo", B + ".tbn"},
         {}},
        {"same title twice, own folders",
         {7, 7},
         true,
         false,
         "",
         {B + "-1/" + B + ".nfo", B + "-1/" + B + ".tbn", B + "/" + B + ".nfo", B + "/" + B + ".tbn"},
         {}},
        {"beside a media file",
         {9},
         true,
         true,
         "UPDATE films SET MediaType='FICHIER', MediaChemin='%1movie.mkv' WHERE ID=9;",
         {},
         {"movie.mkv", "movie.nfo", "movie.nfo.bak"}},
        {"beside a media folder",
         {9},
         true,
         true,
         "UPDATE films SET MediaType='Dossier', MediaChemin='%1Shelf' WHERE ID=9;",
         {},
         {"Shelf/Plain, with; separators.nfo", "movie.mkv", "movie.nfo", "movie.nfo.bak"}},
        {"missing link", {1234}, true, false, "", {"a_b_c/a_b_c.nfo"}, {}},
        {"dots stay inside, own folders",
         {123456, 8},
         true,
         false,
         "",
         {"..-1/...nfo", "..-1/...tbn", ".-1/..nfo"},
         {}},
        {"dots stay inside, export folder",
         {123456, 8, 1234},
         false,
         true,
         "",
         {"...iso", "...nfo", "...tbn", "..iso", "..nfo", "a_b_c.iso", "a_b_c.nfo"},
         {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.sql)
            (void)cvxTest::sqliteShell(db, QString::fromUtf8(c.sql).arg(media));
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
                (void)cvxTest::runProgram(QStringLiteral("xmllint"),
                                          {QStringLiteral("--noout"), QDir(o.repertoire).filePath(f)}, &exit);
                EXPECT_EQ(exit, 0) << f.toStdString();
            }
        (void)cvxTest::sqliteShell(db, QStringLiteral("UPDATE films SET MediaType='', MediaChemin='' WHERE ID=9;"));
    }
    // The media file's own NFO was replaced by the export's, and kept beside it.
    EXPECT_TRUE(cvxTest::readFile(media + QLatin1String("movie.nfo")).startsWith("<?xml"));
    EXPECT_EQ(cvxTest::readFile(media + QLatin1String("movie.nfo.bak")), "older");
}

// A media center's NFO beside the media holds what the export never writes: it is copied aside
// once, and an NFO the export wrote itself is replaced without another copy.
TEST(ExportNfo, AMediaCentersOwnFileIsKeptBesideTheMedia)
{
    const QString db = seededDatabase();
    const QString media = cvxTest::tempPath(QStringLiteral("kodi/"));
    QDir().mkpath(media);
    ASSERT_TRUE(cvxTest::writeFile(media + QLatin1String("amelie.mkv"), "video"));
    const QByteArray kodi = cvxTest::readFile(CVX_FIXTURE("kodi_movie.nfo"));
    ASSERT_FALSE(kodi.isEmpty());
    const QString nfo = media + QLatin1String("amelie.nfo");
    ASSERT_TRUE(cvxTest::writeFile(nfo, kodi));
    (void)cvxTest::sqliteShell(
        db, QStringLiteral("UPDATE films SET MediaType='FICHIER', MediaChemin='%1amelie.mkv' WHERE ID=9;").arg(media));
    const auto exporter = [&](int n) {
        cvxExportOptions o = options(db, cvxTest::tempPath(QStringLiteral("out%1/").arg(n)));
        o.format = cvxExportOptions::Format::MediaCenter;
        o.selectedID = {9};
        return run(o);
    };
    const auto kept = [](const Outcome& out) {
        return out.lines.filter(QStringLiteral(".bak")).join(u'\n');
    };

    Outcome out = exporter(1);
    EXPECT_EQ(out.films, 1);
    EXPECT_EQ(cvxTest::readFile(nfo + QLatin1String(".bak")), kodi);
    EXPECT_TRUE(cvxTest::readFile(nfo).contains("<title>Plain, with; separators</title>"));
    EXPECT_TRUE(kept(out).startsWith(QLatin1String("1|")) && kept(out).contains(QLatin1String("amelie.nfo.bak")))
        << out.lines.join(u'\n').toStdString();

    // Our own file again: replaced, nothing more kept, nothing said.
    out = exporter(2);
    EXPECT_EQ(out.films, 1);
    EXPECT_TRUE(kept(out).isEmpty()) << kept(out).toStdString();
    EXPECT_EQ(cvxTest::readFile(nfo + QLatin1String(".bak")), kodi);
    EXPECT_FALSE(QFileInfo::exists(nfo + QLatin1String(".bak-1")));

    // The media center wrote its file again: the first copy stays, the new one gets a free name.
    ASSERT_TRUE(cvxTest::writeFile(nfo, kodi + "<!-- again -->"));
    out = exporter(3);
    EXPECT_EQ(cvxTest::readFile(nfo + QLatin1String(".bak")), kodi);
    EXPECT_EQ(cvxTest::readFile(nfo + QLatin1String(".bak-1")), kodi + "<!-- again -->");
}

// A side picture the export did not write (a media center's beside the media, the user's own in
// the export folder) is copied aside like a foreign NFO before the poster takes its name; the
// export's own is replaced without another copy.
TEST(ExportNfo, AForeignSidePictureIsKeptLikeAForeignNfo)
{
    const QString db = seededDatabase();
    const QString media = cvxTest::tempPath(QStringLiteral("kodi/"));
    QDir().mkpath(media);
    ASSERT_TRUE(cvxTest::writeFile(media + QLatin1String("jour.mkv"), "video"));
    const QByteArray foreign = cvxTest::readFile(posterFile(QStringLiteral("foreign.jpg"), 30, 20));
    const struct
    {
        const char* name;
        const char* sql;
        bool besideMedia;
        const char* tbn;
    } cases[] = {
        {"media center's beside the media",
         "UPDATE films SET MediaType='FICHIER', MediaChemin='%1jour.mkv' WHERE ID=7;", true, "jour.tbn"},
        {"user's own in the export folder", "UPDATE films SET MediaType='', MediaChemin='' WHERE ID=7;", false,
         "Tom & Jerry _Été_ à Noël.tbn"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)cvxTest::sqliteShell(db, QString::fromUtf8(c.sql).arg(media));
        const QString out = cvxTest::tempPath(QStringLiteral("side%1/").arg(++n));
        const QString tbn = (c.besideMedia ? media : out) + QString::fromUtf8(c.tbn);
        QDir().mkpath(out);
        ASSERT_TRUE(cvxTest::writeFile(tbn, foreign));
        const auto exporter = [&] {
            cvxExportOptions o = options(db, out);
            o.format = cvxExportOptions::Format::MediaCenter;
            o.selectedID = {7};
            o.xbmcSousDossier = false;
            o.xbmcInclureAffiches = true;
            return run(o);
        };
        const auto kept = [](const Outcome& run) {
            return run.lines.filter(QStringLiteral(".tbn.bak")).join(u'\n');
        };

        Outcome run1 = exporter();
        EXPECT_EQ(run1.affiches, 1);
        EXPECT_EQ(cvxTest::readFile(tbn + QLatin1String(".bak")), foreign);
        const QByteArray written = cvxTest::readFile(tbn);
        EXPECT_TRUE(written.startsWith("\xFF\xD8\xFF") && written != foreign);
        EXPECT_TRUE(kept(run1).startsWith(QLatin1String("1|"))) << run1.lines.join(u'\n').toStdString();

        // Its own picture, named by its own NFO: replaced, nothing more kept, nothing said.
        const Outcome run2 = exporter();
        EXPECT_EQ(run2.affiches, 1);
        EXPECT_TRUE(kept(run2).isEmpty()) << kept(run2).toStdString();
        EXPECT_FALSE(QFileInfo::exists(tbn + QLatin1String(".bak-1")));
        EXPECT_EQ(cvxTest::readFile(tbn + QLatin1String(".bak")), foreign);
    }
}

// Media centers read the runtime as a number of minutes and the thumb as a file beside the NFO; a
// film without a title still gets a visible name.
TEST(ExportNfo, RuntimeThumbAndNamesAsMediaCentersReadThem)
{
    const QString db = seededDatabase();
    const struct
    {
        const char* name;
        qint64 id;
        const char* sql;
        bool sousDossier;
        QStringList files;
        QByteArrayList present;
        QByteArrayList absent;
    } cases[] = {
        {"poster",
         7,
         "",
         false,
         {"Tom & Jerry _Été_ à Noël.nfo", "Tom & Jerry _Été_ à Noël.tbn"},
         {"<runtime>95</runtime>", "<thumb>Tom &amp; Jerry _Été_ à Noël.tbn</thumb>"},
         {" mn<"}},
        {"no poster", 1234, "", false, {"a_b_c.nfo"}, {"<runtime>0</runtime>"}, {".tbn", "<thumb"}},
        {"no title",
         9,
         "UPDATE films SET TitreVF='', TitreVO='' WHERE ID=9;",
         false,
         {"Cinovaxel_00009.nfo"},
         {"<title"},
         {}},
        {"no title, own folder",
         9,
         "UPDATE films SET TitreVF='', TitreVO='' WHERE ID=9;",
         true,
         {"Cinovaxel_00009/Cinovaxel_00009.nfo"},
         {"<title"},
         {}},
        {"original title only",
         9,
         "UPDATE films SET TitreVF='', TitreVO='Plain' WHERE ID=9;",
         false,
         {"Plain.nfo"},
         {"<originaltitle>Plain</originaltitle>"},
         {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.sql)
            (void)cvxTest::sqliteShell(db, QString::fromUtf8(c.sql));
        cvxExportOptions o = options(db, cvxTest::tempPath(QStringLiteral("doc%1/").arg(++n)));
        QDir(o.repertoire).rmdir(QStringLiteral("Posters"));
        o.format = cvxExportOptions::Format::MediaCenter;
        o.selectedID = {c.id};
        o.xbmcSousDossier = c.sousDossier;
        o.xbmcInclureAffiches = true;
        o.xbmcInclureTagsCommentaires = false;
        EXPECT_EQ(run(o).films, 1);
        EXPECT_EQ(tree(o.repertoire), c.files);
        const QByteArray bytes = cvxTest::readFile(QDir(o.repertoire).filePath(c.files.first()));
        for (const QByteArray& p : c.present)
            EXPECT_TRUE(bytes.contains(p)) << p.constData() << "\n" << bytes.constData();
        for (const QByteArray& a : c.absent)
            EXPECT_FALSE(bytes.contains(a)) << a.constData() << "\n" << bytes.constData();
    }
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
            const QString report =
                python(CVX_FIXTURE("check_nfo.py"),
                       {CVX_FIXTURE("film7.nfo"), nfo, QStringLiteral("Tom & Jerry _Été_ à Noël")}, &exit);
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

// The export owns a side picture only when it wrote those bytes. A film exported without a poster
// gets an NFO that names no picture, though the user's own stands beside the video under the
// film's ".tbn" name; once the film has a poster, that picture is copied aside, and said so, before
// the poster takes its name.
TEST(ExportNfo, TheNfoNamesOnlyASidePictureTheExportWrote)
{
    const QString db = seededDatabase();
    const QString media = cvxTest::tempPath(QStringLiteral("photos/"));
    QDir().mkpath(media);
    ASSERT_TRUE(cvxTest::writeFile(media + QLatin1String("Jour.mkv"), "video"));
    QImage photo(60, 40, QImage::Format_RGB32);
    photo.fill(QColor(20, 90, 200));
    ASSERT_TRUE(photo.save(media + QLatin1String("Jour.tbn"), "PNG"));
    const QByteArray users = cvxTest::readFile(media + QLatin1String("Jour.tbn"));
    ASSERT_TRUE(users.startsWith("\x89PNG"));
    (void)cvxTest::sqliteShell(
        db, QStringLiteral("UPDATE films SET MediaType='FICHIER', MediaChemin='%1Jour.mkv' WHERE ID=9;").arg(media));
    const auto exporter = [&](int n) {
        cvxExportOptions o = options(db, cvxTest::tempPath(QStringLiteral("out%1/").arg(n)));
        o.format = cvxExportOptions::Format::MediaCenter;
        o.selectedID = {9};
        o.xbmcInclureAffiches = true;
        return run(o);
    };
    const auto thumbs = [&] {
        return cvxTest::runProgram(QStringLiteral("xmllint"),
                                   {QStringLiteral("--xpath"), QStringLiteral("concat(count(//thumb), ' ', //thumb)"),
                                    media + QLatin1String("Jour.nfo")});
    };

    Outcome out = exporter(1);
    EXPECT_EQ(out.films, 1);
    EXPECT_EQ(out.affiches, 0);
    EXPECT_EQ(thumbs(), QByteArray("0 \n"));
    EXPECT_EQ(cvxTest::readFile(media + QLatin1String("Jour.tbn")), users);

    (void)cvxTest::sqliteShell(
        db, QStringLiteral("INSERT INTO affiches (IDFilm, Taille, Affiche) VALUES (9, 1, readfile('%1'));")
                .arg(posterFile(QStringLiteral("p9.jpg"), 80, 120)));
    out = exporter(2);
    EXPECT_EQ(out.affiches, 1);
    EXPECT_EQ(cvxTest::readFile(media + QLatin1String("Jour.tbn.bak")), users);
    EXPECT_TRUE(cvxTest::readFile(media + QLatin1String("Jour.tbn")).startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(thumbs(), QByteArray("1 Jour.tbn\n"));
    EXPECT_EQ(out.lines.filter(QStringLiteral("Jour.tbn.bak")).size(), 1) << out.lines.join(u'\n').toStdString();
}

// The export keeps a record of each side picture it wrote, where and its digest: after the film's
// poster changes, its own earlier picture is replaced, not kept aside; a picture put there since is.
// A caller that names no record gets the preferences folder's: the protection rests on no option.
TEST(ExportNfo, ItsOwnEarlierSidePictureIsReplacedAfterAPosterChange)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    const QString preferences =
        QDir(MPref2::PreferencesGetPreferencesFolder()).filePath(QStringLiteral("Cinovaxel_Export_Pictures.sha256"));
    ASSERT_TRUE(preferences.startsWith(cvxTest::configDir()));
    const struct
    {
        const char* what;
        bool named; // the caller names the record
    } cases[] = {{"record named by the caller", true}, {"no record named", false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString db = seededDatabase(QStringLiteral("films%1.data").arg(++n));
        const QString media = cvxTest::tempPath(QStringLiteral("videos%1/").arg(n));
        QDir().mkpath(media);
        ASSERT_TRUE(cvxTest::writeFile(media + QLatin1String("jour.mkv"), "video"));
        (void)cvxTest::sqliteShell(
            db,
            QStringLiteral("UPDATE films SET MediaType='FICHIER', MediaChemin='%1jour.mkv' WHERE ID=7;").arg(media));
        const QString tbn = media + QLatin1String("jour.tbn");
        cvxExportOptions o = options(db, cvxTest::tempPath(QStringLiteral("nfo%1/").arg(n)));
        o.format = cvxExportOptions::Format::MediaCenter;
        o.selectedID = {7};
        o.xbmcInclureAffiches = true;
        if (!c.named)
            o.registreImages.clear();
        const QString record = c.named ? o.registreImages : preferences;
        const auto md5 = [&tbn] {
            return cvxTest::runProgram(QStringLiteral("md5sum"), {tbn}).left(32);
        };
        // The record as sha256sum checks it against the disk.
        const auto recordHolds = [&record] {
            int exit = -1;
            const QByteArray said =
                cvxTest::runProgram(QStringLiteral("sha256sum"), {QStringLiteral("-c"), record}, &exit);
            return exit == 0 ? said : QByteArray("sha256sum: ") + said;
        };
        const auto kept = [](const Outcome& run) {
            return run.lines.filter(QStringLiteral(".bak")).join(u'\n').toStdString();
        };

        Outcome out = run(o);
        EXPECT_EQ(out.affiches, 1);
        EXPECT_EQ(recordHolds(), (tbn + QLatin1String(": OK\n")).toUtf8());
        const QByteArray first = md5();

        (void)cvxTest::sqliteShell(db, QStringLiteral("UPDATE affiches SET Affiche=readfile('%1') WHERE IDFilm=7;")
                                           .arg(posterFile(QStringLiteral("changed.jpg"), 90, 60)));
        out = run(o);
        EXPECT_EQ(out.affiches, 1);
        EXPECT_TRUE(kept(out).empty()) << kept(out);
        EXPECT_FALSE(QFileInfo::exists(tbn + QLatin1String(".bak")));
        EXPECT_NE(md5(), first);
        EXPECT_TRUE(cvxTest::runProgram(QStringLiteral("file"), {QStringLiteral("-b"), tbn}).contains(", 90x60,"));
        EXPECT_EQ(recordHolds(), (tbn + QLatin1String(": OK\n")).toUtf8());

        // A picture the export never wrote there.
        const QByteArray users = cvxTest::readFile(posterFile(QStringLiteral("users.jpg"), 30, 20));
        ASSERT_TRUE(cvxTest::writeFile(tbn, users));
        out = run(o);
        EXPECT_EQ(cvxTest::readFile(tbn + QLatin1String(".bak")), users);
        EXPECT_FALSE(QFileInfo::exists(tbn + QLatin1String(".bak-1")));
        EXPECT_EQ(recordHolds(), (tbn + QLatin1String(": OK\n")).toUtf8());
    }
}

// The record holds what the disk still holds: when the export next reads it, a picture that is
// gone or holds other bytes leaves it, while a picture still as written stays.
TEST(ExportNfo, APictureGoneOrChangedLeavesTheRecord)
{
    const QString db = seededDatabase();
    QString record;
    const auto exporter = [&](const char* folder, const QList<qint64>& ids) {
        cvxExportOptions o = options(db, cvxTest::tempPath(QLatin1String(folder)));
        o.format = cvxExportOptions::Format::MediaCenter;
        o.xbmcUtiliserLien = false;
        o.xbmcInclureAffiches = true;
        o.selectedID = ids;
        record = o.registreImages;
        const Outcome out = run(o);
        EXPECT_EQ(out.affiches, ids.size()) << out.lines.join(u'\n').toStdString();
    };
    // What sha256sum -c says of each line, in path order.
    const auto checked = [&record](int* exit) {
        QStringList lines = sha256Check(record, exit).split(u'\n', Qt::SkipEmptyParts);
        lines.sort();
        return lines;
    };
    // Films 7 and 123456 have posters; each gets a folder of its own, named after its title.
    const QString jour = QStringLiteral("Tom & Jerry _Été_ à Noël/Tom & Jerry _Été_ à Noël.tbn");
    const QString dots = QStringLiteral("..-1/...tbn");
    // Named without tempPath, which would make their folders.
    const QString root = cvxTest::tempRoot() + u'/';
    const QString gone = root + QLatin1String("one/") + jour;
    const QString changed = root + QLatin1String("one/") + dots;
    const QString stays = root + QLatin1String("two/") + jour;
    const QString added = root + QLatin1String("three/") + dots;
    exporter("one/", {7, 123456});
    exporter("two/", {7});
    int exit = -1;
    EXPECT_EQ(checked(&exit), (QStringList{changed + QLatin1String(": OK"), gone + QLatin1String(": OK"),
                                           stays + QLatin1String(": OK")}));
    EXPECT_EQ(exit, 0);
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(cvxTest::writeFile(changed, "another picture"));

    exporter("three/", {123456});
    EXPECT_EQ(checked(&exit), (QStringList{added + QLatin1String(": OK"), stays + QLatin1String(": OK")}));
    EXPECT_EQ(exit, 0);
    const QByteArray lines = cvxTest::readFile(record);
    EXPECT_EQ(lines.count('\n'), 2) << lines.toStdString();
    for (const QString& path : {gone, changed})
        EXPECT_FALSE(lines.contains(QByteArray(QFile::encodeName(path) + '\n'))) << path.toStdString();
}

// The export run of the test below, each film in a folder of its own.
CVX_TEST_CHILD(ExportNfoOwnFoldersChild)
{
    cvxTest::useParentsItemRecord();
    cvxExportOptions o = options(qEnvironmentVariable("CVX_EXPORT_DB"), qEnvironmentVariable("CVX_EXPORT_FOLDER"));
    o.format = cvxExportOptions::Format::MediaCenter;
    o.xbmcInclureAffiches = true;
    const Outcome out = run(o);
    EXPECT_FALSE(out.echec) << out.lines.join(u'\n').toStdString();
    EXPECT_EQ(out.films, 5);
}

// Where the holds of working files refuse locks (their file on a disk that refuses them), an export
// that writes each film into a folder of its own says so once for the run.
TEST(ExportNfo, WhereLocksAreRefusedTheRunSaysSoOnce)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed (scripts/install-deps.sh)";
    cvxTest::setChildVariable("CVX_EXPORT_DB", seededDatabase());
    cvxTest::setChildVariable("CVX_EXPORT_FOLDER", cvxTest::tempPath(QStringLiteral("unheld/")));
    cvxTest::shareItemRecordWithChildren();
    const cvxTest::ProgramRun run =
        cvxTest::execute(strace, cvxTest::stracedChild(QStringLiteral("fcntl"), QStringLiteral("error=ENOLCK"),
                                                       "ExportNfoOwnFoldersChild", {cvxTest::itemHoldsFile()}));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("refuses locks"), 1) << run.errors.toStdString();
}
