/*
 * Builds the preferences dialog, switches its pages, and loads and stores the settings they edit.
 * The constructor only creates controls; the first setVisible(true) makes the toolbar buttons,
 * opens the pages and then runs Event_Open, which reads the stores and fills the controls. The
 * page given at construction decides which buttons are enabled, and PBOK_Action later reads those
 * enabled states to choose what to save. Saving copies control values into the MPref2 and
 * MPrefsListe stores first and writes their files afterwards. OK, Cancel and Escape all end in
 * fermer.
 */
#include "WPrefs3.h"

#include "CommunGlobals.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "MPref2Texts.h"
#include "MPrefsListe.h"
#include "WPrefs3Forme.h"
#include "WPrefs3PageGenerale.h"
#include "WPrefs3PageModeles.h"
#include "WPrefs3PageProfils.h"
#include "WPrefs3PageScripts.h"
#include "cvxAppServices.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxPictures.h"
#include "cvxPrefsListePage.h"
#include "cvxPrefsRules.h"
#include "lsCommuns.h"
#include "lsMenus.h"

#include <QAction>
#include <QApplication>
#include <QPointer>

namespace {

constexpr int kLargeur = 830;
// Height of the content area without the toolbar. The tallest window is therefore 58 + 535 = 593
// pixels high.
constexpr int kHauteurDessin = 535;
constexpr int kHauteurBarre = 58;

using L = cvxAnchors::Lock;

// Height of the content area for a page, or -1 for a number that is no page; Constructor then uses
// the full design height.
int hauteurDePage(qint64 page)
{
    switch (page) {
    case WPrefs3::PageProfils:
    case WPrefs3::PageReglagesListe:
    case WPrefs3::PageScripts:
        return 535;
    case WPrefs3::PageGenerale:
        return 320;
    case WPrefs3::PageJaquettes:
    case WPrefs3::PageSites:
        return 390;
    default:
        return -1;
    }
}

// Holds the shared window without owning it. QPointer turns null when the window is destroyed, by
// Afficher or along with its parent, so instance() never hands out a dead pointer.
QPointer<WPrefs3>& partagee()
{
    static QPointer<WPrefs3> fenetre;
    return fenetre;
}

QVariant global(const char* cle)
{
    return MPref2::PreferencesGetGlobalValue(QLatin1String(cle));
}

} // namespace

WPrefs3::WPrefs3(qint64 page, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WPrefs3"));
    setWindowTitle(lsMenus::kMenuPreferences());
    // A movable modal dialog without close, minimize or maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    m_contenu = new QWidget(this);
    m_contenu->setGeometry(0, kHauteurBarre, kLargeur, kHauteurDessin);
    // All controls are laid out against the full 830 x 535 design, whichever page opens. The area
    // is shrunk only by Constructor, after the controls exist, so that the anchored ones can
    // follow.
    cvxAnchors::setDesignSize(m_contenu, QSize(kLargeur, kHauteurDessin));

    WPrefs3Forme f;
    // The content area is the origin of the form's coordinates, and must be registered before any
    // control is created in it.
    f.origine(m_contenu, QPoint(0, 0));
    auto* separateur =
        f.creer<QFrame>(m_contenu, "SeparateurMenu", 0, 0, kLargeur, 2, L::LockLeft | L::LockTop | L::LockRight);
    separateur->setFrameShape(QFrame::HLine);
    separateur->setFrameShadow(QFrame::Sunken);
    // Stays hidden until Event_Open shows it.
    separateur->hide();
    auto* barre = new TBPrefs(this);
    barre->setObjectName(QStringLiteral("TBPrefs1"));
    barre->setGeometry(0, 0, kLargeur, kHauteurBarre);
    barre->setMovable(false);
    barre->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    barre->setIconSize(QSize(32, 32));
    // The panel starts at 1 and is 479 high, so it ends at 480, exactly where the footer line
    // begins.
    auto* pages =
        f.creer<QStackedWidget>(m_contenu, "PPPrefs", 0, 1, kLargeur, 479, L::LockLeft | L::LockTop | L::LockRight);

    m_profils = new WPrefs3PageProfils(f, pages);
    m_generale = new WPrefs3PageGenerale(f, pages);
    m_reglages = new cvxPrefsListePage(cvxDBRecord::GetDBLabel, pages);
    m_scripts = new WPrefs3PageScripts(f, pages);
    m_jaquettes = new WPrefs3PageModeles(WPrefs3PageModeles::Sorte::Jaquettes, f, pages);
    m_sites = new WPrefs3PageModeles(WPrefs3PageModeles::Sorte::Sites, f, pages);
    // The order of this list must match the Page enum, because enum values are used directly as
    // stack indexes: m_scripts is added fourth and gets index 3, which is PageScripts. A page
    // inserted in the middle would shift all those after it.
    for (QWidget* page_ :
         {static_cast<QWidget*>(m_profils), static_cast<QWidget*>(m_generale), static_cast<QWidget*>(m_reglages),
          static_cast<QWidget*>(m_scripts), static_cast<QWidget*>(m_jaquettes), static_cast<QWidget*>(m_sites)})
        pages->addWidget(page_);
    pages->setCurrentIndex(0);

    // The footer, shared by every page, keeps its distance to the bottom edge.
    auto* ligne =
        f.creer<QFrame>(m_contenu, "Separator1", 0, 480, kLargeur, 1, L::LockLeft | L::LockRight | L::LockBottom);
    ligne->setFrameShape(QFrame::HLine);
    ligne->setFrameShadow(QFrame::Sunken);
    auto* ok = f.creer<QPushButton>(m_contenu, "PBOK", 730, 495, 80, 20, L::LockRight | L::LockBottom);
    ok->setText(lsCommuns::kOK());
    ok->setDefault(true);
    auto* annuler = f.creer<QPushButton>(m_contenu, "PBAnnuler", 638, 495, 80, 20, L::LockRight | L::LockBottom);
    annuler->setText(lsCommuns::kAnnuler());
    annuler->hide();
    auto* progres = f.creer<QProgressBar>(m_contenu, "ProgressBar1", 25, 498, 178, 20, L::LockLeft | L::LockBottom);
    progres->setRange(0, 100);
    progres->setValue(0);
    progres->hide();
    auto* etat = f.creer<QLabel>(m_contenu, "STEtat", 215, 496, 409, 20, L::LockLeft | L::LockBottom);
    QFont gras = etat->font();
    gras.setBold(true);
    gras.setPixelSize(11);
    etat->setFont(gras);
    QWidget::setTabOrder(pages, ok);

    connect(barre, &QToolBar::actionTriggered, this, &WPrefs3::TBPrefs1_Action);
    connect(ok, &QPushButton::clicked, this, &WPrefs3::PBOK_Action);
    connect(annuler, &QPushButton::clicked, this, &WPrefs3::PBAnnuler_Action);

    // Comes last, since it looks up the page panel by name and resizes the content area with
    // everything in place.
    Constructor(page);
}

WPrefs3::~WPrefs3() = default;

void WPrefs3::Constructor(qint64 page)
{
    // QStackedWidget ignores an index it does not have, so an unknown page leaves the profiles
    // page showing, at the height of 535.
    PPPrefs()->setCurrentIndex(static_cast<int>(page));
    const int hauteur = hauteurDePage(page);
    setHauteur(hauteur > 0 ? hauteur : kHauteurDessin);
}

WPrefs3* WPrefs3::instance(QWidget* parent)
{
    // A reference to the static pointer, so the assignment below is what later calls find. The
    // parent counts only when a window is built; an existing one keeps its own.
    QPointer<WPrefs3>& fenetre = partagee();
    if (!fenetre)
        fenetre = new WPrefs3(PageProfils, parent);
    return fenetre;
}

void WPrefs3::Afficher(QWidget* parent, int page)
{
    if (page == PageProfils) {
        // exec() shows the window through setVisible, which is where the loading takes place.
        WPrefs3* fenetre = instance(parent);
        fenetre->exec();
        // Closed: the next opening builds a new window, which reads the settings again.
        delete fenetre;
        return;
    }
    // A window for a single page lives on the stack and never becomes the shared one, so
    // instance() does not return it.
    WPrefs3 fenetre(page, parent);
    fenetre.exec();
}

int WPrefs3::hauteurPage() const
{
    return m_contenu->height();
}

void WPrefs3::setHauteur(int hauteur)
{
    m_contenu->resize(kLargeur, hauteur);
    // The fixed size covers toolbar and content: the general page gives 58 + 320 = 378. Users
    // cannot resize the window; only a page change does.
    setFixedSize(kLargeur, kHauteurBarre + hauteur);
}

QString WPrefs3::dernierProfil() const
{
    return m_profils->profilAffiche();
}

QString WPrefs3::dernierReglageColonne() const
{
    return m_reglages->dernierReglageColonne();
}

const QStringList& WPrefs3::ListeThemes() const
{
    // Returns the page's own list by reference, so it must not be kept beyond the life of the
    // window.
    return m_profils->ListeThemes;
}

void WPrefs3::ActiverProfil(const QString& nom, bool enregistrer)
{
    m_profils->ActiverProfil(nom, enregistrer);
}

void WPrefs3::InitMenuThemes()
{
    m_profils->InitMenuThemes();
}

// Opening ----------------------------------------------------------------------------------------

void WPrefs3::setVisible(bool visible)
{
    // The controls' opening and the loading run once, while the window is still hidden.
    if (visible && !m_ouvert) {
        // Set before the work starts, so a nested show cannot run the opening twice. The toolbar
        // comes first because Event_Open uses its actions, and the pages' Ouvrir calls come before
        // Event_Open because it loads values into controls they prepare, such as the language
        // list.
        m_ouvert = true;
        TBPrefs1_Open();
        m_generale->Ouvrir();
        m_profils->Ouvrir();
        m_scripts->Ouvrir();
        m_jaquettes->Ouvrir();
        m_sites->Ouvrir();
        Event_Open();
    }
    QDialog::setVisible(visible);
}

void WPrefs3::TBPrefs1_Open()
{
    const int page = PPPrefs()->currentIndex();
    struct Bouton
    {
        // Address of the member that receives the action, so one table can create all six buttons
        // and fill TBProfil and the others.
        QAction** propriete;
        const char* nom;
        QString legende;
        QPixmap image;
        int page;
    };
    const Bouton boutons[] = {
        {&TBProfil, "TBProfils", MPref2::kTBProfils(), cvxPictures::TB_Profil(), PageProfils},
        {&TBGeneral, "TBGeneral", MPref2::kGenerales(), cvxPictures::TB_PrefsGenerales(), PageGenerale},
        {&TBScriptsInternet, "TBScriptsInternet", MPref2::kScriptsInternet(), cvxPictures::TB_Scripts(), PageScripts},
        {&TBJaquette, "TBJaquette", MPref2::kModelesJaquettes(), cvxPictures::TB_Jaquette(), PageJaquettes},
        {&TBSite, "TBSite", MPref2::kModelesSites(), cvxPictures::TB_Site(), PageSites},
        {&TBReglageListe, "TBReglageListe", MPref2::kModeListe(), cvxPictures::TB_Colonnes(), PageReglagesListe},
    };
    for (const Bouton& b : boutons) {
        auto* action = new QAction(QIcon(b.image), b.legende, this);
        action->setObjectName(QLatin1String(b.nom));
        action->setCheckable(true);
        action->setChecked(page == b.page);
        // Opened on the profiles page, all buttons stay enabled. Opened on page 3, only the
        // scripts button does, which locks the window to that page and later tells PBOK_Action
        // what to save.
        if (page != PageProfils && page != b.page)
            action->setEnabled(false);
        *b.propriete = action;
    }
    if (page != PageProfils)
        PBAnnuler()->hide();
    SelectionneFocus();
    // The actions enter the toolbar in table order, which differs from the page numbers: list
    // settings is page 2 but its button is last.
    for (const Bouton& b : boutons)
        TBPrefs1()->addAction(*b.propriete);
}

void WPrefs3::TBPrefs1_Action(QAction* bouton)
{
    // A message left by the previous page would make no sense on the next one.
    STEtat()->clear();
    const QString nom = bouton ? bouton->objectName() : QString();
    struct Cible
    {
        const char* nom;
        int page;
        int hauteur;
    };
    // Buttons are matched by object name, so these names must equal those given in TBPrefs1_Open.
    // The heights repeat those of hauteurDePage; a change to one belongs in the other too.
    static const Cible cibles[] = {{"TBProfils", PageProfils, 535},
                                   {"TBGeneral", PageGenerale, 320},
                                   {"TBScriptsInternet", PageScripts, 535},
                                   {"TBJaquette", PageJaquettes, 390},
                                   {"TBSite", PageSites, 390},
                                   {"TBReglageListe", PageReglagesListe, 535}};
    for (const Cible& c : cibles) {
        if (nom != QLatin1String(c.nom))
            continue;
        // A checkable action toggles itself when pressed. Setting all six again leaves exactly one
        // checked, and keeps the current page's button down when it is pressed a second time.
        for (QAction* a : {TBProfil, TBGeneral, TBScriptsInternet, TBJaquette, TBSite, TBReglageListe})
            a->setChecked(a == bouton);
        setHauteur(c.hauteur);
        PPPrefs()->setCurrentIndex(c.page);
        break;
    }
    SelectionneFocus();
}

void WPrefs3::SelectionneFocus()
{
    // Gives the focus to the main list of the page. The profiles and general pages have no case
    // here, and the focus stays where it is.
    switch (PPPrefs()->currentIndex()) {
    case PageScripts:
        LBScripts()->setFocus(Qt::OtherFocusReason);
        break;
    case PageJaquettes:
        LBTemplate()->setFocus(Qt::OtherFocusReason);
        break;
    case PageSites:
        LBSiteTemplate()->setFocus(Qt::OtherFocusReason);
        break;
    case PageReglagesListe:
        LBListeChamps()->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
}

void WPrefs3::copierApparenceListe()
{
    // The preferences may be open without the main window.
    const std::optional<cvxAppServices::FilmListLook> apparence = Services().ListLook();
    if (!apparence)
        return;
    const QFont& police = apparence->font;
    QStringList largeurs;
    for (const int largeur : apparence->columnWidths)
        largeurs << QString::number(largeur);
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kPolice, police.family());
    // pointSizeF() is -1 for a font whose size was set in pixels. A 12-pixel font is then stored
    // as 12.0 instead of -1.
    const double taille = police.pointSizeF() > 0 ? police.pointSizeF() : double(police.pixelSize());
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kTaille, taille);
    // Widths are kept as one text in column order: 120, 80 and 45 become "120,80,45".
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kLargeursColonnes, largeurs.join(QLatin1Char(',')));
}

void WPrefs3::Event_Open()
{
    SeparateurMenu()->show();
    // A missing or unreadable file leaves the store as it is; the window shows what it holds.
    cvxError lecture;
    (void)MPref2::PreferencesRead(&lecture);
    // Runs on every opening, including those limited to a single page. The pointer is null when
    // there is no database.
    if (Commun::currentDB)
        Commun::currentDB->CloseDatabase();
    m_profils->InitMenuThemes();
    m_profils->RemplirProfils();

    // Dates are shown in the format of the default profile. If that name no longer matches a
    // profile, the format comes from the profile on display, so this follows the filling of the
    // profile list.
    const QString defaut = MPref2::AsText(global(MPref2::kProfilDefaut));
    const QString format = MPref2::AsText(MPref2::PreferencesGetProfilValue(
        QStringLiteral("preferences_generales/format_dates"),
        MPref2::PreferencesProfilExists(defaut) ? defaut : m_profils->profilAffiche()));
    m_generale->Charger(format);
    m_scripts->Charger();

    // The main list's present font and widths go into the store before the list page opens, so
    // that page starts from what the user sees. A failed write is reported, but the opening goes
    // on with the values in memory.
    copierApparenceListe();
    cvxError ecriture;
    if (!MPrefsListe::PrefsListeWrite(&ecriture))
        MErreurs::AfficherErreur(ecriture);
    m_reglages->OuvrirPage();

    switch (PPPrefs()->currentIndex()) {
    case PageProfils:
        TBProfil->setChecked(true);
        break;
    case PageScripts:
        TBScriptsInternet->setChecked(true);
        break;
    case PageJaquettes:
        TBJaquette->setChecked(true);
        break;
    case PageSites:
        TBSite->setChecked(true);
        break;
    case PageReglagesListe:
        TBReglageListe->setChecked(true);
        break;
    default:
        break;
    }
}

// OK and Cancel ------------------------------------------------------------------------------------

QString WPrefs3::Controles() const
{
    // Only gathers the raw texts and choices; cvxPrefsRules decides. An empty result means that
    // nothing needs correcting. The password is not part of this check and is used only in
    // ControleConnexion.
    cvxPrefsRules::Saisie s;
    s.mysql = RBMySQL()->isChecked();
    s.hote = EFDBHote()->text();
    s.port = EFDBPort()->text();
    s.base = EFDBDatabaseName()->text();
    s.utilisateur = EFDBUserName()->text();
    s.sqlite = RBRealSQL()->isChecked();
    s.cheminBase = EFCheminBase()->Text();
    s.proxy = CBProxy()->isChecked();
    s.proxyURL = EFProxyURL()->text();
    s.proxyPort = EFProxyPort()->text();
    return cvxPrefsRules::Controles(s);
}

QString WPrefs3::ControleConnexion() const
{
    // The check blocks until it has an answer. Override cursors are stacked, so the restore must
    // follow on every path, before any return.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const cvxError dbError =
        cvxDatabase::CheckMySQLDatabase(EFDBHote()->text(), cvxPrefsRules::NombreEnTete(EFDBPort()->text()),
                                        EFDBUserName()->text(), EFDBPassword()->text(), EFDBDatabaseName()->text());
    QApplication::restoreOverrideCursor();
    if (dbError.code == 0)
        return {};
    // An error without a message gets a general text, because the caller takes an empty result as
    // success.
    return dbError.message.isEmpty() ? lsCommuns::kErreur() : dbError.message;
}

void WPrefs3::PBOK_Action()
{
    // The enabled states set by TBPrefs1_Open tell how the window was opened. The profiles button
    // must be tested first: in the full window the other buttons are enabled as well, and testing
    // one of them first would save only part of the settings.
    if (TBProfil && TBProfil->isEnabled())
        enregistrementComplet();
    else if (TBReglageListe && TBReglageListe->isEnabled())
        enregistrementListe();
    else if (TBScriptsInternet && TBScriptsInternet->isEnabled())
        enregistrementSources();
    else
        fermer(QDialog::Accepted);
}

void WPrefs3::enregistrementComplet()
{
    // An edit in progress ends here, with what its ending does, before anything is read.
    if (QWidget* focus = focusWidget())
        focus->clearFocus();

    // Nothing is stored while a value would leave the program without its database.
    QString erreurs = Controles();
    // The connection is tried only once the fields themselves pass, so no waiting is spent on an
    // incomplete form, and only for a MySQL profile.
    if (erreurs.isEmpty() && RBMySQL()->isChecked()) {
        const QString connexion = ControleConnexion();
        if (!connexion.isEmpty())
            erreurs = connexion + QChar(13);
    }
    if (!erreurs.isEmpty()) {
        QString lignes = erreurs;
        // The error lines are separated by character 13; the message needs line feeds. Trimming
        // then drops the break left after the last line.
        lignes.replace(QChar(13), QChar(10));
        MErreurs::AfficherErreur(0, lsCommuns::kVousDevezCorrigerCesErreurs(), lignes.trimmed());
        // Leaves the window open with all entries intact, and neither store has been touched yet.
        return;
    }

    m_profils->EnregistrerProfil();

    // The chosen profile becomes the default once it has opened, not before: written now, a
    // program ended while it is tried would start on it even when it fails.
    const QString choisi = m_profils->profilChoisi();
    cvxPrefsRules::ValeursGenerales v;
    v.profilDefaut = cvxPrefsRules::ProfilDefautAvantEssai(choisi);
    v.verifierVersion = CBVerifierVersion()->isChecked();
    v.verifierVersionScripts = CBVerifierVersionScripts()->isChecked();
    v.proxy = CBProxy()->isChecked();
    v.proxyURL = EFProxyURL()->text();
    v.proxyPort = EFProxyPort()->text();
    v.dvdfr = CBDVDfr()->isChecked();
    v.movieCovers = CBMovieCovers()->isChecked();
    v.tmdb = CBActiverTMDB()->isChecked();
    v.lignesTMDb = m_scripts->lignesTMDb();
    v.ouvrirMaximise = CBAfficherFenetreMaximisee()->isChecked();
    // Without a selected language, an empty text is stored. Charger leaves the box in that state
    // when the stored code is not in its list.
    v.langue = PMLangueApp()->currentIndex() >= 0 ? PMLangueApp()->currentData().toString() : QString();
    v.sauvegardeAuto = CBSauvegardeAuto()->isChecked();
    v.frequence = PMFrequenceSauvegarde()->currentText();
    cvxPrefsRules::EnregistrerValeursGenerales(v);

    // The last column setting shown may hold edits not yet in the store. With an empty name there
    // is no entry to save them under.
    if (!m_reglages->dernierReglageColonne().isEmpty())
        m_reglages->EnregistrerReglageColonne(m_reglages->dernierReglageColonne());

    cvxError erreur;
    if (!MPref2::PreferencesWrite(&erreur)) {
        // The old file stays; the window too, so nothing is applied from a file that was not written.
        MErreurs::AfficherErreur(erreur);
        return;
    }
    // Databases of removed profiles go only once the file no longer names them.
    m_profils->ViderCorbeille();
    // The main preferences are already on disk here, so a failure in the list file is reported
    // without stopping the rest.
    cvxError erreurListe;
    if (!MPrefsListe::PrefsListeWrite(&erreurListe))
        MErreurs::AfficherErreur(erreurListe);

    Services().ApplyPreferences(false, choisi);
    fermer(QDialog::Accepted);
}

void WPrefs3::enregistrementListe()
{
    // Hiding a dialog already ends its exec() loop, but control returns to Afficher only when this
    // method is done, so the window still exists during the save.
    hide();
    m_reglages->EnregistrerReglageColonne(m_reglages->dernierReglageColonne());
    cvxError erreur;
    if (!MPrefsListe::PrefsListeWrite(&erreur))
        MErreurs::AfficherErreur(erreur);
    // Sent even when the write failed, after the error has been shown: the new settings are in the
    // store either way.
    Services().ListSettingsSaved();
    fermer(QDialog::Accepted);
}

void WPrefs3::enregistrementSources()
{
    // Only the members about the Internet sources are filled; the others keep their initial
    // values. It therefore goes to EnregistrerSources, not to EnregistrerValeursGenerales, which
    // is meant for a complete set.
    cvxPrefsRules::ValeursGenerales v;
    v.dvdfr = CBDVDfr()->isChecked();
    v.movieCovers = CBMovieCovers()->isChecked();
    v.tmdb = CBActiverTMDB()->isChecked();
    v.lignesTMDb = m_scripts->lignesTMDb();
    cvxPrefsRules::EnregistrerSources(v);
    cvxError erreur;
    if (!MPref2::PreferencesWrite(&erreur)) {
        MErreurs::AfficherErreur(erreur);
        // Unlike the list variant, a failed write keeps the window open, so OK can be pressed
        // again.
        return;
    }
    fermer(QDialog::Accepted);
}

void WPrefs3::PBAnnuler_Action()
{
    // Drops what the pages changed in the store; files the pages changed at once stay changed.
    (void)MPref2::PreferencesRead();
    fermer(QDialog::Rejected);
}

void WPrefs3::fermer(int resultat)
{
    // done() hides the dialog, sets the result and ends exec(). It must not be replaced by
    // reject(), which is overridden to call PBAnnuler_Action and would come straight back here.
    done(resultat);
}

// Escape and a close by the window manager both come here.
void WPrefs3::reject()
{
    PBAnnuler_Action();
}
