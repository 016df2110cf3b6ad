#include "WReduireTailleImage.h"
#include "CommunImagesProfil.h"

#include "CommunImages.h"
#include "MPref2TestSupport.h"
#include "cvxXML.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kRegle = QStringLiteral("preferences_generales/reduire_affiches_taille_max");

QImage affiche(int largeur, int hauteur)
{
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    return image;
}

QToolButton* bouton(const QWidget& fenetre)
{
    return fenetre.findChild<QToolButton*>(QStringLiteral("BBReduireAffiche"));
}

QString apres(const QWidget& fenetre)
{
    return fenetre.findChild<QLabel*>(QStringLiteral("STTailleApres"))->text();
}

void choisir(const QWidget& fenetre, const QString& libelle)
{
    for (QAction* action : bouton(fenetre)->menu()->actions())
        if (action->text() == libelle)
            return action->trigger();
    FAIL() << libelle.toStdString();
}

class ReduireTailleImage : public testing::Test
{
protected:
    void SetUp() override
    {
        cvxSettingsTest::initStore();
        cvxSettingsTest::addProfil(QStringLiteral("Films"), {{"preferences_generales/reduire_affiches_taille_max", 0}});
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
    }
};

TEST_F(ReduireTailleImage, ProposesSixHundredAndShowsEachChoice)
{
    const QImage image = affiche(1000, 1500);
    WReduireTailleImage fenetre(image);
    EXPECT_EQ(bouton(fenetre)->text(), u"Reduce width to 600 pixels");
    EXPECT_EQ(fenetre.findChild<QLabel*>(QStringLiteral("STTailleAvant"))->text(), Commun::CalculTailleImage(image));
    EXPECT_TRUE(apres(fenetre).startsWith(u"600x900 - "));

    QStringList libelles;
    for (const QAction* action : bouton(fenetre)->menu()->actions())
        libelles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(libelles, (QStringList{"Do nothing", "-", "Reduce width to 400 pixels", "Reduce width to 600 pixels",
                                     "Reduce width to 800 pixels", "Reduce width to 1000 pixels",
                                     "Reduce width to 1200 pixels"}));

    choisir(fenetre, QStringLiteral("Do nothing"));
    EXPECT_EQ(bouton(fenetre)->text(), u"Do nothing");
    EXPECT_EQ(apres(fenetre), Commun::CalculTailleImage(image));
    EXPECT_EQ(fenetre.resultat().cacheKey(), image.cacheKey());

    choisir(fenetre, QStringLiteral("Reduce width to 800 pixels"));
    EXPECT_TRUE(apres(fenetre).startsWith(u"800x1200 - "));
    // Escape is no way out; the reduce button is.
    fenetre.show();
    QTest::keyClick(&fenetre, Qt::Key_Escape);
    EXPECT_TRUE(fenetre.isVisible());
    bouton(fenetre)->click();
    EXPECT_FALSE(fenetre.isVisible());
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    EXPECT_EQ(fenetre.resultat().size(), QSize(800, 1200));
    EXPECT_EQ(MPref2::AsInteger(MPref2::PreferencesGetProfilValue(kRegle)), 0);
}

TEST_F(ReduireTailleImage, SavedChoiceBecomesTheProfileRule)
{
    WReduireTailleImage fenetre(affiche(1000, 1500));
    choisir(fenetre, QStringLiteral("Reduce width to 400 pixels"));
    fenetre.findChild<QCheckBox*>(QStringLiteral("CBMemoriser"))->setChecked(true);
    bouton(fenetre)->click();

    EXPECT_EQ(MPref2::AsInteger(MPref2::PreferencesGetProfilValue(kRegle)), 400);
    cvxXML fichier;
    ASSERT_TRUE(fichier.OpenXML(QDir(MPref2::PreferencesGetPreferencesFolder()).filePath("Cinovaxel_Preferences.xml")));
    EXPECT_EQ(fichier.GetSubnodeIntegerValue(0, QStringLiteral("profil"), kRegle, -99), 400);

    // The next poster follows the stored rule without asking.
    QImage suivante = affiche(1000, 1500);
    Commun::ControleTailleImage(suivante);
    EXPECT_EQ(suivante.size(), QSize(400, 600));
}

TEST_F(ReduireTailleImage, RuleZeroAsksAboveSixHundredPixels)
{
    int demandes = 0;
    const auto cliquerQuandOuverte = [&demandes] {
        QTimer::singleShot(0, [&demandes] {
            if (auto* fenetre = qobject_cast<WReduireTailleImage*>(QApplication::activeModalWidget())) {
                ++demandes;
                bouton(*fenetre)->click();
            }
        });
    };

    QImage large = affiche(601, 900);
    cliquerQuandOuverte();
    Commun::ControleTailleImage(large);
    EXPECT_EQ(demandes, 1);
    EXPECT_EQ(large.size(), QSize(600, 898));

    QImage juste = affiche(600, 900);
    cliquerQuandOuverte();
    Commun::ControleTailleImage(juste);
    QApplication::processEvents();
    EXPECT_EQ(demandes, 1);
    EXPECT_EQ(juste.size(), QSize(600, 900));
}

} // namespace
