/*
 * Runs the export dialog: an options page with three tabs, then a progress page. A start button
 * checks the form, asks for a folder and turns every control into a cvxExportOptions value, which
 * a worker then processes without touching a widget. The worker reports back through queued
 * messages and a locked cvxExportPoll, which a self-restarting timer empties into the trace, the
 * bar and the poster. When the worker has ended, the timer waits for it, takes the last lines and
 * hands over to FinExport, which copies the results and enables Close.
 */
#include "WExporter.h"

#include "CommunFichiers.h"
#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "CommunUI.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "cvxAnchors.h"
#include "cvxCanvas.h"
#include "cvxDatabase.h"
#include "cvxDownArrow.h"
#include "cvxExportForm.h"
#include "cvxExportRun.h"
#include "cvxExportWriters.h"
#include "cvxLBTrace.h"
#include "cvxProcessRun.h"
#include "cvxTextField.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsExporter.h"
#include "lsMenus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

// What the worker last reported of the film it finished, for the timer to show.
struct cvxExportPoll
{
    // Guards all the fields below: the worker writes them and the timer reads them on the window's
    // side, so none may be touched without holding it.
    QMutex lock;
    qint64 fait = 0;
    // Stays -1 until the first report; it never reaches the progress bar, because the timer reads
    // the fields only once nouveau is set.
    qint64 total = -1;
    QString titre;
    QImage affiche;
    // Set by the worker and cleared by the timer. There is one slot and no queue: if three films
    // end between two ticks, only the third is shown.
    bool nouveau = false;
};

namespace {

// A QPointer becomes null by itself when the dialog is deleted on closing, so instance() then
// builds a new window instead of returning a dangling pointer.
QPointer<WExporter> gOpen;

// Takes two points off a font larger than 3 points and leaves others alone, so the size stays
// above zero: 13 becomes 11, 3 stays 3.
QFont petite(QFont f)
{
    f.setPointSizeF(f.pointSizeF() > 3 ? f.pointSizeF() - 2 : f.pointSizeF());
    return f;
}

// QColor built from a QRgb ignores the alpha byte, so a plain 0x636363 gives an opaque grey.
void couleur(QLabel* label, QRgb rgb)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(rgb));
    label->setPalette(p);
}

QString texteProfil(const char* key)
{
    return MPref2::AsText(MPref2::PreferencesGetProfilValue(QString::fromLatin1(key)));
}

} // namespace

// Creates the window on first use and returns the same one while it is open. Callers should not
// keep the pointer, since closing deletes the object.
WExporter* WExporter::instance()
{
    if (!gOpen)
        gOpen = new WExporter();
    return gOpen;
}

// The clock is kept for naming the backup folder and is passed on to each run. The poll is a
// shared pointer because the worker holds a share of it too.
WExporter::WExporter(QWidget* parent, cvxClock clock)
    : QDialog(parent)
    , mClock(std::move(clock))
    , mPoll(std::make_shared<cvxExportPoll>())
{
    // The dialog frees itself on closing, so it must be created with new and never on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    // No close, minimise or maximise box: Cancel and Close are the ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(lsMenus::kMenuExporter());
    setFixedSize(650, 443);
    // Controls come first, since OpenControls fills and enables them and relies on the signal
    // connections already being made.
    CreateControls();
    OpenControls();
}

WExporter::~WExporter()
{
    // A running export is stopped after its current film and waited for.
    if (mRun) {
        mRun->Cancel();
        mRun->Wait();
    }
}

// The order matters: the second half places controls on the tabs and connects the output boxes
// that the first half creates.
void WExporter::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
}

// Form positions are the window's; a control in a container is placed from the container's origin.
void WExporter::_CreateControls0()
{
    // The page area starts 46 pixels down the window, so this origin is taken off form positions:
    // PBExporter, at y 403 on the form, lies at 357 within its page.
    const QPoint pages(0, 46);
    PagePanel1 = cvxAnchors::place(new QStackedWidget(this), "PagePanel1", {}, {0, 46, 650, 397});
    auto* page0 = new QWidget(PagePanel1);
    auto* page1 = new QWidget(PagePanel1);
    PagePanel1->addWidget(page0);
    PagePanel1->addWidget(page1);

    PBExporter =
        cvxAnchors::place(new QPushButton(lsMenus::kMenuExporter(), page0), "PBExporter", pages, {530, 403, 100, 20});
    // Stays off until CBExporter_Action finds something to export or the Media Center tab is
    // opened.
    PBExporter->setEnabled(false);
    PBExporter->setDefault(true);
    PBAnnuler =
        cvxAnchors::place(new QPushButton(lsCommuns::kAnnuler(), page0), "PBAnnuler", pages, {418, 403, 100, 20});
    PBAnnuler->setAutoDefault(false);
    PBFermer = cvxAnchors::place(new QPushButton(lsCommuns::kFermer(), page1), "PBFermer", pages, {550, 403, 80, 20});
    PBFermer->setAutoDefault(false);
    // Only FinExport enables Close, so this button cannot be used while the worker runs.
    PBFermer->setEnabled(false);
    PBArreter =
        cvxAnchors::place(new QPushButton(lsCommuns::kArreter(), page1), "PBArreter", pages, {459, 403, 80, 20});
    PBArreter->setAutoDefault(false);

    GroupBox1 = cvxAnchors::place(new QGroupBox(lsExporter::kFilmEnCoursDeTraitement(), page1), "GroupBox1", pages,
                                  {20, 52, 610, 86});
    // Controls inside the group are placed from its corner: the title at (83, 93) on the form
    // becomes (63, 41) in the group.
    const QPoint g1(20, 52);
    STTitreFilm = cvxAnchors::place(new QLabel(QStringLiteral("Titre du film exporté"), GroupBox1), "STTitreFilm", g1,
                                    {83, 93, 407, 20});
    // A film title may contain angle brackets; without this, QLabel could take it for rich text
    // and drop part of it.
    STTitreFilm->setTextFormat(Qt::PlainText);
    couleur(STTitreFilm, 0x636363);
    Canvas1 = cvxAnchors::place(new cvxCanvas(GroupBox1), "Canvas1", g1, {32, 77, 40, 50});
    Canvas1->setFocusPolicy(Qt::NoFocus);
    ProgressBar1 = cvxAnchors::place(new QProgressBar(GroupBox1), "ProgressBar1", g1, {502, 87, 115, 20});
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setVisible(false);
    STCompteur = cvxAnchors::place(new QLabel(QStringLiteral("0/0"), GroupBox1), "STCompteur", g1, {502, 109, 115, 20});
    STCompteur->setFont(petite(STCompteur->font()));
    STCompteur->setAlignment(Qt::AlignCenter);
    couleur(STCompteur, 0x000000);

    GroupBox3 =
        cvxAnchors::place(new QGroupBox(lsCommuns::kMessages(), page1), "GroupBox3", pages, {20, 141, 610, 250});
    const QPoint g3(20, 141);
    LBErreurs = cvxAnchors::place(new cvxLBTrace(GroupBox3), "LBErreurs", g3, {32, 168, 585, 204});
    LBErreurs->ExportAsClipboard = true;
    LBErreurs->ExportAsHTML = true;
    LBErreurs->ExportAsRTF = false;
    LBErreurs->ExportAsTXT = false;
    STErreurs =
        cvxAnchors::place(new QLabel(QStringLiteral("0 ligne(s)"), GroupBox3), "STErreurs", g3, {32, 371, 283, 20});
    STErreurs->setFont(petite(STErreurs->font()));
    couleur(STErreurs, 0x8B8B8B);

    TabPanel1 = cvxAnchors::place(new QTabWidget(page0), "TabPanel1", pages, {20, 50, 610, 251});
    // The order is relied on elsewhere: Options() casts the tab index to a Format, and indexes
    // below 2 are the tabs that have an entry in mOutputs.
    const char* const captions[] = {"XML", "CSV", "Media Center"};
    for (int i = 0; i < 3; ++i) {
        auto* tab = new QWidget(TabPanel1);
        tab->setObjectName(QStringLiteral("TabPanel1Page%1").arg(i));
        TabPanel1->addTab(tab, QString::fromLatin1(captions[i]));
    }
    CreateOutputControls(0);
    CreateOutputControls(1);
    // The tabs and the dialogs' fields take their handlers once built, so building runs none.
    TabPanel1->setCurrentIndex(0);
}

// The XML and CSV tabs offer the same outputs with the same controls, the CSV tab's names ending
// in "CSV"; only a few stand a pixel lower on the CSV tab.
void WExporter::CreateOutputControls(int tab)
{
    QWidget* page = TabPanel1->widget(tab);
    const bool csv = tab == 1;
    // Builds the object name, so "CBExporterFilms" becomes "CBExporterFilmsCSV" on the CSV tab.
    // The byte array is a temporary, and its constData() is valid only until the end of the call
    // that uses it.
    const auto name = [csv](const char* base) {
        return QByteArray(base).append(csv ? "CSV" : "");
    };
    const auto onTab = [page, &name]<typename W>(W* w, const char* base, const QRect& form) {
        w->setParent(page);
        return cvxAnchors::placeInWindow(w, name(base).constData(), form);
    };
    // Name and size fields start disabled; CBExporter_Action enables them when the matching box is
    // ticked.
    const auto champ = [] {
        auto* f = new cvxTextField();
        f->setEnabled(false);
        return f;
    };
    const auto boite = [](const QString& caption, bool enabled) {
        auto* b = new QCheckBox(caption);
        b->setEnabled(enabled);
        return b;
    };
    const int lower = csv ? 1 : 0;
    // A reference into mOutputs, so the handlers can work by tab index. The named members assigned
    // at the end point to the same widgets, and a control added here has to be set in both places
    // if both are used.
    Outputs& o = mOutputs[size_t(tab)];
    o.films = onTab(boite(lsCommuns::kLibelleFilms(), true), "CBExporterFilms", {42, 99, 82, 20});
    o.nomFilms = onTab(champ(), "EFNomFichierFilms", {130, 96 + lower, 229, 22});
    o.emprunts = onTab(boite(lsCommuns::kLibelleEmprunts(), true), "CBExporterEmprunts", {42, 130, 82, 20});
    o.nomEmprunts = onTab(champ(), "EFNomFichierEmprunts", {130, 129 + lower, 229, 22});
    o.affiches = onTab(boite(lsCommuns::kLibelleAffiches(), true), "CBExporterAffiches", {42, 162, 82, 20});
    o.sousDossier = onTab(champ(), "EFSousDossierAffiches", {130, 160 + lower, 229, 22});
    o.sousDossier->setText(lsCommuns::kLibelleAffiches());
    o.redimensionner =
        onTab(boite(lsExporter::kTailleMaximum(), false), "CBRedimensionnerAffiches", {371, 162, 116, 20});
    o.largeur = onTab(champ(), "EFAfficheLargeurMax", {491, 161, 40, 22});
    o.hauteur = onTab(champ(), "EFAfficheHauteurMax", {560, 161, 40, 22});
    o.croix = onTab(new QLabel(QStringLiteral("x")), "STCroix", {542, 162, 10, 20});
    o.croix->setEnabled(false);
    o.croix->setFont(petite(o.croix->font()));
    o.inclureNomFilm = onTab(boite(lsExporter::kInclureLeTitre(), false), "CBInclureNomFilm", {371, 131, 105, 20});

    (csv ? CBExporterFilmsCSV : CBExporterFilms) = o.films;
    (csv ? EFNomFichierFilmsCSV : EFNomFichierFilms) = o.nomFilms;
    (csv ? CBExporterEmpruntsCSV : CBExporterEmprunts) = o.emprunts;
    (csv ? EFNomFichierEmpruntsCSV : EFNomFichierEmprunts) = o.nomEmprunts;
    (csv ? CBExporterAffichesCSV : CBExporterAffiches) = o.affiches;
    (csv ? EFSousDossierAffichesCSV : EFSousDossierAffiches) = o.sousDossier;
    (csv ? CBRedimensionnerAffichesCSV : CBRedimensionnerAffiches) = o.redimensionner;
    (csv ? EFAfficheLargeurMaxCSV : EFAfficheLargeurMax) = o.largeur;
    (csv ? EFAfficheHauteurMaxCSV : EFAfficheHauteurMax) = o.hauteur;
    (csv ? STCroixCSV : STCroix) = o.croix;
    (csv ? CBInclureNomFilmCSV : CBInclureNomFilm) = o.inclureNomFilm;
}

// Builds the CSV and Media Center controls, the film choice, the title bar and the timer, then
// makes the connections. Those come last so that setting the initial states above them runs no
// handler.
void WExporter::_CreateControls1()
{
    const QPoint pages(0, 46);
    QWidget* page0 = PagePanel1->widget(0);
    QWidget* tabs[3] = {TabPanel1->widget(0), TabPanel1->widget(1), TabPanel1->widget(2)};
    const auto onTab = [&tabs]<typename W>(W* w, int tab, int x, int y, int width, int height, const char* name) {
        w->setParent(tabs[tab]);
        return cvxAnchors::placeInWindow(w, name, {x, y, width, height});
    };
    const auto boite = [](const QString& caption, bool enabled, bool checked = false) {
        auto* b = new QCheckBox(caption);
        b->setEnabled(enabled);
        b->setChecked(checked);
        return b;
    };

    PMSeparateurCSV = onTab(new QComboBox(), 1, 130, 256, 145, 20, "PMSeparateurCSV");
    // Options() reads the position, not the text: index 0 gives a comma and anything else a
    // semicolon, so the items must keep this order.
    PMSeparateurCSV->addItems({MPref2::kSeparateurVirgule(), lsExporter::kSeparateurPointVirgule()});
    PMSeparateurCSV->setCurrentIndex(0);
    StaticText10 = onTab(new QLabel(lsExporter::kSeparateur()), 1, 42, 256, 81, 20, "StaticText10");
    StaticText10->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PMEncodageCSV = onTab(new QComboBox(), 1, 130, 224, 145, 20, "PMEncodageCSV");
    // Here the text itself goes into the options as the encoding's name, so these items must not
    // be translated. Their order counts as well, because index 2 is selected when the window opens
    // and at each tab change.
    PMEncodageCSV->addItems({QStringLiteral("MacRoman"), QStringLiteral("ISOLatin1"), QStringLiteral("UTF8"),
                             QStringLiteral("WindowsANSI")});
    PMEncodageCSV->setCurrentIndex(0);
    STEncodageCSV = onTab(new QLabel(lsCommuns::kEncodage()), 1, 42, 224, 82, 20, "STEncodageCSV");
    STEncodageCSV->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CBLibellesCSV = onTab(boite(lsExporter::kLibelle1ereLigne(), true, true), 1, 359, 224, 255, 20, "CBLibellesCSV");
    Separator1 = onTab(new QFrame(), 1, 36, 199, 578, 7, "Separator1");
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);

    CBXBMCCreerFichierISO =
        onTab(boite(lsExporter::kCreerFichierISO(), true), 2, 83, 261, 413, 20, "CBXBMCCreerFichierISO");
    CBXBMCUtiliserLien =
        onTab(boite(lsExporter::kUtiliserLienVersLeFilm(), true, true), 2, 42, 151, 413, 20, "CBXBMCUtiliserLien");
    CBXBMCSousDossier =
        onTab(boite(lsExporter::kCreerUnSousDossierParFilm(), true, true), 2, 83, 234, 413, 20, "CBXBMCSousDossier");
    CBXBMCInclureAffiches =
        onTab(boite(lsExporter::kInclureLesAffiches(), true, true), 2, 42, 101, 413, 20, "CBXBMCInclureAffiches");
    CBXBMCInclureTagsCommentaires = onTab(boite(lsExporter::kInclureBalisesXBMCCommentaires(), true, true), 2, 42, 126,
                                          413, 20, "CBXBMCInclureTagsCommentaires");
    StaticText1 = onTab(new QLabel(lsExporter::kSiLienMediaIncorrect()), 2, 42, 207, 566, 20, "StaticText1");
    QFont gras = StaticText1->font();
    gras.setBold(true);
    StaticText1->setFont(gras);
    CBXBMCTitreVO = onTab(boite(lsExporter::kUtiliserTitreVO(), true), 2, 42, 175, 413, 20, "CBXBMCTitreVO");

    PBSauvegarde = cvxAnchors::place(new QPushButton(lsExporter::kSauvegardeXML(), page0), "PBSauvegarde", pages,
                                     {20, 403, 206, 20});
    PBSauvegarde->setAutoDefault(false);
    GroupBox9 =
        cvxAnchors::place(new QGroupBox(lsExporter::kSelection(), page0), "GroupBox9", pages, {20, 305, 610, 85});
    const QPoint g9(20, 305);
    RBExporterSelection = cvxAnchors::place(new QRadioButton(lsExporter::kExporterLaSelection(), GroupBox9),
                                            "RBExporterSelection", g9, {42, 357, 425, 20});
    // Both radio buttons have GroupBox9 as parent, which is what makes Qt treat them as exclusive;
    // moving one elsewhere would let both be checked.
    RBExporterResultatRecherche =
        cvxAnchors::place(new QRadioButton(lsExporter::kExporterLeResultatDeLaRecherche(), GroupBox9),
                          "RBExporterResultatRecherche", g9, {42, 330, 244, 20});
    RBExporterResultatRecherche->setChecked(true);
    PBRecherche = cvxAnchors::place(new cvxSearchButton(QStringLiteral("PBRechercheMenu"), GroupBox9), "PBRecherche",
                                    g9, {324, 330, 224, 20});
    DownArrowLibrairie = cvxDownArrow::over(PBRecherche, "DownArrowLibrairie");

    cvxTopTitle1 = cvxAnchors::place(new cvxTopTitle(this), "cvxTopTitle1", {}, {0, 0, 650, 45});
    cvxTopTitle1->setCaption(lsMenus::kMenuExporter());
    cvxTopTitle1->setTextColor(Qt::white);
    cvxTopTitle1->setFocusPolicy(Qt::NoFocus);

    TimerExport = new QTimer(this);
    TimerExport->setObjectName(QStringLiteral("TimerExport"));
    TimerExport->setInterval(10);
    // Single shot: the handler restarts the timer after its work, so a slow refresh delays the
    // next tick instead of having ticks follow at once.
    TimerExport->setSingleShot(true);

    connect(PBExporter, &QPushButton::clicked, this, &WExporter::PBExporter_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WExporter::PBAnnuler_Action);
    connect(PBFermer, &QPushButton::clicked, this, &WExporter::PBFermer_Action);
    connect(PBArreter, &QPushButton::clicked, this, &WExporter::PBArreter_Action);
    connect(LBErreurs, &cvxLBTrace::LinesAdded, this, &WExporter::LBErreurs_LinesAdded);
    connect(TabPanel1, &QTabWidget::currentChanged, this, &WExporter::TabPanel1_Change);
    for (int tab : {0, 1}) {
        const Outputs& o = mOutputs[size_t(tab)];
        // These four boxes decide what else is enabled. The title box is left out because no other
        // control depends on it.
        for (QCheckBox* b : {o.films, o.emprunts, o.affiches, o.redimensionner})
            connect(b, &QCheckBox::toggled, this, [this, tab] { CBExporter_Action(tab); });
    }
    connect(PBSauvegarde, &QPushButton::clicked, this, &WExporter::PBSauvegarde_Action);
    // The signal also comes when the button goes off, as its neighbour is checked, so only the
    // change to on is acted upon.
    connect(RBExporterSelection, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBExporterSelection_Action();
    });
    connect(RBExporterResultatRecherche, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBExporterResultatRecherche_Action();
    });
    connect(TimerExport, &QTimer::timeout, this, &WExporter::TimerExport_Action);
}

// Gives the controls their opening values, replacing the ones set while building: the encoding
// moves from the first item to UTF8 and the sample title is cleared.
void WExporter::OpenControls()
{
    STTitreFilm_Open();
    EFNomFichier_Open();
    PMEncodageCSV_Open();
    RBExporterSelection_Open();
    PBRecherche->openSideSearches();
    Event_Open();
}

void WExporter::Afficher(QWidget* parent)
{
    Commun::ShowAsSheet(this, parent);
}

// Opens the window ready to export the selected films in XML. Ticking the three boxes runs
// CBExporter_Action for tab 0, which enables their name fields and the Export button.
void WExporter::ExporterSelection(QWidget* parent)
{
    RBExporterSelection->setChecked(true);
    CBExporterFilms->setChecked(true);
    CBExporterEmprunts->setChecked(true);
    CBExporterAffiches->setChecked(true);
    // Needed besides the radio button's handler: if the selection was already checked, setChecked
    // changes nothing and sends no signal.
    PBRecherche->setEnabled(false);
    Commun::ShowAsSheet(this, parent);
}

// The run object is kept after it ends, so a non-null mRun alone does not mean that an export is
// in progress.
bool WExporter::Running() const
{
    return mRun && mRun->Running();
}

void WExporter::reject()
{
    // Escape is Cancel on the options page; during a run only Stop and then Close end it.
    if (Running())
        return;
    // The dialog's own close ends here: close() would come back through closeEvent and be dropped.
    QDialog::reject();
}

// Options page ----------------------------------------------------------------------------------

void WExporter::Event_Open()
{
    bSauvegarde = false;
    // With no database open or no film selected, the search results remain the only scope offered.
    if (!Commun::currentDB || Commun::currentDB->selectedID.isEmpty())
        RBExporterSelection->setEnabled(false);
}

void WExporter::RBExporterSelection_Open()
{
    const qint64 n = Commun::currentDB ? Commun::currentDB->selectedID.size() : 0;
    if (n == 0) {
        RBExporterSelection->setEnabled(false);
        return;
    }
    // Appends the number of films to the present caption, so this must run only once per window; a
    // second call would add the count again.
    RBExporterSelection->setText(RBExporterSelection->text() + QLatin1String(" - ") +
                                 Commun::LibelleDynamique(lsCommuns::kFilms(), QString::number(n)));
}

void WExporter::RBExporterSelection_Action()
{
    PBRecherche->setEnabled(false);
}

void WExporter::RBExporterResultatRecherche_Action()
{
    PBRecherche->setEnabled(true);
}

void WExporter::STTitreFilm_Open()
{
    STTitreFilm->clear();
}

// Proposes a name for each tab, made of "Cinovaxel_", the translated label and the tab's
// extension. The user may change it, and CheckNames examines the result before an export.
void WExporter::EFNomFichier_Open()
{
    for (int tab : {0, 1}) {
        const QString extension = tab == 0 ? QStringLiteral(".XML") : QStringLiteral(".CSV");
        mOutputs[size_t(tab)].nomFilms->setText(QLatin1String("Cinovaxel_") + lsCommuns::kLibelleFilms() + extension);
        mOutputs[size_t(tab)].nomEmprunts->setText(QLatin1String("Cinovaxel_") + lsCommuns::kLibelleEmprunts() +
                                                   extension);
    }
}

void WExporter::PMEncodageCSV_Open()
{
    PMEncodageCSV->setCurrentIndex(2);
}

// Passes the four ticks of one tab to cvxExportForm::Enable and applies its answer, so the rules
// on what depends on what live there and not in this window.
void WExporter::CBExporter_Action(int tab)
{
    const Outputs& o = mOutputs[size_t(tab)];
    const cvxExportForm::Enabling e = cvxExportForm::Enable(
        {o.films->isChecked(), o.emprunts->isChecked(), o.affiches->isChecked(), o.redimensionner->isChecked()});
    o.nomFilms->setEnabled(e.nomFichierFilms);
    o.nomEmprunts->setEnabled(e.nomFichierEmprunts);
    o.inclureNomFilm->setEnabled(e.inclureNomFilm);
    o.sousDossier->setEnabled(e.sousDossierAffiches);
    o.redimensionner->setEnabled(e.redimensionnerAffiches);
    for (QWidget* w : std::initializer_list<QWidget*>{o.largeur, o.croix, o.hauteur})
        w->setEnabled(e.tailleMax);
    // The one Export button serves all tabs and takes the state of the tab whose box changed last,
    // which is why TabPanel1_Change sets it again after its own unticking.
    PBExporter->setEnabled(e.exporter);
    // Unticking runs this again through the box's signal.
    if (!e.inclureNomFilm)
        o.inclureNomFilm->setChecked(false);
    // The nested call this causes finds the box already unticked; setting it again sends no
    // signal, so the recursion stops there.
    if (!e.redimensionnerAffiches)
        o.redimensionner->setChecked(false);
}

// Puts the options back to their starting values, so ticks made on one tab do not carry over to
// another.
void WExporter::TabPanel1_Change()
{
    for (QCheckBox* b : {CBExporterFilms, CBExporterEmprunts, CBExporterAffiches, CBExporterFilmsCSV,
                         CBExporterEmpruntsCSV, CBExporterAffichesCSV})
        b->setChecked(false);
    PMEncodageCSV->setCurrentIndex(2);
    PMSeparateurCSV->setCurrentIndex(0);
    CBLibellesCSV->setChecked(true);
    for (QCheckBox* b : {CBXBMCSousDossier, CBXBMCUtiliserLien, CBXBMCInclureTagsCommentaires, CBXBMCInclureAffiches})
        b->setChecked(true);
    CBXBMCCreerFichierISO->setChecked(false);
    // Has to follow the unticking above, whose handlers set this button too. The Media Center tab
    // has no output box to tick, so Export is available there at once.
    PBExporter->setEnabled(TabPanel1->currentIndex() == 2);
    // The backup writes its names into the XML tab's fields, and its button is shown with that tab
    // only.
    PBSauvegarde->setVisible(TabPanel1->currentIndex() == 0);
}

void WExporter::PBAnnuler_Action()
{
    // For a visible dialog, QDialog answers a close event by calling reject(), so the test for a
    // running export applies to this path too.
    close();
}

void WExporter::PBFermer_Action()
{
    close();
}

// Start -------------------------------------------------------------------------------------------

QString WExporter::ChoisirDossier(const QString& titre, const QString& action)
{
    QFileDialog dialog(this, titre);
    dialog.setObjectName(QStringLiteral("ExportFolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLabelText(QFileDialog::Accept, action);
    dialog.setWindowModality(Qt::WindowModal);
    // An empty string means that the user gave up; both callers test for it and start nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

// Checks the names, asks for the folder, then switches to the progress page and starts the run. Up
// to the choice of the folder, each way out leaves the options page as the user filled it.
void WExporter::PBExporter_Action()
{
    if (Running())
        return;
    const int tab = TabPanel1->currentIndex();
    if (tab < 2) {
        const Outputs& o = mOutputs[size_t(tab)];
        // Films, loans, posters: refusal->output is an index into this order, and the array of
        // fields below must follow it, or the focus would go to the wrong field.
        const std::array<cvxExportForm::Name, 3> names{{{o.films->isChecked(), o.nomFilms->text()},
                                                        {o.emprunts->isChecked(), o.nomEmprunts->text()},
                                                        {o.affiches->isChecked(), o.sousDossier->text()}}};
        if (const auto refusal = cvxExportForm::CheckNames(names)) {
            MErreurs::Afficher(refusal->error, this);
            cvxTextField* field = std::array{o.nomFilms, o.nomEmprunts, o.sousDossier}[size_t(refusal->output)];
            field->setFocus();
            field->selectAll();
            return;
        }
    }
    const QString dossier = ChoisirDossier(lsMenus::kMenuExporter(), lsMenus::kMenuExporter());
    if (dossier.isEmpty())
        return;
    RepertoireExportation = dossier;
    // Enter moves over to Close, which stays disabled until the export has ended.
    PBExporter->setDefault(false);
    PBFermer->setDefault(true);
    PagePanel1->setCurrentIndex(1);
    LBErreurs->AddLineDate(1, lsExporter::kDebutExportation());
    // The poster folder is made before the worker starts. mkdir leaves a folder that already
    // exists as it is.
    if (tab < 2 && mOutputs[size_t(tab)].affiches->isChecked())
        QDir(RepertoireExportation).mkdir(mOutputs[size_t(tab)].sousDossier->text());
    // Cleared before the launch, because the run guard reads this flag to learn whether a stop was
    // asked for.
    bStopper = false;
    LancerExport();
}

void WExporter::PBSauvegarde_Action()
{
    if (Running())
        return;
    // Must be set before LancerExport: it makes Options() use the XML tab's names and read the
    // posters, and keeps the selected films out of the list.
    bSauvegarde = true;
    const QString prefixe = cvxExportWriters::PrefixeProfil(
        MPref2::AsText(MPref2::PreferencesGetGlobalValue(QStringLiteral("profil_defaut"))));
    EFNomFichierFilms->setText(prefixe + QLatin1String("_Cinovaxel_") + lsCommuns::kLibelleFilms() +
                               QLatin1String(".XML"));
    EFNomFichierEmprunts->setText(prefixe + QLatin1String("_Cinovaxel_") + lsCommuns::kLibelleEmprunts() +
                                  QLatin1String(".XML"));
    EFSousDossierAffiches->setText(prefixe + u'_' + lsCommuns::kLibelleAffiches());
    const QString parent = ChoisirDossier(lsExporter::kSauvegardeXML(), lsCommuns::kSauvegarder());
    if (parent.isEmpty()) {
        // Without this, an ordinary export started after a cancelled choice would be handled as a
        // backup.
        bSauvegarde = false;
        return;
    }
    // The name comes from the dialog's own clock, so a clock passed to the constructor decides it.
    const QString nom = cvxExportWriters::NomDossierSauvegarde(mClock.now());
    QDir(parent).mkdir(nom);
    RepertoireExportation = QDir::toNativeSeparators(QDir(parent).filePath(nom));
    LBErreurs->AddLine(0, Commun::LibelleDynamique(lsExporter::kSauvegardeDansLeDossier(), RepertoireExportation));
    PagePanel1->setCurrentIndex(1);
    // Paints the progress page at once, without waiting for the return to the event loop.
    PagePanel1->repaint();
    LBErreurs->AddLineDate(1, lsExporter::kDebutExportation());
    QDir(RepertoireExportation).mkdir(EFSousDossierAffiches->text());
    bStopper = false;
    LancerExport();
}

// Copies the state of the form into plain values before the run starts, so the worker needs no
// widget and later changes in the window do not affect it. RepertoireExportation and bSauvegarde
// must be set beforehand.
cvxExportOptions WExporter::Options() const
{
    using Format = cvxExportOptions::Format;
    cvxExportOptions o;
    // A tab widget without a current tab gives -1; the bound turns that into 0, so the cast stays
    // within the three formats.
    o.format = Format(qBound(0, TabPanel1->currentIndex(), 2));
    o.sauvegarde = bSauvegarde;
    o.scope = RBExporterResultatRecherche->isChecked() ? cvxExportOptions::Scope::Recherche
                                                       : cvxExportOptions::Scope::Selection;
    if (Commun::currentDB)
        o.selectedID = Commun::currentDB->selectedID;
    o.search = PBRecherche->search();
    o.database = cvxProfileDatabase::FromPreferences();
    o.tempFolder = MPref2::PreferencesGetTemporaryFolder();
    o.repertoire = RepertoireExportation;
    // A backup takes the XML tab's names.
    const Outputs& tab = mOutputs[!bSauvegarde && o.format == Format::CSV ? 1 : 0];
    o.films = tab.films->isChecked();
    o.emprunts = tab.emprunts->isChecked();
    o.affiches = tab.affiches->isChecked();
    o.nomFichierFilms = tab.nomFilms->text();
    o.nomFichierEmprunts = tab.nomEmprunts->text();
    o.sousDossierAffiches = tab.sousDossier->text();
    o.redimensionnerAffiches = tab.redimensionner->isChecked();
    o.largeurMax = tab.largeur->text();
    o.hauteurMax = tab.hauteur->text();
    o.inclureNomFilm = tab.inclureNomFilm->isChecked();
    o.separateurCSV = PMSeparateurCSV->currentIndex() == 0 ? QStringLiteral(",") : QStringLiteral(";");
    o.encodageCSV = PMEncodageCSV->currentText();
    o.libellesCSV = CBLibellesCSV->isChecked();
    o.separateurDecimal = texteProfil("preferences_generales/separateur_decimal");
    o.xbmcCreerFichierISO = CBXBMCCreerFichierISO->isChecked();
    o.xbmcUtiliserLien = CBXBMCUtiliserLien->isChecked();
    o.xbmcSousDossier = CBXBMCSousDossier->isChecked();
    o.xbmcInclureAffiches = CBXBMCInclureAffiches->isChecked();
    o.xbmcInclureTagsCommentaires = CBXBMCInclureTagsCommentaires->isChecked();
    o.xbmcTitreVO = CBXBMCTitreVO->isChecked();
    // A backup reads the posters whatever the boxes say.
    o.lireAffiches = bSauvegarde || CBExporterAffiches->isChecked() || CBExporterAffichesCSV->isChecked() ||
                     CBXBMCInclureAffiches->isChecked();
    return o;
}

// Run ---------------------------------------------------------------------------------------------

void WExporter::LancerExport()
{
    cvxExportOptions options = Options();
    // The list is known in advance only for a selection. For a search or a backup it starts empty,
    // and FinExport copies the list that the run ended with.
    listeID =
        options.scope == cvxExportOptions::Scope::Selection && !bSauvegarde ? options.selectedID : QList<qint64>();
    nbFilms = listeID.size();
    indiceTraitement = 0;
    // Twelve selected films give a maximum of 12. With an empty list, minimum and maximum are both
    // 0, which QProgressBar draws as a busy indicator until the first report brings a total.
    ProgressBar1->setMaximum(int(qMax<qint64>(nbFilms, 0)));
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);

    // The options are moved into the run, so the local variable must not be read after this line.
    mExport = std::make_shared<cvxExportRun>(std::move(options));
    // Set before Start, since from then on the worker uses the object.
    mExport->horloge = mClock;
    mRun = std::make_unique<cvxProcessRun>();
    // The worker's function captures these local shares and not the dialog, so both objects live
    // at least as long as it does.
    const std::shared_ptr<cvxExportRun> run = mExport;
    const std::shared_ptr<cvxExportPoll> poll = mPoll;
    (void)mRun->Start([run, poll](const cvxProcessReporter& r) {
        cvxExportRun::Sink sink;
        // Lines are queued with their kind and reach the trace only when the timer takes them,
        // because a widget may be used only from the GUI thread.
        sink.ligne = [&r](qint64 kind, const QString& text) {
            r.ProcessAddMessage(text, kind);
        };
        sink.film = [poll](qint64 fait, qint64 total, const QString& titre, const QImage& affiche) {
            QMutexLocker locker(&poll->lock);
            poll->fait = fait;
            poll->total = total;
            poll->titre = titre;
            poll->affiche = affiche;
            poll->nouveau = true;
        };
        // Lets the run ask whether it was cancelled; PBArreter_Action makes that request through
        // Cancel().
        sink.arret = [&r] {
            return r.ProcessCancelled();
        };
        run->Run(sink);
    });
    // The guard's callbacks use this dialog, so it is kept only while the run lasts and FinExport
    // releases it.
    mGarde = std::make_unique<cvxRunGuard>(
        this, [this] { PBArreter_Action(); }, [this] { return bStopper; });
    TimerExport->start();
}

// One tick: shows the waiting lines and the latest film, then either restarts the timer or
// finishes the export.
void WExporter::TimerExport_Action()
{
    if (!mRun)
        return;
    // Read before the lines and the poll. If the run ends just after, this tick still counts it as
    // running and the next one shows the rest; read afterwards, the last film's report could be
    // missed.
    const bool running = mRun->Running();
    for (const cvxProcessMessage& m : mRun->TakeMessages())
        LBErreurs->AddLine(m.Icon, m.Message);
    {
        QMutexLocker locker(&mPoll->lock);
        if (mPoll->nouveau) {
            mPoll->nouveau = false;
            // The maximum goes first, because QProgressBar ignores a value beyond its range: with
            // a maximum of 12, setting 15 before raising it to 20 would have no effect.
            ProgressBar1->setMaximum(int(mPoll->total));
            ProgressBar1->setValue(int(mPoll->fait));
            STCompteur->setText(QString::number(mPoll->fait) + u'/' + QString::number(mPoll->total));
            STTitreFilm->setText(mPoll->titre);
            // A film without a poster sets an empty pixmap, so the previous film's picture does
            // not stay beside the new title.
            Canvas1->setBackdrop(mPoll->affiche.isNull() ? QPixmap() : QPixmap::fromImage(mPoll->affiche));
        }
    }
    if (running) {
        TimerExport->start();
        return;
    }
    // Once the run has been waited for, no more lines can come, so this second collection gets
    // those added since the first.
    mRun->Wait();
    for (const cvxProcessMessage& m : mRun->TakeMessages())
        LBErreurs->AddLine(m.Icon, m.Message);
    FinExport();
}

// Called only after Wait(), so the fields of mExport can be read without a lock. It copies the
// results into the dialog and reverses the buttons: Stop off, Close on.
void WExporter::FinExport()
{
    mGarde.reset();
    compteur_film = mExport->compteur_film;
    compteur_emprunt = mExport->compteur_emprunt;
    compteur_affiche = mExport->compteur_affiche;
    listeID = mExport->listeID;
    nbFilms = mExport->nbFilms;
    indiceTraitement = mExport->indiceTraitement;
    ProgressBar1->setVisible(false);
    STTitreFilm->clear();
    STCompteur->clear();
    Canvas1->setBackdrop(QPixmap());
    PBArreter->setEnabled(false);
    PBFermer->setEnabled(true);
    // Sent last, so that a receiver finds the counters copied and Close enabled.
    emit exportFinished();
}

// Only asks for the stop and returns at once. The timer goes on until the worker has ended, and
// FinExport then enables Close as after a full export.
void WExporter::PBArreter_Action()
{
    bStopper = true;
    if (mRun)
        mRun->Cancel();
}

void WExporter::LBErreurs_LinesAdded()
{
    // The count is taken from the list each time and not added up, so it stays right when several
    // lines arrive together.
    STErreurs->setText(Commun::LibelleDynamique(lsCommuns::kLignes(), QString::number(LBErreurs->count())));
}
