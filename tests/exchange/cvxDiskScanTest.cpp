/*
 * Builds small folder trees under a temporary path, runs a disk scan over them and checks the
 * films it returns. The helpers write the files, fill a SQLite profile with stored paths, run the
 * scan and turn its result into a sorted list of relative paths. The tests then cover which files
 * are picked up, what NFO and picture files beside them add, how a cancelled scan ends, and how
 * films already in a SQLite or MariaDB database are told from new ones. The caller owns the
 * report, so its messages can be read after the scan returns.
 */
#include "cvxDiskScan.h"

#include "cvxDatabase.h"
#include "cvxImportTestSupport.h"
#include "cvxMariaDbServer.h"
#include "cvxServerProfile.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <unistd.h>

using cvxImport::Data;

namespace {

const QStringList kDefaultExtensions =
    QStringLiteral("mov;avi;mkv;iso;m4v;mp4;divx;ts;m2ts;dat;asf;rm;wmv;flv;swf;mpg;mpeg").split(u';');

// A failed ASSERT_TRUE returns from this helper only: the test is marked failed, but the calling
// test goes on.
void touch(const QString& path, const QByteArray& bytes = "x")
{
    ASSERT_TRUE(cvxTest::writeFile(path, bytes));
}

// A SQLite profile database holding films with these media paths (the last one taken out).
cvxImport::ProfileSettings sqliteProfile(const QStringList& mediaPaths)
{
    const QString file = cvxTest::tempPath("profile/films.data");
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(file);
    EXPECT_EQ(dbError.code, 0) << dbError.message.toStdString();
    // Only the last row gets Sortie = 'OUI'; a list of one path therefore holds just a taken-out
    // film. In ExactPathsOnly that row is O'Brien.mkv, which must still count as known.
    for (qsizetype i = 0; i < mediaPaths.size(); ++i) {
        // QString::replace edits in place, so the quote doubling for SQL (O'Brien becomes
        // O''Brien) works on a copy of the const list's entry.
        QString path = mediaPaths[i];
        (void)cvxTest::sqliteShell(
            file, QStringLiteral("INSERT INTO films (TitreVF, MediaChemin, Sortie) VALUES ('f', '%1', '%2');")
                      .arg(path.replace(u'\'', QStringLiteral("''")),
                           i == mediaPaths.size() - 1 ? QStringLiteral("OUI") : QStringLiteral("NON")));
    }
    cvxImport::ProfileSettings s;
    s.database.type = QStringLiteral("RealSQL");
    s.database.filename = file;
    return s;
}

// The folder goes in twice, as an import parameter and as the argument of Run. Default-constructed
// settings mean a scan with no database configured.
Data scan(const QString& folder, const cvxImport::ProfileSettings& settings, RecordingReport& report,
          const QStringList& extensions = kDefaultExtensions, int maxDepth = cvxImport::DiskScan::kMaxDepth)
{
    Data data;
    data.ImportParameters = QVariantHash{{cvxImport::kFilePath, folder}, {cvxImport::kExtensionList, extensions}};
    cvxImport::DiskScan(data, report, settings, maxDepth).Run(folder);
    return data;
}

// Paths are made relative so that the temporary location drops out of the comparison. The sort
// goes by character code: capitals come before small letters and "a/b" before "avi", and expected
// lists must be written in that order.
QStringList found(const Data& data, const QString& root)
{
    QStringList out;
    for (const auto& f : data.FilmsImport)
        out << QDir(root).relativeFilePath(f.value("MediaChemin")) + (f.Importer ? "" : " (known)");
    out.sort();
    return out;
}

} // namespace

TEST(DiskScan, WalksWhatItShould)
{
    // Names are appended straight to root, so the trailing slash has to stay.
    const QString root = cvxTest::tempPath("media/");
    touch(root + "x.mkv");
    touch(root + "Movie.AVI");
    touch(root + "Movie.avi.part");
    // A file called just "avi", with no dot, counts as having that extension, while Movie.avi.part
    // does not match.
    touch(root + "avi");
    touch(root + "notes.txt");
    touch(root + ".hidden/h.mkv");
    touch(root + ".h.mkv");
    touch(root + "a/b/c/d/deep.mkv");
    touch(root + "a/b/shallow.mkv");
    // A link to a folder above it: followed, it would never end.
    ASSERT_TRUE(QFile::link(root, root + "a/loop"));
    // A link to a file is left out as well: only x.mkv itself is expected.
    ASSERT_TRUE(QFile::link(root + "x.mkv", root + "link.mkv"));

    RecordingReport report;
    // With a depth limit of 2 the scan enters a (1) and a/b (2) but not a/b/c (3), so shallow.mkv
    // is found and deep.mkv is not.
    const Data data = scan(root, {}, report, kDefaultExtensions, 2);
    EXPECT_EQ(found(data, root), QStringList({"Movie.AVI", "a/b/shallow.mkv", "avi", "x.mkv"}));
    EXPECT_FALSE(data.PreProcessError);
    // One message per folder entered, its path, before its files.
    EXPECT_EQ(report.messages.value(0), "4:" + QDir::toNativeSeparators(QFileInfo(root).absoluteFilePath()));
    EXPECT_EQ(report.messages.filter("/.hidden").size(), 0);

    // A blank after the semicolon is part of the extension.
    RecordingReport r2;
    EXPECT_EQ(found(scan(root, {}, r2, {"avi", " mkv"}, 0), root), QStringList({"Movie.AVI", "avi"}));
    // A chosen folder whose name begins with a dot gives nothing.
    RecordingReport r3;
    EXPECT_TRUE(scan(root + ".hidden", {}, r3).FilmsImport.isEmpty());
    EXPECT_TRUE(r3.messages.isEmpty());
}

TEST(DiskScan, SideFilesInAnyCase)
{
    const QString root = cvxTest::tempPath("side/");
    touch(root + "Alien.Director.Cut.mkv");
    touch(root + "x.mkv");
    touch(root + "x.NFO", "<movie><year>1979</year></movie>");
    QImage red(100, 150, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(root + "x.JPG", "JPG"));
    touch(root + "y.mkv");
    // The unreadable y.TBN is chosen ahead of the good y.JPG, so y.mkv ends up with no poster.
    touch(root + "y.TBN", "not a picture");
    ASSERT_TRUE(red.save(root + "y.JPG", "JPG"));
    // The exporter's own lower-case side files, a thumbnail holding JPEG bytes.
    touch(root + "z.mkv");
    touch(root + "z.nfo", "<movie><title>Zed</title></movie>");
    // The format is named because QImage would otherwise go by the suffix, and .tbn is not one it
    // knows.
    ASSERT_TRUE(red.save(root + "z.tbn", "JPG"));

    RecordingReport report;
    const Data data = scan(root, {}, report);
    ASSERT_EQ(data.FilmsImport.size(), 4);
    // The pointers refer to elements of data.FilmsImport, so data must outlive this hash and stay
    // unchanged. Looking up an absent name gives a null pointer.
    QHash<QString, const cvxImport::Film*> byName;
    for (const auto& f : data.FilmsImport)
        byName.insert(QFileInfo(f.value("MediaChemin")).fileName(), &f);
    const auto* alien = byName.value("Alien.Director.Cut.mkv");
    EXPECT_EQ(alien->value("TitreVF"), "Alien.Director.Cut");
    EXPECT_EQ(alien->value("MediaType"), "Fichier");
    EXPECT_TRUE(alien->Affiche.isNull());
    EXPECT_TRUE(alien->ScanDiskCoverPath.isEmpty());
    EXPECT_FALSE(alien->contains("Annee"));
    const auto* x = byName.value("x.mkv");
    // This NFO has a year but no title, so the title falls back to the file name while the year is
    // still taken.
    EXPECT_EQ(x->value("TitreVF"), "x");
    EXPECT_EQ(x->value("Annee"), "1979");
    EXPECT_FALSE(x->Affiche.isNull());
    EXPECT_EQ(x->ScanDiskCoverPath, QDir::toNativeSeparators(root + "x.JPG"));
    EXPECT_TRUE(byName.value("y.mkv")->Affiche.isNull()) << "only the first picture that exists is tried";
    const auto* z = byName.value("z.mkv");
    EXPECT_EQ(z->value("TitreVF"), "Zed");
    EXPECT_FALSE(z->Affiche.isNull());
    EXPECT_EQ(data.parameter(cvxImport::kPosterPath).toString(), "<ScanDisk>");
}

// NFO files as media centers and editors leave them: UTF-8, declared single-byte encodings, and
// bytes that are no encoding the file declares, which read as no NFO at all.
TEST(DiskScan, NfoEncodings)
{
    const QString root = cvxTest::tempPath("enc/");
    // Literals are split after \xa9 and \xe9 where "die" follows, because a hex escape would
    // swallow the d as another digit. In the cp1252 row, \x96 and \x80 are a dash and the euro
    // sign only in windows-1252; ISO-8859-1 has control codes there.
    const struct
    {
        const char* media;
        QByteArray nfo;
        QString title;
        QString genre;
    } cases[] = {
        {"utf8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><movie><title>Am\xc3\xa9lie</title>"
         "<genre>Com\xc3\xa9"
         "die</genre></movie>",
         QString::fromUtf8("Amélie"), QString::fromUtf8("Comédie")},
        {"utf8mark", "\xef\xbb\xbf<movie><title>Am\xc3\xa9lie</title></movie>", QString::fromUtf8("Amélie"), {}},
        {"latin1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><movie><title>Am\xe9lie</title></movie>",
         QString::fromUtf8("Amélie"),
         {}},
        {"cp1252",
         "<?xml version='1.0' encoding='windows-1252'?>\r\n<movie><title>Am\xe9lie \x96 \x80 5</title>"
         "<genre>Com\xe9"
         "die</genre></movie>",
         QString::fromUtf8("Amélie – € 5"), QString::fromUtf8("Comédie")},
        {"undeclared",
         "<movie><title>Am\xe9lie</title><genre>Com\xe9"
         "die</genre></movie>",
         "undeclared",
         {}},
        {"lying", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><movie><title>Am\xe9lie</title></movie>", "lying", {}},
    };
    for (const auto& c : cases) {
        touch(root + c.media + ".mkv");
        touch(root + c.media + ".nfo", c.nfo);
    }
    RecordingReport report;
    const Data data = scan(root, {}, report);
    ASSERT_EQ(data.FilmsImport.size(), qsizetype(std::size(cases)));
    for (const auto& c : cases) {
        const auto it = std::find_if(data.FilmsImport.begin(), data.FilmsImport.end(), [&c](const auto& f) {
            return QFileInfo(f.value("MediaChemin")).baseName() == QLatin1String(c.media);
        });
        ASSERT_NE(it, data.FilmsImport.end()) << c.media;
        // For the undeclared and lying rows the title is the file name and the genre is empty,
        // which shows that nothing from the NFO was used.
        EXPECT_EQ(it->value("TitreVF"), c.title) << c.media;
        EXPECT_EQ(it->value("Genre"), c.genre) << c.media;
        EXPECT_FALSE(it->value("TitreVF").contains(QChar::ReplacementCharacter)) << c.media;
    }
}

TEST(DiskScan, CancelEndsAFolderWithoutSubFolders)
{
    const QString root = cvxTest::tempPath("flat/");
    for (int i = 0; i < 5; ++i)
        touch(root + QStringLiteral("f%1.mkv").arg(i));
    RecordingReport report;
    // Cancel turns true once two progress entries exist, so two of the five files become films.
    // Those two are kept, and PreProcessError marks the scan as incomplete.
    report.cancel = [&report] {
        return report.progress.size() >= 2;
    };
    const Data data = scan(root, {}, report);
    EXPECT_EQ(data.FilmsImport.size(), 2);
    EXPECT_TRUE(data.PreProcessError);
}

// The parameter picks the engine: true for MariaDB, false for SQLite.
class DiskScanKnownPaths : public ::testing::TestWithParam<bool>
{
};

TEST_P(DiskScanKnownPaths, ExactPathsOnly)
{
    const QString root = cvxTest::tempPath("known/");
    // Each stored name has a near miss: FilmA1 would match Film_1 if _ acted as a LIKE wildcard,
    // A.mkv would match a.mkv if case were ignored, and e.mkv would match é.mkv if accents were.
    // The file system must keep a.mkv and A.mkv apart.
    for (const char* name : {"Film_1.mkv", "FilmA1.mkv", "a.mkv", "A.mkv", "é.mkv", "e.mkv", "O'Brien.mkv", "new.mkv"})
        touch(root + QString::fromUtf8(name));
    // absolutePath gives no trailing slash, so one is added before the names.
    const QString dir = QDir::toNativeSeparators(QDir(root).absolutePath()) + u'/';
    const QStringList stored = {dir + "Film_1.mkv", dir + "a.mkv", dir + QString::fromUtf8("é.mkv"),
                                dir + "O'Brien.mkv"};

    cvxImport::ProfileSettings settings;
    if (GetParam()) {
        CVX_REQUIRE_MARIADB();
        const QString base = cvxTest::serverFilmDatabase(QStringLiteral("scan"), QStringLiteral("s_")).base;
        ASSERT_FALSE(base.isEmpty());
        QString values;
        for (QString p : stored)
            values += (values.isEmpty() ? "" : ",") + QStringLiteral("('f', '%1')").arg(p.replace("'", "''"));
        ASSERT_TRUE(
            cvxTest::MariaDb::sql("INSERT INTO s_films (TitreVF, MediaChemin) VALUES " + values + ";", base).ok);
        // The prefix must be the same s_ used to create the database and to name the table in the
        // INSERT.
        settings.database = cvxTest::serverProfile(base, "s_");
    } else {
        settings = sqliteProfile(stored);
    }
    RecordingReport report;
    const Data data = scan(root, settings, report);
    EXPECT_EQ(found(data, root).join(" | ").toStdString(),
              QStringList({"A.mkv", "FilmA1.mkv", "Film_1.mkv (known)", "O'Brien.mkv (known)", "a.mkv (known)", "e.mkv",
                           "new.mkv", QString::fromUtf8("é.mkv (known)")})
                  .join(" | ")
                  .toStdString());
    EXPECT_TRUE(report.messages.filter("SQL message").isEmpty()) << report.messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, DiskScanKnownPaths, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "MariaDB" : "SQLite"; });

TEST(DiskScan, AMissingDatabaseLeavesEveryFileTicked)
{
    const QString root = cvxTest::tempPath("nodb/");
    touch(root + "a.mkv");
    cvxImport::ProfileSettings settings;
    settings.database.type = "RealSQL";
    // Nothing creates this file, so the known-path lookup has no database to read.
    settings.database.filename = cvxTest::tempPath("moved/away.data");
    RecordingReport report;
    const Data data = scan(root, settings, report);
    ASSERT_EQ(data.FilmsImport.size(), 1);
    EXPECT_TRUE(data.FilmsImport[0].Importer);
    // The single message is the one for entering the folder, so the absent database adds none.
    EXPECT_EQ(report.messages.size(), 1);
}
