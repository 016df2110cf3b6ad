#include "MErreurs.h"
#include "MPref2Catalogue.h"
#include "PrefsTestSupport.h"
#include "WPrefs3.h"
#include "WPrefs_Confirmation.h"
#include "cvxAddressShapes.h"
#include "cvxDarkGrab.h"
#include "cvxDialogAnswer.h"
#include "cvxFakeAppServices.h"
#include "cvxFakeBrowser.h"
#include "cvxMenuAnswer.h"
#include "cvxPictureChecks.h"
#include "cvxQStringPrinter.h"
#include "cvxSystemLog.h"
#include "cvxWaitFor.h"
#include "cvxWidgetGrab.h"
#include "wProfil.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <vector>

using namespace cvxPrefsTest;
using cvxTest::answerMenu;

namespace {

QString valeur(const char* cle, const QString& profil)
{
    return MPref2::AsText(MPref2::PreferencesGetProfilValue(QLatin1String(cle), profil));
}

void setValeur(const char* cle, const QVariant& v, const QString& profil)
{
    MPref2::PreferencesSetProfilValue(QLatin1String(cle), v, profil);
}

// Takes keys out of a profile, as an older settings file would lack them.
void retirerCles(const QString& profil, const QStringList& cles)
{
    std::optional<cvxSettingsTable> table = MPref2::PreferencesGetProfilTable(profil);
    ASSERT_TRUE(table.has_value());
    for (const QString& cle : cles)
        ASSERT_TRUE(table->remove(cle)) << cle.toStdString();
    ASSERT_TRUE(MPref2::PreferencesRemoveProfilTable(profil));
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable(profil, *table));
}

void ecrire(const QString& defaut)
{
    MPref2::PreferencesSetGlobalValue(QLatin1String(MPref2::kProfilDefaut), defaut);
    cvxError erreur;
    ASSERT_TRUE(MPref2::PreferencesWrite(&erreur)) << erreur.message.toStdString();
}

QString dansLeFichier(const QString& profil, const char* cle)
{
    return xpath(fichierPrefs(), QStringLiteral("//profil[nom='%1']/%2").arg(profil, QLatin1String(cle)));
}

QStringList profilsDuFichier()
{
    int code = -1;
    const QByteArray sortie =
        cvxTest::runProgram(QStringLiteral("xmllint"),
                            {QStringLiteral("--xpath"), QStringLiteral("//profil/nom/text()"), fichierPrefs()}, &code);
    QStringList noms = QString::fromUtf8(sortie).split(u'\n', Qt::SkipEmptyParts);
    for (QString& nom : noms)
        nom = nom.trimmed();
    noms.sort(Qt::CaseInsensitive);
    return noms;
}

QStringList lignes(const QTableWidget* liste)
{
    QStringList texte;
    for (int i = 1; i < liste->rowCount(); ++i)
        texte << liste->item(i, 0)->text();
    return texte;
}

QString corbeille(const QString& nom)
{
    return QDir(cvxTest::dataDir()).filePath(QStringLiteral("Trash/files/") + nom);
}

// Answers the page's windows as a user would, and notes what they showed.
struct Guichet
{
    // New-profile dialog: the name to type over the proposal (empty: keep it), or cancel.
    QString nomTape;
    bool annulerNouveau = false;
    QStringList proposes;
    // Delete dialog: remove or keep.
    bool supprimer = true;
    QStringList aides;
    // File and folder dialogs: the path to choose; empty cancels.
    QString choix;
    QStringList titres, details, alertes;

    Modals modals{[this](QWidget* modal) {
        if (auto* nouveau = qobject_cast<wProfil*>(modal)) {
            proposes << nouveau->EFNomModele->text();
            if (annulerNouveau) {
                QTest::keyClick(nouveau, Qt::Key_Escape);
                return;
            }
            // Typed over the selected proposal (keyClicks takes no accented letters).
            if (!nomTape.isEmpty())
                nouveau->EFNomModele->insert(nomTape);
            // Queued: what the press opens must find this answerer free.
            QTimer::singleShot(0, nouveau->PBEnregistrer, &QPushButton::click);
        } else if (auto* confirmation = qobject_cast<WPrefs_Confirmation*>(modal)) {
            aides << confirmation->STMessageAvertissement->text();
            QTimer::singleShot(0, confirmation, [confirmation, oui = supprimer] {
                (oui ? confirmation->PBSupprimer : confirmation->PBAnnuler)->click();
            });
        } else if (auto* fichiers = qobject_cast<QFileDialog*>(modal)) {
            if (choix.isEmpty()) {
                fichiers->reject();
            } else {
                // Queued: a refusal by the dialog would otherwise wait for this answerer.
                QTimer::singleShot(0, fichiers, [fichiers, chemin = choix] { cvxTest::chooseFile(fichiers, chemin); });
            }
        } else if (modal->objectName() == u"WMessageErreur") {
            titres << MErreurs::ErreurTitre;
            details << MErreurs::ErreurDetail;
            qobject_cast<QDialog*>(modal)->done(0);
        } else if (auto* boite = qobject_cast<QMessageBox*>(modal)) {
            alertes << boite->text();
            boite->done(0);
        } else if (auto* d = qobject_cast<QDialog*>(modal)) {
            // Any other window is closed the way Escape closes it.
            d->reject();
        }
    }};
};

void selectionner(WPrefs3& w, const QString& nom)
{
    const QList<QTableWidgetItem*> trouves = w.LBProfils()->findItems(nom, Qt::MatchExactly);
    ASSERT_FALSE(trouves.isEmpty()) << nom.toStdString();
    const QRect zone = w.LBProfils()->visualItemRect(trouves.first());
    QTest::mouseClick(w.LBProfils()->viewport(), Qt::LeftButton, {}, zone.center());
}

// Double-click on the row, type the name over the selected text, and press Return.
void renommer(WPrefs3& w, const QString& ancien, const QString& nouveau)
{
    selectionner(w, ancien);
    const QRect zone = w.LBProfils()->visualItemRect(w.LBProfils()->findItems(ancien, Qt::MatchExactly).first());
    QTest::mouseDClick(w.LBProfils()->viewport(), Qt::LeftButton, {}, zone.center());
    auto* editeur = w.LBProfils()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editeur, nullptr) << "the in-place editor opens";
    ASSERT_EQ(editeur->selectedText(), ancien) << "the whole name is selected";
    if (nouveau.isEmpty())
        QTest::keyClick(editeur, Qt::Key_Delete);
    else
        QTest::keyClicks(editeur, nouveau);
    QPointer<QLineEdit> ouvert = editeur;
    QTest::keyClick(editeur, Qt::Key_Return);
    // The item view commits a Return on a later turn of the event loop, then lets the editor go.
    ASSERT_TRUE(cvxTest::waitFor([&] { return ouvert.isNull(); })) << "the in-place editor closes";
}

// Records the addresses handed to the desktop instead of opening them.
class Navigateur : public QObject
{
    Q_OBJECT

public:
    QStringList ouverts;

public slots:
    void ouvrir(const QUrl& url) { ouverts << url.toString(); }
};

QString menuDeLaListe(WPrefs3& w, const QPoint& point, const QString& entree)
{
    return answerMenu(
        [&] {
            QContextMenuEvent clic(QContextMenuEvent::Mouse, point, w.LBProfils()->viewport()->mapToGlobal(point));
            QApplication::sendEvent(w.LBProfils()->viewport(), &clic);
        },
        [&](const QAction* a) { return a->text() == entree; });
}

} // namespace

TEST(WPrefs3Profils, ListMenuHeadingAndKeys)
{
    initPrefs();
    creerProfil(QStringLiteral("Films"));
    creerProfil(QStringLiteral("Séries"));
    ecrire(QStringLiteral("Films"));
    Guichet guichet;
    WPrefs3 w(0);
    w.show();
    const QPoint entete = w.LBProfils()->visualItemRect(w.LBProfils()->item(0, 0)).center();
    const QPoint dessous(20, w.LBProfils()->viewport()->height() - 5);

    // The heading takes no click, and Up on the first profile stays there.
    QTest::mouseClick(w.LBProfils()->viewport(), Qt::LeftButton, {}, entete);
    EXPECT_EQ(w.LBProfils()->currentRow(), 1);
    w.LBProfils()->setFocus();
    QTest::keyClick(w.LBProfils(), Qt::Key_Up);
    EXPECT_EQ(w.LBProfils()->currentRow(), 1);
    QTest::keyClick(w.LBProfils(), Qt::Key_Down);
    EXPECT_EQ(w.dernierProfil(), QStringLiteral("Séries"));
    // A double-click below the rows renames the selected profile.
    QTest::mouseDClick(w.LBProfils()->viewport(), Qt::LeftButton, {}, dessous);
    auto* editeur = w.LBProfils()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editeur, nullptr);
    EXPECT_EQ(editeur->selectedText(), QStringLiteral("Séries"));
    QPointer<QLineEdit> ouvert = editeur;
    QTest::keyClick(editeur, Qt::Key_Escape);
    ASSERT_TRUE(cvxTest::waitFor([&] { return ouvert.isNull(); })) << "Escape closes the in-place editor";

    // The same menu wherever the click falls; its commands act on the selected row.
    const auto nombreDeLignes = [&w](int n) {
        return cvxTest::waitFor([&w, n] { return lignes(w.LBProfils()).size() == n; });
    };
    EXPECT_EQ(menuDeLaListe(w, entete, {}).toStdString(), "New Rename Duplicate Remove");
    EXPECT_EQ(menuDeLaListe(w, dessous, QStringLiteral("Duplicate")).toStdString(), "New Rename Duplicate Remove");
    EXPECT_TRUE(nombreDeLignes(3));
    EXPECT_EQ(lignes(w.LBProfils()).join(u',').toStdString(), "Films,Séries,Séries.1");
    (void)menuDeLaListe(w, dessous, QStringLiteral("Remove"));
    EXPECT_TRUE(nombreDeLignes(2));
    (void)menuDeLaListe(w, dessous, QStringLiteral("Remove"));
    EXPECT_TRUE(nombreDeLignes(1));
    EXPECT_EQ(lignes(w.LBProfils()).join(u',').toStdString(), "Séries");
    EXPECT_EQ(menuDeLaListe(w, dessous, {}).toStdString(), "New Rename Duplicate [Remove]");
    QTest::keyClick(&w, Qt::Key_Escape);
}

TEST(WPrefs3Profils, SearchSiteAndSiteTemplateMenus)
{
    initPrefs();
    creerProfil(QStringLiteral("Films"));
    setValeur("preferences_generales/site_recherche_v2", "#DVDFR", QStringLiteral("Films"));
    setValeur("publication/modele_site", "Bleu", QStringLiteral("Films"));
    for (const char* cle : {"scripts_internet/DVDfr", "scripts_internet/TMDB_Activer", "scripts_internet/TMDB_DE"})
        MPref2::PreferencesSetGlobalValue(QLatin1String(cle), true);
    ASSERT_TRUE(QDir().mkpath(QDir(MPref2::PreferencesGetThemeFolder()).filePath(QStringLiteral("Bleu"))));
    ecrire(QStringLiteral("Films"));
    Guichet guichet;
    WPrefs3 w(0);
    w.show();
    w.TabPanel1()->setCurrentIndex(1);
    EXPECT_EQ(w.PBSiteRecherche()->text().toStdString(), "DVDfr [FR]");
    const auto allemand = [](const QAction* a) {
        return a->data().toString().contains(QStringLiteral("&&&#TMDB_DE&&&"));
    };
    const QString menu = answerMenu([&] { w.PBSiteRecherche()->click(); }, allemand);
    EXPECT_TRUE(menu.contains(QStringLiteral("*DVDfr"))) << menu.toStdString();
    EXPECT_EQ(w.PBSiteRecherche()->text().toStdString(), "TMDb [DE]");
    EXPECT_EQ(valeur("preferences_generales/site_recherche_v2", QStringLiteral("Films")).toStdString(), "#TMDB_DE")
        << "written into the store at once";
    // Dismissed: nothing changes.
    (void)answerMenu([&] { w.PBSiteRecherche()->click(); }, [](const QAction*) { return false; });
    EXPECT_EQ(w.PBSiteRecherche()->text().toStdString(), "TMDb [DE]");

    w.TabPanel1()->setCurrentIndex(3);
    EXPECT_EQ(w.PBPubThemesSite()->text().toStdString(), "Bleu");
    EXPECT_EQ(
        answerMenu([&] { w.PBPubThemesSite()->click(); }, [](const QAction* a) { return a->text() == u"Default"; })
            .toStdString(),
        "Default | *Bleu");
    EXPECT_EQ(w.PBPubThemesSite()->text().toStdString(), "Default");
    w.PBOK()->click();
    ASSERT_FALSE(w.isVisible());
    EXPECT_EQ(dansLeFichier(QStringLiteral("Films"), "publication/modele_site").toStdString(), "Default");
    EXPECT_EQ(dansLeFichier(QStringLiteral("Films"), "preferences_generales/site_recherche_v2").toStdString(),
              "#TMDB_DE");
}

TEST(WPrefs3Profils, PosterRuleMenuAndCancelledWizard)
{
    initPrefs();
    creerProfil(QStringLiteral("Films"));
    setValeur("preferences_generales/reduire_affiches_taille_max", 800, QStringLiteral("Films"));
    setValeur("publication/modele_site", "Default", QStringLiteral("Films"));
    ecrire(QStringLiteral("Films"));
    Guichet guichet;
    WPrefs3 w(0);
    w.show();
    w.TabPanel1()->setCurrentIndex(1);
    const auto rien = [](const QAction* a) {
        return a->text() == u"Do nothing";
    };
    EXPECT_EQ(answerMenu([&] { w.PBTailleMaxAffiches()->click(); }, rien).toStdString(),
              "Do nothing Ask me what to do | Reduce width to 400 pixels Reduce width to 600 pixels "
              "*Reduce width to 800 pixels Reduce width to 1000 pixels Reduce width to 1200 pixels");
    EXPECT_EQ(w.PBTailleMaxAffiches()->text().toStdString(), "Do nothing");

    // The publishing wizard closed without finishing: only the message, the tab as it was.
    w.TabPanel1()->setCurrentIndex(3);
    w.PBModifierReglages()->click();
    EXPECT_EQ(guichet.alertes.join(u'|').toStdString(), "Process canceled. No file generated.");
    EXPECT_EQ(w.PBPubThemesSite()->text().toStdString(), "Default");
    w.PBOK()->click();
    ASSERT_FALSE(w.isVisible());
    EXPECT_EQ(dansLeFichier(QStringLiteral("Films"), "preferences_generales/reduire_affiches_taille_max").toStdString(),
              "-1");
}

TEST(WPrefs3Profils, LoadAndStoreRoundTrip)
{
    initPrefs();
    const QString donnees = MPref2::PreferencesGetPreferencesFolder();
    ASSERT_TRUE(cvxTest::writeFile(QDir(donnees).filePath(QStringLiteral("Cinovaxel_jaquettes/Slim.XML")), "<x/>"));
    ASSERT_TRUE(QDir().mkpath(QDir(MPref2::PreferencesGetThemeFolder()).filePath(QStringLiteral("Bleu"))));

    struct Case
    {
        const char* name;
        QList<std::pair<const char*, QVariant>> valeurs;
        QStringList manquantes;
        QList<std::pair<const char*, const char*>> fichier; // key, value in the written file
    };
    const Case cases[] = {
        {"values every control holds",
         {{"preferences_generales/format_dates", "AAAA-MM-JJ"},
          {"preferences_generales/separateur_decimal", ","},
          {"publication/taille_affiches", 175},
          {"preferences_generales/modele_reglage_jaquette", "Slim"},
          {"publication/modele_site", "Bleu"},
          {"preferences_generales/articles_a_la_fin_mode", 1},
          {"preferences_generales/reduire_affiches_taille_max", 500},
          {"preferences_generales/police_taille_detail", 1},
          {"preferences_generales/note", 7},
          {"preferences_generales/afficher_audio", true}},
         {},
         {{"preferences_generales/format_dates", "AAAA-MM-JJ"},
          {"preferences_generales/separateur_decimal", ","},
          {"publication/taille_affiches", "175"},
          {"preferences_generales/modele_reglage_jaquette", "Slim"},
          {"publication/modele_site", "Bleu"},
          {"preferences_generales/articles_a_la_fin_mode", "1"},
          {"preferences_generales/reduire_affiches_taille_max", "500"},
          {"preferences_generales/police_taille_detail", "1"},
          {"preferences_generales/note", "7"},
          {"preferences_generales/afficher_audio", "OUI"}}},
        {"values that no row carries any more",
         {{"preferences_generales/format_dates", "DD.MM.YY"},
          {"preferences_generales/separateur_decimal", ";"},
          {"publication/taille_affiches", 180},
          {"preferences_generales/modele_reglage_jaquette", "Vanished"},
          {"publication/modele_site", "Vanished"},
          {"publication/liste_defaut", "A deleted search"},
          {"preferences_generales/articles_a_la_fin_mode", 2}},
         {},
         {{"preferences_generales/format_dates", "MM/JJ/AAAA"},
          {"preferences_generales/separateur_decimal", "."},
          {"publication/taille_affiches", "150"},
          {"preferences_generales/modele_reglage_jaquette", "Default"},
          {"publication/modele_site", "Default"},
          {"publication/liste_defaut", "All my movies"},
          {"preferences_generales/articles_a_la_fin_mode", "2"}}},
        {"keys an older file lacks take a new profile's values",
         {},
         {"preferences_generales/format_dates", "preferences_generales/separateur_decimal",
          "publication/taille_affiches", "preferences_generales/articles_a_la_fin_mode",
          "preferences_generales/afficher_audio", "preferences_generales/reduire_affiches_taille_max",
          "preferences_generales/note", "preferences_generales/monnaie"},
         {{"preferences_generales/format_dates", "JJ/MM/AAAA"},
          {"preferences_generales/separateur_decimal", ","},
          {"publication/taille_affiches", "150"},
          {"preferences_generales/articles_a_la_fin_mode", "1"},
          {"preferences_generales/afficher_audio", "OUI"},
          {"preferences_generales/reduire_affiches_taille_max", "0"},
          {"preferences_generales/note", "10"},
          {"preferences_generales/monnaie", "€"}}},
        {"a file profile drops MySQL values",
         {{"database/host", "db.example.org"},
          {"database/user", "films"},
          {"database/password", "secret"},
          {"database/port", 3306},
          {"database/prefix", "cvx_"}},
         {},
         {{"database/type", "RealSQL"},
          {"database/host", ""},
          {"database/user", ""},
          {"database/password", ""},
          {"database/port", "0"},
          {"database/prefix", ""},
          {"database/emplacement", "Interne"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        initPrefs();
        creerProfil(QStringLiteral("P"));
        for (const auto& [cle, v] : c.valeurs)
            setValeur(cle, v, QStringLiteral("P"));
        retirerCles(QStringLiteral("P"), c.manquantes);
        ecrire(QStringLiteral("P"));
        const QString base = valeur("database/filename", QStringLiteral("P"));
        {
            Guichet guichet;
            WPrefs3 w(0);
            w.show();
            w.PBOK()->click();
            ASSERT_FALSE(w.isVisible()) << guichet.details.join(u'\n').toStdString();
        }
        for (const auto& [cle, attendu] : c.fichier)
            EXPECT_EQ(dansLeFichier(QStringLiteral("P"), cle).toStdString(), attendu) << cle;
        EXPECT_EQ(dansLeFichier(QStringLiteral("P"), "database/filename"), base);
    }
}

// The publishing address is shown without the login or the key it may hold.
TEST(WPrefs3Profils, ThePublishingAddressShowsNoLoginNorKey)
{
    initPrefs();
    creerProfil(QStringLiteral("Films"));
    setValeur("publication/url_site_publication", "https://pguser:PAGE/SECRET1@films.example.org/pub?key=K3Y",
              QStringLiteral("Films"));
    ecrire(QStringLiteral("Films"));
    Guichet guichet;
    WPrefs3 w(0);
    w.show();
    // A '/' in the password makes no address Qt can read: no more than its host shows.
    EXPECT_EQ(w.STPubURLSite()->text().toStdString(), "https://films.example.org");
}

TEST(WPrefs3Profils, ControlsShowTheFallbacks)
{
    initPrefs();
    creerProfil(QStringLiteral("Films"));
    setValeur("preferences_generales/reduire_affiches_taille_max", 500, QStringLiteral("Films"));
    setValeur("publication/taille_affiches", 175, QStringLiteral("Films"));
    setValeur("publication/modele_site", "Vanished", QStringLiteral("Films"));
    setValeur("publication/url_site_publication", "https://films.example.org/", QStringLiteral("Films"));
    setValeur("database/lastbackup", "2024-03-05 14:07:09", QStringLiteral("Films"));
    creerProfil(QStringLiteral("Autre"));
    setValeur("preferences_generales/format_dates", "DD.MM.YY", QStringLiteral("Autre"));
    retirerCles(QStringLiteral("Autre"), {"database/lastbackup"});
    setValeur("preferences_generales/format_dates", "JJ/MM/AAAA", QStringLiteral("Films"));
    ecrire(QStringLiteral("Films"));

    Guichet guichet;
    WPrefs3 w(0);
    w.show();
    EXPECT_EQ(w.PBTailleMaxAffiches()->text().toStdString(), "Reduce width to 500 pixels");
    EXPECT_EQ(w.PMPubTailleAffiches()->currentText().toStdString(), "175");
    EXPECT_EQ(w.PBPubThemesSite()->text().toStdString(), "Default");
    EXPECT_EQ(w.STPubURLSite()->text().toStdString(), "https://films.example.org/");
    EXPECT_EQ(w.STSauvegardeDateProfil()->text().toStdString(), "05/03/2024 14:07:09");
    EXPECT_EQ(w.STEmplacement()->text().toStdString(), "Internal");
    EXPECT_FALSE(w.PBVerifierChemin()->isVisibleTo(&w));

    selectionner(w, QStringLiteral("Autre"));
    EXPECT_EQ(w.dernierProfil().toStdString(), "Autre");
    EXPECT_EQ(w.PMFormatDates()->currentText().toStdString(), "MM/DD/YYYY");
    EXPECT_EQ(w.STSauvegardeDateProfil()->text().toStdString(), "Never");
    EXPECT_EQ(w.PBTailleMaxAffiches()->text().toStdString(), "Ask me what to do");
    EXPECT_EQ(w.PMPubTailleAffiches()->currentText().toStdString(), "150");
    QTest::keyClick(&w, Qt::Key_Escape);
}

TEST(WPrefs3Profils, SwitchingStoresTheShownProfileFirst)
{
    initPrefs();
    creerProfil(QStringLiteral("Base"));
    creerProfil(QStringLiteral("Serveur"));
    const QString serveur = QStringLiteral("Serveur");
    setValeur("database/type", "MySQL", serveur);
    setValeur("database/emplacement", "Externe", serveur);
    setValeur("database/host", "db.example.org", serveur);
    setValeur("database/base", "films", serveur);
    setValeur("database/user", "cvx", serveur);
    setValeur("database/port", "3306", serveur);
    ecrire(QStringLiteral("Base"));

    Guichet guichet;
    WPrefs3 w(0);
    w.show();
    selectionner(w, serveur);
    EXPECT_EQ(w.EFDBPort()->text().toStdString(), "3306");
    EXPECT_EQ(w.PagePanel1()->currentIndex(), 0);
    w.EFSupport()->setText(QStringLiteral("VHS"));

    // A port that is no port: the switch is refused and nothing is stored.
    w.EFDBPort()->setText(QStringLiteral("abc"));
    selectionner(w, QStringLiteral("Base"));
    ASSERT_EQ(guichet.titres.size(), 1);
    EXPECT_EQ(guichet.titres.first().toStdString(), "You must correct these errors to continue.");
    EXPECT_TRUE(guichet.details.first().contains(QStringLiteral("port"))) << guichet.details.first().toStdString();
    EXPECT_EQ(w.dernierProfil(), serveur);
    EXPECT_EQ(w.LBProfils()->currentItem()->text(), serveur) << "the shown profile's row is selected again";
    EXPECT_NE(valeur("preferences_generales/support", serveur).toStdString(), "VHS");

    w.EFDBPort()->setText(QStringLiteral("3307"));
    selectionner(w, QStringLiteral("Base"));
    EXPECT_EQ(guichet.titres.size(), 1);
    EXPECT_EQ(w.dernierProfil().toStdString(), "Base");
    EXPECT_EQ(w.PagePanel1()->currentIndex(), 1);
    w.PBOK()->click();
    ASSERT_FALSE(w.isVisible());
    EXPECT_EQ(dansLeFichier(serveur, "preferences_generales/support").toStdString(), "VHS");
    EXPECT_EQ(dansLeFichier(serveur, "database/port").toStdString(), "3307");
    EXPECT_EQ(dansLeFichier(serveur, "database/filename").toStdString(), "");
    EXPECT_EQ(dansLeFichier(serveur, "database/emplacement").toStdString(), "Externe") << "left as it was";
    EXPECT_EQ(dansLeFichier(serveur, "database/type").toStdString(), "MySQL");
}

TEST(WPrefs3Profils, NewProfile)
{
    struct Case
    {
        const char* name;
        QStringList existants;
        QString tape;
        bool annuler;
        const char* propose;
        QStringList apres; // profiles in the file after OK
    };
    const Case cases[] = {
        {"first proposal", {"Films"}, {}, false, "Default (1)", {"Default (1)", "Films"}},
        {"1 and 2 taken",
         {"Default (1)", "Default (2)"},
         {},
         false,
         "Default (3)",
         {"Default (1)", "Default (2)", "Default (3)"}},
        {"a typed name", {"Films"}, "Séries", false, "Default (1)", {"Films", "Séries"}},
        {"cancelled", {"Films"}, {}, true, "Default (1)", {"Films"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        initPrefs();
        for (const QString& nom : c.existants)
            creerProfil(nom);
        ecrire(c.existants.first());
        Guichet guichet;
        guichet.nomTape = c.tape;
        guichet.annulerNouveau = c.annuler;
        cvxTest::FakeAppServices app;
        WPrefs3 w(0);
        w.show();
        w.PBAddProfile()->click();
        ASSERT_EQ(guichet.proposes.size(), 1);
        EXPECT_EQ(guichet.proposes.first().toStdString(), c.propose);
        const QString nouveau = c.tape.isEmpty() ? QString::fromUtf8(c.propose) : c.tape;
        if (!c.annuler) {
            EXPECT_EQ(w.LBProfils()->rowCount(), c.existants.size() + 2);
            EXPECT_EQ(w.LBProfils()->currentItem()->text(), nouveau) << "the new row is selected";
            EXPECT_EQ(w.dernierProfil(), nouveau);
            EXPECT_TRUE(w.PBRemoveProfile()->isEnabled());
        }
        w.PBOK()->click();
        ASSERT_FALSE(w.isVisible());
        EXPECT_EQ(profilsDuFichier(), c.apres);
        // The new profile is the one opened; the file names it the default once it has opened.
        EXPECT_EQ(xpath(fichierPrefs(), QStringLiteral("//profil_defaut")), c.existants.first());
        EXPECT_EQ(app.profilesApplied, QStringList{c.annuler ? c.existants.first() : nouveau});
        if (!c.annuler) {
            const QString fichier = dansLeFichier(nouveau, "database/filename");
            EXPECT_EQ(cvxTest::sqliteShell(fichier, QStringLiteral("PRAGMA integrity_check;")).trimmed().toStdString(),
                      "ok");
        }
    }
}

TEST(WPrefs3Profils, NewProfileRefusesNamesInTheDialog)
{
    initPrefs();
    creerProfil(QStringLiteral("Films"));
    ecrire(QStringLiteral("Films"));
    struct Case
    {
        const char* nom;
        const char* message;
    };
    const Case cases[] = {
        {"", "Template name cannnot be empty"},
        {"-", "You cannot name a template '-'"},
        {"a/b", "You cannot name a template 'a/b'"},
        {"films", "You cannot name a template 'films'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nom);
        QStringList alertes;
        Modals modals([&](QWidget* modal) {
            if (auto* boite = qobject_cast<QMessageBox*>(modal)) {
                alertes << boite->text();
                boite->done(0);
            } else if (auto* d = qobject_cast<wProfil*>(modal)) {
                if (!alertes.isEmpty()) {
                    d->PBAnnuler->click();
                    return;
                }
                // The refusal leaves the dialog open; the next answer cancels it.
                d->EFNomModele->setText(QString::fromUtf8(c.nom));
                QTimer::singleShot(0, d->PBEnregistrer, &QPushButton::click);
            }
        });
        QString type = QStringLiteral("RealSQL"), emplacement = QStringLiteral("Interne"), dossier;
        const QString nom =
            wProfil::ChoisirNomTemplate(nullptr, QStringLiteral("Default (1)"), type, emplacement, dossier);
        EXPECT_TRUE(nom.isEmpty());
        ASSERT_EQ(alertes.size(), 1);
        EXPECT_EQ(alertes.first().toStdString(), c.message);
    }
}

TEST(WPrefs3Profils, NewProfileDialogChoices)
{
    initPrefs();
    const QString dossierExterne = cvxTest::tempPath(QStringLiteral("partage"));
    ASSERT_TRUE(QDir().mkpath(dossierExterne));
    struct Case
    {
        const char* name;
        std::function<void(wProfil*)> actions;
        const char* type;
        const char* emplacement;
        QString dossier;
    };
    const Case cases[] = {
        {"SQLite inside", [](wProfil*) {}, "RealSQL", "Interne", "avant"},
        {"external folder", [](wProfil* d) { d->CBBaseExterne->setChecked(true); }, "RealSQL", "Externe",
         dossierExterne},
        {"external then MySQL",
         [](wProfil* d) {
             d->CBBaseExterne->setChecked(true);
             d->RBMySQL->setChecked(true);
         },
         "MySQL", "Interne", "avant"},
        {"external then unticked",
         [](wProfil* d) {
             d->CBBaseExterne->setChecked(true);
             d->CBBaseExterne->setChecked(false);
         },
         "RealSQL", "Interne", "avant"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool fini = false;
        Modals modals([&](QWidget* modal) {
            if (auto* choix = qobject_cast<QFileDialog*>(modal)) {
                QTimer::singleShot(0, choix, [choix, &dossierExterne] { cvxTest::chooseFile(choix, dossierExterne); });
            } else if (auto* d = qobject_cast<wProfil*>(modal); d && !fini) {
                fini = true;
                QTimer::singleShot(0, d, [&c, d] {
                    c.actions(d);
                    EXPECT_EQ(d->CBBaseExterne->isEnabled(), QString::fromUtf8(c.type) == u"RealSQL");
                    QTest::keyClick(d->EFNomModele, Qt::Key_Return);
                });
            }
        });
        QString type = QStringLiteral("RealSQL"), emplacement = QStringLiteral("Interne");
        QString dossier = QStringLiteral("avant");
        const QString nom =
            wProfil::ChoisirNomTemplate(nullptr, QStringLiteral("Default (1)"), type, emplacement, dossier);
        EXPECT_EQ(nom.toStdString(), "Default (1)");
        EXPECT_EQ(type.toStdString(), c.type);
        EXPECT_EQ(emplacement.toStdString(), c.emplacement);
        EXPECT_EQ(QDir(dossier).absolutePath().toStdString(), QDir(c.dossier).absolutePath().toStdString());
    }
}

TEST(WPrefs3Profils, RenameInPlace)
{
    struct Case
    {
        const char* name;
        QStringList renommages; // typed one after the other on the shown profile
        QStringList lignes;
        int erreurs;
    };
    const Case cases[] = {
        {"empty name", {""}, {"A", "Autre"}, 0},
        {"a name another profile has", {"Autre"}, {"A", "Autre"}, 1},
        {"A to B to C", {"B", "C"}, {"C", "Autre"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        initPrefs();
        creerProfil(QStringLiteral("A"));
        setValeur("preferences_generales/support", "LaserDisc", QStringLiteral("A"));
        creerProfil(QStringLiteral("Autre"));
        ecrire(QStringLiteral("A"));
        Guichet guichet;
        WPrefs3 w(0);
        w.show();
        QString actuel = QStringLiteral("A");
        for (const QString& nom : c.renommages) {
            renommer(w, actuel, nom);
            if (w.LBProfils()->findItems(nom, Qt::MatchExactly).size() == 1 && nom != u"Autre")
                actuel = nom;
        }
        EXPECT_EQ(guichet.titres.size(), c.erreurs)
            << lignes(w.LBProfils()).join(u',').toStdString() << " shown " << w.dernierProfil().toStdString();
        if (c.erreurs > 0 && !guichet.titres.isEmpty()) {
            EXPECT_EQ(guichet.titres.first().toStdString(), "The name of this profile is already used");
            EXPECT_EQ(guichet.details.first().toStdString(),
                      "The profile name 'Autre' is already used.\nPlease choose another name.");
        }
        EXPECT_EQ(lignes(w.LBProfils()), c.lignes);
        w.EFMonnaie()->setText(QStringLiteral("CHF"));
        w.PBOK()->click();
        ASSERT_FALSE(w.isVisible());
        QStringList attendus = c.lignes;
        attendus.sort(Qt::CaseInsensitive);
        EXPECT_EQ(profilsDuFichier(), attendus);
        EXPECT_EQ(dansLeFichier(actuel, "preferences_generales/support").toStdString(), "LaserDisc");
        EXPECT_EQ(dansLeFichier(actuel, "preferences_generales/monnaie").toStdString(), "CHF");
        EXPECT_EQ(xpath(fichierPrefs(), QStringLiteral("//profil_defaut")), actuel);
    }
}

TEST(WPrefs3Profils, DuplicateSelectsAndShowsTheCopy)
{
    initPrefs();
    creerProfil(QStringLiteral("Films"));
    setValeur("preferences_generales/support", "Blu-ray", QStringLiteral("Films"));
    ecrire(QStringLiteral("Films"));
    Guichet guichet;
    cvxTest::FakeAppServices app;
    WPrefs3 w(0);
    w.show();
    w.PBDupliquer()->click();
    EXPECT_EQ(lignes(w.LBProfils()).join(u',').toStdString(), "Films,Films.1");
    EXPECT_EQ(w.LBProfils()->currentItem()->text().toStdString(), "Films.1");
    EXPECT_EQ(w.dernierProfil().toStdString(), "Films.1");
    EXPECT_EQ(w.EFSupport()->text().toStdString(), "Blu-ray");
    EXPECT_NE(w.LBProfils()->viewport()->findChild<QLineEdit*>(), nullptr) << "the copy's name is open for editing";
    QTest::keyClick(w.LBProfils()->viewport()->findChild<QLineEdit*>(), Qt::Key_Escape);
    w.PBDupliquer()->click();
    EXPECT_EQ(lignes(w.LBProfils()).join(u',').toStdString(), "Films,Films.1,Films.1.1");
    EXPECT_EQ(w.LBProfils()->currentItem()->text().toStdString(), "Films.1.1");
    w.PBOK()->click();
    ASSERT_FALSE(w.isVisible());
    EXPECT_EQ(profilsDuFichier().join(u',').toStdString(), "Films,Films.1,Films.1.1");
    EXPECT_EQ(xpath(fichierPrefs(), QStringLiteral("//profil_defaut")).toStdString(), "Films");
    EXPECT_EQ(app.profilesApplied, QStringList{QStringLiteral("Films.1.1")}) << "the copy shown is the one opened";
    EXPECT_NE(dansLeFichier(QStringLiteral("Films.1"), "database/filename"),
              dansLeFichier(QStringLiteral("Films"), "database/filename"));
}

TEST(WPrefs3Profils, RemoveTrashesTheFileOnlyOnOk)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        initPrefs();
        creerProfil(QStringLiteral("A"));
        creerProfil(QStringLiteral("B"));
        creerProfil(QStringLiteral("C"));
        ecrire(QStringLiteral("B"));
        const QString fichier = valeur("database/filename", QStringLiteral("B"));
        const QString nom = QFileInfo(fichier).fileName();
        Guichet guichet;
        WPrefs3 w(0);
        w.show();
        w.PBRemoveProfile()->click();
        ASSERT_EQ(guichet.aides.size(), 1);
        EXPECT_TRUE(guichet.aides.first().startsWith(QStringLiteral("WARNING : The database will be permanently")));
        EXPECT_EQ(lignes(w.LBProfils()).join(u',').toStdString(), "A,C");
        EXPECT_EQ(w.LBProfils()->currentRow(), 1);
        EXPECT_EQ(w.dernierProfil().toStdString(), "A");
        EXPECT_TRUE(QFileInfo::exists(fichier)) << "nothing moves before OK";
        if (ok)
            w.PBOK()->click();
        else
            w.PBAnnuler()->click();
        ASSERT_FALSE(w.isVisible());
        EXPECT_EQ(QFileInfo::exists(fichier), !ok);
        EXPECT_EQ(QFileInfo::exists(corbeille(nom)), ok);
        EXPECT_EQ(profilsDuFichier().join(u',').toStdString(), ok ? "A,C" : "A,B,C");
        EXPECT_EQ(xpath(fichierPrefs(), QStringLiteral("//profil_defaut")).toStdString(), ok ? "A" : "B");
    }
}

// OK hands the chosen profile to the application, which makes it the default once it has opened:
// while it is tried the settings file names the default it named, or, when that one was renamed
// or removed in the window, the chosen one; never a profile that isn't there.
TEST(WPrefs3Profils, OkLeavesTheDefaultToTheProfileOnceItHasOpened)
{
    const struct
    {
        const char* name;
        std::function<void(WPrefs3&)> choose;
        const char* whileTried; // the default the file names as the application is asked to open
        const char* opened;     // the profile it is asked to open
    } cases[] = {
        {"another profile", [](WPrefs3& w) { selectionner(w, QStringLiteral("B")); }, "A", "B"},
        {"the default again", [](WPrefs3& w) { selectionner(w, QStringLiteral("A")); }, "A", "A"},
        {"the default renamed, another chosen",
         [](WPrefs3& w) {
             renommer(w, QStringLiteral("A"), QStringLiteral("Z"));
             selectionner(w, QStringLiteral("B"));
         },
         "B", "B"},
        {"the default removed, another chosen",
         [](WPrefs3& w) {
             selectionner(w, QStringLiteral("A"));
             w.PBRemoveProfile()->click();
             selectionner(w, QStringLiteral("C"));
         },
         "C", "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        initPrefs();
        for (const char* nom : {"A", "B", "C"})
            creerProfil(QLatin1String(nom));
        ecrire(QStringLiteral("A"));
        Guichet guichet;
        cvxTest::FakeAppServices app;
        QString defaut, nomme;
        app.applyPreferences = [&](bool) {
            defaut = xpath(fichierPrefs(), QStringLiteral("/cinovaxel/profil_defaut"));
            nomme = xpath(fichierPrefs(), QStringLiteral("count(/cinovaxel/profil[nom=/cinovaxel/profil_defaut])"));
        };
        WPrefs3 w(0);
        w.show();
        c.choose(w);
        w.PBOK()->click();
        ASSERT_FALSE(w.isVisible());
        EXPECT_EQ(defaut.toStdString(), c.whileTried);
        EXPECT_EQ(nomme.toStdString(), "1") << "the default names one of the file's profiles";
        EXPECT_EQ(app.profilesApplied, QStringList{QLatin1String(c.opened)});
    }
}

TEST(WPrefs3Profils, RemoveKeepsOutsideFilesAndStopsAtOneProfile)
{
    initPrefs();
    creerProfil(QStringLiteral("A"));
    creerProfil(QStringLiteral("Ext"));
    const QString externe = cvxTest::tempPath(QStringLiteral("partage/films.data"));
    ASSERT_TRUE(QFile::copy(valeur("database/filename", QStringLiteral("A")), externe));
    setValeur("database/emplacement", "Externe", QStringLiteral("Ext"));
    setValeur("database/filename", externe, QStringLiteral("Ext"));
    // An "internal" profile whose file was moved out of the databases folder by hand.
    creerProfil(QStringLiteral("Deplace"));
    const QString deplace = cvxTest::tempPath(QStringLiteral("ailleurs/deplace.data"));
    ASSERT_TRUE(QFile::rename(valeur("database/filename", QStringLiteral("Deplace")), deplace));
    setValeur("database/filename", deplace, QStringLiteral("Deplace"));
    ecrire(QStringLiteral("Ext"));

    Guichet guichet;
    guichet.supprimer = false;
    WPrefs3 w(0);
    w.show();
    w.PBRemoveProfile()->click();
    EXPECT_EQ(lignes(w.LBProfils()).join(u',').toStdString(), "A,Deplace,Ext") << "Don't remove keeps it";
    guichet.supprimer = true;
    w.PBRemoveProfile()->click();
    selectionner(w, QStringLiteral("Deplace"));
    w.PBRemoveProfile()->click();
    ASSERT_EQ(guichet.aides.size(), 3);
    EXPECT_TRUE(guichet.aides.at(1).startsWith(QStringLiteral("The database will be kept as is.")));
    EXPECT_EQ(lignes(w.LBProfils()).join(u',').toStdString(), "A");
    EXPECT_FALSE(w.PBRemoveProfile()->isEnabled());
    w.PBRemoveProfile()->click();
    EXPECT_EQ(guichet.aides.size(), 3) << "no removal of the last profile";
    w.PBOK()->click();
    ASSERT_FALSE(w.isVisible());
    EXPECT_TRUE(QFileInfo::exists(externe));
    EXPECT_TRUE(QFileInfo::exists(deplace)) << "only files of the databases folder are removed";
    EXPECT_EQ(profilsDuFichier().join(u',').toStdString(), "A");
}

TEST(WPrefs3Profils, BackupCopiesTheStoredFile)
{
    initPrefs();
    const QString nom = QStringLiteral("Films/Séries: 2");
    creerProfil(nom);
    const QString base = valeur("database/filename", nom);
    cvxTest::sqliteShell(base, QStringLiteral("INSERT INTO films (TitreVF) VALUES ('Alpha');"));
    setValeur("database/lastbackup", "2020-01-02 03:04:05", nom);
    ecrire(nom);
    const QString dossier = cvxTest::tempPath(QStringLiteral("sauvegardes"));
    ASSERT_TRUE(QDir().mkpath(dossier));

    Guichet guichet;
    guichet.choix = dossier;
    WPrefs3 w(0);
    w.show();
    w.PBSauvegarderBase()->click();
    w.PBSauvegarderBase()->click();
    const QStringList copies = QDir(dossier).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(copies.size(), 2) << guichet.alertes.join(u'\n').toStdString();
    const QRegularExpression forme(QStringLiteral("^backup_Films_Séries_ 2_(\\d{14})(0[12])\\.data$"));
    const QRegularExpressionMatch premier = forme.match(copies.at(0));
    const QRegularExpressionMatch second = forme.match(copies.at(1));
    ASSERT_TRUE(premier.hasMatch()) << copies.at(0).toStdString();
    ASSERT_TRUE(second.hasMatch()) << copies.at(1).toStdString();
    if (premier.captured(1) == second.captured(1)) {
        EXPECT_EQ(premier.captured(2) + second.captured(2), QStringLiteral("0102"));
    }
    for (const QString& copie : copies) {
        const QString chemin = QDir(dossier).filePath(copie);
        EXPECT_EQ(cvxTest::sqliteShell(chemin, QStringLiteral("PRAGMA integrity_check;")).trimmed().toStdString(),
                  "ok");
        EXPECT_EQ(cvxTest::sqliteShell(chemin, QStringLiteral(".dump")),
                  cvxTest::sqliteShell(base, QStringLiteral(".dump")))
            << copie.toStdString();
    }
    ASSERT_EQ(guichet.alertes.size(), 2) << guichet.alertes.join(u'\n').toStdString();
    EXPECT_EQ(guichet.alertes.last(), QStringLiteral("The database was backuped in %1").arg(copies.at(1)));
    EXPECT_NE(w.STSauvegardeDateProfil()->text().toStdString(), "02/01/2020 03:04:05");

    // The source gone: a warning, no copy, the date as it was.
    const QString dateAvant = valeur("database/lastbackup", nom);
    w.PBOK()->click();
    ASSERT_FALSE(w.isVisible());
    ASSERT_TRUE(QFile::rename(base, base + QStringLiteral(".aside")));
    WPrefs3 w2(0);
    w2.show();
    const QString etiquette = w2.STSauvegardeDateProfil()->text();
    guichet.alertes.clear();
    w2.PBSauvegarderBase()->click();
    EXPECT_EQ(guichet.alertes.join(u'|').toStdString(), "Error: The source database was not found");
    EXPECT_EQ(valeur("database/lastbackup", nom), dateAvant);
    EXPECT_EQ(w2.STSauvegardeDateProfil()->text(), etiquette);
    EXPECT_EQ(QDir(dossier).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QTest::keyClick(&w2, Qt::Key_Escape);
}

TEST(WPrefs3Profils, BackupWithoutACopyWarnsAndKeepsTheDate)
{
    initPrefs();
    creerProfil(QStringLiteral("Ext"));
    const QString ouverte = cvxTest::tempPath(QStringLiteral("partage/ouverte.data"));
    ASSERT_TRUE(QFile::copy(valeur("database/filename", QStringLiteral("Ext")), ouverte));
    setValeur("database/emplacement", "Externe", QStringLiteral("Ext"));
    setValeur("database/filename", cvxTest::tempPath(QStringLiteral("partage/disparue.data")), QStringLiteral("Ext"));
    setValeur("database/lastbackup", "2020-01-02 03:04:05", QStringLiteral("Ext"));
    setValeur("preferences_generales/format_dates", "JJ/MM/AAAA", QStringLiteral("Ext"));
    ecrire(QStringLiteral("Ext"));
    const QString dossier = cvxTest::tempPath(QStringLiteral("sauvegardes"));
    ASSERT_TRUE(QDir().mkpath(dossier));
    Guichet guichet;
    WPrefs3 w(0);
    w.show();
    w.PBSauvegarderBase()->click();
    // "Open a database" puts an existing file in the box; the stored file is still the missing one.
    guichet.choix = ouverte;
    w.PBRestaurerBase()->click();
    ASSERT_EQ(w.EFCheminBase()->Text(), ouverte);
    guichet.choix.clear();
    w.PBSauvegarderBase()->click();
    guichet.choix = dossier;
    w.PBSauvegarderBase()->click();
    EXPECT_EQ(guichet.alertes.join(u'|').toStdString(),
              "Error: The source database was not found|WARNING : The backup could not be performed|"
              "WARNING : The backup could not be performed");
    EXPECT_TRUE(QDir(dossier).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(valeur("database/lastbackup", QStringLiteral("Ext")).toStdString(), "2020-01-02 03:04:05");
    EXPECT_EQ(w.STSauvegardeDateProfil()->text().toStdString(), "02/01/2020 03:04:05");
    QTest::keyClick(&w, Qt::Key_Escape);
}

TEST(WPrefs3Profils, Restore)
{
    initPrefs();
    creerProfil(QStringLiteral("Films"));
    ecrire(QStringLiteral("Films"));
    const QString base = valeur("database/filename", QStringLiteral("Films"));
    cvxTest::sqliteShell(base, QStringLiteral("INSERT INTO films (TitreVF) VALUES ('Actuel');"));
    const QString bonne = cvxTest::tempPath(QStringLiteral("sauvegardes/bonne.data"));
    ASSERT_TRUE(QFile::copy(base, bonne));
    cvxTest::sqliteShell(bonne, QStringLiteral("INSERT INTO films (TitreVF) VALUES ('Sauvegarde');"));
    const QString etrangere = cvxTest::tempPath(QStringLiteral("sauvegardes/autre.data"));
    cvxTest::sqliteShell(etrangere, QStringLiteral("CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('x');"));
    const QByteArray original = cvxTest::readFile(base);

    struct Case
    {
        const char* name;
        QString choix;
        const char* message;
        const char* titres;  // what the database holds afterwards
        const char* journal; // why, in the log
    };
    const Case cases[] = {
        {"not a film database", etrangere, "Can't restore database (", "Actuel",
         "The file 'autre.data' does not seem to be a Cinovaxel file"},
        {"the database itself", base, "Can't restore database (-1)", "Actuel", "Can't restore database"},
        {"a good backup", bonne, "Database has been restored", "Actuel|Sauvegarde", nullptr},
    };
    Guichet guichet;
    WPrefs3 w(0);
    w.show();
    ASSERT_EQ(w.PBRestaurerBase()->text().toStdString(), "Restore");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        guichet.alertes.clear();
        guichet.choix = c.choix;
        const cvxSystemLog::Capture journal;
        w.PBRestaurerBase()->click();
        ASSERT_EQ(guichet.alertes.size(), 1);
        const QStringList dit = journal.errors().filter(QStringLiteral("RestoreSQLiteDatabase - "));
        EXPECT_EQ(dit.size(), c.journal ? 1 : 0) << journal.errors().join(u'|').toStdString();
        if (c.journal && !dit.isEmpty()) {
            EXPECT_TRUE(dit.first().contains(QString::fromUtf8(c.journal))) << dit.first().toStdString();
        }
        EXPECT_TRUE(guichet.alertes.first().startsWith(QString::fromUtf8(c.message)))
            << guichet.alertes.first().toStdString();
        EXPECT_EQ(cvxTest::sqliteShell(base, QStringLiteral("SELECT group_concat(TitreVF, '|') FROM films;"))
                      .trimmed()
                      .toStdString(),
                  c.titres);
        EXPECT_EQ(cvxTest::sqliteShell(base, QStringLiteral("PRAGMA integrity_check;")).trimmed().toStdString(), "ok");
    }
    EXPECT_EQ(w.EFCheminBase()->Text(), base) << "the profile keeps its file";
    QTest::keyClick(&w, Qt::Key_Escape);
}

TEST(WPrefs3Profils, PathCheckShowFolderAndPublishingAddress)
{
    initPrefs();
    creerProfil(QStringLiteral("Ext"));
    const QString externe = cvxTest::tempPath(QStringLiteral("partage/films.data"));
    ASSERT_TRUE(QFile::copy(valeur("database/filename", QStringLiteral("Ext")), externe));
    setValeur("database/emplacement", "Externe", QStringLiteral("Ext"));
    setValeur("database/filename", externe, QStringLiteral("Ext"));
    setValeur("publication/url_site_publication", "javascript:alert(1)", QStringLiteral("Ext"));
    ecrire(QStringLiteral("Ext"));

    // The folder goes to the desktop, a web address to the user's browser, as every address the
    // program opens.
    Navigateur recepteur;
    const QStringList& ouverts = recepteur.ouverts;
    for (const char* schema : {"file", "http", "https", "javascript"})
        QDesktopServices::setUrlHandler(QLatin1String(schema), &recepteur, "ouvrir");
    const cvxTest::FakeBrowser navigateur;

    Guichet guichet;
    WPrefs3 w(0);
    w.show();
    EXPECT_EQ(w.STEmplacement()->text().toStdString(), "External");
    EXPECT_EQ(w.PBRestaurerBase()->text().toStdString(), "Open a database");
    w.PBVerifierChemin()->click();
    EXPECT_EQ(w.STVerifierChemin()->text().toStdString(), "The file path is correct");
    ASSERT_TRUE(QFile::rename(externe, externe + QStringLiteral(".aside")));
    w.PBVerifierChemin()->click();
    EXPECT_EQ(w.STVerifierChemin()->text().toStdString(), "The file was not found");
    w.PBVoirLeDossier()->click();
    EXPECT_TRUE(w.STVerifierChemin()->text().isEmpty());

    w.TabPanel1()->setCurrentIndex(3);
    QTest::mouseClick(w.STPubURLSite(), Qt::LeftButton);
    setValeur("publication/url_site_publication", "https://films.example.org/", QStringLiteral("Ext"));
    w.ActiverProfil(QStringLiteral("Ext"), false);
    QTest::mouseClick(w.STPubURLSite(), Qt::LeftButton);
    // The label shows the address cut, its first line alone, its marks of direction written out; a click
    // opens it as stored, its query kept, without its login. Typed without its "//", an address
    // shows no more than its scheme, and opens nothing.
    std::vector<std::pair<QString, QString>> coupees = {
        {QStringLiteral("https://pguser:SECRET1@films.example.org/pub?key=K3Y"),
         QStringLiteral("https://films.example.org/pub")},
        {QStringLiteral("http://127.0.0.1:18960/@me/site"), QStringLiteral("http://127.0.0.1:18960/@me/site")},
        {QStringLiteral("https://films.example.org/a\nb"), QStringLiteral("https://films.example.org/a")},
        {QStringLiteral("https://films.example.org/\u202Etxt.exe"),
         QStringLiteral("https://films.example.org/\\u202Etxt.exe")},
    };
    for (const cvxTest::AddressShape& forme :
         cvxTest::AddressesWithoutAuthority(QStringLiteral("films.example.org/pub")))
        coupees.emplace_back(forme.typed, forme.shown);
    for (const auto& [stockee, montree] : coupees) {
        SCOPED_TRACE(stockee.toStdString());
        setValeur("publication/url_site_publication", stockee, QStringLiteral("Ext"));
        w.ActiverProfil(QStringLiteral("Ext"), false);
        EXPECT_EQ(w.STPubURLSite()->text(), montree);
        EXPECT_FALSE(w.STPubURLSite()->text().contains(cvxTest::kShapePassword));
        QTest::mouseClick(w.STPubURLSite(), Qt::LeftButton);
    }
    const QStringList navigues = navigateur.opened(4);
    for (const char* schema : {"file", "http", "https", "javascript"})
        QDesktopServices::unsetUrlHandler(QLatin1String(schema));
    EXPECT_EQ(ouverts, QStringList{QUrl::fromLocalFile(QFileInfo(externe).absolutePath()).toString()});
    EXPECT_EQ(navigues, (QStringList{QStringLiteral("https://films.example.org/"),
                                     QStringLiteral("https://films.example.org/pub?key=K3Y"),
                                     QStringLiteral("http://127.0.0.1:18960/@me/site"),
                                     QStringLiteral("https://films.example.org/%E2%80%AEtxt.exe")}));

    // "Open a database" cancelled empties the box and turns the path buttons off.
    w.TabPanel1()->setCurrentIndex(0);
    w.PBRestaurerBase()->click();
    EXPECT_TRUE(w.EFCheminBase()->Text().isEmpty());
    EXPECT_FALSE(w.PBVerifierChemin()->isEnabled());
    QTest::keyClick(&w, Qt::Key_Escape);
}

TEST(WPrefs3Profils, Screenshots)
{
    initPrefs();
    creerProfil(QStringLiteral("Films"));
    creerProfil(QStringLiteral("Séries"));
    ecrire(QStringLiteral("Films"));
    for (const bool sombre : {false, true}) {
        std::optional<cvxTest::DarkAppearance> apparence;
        if (sombre)
            apparence.emplace();
        const QString suffixe = sombre ? QStringLiteral("-dark") : QStringLiteral("-light");
        WPrefs3 w(0);
        bool pris = false;
        Modals modals([&](QWidget* modal) {
            if (auto* d = qobject_cast<wProfil*>(modal)) {
                EXPECT_FALSE(cvxTest::grabToPngChecked(d, QStringLiteral("wProfil") + suffixe, sombre).isEmpty());
                d->PBAnnuler->click();
            } else if (auto* c = qobject_cast<WPrefs_Confirmation*>(modal)) {
                EXPECT_FALSE(
                    cvxTest::grabToPngChecked(c, QStringLiteral("WPrefs_Confirmation") + suffixe, sombre).isEmpty());
                pris = true;
                c->PBAnnuler->click();
            }
        });
        w.show();
        w.PBAddProfile()->click();
        w.PBRemoveProfile()->click();
        EXPECT_TRUE(pris);
        QTest::keyClick(&w, Qt::Key_Escape);
    }
}

#include "WPrefs3ProfilsTest.moc"
