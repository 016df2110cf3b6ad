/*
 * Runs a modal five-page wizard that collects a site's publishing settings, stores them in a
 * profile and has cvxSiteGenerator write the site's files to a folder the user picks.
 * LancerAssistant() resets the state, fills the widgets from the profile and blocks in exec().
 * Meanwhile the widgets hold the settings, and Fields() gathers them into one cvxPublishFields.
 * Next on the last page runs GenererFichiers(), and a failure there leaves the wizard open.
 * Abandon, m_lancerPublication and siteWeb carry the outcome back to LancerAssistant(), which
 * starts the publishing run once the dialog has ended.
 */
#include "WAssistantPublication.h"

#include "CommunUI.h"
#include "MPref2.h"
#include "WPublier.h"
#include "WSiteWeb.h"
#include "cvxLBProcessing.h"
#include "cvxPictures.h"
#include "cvxTextField.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsPublication.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <algorithm>

namespace {

// An index in this list is also a row of the combo box. Row 3, which is 150, is the fallback in
// the constructor and in remplirDepuisProfil(), so inserting a smaller width changes the default
// in both.
const QList<qint64>& posterWidths()
{
    static const QList<qint64> widths = {75,  100, 125, 150, 175, 200, 225, 250, 300, 350,
                                         400, 450, 500, 550, 600, 650, 700, 750, 800};
    return widths;
}

} // namespace

WAssistantPublication::WAssistantPublication(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WAssistantPublication"));
    setWindowTitle(lsPublication::kAssistantPublication());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(600, 454);
    setModal(true);

    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    PagePanel1->setGeometry(0, 44, 600, 358);
    // The page numbers given to the helpers below are indexes into this list and match the stack's
    // own, 0 to 4. PBSuivant_Action() finds the last page through count(), so an added page takes
    // over the generation step.
    QList<QWidget*> pages;
    for (int i = 0; i < 5; ++i) {
        auto* page = new QWidget(PagePanel1);
        PagePanel1->addWidget(page);
        pages.append(page);
    }
    // Window coordinates, as the form gives them, on a page that starts at y 44.
    auto place = [&pages](QWidget* w, int page, int x, int y, int width, int height, const char* name) {
        // The controls are created without a parent, and this hands them to their page, which then
        // owns them. It comes before setGeometry() so that the position is relative to the page:
        // window y 140 becomes 140 - 44 = 96.
        w->setParent(pages.at(page));
        w->setGeometry(x, y - 44, width, height);
        w->setObjectName(QLatin1String(name));
    };
    // A heading of 20 points needs more than the form's 25 pixels: its descenders were cut. It
    // grows downwards, into the gap above the page's first control.
    auto stepTitle = [&](const QString& text, int page, const char* name) {
        auto* l = new QLabel(text);
        QFont f = l->font();
        f.setPointSize(20);
        l->setFont(f);
        // The font must be set before this, as sizeHint() measures with the label's current font.
        // A hint of 32 gives a height of 32, while one of 20 is raised to 25.
        place(l, page, 20, 64, 561, std::max(25, l->sizeHint().height()), name);
        return l;
    };
    auto fieldLabel = [&](const QString& text, int page, int x, int y, int w, const char* name) {
        auto* l = new QLabel(text);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(l, page, x, y, w, 20, name);
        return l;
    };
    auto help = [&](const QString& text, int page, int x, int y, int w, int h, const char* name,
                    const char* colour = "#8B8B8B") {
        auto* l = new QLabel(text);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
        place(l, page, x, y, w, h, name);
        return l;
    };
    auto field = [&](int page, int x, int y, int w, const char* name, bool masked = false) {
        auto* f = new cvxTextField;
        if (masked)
            f->setEchoMode(QLineEdit::Password);
        place(f, page, x, y, w, 22, name);
        return f;
    };

    STEtapeAdresseServeur = stepTitle(lsPublication::kAdresseDuServeur(), 0, "STEtapeAdresseServeur");
    EFPubURLSite = new QLineEdit(QStringLiteral("https://"));
    place(EFPubURLSite, 0, 203, 140, 378, 22, "EFPubURLSite");
    STPubURLSite =
        fieldLabel(cvxTexts::lookup("MPref2.kURLSiteDePublication", "Publishing URL"), 0, 21, 141, 170, "STPubURLSite");
    STAideAdresseServeur = help(lsPublication::kExemplesWS(), 0, 203, 167, 378, 40, "STAideAdresseServeur");
    EFPubCodeAcces = new QLineEdit;
    EFPubCodeAcces->setEchoMode(QLineEdit::Password);
    place(EFPubCodeAcces, 0, 203, 248, 378, 22, "EFPubCodeAcces");
    STPubCodeAcces =
        fieldLabel(cvxTexts::lookup("MPref2.kCodeDAcces", "Access identifier"), 0, 21, 249, 170, "STPubCodeAcces");
    STAideCodeIdentification =
        help(lsPublication::kAideCodeAcces(), 0, 21, 273, 560, 43, "STAideCodeIdentification", "#999999");

    STEtapeAffiches = stepTitle(lsPublication::kGestionDesAffiches(), 1, "STEtapeAffiches");
    EFPubRepertoireAffiches = field(1, 222, 103, 359, "EFPubRepertoireAffiches");
    STPubRepertoireAffiches = fieldLabel(cvxTexts::lookup("MPref2.kRepertoireDesAffiches", "Poster folder"), 1, 20, 104,
                                         189, "STPubRepertoireAffiches");
    STAideRepertoireAffiches =
        help(lsPublication::kAideRepertoireAffiches(), 1, 142, 127, 438, 43, "STAideRepertoireAffiches");
    PMPubTailleAffiches = new QComboBox;
    for (const qint64 width : posterWidths())
        PMPubTailleAffiches->addItem(QString::number(width));
    PMPubTailleAffiches->setCurrentIndex(3);
    place(PMPubTailleAffiches, 1, 222, 194, 68, 20, "PMPubTailleAffiches");
    STPixels = new QLabel(cvxTexts::lookup("MPref2.kPixels", "pixels"));
    place(STPixels, 1, 298, 194, 56, 20, "STPixels");
    STLargeurAffiches = fieldLabel(cvxTexts::lookup("MPref2.kLargeurMaximaleDesAffiches", "Maximum size of posters"), 1,
                                   21, 195, 189, "STLargeurAffiches");
    STAideTailleMaxAfiches =
        help(lsPublication::kAideTailleMaxAffiches(), 1, 20, 224, 562, 57, "STAideTailleMaxAfiches");
    CBCHMOD = new QCheckBox(cvxTexts::lookup("MPref2.kForcerCHMOD", "Set chmod (posters)"));
    place(CBCHMOD, 1, 57, 307, 232, 20, "CBCHMOD");
    STAideCHMOD = help(lsPublication::kAideCHMOD(), 1, 21, 339, 561, 22, "STAideCHMOD");

    STEtapeProtectionMDP = stepTitle(lsPublication::kProtectionParMDP(), 2, "STEtapeProtectionMDP");
    CBPubHTAccess = new QCheckBox(cvxTexts::lookup("MPref2.kProtectionHTACCESS",
                                                   "The remote folder is protected by username/password (.htaccess)"));
    place(CBPubHTAccess, 2, 25, 111, 555, 20, "CBPubHTAccess");
    EFPubHTLogin = field(2, 271, 165, 231, "EFPubHTLogin");
    STPubHTLogin = fieldLabel(cvxTexts::lookup("MPref2.kUtilisateur", "Username"), 2, 149, 166, 97, "STPubHTLogin");
    EFPubHTPassword = field(2, 273, 206, 229, "EFPubHTPassword", true);
    STPubHTPassword =
        fieldLabel(cvxTexts::lookup("MPref2.kMotDePasse", "Password"), 2, 149, 208, 100, "STPubHTPassword");
    STAideRepertoireAffiches1 = help(lsPublication::kAideHTACCESS(), 2, 142, 257, 360, 43, "STAideRepertoireAffiches1");
    // Agrees with the unticked box above, whose toggled() signal has not fired to do it. The casts
    // give the list one element type, as labels and text fields are different classes.
    for (QWidget* w : {static_cast<QWidget*>(EFPubHTLogin), static_cast<QWidget*>(STPubHTLogin),
                       static_cast<QWidget*>(EFPubHTPassword), static_cast<QWidget*>(STPubHTPassword)})
        w->setEnabled(false);

    STEtapeAccesBDD = stepTitle(lsPublication::kAccesALaBaseDeDonnees(), 3, "STEtapeAccesBDD");
    STPubDBType = fieldLabel(lsPublication::kTypeDeLaBaseDistante(), 3, 20, 101, 251, "STPubDBType");
    RBMySQL = new QRadioButton(QStringLiteral("MySQL"));
    place(RBMySQL, 3, 283, 101, 100, 20, "RBMySQL");
    RBSQLite = new QRadioButton(QStringLiteral("SQLite"));
    place(RBSQLite, 3, 395, 101, 100, 20, "RBSQLite");
    // Both radio buttons have page 3 as parent, so Qt makes them exclusive. MySQL as the starting
    // choice agrees with the host, user and password fields, which begin enabled.
    RBMySQL->setChecked(true);
    STAideTypeBase = help(lsPublication::kAideTypeBase(), 3, 20, 122, 493, 20, "STAideTypeBase");
    STPubDBDatabasename =
        fieldLabel(cvxTexts::lookup("MPref2.kNomDeLaBAse", "Database name"), 3, 127, 147, 145, "STPubDBDatabasename");
    EFPubDBDatabasename = field(3, 284, 148, 229, "EFPubDBDatabasename");
    STAideNomBase = help(lsPublication::kAideNomBase(), 3, 119, 172, 394, 20, "STAideNomBase");
    EFPubDBTableFilm = field(3, 316, 196, 197, "EFPubDBTableFilm");
    STPubDBTableFilm =
        fieldLabel(cvxTexts::lookup("MPref2.kNomTableFilms", "Movie table name"), 3, 88, 197, 184, "STPubDBTableFilm");
    // The prefix is a label of its own, ending at 284 + 32 = 316, where the table name field
    // starts. Fields() returns the name without it.
    STcvx = new QLabel(QStringLiteral("cvx_"));
    STcvx->setStyleSheet(QStringLiteral("color: #0F7FFE;"));
    place(STcvx, 3, 284, 197, 32, 20, "STcvx");
    STAideNomTable = help(lsPublication::kAideNomTable(), 3, 119, 219, 394, 20, "STAideNomTable");
    EFPubDBHost = field(3, 283, 251, 229, "EFPubDBHost");
    STPubDBHost = fieldLabel(cvxTexts::lookup("MPref2.kNomHote", "Host name"), 3, 126, 252, 145, "STPubDBHost");
    STAideNomHote = help(lsPublication::kAideNomHote(), 3, 118, 274, 394, 20, "STAideNomHote");
    EFPubDBUser = field(3, 283, 305, 229, "EFPubDBUser");
    STPubDBUser = fieldLabel(cvxTexts::lookup("MPref2.kUtilisateur", "Username"), 3, 171, 306, 100, "STPubDBUser");
    STAideUtilisateur = help(lsPublication::kAideUtilisateur(), 3, 118, 326, 394, 20, "STAideUtilisateur");
    EFPubDBPassword = field(3, 283, 352, 229, "EFPubDBPassword", true);
    STPubDBPassword =
        fieldLabel(cvxTexts::lookup("MPref2.kMotDePasse", "Password"), 3, 171, 353, 100, "STPubDBPassword");
    STAideMotDePasse = help(lsPublication::kAideMotDePasse(), 3, 118, 375, 394, 20, "STAideMotDePasse");

    STEtapeSiteCinovaxel = stepTitle(lsPublication::kSiteWebCinovaxel(), 4, "STEtapeSiteCinovaxel");
    STSiteMEssage1 = new QLabel(lsPublication::kCinovaxelProposeSite());
    STSiteMEssage1->setWordWrap(true);
    place(STSiteMEssage1, 4, 20, 112, 560, 20, "STSiteMEssage1");
    STSiteMessage2 = new QLabel(lsPublication::kCreationSiteOptionelle());
    STSiteMessage2->setWordWrap(true);
    place(STSiteMessage2, 4, 20, 144, 560, 20, "STSiteMessage2");
    CBInclureSiteWeb = new QCheckBox(lsPublication::kInclureLeSiteWebCinovaxel());
    place(CBInclureSiteWeb, 4, 56, 201, 231, 20, "CBInclureSiteWeb");
    STNomModele = new QLabel(QStringLiteral("Sans_titre"));
    STNomModele->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    STNomModele->setStyleSheet(QStringLiteral("color: #0F7FFE;"));
    place(STNomModele, 4, 323, 201, 226, 20, "STNomModele");
    PBConfigurerSite = new QPushButton(lsPublication::kConfigurerLeSite());
    place(PBConfigurerSite, 4, 192, 245, 216, 20, "PBConfigurerSite");
    PBConfigurerSite->setEnabled(false);

    PBSuivant = new QPushButton(lsCommuns::kSuivant(), this);
    PBSuivant->setObjectName(QStringLiteral("PBSuivant"));
    PBSuivant->setGeometry(440, 414, 140, 20);
    // Enter moves the wizard forward. Cancel and Previous have autoDefault switched off below, so
    // neither becomes the default button when it gets the focus.
    PBSuivant->setDefault(true);
    PBSuivant->setAutoDefault(true);
    cvxTopTitle1 = new cvxTopTitle(this);
    cvxTopTitle1->setObjectName(QStringLiteral("cvxTopTitle1"));
    cvxTopTitle1->setGeometry(0, 0, 600, 45);
    cvxTopTitle1->setCaption(lsPublication::kAssistantPublication());
    cvxTopTitle1->setTextColor(Qt::white);
    cvxTopTitle1->setFocusPolicy(Qt::NoFocus);
    PBAnnuler = new QPushButton(lsCommuns::kAnnuler(), this);
    PBAnnuler->setObjectName(QStringLiteral("PBAnnuler"));
    PBAnnuler->setGeometry(21, 414, 90, 20);
    PBAnnuler->setAutoDefault(false);
    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("Separator1"));
    separator->setFrameShape(QFrame::HLine);
    separator->setGeometry(0, 403, 600, 1);
    PBPrecedent = new QPushButton(lsCommuns::kPrecedent(), this);
    PBPrecedent->setObjectName(QStringLiteral("PBPrecedent"));
    PBPrecedent->setGeometry(288, 414, 140, 20);
    PBPrecedent->setEnabled(false);
    PBPrecedent->setAutoDefault(false);

    // Connected once the starting states are set, so no setChecked() call above can run a slot
    // while some of the widgets it uses are still null.
    connect(CBPubHTAccess, &QCheckBox::toggled, this, &WAssistantPublication::CBPubHTAccess_Action);
    connect(CBInclureSiteWeb, &QCheckBox::toggled, this, &WAssistantPublication::CBInclureSiteWeb_Action);
    connect(PBConfigurerSite, &QPushButton::clicked, this, &WAssistantPublication::PBConfigurerSite_Action);
    // A switch emits toggled() from both radio buttons, the one going off and the one going on.
    // Without the test the result would depend on which signal came last.
    connect(RBSQLite, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBSQLite_Action();
    });
    connect(RBMySQL, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBMySQL_Action();
    });
    connect(PBSuivant, &QPushButton::clicked, this, &WAssistantPublication::PBSuivant_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WAssistantPublication::PBAnnuler_Action);
    connect(PBPrecedent, &QPushButton::clicked, this, &WAssistantPublication::PBPrecedent_Action);
}

WAssistantPublication::~WAssistantPublication() = default;

// Unticking empties the login and password as well as greying them out, and ticking again does not
// bring them back. Code that sets the box and the texts must set the texts last.
void WAssistantPublication::CBPubHTAccess_Action()
{
    const bool on = CBPubHTAccess->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(EFPubHTLogin), static_cast<QWidget*>(STPubHTLogin),
                       static_cast<QWidget*>(EFPubHTPassword), static_cast<QWidget*>(STPubHTPassword)})
        w->setEnabled(on);
    if (!on) {
        EFPubHTLogin->clear();
        EFPubHTPassword->clear();
    }
}

void WAssistantPublication::CBInclureSiteWeb_Action()
{
    PBConfigurerSite->setEnabled(CBInclureSiteWeb->isChecked());
}

// The editor's result replaces the whole of siteWeb, which the generation uses later. NomModele
// must follow it, because the label is drawn from NomModele while LancerAssistant() returns
// siteWeb.NomModele.
void WAssistantPublication::PBConfigurerSite_Action()
{
    // From the preferences the editor leaves out "Manage templates": they are open beneath.
    siteWeb = WSiteWeb::Instance(this)->EditerSite(NomModele, !depuisPublication, false);
    NomModele = siteWeb.NomModele;
    afficherNomModele();
}

// Host, user and password are greyed out but not cleared, so going back to MySQL shows what was
// typed, and Fields() still reads them. RBMySQL_Action() must list the same widgets to undo this.
void WAssistantPublication::RBSQLite_Action()
{
    for (QWidget* w : {static_cast<QWidget*>(STPubDBHost), static_cast<QWidget*>(EFPubDBHost),
                       static_cast<QWidget*>(STPubDBUser), static_cast<QWidget*>(EFPubDBUser),
                       static_cast<QWidget*>(STPubDBPassword), static_cast<QWidget*>(EFPubDBPassword)})
        w->setEnabled(false);
}

void WAssistantPublication::RBMySQL_Action()
{
    for (QWidget* w : {static_cast<QWidget*>(STPubDBHost), static_cast<QWidget*>(EFPubDBHost),
                       static_cast<QWidget*>(STPubDBUser), static_cast<QWidget*>(EFPubDBUser),
                       static_cast<QWidget*>(STPubDBPassword), static_cast<QWidget*>(EFPubDBPassword)})
        w->setEnabled(true);
}

// One button serves for the steps and for the end. With five pages last is 4: a click on pages 0
// to 3 moves on, a click on page 4 generates the files.
void WAssistantPublication::PBSuivant_Action()
{
    const int last = PagePanel1->count() - 1;
    if (PagePanel1->currentIndex() == last) {
        // Returns before any closing flag is set, so after a failure the user stays on the last
        // page with the fields intact and can try again.
        if (!GenererFichiers())
            return;
        // The question is asked just when the wizard was opened for publishing. Answering Cancel
        // still ends the wizard as completed, with the files written but no publishing run.
        m_lancerPublication = depuisPublication && ConfirmationPublication();
        Abandon = false;
        m_closing = true;
        accept();
        return;
    }
    PagePanel1->setCurrentIndex(PagePanel1->currentIndex() + 1);
    if (PagePanel1->currentIndex() == last)
        PBSuivant->setText(lsPublication::kGenererLesFichiers());
    if (PagePanel1->currentIndex() > 0)
        PBPrecedent->setEnabled(true);
}

// The label is restored without testing the page, because a step back leaves the last page, where
// it was changed. Reaching page 0 disables this button.
void WAssistantPublication::PBPrecedent_Action()
{
    PBSuivant->setText(lsCommuns::kSuivant());
    if (PagePanel1->currentIndex() > 0) {
        PagePanel1->setCurrentIndex(PagePanel1->currentIndex() - 1);
        if (PagePanel1->currentIndex() == 0)
            PBPrecedent->setEnabled(false);
    }
}

void WAssistantPublication::PBAnnuler_Action()
{
    Abandon = true;
    m_closing = true;
    // The base class must be named: this class's reject() calls PBAnnuler_Action(), so an
    // unqualified call would recurse without end.
    QDialog::reject();
}

void WAssistantPublication::reject()
{
    // Escape acts as the cancel button.
    PBAnnuler_Action();
}

void WAssistantPublication::closeEvent(QCloseEvent* event)
{
    // No close box: only Cancel and a generation end the wizard. The window says so to the window
    // manager, but one may offer a close box all the same (openbox keeps it on every window with a
    // title bar): asked to close that way, the wizard does what Escape does, while Cancel can.
    if (!m_closing) {
        // Refused even when the cancel below goes ahead, because PBAnnuler_Action() sets m_closing
        // and ends the dialog itself through QDialog::reject().
        event->ignore();
        if (PBAnnuler->isEnabled() && PBAnnuler->isVisible())
            PBAnnuler_Action();
        return;
    }
    QDialog::closeEvent(event);
}

void WAssistantPublication::afficherNomModele()
{
    STNomModele->setText(u'(' + lsPublication::kModeleEnCours().replace(QStringLiteral("%1"), NomModele) + u')');
}

// Loads the profile into the widgets, in an order that matters because some slots change other
// fields. The slots are also called directly: setChecked() emits toggled() on a change, so a box
// already in the wanted state would leave its dependent fields as they were.
void WAssistantPublication::remplirDepuisProfil()
{
    const cvxPublishFields f = cvxPublishFields::FromProfile(NomProfil);
    EFPubURLSite->setText(f.urlSite);
    EFPubRepertoireAffiches->setText(f.repertoireAffiches);
    EFPubCodeAcces->setText(f.codeAcces);
    CBPubHTAccess->setChecked(f.htaccess);
    CBPubHTAccess_Action();
    // These follow CBPubHTAccess_Action(), which clears both texts when the box is unticked.
    EFPubHTLogin->setText(f.htIdentifiant);
    EFPubHTPassword->setText(f.htMotDePasse);
    EFPubDBHost->setText(f.dbHost);
    EFPubDBDatabasename->setText(f.dbDatabase);
    (f.mysql ? RBMySQL : RBSQLite)->setChecked(true);
    if (f.mysql)
        RBMySQL_Action();
    else
        RBSQLite_Action();
    EFPubDBUser->setText(f.dbUser);
    EFPubDBPassword->setText(f.dbPassword);
    EFPubDBTableFilm->setText(f.dbTableFilms);
    CBCHMOD->setChecked(f.forceChmod);
    // A stored width of 200 is found at row 5. One missing from the list, say 160, gives -1 and
    // falls back to row 3, so Fields() reports 150 and a generation stores that in the profile.
    const qsizetype row = posterWidths().indexOf(f.tailleAffiches);
    PMPubTailleAffiches->setCurrentIndex(row >= 0 ? int(row) : 3);
    // An empty address ticks the web site box in advance. The test reads the widget, so the
    // address must already have been set above.
    CBInclureSiteWeb->setChecked(EFPubURLSite->text().isEmpty());
    CBInclureSiteWeb_Action();
}

// The result is true for a cancelled run, so callers must not read it as success. The state is
// reset first because the object can run again: a leftover m_closing would let a close request
// through without recording a cancellation.
bool WAssistantPublication::LancerAssistant(bool fromPublish, QString& templateName, const QString& profil,
                                            WPublier* publier)
{
    Abandon = false;
    depuisPublication = fromPublish;
    NomModele = templateName;
    NomProfil = profil;
    m_publier = publier;
    m_lancerPublication = false;
    m_closing = false;
    siteWeb = SiteWebClass();
    siteWeb.NomModele = NomModele;
    afficherNomModele();
    remplirDepuisProfil();
    PagePanel1->setCurrentIndex(0);
    PBPrecedent->setEnabled(false);
    PBSuivant->setText(lsCommuns::kSuivant());
    exec();
    // Handed back after a cancellation too, so a template picked in the editor is reported even if
    // the user then gives up.
    templateName = siteWeb.NomModele;
    // Publishing starts here, not in PBSuivant_Action(), so the wizard's modal loop has ended
    // before the publish window goes to work. m_publier is null unless the caller gives one.
    if (!Abandon && depuisPublication && m_lancerPublication && m_publier)
        m_publier->lancePublication();
    return Abandon;
}

// Reads the widgets as they are, disabled ones included, and checks nothing. A new setting has to
// be added both here and in remplirDepuisProfil() to be kept from one run to the next.
cvxPublishFields WAssistantPublication::Fields() const
{
    cvxPublishFields f;
    f.urlSite = EFPubURLSite->text();
    f.codeAcces = EFPubCodeAcces->text();
    f.repertoireAffiches = EFPubRepertoireAffiches->text();
    f.tailleAffiches = PMPubTailleAffiches->currentText().toLongLong();
    f.forceChmod = CBCHMOD->isChecked();
    f.htaccess = CBPubHTAccess->isChecked();
    f.htIdentifiant = EFPubHTLogin->text();
    f.htMotDePasse = EFPubHTPassword->text();
    f.mysql = RBMySQL->isChecked();
    f.dbDatabase = EFPubDBDatabasename->text();
    f.dbTableFilms = EFPubDBTableFilm->text();
    f.dbHost = EFPubDBHost->text();
    f.dbUser = EFPubDBUser->text();
    f.dbPassword = EFPubDBPassword->text();
    f.inclureSiteWeb = CBInclureSiteWeb->isChecked();
    return f;
}

int WAssistantPublication::ConfirmationEcrasement(const QString& name)
{
    QMessageBox box(
        QMessageBox::Warning, QString(),
        cvxTexts::lookup("lsPrincipal.kFichierExisteDeja", "The file '%1' already exists. Do you want to replace it?")
            .replace(QStringLiteral("%1"), name),
        QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("ConfirmationEcrasement"));
    // The file name is part of the text, and plain text keeps characters such as < or & in it from
    // being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::WindowModal);
    QPushButton* replace = box.addButton(lsCommuns::kRemplacer(), QMessageBox::AcceptRole);
    QPushButton* all =
        box.addButton(cvxTexts::lookup("lsPrincipal.kToutRemplacer", "Replace all"), QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton(lsCommuns::kAnnuler(), QMessageBox::RejectRole);
    box.setDefaultButton(replace);
    // Escape counts as Cancel. Whatever is neither of the two replace buttons is answered with
    // Keep, so dismissing the box does not agree to a replacement.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == replace)
        return cvxSiteGenerator::Replace;
    if (box.clickedButton() == all)
        return cvxSiteGenerator::ReplaceAll;
    return cvxSiteGenerator::Keep;
}

// Uses fichierBase as GenererFichiers() left it, so it belongs after a generation. When that is
// empty, the paragraph on the database's location is left out.
bool WAssistantPublication::ConfirmationPublication()
{
    QString texte = lsPublication::kFichierARecopierSuite();
    if (!fichierBase.isEmpty())
        texte +=
            QStringLiteral("\n\n") + lsPublication::kEmplacementBaseSite().replace(QStringLiteral("%1"), fichierBase);
    QMessageBox box(QMessageBox::Warning, QString(), texte, QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("ConfirmationPublication"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(lsPublication::kCliquerSurOKPourPublier().replace(QStringLiteral("%1"), lsCommuns::kOK()));
    box.setWindowModality(Qt::WindowModal);
    QPushButton* ok = box.addButton(lsCommuns::kOK(), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(lsCommuns::kAnnuler(), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == ok;
}

// A temporary generator gets the fields and nothing else, so the text reflects what is typed now,
// stored or not. CreerParamsInc() does the same with siteWeb, and its optional result must be
// tested.
QString WAssistantPublication::CreerConfigIncPHP()
{
    cvxSiteGenerator g;
    g.fields = Fields();
    return g.CreerConfigIncPHP();
}

std::optional<QString> WAssistantPublication::CreerParamsInc()
{
    cvxSiteGenerator g;
    g.siteWeb = siteWeb;
    return g.CreerParamsInc();
}

bool WAssistantPublication::GenererFichiers()
{
    const cvxPublishFields fields = Fields();
    // Stored before the folder is asked for, so a user who gives up on the folder dialog still has
    // the settings in the profile.
    fields.StoreInProfile(NomProfil);
    cvxError settingsError;
    // A failed write is reported but does not stop the generation, which works from the local copy
    // in fields.
    if (!MPref2::PreferencesWrite(&settingsError))
        Commun::AlertBox(lsCommuns::kImpossibleDEnregistrer().replace(QStringLiteral("%1"), settingsError.message),
                         this);

    QFileDialog dialog(this, lsPublication::kAssistantPublication());
    dialog.setObjectName(QStringLiteral("DossierSite"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, lsPublication::kGenererLesFichiers());
    dialog.setWindowModality(Qt::WindowModal);
    // Without a folder the result is false and the wizard stays on its last page. Testing for an
    // empty list also protects constFirst(), which requires an element.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        Commun::AlertBox(lsPublication::kVousDevezSelectionnerUnDossier(), this);
        return false;
    }
    dossierSite = dialog.selectedFiles().constFirst();

    cvxSiteGenerator g;
    g.dossierSite = dossierSite;
    // The generator counts as working for the publish window just when there is one to receive its
    // lines. Below, the same flag suppresses the alert box on failure.
    g.depuisPublication = depuisPublication && m_publier;
    g.fields = fields;
    g.siteWeb = siteWeb;
    g.themesFolder = MPref2::PreferencesGetThemeFolder();
    g.ConfirmationEcrasement = [this](const QString& name) {
        return ConfirmationEcrasement(name);
    };
    g.picture = [](const QString& name) {
        return cvxPictures::picture(name).toImage();
    };
    // The lines go to the publish window's list. When the wizard was opened without that window,
    // m_publier is null and they are dropped.
    g.log = [this](qint64 kind, const QString& text) {
        if (m_publier)
            m_publier->LBProcess->AddLine(kind, text);
    };
    const bool ok = g.GenererFichiers();
    // Copied back whatever the outcome, since LancerAssistant() returns the template name held in
    // siteWeb. The database location is refreshed in the same way.
    siteWeb = g.siteWeb;
    fichierBase = g.FichierBaseSQLite();
    if (!ok && !g.depuisPublication)
        Commun::AlertBox(g.lastError.text(), this);
    return ok;
}

// Opens with a sentence that ConfirmationPublication() does not show, and parts its paragraphs
// with two carriage returns (character 13) where that box uses line feeds. Code that splits the
// text must expect this. It too depends on the last generation's fichierBase.
QString WAssistantPublication::TexteFin() const
{
    QString texte =
        lsPublication::kFichierARecopier() + QChar(13) + QChar(13) + lsPublication::kFichierARecopierSuite();
    if (!fichierBase.isEmpty())
        texte +=
            QChar(13) + QChar(13) + lsPublication::kEmplacementBaseSite().replace(QStringLiteral("%1"), fichierBase);
    return texte;
}
