/*
 * Drives the settings window WPrefs3 through its own controls and compares the outcome with the
 * in-memory settings and with the settings file as XPath reads it. The small helpers at the top
 * read and change global settings, walk the Tab order and turn lists and toolbar states into
 * strings; Fermeture closes modal windows so that a click can return. A typical test resets the
 * settings, makes profiles, writes the file, opens the window on a page number, changes controls,
 * then ends with OK or Cancel. The order matters: values set in memory have to be written before
 * the window opens, because Cancel goes back to what the file holds. Round-trip tests open a
 * second window to show that the written values load again.
 */
#include "WPrefs3.h"
#include "MErreurs.h"
#include "MPref2Catalogue.h"
#include "PrefsTestSupport.h"
#include "cvxFakeAppServices.h"
#include "cvxPictureChecks.h"
#include "cvxWidgetGrab.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace cvxPrefsTest;

namespace {

// Reads the in-memory store, not the file, which lets a test tell a value changed in memory from
// one that was written. A slash in the key goes down one level: "scripts_internet/DVDfr" is the
// same path that the XPath checks use in the file.
QVariant global(const char* cle)
{
    return MPref2::PreferencesGetGlobalValue(QLatin1String(cle));
}

// Changes the in-memory store only; the file keeps its old content until ecrire() or an OK that
// writes.
void setGlobal(const char* cle, const QVariant& valeur)
{
    MPref2::PreferencesSetGlobalValue(QLatin1String(cle), valeur);
}

// Puts the in-memory settings in the file. The ASSERT leaves only this function when the write
// fails: the failure is recorded with the error's message, but the calling test goes on.
void ecrire()
{
    cvxError erreur;
    ASSERT_TRUE(MPref2::PreferencesWrite(&erreur)) << erreur.message.toStdString();
}

// The next control the Tab key reaches: the focus chain without the controls that take no focus.
QWidget* suivant(QWidget* w)
{
    // Starts after w and stops on coming back to it, since the chain is a ring: if no other
    // control takes Tab, the result is w itself. Only the focus policy is looked at, not
    // visibility or enabled state, so the order can be checked on a window that was never shown.
    QWidget* n = w->nextInFocusChain();
    while (n != w && !(n->focusPolicy() & Qt::TabFocus))
        n = n->nextInFocusChain();
    return n;
}

// Texts of the first column from top to bottom, header row included. Each row needs an item in
// column 0, because the pointer is used without a test.
QStringList lignes(const QTableWidget* liste)
{
    QStringList texte;
    for (int i = 0; i < liste->rowCount(); ++i)
        texte << liste->item(i, 0)->text();
    return texte;
}

// Names of the toolbar actions for which the given state function answers true, joined by commas.
// The caller passes &QAction::isEnabled or &QAction::isChecked. The order is that of the list
// below, not of the screen, and expected strings must follow it. The names are object names: the
// member TBProfil shows up as "TBProfils".
QString boutons(const WPrefs3& w, bool (QAction::*etat)() const)
{
    QStringList noms;
    for (QAction* a : {w.TBProfil, w.TBGeneral, w.TBScriptsInternet, w.TBJaquette, w.TBSite, w.TBReglageListe}) {
        if ((a->*etat)())
            noms << a->objectName();
    }
    return noms.join(u',');
}

// Closes every modal window that appears, noting its name (and for the error window its title
// and detail).
struct Fermeture
{
    QStringList titres;
    QStringList details;
    // Declared after the two lists because its callback writes to them: members are built in order
    // and destroyed in reverse, so the lists exist for as long as the callback can run. The
    // callback keeps the address of this object, so a Fermeture must not be copied or moved.
    Modals modals{[this](QWidget* modal) {
        // The title and detail are read from the shared MErreurs values while the error window is
        // still open, before a later error can replace them.
        if (modal->objectName() == u"WMessageErreur") {
            titres << MErreurs::ErreurTitre;
            details << MErreurs::ErreurDetail;
        }
        // done(0) ends a dialog with the code of QDialog::Rejected, so a question closed here
        // counts as refused. Modal windows that are not dialogs have no result and are just
        // closed.
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->done(0);
        else
            modal->close();
    }};
};

} // namespace

// The window is built but never shown, so these are the values the form has by itself. Loading the
// settings comes with the opening, which is why the date format list is still empty here.
TEST(WPrefs3, FormBeforeLoadingShowsItsOwnValues)
{
    initPrefs();
    WPrefs3 w(0);
    EXPECT_EQ(w.EFSupport()->text().toStdString(), "DVD");
    // Eleven rows for the marks 0 to 10, so a row's index equals its mark; the profile round trip
    // relies on this when it picks index 7 and expects "7" in the file.
    EXPECT_EQ(w.PMNote()->count(), 11);
    EXPECT_EQ(w.PMNote()->itemText(0).toStdString(), "0");
    EXPECT_EQ(w.PMNote()->currentText().toStdString(), "10");
    EXPECT_EQ(w.PMNote()->currentIndex(), 10);
    EXPECT_EQ(w.PBZone()->text().toStdString(), "All");
    EXPECT_EQ(w.EFDBHote()->text().toStdString(), "localhost");
    EXPECT_EQ(w.EFDBPort()->text().toStdString(), "3306");
    EXPECT_EQ(w.EFDBDatabaseName()->text().toStdString(), "cinovaxel");
    EXPECT_EQ(w.EFDBUserName()->text().toStdString(), "root");
    EXPECT_EQ(w.EFDBPrefix()->text().toStdString(), "cvx_");
    EXPECT_EQ(w.EFDBPassword()->text().toStdString(), "");
    EXPECT_EQ(w.EFDBPassword()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.EFMonnaie()->text().toStdString(), "€");
    EXPECT_EQ(w.STSauvegardeDateProfil()->text().toStdString(), "Never");
    EXPECT_EQ(w.PBSiteRecherche()->text().toStdString(), "(Site Recherche)");
    EXPECT_EQ(w.PBTailleMaxAffiches()->text().toStdString(), "(Taille Max Affiche)");
    EXPECT_EQ(w.STEmplacement()->text().toStdString(), "Sans_titre");
    EXPECT_EQ(w.STUUIDValue()->text().toStdString(), "Untitled");
    EXPECT_TRUE(w.CBConfirmerSuppression()->isChecked());
    EXPECT_TRUE(w.CBVerifierVersion()->isChecked());
    EXPECT_FALSE(w.CBAfficherFilmsSortis()->isChecked());
    EXPECT_FALSE(w.CBRechercheInternetAuto()->isChecked());
    EXPECT_TRUE(w.RBRealSQL()->isChecked());
    EXPECT_TRUE(w.RBTitreArticleMode1()->isChecked());
    EXPECT_EQ(w.PMPoliceTailleListe()->currentText().toStdString(), "Normal");
    EXPECT_FALSE(w.GroupBox1()->isEnabled()) << "the type is shown, not chosen";
    EXPECT_EQ(w.PagePanel1()->currentIndex(), 0);
    EXPECT_EQ(w.TabPanel1()->currentIndex(), 0);
    EXPECT_EQ(w.TabPanel1()->count(), 4);
    EXPECT_EQ(w.TabPanel1()->tabText(1).toStdString(), "Default");
    EXPECT_EQ(w.TabPanel1()->tabText(2).toStdString(), "Sort and view");
    // isHidden() asks whether the control itself was hidden. isVisible() would be of no use here,
    // since it is false for every control of a window that is not shown.
    EXPECT_TRUE(w.SeparateurMenu()->isHidden());
    EXPECT_TRUE(w.STEmplacementInvisible()->isHidden());
    EXPECT_TRUE(w.PBAnnuler()->isHidden());
    EXPECT_TRUE(w.ProgressBar1()->isHidden());
    EXPECT_TRUE(w.Label13()->isHidden());
    EXPECT_TRUE(w.PMLangueApp()->isHidden());
    EXPECT_EQ(w.PMFrequenceSauvegarde()->currentText().toStdString(), "7");
    EXPECT_EQ(w.PMFormatDates()->count(), 0) << "rows come with the opening";
    EXPECT_TRUE(w.PBOK()->isDefault());

    // Keyboard order: row by row in the MySQL group; the path buttons before the backup ones.
    EXPECT_EQ(suivant(w.EFDBHote())->objectName().toStdString(), "EFDBUserName");
    EXPECT_EQ(suivant(w.EFDBUserName())->objectName().toStdString(), "EFDBPort");
    EXPECT_EQ(suivant(w.EFDBPort())->objectName().toStdString(), "EFDBPassword");
    EXPECT_EQ(suivant(w.EFDBPassword())->objectName().toStdString(), "EFDBDatabaseName");
    EXPECT_EQ(suivant(w.EFDBDatabaseName())->objectName().toStdString(), "EFDBPrefix");
    EXPECT_EQ(suivant(w.EFDBPrefix())->objectName().toStdString(), "PBTesterConnexion");
    EXPECT_EQ(suivant(w.PBVerifierChemin())->objectName().toStdString(), "PBSauvegarderBase");
    EXPECT_EQ(suivant(w.EFProxyURL())->objectName().toStdString(), "EFProxyPort");
    EXPECT_EQ(suivant(w.PBSiteRenommer())->objectName().toStdString(), "BBSiteSupprimer");
    EXPECT_EQ(suivant(w.BBSiteSupprimer())->objectName().toStdString(), "PBSiteEditer");
}

// Checks the form against a written list in both directions: each listed name is found exactly
// once in the window, and each accessor's name is in the list. A control added to the form with an
// accessor must therefore be added here, and the count of 164 changed with it.
TEST(WPrefs3, EveryControlOnceUnderItsNameAndClass)
{
    initPrefs();
    WPrefs3 w(0);
    // The control list in form order: name, and the class its accessor hands back.
    const std::pair<const char*, const char*> controles[] = {
        {"SeparateurMenu", "QFrame"},
        {"TBPrefs1", "TBPrefs"},
        {"PPPrefs", "QStackedWidget"},
        {"CBVerifierVersion", "QCheckBox"},
        {"TabPanel1", "QTabWidget"},
        {"GroupBox8", "QGroupBox"},
        {"StaticText14", "QLabel"},
        {"EFSupport", "cvxTextField"},
        {"StaticText15", "QLabel"},
        {"PMNote", "QComboBox"},
        {"StaticText141", "QLabel"},
        {"STsur10", "QLabel"},
        {"PBZone", "PBSelectionZone"},
        {"DownArrowZone", "cvxDownArrow"},
        {"GroupBox6", "QGroupBox"},
        {"StaticText9", "QLabel"},
        {"PMThemes", "QComboBox"},
        {"CBConfirmerSuppression", "QCheckBox"},
        {"CBAfficherFilmsSortis", "QCheckBox"},
        {"PagePanel1", "QStackedWidget"},
        {"GroupBox3", "QGroupBox"},
        {"StaticText2", "QLabel"},
        {"EFDBHote", "cvxTextField"},
        {"StaticText3", "QLabel"},
        {"EFDBPort", "cvxTextField"},
        {"StaticText4", "QLabel"},
        {"EFDBDatabaseName", "cvxTextField"},
        {"StaticText5", "QLabel"},
        {"EFDBUserName", "cvxTextField"},
        {"StaticText6", "QLabel"},
        {"EFDBPassword", "cvxTextField"},
        {"StaticText7", "QLabel"},
        {"EFDBPrefix", "cvxTextField"},
        {"GroupBox2", "QGroupBox"},
        {"StaticText1", "QLabel"},
        {"PBTesterConnexion", "QPushButton"},
        {"PBCreerTables", "QPushButton"},
        {"cvxRoundedMessageError", "cvxRoundedMessage"},
        {"GroupBox4", "QGroupBox"},
        {"STVerifierChemin", "QLabel"},
        {"PBVoirLeDossier", "QPushButton"},
        {"PBVerifierChemin", "QPushButton"},
        {"EFCheminBase", "cvxRoundedMessage"},
        {"GroupBox24", "QGroupBox"},
        {"STSauvegardeDateProfil", "QLabel"},
        {"Label6", "QLabel"},
        {"PBSauvegarderBase", "QPushButton"},
        {"PBRestaurerBase", "QPushButton"},
        {"STEmplacementInvisible", "QLabel"},
        {"GroupBox5", "QGroupBox"},
        {"StaticText8", "QLabel"},
        {"STMessageLargeur", "QLabel"},
        {"CBRechercheInternetAuto", "QCheckBox"},
        {"PBSiteRecherche", "QPushButton"},
        {"DownArrowSiteRecherche", "cvxDownArrow"},
        {"PBTailleMaxAffiches", "QPushButton"},
        {"DownArrowTailleAffiche", "cvxDownArrow"},
        {"GroupBox17", "QGroupBox"},
        {"StaticText40", "QLabel"},
        {"EFMonnaie", "cvxTextField"},
        {"StaticText39", "QLabel"},
        {"StaticText38", "QLabel"},
        {"PMFormatDates", "QComboBox"},
        {"PMSeparateurDecimal", "QComboBox"},
        {"GroupBox19", "QGroupBox"},
        {"CBTrierSansLesArticles", "QCheckBox"},
        {"CBAfficherLesArticlesALaFin", "QCheckBox"},
        {"RBTitreArticleMode1", "QRadioButton"},
        {"RBTitreArticleMode2", "QRadioButton"},
        {"STAfficher", "QLabel"},
        {"GroupBox20", "QGroupBox"},
        {"Label12", "QLabel"},
        {"CBAfficherInfosSupport", "QCheckBox"},
        {"CBAfficherLangue", "QCheckBox"},
        {"CBAfficherSousTitres", "QCheckBox"},
        {"CBAfficherAudio", "QCheckBox"},
        {"CBAfficherEntree", "QCheckBox"},
        {"CBAfficherSortie", "QCheckBox"},
        {"Label14", "QLabel"},
        {"PMPoliceTailleListe", "QComboBox"},
        {"GroupBox1", "QGroupBox"},
        {"RBRealSQL", "QRadioButton"},
        {"RBMySQL", "QRadioButton"},
        {"STEmplacement", "QLabel"},
        {"GroupBox25", "QGroupBox"},
        {"PBModifierReglages", "QPushButton"},
        {"GroupBox26", "QGroupBox"},
        {"Label7", "QLabel"},
        {"Label10", "QLabel"},
        {"StaticText26", "QLabel"},
        {"PMPubTailleAffiches", "QComboBox"},
        {"StaticText25", "QLabel"},
        {"PMPubListeDefaut", "PBRechercheLibrairie"},
        {"DownArrowPublier", "cvxDownArrow"},
        {"PBPubThemesSite", "QPushButton"},
        {"DownArrowModeleDefaut", "cvxDownArrow"},
        {"STPubURLSite", "QLabel"},
        {"STSitePublication", "QLabel"},
        {"StaticText35", "QLabel"},
        {"GroupBox15", "QGroupBox"},
        {"LBTemplate", "QAbstractItemView"},
        {"PBRenommer", "QPushButton"},
        {"PBSupprimer", "QPushButton"},
        {"StaticText36", "QLabel"},
        {"GroupBox16", "QGroupBox"},
        {"LBSiteTemplate", "QAbstractItemView"},
        {"PBSiteRenommer", "QPushButton"},
        {"BBSiteSupprimer", "QPushButton"},
        {"PBSiteEditer", "QPushButton"},
        {"StaticText37", "QLabel"},
        {"GBProxy", "QGroupBox"},
        {"STProxyPort", "QLabel"},
        {"EFProxyURL", "cvxTextField"},
        {"STProxyURL", "QLabel"},
        {"EFProxyPort", "cvxTextField"},
        {"CBProxy", "QCheckBox"},
        {"LBListeChamps", "QAbstractItemView"},
        {"StaticText42", "QLabel"},
        {"PMPoliceListe", "QComboBox"},
        {"PMTailleListe", "QComboBox"},
        {"StaticText43", "QLabel"},
        {"CBNoteGraphique", "QCheckBox"},
        {"LBListeReglages", "QAbstractItemView"},
        {"LBProfils", "QAbstractItemView"},
        {"CBVerifierVersionScripts", "QCheckBox"},
        {"GroupBox21", "QGroupBox"},
        {"CBDVDfr", "QCheckBox"},
        {"CBMovieCovers", "QCheckBox"},
        {"CBActiverTMDB", "QCheckBox"},
        {"LBTMDB", "QAbstractItemView"},
        {"Label1", "QLabel"},
        {"Label2", "QLabel"},
        {"GroupBox22", "QGroupBox"},
        {"LBScripts", "QAbstractItemView"},
        {"BBMiseAJourListe", "QPushButton"},
        {"BBToutDecocher", "QPushButton"},
        {"PBToutCocher", "QPushButton"},
        {"GroupBox23", "QGroupBox"},
        {"Label4", "QLabel"},
        {"PMFrequenceSauvegarde", "QComboBox"},
        {"Label3", "QLabel"},
        {"CBSauvegardeAuto", "QCheckBox"},
        {"Label5", "QLabel"},
        {"STSauvegardeDate", "QLabel"},
        {"GroupBox18", "QGroupBox"},
        {"CBAfficherFenetreMaximisee", "QCheckBox"},
        {"Label13", "QLabel"},
        {"PMLangueApp", "QComboBox"},
        {"Label11", "QLabel"},
        {"SCOrientation", "QWidget"},
        {"CProfile", "QWidget"},
        {"PBRemoveProfile", "QPushButton"},
        {"PBAddProfile", "QPushButton"},
        {"PBDupliquer", "QPushButton"},
        {"CReglagesListe", "QWidget"},
        {"PBRemoveReglage", "QPushButton"},
        {"PBAddReglage", "QPushButton"},
        {"STUUIDLabel", "QLabel"},
        {"STUUIDValue", "QLabel"},
        {"PBOK", "QPushButton"},
        {"PBAnnuler", "QPushButton"},
        {"Separator1", "QFrame"},
        {"ProgressBar1", "QProgressBar"},
        {"STEtat", "QLabel"},
    };
    EXPECT_EQ(std::size(controles), 164u);
    QSet<QString> noms;
    for (const auto& [nom, classe] : controles) {
        noms.insert(QLatin1String(nom));
        // The search goes through the whole widget tree, so a control is found on whichever page
        // or tab it lies, and a second one with the same name anywhere makes the size 2. The
        // ASSERT is needed because first() below requires a non-empty list.
        const QList<QWidget*> trouves = w.findChildren<QWidget*>(QLatin1String(nom));
        ASSERT_EQ(trouves.size(), 1) << nom;
        // inherits() accepts derived classes, so the list names the class that callers may count
        // on, not the exact one: a table widget passes as QAbstractItemView.
        EXPECT_TRUE(trouves.first()->inherits(classe)) << nom << " is a " << trouves.first()->metaObject()->className();
    }
    // A set drops duplicates, so 164 entries in the set against 164 rows in the array proves the
    // names are all different. The search above would not notice a row listed twice.
    EXPECT_EQ(noms.size(), 164) << "no name twice in the list";

    // Each accessor finds its control with its class.
#define CVX_ACCESSEUR_TROUVE(Classe, Nom)                                                                              \
    EXPECT_NE(w.Nom(), nullptr) << #Nom;                                                                               \
    EXPECT_TRUE(noms.contains(QStringLiteral(#Nom))) << #Nom;
    // The list macro applies the given macro to each class and name pair, so an accessor added to
    // that list is tested without a change here. Nom is used both as the call and, as text, for
    // the lookup in noms.
    CVX_WPREFS3_CONTROLES(CVX_ACCESSEUR_TROUVE)
#undef CVX_ACCESSEUR_TROUVE
}

// Covers the choice of the profile shown at opening: the default if it exists, otherwise the first
// profile. The header "PROFILES" takes row 0, so profile number i, counted from 1, stands at row
// i. With A and B and default "B" the selected row is 2; with default "Ghost" nothing matches, row
// 1 is selected, and OK replaces "Ghost" by "A" in the file.
TEST(WPrefs3, OpeningFillsTheProfileListAndShowsTheDefault)
{
    // profils and defaut are stored before the opening, the other fields are what the window must
    // show. selection counts the header row; retirer tells whether the remove button is enabled,
    // which it is not when a single profile is left.
    struct Case
    {
        const char* name;
        QStringList profils;
        QString defaut;
        QStringList lignes;
        int selection;
        QString shown;
        bool retirer;
    };
    const Case cases[] = {
        {"B default among two", {"A", "B"}, "B", {"PROFILES", "A", "B"}, 2, "B", true},
        {"one profile", {"Solo"}, "Solo", {"PROFILES", "Solo"}, 1, "Solo", false},
        {"a default naming no profile", {"A", "B"}, "Ghost", {"PROFILES", "A", "B"}, 1, "A", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        initPrefs();
        for (const QString& nom : c.profils)
            creerProfil(nom);
        setGlobal(MPref2::kProfilDefaut, c.defaut);
        ecrire();
        WPrefs3 w(0);
        w.show();
        EXPECT_EQ(lignes(w.LBProfils()).join(u',').toStdString(), c.lignes.join(u',').toStdString());
        EXPECT_EQ(w.LBProfils()->currentRow(), c.selection);
        EXPECT_TRUE(w.LBProfils()->item(c.selection, 0)->isSelected());
        EXPECT_EQ(w.dernierProfil().toStdString(), c.shown.toStdString());
        // Compares with the stored identifier of the expected profile, which shows that the detail
        // side of the window was loaded from the same profile as the one selected in the list.
        EXPECT_EQ(w.STUUIDValue()->text(),
                  MPref2::AsText(MPref2::PreferencesGetProfilValue(QLatin1String(MPref2::kUuid), c.shown)));
        EXPECT_EQ(w.PBRemoveProfile()->isEnabled(), c.retirer);
        EXPECT_EQ(w.TabPanel1()->currentIndex(), 0);
        w.PBOK()->click();
        EXPECT_EQ(xpath(fichierPrefs(), QStringLiteral("//profil_defaut")).toStdString(), c.shown.toStdString())
            << "OK always writes a default that names a profile";
    }
}

// With no settings file at all, the opening makes a profile named "Default" in memory and its
// database on disk, while the settings file itself waits for OK.
TEST(WPrefs3, OpeningWithoutProfileMakesDefaultAndWritesOnlyOnOK)
{
    initPrefs();
    ASSERT_FALSE(QFileInfo::exists(fichierPrefs()));
    WPrefs3 w(0);
    w.show();
    EXPECT_EQ(lignes(w.LBProfils()).join(u',').toStdString(), "PROFILES,Default");
    EXPECT_EQ(w.LBProfils()->currentRow(), 1);
    EXPECT_EQ(w.dernierProfil().toStdString(), "Default");
    EXPECT_FALSE(w.PBRemoveProfile()->isEnabled());
    const QString fichier = MPref2::AsText(
        MPref2::PreferencesGetProfilValue(QLatin1String(MPref2::kDatabaseFilename), QStringLiteral("Default")));
    EXPECT_TRUE(QFileInfo(fichier).isFile()) << "its SQLite file is made at once";
    EXPECT_EQ(QFileInfo(fichier).absolutePath(), QFileInfo(MPref2::PreferencesGetDatabaseFolder()).absoluteFilePath());
    // Asks the database through a separate SQLite run. An answer of 0 proves two things: the films
    // table exists, otherwise the query would give no number, and it is empty.
    EXPECT_EQ(cvxTest::sqliteShell(fichier, QStringLiteral("SELECT count(*) FROM films;")).trimmed().toStdString(),
              "0");
    EXPECT_TRUE(w.RBRealSQL()->isChecked());
    EXPECT_EQ(w.PagePanel1()->currentIndex(), 1) << "a file profile shows the file page";
    EXPECT_EQ(w.EFCheminBase()->Text(), fichier);
    EXPECT_FALSE(QFileInfo::exists(fichierPrefs())) << "nothing written before OK";
    w.PBOK()->click();
    EXPECT_EQ(xpath(fichierPrefs(), QStringLiteral("//profil_defaut")).toStdString(), "Default");
}

// The page number given to the constructor decides the mode. Pages 0 and 7 give the whole window
// with every toolbar button enabled; pages 1 to 5 open one page alone, with only its own button
// enabled. The mode also decides which of the two files OK writes: page 2 writes the list settings
// only, page 3 the settings file only, and pages 1, 4 and 5 neither.
TEST(WPrefs3, ModesByPage)
{
    struct Case
    {
        int page;
        int hauteur;
        const char* actifs;
        const char* enfonce;
        const char* focus;
        bool ecritPrefs;
        bool ecritListe;
    };
    // The same order as in boutons(), since the two strings are compared whole.
    const char* tous = "TBProfils,TBGeneral,TBScriptsInternet,TBJaquette,TBSite,TBReglageListe";
    const Case cases[] = {
        {0, 535, tous, "TBProfils", "", true, true},
        {1, 320, "TBGeneral", "TBGeneral", "", false, false},
        {2, 535, "TBReglageListe", "TBReglageListe", "LBListeChamps", false, true},
        {3, 535, "TBScriptsInternet", "TBScriptsInternet", "LBScripts", true, false},
        {4, 390, "TBJaquette", "TBJaquette", "LBTemplate", false, false},
        {5, 390, "TBSite", "TBSite", "LBSiteTemplate", false, false},
        // The page panel keeps its first page: the whole window, at the design height.
        {7, 535, tous, "TBProfils", "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        initPrefs();
        creerProfil(QStringLiteral("A"));
        setGlobal(MPref2::kProfilDefaut, QStringLiteral("A"));
        ecrire();
        WPrefs3 w(c.page);
        w.show();
        EXPECT_EQ(w.hauteurPage(), c.hauteur);
        EXPECT_EQ(boutons(w, &QAction::isEnabled).toStdString(), c.actifs);
        EXPECT_EQ(boutons(w, &QAction::isChecked).toStdString(), c.enfonce);
        // focusWidget() is null when no control of the window has taken the focus, and this is
        // then compared as an empty name, the value given for pages 0, 1 and 7.
        EXPECT_EQ(w.focusWidget() ? w.focusWidget()->objectName().toStdString() : std::string(), c.focus);
        EXPECT_FALSE(w.PBAnnuler()->isVisible());
        EXPECT_TRUE(w.SeparateurMenu()->isVisible());
        // The footer keeps to the bottom: OK's bottom 20 pixels above the pages' bottom edge.
        EXPECT_EQ(w.PBOK()->geometry().bottom() + 1, c.hauteur - 20);

        // Both files exist by now, so they are removed first: whatever is there after the click
        // was written by OK and not by the setup or the opening. The removal must come after
        // show(), which writes the list settings.
        ASSERT_TRUE(QFile::remove(fichierPrefs()));
        ASSERT_TRUE(QFile::remove(fichierListe())) << "the opening wrote the list settings";
        w.PBOK()->click();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(QFileInfo::exists(fichierPrefs()), c.ecritPrefs);
        EXPECT_EQ(QFileInfo::exists(fichierListe()), c.ecritListe);
    }
}

// Goes through the pages in one window opened in full mode. Page numbers do not follow the order
// of the buttons, so each row names both. After each click the page, its height and the single
// pressed button must agree.
TEST(WPrefs3, ToolbarSwitchesPageHeightAndFocus)
{
    initPrefs();
    creerProfil(QStringLiteral("A"));
    ecrire();
    WPrefs3 w(0);
    w.show();
    // TBScriptsInternet is there twice on purpose: a click on the button already pressed must
    // leave it pressed and stay on page 3, where a plain checkable action would come unchecked. An
    // empty focus name means that the focus is not checked for that page.
    const std::tuple<QAction*, int, int, const char*> clics[] = {
        {w.TBGeneral, 1, 320, ""},
        {w.TBReglageListe, 2, 535, "LBListeChamps"},
        {w.TBSite, 5, 390, "LBSiteTemplate"},
        {w.TBJaquette, 4, 390, "LBTemplate"},
        {w.TBScriptsInternet, 3, 535, "LBScripts"},
        {w.TBScriptsInternet, 3, 535, "LBScripts"},
        {w.TBProfil, 0, 535, ""},
    };
    for (const auto& [bouton, page, hauteur, focus] : clics) {
        // Gives the status text a content before each click, so that an empty text afterwards
        // proves that the switch cleared it.
        w.STEtat()->setText(QStringLiteral("busy"));
        bouton->trigger();
        EXPECT_EQ(w.PPPrefs()->currentIndex(), page);
        EXPECT_EQ(w.hauteurPage(), hauteur);
        EXPECT_EQ(boutons(w, &QAction::isChecked), bouton->objectName());
        EXPECT_EQ(w.STEtat()->text().toStdString(), "");
        if (*focus) {
            EXPECT_EQ(w.focusWidget()->objectName().toStdString(), focus) << page;
        }
    }
}

// Choosing tab 1 moves the focus to the media field and selects its text, so typing replaces it.
// The focus is then put on OK before going to tab 2, to tell a tab that leaves the focus alone
// from one that takes it.
TEST(WPrefs3, DefaultTabPutsTheCaretInTheMedia)
{
    initPrefs();
    creerProfil(QStringLiteral("A"));
    ecrire();
    WPrefs3 w(0);
    w.show();
    w.EFSupport()->setText(QStringLiteral("Blu-ray"));
    w.TabPanel1()->setCurrentIndex(1);
    EXPECT_EQ(w.focusWidget(), w.EFSupport());
    EXPECT_EQ(w.EFSupport()->selectedText().toStdString(), "Blu-ray");
    w.PBOK()->setFocus();
    w.TabPanel1()->setCurrentIndex(2);
    EXPECT_EQ(w.focusWidget(), w.PBOK()) << "other tabs move no focus";
}

// Cancel has to undo two kinds of change: fields that only the window holds, such as the media,
// and boxes that go into the in-memory store as soon as they are clicked. Comparing the file alone
// would miss the second kind, so the store is queried as well. Both ways out are tried, Escape and
// closing the window.
TEST(WPrefs3, CancelLeavesTheSettingsFileAsItWas)
{
    initPrefs();
    creerProfil(QStringLiteral("A"));
    setGlobal(MPref2::kProfilDefaut, QStringLiteral("A"));
    ecrire();
    const QByteArray avant = cvxTest::readFile(fichierPrefs());
    {
        WPrefs3 w(0);
        w.show();
        w.EFSupport()->setText(QStringLiteral("VHS"));
        w.CBProxy()->setChecked(true);
        w.CBDVDfr()->setChecked(false); // stored in memory at once
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(cvxTest::readFile(fichierPrefs()), avant);
    EXPECT_TRUE(MPref2::AsBoolean(global("scripts_internet/DVDfr"))) << "the store is read back";
    {
        // A close by the window manager is a Cancel too.
        WPrefs3 w(0);
        w.show();
        w.CBDVDfr()->setChecked(false);
        EXPECT_TRUE(w.close());
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
    EXPECT_EQ(cvxTest::readFile(fichierPrefs()), avant);
    EXPECT_TRUE(MPref2::AsBoolean(global("scripts_internet/DVDfr")));
    // Looks for the text typed in the first window: a cancelled field must not have reached the
    // profile in memory, from where the next write would put it in the file.
    EXPECT_NE(MPref2::AsText(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/support"),
                                                               QStringLiteral("A"))),
              QStringLiteral("VHS"));
}

// A login typed before the proxy's name is kept sealed in the file, and shown as typed again.
TEST(WPrefs3, AProxyLoginTypedIsKeptSealed)
{
    initPrefs();
    creerProfil(QStringLiteral("A"));
    setGlobal(MPref2::kProfilDefaut, QStringLiteral("A"));
    ecrire();
    cvxTest::FakeAppServices app;
    const QString typed = QStringLiteral("pxuser:PXSECRET@proxy.example");
    {
        WPrefs3 w(0);
        w.show();
        w.TBGeneral->trigger();
        w.CBProxy()->setChecked(true);
        QTest::keyClicks(w.EFProxyURL(), typed);
        w.EFProxyPort()->setText(QStringLiteral("8080"));
        w.PBOK()->click();
        EXPECT_FALSE(w.isVisible());
    }
    const QByteArray file = cvxTest::readFile(fichierPrefs());
    // Searches the raw bytes of the whole file, so the login must not appear under any key, not
    // just under the proxy's.
    EXPECT_FALSE(file.contains("PXSECRET") || file.contains("pxuser")) << file.toStdString();
    EXPECT_TRUE(xpath(fichierPrefs(), QStringLiteral("/*/proxy/URL")).startsWith(u"cvxs1:"));
    // Page 1 opened alone is enough to load the proxy field, and the text must come back exactly
    // as typed, login included.
    WPrefs3 w(1);
    w.show();
    EXPECT_EQ(w.EFProxyURL()->text(), typed);
}

// The window opens on page 0 and goes to the general page by the toolbar, because page 1 opened
// alone writes no settings file on OK. Nearly every value is set to something other than what was
// there, then checked twice: in the file and in a new window.
TEST(WPrefs3, GeneralPageRoundTrip)
{
    initPrefs();
    creerProfil(QStringLiteral("A"));
    setGlobal(MPref2::kProfilDefaut, QStringLiteral("A"));
    setGlobal("langue_app", QStringLiteral("fr"));
    ecrire();
    cvxTest::FakeAppServices app;
    {
        WPrefs3 w(0);
        w.show();
        w.TBGeneral->trigger();
        w.CBVerifierVersion()->setChecked(false);
        w.CBVerifierVersionScripts()->setChecked(false);
        // Ticking the box must enable the address field and put the focus in it, both checked
        // before anything is typed.
        w.CBProxy()->setChecked(true);
        EXPECT_TRUE(w.EFProxyURL()->isEnabled());
        EXPECT_EQ(w.focusWidget(), w.EFProxyURL());
        QTest::keyClicks(w.EFProxyURL(), QStringLiteral("proxy.example"));
        w.EFProxyPort()->setText(QStringLiteral("8080"));
        w.CBAfficherFenetreMaximisee()->setChecked(true);
        w.CBSauvegardeAuto()->setChecked(true);
        // Row 3 carries 30, the number expected under sauvegarde_frequence; the stored value is
        // the row's number and not its index.
        w.PMFrequenceSauvegarde()->setCurrentIndex(3);
        // The row is found by its language code, so the test does not depend on the order or the
        // wording of the list. findData() gives -1 for an unknown code, which would clear the
        // selection.
        w.PMLangueApp()->setCurrentIndex(w.PMLangueApp()->findData(QStringLiteral("de")));
        w.CBDVDfr()->setChecked(false);
        w.CBMovieCovers()->setChecked(false);
        w.CBActiverTMDB()->setChecked(false);
        for (int i = 0; i < w.LBTMDB()->rowCount(); ++i) {
            // Each language row keeps its code as user data, so the rows are recognised without
            // their displayed text. Unticking "fr" and "zh" must turn only TMDB_FR and TMDB_ZH to
            // NON; the others stay OUI even though the TMDB box itself is off, since the file
            // keeps that box and the languages apart.
            const QString code = w.LBTMDB()->item(i, 0)->data(Qt::UserRole).toString();
            if (code == u"fr" || code == u"zh")
                w.LBTMDB()->item(i, 0)->setCheckState(Qt::Unchecked);
        }
        w.PBOK()->click();
        EXPECT_FALSE(w.isVisible());
    }
    // The list receives one entry for each time the settings are applied, so comparing with a
    // one-element list checks both the number of calls and the value passed.
    EXPECT_EQ(app.applied, QList<bool>{false}) << "OK applies the settings once";

    // The file, read by another program.
    const std::pair<const char*, const char*> attendus[] = {
        {"profil_defaut", "A"},
        {"verifier_version", "NON"},
        {"verifier_version_scripts", "NON"},
        {"proxy/utiliser_proxy", "OUI"},
        {"proxy/URL", "proxy.example"},
        {"proxy/port", "8080"},
        {"scripts_internet/DVDfr", "NON"},
        {"scripts_internet/MovieCovers", "NON"},
        {"scripts_internet/TMDB_Activer", "NON"},
        {"scripts_internet/TMDB_EN", "OUI"},
        {"scripts_internet/TMDB_FR", "NON"},
        {"scripts_internet/TMDB_IT", "OUI"},
        {"scripts_internet/TMDB_RU", "OUI"},
        {"scripts_internet/TMDB_DE", "OUI"},
        {"scripts_internet/TMDB_ES", "OUI"},
        {"scripts_internet/TMDB_PT", "OUI"},
        {"scripts_internet/TMDB_NL", "OUI"},
        {"scripts_internet/TMDB_TR", "OUI"},
        {"scripts_internet/TMDB_HE", "OUI"},
        {"scripts_internet/TMDB_ZH", "NON"},
        {"ouvrir_maximize", "OUI"},
        {"langue_app", "de"},
        {"sauvegarde_auto", "OUI"},
        {"sauvegarde_frequence", "30"},
    };
    EXPECT_EQ(std::size(attendus), 24u);
    for (const auto& [cle, valeur] : attendus) {
        const QString chemin = QStringLiteral("/*/") + QString::fromLatin1(cle);
        EXPECT_EQ(xpath(fichierPrefs(), chemin).toStdString(), valeur) << cle;
    }

    // Reopening shows them.
    WPrefs3 w(1);
    w.show();
    EXPECT_FALSE(w.CBVerifierVersion()->isChecked());
    EXPECT_FALSE(w.CBVerifierVersionScripts()->isChecked());
    EXPECT_TRUE(w.CBProxy()->isChecked());
    EXPECT_EQ(w.EFProxyURL()->text().toStdString(), "proxy.example");
    EXPECT_EQ(w.EFProxyPort()->text().toStdString(), "8080");
    EXPECT_TRUE(w.CBAfficherFenetreMaximisee()->isChecked());
    EXPECT_TRUE(w.CBSauvegardeAuto()->isChecked());
    EXPECT_TRUE(w.PMFrequenceSauvegarde()->isEnabled());
    EXPECT_EQ(w.PMFrequenceSauvegarde()->currentText().toStdString(), "30");
    EXPECT_EQ(w.PMLangueApp()->currentData().toString().toStdString(), "de");
    EXPECT_FALSE(w.CBDVDfr()->isChecked());
    EXPECT_FALSE(w.CBActiverTMDB()->isChecked());
}

// Loads values that do not all match a row. A frequency of 45 has no row and falls back to 7,
// while 360, 1 and 30 are shown as stored. The language "xx" has no row either, and the selection
// stays empty. The backup date follows the date format of the profile, so the same stored date
// reads 05/03/2024 or 03/05/2024, and a date made of zeros reads "Never".
TEST(WPrefs3, GeneralPageLoadsStoredValues)
{
    // The first four fields are stored before the opening; date, ligne and langueChoisie are what
    // the page must then show.
    struct Case
    {
        const char* sauvegarde;
        const char* format;
        qint64 frequence;
        const char* langue;
        const char* date;
        const char* ligne;
        const char* langueChoisie;
    };
    const Case cases[] = {
        {"2024-03-05 14:30:00", "JJ/MM/AAAA", 45, "de", "05/03/2024 14:30:00", "7", "de"},
        {"2024-03-05 14:30:00", "MM/JJ/AAAA", 360, "tr", "03/05/2024 14:30:00", "360", "tr"},
        {"2024-03-05 14:30:00", "AAAA-MM-JJ", 1, "xx", "2024-03-05 14:30:00", "1", ""},
        {"0000-00-00 00:00:00", "JJ/MM/AAAA", 30, "fr", "Never", "30", "fr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        initPrefs();
        creerProfil(QStringLiteral("A"));
        setGlobal(MPref2::kProfilDefaut, QStringLiteral("A"));
        MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/format_dates"), QLatin1String(c.format),
                                          QStringLiteral("A"));
        setGlobal("derniere_sauvegarde", QLatin1String(c.sauvegarde));
        setGlobal("sauvegarde_frequence", c.frequence);
        setGlobal("sauvegarde_auto", false);
        setGlobal("langue_app", QLatin1String(c.langue));
        ecrire();
        WPrefs3 w(1);
        w.show();
        EXPECT_EQ(w.STSauvegardeDate()->text().toStdString(), c.date);
        EXPECT_EQ(w.PMFrequenceSauvegarde()->currentText().toStdString(), c.ligne);
        EXPECT_FALSE(w.PMFrequenceSauvegarde()->isEnabled()) << "follows the unticked backup box";
        // With no row selected currentData() is an invalid QVariant, which turns into an empty
        // string: this is the expected value for "xx".
        EXPECT_EQ(w.PMLangueApp()->currentData().toString().toStdString(), c.langueChoisie);
        EXPECT_EQ(w.EFProxyPort()->text().toStdString(), "0");
        EXPECT_FALSE(w.EFProxyURL()->isEnabled());
    }
}

// The language list shows no selection for an unknown code, and saving that empty choice would
// wipe the stored one. OK must therefore leave langue_app alone when no row is selected.
TEST(WPrefs3, OkKeepsAStoredLanguageThatNoRowCarries)
{
    initPrefs();
    creerProfil(QStringLiteral("A"));
    setGlobal(MPref2::kProfilDefaut, QStringLiteral("A"));
    setGlobal("langue_app", QStringLiteral("xx"));
    ecrire();
    WPrefs3 w(0);
    w.show();
    w.PBOK()->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(xpath(fichierPrefs(), QStringLiteral("/*/langue_app")).toStdString(), "xx");
}

// Two mistakes are made at once, an empty proxy name and port 0, which lies just below the
// accepted range of 1 to 65535. They must be reported together in one error window, one line each,
// and nothing may be written.
TEST(WPrefs3, ChecksBeforeSavingKeepTheWindowOpenAndTheFileAsItWas)
{
    initPrefs();
    creerProfil(QStringLiteral("A"));
    setGlobal(MPref2::kProfilDefaut, QStringLiteral("A"));
    ecrire();
    const QByteArray avant = cvxTest::readFile(fichierPrefs());
    // Has to exist before the click: the error window is modal and must be closed for the test to
    // go on.
    Fermeture fermeture;
    WPrefs3 w(0);
    w.show();
    w.CBProxy()->setChecked(true);
    w.EFProxyURL()->clear();
    w.EFProxyPort()->setText(QStringLiteral("0"));
    w.PBOK()->click();
    EXPECT_TRUE(w.isVisible());
    // Stops the test when no error window came up, because first() below needs an entry.
    ASSERT_EQ(fermeture.titres.size(), 1);
    EXPECT_EQ(fermeture.titres.first().toStdString(), "You must correct these errors to continue.");
    EXPECT_EQ(fermeture.details.first().toStdString(),
              "The name of the proxy is required\nThe port of proxy must be between 1 and 65535.");
    EXPECT_EQ(cvxTest::readFile(fichierPrefs()), avant);
}

// The settings may only be applied once the file is written. When the write fails, the old file
// must still be there byte for byte, a modal window must have appeared and the settings window
// must stay open.
TEST(WPrefs3, FailedWriteKeepsTheWindowOpenAndAppliesNothing)
{
    initPrefs();
    creerProfil(QStringLiteral("A"));
    setGlobal(MPref2::kProfilDefaut, QStringLiteral("A"));
    ecrire();
    cvxTest::FakeAppServices app;
    Fermeture fermeture;
    WPrefs3 w(0);
    w.show();
    // Read after the opening, so that the comparison covers the click alone.
    const QByteArray avant = cvxTest::readFile(fichierPrefs());
    {
        // No file of more than a few bytes can be written.
        cvxTest::FileSizeLimit limite(64);
        w.PBOK()->click();
    }
    EXPECT_EQ(cvxTest::readFile(fichierPrefs()), avant);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(app.applied.isEmpty());
    EXPECT_FALSE(fermeture.modals.seen.isEmpty());
}

// Changes the fields stored per profile and follows them to the file and back. Several lists store
// something other than their index: row 2 of the date formats gives "AAAA-MM-JJ", row 1 of the
// separators gives ".", and row 0 of the text sizes gives "-1".
TEST(WPrefs3, SqliteProfileRoundTrip)
{
    initPrefs();
    creerProfil(QStringLiteral("A"));
    setGlobal(MPref2::kProfilDefaut, QStringLiteral("A"));
    ecrire();
    {
        WPrefs3 w(0);
        w.show();
        w.EFSupport()->setText(QStringLiteral("Blu-ray"));
        w.PMNote()->setCurrentIndex(7);
        w.CBAfficherFilmsSortis()->setChecked(true);
        w.CBConfirmerSuppression()->setChecked(false);
        w.EFMonnaie()->setText(QStringLiteral("$"));
        w.PMFormatDates()->setCurrentIndex(2);
        w.PMSeparateurDecimal()->setCurrentIndex(1);
        w.CBAfficherLesArticlesALaFin()->setChecked(true);
        w.RBTitreArticleMode2()->setChecked(true);
        w.CBAfficherAudio()->setChecked(true);
        w.PMPoliceTailleListe()->setCurrentIndex(0);
        w.CBRechercheInternetAuto()->setChecked(true);
        w.PBOK()->click();
        EXPECT_FALSE(w.isVisible());
    }
    // Picks the profile by the text of its nom element, so the check does not depend on where the
    // profile stands in the file.
    const QString profil = QStringLiteral("//profil[nom='A']/");
    const std::pair<const char*, const char*> attendus[] = {
        {"preferences_generales/support", "Blu-ray"},
        {"preferences_generales/note", "7"},
        {"preferences_generales/afficher_sorties", "OUI"},
        {"preferences_generales/confirmer_suppression", "NON"},
        {"preferences_generales/monnaie", "$"},
        {"preferences_generales/format_dates", "AAAA-MM-JJ"},
        {"preferences_generales/separateur_decimal", "."},
        {"preferences_generales/articles_a_la_fin", "OUI"},
        {"preferences_generales/articles_a_la_fin_mode", "2"},
        {"preferences_generales/afficher_audio", "OUI"},
        {"preferences_generales/police_taille_detail", "-1"},
        {"preferences_generales/recherche_internet_auto", "OUI"},
        {"database/type", "RealSQL"},
    };
    for (const auto& [cle, valeur] : attendus)
        EXPECT_EQ(xpath(fichierPrefs(), profil + QLatin1String(cle)).toStdString(), valeur) << cle;

    WPrefs3 w(0);
    w.show();
    EXPECT_EQ(w.EFSupport()->text().toStdString(), "Blu-ray");
    EXPECT_EQ(w.PMNote()->currentIndex(), 7);
    EXPECT_EQ(w.PMFormatDates()->currentData().toString().toStdString(), "AAAA-MM-JJ");
    EXPECT_TRUE(w.RBTitreArticleMode2()->isChecked());
    // The mode must come back selected and usable: the stored choice to put the articles at the
    // end was ticked, and the reopened window must show mode 2 enabled with it.
    EXPECT_TRUE(w.RBTitreArticleMode2()->isEnabled());
    EXPECT_EQ(w.PMPoliceTailleListe()->currentIndex(), 0);
}

// Takes pictures of the pages in a light and a dark palette, with two profiles in the list, one of
// them with accented letters. Only EXPECT is used in the loops, so a picture that fails does not
// keep the others from being made or the palette from being restored.
TEST(WPrefs3, Screenshots)
{
    initPrefs();
    creerProfil(QStringLiteral("Films"));
    creerProfil(QStringLiteral("Séries"));
    setGlobal(MPref2::kProfilDefaut, QStringLiteral("Films"));
    ecrire();
    // The palette belongs to the whole application, so it is kept here and put back at the end;
    // otherwise the tests that run later in the same process would be dark.
    const QPalette clair = QApplication::palette();
    for (const bool sombre : {false, true}) {
        if (sombre) {
            // The two constructor colours are the button and the window background, from which Qt
            // derives the rest. The text colours are then set one by one to get light text on all
            // three kinds of surface.
            QPalette p(QColor(0x30, 0x30, 0x30), QColor(0x25, 0x25, 0x25));
            p.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
            p.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
            p.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
            QApplication::setPalette(p);
        }
        const QString suffixe = sombre ? QStringLiteral("-dark") : QStringLiteral("-light");
        // Built after the palette is set, with a new window for each palette, so that no control
        // keeps colours from the previous pass.
        WPrefs3 w(0);
        w.show();
        for (int onglet = 0; onglet < 4; ++onglet) {
            w.TabPanel1()->setCurrentIndex(onglet);
            EXPECT_FALSE(
                cvxTest::grabToPngChecked(&w, QStringLiteral("WPrefs3-profils-%1%2").arg(onglet).arg(suffixe), sombre)
                    .isEmpty());
        }
        // The type group is disabled for the user, but setChecked() works on a disabled button,
        // which is how the MySQL fields are brought up without a MySQL profile.
        w.RBMySQL()->setChecked(true);
        w.TabPanel1()->setCurrentIndex(0);
        cvxTest::grabToPng(&w, QStringLiteral("WPrefs3-profils-mysql") + suffixe);
        // TBProfil is left out, since its page was already taken tab by tab above.
        for (QAction* a : {w.TBGeneral, w.TBReglageListe, w.TBScriptsInternet, w.TBJaquette, w.TBSite}) {
            a->trigger();
            EXPECT_FALSE(cvxTest::grabToPngChecked(&w, QStringLiteral("WPrefs3-") + a->objectName() + suffixe, sombre)
                             .isEmpty());
        }
        // Leaves by Cancel, so the switch to MySQL is not saved and the second pass starts from
        // the same settings as the first.
        QTest::keyClick(&w, Qt::Key_Escape);
    }
    QApplication::setPalette(clair);
}
