/*
 * Checks how the window layout, held in global variables, is written to an XML file by
 * EcrirePositionFenetres and filled in again by LirePositionFenetres. Some tests make the full
 * round trip and compare the file with a golden one; others write the XML by hand, to feed the
 * reader values outside its limits. The rest cover a missing or broken file, windows placed beyond
 * the screen, and a write that fails. Since the results land in globals, a check on reading proves
 * something only if the globals held other values before.
 */
#include "CommunFenetres.h"

#include "cvxSystemLog.h"
#include "cvxTestEnvironment.h"
#include "cvxXML.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using namespace Commun;

// Large enough that the positions used in the tests that take this default are not treated as off
// the screen.
const QSize kEcran(1920, 1080);

// Must give the same folder at each call within a test, as the path is worked out anew for
// writing, reading and comparing.
QString dossier()
{
    return cvxTest::tempPath(QStringLiteral("prefs"));
}

QString fichier()
{
    return QDir(dossier()).filePath(QStringLiteral("Cinovaxel_Fenetres.xml"));
}

// Joins the two fragments as raw text, so a test can store values that are out of range or not
// numbers. ASSERT_TRUE leaves only this helper when it fails: the calling test is marked as failed
// but runs on.
void ecrireFichier(const QString& principale, const QString& internet = {})
{
    ASSERT_TRUE(
        cvxTest::writeFile(fichier(), (u"<cinovaxel_fenetres><version>1.0</version><principale>" + principale +
                                       u"</principale><internet>" + internet + u"</internet></cinovaxel_fenetres>")
                                          .toUtf8()));
}

// An empty result is the reader's report that nothing went wrong. It is expected for a missing or
// truncated file too, where the defaults are used.
void lire(const QSize& ecran = kEcran)
{
    EXPECT_TRUE(LirePositionFenetres(dossier(), ecran).isEmpty());
}

TEST(PositionFenetres, WrittenFileMatchesTheGoldenOneAndReadsBack)
{
    // All the numbers are different, so two fields swapped in the writer or the reader cannot
    // cancel out. The -8 shows that a window slightly off the left edge keeps its place.
    gPositionFenetrePrincipale_top = 12;
    gPositionFenetrePrincipale_left = -8;
    gPositionFenetrePrincipale_width = 1280;
    gPositionFenetrePrincipale_height = 900;
    gPositionFenetrePrincipale_splitterDetail = 401;
    gPositionFenetrePrincipale_splitterListe = 402;
    gPositionFenetrePrincipale_splitterListeH = 350;
    gPositionFenetrePrincipale_splitterListeV = 260;
    gCurID = 57;
    gModeAffichage = QStringLiteral("Edition");
    gColonneListe = QStringLiteral("20,180,45,60");
    gPositionFenetreInternet_top = 30;
    gPositionFenetreInternet_left = 40;
    gPositionFenetreInternet_width = 700;
    gPositionFenetreInternet_height = 500;
    ASSERT_TRUE(EcrirePositionFenetres(dossier(), {QStringLiteral("1.2.3"), kStadeBeta, 45}));

    const QString golden = CVX_FIXTURE("Cinovaxel_Fenetres.xml");
    // With this variable set, the golden file is replaced by the one just written and the
    // comparison below no longer proves anything. It is meant for a deliberate change of the
    // file's format.
    if (qEnvironmentVariableIsSet("CVX_REGENERATE_GOLDEN"))
        cvxTest::writeFile(golden, cvxTest::readFile(fichier()));
    EXPECT_EQ(cvxTest::readFile(fichier()), cvxTest::readFile(golden));
    // Starts at a value that is not success, so the check below fails if no exit code is stored.
    int code = -1;
    (void)cvxTest::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), fichier()}, &code);
    EXPECT_EQ(code, 0);

    // None of these six values is in the file, so finding the first ones again shows that the
    // reader put them there.
    gPositionFenetrePrincipale_top = gPositionFenetrePrincipale_left = 999;
    gPositionFenetreInternet_top = gPositionFenetreInternet_left = 999;
    gModeAffichage.clear();
    gColonneListe.clear();
    lire();
    EXPECT_EQ(gPositionFenetrePrincipale_top, 12);
    EXPECT_EQ(gPositionFenetrePrincipale_left, -8);
    EXPECT_EQ(gPositionFenetrePrincipale_width, 1280);
    EXPECT_EQ(gPositionFenetrePrincipale_height, 900);
    EXPECT_EQ(gPositionFenetrePrincipale_splitterDetail, 401);
    EXPECT_EQ(gPositionFenetrePrincipale_splitterListe, 402);
    EXPECT_EQ(gPositionFenetrePrincipale_splitterListeH, 350);
    EXPECT_EQ(gPositionFenetrePrincipale_splitterListeV, 260);
    // The file was written with 57, yet reading gives -1.
    EXPECT_EQ(gCurID, -1); // never read back
    EXPECT_EQ(gModeAffichage, u"Edition");
    EXPECT_EQ(gColonneListe, u"20,180,45,60");
    EXPECT_EQ(gPositionFenetreInternet_top, 30);
    EXPECT_EQ(gPositionFenetreInternet_left, 40);
    EXPECT_EQ(gPositionFenetreInternet_width, 700);
    EXPECT_EQ(gPositionFenetreInternet_height, 500);

    // Read then written back after a run where nothing moved: the same file but index_courant.
    gCurID = 57;
    // gCurID has its first value again because the read had set it to -1; otherwise this file
    // would differ from the golden one.
    ASSERT_TRUE(EcrirePositionFenetres(dossier(), {QStringLiteral("1.2.3"), kStadeBeta, 45}));
    EXPECT_EQ(cvxTest::readFile(fichier()), cvxTest::readFile(golden));
}

TEST(PositionFenetres, ReleaseBuildWritesTheShortVersionAlone)
{
    // With 0 as the stage, the text stored is "1.2.3" alone: neither a stage nor the 45 is added.
    ASSERT_TRUE(EcrirePositionFenetres(dossier(), {QStringLiteral("1.2.3"), 0, 45}));
    cvxXML xml;
    ASSERT_TRUE(xml.OpenXML(fichier()));
    EXPECT_EQ(xml.GetNodeStringValue(QStringLiteral("version"), {}), u"1.2.3");
}

TEST(PositionFenetres, DefaultsStandWithoutAUsableFile)
{
    // The null array stands for no file at all, the other for XML that breaks off before its
    // closing tags.
    for (const QByteArray& contenu : {QByteArray(), QByteArray("<cinovaxel_fenetres><principale>")}) {
        // Clears what an earlier pass or write left, so that the first case really has no file.
        QDir(dossier()).removeRecursively();
        if (!contenu.isNull()) {
            ASSERT_TRUE(cvxTest::writeFile(fichier(), contenu));
        }
        // Each value that reading must replace starts away from its default: 77 against 0, 1
        // against 407 and 413, "Edition" against "Liste".
        gPositionFenetrePrincipale_width = gPositionFenetreInternet_height = 77;
        gPositionFenetrePrincipale_splitterDetail = gPositionFenetrePrincipale_splitterListe = 1;
        gPositionFenetrePrincipale_splitterListeH = 310;
        gPositionFenetrePrincipale_splitterListeV = 220;
        gColonneListe = QStringLiteral("20");
        gCurID = -1;
        gModeAffichage = QStringLiteral("Edition");

        lire();
        EXPECT_EQ(gPositionFenetrePrincipale_width, 0);
        EXPECT_EQ(gPositionFenetreInternet_height, 0);
        EXPECT_EQ(gPositionFenetrePrincipale_splitterDetail, 407);
        EXPECT_EQ(gPositionFenetrePrincipale_splitterListe, 413);
        EXPECT_EQ(gModeAffichage, u"Liste");
        // What the caller set stays.
        EXPECT_EQ(gPositionFenetrePrincipale_splitterListeH, 310);
        EXPECT_EQ(gPositionFenetrePrincipale_splitterListeV, 220);
        EXPECT_EQ(gColonneListe, u"20");
        EXPECT_EQ(gCurID, -1);
    }
}

TEST(PositionFenetres, EmptyModeComesBackAsListe)
{
    // Covers the round trip only: it does not tell whether the writer or the reader puts in
    // "Liste".
    gModeAffichage.clear();
    ASSERT_TRUE(EcrirePositionFenetres(dossier(), {QStringLiteral("1.0"), 0, 0}));
    lire();
    EXPECT_EQ(gModeAffichage, u"Liste");
}

// The text goes into the XML as it stands; attendu is the main window's size after reading.
struct CasTaille
{
    const char* texte;
    qint64 attendu;
};

// Adds nothing to its base: it gives the parameter type and the name that TEST_P and the
// instantiation below must share.
class TaillePrincipale : public testing::TestWithParam<CasTaille>
{
};

TEST_P(TaillePrincipale, SizesOutsideTheRangeBecomeZero)
{
    const QString texte = QString::fromUtf8(GetParam().texte);
    // Width and height get the same text, so one row tests the limits of both.
    ecrireFichier(u"<largeur>" + texte + u"</largeur><hauteur>" + texte + u"</hauteur>",
                  u"<largeur>" + texte + u"</largeur>");
    lire();
    EXPECT_EQ(gPositionFenetrePrincipale_width, GetParam().attendu);
    EXPECT_EQ(gPositionFenetrePrincipale_height, GetParam().attendu);
    // The lookup window's sizes are not checked.
    EXPECT_EQ(gPositionFenetreInternet_width, QString::fromUtf8(GetParam().texte).toLongLong());
}

// 32000 is the largest size kept and 32001 already becomes 0. For the lookup window the same rows
// expect 40000 and -5 to come through unchanged.
INSTANTIATE_TEST_SUITE_P(PositionFenetres, TaillePrincipale,
                         testing::Values(CasTaille{"40000", 0}, CasTaille{"-5", 0}, CasTaille{"32000", 32000},
                                         CasTaille{"32001", 0}, CasTaille{"0", 0}, CasTaille{"1024", 1024}));

TEST(PositionFenetres, TextThatIsNotANumberReadsAsZero)
{
    // Digits at the start are enough: "640px" reads as 640, while "large" has none and gives 0.
    ecrireFichier(QStringLiteral("<largeur>large</largeur><hauteur>640px</hauteur>"));
    lire();
    EXPECT_EQ(gPositionFenetrePrincipale_width, 0);
    EXPECT_EQ(gPositionFenetrePrincipale_height, 640);
}

// The two texts hold only the left and top positions; the test adds the sizes. An expected width
// of 0 means that the window loses its bounds.
struct CasEcran
{
    const char* principale;
    const char* internet;
    qint64 largeurPrincipale; // after the check
    qint64 largeurInternet;
};

class PositionHorsEcran : public testing::TestWithParam<CasEcran>
{
};

TEST_P(PositionHorsEcran, WindowPastTheScreenLosesItsBounds)
{
    const CasEcran& cas = GetParam();
    // The sizes are fixed and valid, so a width of 0 after reading can only come from the position
    // check.
    ecrireFichier(QString::fromUtf8(cas.principale) + u"<largeur>800</largeur><hauteur>600</hauteur>",
                  QString::fromUtf8(cas.internet) + u"<largeur>500</largeur><hauteur>400</hauteur>");
    lire(QSize(1000, 700));
    EXPECT_EQ(gPositionFenetrePrincipale_width, cas.largeurPrincipale);
    EXPECT_EQ(gPositionFenetreInternet_width, cas.largeurInternet);
    // The four bounds go together: a window that loses its width must not keep a stale position or
    // height.
    if (cas.largeurPrincipale == 0) {
        EXPECT_EQ(gPositionFenetrePrincipale_left, 0);
        EXPECT_EQ(gPositionFenetrePrincipale_top, 0);
        EXPECT_EQ(gPositionFenetrePrincipale_height, 0);
    }
    if (cas.largeurInternet == 0) {
        EXPECT_EQ(gPositionFenetreInternet_left, 0);
        EXPECT_EQ(gPositionFenetreInternet_top, 0);
        EXPECT_EQ(gPositionFenetreInternet_height, 0);
    }
}

// A position equal to the screen's size, 1000 or 700, is still accepted, and one pixel more is
// refused. Negative positions are kept. Each window is judged alone: in the second row the main
// one is dropped while the other keeps its 500.
INSTANTIATE_TEST_SUITE_P(
    PositionFenetres, PositionHorsEcran,
    testing::Values(CasEcran{"<gauche>1000</gauche><haut>700</haut>", "<gauche>10</gauche><haut>10</haut>", 800, 500},
                    CasEcran{"<gauche>1001</gauche><haut>10</haut>", "<gauche>10</gauche><haut>10</haut>", 0, 500},
                    CasEcran{"<gauche>10</gauche><haut>701</haut>", "<gauche>10</gauche><haut>10</haut>", 0, 500},
                    CasEcran{"<gauche>10</gauche><haut>10</haut>", "<gauche>10</gauche><haut>701</haut>", 800, 0},
                    CasEcran{"<gauche>-300</gauche><haut>-20</haut>", "<gauche>1001</gauche><haut>0</haut>", 800, 0}));

TEST(PositionFenetres, FailedWriteKeepsTheOldFileAndIsLogged)
{
    // 1111 here and 2222 below make the old and new contents differ, so a write that got through
    // would show in the comparison.
    gPositionFenetrePrincipale_width = 1111;
    ASSERT_TRUE(EcrirePositionFenetres(dossier(), {QStringLiteral("1.0"), 0, 0}));
    const QByteArray ancien = cvxTest::readFile(fichier());

    gPositionFenetrePrincipale_width = 2222;
    cvxSystemLog::Capture journal;
    {
        // The braces end the limit's life before the file is read back and the log is checked.
        cvxTest::FileSizeLimit limite(16);
        EXPECT_FALSE(EcrirePositionFenetres(dossier(), {QStringLiteral("1.0"), 0, 0}));
    }
    EXPECT_EQ(cvxTest::readFile(fichier()), ancien);
    ASSERT_EQ(journal.errors().size(), 1);
    EXPECT_TRUE(journal.errors().first().startsWith(u"Erreur à l'écriture de Cinovaxel_Fenetres.xml("));
    EXPECT_TRUE(journal.errors().first().endsWith(u')'));
    // A 0 between the brackets would log a failure without its cause.
    EXPECT_NE(journal.errors().first(), u"Erreur à l'écriture de Cinovaxel_Fenetres.xml(0)");

    // An empty folder must be refused, since the bare file name would otherwise land in the
    // current directory.
    EXPECT_FALSE(EcrirePositionFenetres(QString(), {QStringLiteral("1.0"), 0, 0}));
    EXPECT_FALSE(QFile::exists(QStringLiteral("Cinovaxel_Fenetres.xml")));
}

} // namespace
