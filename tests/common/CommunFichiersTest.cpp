/*
 * Checks the rules for file names, the split of a name at its last dot, moves to the trash, UUIDs,
 * and copies kept in the trash. The trash tests act on real files in the test's own folders and
 * look at both halves of the trash, the items in "files" and their records in "info". The last
 * test uses a child process that is killed while it makes a record; the parent then does the same
 * operation and checks that nothing of the unfinished one is left.
 */
#include "CommunFichiers.h"
#include "cvxChildProcess.h"
#include "cvxLeftItems.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

TEST(NomFichier, ForbiddenCharactersAndTheLoneHyphen)
{
    // The hyphen is refused only when alone: "--" and "-a" pass, and so does the empty name. The
    // last two refused texts are a noncharacter and half of a surrogate pair, which is not valid
    // Unicode text by itself.
    const std::pair<QString, bool> cases[] = {
        {"-", false},
        {"a:b", false},
        {"a|b", false},
        {"a\\b", false},
        {"a/b", false},
        {"a*b", false},
        {"a?b", false},
        {"a\"b", false},
        {"a<b", false},
        {"a>b", false},
        {"", true},
        {"a.b", true},
        {"a b", true},
        {"_", true},
        {"--", true},
        {"-a", true},
        {"Été", true},
        {"a\x01b", false},
        {"a\tb", false},
        {"a\nb", false},
        {"a\x7f", false},
        {QString(QChar(0xFFFF)), false},
        {QString(QChar(0xD800)), false},
    };
    for (const auto& [nom, attendu] : cases)
        EXPECT_EQ(Commun::NomFichierAutorise(nom), attendu) << nom.toStdString();

    // Each forbidden character gives one underscore, so the length stays the same: nine of them
    // become nine underscores.
    const std::pair<QString, QString> noms[] = {
        {"a/b:c", "a_b_c"},           {"-", "-"},
        {"\\/:*?\"<>|", "_________"}, {"", ""},
        {"Mes films", "Mes films"},   {"Mes\tfilms\x01", "Mes_films_"},
    };
    for (const auto& [texte, attendu] : noms) {
        EXPECT_EQ(Commun::CreerNomFichierAutorise(texte), attendu) << texte.toStdString();
        // The lone hyphen is the exception: it comes back unchanged although NomFichierAutorise
        // refuses it.
        EXPECT_TRUE(attendu == "-" || Commun::NomFichierAutorise(Commun::CreerNomFichierAutorise(texte)));
    }
}

TEST(NomFichier, ExtensionAndNameSplitAtTheLastDot)
{
    struct Case
    {
        QString chemin;
        QString extension;
        QString nom;
    };
    // Without a dot both functions return the whole name, as for README. A leading dot counts as
    // the separator, so ".hidden" has an empty name. Dots in the folder part are not looked at.
    const Case cases[] = {
        {"Film.2019.mkv", "mkv", "Film.2019"},
        {"/films/.hidden", "hidden", ""},
        {"name.", "", "name"},
        {"README", "README", "README"},
        {"/dossier.d/fichier", "fichier", "fichier"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Commun::Extension(QFileInfo(c.chemin)), c.extension) << c.chemin.toStdString();
        EXPECT_EQ(Commun::NameWithoutExtension(QFileInfo(c.chemin)), c.nom) << c.chemin.toStdString();
    }
    EXPECT_EQ(Commun::ConvertPath("C:\\Films\\base.data", false), "C:\\Films\\base.data");
}

namespace {

// Makes items in a work folder and inspects the trash, where "files" holds the items and "info"
// one record for each.
class MoveToTrash : public ::testing::Test
{
protected:
    QString trash() const { return cvxTest::dataDir() + QStringLiteral("/Trash"); }

    // The same name gives the same path, so once the item is in the trash a new call can create
    // its double and cause a name clash. The name also serves as the content.
    QString makeFile(const QString& name)
    {
        const QString path = cvxTest::tempPath(QStringLiteral("work/") + name);
        EXPECT_TRUE(cvxTest::writeFile(path, name.toUtf8()));
        return path;
    }

    // The file inside lets a test see that a folder is moved with its contents.
    QString makeFolder(const QString& name)
    {
        const QString path = cvxTest::tempPath(QStringLiteral("work/") + name);
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_TRUE(cvxTest::writeFile(path + QStringLiteral("/inside.txt"), "x"));
        return path;
    }

    // Each trashed item keeps a matching ".trashinfo" that names where it came from.
    void expectTrashed(const QString& nameInTrash, const QString& original)
    {
        EXPECT_TRUE(QFileInfo::exists(trash() + QStringLiteral("/files/") + nameInTrash)) << nameInTrash.toStdString();
        const QByteArray info = cvxTest::readFile(trash() + QStringLiteral("/info/") + nameInTrash + ".trashinfo");
        // Slashes are left out of the encoding, while a space, for example, is stored as %20.
        const QByteArray path = "Path=" + QUrl::toPercentEncoding(original, "/");
        EXPECT_TRUE(info.contains(path)) << nameInTrash.toStdString() << ": " << info.constData();
        EXPECT_FALSE(QFileInfo::exists(original));
    }

    // Hidden is needed because QDir otherwise leaves out names that begin with a dot.
    QStringList entries(const char* sub) const
    {
        return QDir(trash() + u'/' + QLatin1String(sub))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

} // namespace

TEST_F(MoveToTrash, NameClashesGetTheNextFreeNumber)
{
    for (int i = 0; i < 3; ++i) {
        const QString film = makeFile(QStringLiteral("Film.avi"));
        ASSERT_EQ(Commun::MoveToTrash(QFileInfo(film)), 0);
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(Commun::MoveToTrash(QFileInfo(makeFile(QStringLiteral("README")))), 0);
        ASSERT_EQ(Commun::MoveToTrash(QFileInfo(makeFolder(QStringLiteral("Old")))), 0);
    }
    const QString work = cvxTest::tempRoot() + QStringLiteral("/work/");
    expectTrashed(QStringLiteral("Film.avi"), work + "Film.avi");
    expectTrashed(QStringLiteral("Film - 1.avi"), work + "Film.avi");
    expectTrashed(QStringLiteral("Film - 2.avi"), work + "Film.avi");
    // README has no dot, so Extension returns the whole name and the numbered name is built as
    // name, number, dot, extension. A folder just gets the number at its end.
    expectTrashed(QStringLiteral("README - 1.README"), work + "README");
    expectTrashed(QStringLiteral("Old - 1"), work + "Old");
    EXPECT_TRUE(QFileInfo::exists(trash() + QStringLiteral("/files/Old - 1/inside.txt")));

    // With the suffix taken off, the names in "info" must be exactly those in "files": no item
    // without a record and no record without an item.
    QStringList infos = entries("info");
    for (QString& info : infos)
        info.chop(QStringLiteral(".trashinfo").size());
    const QStringList files = entries("files");
    EXPECT_EQ(QSet<QString>(infos.begin(), infos.end()), QSet<QString>(files.begin(), files.end()));
    // Three films, two README files and two folders.
    EXPECT_EQ(files.size(), 7);
}

TEST_F(MoveToTrash, NothingToMoveIsNotAFailure)
{
    EXPECT_EQ(Commun::MoveToTrash(QFileInfo()), 0);
    EXPECT_EQ(Commun::MoveToTrash(QFileInfo(cvxTest::tempRoot() + QStringLiteral("/work/missing.avi"))), 0);
    // The trash folder is not even created when there is nothing to put in it.
    EXPECT_FALSE(QFileInfo::exists(trash()));
}

TEST_F(MoveToTrash, WithoutAUsableTrashTheItemStays)
{
    // A plain file where the trash folder should be prevents that folder from being made.
    ASSERT_TRUE(cvxTest::writeFile(trash(), "not a folder"));
    const QString film = makeFile(QStringLiteral("Film.avi"));
    const QString current = QDir::currentPath();
    // If the trash path came out empty, "files" would be created in the current directory. Moving
    // that directory to the temporary root lets the last check see it.
    ASSERT_TRUE(QDir::setCurrent(cvxTest::tempRoot()));
    const qint64 code = Commun::MoveToTrash(QFileInfo(film));
    // Put back before any check, so that later tests do not inherit the changed directory.
    QDir::setCurrent(current);

    EXPECT_EQ(code, 1000);
    EXPECT_TRUE(QFileInfo::exists(film));
    EXPECT_FALSE(QFileInfo::exists(cvxTest::tempRoot() + QStringLiteral("/files")));
}

TEST(GenerateUUID, RandomVersion4InUpperCase)
{
    // The fixed 4 is the version, and 8, 9, A or B is the variant that goes with it. Lower-case
    // letters do not match.
    const QRegularExpression forme(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    QSet<QString> vus;
    for (int i = 0; i < 100; ++i) {
        const QString uuid = Commun::GenerateUUID();
        ASSERT_TRUE(forme.match(uuid).hasMatch()) << uuid.toStdString();
        vus.insert(uuid);
    }
    EXPECT_EQ(vus.size(), 100);
}

// The trash's record of a copy, killed at each rename of its making in turn: what the kill
// left is a working record, which the next one removes, and no record that names nothing.
namespace {
// A default cvxError means success. QFile::copy never overwrites, so an existing target gives the
// error as well.
cvxError plainCopy(const QString& source, const QString& copy)
{
    return QFile::copy(source, copy) ? cvxError{} : cvxError{EIO, {}, QStringLiteral("not copied"), {}};
}
} // namespace

// Runs in a process of its own and gets its paths through the environment. XDG_DATA_HOME, from
// which the trash folder is found, must be set before GarderCopie is called. The result is dropped
// because this process is there to be killed.
CVX_TEST_CHILD(CopyToTrashChild)
{
    cvxTest::useParentsItemRecord();
    qputenv("XDG_DATA_HOME", qgetenv("CVX_TRASH_DATA"));
    const QString file = qEnvironmentVariable("CVX_TRASH_FILE");
    Commun::CopieGardee kept;
    (void)Commun::GarderCopie(
        QFileInfo(file), [&file](const QString& copy) { return plainCopy(file, copy); }, kept);
}

TEST(CopyToTrash, NextTrashingRemovesTheRecordAKilledOneLeft)
{
    const QString file = cvxTest::tempPath(QStringLiteral("profile/p.data"));
    ASSERT_TRUE(cvxTest::writeFile(file, "films"));
    cvxTest::setChildVariable("CVX_TRASH_DATA", cvxTest::dataDir());
    cvxTest::setChildVariable("CVX_TRASH_FILE", file);
    cvxTest::shareItemRecordWithChildren();
    const QString info = cvxTest::dataDir() + QStringLiteral("/Trash/info");
    // Whatever stands there beside the records.
    const auto workingRecords = [&info] {
        QStringList names = QDir(info).entryList(QDir::Files | QDir::Hidden);
        // Finished records end in ".trashinfo"; what remains is what an interrupted run left.
        names.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".trashinfo")); });
        return names;
    };
    QStringList left;
    // The kill moves from one rename to the next until a working record is found. The lambda keeps
    // the names in left for the checks below.
    ASSERT_TRUE(cvxTest::killedBeforeARename("CopyToTrashChild", [&] {
        left = workingRecords();
        return !left.isEmpty();
    })) << "the record was never killed before its rename";
    ASSERT_EQ(left.size(), 1);
    // The leading dot hides the file, which is why the listing asks for hidden entries.
    EXPECT_TRUE(left.first().startsWith(QLatin1String(".~cvx-p.data.trashinfo."))) << left.first().toStdString();
    EXPECT_EQ(cvxTest::readFile(file), QByteArray("films"));

    Commun::CopieGardee kept;
    ASSERT_TRUE(Commun::GarderCopie(
        QFileInfo(file), [&file](const QString& copy) { return plainCopy(file, copy); }, kept));
    // Taking four characters off drops "info" but keeps the slash before it, which leaves the
    // trash folder.
    EXPECT_EQ(kept.chemin, info.chopped(4) + QStringLiteral("files/p - 1.data"));
    EXPECT_EQ(workingRecords(), QStringList());
    // The record of this one names the file's own place.
    const QByteArray record = cvxTest::readFile(info + QStringLiteral("/p - 1.data.trashinfo"));
    // The line breaks on both sides make the whole Path line match, not just the start of a longer
    // path.
    EXPECT_TRUE(record.contains(QByteArray("\nPath=" + QUrl::toPercentEncoding(file, "/") + '\n')))
        << record.toStdString() << QDir(info).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    // Nor is a working folder left beside the file.
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("p.data")});
}
