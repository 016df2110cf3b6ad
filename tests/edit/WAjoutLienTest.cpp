#include "WAjoutLien.h"
#include "WEdition.h"

#include "CommunGlobals.h"
#include "MPref2.h"
#include "cvxDatabase.h"
#include "cvxQStringPrinter.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"
#include "cvxTopTitle.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Pixels of the label drawn near a colour, as the screen shows them.
int pixelsProches(QLabel* label, QRgb couleur)
{
    const QImage image = cvxTest::grab(label->window());
    const QRect zone(label->mapTo(label->window(), QPoint(0, 0)), label->size());
    const qreal echelle = image.devicePixelRatio();
    int n = 0;
    for (int y = int(zone.top() * echelle); y < int(zone.bottom() * echelle); ++y)
        for (int x = int(zone.left() * echelle); x < int(zone.right() * echelle); ++x) {
            const QRgb p = image.pixel(x, y);
            n += std::abs(qRed(p) - qRed(couleur)) + std::abs(qGreen(p) - qGreen(couleur)) +
                     std::abs(qBlue(p) - qBlue(couleur)) <
                 24;
        }
    return n;
}

// What the user does in the open editor before it closes.
enum class Geste
{
    OkTelQuel,        // OK on the tab it opened on
    Annuler,          // Cancel
    FichierSansChoix, // file tab, nothing chosen, OK
    AdresseTapee,     // web page tab, an address typed, OK
};

std::optional<cvxLienFilm::Lien> ouvrir(const QString& mode, const cvxLienFilm::Lien& lien,
                                        const std::function<void(WAjoutLien&)>& utilisateur)
{
    QTimer::singleShot(0, [&] {
        if (auto* w = qobject_cast<WAjoutLien*>(QApplication::activeModalWidget())) {
            QApplication::setActiveWindow(w);
            utilisateur(*w);
        }
    });
    return WAjoutLien::Editer(mode, lien, nullptr);
}

} // namespace

// Stored type x what the user does, for each mode: the tab the editor opens on, what its controls
// show, and the link written back.
TEST(AjoutLien, OpensOnTheStoredKindAndWritesBackTheCurrentTab)
{
    struct Cas
    {
        const char* type;
        Geste geste;
        int onglet;          // tab at opening
        const char* adresse; // EFChemin at opening
        const char* fichier; // EFFichier at opening
        const char* dossier; // EFDossier at opening
        bool ecrit;          // something written back
        const char* typeRendu;
        const char* cheminRendu;
    } const cas[] = {
        {"Fichier", Geste::OkTelQuel, 1, "", "/films/x.mkv", "(no selection)", true, "Fichier", "/films/x.mkv"},
        {"fichier", Geste::OkTelQuel, 1, "", "/films/x.mkv", "(no selection)", true, "Fichier", "/films/x.mkv"},
        {"DOSSIER", Geste::OkTelQuel, 2, "", "(no selection)", "/films/x.mkv", true, "Dossier", "/films/x.mkv"},
        {"URL", Geste::OkTelQuel, 0, "/films/x.mkv", "(no selection)", "(no selection)", true, "URL", "/films/x.mkv"},
        {"", Geste::OkTelQuel, 0, "/films/x.mkv", "(no selection)", "(no selection)", true, "URL", "/films/x.mkv"},
        {"Fichier", Geste::Annuler, 1, "", "/films/x.mkv", "(no selection)", false, "", ""},
        {"URL", Geste::Annuler, 0, "/films/x.mkv", "(no selection)", "(no selection)", false, "", ""},
        {"URL", Geste::FichierSansChoix, 0, "/films/x.mkv", "(no selection)", "(no selection)", false, "", ""},
        {"DOSSIER", Geste::FichierSansChoix, 2, "", "(no selection)", "/films/x.mkv", false, "", ""},
        {"Fichier", Geste::AdresseTapee, 1, "", "/films/x.mkv", "(no selection)", true, "URL", "https://a.b/c"},
        {"", Geste::AdresseTapee, 0, "/films/x.mkv", "(no selection)", "(no selection)", true, "URL", "https://a.b/c"},
    };
    struct Mode
    {
        const char* valeur;
        const char* titre;
    } const modes[] = {{"BA", "Add/Modify a link to a trailer"},
                       {"ba", "Add/Modify a link to a trailer"},
                       {"Film", "Add/Modify a link to a movie"},
                       {"autre", "Add/Modify a link to a movie"}};
    for (const Mode& m : modes)
        for (const Cas& c : cas) {
            SCOPED_TRACE(std::string(m.valeur) + " / " + c.type + " / " + std::to_string(int(c.geste)));
            const auto rendu = ouvrir(QString::fromUtf8(m.valeur),
                                      {QString::fromUtf8(c.type), QStringLiteral("/films/x.mkv")}, [&](WAjoutLien& w) {
                                          EXPECT_EQ(w.windowTitle(), QString::fromUtf8(m.titre));
                                          EXPECT_EQ(w.cvxTopTitle1->caption(), QString::fromUtf8(m.titre));
                                          EXPECT_EQ(w.TabPanelTypeLien->currentIndex(), c.onglet);
                                          EXPECT_EQ(w.EFChemin->text(), QString::fromUtf8(c.adresse));
                                          EXPECT_EQ(w.EFFichier->text(), QString::fromUtf8(c.fichier));
                                          EXPECT_EQ(w.EFDossier->text(), QString::fromUtf8(c.dossier));
                                          switch (c.geste) {
                                          case Geste::OkTelQuel:
                                              QTest::keyClick(&w, Qt::Key_Return);
                                              break;
                                          case Geste::Annuler:
                                              QTest::keyClick(&w, Qt::Key_Escape);
                                              break;
                                          case Geste::FichierSansChoix:
                                              w.TabPanelTypeLien->setCurrentIndex(c.onglet == 1 ? 2 : 1);
                                              w.PBValider->click();
                                              break;
                                          case Geste::AdresseTapee:
                                              w.TabPanelTypeLien->setCurrentIndex(0);
                                              // Coming to the web page tab puts the cursor in the address.
                                              if (c.onglet != 0) {
                                                  EXPECT_EQ(QApplication::focusWidget(), w.EFChemin);
                                              }
                                              w.EFChemin->clear();
                                              QTest::keyClicks(w.EFChemin, QStringLiteral("https://a.b/c"));
                                              // Return in the address field is OK too.
                                              QTest::keyClick(w.EFChemin, Qt::Key_Return);
                                              break;
                                          }
                                      });
            ASSERT_EQ(rendu.has_value(), c.ecrit);
            if (rendu) {
                EXPECT_EQ(rendu->type, QString::fromUtf8(c.typeRendu));
                EXPECT_EQ(rendu->chemin, QString::fromUtf8(c.cheminRendu));
            }
        }
}

TEST(AjoutLien, ColoursTellAPathFromNoSelection)
{
    WAjoutLien w(QStringLiteral("BA"), {QStringLiteral("Dossier"), QString()}, nullptr);
    w.show();
    EXPECT_EQ(w.size(), QSize(767, 260));
    EXPECT_EQ(w.TabPanelTypeLien->currentIndex(), 2);
    EXPECT_EQ(w.EFDossier->text(), u"(no selection)");
    EXPECT_GT(pixelsProches(w.EFDossier, 0x888888), 10);
    EXPECT_EQ(pixelsProches(w.EFDossier, WAjoutLien::kCouleurChemin), 0);
    cvxTest::grabToPng(&w, QStringLiteral("WAjoutLien-folder-empty"));

    WAjoutLien f(QStringLiteral("Film"), {QStringLiteral("Fichier"), QStringLiteral("/films/un titre assez long.mkv")},
                 nullptr);
    f.show();
    EXPECT_GT(pixelsProches(f.EFFichier, WAjoutLien::kCouleurChemin), 10);
    EXPECT_EQ(pixelsProches(f.EFFichier, 0x888888), 0);
    cvxTest::grabToPng(&f, QStringLiteral("WAjoutLien-file-light"));
    f.TabPanelTypeLien->setCurrentIndex(0);
    EXPECT_TRUE(f.STAide->isVisible());
    EXPECT_EQ(f.STAide->text(), u"Paste the link above");
    cvxTest::grabToPng(&f, QStringLiteral("WAjoutLien-web-light"));
    f.TabPanelTypeLien->setCurrentIndex(1);
    EXPECT_FALSE(f.STAide->isVisible());
    // Switching tabs keeps each tab's content.
    EXPECT_EQ(f.EFFichier->text(), u"/films/un titre assez long.mkv");

    const QPalette clair = QApplication::palette();
    QPalette sombre(QColor(0x30, 0x30, 0x30), QColor(0x25, 0x25, 0x25));
    sombre.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    sombre.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    sombre.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    QApplication::setPalette(sombre);
    f.setPalette(sombre);
    cvxTest::grabToPng(&f, QStringLiteral("WAjoutLien-file-dark"));
    QApplication::setPalette(clair);
    f.setPalette(clair);
}

// The folder picker: titled, with its own action caption; a cancel clears the earlier choice.
TEST(AjoutLien, PickersSetTheirLabelAndACancelClearsIt)
{
    const QString dossier = cvxTest::tempPath(QStringLiteral("films/"));
    WAjoutLien w(QStringLiteral("Film"), {QStringLiteral("Dossier"), QString()}, nullptr);
    w.show();
    QString titre;
    QString action;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no folder dialog";
            QApplication::activeModalWidget()->close();
            return;
        }
        titre = d->windowTitle();
        action = d->labelText(QFileDialog::Accept);
        d->setDirectory(dossier);
        static_cast<QDialog*>(d)->done(QDialog::Accepted);
    });
    w.PBDossier->click();
    EXPECT_EQ(titre, u"Add/Modify a link to");
    EXPECT_EQ(action, u"Select this folder");
    EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(w.EFDossier->text())), QDir::cleanPath(dossier));
    EXPECT_EQ(w.TabPanelTypeLien->currentIndex(), 2);

    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            d->reject();
    });
    w.PBDossier->click();
    EXPECT_EQ(w.EFDossier->text(), u"(no selection)");
}

// Through the film edit window: the trailer link goes in and comes back, and the play and clear
// buttons follow the path.
TEST(AjoutLien, TheEditWindowsLinkGoesThroughTheEditor)
{
    const QString file = cvxTest::tempPath(QStringLiteral("films.data"));
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(file);
    ASSERT_EQ(dbError.code, 0);
    cvxTest::sqliteShell(
        file, QStringLiteral("INSERT INTO films (ID, TitreVF, BAType, BAChemin, PretEnCours, Sortie, FilmVu) VALUES "
                             "(1, 'Alien', 'fichier', '/ba/alien.mkv', 'NON', 'NON', 'NON');"));
    cvxSettingsTable table;
    table.insert(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
    table.insert(QStringLiteral("database/filename"), file);
    table.insert(QStringLiteral("preferences_generales/format_dates"), QStringLiteral("JJ/MM/AAAA"));
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), table));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
    cvxDatabase db;
    ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
    Commun::currentDB = &db;

    QTimer::singleShot(0, [] {
        auto* edition = qobject_cast<WEdition*>(QApplication::activeModalWidget());
        ASSERT_NE(edition, nullptr);
        EXPECT_TRUE(edition->BBEditerBA->isEnabled());
        QTimer::singleShot(0, [] {
            auto* lien = qobject_cast<WAjoutLien*>(QApplication::activeModalWidget());
            ASSERT_NE(lien, nullptr);
            EXPECT_EQ(lien->TabPanelTypeLien->currentIndex(), 1);
            EXPECT_EQ(lien->EFFichier->text(), u"/ba/alien.mkv");
            lien->TabPanelTypeLien->setCurrentIndex(0);
            lien->EFChemin->clear();
            lien->PBValider->click();
        });
        edition->BBEditerBA->click();
        EXPECT_EQ(edition->sBAType, u"URL");
        EXPECT_TRUE(edition->EFBAChemin->text().isEmpty());
        EXPECT_FALSE(edition->BBLireBA->isEnabled());
        EXPECT_FALSE(edition->BBEffacerBA->isEnabled());
        edition->PBOk->click();
    });
    WEdition::EditerFilm(QStringLiteral("Modifier"), QStringLiteral("1"), nullptr);
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT BAType || '|' || BAChemin FROM films;")),
              QStringLiteral("|\n"))
        << "a link without a path keeps no kind";
    Commun::currentDB = nullptr;
    MPref2::PreferencesRemoveProfilTable(QStringLiteral("Films"));
}
