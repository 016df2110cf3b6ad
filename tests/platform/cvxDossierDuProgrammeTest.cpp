#include "cvxDossierDuProgramme.h"
#include "cvxFichierDeTravail.h"
#include "cvxLinkRacer.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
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

    EXPECT_TRUE(cvxDossierDuProgramme::Retirer(arbre));
    EXPECT_EQ(cvxTest::listed(cvxTest::tempPath(QStringLiteral("tree"))), QStringList{});

    // A path that is a link itself: the link goes.
    const QString lien = cvxTest::tempPath(QStringLiteral("template"));
    link(siens, lien);
    EXPECT_TRUE(cvxDossierDuProgramme::Retirer(lien));
    EXPECT_FALSE(QFileInfo(lien).isSymLink());

    QStringList attendus = kSiens;
    attendus << QStringLiteral("sous");
    attendus.sort();
    QStringList restes = cvxTest::listed(siens);
    restes.sort();
    EXPECT_EQ(restes, attendus);
    EXPECT_EQ(cvxTest::listed(siens + QStringLiteral("/sous")), QStringList{QStringLiteral("f")});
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
    const bool tout = cvxDossierDuProgramme::Retirer(arbre);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &avant), 0);

    EXPECT_FALSE(tout);
    EXPECT_EQ(cvxTest::readFile(chemin + QStringLiteral("/file")), "x");
    EXPECT_TRUE(cvxDossierDuProgramme::Retirer(arbre));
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
            ASSERT_TRUE(cvxTest::writeFile(item + QStringLiteral("/inside"), "x"));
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
