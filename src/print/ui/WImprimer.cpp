/*
 * Lets the user choose what to print, in which form and in which order, then runs the printout in
 * the background while the window stays locked. The controls are built first and then filled from
 * the preferences and the current database. The Print button checks the choices, copies them into
 * a cvxPrintJob, settles the printer and hands the job to Lance(). From there a timer polls the
 * run through MontreProgression(), and FinImpression() takes everything down once the run has
 * ended. The printer, the engine, the run and the output file belong to the window, so it refuses
 * to close during a print, and its destructor waits for the run.
 */
#include "WImprimer.h"

#include "CommunConversions.h"
#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "CommunUI.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "cvxAnchors.h"
#include "cvxDatabase.h"
#include "cvxDownArrow.h"
#include "cvxPictures.h"
#include "cvxPrintChoices.h"
#include "cvxPrintEngine.h"
#include "cvxPrintFile.h"
#include "cvxPrintLayouts.h"
#include "cvxProcessRun.h"
#include "cvxSearchButton.h"
#include "cvxTextField.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsImpression.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

#include <climits>

namespace {

// Becomes null by itself when the window is deleted, so that instance() then builds a new one
// instead of returning a dangling pointer.
QPointer<WImprimer> gOpen;

QString profil(const char* key)
{
    return MPref2::AsText(MPref2::PreferencesGetProfilValue(QString::fromLatin1(key)));
}

bool profilBool(const char* key)
{
    return MPref2::AsBoolean(MPref2::PreferencesGetProfilValue(QString::fromLatin1(key)));
}

QString menuFormatImpression()
{
    return cvxTexts::lookup("lsMenus.kMenuFormatImpression", "Print setup...");
}

} // namespace

WImprimer* WImprimer::instance()
{
    if (!gOpen)
        gOpen = new WImprimer();
    return gOpen;
}

WImprimer::WImprimer(QWidget* parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // No close, minimise or maximise box: the window is left through Cancel or Print.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Imprimer"));
    // The controls are placed at fixed coordinates that assume this size: a group box at x 20 with
    // width 567 ends at 587, leaving the same margin of 20 on the right.
    setFixedSize(607, 634);
    CreateControls();
    // Comes second because it writes into the controls that CreateControls() makes, with their
    // signals already connected.
    OpenControls();
}

WImprimer::~WImprimer()
{
    // A running print is waited for: its engine and printer live in this window.
    if (mEngine) {
        // Set before the wait, so that the engine is asked to stop and the wait need not last for
        // the whole printout.
        mEngine->cancelRequested = true;
        mRun->Wait();
    }
}

void WImprimer::CreateControls()
{
    // Form positions are the window's; a control in a container is placed from its origin.
    PBImprimer = cvxAnchors::place(new QPushButton(lsCommuns::kImprimer(), this), "PBImprimer", {}, {501, 595, 80, 20});
    PBImprimer->setDefault(true);
    PBAnnuler = cvxAnchors::place(new QPushButton(lsCommuns::kAnnuler(), this), "PBAnnuler", {}, {409, 595, 80, 20});
    // Push buttons in a QDialog are auto-default and would take the Enter key once focused;
    // switching that off here and on the other buttons keeps Enter on Print.
    PBAnnuler->setAutoDefault(false);
    PBFormatImpression =
        cvxAnchors::place(new QPushButton(menuFormatImpression(), this), "PBFormatImpression", {}, {20, 595, 162, 20});
    PBFormatImpression->setAutoDefault(false);

    // Kind of printout.
    GBFormat = cvxAnchors::place(new QGroupBox(lsCommuns::kFormat(), this), "GBFormat", {}, {20, 338, 567, 135});
    // Origin of the group box in form coordinates. RBListe, at (45, 367) on the form, therefore
    // sits at (25, 29) inside GBFormat.
    const QPoint format(20, 338);
    RBListe = cvxAnchors::place(new QRadioButton(lsCommuns::kListe(), GBFormat), "RBListe", format, {45, 367, 81, 20});
    RBCatalogue = cvxAnchors::place(new QRadioButton(lsImpression::kCatalogue(), GBFormat), "RBCatalogue", format,
                                    {45, 399, 136, 20});
    RBPlanche = cvxAnchors::place(new QRadioButton(lsImpression::kPlancheContact(), GBFormat), "RBPlanche", format,
                                  {45, 431, 156, 20});
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(RBListe);
    kinds->addButton(RBCatalogue);
    kinds->addButton(RBPlanche);
    StaticText1 =
        cvxAnchors::place(new QLabel(lsCommuns::kOptions(), GBFormat), "StaticText1", format, {169, 367, 55, 20});
    QFont bold = StaticText1->font();
    bold.setBold(true);
    StaticText1->setFont(bold);
    PagePanel1 = cvxAnchors::place(new QStackedWidget(GBFormat), "PagePanel1", format, {228, 363, 353, 96});
    // The order of the pages is relied on by the three kind actions: 0 for the list, 1 for the
    // catalogue, 2 for the contact sheet.
    QWidget* pages[3];
    for (QWidget*& page : pages) {
        page = new QWidget(PagePanel1);
        PagePanel1->addWidget(page);
    }
    // Second level of nesting: controls on the pages are placed from the panel's corner, not from
    // the group box's. RBListeModele at (231, 367) lands at (3, 4) on its page.
    const QPoint panel(228, 363);
    RBListeModele = cvxAnchors::place(new QRadioButton(lsImpression::kModele(), pages[0]), "RBListeModele", panel,
                                      {231, 367, 100, 20});
    // The caption is a placeholder that PBTheme_Open() replaces, as PBColonnes_Open() does for the
    // button below.
    PBTheme =
        cvxAnchors::place(new QPushButton(QStringLiteral("Button"), pages[0]), "PBTheme", panel, {340, 367, 230, 20});
    PBTheme->setAutoDefault(false);
    DownArrowModele = cvxDownArrow::over(PBTheme, "DownArrowModele");
    RBListeReglage = cvxAnchors::place(new QRadioButton(lsImpression::kUtiliserLesColonnesDe(), pages[0]),
                                       "RBListeReglage", panel, {231, 399, 168, 20});
    PBColonnes = cvxAnchors::place(new QPushButton(QStringLiteral("Button"), pages[0]), "PBColonnes", panel,
                                   {411, 399, 159, 20});
    PBColonnes->setAutoDefault(false);
    // Matches RBListeModele being the initial choice. It is set by hand because the radio buttons
    // are checked before their signals are connected, so no action runs for the starting state.
    PBColonnes->setEnabled(false);
    DownArrowColonnes = cvxDownArrow::over(PBColonnes, "DownArrowColonnes");
    RBCatalogueReference = cvxAnchors::place(new QRadioButton(lsImpression::kCatalogue1(), pages[1]),
                                             "RBCatalogueReference", panel, {231, 367, 340, 20});
    RBCatalogueID = cvxAnchors::place(new QRadioButton(lsImpression::kCatalogue2(), pages[1]), "RBCatalogueID", panel,
                                      {231, 399, 340, 20});
    RBPlancheAvecTitre = cvxAnchors::place(new QRadioButton(lsImpression::kAvecLesTitres(), pages[2]),
                                           "RBPlancheAvecTitre", panel, {231, 367, 117, 20});
    RBPlancheSansTitre = cvxAnchors::place(new QRadioButton(lsImpression::kSansLesTitres(), pages[2]),
                                           "RBPlancheSansTitre", panel, {392, 367, 118, 20});
    CBInclureSansAffiche = cvxAnchors::place(new QCheckBox(lsImpression::kInclureLesFilmsSansAffiches(), pages[2]),
                                             "CBInclureSansAffiche", panel, {231, 401, 279, 20});
    // Each page holds its own pair of radio buttons. Qt makes radio buttons with the same parent
    // exclusive, so the pairs need no button group and do not disturb each other.
    RBListe->setChecked(true);
    RBListeModele->setChecked(true);
    RBCatalogueReference->setChecked(true);
    RBPlancheAvecTitre->setChecked(true);

    // Sort.
    GBTri = cvxAnchors::place(new QGroupBox(lsImpression::kTri(), this), "GBTri", {}, {20, 476, 567, 85});
    const QPoint tri(20, 476);
    StaticText2 =
        cvxAnchors::place(new QLabel(lsImpression::kTrierPar(), GBTri), "StaticText2", tri, {45, 500, 75, 20});
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PMTri1 = cvxAnchors::place(new QComboBox(GBTri), "PMTri1", tri, {132, 500, 136, 20});
    StaticText3 =
        cvxAnchors::place(new QLabel(lsImpression::kTrierEtPar(), GBTri), "StaticText3", tri, {280, 500, 54, 20});
    StaticText3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PMTri2 = cvxAnchors::place(new QComboBox(GBTri), "PMTri2", tri, {346, 500, 141, 20});
    PMSensTri1 = cvxAnchors::place(new QComboBox(GBTri), "PMSensTri1", tri, {167, 530, 101, 20});
    PMSensTri2 = cvxAnchors::place(new QComboBox(GBTri), "PMSensTri2", tri, {386, 530, 101, 20});

    // Selection.
    GBSelection =
        cvxAnchors::place(new QGroupBox(lsImpression::kSelection(), this), "GBSelection", {}, {20, 128, 567, 206});
    const QPoint sel(20, 128);
    RBSelectionDepuisLe =
        cvxAnchors::place(new QRadioButton(lsImpression::kLesFilmsDontLaDateEstPlusGrandeQue(), GBSelection),
                          "RBSelectionDepuisLe", sel, {45, 210, 383, 20});
    RBSelectionRecherche =
        cvxAnchors::place(new QRadioButton(lsImpression::kUtiliserLeResultatDeLaRecherche(), GBSelection),
                          "RBSelectionRecherche", sel, {45, 180, 233, 20});
    RBSelectionListe = cvxAnchors::place(new QRadioButton(lsImpression::kUtiliserLaSelectionDuModeListe(), GBSelection),
                                         "RBSelectionListe", sel, {45, 150, 433, 20});
    EFDepuisLe = cvxAnchors::place(new cvxTextField(GBSelection), "EFDepuisLe", sel, {440, 209, 127, 22});
    EFDepuisLe->setEnabled(false);
    RBSelectionEmprunteurs = cvxAnchors::place(new QRadioButton(lsImpression::kListeDesEmprunteurs(), GBSelection),
                                               "RBSelectionEmprunteurs", sel, {45, 240, 223, 20});
    RBSelectionFilmsEmpruntes =
        cvxAnchors::place(new QRadioButton(lsImpression::kListeDesFilmsEmpruntes(), GBSelection),
                          "RBSelectionFilmsEmpruntes", sel, {45, 270, 223, 20});
    RBSelectionPretsEnCours = cvxAnchors::place(new QRadioButton(lsCommuns::kPretsEnCours(), GBSelection),
                                                "RBSelectionPretsEnCours", sel, {45, 300, 223, 20});
    PMRecherche = cvxAnchors::place(new cvxSearchButton(QStringLiteral("PMRechercheMenu"), GBSelection), "PMRecherche",
                                    sel, {290, 179, 277, 22});
    DownArrowLibrairie = cvxDownArrow::over(PMRecherche, "DownArrowLibrairie");
    // Keeps exactly one of the six choices checked, which Selection() counts on, and gives them a
    // single signal to connect.
    mSelection = new QButtonGroup(this);
    for (QRadioButton* b : {RBSelectionListe, RBSelectionRecherche, RBSelectionDepuisLe, RBSelectionEmprunteurs,
                            RBSelectionFilmsEmpruntes, RBSelectionPretsEnCours})
        mSelection->addButton(b);
    RBSelectionRecherche->setChecked(true);

    cvxTopTitle1 = cvxAnchors::place(new cvxTopTitle(this), "cvxTopTitle1", {}, {0, 0, 607, 45});
    cvxTopTitle1->setCaption(lsCommuns::kImprimer());
    cvxTopTitle1->setTextColor(Qt::white);
    GBTitre =
        cvxAnchors::place(new QGroupBox(lsImpression::kTitreImpression(), this), "GBTitre", {}, {20, 58, 567, 68});
    EFTitre = cvxAnchors::place(new cvxTextField(GBTitre), "EFTitre", QPoint(20, 58), {31, 87, 539, 22});
    // Replaced by EFTitre_Open() before the window is shown.
    EFTitre->setText(QStringLiteral("Ma cinovaxèque"));

    // Tab order of the controls a user reaches most, top to bottom.
    setTabOrder(EFTitre, RBSelectionListe);

    connect(PBImprimer, &QPushButton::clicked, this, &WImprimer::PBImprimer_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WImprimer::PBAnnuler_Action);
    connect(PBFormatImpression, &QPushButton::clicked, this, &WImprimer::PBFormatImpression_Action);
    // toggled also fires on the button that loses the check, so the action runs only for the one
    // that gains it. The other radio connections filter in the same way.
    connect(RBListe, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBListe_Action();
    });
    connect(RBCatalogue, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBCatalogue_Action();
    });
    connect(RBPlanche, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBPlanche_Action();
    });
    connect(RBListeModele, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBListeModele_Action();
    });
    connect(RBListeReglage, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBListeReglage_Action();
    });
    connect(PBTheme, &QPushButton::clicked, this, &WImprimer::PBTheme_Action);
    connect(PBColonnes, &QPushButton::clicked, this, &WImprimer::PBColonnes_Action);
    // One change of choice toggles two buttons in the group; testing "on" makes
    // RBSelection_Action() run once, for the new choice.
    connect(mSelection, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on)
            RBSelection_Action();
    });
    connect(EFTitre, &QLineEdit::textChanged, this, &WImprimer::EFTitre_TextChange);
}

void WImprimer::OpenControls()
{
    PBTheme_Open();
    PBColonnes_Open();
    PMTri2_Open();
    PMTri1_Open();
    PMSensTri_Open(PMSensTri1);
    PMSensTri_Open(PMSensTri2);
    RBSelectionListe_Open();
    EFTitre_Open();
    PMRecherche->openSideSearches();
}

// Unlike the two entry points below, this one runs no event loop of its own to wait for the window
// to finish.
void WImprimer::Afficher(QWidget* parent)
{
    Commun::ShowAsSheet(this, parent);
}

void WImprimer::ImprimerSelection(QWidget* parent)
{
    // Must come before PMRecherche is disabled: the check triggers RBSelection_Action(), which
    // sets the enabled state of PMRecherche itself and would overwrite it. A later change of
    // choice by the user sets it again by the same path.
    RBSelectionListe->setChecked(true);
    PMRecherche->setEnabled(false);
    ShowAndWait(parent);
}

void WImprimer::ImprimerPretsEnCours(QWidget* parent)
{
    // Same order as in ImprimerSelection(), for the same reason.
    RBSelectionPretsEnCours->setChecked(true);
    PMRecherche->setEnabled(false);
    ShowAndWait(parent);
}

void WImprimer::ShowAndWait(QWidget* parent)
{
    // The window deletes itself as it closes: only the loop is left to touch afterwards.
    QEventLoop loop;
    // Two ways out, so that the wait ends whether the dialog reports its result or is simply
    // destroyed. The loop is the receiver of both connections, so they disappear with it on
    // return.
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    Commun::ShowAsSheet(this, parent);
    loop.exec(QEventLoop::DialogExec);
}

QString WImprimer::FormatDates() const
{
    return profil("preferences_generales/format_dates");
}

// Kind of printout ---------------------------------------------------------------------------------

void WImprimer::RBListe_Action()
{
    PagePanel1->setCurrentIndex(0);
}

void WImprimer::RBCatalogue_Action()
{
    PagePanel1->setCurrentIndex(1);
}

void WImprimer::RBPlanche_Action()
{
    PagePanel1->setCurrentIndex(2);
}

// List layouts and column templates -----------------------------------------------------------------

void WImprimer::RBListeModele_Action()
{
    PBTheme->setEnabled(true);
    PBColonnes->setEnabled(false);
}

void WImprimer::RBListeReglage_Action()
{
    PBTheme->setEnabled(false);
    PBColonnes->setEnabled(true);
}

namespace {

// The button starts 5 pixels after its radio button and keeps its right edge; its arrow follows
// that edge.
void followRadio(QPushButton* button, const QRadioButton* radio)
{
    const int right = button->geometry().right();
    const int left = radio->geometry().left() + radio->width() + 5;
    cvxAnchors::setGeometry(button, {left, button->y(), right - left + 1, button->height()});
}

} // namespace

void WImprimer::PBTheme_Open()
{
    followRadio(PBTheme, RBListeModele);
    // Needs at least one layout key. nomTheme holds the key, while the button shows the menu text
    // that belongs to it.
    nomTheme = cvxPrintLayouts::Keys().first();
    PBTheme->setText(cvxPrintLayouts::MenuText(nomTheme));
}

void WImprimer::PBTheme_Action()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PBThemeMenu"));
    for (const QString& key : cvxPrintLayouts::Keys()) {
        QAction* a = menu.addAction(cvxPrintLayouts::MenuText(key));
        a->setData(key);
        a->setCheckable(true);
        a->setChecked(key == nomTheme);
    }
    // Opens just below the button and blocks until the menu closes. Dismissing it returns null and
    // leaves the earlier choice as it was.
    const QAction* chosen = menu.exec(PBTheme->mapToGlobal(QPoint(0, PBTheme->height())));
    if (!chosen)
        return;
    PBTheme->setText(chosen->text());
    // The key is read from the action's data, not from its translated text. The action belongs to
    // the local menu, so it has to be read before this function returns.
    nomTheme = chosen->data().toString();
}

void WImprimer::PBColonnes_Open()
{
    followRadio(PBColonnes, RBListeReglage);
    // Starts on the default template; the name kept here is what Job() uses to look up the columns
    // and their widths.
    nomColonnes = MPrefsListe::PrefsListeGetDefautSettingName();
    PBColonnes->setText(nomColonnes);
}

void WImprimer::PBColonnes_Action()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PBColonnesMenu"));
    // A disabled entry serves as a heading: it shows in the menu but cannot be chosen.
    menu.addAction(lsCommuns::kSelectionnezUnModele())->setEnabled(false);
    const QIcon icon(cvxPictures::M_Colonnes());
    for (const QString& name : MPrefsListe::PrefsListeGetSettingList()) {
        QAction* a = menu.addAction(icon, name);
        a->setData(name);
        a->setCheckable(true);
        a->setChecked(name == nomColonnes);
    }
    const QAction* chosen = menu.exec(PBColonnes->mapToGlobal(QPoint(0, PBColonnes->height())));
    if (!chosen)
        return;
    PBColonnes->setText(chosen->text());
    nomColonnes = chosen->data().toString();
}

// Sort keys ---------------------------------------------------------------------------------------------

void WImprimer::PMTri1_Open()
{
    PMTri1->clear();
    for (const auto& [key, label] : cvxPrintChoices::SortKeys())
        PMTri1->addItem(label, key);
    // Found by key, so the position of the entry does not matter. If the key were absent,
    // findData() would give -1, the box would show no choice and Job() would read an empty key.
    PMTri1->setCurrentIndex(PMTri1->findData(QStringLiteral("TitreVF")));
}

void WImprimer::PMTri2_Open()
{
    PMTri2->clear();
    // The blank entry carries no data, so choosing it makes Job() pass an empty second key.
    PMTri2->addItem(QString());
    for (const auto& [key, label] : cvxPrintChoices::SortKeys())
        PMTri2->addItem(label, key);
    PMTri2->setCurrentIndex(PMTri2->findData(QStringLiteral("Genre")));
}

void WImprimer::PMSensTri_Open(QComboBox* menu)
{
    menu->clear();
    // The direction travels as the item's data, 1 or -1, and Job() reads it back as a number; the
    // order of the two entries can change without touching that code.
    menu->addItem(lsImpression::kCroissant(), qint64(1));
    menu->addItem(lsImpression::kDecroissant(), qint64(-1));
    menu->setCurrentIndex(0);
}

// Choice of films -------------------------------------------------------------------------------------

cvxPrintJob::Selection WImprimer::Selection() const
{
    using S = cvxPrintJob::Selection;
    if (RBSelectionListe->isChecked())
        return S::Liste;
    if (RBSelectionRecherche->isChecked())
        return S::Recherche;
    if (RBSelectionDepuisLe->isChecked())
        return S::DepuisLe;
    if (RBSelectionEmprunteurs->isChecked())
        return S::Emprunteurs;
    if (RBSelectionFilmsEmpruntes->isChecked())
        return S::FilmsEmpruntes;
    // Needs no test of its own: the group is exclusive, so when the five others are unchecked this
    // one is checked.
    return S::PretsEnCours;
}

void WImprimer::RBSelection_Action()
{
    // The states set here are more than display. Job() reads whether GBFormat and GBTri are
    // enabled and passes that on as formatEnabled and triEnabled, so a change to these rules also
    // changes what the printout is told.
    const cvxPrintChoices::Enabling e = cvxPrintChoices::EnablingFor(Selection(), RBListeModele->isChecked());
    PMRecherche->setEnabled(e.recherche);
    EFDepuisLe->setEnabled(e.depuisLe);
    GBFormat->setEnabled(e.format);
    PBTheme->setEnabled(e.theme);
    PBColonnes->setEnabled(e.colonnes);
    GBTri->setEnabled(e.tri);
}

void WImprimer::RBSelectionListe_Open()
{
    // Without an open database the count is 0, which is handled like an empty selection.
    const qint64 count = Commun::currentDB ? Commun::currentDB->selectedID.size() : 0;
    if (count == 0)
        RBSelectionListe->setEnabled(false);
    else
        RBSelectionListe->setText(cvxPrintChoices::SelectionCaption(count));
}

// Title --------------------------------------------------------------------------------------------------

void WImprimer::EFTitre_Open()
{
    EFTitre->setText(MPref2::AsText(MPref2::PreferencesGetGlobalValue(QStringLiteral("profil_defaut"))));
    // Selects the whole title, so that typing replaces it.
    EFTitre->setSelection(0, int(EFTitre->text().size()));
    // Called directly because textChanged stays silent when the text set is the one already there,
    // and the window title would then not be built.
    EFTitre_TextChange();
}

void WImprimer::EFTitre_TextChange()
{
    setWindowTitle(lsImpression::kImpressionDe() + QLatin1Char(' ') + EFTitre->text());
}

// Commands -----------------------------------------------------------------------------------------------

void WImprimer::PBFormatImpression_Action()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPageSetupDialog dialog(printer.get(), nullptr);
    dialog.setObjectName(QStringLiteral("PageSetupDialog"));
    // Cancelling drops only the new printer: an earlier imprimante and its settings stay in use.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QPageLayout layout = printer->pageLayout();
    // Gives the page size and the orientation in one text, such as "A4;Portrait".
    settings =
        layout.pageSize().name() + QLatin1Char(';') +
        (layout.orientation() == QPageLayout::Landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
    imprimante = std::move(printer);
}

void WImprimer::PBAnnuler_Action()
{
    close();
}

// Copies the choices, preferences and database details into one value, so that the run need not
// read the widgets from its own thread. Must be called before Verrouille(true): a control in a
// locked window reports itself as disabled, and formatEnabled and triEnabled would come out false.
cvxPrintJob WImprimer::Job() const
{
    cvxPrintJob job;
    if (RBCatalogue->isChecked())
        job.kind = cvxPrintJob::Kind::Catalogue;
    else if (RBPlanche->isChecked())
        job.kind = cvxPrintJob::Kind::Planche;
    job.formatEnabled = GBFormat->isEnabled();
    job.listeModele = RBListeModele->isChecked();
    job.nomTheme = nomTheme;
    job.nomColonnes = nomColonnes;
    const QVariant colonnes = MPrefsListe::PrefsListeGetSettingValue(MPrefsListe::Cle::kColonnes, nomColonnes);
    const QVariant largeurs = MPrefsListe::PrefsListeGetSettingValue(MPrefsListe::Cle::kLargeursColonnes, nomColonnes);
    // A template counts as found only when both values exist and the widths are not empty.
    // PBImprimer_Action() refuses to print with a chosen template that fails this test.
    job.modele.found = colonnes.isValid() && largeurs.isValid() && !largeurs.toString().isEmpty();
    job.modele.colonnes = colonnes.toStringList();
    job.modele.largeurs = largeurs.toString();
    job.catalogueID = RBCatalogueID->isChecked();
    job.avecTitre = RBPlancheAvecTitre->isChecked();
    job.inclureSansAffiche = CBInclureSansAffiche->isChecked();
    // Converted here, on the GUI thread: a QPixmap is tied to that thread, while a QImage can be
    // used from the run's.
    job.afficheVide = cvxPictures::impression_affiche_vide().toImage();

    job.triEnabled = GBTri->isEnabled();
    job.tri1 = PMTri1->currentData().toString();
    job.tri2 = PMTri2->currentData().toString();
    job.sens1 = PMSensTri1->currentData().toLongLong();
    job.sens2 = PMSensTri2->currentData().toLongLong();

    job.selection = Selection();
    // Without an open database, selectedID keeps its initial value.
    if (Commun::currentDB)
        job.selectedID = Commun::currentDB->selectedID;
    job.search = PMRecherche->search();
    job.depuisLe = EFDepuisLe->text();
    job.titre = EFTitre->text();

    job.database = cvxProfileDatabase::FromPreferences();
    job.tempFolder = MPref2::PreferencesGetTemporaryFolder();
    job.formatDates = FormatDates();
    job.afficherSorties = profilBool("preferences_generales/afficher_sorties");
    job.triSansArticles = profilBool("preferences_generales/tri_sans_articles");
    job.articlesALaFin = profilBool("preferences_generales/articles_a_la_fin");
    job.articlesMode = MPref2::AsInteger(
        MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/articles_a_la_fin_mode")));
    job.separateurDecimal = profil("preferences_generales/separateur_decimal");
    job.monnaie = profil("preferences_generales/monnaie");
    job.profilDefaut = MPref2::AsText(MPref2::PreferencesGetGlobalValue(QStringLiteral("profil_defaut")));
    // Taken once, so that a run that passes midnight keeps a single date.
    job.today = QDate::currentDate();
    return job;
}

void WImprimer::PBImprimer_Action()
{
    if (Printing())
        return;
    // The date is checked only when it is the criterion in use. This and the template check come
    // before the printer dialogs, so that the user does not go through them for a job that would
    // be refused.
    if (RBSelectionDepuisLe->isChecked() && !Commun::ControleDate(EFDepuisLe->text(), FormatDates())) {
        Commun::AlertBox(lsCommuns::kDateIncorrecte(), this);
        return;
    }
    cvxPrintJob job = Job();
    // The template matters only for a list printed with the user's own columns; catalogues,
    // contact sheets, ready-made layouts and the loan selections skip the check.
    const bool modele = !job.isLoanSelection() && job.kind == cvxPrintJob::Kind::Liste && !job.listeModele;
    if (modele && !job.modele.found) {
        Commun::AlertBox(Commun::LibelleDynamique(lsImpression::kModeleIndisponible(), nomColonnes), this);
        return;
    }
    // The first print goes through the page setup, and later ones reuse its printer. If that
    // dialog is cancelled there is still no printer, which the next test reports.
    if (!imprimante)
        PBFormatImpression_Action();
    if (!imprimante) {
        MErreurs::AfficherErreur(0, lsCommuns::kErreur(), lsImpression::kErreurFormatImpression());
        return;
    }
    QPrintDialog dialog(imprimante.get(), nullptr);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A printer that makes its copies itself gets the job once; otherwise each copy is a run of
    // its own, the printer's count at 1.
    if (imprimante->supportsMultipleCopies()) {
        job.copies = 1;
    } else {
        // Read before the count is reset below: with 3 chosen, job.copies becomes 3 and the
        // printer is left at 1, so the copies do not multiply.
        job.copies = imprimante->copyCount();
        imprimante->setCopyCount(1);
    }
    job.niveauxDeGris = imprimante->colorMode() == QPrinter::GrayScale;
    // A range without a first page is ignored, and the job keeps its initial bounds. From 3 with
    // no last page gives 3 to INT_MAX, that is, through to the end.
    if (imprimante->printRange() == QPrinter::PageRange && imprimante->fromPage() > 0) {
        job.fromPage = imprimante->fromPage();
        job.toPage = imprimante->toPage() > 0 ? imprimante->toPage() : INT_MAX;
    }
    if (job.copies < 1) {
        close();
        return;
    }
    Lance(std::move(job));
}

void WImprimer::Verrouille(bool locked)
{
    if (locked) {
        mLocked.clear();
        // Direct children are enough, because disabling a widget disables what it contains.
        // Windows are passed over, so dialogs owned by this one remain usable.
        for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (w->isWindow() || !w->isEnabled())
                continue;
            w->setEnabled(false);
            // Only widgets that were enabled are remembered. If RBSelection_Action() had disabled
            // GBTri, unlocking leaves it disabled instead of turning it on.
            mLocked.append(w);
        }
    } else {
        for (QWidget* w : mLocked)
            w->setEnabled(true);
        mLocked.clear();
    }
}

// Sets up the engine, the output and the progress display before the run starts, since the run
// uses the first two at once. The function returns while the printing goes on; the timer notices
// the end.
void WImprimer::Lance(cvxPrintJob job)
{
    mEngine = std::make_unique<cvxPrintEngine>(std::move(job));
    mEngine->onError = [](const cvxError& error) {
        // Shown on the GUI thread; the run goes on.
        QMetaObject::invokeMethod(
            qApp, [error] { MErreurs::Afficher(error); }, Qt::QueuedConnection);
    };
    QPrinter* printer = imprimante.get();
    mFile = std::make_unique<cvxPrintFile>(printer->outputFileName());
    QPagedPaintDevice* device = mFile->Writer(printer->pageLayout(), printer->resolution());
    // With no writer for the file, the printer itself is painted on and cancelling can abort it.
    // If there is a working name, the output goes there first; FinImpression() puts the target
    // name back on the printer.
    if (!device) {
        device = printer;
        mEngine->abortHook = [printer] {
            printer->abort();
        };
        if (!mFile->WorkingName().isEmpty())
            printer->setOutputFileName(mFile->WorkingName());
    }
    Verrouille(true);

    progression = new QProgressDialog(this);
    progression->setObjectName(QStringLiteral("ProgressDialog"));
    progression->setWindowModality(Qt::WindowModal);
    progression->setCancelButtonText(lsCommuns::kAnnuler());
    progression->setMinimumDuration(0);
    // A range of 0 to 0 shows a busy indicator until the number of entries is known.
    progression->setRange(0, 0);
    // Reaching the maximum would otherwise reset and hide the dialog while the run may still be
    // busy. FinImpression() is what takes it away.
    progression->setAutoClose(false);
    progression->setAutoReset(false);
    connect(progression, &QProgressDialog::canceled, this, [this] {
        // The flag does more than ask the engine to stop: FinImpression() reads it to tell a
        // cancelled print from one that ended by itself.
        if (mEngine)
            mEngine->cancelRequested = true;
        if (mRun)
            mRun->Cancel();
    });
    mProgressTimer = new QTimer(this);
    connect(mProgressTimer, &QTimer::timeout, this, &WImprimer::MontreProgression);
    // Fills in the label before the dialog appears. mRun does not exist yet, which is why
    // MontreProgression() tests it.
    MontreProgression();
    progression->show();

    // The run goes through the program's run machinery, off the GUI thread.
    cvxPrintEngine* engine = mEngine.get();
    cvxPrintEngine::Outcome* outcome = &mOutcome;
    // Preset to failure, so that a run that ends without storing a result is not taken for a
    // complete one.
    mOutcome = cvxPrintEngine::Outcome::Failed;
    mRun = std::make_unique<cvxProcessRun>();
    (void)mRun->Start([engine, device, outcome](const cvxProcessReporter&) { *outcome = engine->Imprimer(device); });
    // Polls ten times a second, and only once there is a run to look at.
    mProgressTimer->start(100);
}

void WImprimer::MontreProgression()
{
    if (!mEngine || !progression)
        return;
    if (mRun && !mRun->Running()) {
        // Waited for even though it no longer runs, so that mOutcome is final before
        // FinImpression() reads it. Return at once afterwards: the engine and the dialog are gone.
        mRun->Wait();
        FinImpression();
        return;
    }
    // Each counter is read once, so that the label and the bar show the same figures even if the
    // engine moves on in between.
    const qint64 entries = mEngine->progressEntries;
    const qint64 entry = mEngine->progressEntry;
    progression->setLabelText(lsCommuns::kPage() + QLatin1Char(' ') + QString::number(mEngine->progressPage) +
                              QStringLiteral(" - ") + QString::number(entry) + QLatin1Char('/') +
                              QString::number(entries));
    if (entries > 0) {
        // The dialog counts in int while the engine's figures are 64-bit, so both are capped at
        // INT_MAX.
        progression->setRange(0, int(qMin<qint64>(entries, INT_MAX)));
        progression->setValue(int(qMin<qint64>(entry, INT_MAX)));
    }
}

void WImprimer::FinImpression()
{
    // Read first, because the flag goes away with the engine below.
    const bool cancelled = mEngine && mEngine->cancelRequested;
    mProgressTimer->stop();
    // This function is reached from the timer's own timeout signal, so the timer must not be
    // deleted on the spot; deleteLater() waits until the signal has been handled.
    mProgressTimer->deleteLater();
    mProgressTimer = nullptr;
    progression->hide();
    progression->deleteLater();
    // Cleared so that the guard in MontreProgression() turns away any further call.
    progression = nullptr;
    mEngine.reset();
    mRun.reset();
    // The file takes its name only from a complete run; otherwise the working file goes.
    imprimante->setOutputFileName(mFile->Target());
    // Keep() can fail after a complete run, and its error is then shown to the user. In all other
    // outcomes it is not called.
    if (mOutcome == cvxPrintEngine::Outcome::Done) {
        if (const cvxError error = mFile->Keep())
            MErreurs::Afficher(error);
    }
    mFile.reset();
    // Unlocked before the signal, so that whoever receives it finds the controls in their earlier
    // state.
    Verrouille(false);
    emit printFinished(cancelled);
    // A cancelled print leaves the window open for another try.
    if (!cancelled)
        close();
}

void WImprimer::reject()
{
    // Escape presses Cancel, which a running print ignores.
    if (Printing())
        return;
    // The base class emits finished here, which ends the loop in ShowAndWait().
    QDialog::reject();
    close();
}

void WImprimer::closeEvent(QCloseEvent* event)
{
    if (Printing()) {
        // Refusing the event keeps the window alive, and with it the engine and the device the run
        // is painting on.
        event->ignore();
        return;
    }
    // The window under it takes the keyboard back once this one is gone (ShowAsSheet).
    if (QWidget* p = parentWidget())
        p->window()->setVisible(true);
    QDialog::closeEvent(event);
}
