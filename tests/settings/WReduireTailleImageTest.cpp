/*
 * Drives the poster-reduction window with pictures of one colour and checks its texts, the picture
 * it gives back and the rule it stores in the profile. The window and its menu can hold up the
 * caller in an event loop of their own, so the tests queue a zero-delay timer first and let it act
 * from inside that loop. Stored rules are read from the settings file with xmllint, apart from the
 * program's own reading code. Later tests enter through Commun::ControleTailleImage, where the
 * rule decides whether the window opens.
 */
#include "WReduireTailleImage.h"
#include "CommunImagesProfil.h"

#include "CommunImages.h"
#include "MPref2TestSupport.h"
#include "cvxTestEnvironment.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const QString kRegle = QStringLiteral("preferences_generales/reduire_affiches_taille_max");

// One flat colour makes pictures of the same size encode to the same JPEG, so a fresh 600x900
// picture can predict the weight shown for a reduced one.
QImage affiche(int largeur, int hauteur)
{
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    return image;
}

// The size text written by hand: pixels, then the JPEG weight in the program's byte-size form,
// whole units and one decimal, cut.
QString tailleAttendue(const QImage& image)
{
    QByteArray jpeg;
    QBuffer tampon(&jpeg);
    tampon.open(QIODevice::WriteOnly);
    QImageWriter(&tampon, "jpg").write(image);
    const quint64 n = quint64(jpeg.size());
    QString poids;
    // Integer division cuts instead of rounding: 2047 bytes give 2047 / 1024 = 1 and 1023 * 10 /
    // 1024 = 9, so the text is 1,9 Kb.
    if (n < 1024)
        poids = QStringLiteral("%1 byte(s)").arg(n);
    else if (n / 1024 < 1024)
        poids = QStringLiteral("%1,%2 Kb").arg(n / 1024).arg((n % 1024) * 10 / 1024);
    else
        poids = QStringLiteral("%1,%2 MB").arg(n / 1048576).arg((n % 1048576) * 10 / 1048576);
    return QStringLiteral("%1x%2 - ").arg(image.width()).arg(image.height()) + poids;
}

// Presses the width button and picks the entry with that caption from its menu (nothing: the menu
// is dismissed). Gives the captions and the ticked entry the menu showed.
struct MenuVu
{
    QStringList entrees;
    QString coche;
};
MenuVu choisir(WReduireTailleImage& fenetre, const QString& libelle)
{
    MenuVu vu;
    // Queued before the click because click() does not return until the menu closes. The timer
    // then fires inside the menu's own loop, where the popup can be found and read.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            vu.entrees << (action->isSeparator() ? QStringLiteral("-") : action->text());
            if (action->isChecked())
                vu.coche = action->text();
            if (action->text() == libelle)
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, libelle.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
    });
    fenetre.BBReduireAffiche->click();
    return vu;
}

QString xmllintRegle()
{
    int code = -1;
    const QString fichier = QDir(MPref2::PreferencesGetPreferencesFolder()).filePath("Cinovaxel_Preferences.xml");
    if (!QFile::exists(fichier))
        return QStringLiteral("(no file)");
    // XPath string() gives an empty text when no node matches, so a file without the rule can be
    // told from a missing file. Trimming removes the line end that xmllint prints.
    QString valeur = QString::fromUtf8(cvxTest::runProgram(
        QStringLiteral("xmllint"),
        {QStringLiteral("--xpath"), QStringLiteral("string((//profil/%1)[1])").arg(kRegle), fichier}, &code));
    return valeur.trimmed();
}

class ReduireTailleImage : public testing::Test
{
protected:
    void SetUp() override
    {
        cvxSettingsTest::initStore();
        // Rule 0 is the value under which a poster wider than 600 pixels makes the window appear.
        cvxSettingsTest::addProfil(QStringLiteral("Films"), {{"preferences_generales/reduire_affiches_taille_max", 0}});
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
    }
};

TEST_F(ReduireTailleImage, ProposesSixHundredAndShowsEachChoice)
{
    const QImage image = affiche(1000, 1500);
    WReduireTailleImage fenetre(image);
    EXPECT_EQ(fenetre.windowTitle(), u"Information");
    EXPECT_EQ(fenetre.size(), QSize(526, 267));
    EXPECT_EQ(fenetre.BBReduireAffiche->text(), u"Reduce width to 600 pixels");
    EXPECT_EQ(fenetre.STAvant->text(), tailleAttendue(image));
    EXPECT_TRUE(fenetre.STAvant->text().startsWith(u"1000x1500 - "));
    EXPECT_TRUE(fenetre.STApres->text().startsWith(u"600x900 - "));
    // 600 / 1000 of 1500 is 900, so the result must match a picture of 600x900 in both pixels and
    // weight.
    EXPECT_EQ(fenetre.STApres->text(), tailleAttendue(affiche(600, 900)));
    fenetre.show();
    cvxTest::grabToPng(&fenetre, QStringLiteral("WReduireTailleImage-light"));
    {
        const QPalette clair = QApplication::palette();
        QPalette sombre(QColor(0x30, 0x30, 0x30), QColor(0x25, 0x25, 0x25));
        sombre.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
        sombre.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
        QApplication::setPalette(sombre);
        // The palette goes on both the application and the window, and both are put back, so the
        // dark colours do not reach the checks that follow.
        fenetre.setPalette(sombre);
        cvxTest::grabToPng(&fenetre, QStringLiteral("WReduireTailleImage-dark"));
        QApplication::setPalette(clair);
        fenetre.setPalette(clair);
    }

    const MenuVu premier = choisir(fenetre, QStringLiteral("Do nothing"));
    EXPECT_EQ(premier.entrees, (QStringList{"Do nothing", "-", "Reduce width to 400 pixels",
                                            "Reduce width to 600 pixels", "Reduce width to 800 pixels",
                                            "Reduce width to 1000 pixels", "Reduce width to 1200 pixels"}));
    // The tick is read while the menu is open, before the choice takes effect, so it still marks
    // the 600 pixels proposed at the start.
    EXPECT_EQ(premier.coche, u"Reduce width to 600 pixels");
    EXPECT_EQ(fenetre.BBReduireAffiche->text(), u"Do nothing");
    EXPECT_EQ(fenetre.STApres->text(), fenetre.STAvant->text());

    // Dismissed without a choice: nothing moves, and the mark is on the current entry.
    const MenuVu rien = choisir(fenetre, QString());
    EXPECT_EQ(rien.coche, u"Do nothing");
    EXPECT_EQ(fenetre.BBReduireAffiche->text(), u"Do nothing");
    // -1 is the value of Do nothing; the same number is expected in the settings file when that
    // choice is remembered.
    EXPECT_EQ(fenetre.ReductionAffiche, -1);

    (void)choisir(fenetre, QStringLiteral("Reduce width to 800 pixels"));
    EXPECT_TRUE(fenetre.STApres->text().startsWith(u"800x1200 - "));
    // Escape is no way out; OK is.
    QTest::keyClick(&fenetre, Qt::Key_Escape);
    EXPECT_TRUE(fenetre.isVisible());
    fenetre.PBReduire->click();
    EXPECT_FALSE(fenetre.isVisible());
    EXPECT_EQ(fenetre.image_retour.size(), QSize(800, 1200));
    EXPECT_EQ(MPref2::AsInteger(MPref2::PreferencesGetProfilValue(kRegle)), 0);
    EXPECT_EQ(xmllintRegle(), u"(no file)") << "nothing written while the box is unticked";
}

// What OK hands back, by picture and choice; the rule is stored only with the box ticked.
TEST_F(ReduireTailleImage, OkHandsBackThePictureToKeep)
{
    // 620x930 at 600 wide would be exactly 600x900, yet 599x899 is expected, so the table pins the
    // rounding as well as the ratio. 700x1000 with a limit of 800 keeps its size: the picture is
    // not enlarged.
    struct Cas
    {
        QSize image;
        const char* choix;
        bool memoriser;
        QSize rendue;
        // Compared through cacheKey(): true means the caller gets the same shared image data,
        // false a new picture, even when the size is equal as for 700x1000.
        bool memeImage;
        const char* regle; // as xmllint reads the settings file; nullptr: no file written
    } const cas[] = {
        {{1000, 1500}, "Reduce width to 600 pixels", false, {600, 900}, false, nullptr},
        {{620, 930}, "Reduce width to 600 pixels", false, {599, 899}, false, nullptr},
        {{700, 1000}, "Reduce width to 800 pixels", false, {700, 1000}, false, nullptr},
        {{1000, 1500}, "Do nothing", false, {1000, 1500}, true, nullptr},
        {{1000, 1500}, "Do nothing", true, {1000, 1500}, true, "-1"},
        {{1000, 1500}, "Reduce width to 400 pixels", true, {400, 600}, false, "400"},
        // Scaled to 400 wide, a picture one pixel high has no height left: the poster is kept as
        // given and the rule is not stored.
        {{1000, 1}, "Reduce width to 400 pixels", true, {1000, 1}, true, nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.choix) + " " + std::to_string(c.image.width()));
        QFile::remove(QDir(MPref2::PreferencesGetPreferencesFolder()).filePath("Cinovaxel_Preferences.xml"));
        // Runs again for each row, after the file is removed, because a rule stored by an earlier
        // row would otherwise be read as the result of this one.
        SetUp();
        const QImage image = affiche(c.image.width(), c.image.height());
        WReduireTailleImage fenetre(image);
        fenetre.show();
        (void)choisir(fenetre, QString::fromUtf8(c.choix));
        // Building a std::string makes this compare characters rather than pointers. The check
        // takes the pixel part before the first space, 700x1000 on both sides.
        if (c.choix == std::string("Reduce width to 800 pixels")) {
            EXPECT_EQ(fenetre.STApres->text().section(u' ', 0, 0), fenetre.STAvant->text().section(u' ', 0, 0));
        }
        fenetre.CBNePlusDemander->setChecked(c.memoriser);
        fenetre.PBReduire->click();
        const QImage rendue = fenetre.image_retour;
        EXPECT_EQ(rendue.size(), c.rendue);
        EXPECT_EQ(rendue.cacheKey() == image.cacheKey(), c.memeImage);
        EXPECT_EQ(xmllintRegle(), c.regle ? QString::fromUtf8(c.regle) : QStringLiteral("(no file)"));
    }
}

TEST_F(ReduireTailleImage, SavedChoiceBecomesTheProfileRule)
{
    WReduireTailleImage fenetre(affiche(1000, 1500));
    fenetre.show();
    (void)choisir(fenetre, QStringLiteral("Reduce width to 400 pixels"));
    fenetre.CBNePlusDemander->setChecked(true);
    fenetre.PBReduire->click();
    EXPECT_EQ(xmllintRegle(), u"400");

    // The next poster follows the stored rule without asking.
    QImage suivante = affiche(1000, 1500);
    // The picture is changed in place. No timer is queued here, so a window asking for a choice
    // would have nobody to close it; 400 / 1000 of 1500 gives 600.
    Commun::ControleTailleImage(suivante);
    EXPECT_EQ(suivante.size(), QSize(400, 600));
}

TEST_F(ReduireTailleImage, RuleZeroAsksAboveSixHundredPixels)
{
    int demandes = 0;
    const auto cliquerQuandOuverte = [&demandes] {
        // Does nothing when no window is open, so it can be queued before each call and the
        // counter tells whether one appeared.
        QTimer::singleShot(0, [&demandes] {
            if (auto* fenetre = qobject_cast<WReduireTailleImage*>(QApplication::activeModalWidget())) {
                ++demandes;
                fenetre->PBReduire->click();
            }
        });
    };

    QImage large = affiche(601, 900);
    cliquerQuandOuverte();
    Commun::ControleTailleImage(large);
    EXPECT_EQ(demandes, 1);
    // 900 * 600 / 601 is about 898.5, cut to 898.
    EXPECT_EQ(large.size(), QSize(600, 898));

    QImage juste = affiche(600, 900);
    cliquerQuandOuverte();
    Commun::ControleTailleImage(juste);
    // Lets the queued timer run now, while it has nothing to click; left pending, it could fire
    // inside a later step. A width of exactly 600 is within the limit, so the count stays at 1.
    QApplication::processEvents();
    EXPECT_EQ(demandes, 1);
    EXPECT_EQ(juste.size(), QSize(600, 900));

    // A null image has no width to reduce and opens no window.
    QImage aucune;
    cliquerQuandOuverte();
    Commun::ControleTailleImage(aucune);
    QApplication::processEvents();
    EXPECT_EQ(demandes, 1);
}

// Closed by the window system rather than OK: the poster comes back as given.
TEST_F(ReduireTailleImage, ClosedWithoutOkKeepsThePoster)
{
    const QImage image = affiche(1000, 1500);
    QTimer::singleShot(0, [] {
        if (auto* fenetre = qobject_cast<WReduireTailleImage*>(QApplication::activeModalWidget()))
            fenetre->done(QDialog::Rejected);
    });
    const QImage rendue = WReduireTailleImage::ReductionImage(image);
    EXPECT_EQ(rendue.cacheKey(), image.cacheKey());
}

} // namespace
