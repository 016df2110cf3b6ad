#include "cvxDossierDuProgramme.h"
#include "cvxChildProcess.h"
#include "cvxFichierDeTravail.h"
#include "cvxLeftItems.h"
#include "cvxLinkRacer.h"
#include "cvxTestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QStringList kSiens = {QStringLiteral("a.txt"), QStringLiteral("b.jpg"), QStringLiteral(".c"),
                            QStringLiteral("d.xml"), QStringLiteral("e")};

// A folder of a person's with five files, and one inside a sub-folder.
QString dossierDeLUtilisateur(const QString& nom)
{
    const QString dossier = cvxTest::tempPath(nom);
    for (const QString& fichier : kSiens)
        EXPECT_TRUE(cvxTest::writeFile(dossier + u'/' + fichier, "mine"));
    EXPECT_TRUE(cvxTest::writeFile(dossier + QStringLiteral("/sous/f"), "mine"));
    return dossier;
}

// The person's folder holds all it held.
void gardeTout(const QString& siens)
{
    QStringList attendus = kSiens;
    attendus << QStringLiteral("sous");
    attendus.sort();
    QStringList restes = cvxTest::listed(siens);
    restes.sort();
    EXPECT_EQ(restes, attendus);
    EXPECT_EQ(cvxTest::listed(siens + QStringLiteral("/sous")), QStringList{QStringLiteral("f")});
}

void link(const QString& cible, const QString& lien)
{
    ASSERT_EQ(::symlink(QFile::encodeName(cible).constData(), QFile::encodeName(lien).constData()), 0);
}

} // namespace

// What the removal of a folder meets inside it, at any depth, as links: each goes itself and what
// it names keeps all it holds.
TEST(ProgramFolders, ARemovalGoesDownByDescriptorsAndNeverThroughALink)
{
    const QString siens = dossierDeLUtilisateur(QStringLiteral("user"));
    const QString arbre = cvxTest::tempPath(QStringLiteral("tree/.~cvx-x.AbCdEfGh"));
    ASSERT_TRUE(cvxTest::writeFile(arbre + QStringLiteral("/a/b/c/file"), "x"));
    link(siens, arbre + QStringLiteral("/lien"));
    link(siens, arbre + QStringLiteral("/a/b/lien"));
    link(siens + QStringLiteral("/a.txt"), arbre + QStringLiteral("/a/lien.txt"));
    link(QStringLiteral("nowhere"), arbre + QStringLiteral("/a/b/c/dangling"));

    EXPECT_FALSE(cvxDossierDuProgramme::Retirer(arbre));
    EXPECT_EQ(cvxTest::listed(cvxTest::tempPath(QStringLiteral("tree"))), QStringList{});

    // A path that is a link itself: the link goes.
    const QString lien = cvxTest::tempPath(QStringLiteral("template"));
    link(siens, lien);
    EXPECT_FALSE(cvxDossierDuProgramme::Retirer(lien));
    EXPECT_FALSE(QFileInfo(lien).isSymLink());

    gardeTout(siens);
}

// With few descriptors left, a removal that can't go down says so and leaves whole what it could
// not reach.
TEST(ProgramFolders, ARemovalWithoutDescriptorsLeavesWhatItCannotReach)
{
    const QString arbre = cvxTest::tempPath(QStringLiteral("deep/item"));
    QString chemin = arbre;
    for (int i = 0; i < 6; ++i)
        chemin += QStringLiteral("/d");
    ASSERT_TRUE(cvxTest::writeFile(chemin + QStringLiteral("/file"), "x"));

    rlimit avant = {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &avant), 0);
    // The lowest free descriptor and two more: the walk runs out a few levels down.
    const int libre = ::dup(0);
    ASSERT_GE(libre, 0);
    ::close(libre);
    rlimit peu = avant;
    peu.rlim_cur = rlim_t(libre + 3);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &peu), 0);
    const cvxError reste = cvxDossierDuProgramme::Retirer(arbre);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &avant), 0);

    // Told with the system's reason, and where the walk stopped.
    EXPECT_EQ(reste.code, EMFILE) << reste.detail.toStdString();
    EXPECT_TRUE(reste.detail.startsWith(QStringLiteral("item/d"))) << reste.detail.toStdString();
    EXPECT_EQ(cvxTest::readFile(chemin + QStringLiteral("/file")), "x");
    EXPECT_FALSE(cvxDossierDuProgramme::Retirer(arbre));
    EXPECT_FALSE(QFileInfo::exists(arbre));
}

// A local user who can write into a folder the program cleans swaps its working folders for links
// to a folder of their choice while the clean-up goes: that folder keeps every file.
TEST(ProgramFolders, ACleanUpRacedByLinksSwappedInLosesNothingOfWhatTheyName)
{
    const QString siens = dossierDeLUtilisateur(QStringLiteral("victim"));
    const QString partage = cvxTest::tempPath(QStringLiteral("shared"));
    QElapsedTimer temps;
    temps.start();
    int tours = 0;
    int retires = 0;
    while (tours < 400 && temps.elapsed() < 4000) {
        ++tours;
        QStringList items;
        for (int i = 0; i < 40; ++i) {
            const QString item = partage + QStringLiteral("/.~cvx-Films.xml.Item%1").arg(i, 4, 10, QLatin1Char('0'));
            ASSERT_TRUE(cvxTest::leaveItem(item, true));
            items << item;
        }
        {
            cvxTest::LinkRacer course(items, siens, 100);
            ASSERT_TRUE(course.started());
            cvxFichierDeTravail::RetirerTousRestes(partage);
        }
        for (const QString& item : items) {
            retires += QFileInfo::exists(item) || QFileInfo::exists(item + QStringLiteral(".aside")) ? 0 : 1;
            (void)cvxDossierDuProgramme::Retirer(item);
            (void)cvxDossierDuProgramme::Retirer(item + QStringLiteral(".aside"));
        }
        QStringList restes = cvxTest::listed(siens);
        restes.removeAll(QStringLiteral("sous"));
        ASSERT_EQ(restes.size(), kSiens.size())
            << "after " << tours << " clean-ups: " << restes.join(u' ').toStdString();
    }
    // The clean-up did its work meanwhile.
    EXPECT_GT(retires, 0);
}

namespace {

// Runs the child in a mount namespace of its own, where it may mount what it likes: root makes
// it itself, anyone else as root of a user namespace of their own.
cvxTest::ProgramRun runInOwnMounts(const char* child)
{
    QStringList arguments{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")};
    if (::geteuid() != 0)
        arguments << QStringLiteral("--user") << QStringLiteral("--map-root-user");
    arguments << QCoreApplication::applicationFilePath() << cvxTest::childArguments(child);
    return cvxTest::execute(QStringLiteral("unshare"), arguments);
}

} // namespace

// Killed runs' items of the program, with another mount where one stood: a bind mount of a person's
// folder (the same device as the item's) and a tmpfs at items' names, and a bind mount inside one.
CVX_TEST_CHILD(MountsInItemsChild)
{
    const QString share = cvxTest::tempPath(QStringLiteral("share"));
    const QString siens = dossierDeLUtilisateur(QStringLiteral("user"));
    const QString lie = share + QStringLiteral("/.~cvx-a.xml.BindBind");
    const QString tmpfs = share + QStringLiteral("/.~cvx-b.xml.TmpfsTmp");
    const QString dedans = share + QStringLiteral("/.~cvx-c.xml.InsideIn");
    for (const QString& item : {lie, tmpfs, dedans})
        ASSERT_TRUE(cvxTest::leaveItem(item, true));
    ASSERT_TRUE(QDir().mkpath(dedans + QStringLiteral("/sous")));
    const QByteArray s = QFile::encodeName(siens);
    ASSERT_EQ(::mount(s.constData(), QFile::encodeName(lie).constData(), nullptr, MS_BIND, nullptr), 0) << errno;
    ASSERT_EQ(::mount(s.constData(), QFile::encodeName(dedans + QStringLiteral("/sous")).constData(), nullptr, MS_BIND,
                      nullptr),
              0);
    ASSERT_EQ(::mount("cvxtest", QFile::encodeName(tmpfs).constData(), "tmpfs", 0, nullptr), 0);
    ASSERT_TRUE(cvxTest::writeFile(tmpfs + QStringLiteral("/on-tmpfs"), "kept"));

    cvxFichierDeTravail::RetirerTousRestes(share);

    gardeTout(siens);
    EXPECT_EQ(cvxTest::readFile(tmpfs + QStringLiteral("/on-tmpfs")), "kept");
    // The item's own file went; what the mount inside shows stayed, and so did its folder.
    EXPECT_FALSE(QFileInfo::exists(dedans + QStringLiteral("/inside")));
    EXPECT_TRUE(QFileInfo::exists(dedans + QStringLiteral("/sous/a.txt")));
}

TEST(ProgramFolders, AMountInOrAtAWorkingItemIsNeverEntered)
{
    const cvxTest::ProgramRun run = runInOwnMounts("MountsInItemsChild");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("another file system is mounted there")) << run.errors.toStdString();
}

// A killed run's item holding folders nested 15,000 deep, with descriptors enough for the whole
// depth and with the usual few. On a tmpfs: a disk mounted with discard takes a minute for the
// folders' removal alone.
CVX_TEST_CHILD(DeepItemChild)
{
    const QString share = qEnvironmentVariable("CVX_SHARE");
    const QString item = share + QStringLiteral("/.~cvx-deep.xml.DeepDeep");
    ASSERT_TRUE(cvxTest::leaveItem(item, true));
    rlimit avant = {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &avant), 0);
    const auto descripteurs = rlim_t(qEnvironmentVariableIntValue("CVX_DESCRIPTORS"));
    const rlimit limite = {descripteurs, std::max(avant.rlim_max, descripteurs)};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limite), 0) << errno;
    int dossier = ::open(QFile::encodeName(item).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int profondeur = 0; profondeur < 15000 && dossier >= 0; ++profondeur) {
        ASSERT_EQ(::mkdirat(dossier, "d", 0700), 0);
        const int sous = ::openat(dossier, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(dossier);
        dossier = sous;
    }
    ASSERT_GE(dossier, 0);
    ::close(dossier);

    cvxFichierDeTravail::RetirerTousRestes(share);
    if (limite.rlim_cur > 15000) {
        EXPECT_EQ(cvxTest::listed(share), QStringList{});
    } else {
        EXPECT_TRUE(QFileInfo::exists(item + QStringLiteral("/d/d/d")));
        // What stayed goes with descriptors enough: the test's folder is removed by its path.
        const rlimit assez = {20000, std::max(avant.rlim_max, rlim_t(20000))};
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &assez), 0);
        EXPECT_FALSE(cvxDossierDuProgramme::Retirer(item));
    }
}

TEST(ProgramFolders, ADeepTreeEndsCleanlyAndWhatStaysIsNamed)
{
    for (const char* descriptors : {"20000", "1024"}) {
        SCOPED_TRACE(descriptors);
        cvxTest::setChildVariable("CVX_DESCRIPTORS", QString::fromLatin1(descriptors));
        const QString share = cvxTest::tempPath(QStringLiteral("share-%1").arg(QLatin1String(descriptors)));
        ASSERT_TRUE(QDir().mkpath(share));
        cvxTest::setChildVariable("CVX_SHARE", share);
        const cvxTest::ProgramRun run = cvxTest::runChildOnSmallDisk("DeepItemChild", share, 256 * 1024 * 1024);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.right(2000).toStdString();
        if (qstrcmp(descriptors, "1024") == 0) {
            EXPECT_TRUE(run.errors.contains("not all it holds could go")) << run.errors.right(2000).toStdString();
        }
    }
}

// A file placed, then taken back as a failed export takes back what it placed; it runs only as the
// child of the test below, in the folder CVX_TAKE_BACK_FOLDER names.
CVX_TEST_CHILD(TakeBackKillChild)
{
    cvxTest::useParentsItemRecord();
    const QString placed = qEnvironmentVariable("CVX_TAKE_BACK_FOLDER") + QStringLiteral("/Cinovaxel_00007.JPG");
    ASSERT_FALSE(cvxFichierDeTravail::Ecrire(placed, "placed"));
    struct stat sien = {};
    ASSERT_EQ(::stat(QFile::encodeName(placed).constData(), &sien), 0);
    const cvxError error = cvxDossierDuProgramme::RetirerSiSien(
        placed, [&sien](const struct stat& entree) { return entree.st_ino == sien.st_ino; });
    ASSERT_FALSE(error) << error.text().toStdString();
}

// A take-back killed at any step leaves nothing the next start does not remove: the file it moved
// aside under a working name before it removed it is noted so first. A person's file of such a name
// stays.
TEST(ProgramFolders, AKilledTakeBackLeavesNothingOfOurs)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("export"));
    ASSERT_TRUE(QDir().mkpath(folder));
    cvxTest::shareItemRecordWithChildren();
    cvxTest::setChildVariable("CVX_TAKE_BACK_FOLDER", folder);
    const QString mine = folder + QStringLiteral("/.~cvx-Cinovaxel_00007.JPG.Person01");
    ASSERT_TRUE(cvxTest::writeFile(mine, "mine"));
    const int killed = cvxTest::killAtEveryStep(
        "TakeBackKillChild", [&] { (void)QFile::remove(folder + QStringLiteral("/Cinovaxel_00007.JPG")); },
        [&] {
            EXPECT_EQ(cvxTest::workingItemsUnder(folder, {mine}), QStringList());
            EXPECT_EQ(cvxTest::readFile(mine), QByteArray("mine"));
        });
    EXPECT_GE(killed, 3);
}
