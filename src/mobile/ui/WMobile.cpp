/*
 * Leads the user through a two-page dialog: export the films, then hand the file over.
 * PBSuivant_Action prepares the export and starts TimerMobile, whose ticks each copy a short slice
 * of films until CopierFilms reports the end and page 2 is shown. There the file is copied into a
 * folder or offered by the HTTP server, whose progress TimerHTTP polls through the globals of
 * cvxTransfert.h. A cancel may arrive while a slice is running, so mArret records the wish and
 * mDansCopie tells whether the tick must carry it out.
 */
#include "WMobile.h"

#include "cvxRunGuard.h"

#include "CommunTextes.h"
#include "CommunUI.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "cvxDownArrow.h"
#include "cvxMobilePartage.h"
#include "cvxPictures.h"
#include "cvxTextField.h"
#include "cvxTopTitle.h"
#include "cvxTransfert.h"
#include "lsCommuns.h"
#include "lsMenus.h"
#include "lsMobile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

// Goes back to null by itself when the closed dialog is deleted, which is how Ouvrir knows that it
// must build a new one.
QPointer<WMobile> WMobile::s_instance;

namespace {

// The parent owns the widget, and the geometry is in the parent's coordinates: on a page, y = 0
// lies just under the 45-pixel title.
template <typename T> T* make(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QRect& geometry, const QString& text, bool bold = false,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* l = make<QLabel>(parent, name, geometry);
    l->setText(text);
    l->setAlignment(align);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// Scales the font the widget has now, so a second call shrinks it again: 10 points become 8.5,
// then 7.225. The font must be sized in points, since pointSizeF gives -1 for one sized in pixels.
void smallFont(QWidget* widget)
{
    QFont f = widget->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    widget->setFont(f);
}

// The address and port of a running server, large and blue.
void connectionFont(QLabel* l)
{
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(14);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(15, 127, 254));
    l->setPalette(p);
}

} // namespace

// CreateControls comes before Event_Open, which fills the controls from the preferences and counts
// on their signals being connected.
WMobile::WMobile(const cvxMobileChoix& choix, QWidget* parent)
    : QDialog(parent)
    , m_choix(choix)
{
    setObjectName(QStringLiteral("WMobile"));
    setWindowTitle(lsMenus::kMenuMobile());
    // Closed only by its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::WindowModal);
    setFixedSize(591, 318);
    // Closing destroys the dialog, and with it the server and the export; the next Ouvrir starts
    // from fresh controls.
    setAttribute(Qt::WA_DeleteOnClose);
    CreateControls();
    Event_Open();
}

// Also serves when the dialog goes without its Close button, for instance with its parent.
// PBFermer_Action doesn't clear gServeurActif, so it is cleared here; calling Fermer a second time
// finds its pointers already empty.
WMobile::~WMobile()
{
    if (server)
        server->StopListening();
    gServeurActif = false;
    m_export.Fermer();
}

// The choice of films counts only when a dialog is built. While one is open, the call brings it to
// the front with the films it was opened with.
WMobile* WMobile::Ouvrir(const cvxMobileChoix& choix, QWidget* parent)
{
    if (!s_instance)
        s_instance = new WMobile(choix, parent);
    s_instance->show();
    s_instance->raise();
    return s_instance;
}

void WMobile::CreateControls()
{
    cvxTopTitle1 = make<cvxTopTitle>(this, "cvxTopTitle1", {0, 0, 591, 45});
    cvxTopTitle1->setCaption(lsMenus::kMenuMobile());
    cvxTopTitle1->setTextColor(Qt::white);
    PagePanel1 = make<QStackedWidget>(this, "PagePanel1", {0, 45, 591, 273});
    auto* page1 = new QWidget;
    auto* page2 = new QWidget;
    PagePanel1->addWidget(page1);
    PagePanel1->addWidget(page2);

    // Page 1: options and films.
    PBSuivant = make<QPushButton>(page1, "PBSuivant", {491, 234, 90, 28});
    PBSuivant->setText(lsCommuns::kSuivant());
    PBSuivant->setDefault(true);
    PBAnnuler1 = make<QPushButton>(page1, "PBAnnuler1", {395, 234, 90, 28});
    PBAnnuler1->setText(lsCommuns::kAnnuler());
    PBAnnuler1->setAutoDefault(false);

    GBOptions = make<QGroupBox>(page1, "GBOptions", {10, 4, 571, 128});
    GBOptions->setTitle(lsCommuns::kOptions());
    PMTailleMaxAffiche = make<QComboBox>(GBOptions, "PMTailleMaxAffiche", {200, 49, 70, 24});
    STPixels = label(GBOptions, "STPixels", {276, 50, 60, 22}, MPref2::kPixels());
    CBInclureAffiches = make<QCheckBox>(GBOptions, "CBInclureAffiches", {15, 25, 260, 22});
    CBInclureAffiches->setText(cvxMobileTextes::kInclureLesAffiches());
    CBInclureAffiches->setChecked(true);
    CBAfficherLesArticlesALaFin = make<QCheckBox>(GBOptions, "CBAfficherLesArticlesALaFin", {320, 25, 245, 22});
    CBAfficherLesArticlesALaFin->setText(MPref2::kAfficherLesArticlesALaFin());
    RBTitreArticleMode1 = make<QRadioButton>(GBOptions, "RBTitreArticleMode1", {400, 50, 165, 22});
    RBTitreArticleMode1->setText(MPref2::kTitreArticleMode1());
    RBTitreArticleMode1->setChecked(true);
    STAfficher = label(GBOptions, "STAfficher", {320, 50, 75, 22}, lsCommuns::kAfficher(), false,
                       Qt::AlignRight | Qt::AlignVCenter);
    RBTitreArticleMode2 = make<QRadioButton>(GBOptions, "RBTitreArticleMode2", {400, 74, 165, 22});
    RBTitreArticleMode2->setText(MPref2::kTitreArticleMode2());
    auto* groupeArticles = new QButtonGroup(this);
    groupeArticles->addButton(RBTitreArticleMode1);
    groupeArticles->addButton(RBTitreArticleMode2);
    CBSupprimerXBMC = make<QCheckBox>(GBOptions, "CBSupprimerXBMC", {15, 85, 290, 22});
    CBSupprimerXBMC->setText(lsMobile::kSupprimerCommentairesXBMC());
    CBSupprimerXBMC->setChecked(true);
    CBReduireAffiches = make<QCheckBox>(GBOptions, "CBReduireAffiches", {35, 50, 165, 22});
    CBReduireAffiches->setText(lsMobile::kReduireLaTailleDesAffichesA());
    CBReduireAffiches->setChecked(true);

    GBSelection = make<QGroupBox>(page1, "GBSelection", {10, 138, 571, 88});
    GBSelection->setTitle(cvxMobileTextes::kSelection());
    RBExporterSelection = make<QRadioButton>(GBSelection, "RBExporterSelection", {15, 55, 540, 22});
    RBExporterSelection->setText(cvxMobileTextes::kExporterLaSelection());
    RBExporterResultatRecherche = make<QRadioButton>(GBSelection, "RBExporterResultatRecherche", {15, 26, 200, 22});
    RBExporterResultatRecherche->setText(cvxMobileTextes::kExporterLeResultatDeLaRecherche());
    RBExporterResultatRecherche->setChecked(true);
    auto* groupeFilms = new QButtonGroup(this);
    groupeFilms->addButton(RBExporterSelection);
    groupeFilms->addButton(RBExporterResultatRecherche);
    PBRecherche = new cvxSearchButton(QStringLiteral("PBRechercheMenu"), GBSelection);
    PBRecherche->setObjectName(QStringLiteral("PBRecherche"));
    PBRecherche->setGeometry(220, 24, 240, 26);
    cvxDownArrow1 = make<cvxDownArrow>(PBRecherche, "cvxDownArrow1", {226, 11, 8, 4});

    ProgressBarMobile = make<QProgressBar>(page1, "ProgressBarMobile", {10, 238, 290, 20});
    ProgressBarMobile->setRange(0, 100);
    ProgressBarMobile->setValue(0);
    ProgressBarMobile->setTextVisible(false);
    ProgressBarMobile->hide();

    // Page 2: handing the file over.
    PBFermer = make<QPushButton>(page2, "PBFermer", {491, 234, 90, 28});
    PBFermer->setText(lsCommuns::kFermer());
    PBFermer->setAutoDefault(false);
    CEtat = make<QLabel>(page2, "CEtat", {10, 232, 32, 32});
    STEtat = label(page2, "STEtat", {48, 238, 140, 20}, lsMobile::kServeurArrete(), true);
    smallFont(STEtat);
    // Belongs to page 1 although it is made among the controls of page 2. It sits right of the
    // copy's progress bar, which ends at 10 + 290 = 300.
    STCompteurs = label(page1, "STCompteurs", {305, 238, 85, 20}, QStringLiteral("0/0"));
    smallFont(STCompteurs);
    STCompteurs->hide();
    GroupBox3 = make<QGroupBox>(page2, "GroupBox3", {10, 4, 571, 222});
    GroupBox3->setTitle(lsMobile::kServeurMobile());
    STPort = label(GroupBox3, "STPort", {15, 90, 40, 24}, MPref2::kPort(), false, Qt::AlignRight | Qt::AlignVCenter);
    EFPort = make<cvxTextField>(GroupBox3, "EFPort", {60, 90, 80, 24});
    EFPort->setText(QStringLiteral("8080"));
    StaticText2 = label(GroupBox3, "StaticText2", {15, 62, 540, 22}, lsMobile::kAideSelection(), true);
    STDetail = label(GroupBox3, "STDetail", {15, 120, 545, 58}, lsMobile::kAideMobile());
    STDetail->setWordWrap(true);
    STDetail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    smallFont(STDetail);
    STDetail->hide();
    STAdresse = label(GroupBox3, "STAdresse", {15, 186, 140, 26}, lsMobile::kServeurAdresse(), true,
                      Qt::AlignRight | Qt::AlignVCenter);
    STAdresse->hide();
    // The address and the port written here are never seen: both labels stay hidden until
    // EtatServeur gives them the real values.
    STInfoCnxAdresse = label(GroupBox3, "STInfoCnxAdresse", {160, 184, 180, 30}, QStringLiteral("255.255.255.255"));
    connectionFont(STInfoCnxAdresse);
    STInfoCnxAdresse->hide();
    STPortCnx = label(GroupBox3, "STPortCnx", {345, 186, 60, 26}, lsMobile::kServeurPort(), true,
                      Qt::AlignRight | Qt::AlignVCenter);
    STPortCnx->hide();
    STInfoCnxPort = label(GroupBox3, "STInfoCnxPort", {410, 184, 100, 30}, QStringLiteral("8080"));
    connectionFont(STInfoCnxPort);
    STInfoCnxPort->hide();
    STLibellePartage = label(GroupBox3, "STLibellePartage", {15, 26, 300, 26}, lsMobile::kAideSelectionPartage(), true);
    PBPartageFichier = make<QPushButton>(GroupBox3, "PBPartageFichier", {330, 24, 225, 28});
    PBPartageFichier->setText(lsMobile::kEnregistrerFichierMobile());
    PBPartageFichier->setAutoDefault(false);
    PBDemarrer = make<QPushButton>(GroupBox3, "PBDemarrer", {150, 88, 140, 28});
    PBDemarrer->setText(lsMobile::kDemarrerLeServeur());
    PBDemarrer->setAutoDefault(false);
    PBArreter = make<QPushButton>(GroupBox3, "PBArreter", {296, 88, 140, 28});
    PBArreter->setText(lsMobile::kArreterLeServeur());
    PBArreter->setAutoDefault(false);
    PBArreter->setEnabled(false);
    STTransfert = label(page2, "STTransfert", {370, 238, 115, 20}, lsMobile::kTransfertEnCours());
    smallFont(STTransfert);
    STTransfert->hide();
    PBTransfert = make<QProgressBar>(page2, "PBTransfert", {190, 238, 170, 20});
    PBTransfert->setRange(0, 100);
    PBTransfert->setValue(0);
    PBTransfert->setTextVisible(false);
    PBTransfert->hide();

    TimerHTTP = new QTimer(this);
    TimerHTTP->setObjectName(QStringLiteral("TimerHTTP"));
    TimerHTTP->setInterval(500);
    TimerMobile = new QTimer(this);
    TimerMobile->setObjectName(QStringLiteral("TimerMobile"));
    // Single shot, and started again by the tick only while films remain, so two slices can't
    // overlap. With slices of about 15 ms, the 10 ms pause lets the window repaint and take clicks
    // during the copy.
    TimerMobile->setInterval(10);
    TimerMobile->setSingleShot(true);

    // Connected once all the controls exist and have their first state. CBInclureAffiches is
    // checked before CBReduireAffiches is made, and its slot uses both, so an earlier connection
    // would reach a control that isn't there yet.
    connect(PBSuivant, &QPushButton::clicked, this, &WMobile::PBSuivant_Action);
    connect(PBAnnuler1, &QPushButton::clicked, this, &WMobile::PBAnnuler1_Action);
    connect(CBInclureAffiches, &QCheckBox::toggled, this, &WMobile::CBInclureAffiches_Action);
    connect(CBAfficherLesArticlesALaFin, &QCheckBox::toggled, this, &WMobile::CBAfficherLesArticlesALaFin_Action);
    connect(CBReduireAffiches, &QCheckBox::toggled, this, &WMobile::CBReduireAffiches_Action);
    // Both buttons of a pair emit toggled when the choice changes, the one released as well; the
    // test keeps the action for the one chosen.
    connect(RBExporterSelection, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBExporterSelection_Action();
    });
    connect(RBExporterResultatRecherche, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBExporterResultatRecherche_Action();
    });
    connect(PBFermer, &QPushButton::clicked, this, &WMobile::PBFermer_Action);
    connect(PBPartageFichier, &QPushButton::clicked, this, &WMobile::PBPartageFichier_Action);
    connect(PBDemarrer, &QPushButton::clicked, this, &WMobile::PBDemarrer_Action);
    connect(PBArreter, &QPushButton::clicked, this, &WMobile::PBArreter_Action);
    connect(TimerHTTP, &QTimer::timeout, this, &WMobile::TimerHTTP_Action);
    connect(TimerMobile, &QTimer::timeout, this, &WMobile::TimerMobile_Action);
}

void WMobile::Event_Open()
{
    CEtat->setPixmap(cvxPictures::picture(QStringLiteral("service_stopped"))
                         .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    serverFiles = MPref2::PreferencesGetMobileFolder();

    // The poster widths, 320 chosen.
    PMTailleMaxAffiche->addItems({QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300"),
                                  QStringLiteral("320"), QStringLiteral("400")});
    PMTailleMaxAffiche->setCurrentIndex(3);

    const bool articles =
        MPref2::AsBoolean(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/articles_a_la_fin")));
    CBAfficherLesArticlesALaFin->setChecked(articles);
    // Called by hand because setChecked emits toggled only on a change. The box starts unchecked,
    // so a preference of false would otherwise leave the label and the two mode buttons enabled.
    CBAfficherLesArticlesALaFin_Action();
    // A stored mode other than 1 selects mode 2, so one of the two buttons is chosen whatever the
    // preference holds.
    const qint64 mode = MPref2::AsInteger(
        MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/articles_a_la_fin_mode")));
    (mode == 1 ? RBTitreArticleMode1 : RBTitreArticleMode2)->setChecked(true);

    // With no selected films the search result stays the choice made in CreateControls, so the
    // page still has a source to export from.
    if (m_choix.selection.isEmpty()) {
        RBExporterSelection->setEnabled(false);
    } else {
        RBExporterSelection->setText(
            RBExporterSelection->text() + QStringLiteral(" - ") +
            Commun::LibelleDynamique(lsCommuns::kFilms(), QString::number(m_choix.selection.size())));
    }
    PBRecherche->open(m_choix.recherches);
}

void WMobile::keyPressEvent(QKeyEvent* event)
{
    // Esc presses the cancel button of the page shown.
    if (event->key() == Qt::Key_Escape) {
        // PBFermer is disabled while the server listens, so Esc does nothing then: the server has
        // to be stopped first.
        QPushButton* bouton = PagePanel1->currentIndex() == 0 ? PBAnnuler1 : PBFermer;
        if (bouton->isEnabled())
            bouton->click();
        // The key is used up even when the button is disabled. Passed on, QDialog would take Esc
        // as a reject and hide the dialog behind the buttons' back.
        return;
    }
    QDialog::keyPressEvent(event);
}

// Read again for each slice. The values hold for the whole run because PBSuivant_Action disables
// the option boxes before the first one. A disabled box still reports its check: reduireAffiches
// can be true without posters, and PreparerFilm tests both.
cvxMobileExport::Options WMobile::options() const
{
    cvxMobileExport::Options o;
    o.inclureAffiches = CBInclureAffiches->isChecked();
    o.reduireAffiches = CBReduireAffiches->isChecked();
    // The items of the list must stay plain numbers, as other text would give a width of 0.
    o.largeurMax = PMTailleMaxAffiche->currentText().toLongLong();
    o.articlesALaFin = CBAfficherLesArticlesALaFin->isChecked();
    o.modeArticle = RBTitreArticleMode1->isChecked() ? 1 : 2;
    o.supprimerXBMC = CBSupprimerXBMC->isChecked();
    return o;
}

QString WMobile::fichierMobile() const
{
    return QDir(MPref2::PreferencesGetMobileFolder()).filePath(QLatin1String(cvxMobileExport::kNomFichier));
}

void WMobile::CBInclureAffiches_Action()
{
    const bool on = CBInclureAffiches->isChecked();
    STPixels->setEnabled(on);
    CBReduireAffiches->setEnabled(on);
    // The width matters only when posters are both included and reduced, so checking this box
    // again with the reduction off leaves the list disabled.
    PMTailleMaxAffiche->setEnabled(on && CBReduireAffiches->isChecked());
}

void WMobile::CBReduireAffiches_Action()
{
    // Needs no look at CBInclureAffiches: this box can be clicked only while posters are included.
    PMTailleMaxAffiche->setEnabled(CBReduireAffiches->isChecked());
}

void WMobile::CBAfficherLesArticlesALaFin_Action()
{
    const bool on = CBAfficherLesArticlesALaFin->isChecked();
    STAfficher->setEnabled(on);
    RBTitreArticleMode1->setEnabled(on);
    RBTitreArticleMode2->setEnabled(on);
}

void WMobile::RBExporterSelection_Action()
{
    PBRecherche->setEnabled(false);
}

void WMobile::RBExporterResultatRecherche_Action()
{
    PBRecherche->setEnabled(true);
}

// Lets the user try again after an empty result or a read error; the next Preparer begins by
// closing what the last run left. The search button comes back only when the search is the chosen
// source.
void WMobile::ReactiverPage1()
{
    ProgressBarMobile->hide();
    STCompteurs->hide();
    PBSuivant->setEnabled(true);
    GBOptions->setEnabled(true);
    GBSelection->setEnabled(true);
    PBRecherche->setEnabled(RBExporterResultatRecherche->isChecked());
}

void WMobile::PBSuivant_Action()
{
    PBSuivant->setEnabled(false);
    GBOptions->setEnabled(false);
    GBSelection->setEnabled(false);
    PBRecherche->setEnabled(false);
    STCompteurs->setText(QString());

    // Preparer has to come first: it opens the connection that ChoisirRecherche searches through,
    // and it empties the list of films that either choice then fills.
    cvxError outcome = m_export.Preparer(cvxProfileDatabase::FromPreferences(), fichierMobile(),
                                         MPref2::PreferencesGetTemporaryFolder());
    if (!outcome) {
        if (RBExporterResultatRecherche->isChecked()) {
            const cvxDBSearch recherche = PBRecherche->search();
            outcome = m_export.ChoisirRecherche(&recherche);
        } else {
            m_export.ChoisirFilms(m_choix.selection);
        }
    }
    // The controls stay disabled after this error, which leaves Cancel as the way out; its Fermer
    // drops the unfinished file.
    if (outcome) {
        MErreurs::Afficher(outcome, this);
        return;
    }
    // With an empty list CopierFilms skips its loop and goes straight to closing and replacing, so
    // one direct call does the whole export without the timer.
    if (m_export.nbFilms() == 0) {
        // Nothing to copy is a whole export all the same: its empty file takes the earlier one's place.
        if (m_export.CopierFilms(options()) == cvxMobileExport::Etape::ErreurEcriture) {
            MErreurs::Afficher(m_export.erreur(), this);
            return;
        }
        Commun::AlertBox(cvxMobileTextes::kAucunFilmAExporter(), this);
        ReactiverPage1();
        return;
    }
    // Enter moves on with the run, from Next to the Close button of page 2.
    PBSuivant->setDefault(false);
    PBFermer->setDefault(true);
    ProgressBarMobile->setMaximum(int(m_export.nbFilms()));
    ProgressBarMobile->setValue(0);
    ProgressBarMobile->show();
    STCompteurs->setText(QStringLiteral("0/") + QString::number(m_export.nbFilms()));
    STCompteurs->show();
    // Cleared before the guard and the timer are set up, since both consult it: a value left at
    // true would make the first tick return without copying or starting the timer again.
    mArret = false;
    // The close box is Cancel, handed on after the guard has let the close event go.
    mGarde = std::make_unique<cvxRunGuard>(
        this,
        [this] {
            mArret = true;
            // Queued because PBAnnuler1_Action resets mGarde: called directly, it would destroy
            // the guard while this function of the guard is still running.
            QMetaObject::invokeMethod(this, &WMobile::PBAnnuler1_Action, Qt::QueuedConnection);
        },
        [this] { return mArret; });
    TimerMobile->start();
}

void WMobile::TimerMobile_Action()
{
    // A cancel is already on its way, so nothing more is copied and the timer isn't started again.
    if (mArret)
        return;
    // While this is set, PBAnnuler1_Action leaves the export alone. Closing it there would destroy
    // the database connections that CopierFilms is still using further up the stack.
    mDansCopie = true;
    const cvxMobileExport::Etape etape = m_export.CopierFilms(options());
    mDansCopie = false;
    // The cancel that came during the slice is finished here, now that CopierFilms has returned.
    // It wins over the slice's result, even when that was the last one.
    if (mArret) {
        PBAnnuler1_Action();
        return;
    }
    // The run is over, so the guard goes before the messages below and the close box no longer
    // means a cancelled copy.
    if (etape != cvxMobileExport::Etape::Suite)
        mGarde.reset();
    // The index is the number of films copied: if the fourth of 10 fails, the bar and the counter
    // stop at 3/10.
    ProgressBarMobile->setValue(int(m_export.indiceTraitement()));
    STCompteurs->setText(QString::number(m_export.indiceTraitement()) + QLatin1Char('/') +
                         QString::number(m_export.nbFilms()));
    switch (etape) {
    case cvxMobileExport::Etape::Suite:
        TimerMobile->start();
        return;
    case cvxMobileExport::Etape::Fini:
        PagePanel1->setCurrentIndex(1);
        // The posters the file goes without, each named.
        if (!m_export.affichesOmises().isEmpty())
            Commun::AlertBox(lsMobile::kAffichesOmises().arg(m_export.affichesOmises().size()),
                             m_export.affichesOmises(), this);
        return;
    // Unlike a read error, this leaves the options and Next disabled, with Cancel still available.
    case cvxMobileExport::Etape::ErreurEcriture:
        ProgressBarMobile->hide();
        STCompteurs->hide();
        MErreurs::Afficher(m_export.erreur(), this);
        return;
    case cvxMobileExport::Etape::ErreurLecture:
        ReactiverPage1();
        // An index of 0 means that not even the first film was copied, so the message adds that
        // there is none to export.
        Commun::AlertBox(m_export.indiceTraitement() == 0
                             ? cvxMobileTextes::kErreurExportation() + QStringLiteral("\r\r") +
                                   cvxMobileTextes::kAucunFilmAExporter()
                             : cvxMobileTextes::kErreurExportation(),
                         this);
        return;
    }
}

void WMobile::PBAnnuler1_Action()
{
    mArret = true;
    // Clicked during a wait of the copy: the copy gives up, and its tick ends the run.
    if (mDansCopie)
        return;
    // The guard turns a close request into a cancel, so it has to go before close() is called. The
    // timer is stopped before Fermer for the same kind of reason: no tick may find the export
    // closed.
    mGarde.reset();
    TimerMobile->stop();
    m_export.Fermer();
    // The dialog is deleted later, from the event loop, so a tick that called this slot still
    // returns into a living object.
    close();
}

void WMobile::PBFermer_Action()
{
    // The server is stopped before the dialog closes. After a complete export the new file already
    // has its final place, so Fermer lets go of the reading connection and leaves the file alone.
    TimerMobile->stop();
    if (server) {
        server->StopListening();
        server.reset();
    }
    m_export.Fermer();
    close();
}

bool WMobile::ConfirmerEcrasementMobile()
{
    const QString nom = QLatin1String(cvxMobileExport::kNomFichier);
    QMessageBox box(QMessageBox::Warning, windowTitle(),
                    Commun::LibelleDynamique(cvxMobileTextes::kCeFichierExisteDeja(), nom), QMessageBox::NoButton,
                    this);
    box.setInformativeText(Commun::LibelleDynamique(cvxMobileTextes::kSouhaitezVousRemplacer(), nom));
    QPushButton* remplacer = box.addButton(lsCommuns::kRemplacer(), QMessageBox::AcceptRole);
    box.addButton(lsCommuns::kNePasRemplacer(), QMessageBox::RejectRole);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
    // Leaving the box with Esc counts as the reject button, so the existing file is replaced only
    // after a click on the accepting one.
    return box.clickedButton() == remplacer;
}

// Empty when the user gives up, which the caller takes as nothing to do and passes over without a
// message.
QString WMobile::ChoisirDossierPartage()
{
    QFileDialog dialog(this, lsMobile::kEnregistrerFichierMobile());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, lsMobile::kEnregistrerFichierMobile());
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void WMobile::PBPartageFichier_Action()
{
    const QString source = fichierMobile();
    const QString dossier = ChoisirDossierPartage();
    if (dossier.isEmpty())
        return;
    const QString nom = QLatin1String(cvxMobileExport::kNomFichier);
    // Settled before the copy, because Copier would put its file over whatever bears that name.
    // The case of the same file must return: source and destination would be one.
    switch (cvxMobilePartage::Examiner(source, dossier)) {
    case cvxMobilePartage::Cible::MemeFichier:
        // The generated file itself: it stays as it is.
        Commun::AlertBox(Commun::LibelleDynamique(lsMobile::kFichierGenereExisteDeja(), nom), this);
        return;
    case cvxMobilePartage::Cible::Existe:
        if (!ConfirmerEcrasementMobile()) {
            Commun::AlertBox(Commun::LibelleDynamique(lsMobile::kFichierGenereExisteDeja(), nom), this);
            return;
        }
        break;
    case cvxMobilePartage::Cible::Libre:
        break;
    }
    if (const cvxError erreur = cvxMobilePartage::Copier(source, dossier)) {
        MErreurs::AfficherErreur(0, cvxMobileTextes::kErreurExportation(), erreur.text());
        return;
    }
    Commun::AlertBox(Commun::LibelleDynamique(cvxMobileTextes::kFichierCree(), nom) + QStringLiteral("\r\r") +
                         cvxMobileTextes::kCopieMobile(),
                     this);
}

void WMobile::PBDemarrer_Action()
{
    // The server object is kept if it is still there, and the signal is connected only when one is
    // made. A second connection would show each error twice.
    if (!server) {
        server = std::make_unique<HTTPServer>();
        connect(server.get(), &HTTPServer::erreurServeur, this, &WMobile::ErreurServeur);
    }
    // The folder is set before listening starts, so that the first request already finds it.
    server->rootDir = serverFiles;
    (void)server->Listen(HTTPServer::PortDepuisTexte(EFPort->text()));
    // A transfer cut off by an earlier stop may have left this at true, which would show the
    // progress bar with no client connected.
    gTransfertEnCours = false;
    gServeurActif = true;
    TimerHTTP->start();
    EtatServeur(true);
}

void WMobile::ErreurServeur(qint64 code)
{
    Commun::AlertBox(QStringLiteral("Server Error: ") + QString::number(code), this);
}

// Only clears the flag and leaves the labels and buttons as they are: the next tick of TimerHTTP,
// within about 500 ms, sees it and puts the page back to its stopped state.
void WMobile::PBArreter_Action()
{
    PBTransfert->hide();
    STTransfert->hide();
    if (server)
        server->StopListening();
    server.reset();
    gServeurActif = false;
}

void WMobile::TimerHTTP_Action()
{
    // The flag is polled, so this tick also ends the polling: once the page shows the stopped
    // state, the timer rests until the next start.
    if (!gServeurActif) {
        EtatServeur(false);
        TimerHTTP->stop();
    } else if (gTransfertEnCours) {
        PBTransfert->show();
        STTransfert->show();
        // The sizes are in 64 bits and the bar takes an int, hence the cap. A size of 0 makes the
        // range 0 to 0, which Qt draws as a busy bar.
        PBTransfert->setMaximum(int(qMin<qint64>(gTransfertTailleKo, INT_MAX)));
        // QProgressBar ignores a value above its maximum, so the count is capped: 5003 sent of
        // 5000 shows a full bar instead of one stuck at its last value.
        PBTransfert->setValue(int(qMin<qint64>(gTransfertEnvoyeKo, gTransfertTailleKo)));
    } else {
        PBTransfert->hide();
        STTransfert->hide();
    }
}

void WMobile::EtatServeur(bool enMarche)
{
    // Asks the server itself, so a Listen that failed shows the stopped state even though the
    // caller passed true. It also implies that server isn't null, which the port below relies on.
    const bool marche = enMarche && server && server->IsListening();
    STDetail->setVisible(marche);
    STAdresse->setVisible(marche);
    STPortCnx->setVisible(marche);
    STInfoCnxAdresse->setVisible(marche);
    STInfoCnxAdresse->setText(marche ? cvxMobilePartage::AdresseLocale(QNetworkInterface::allAddresses()) : QString());
    STInfoCnxPort->setVisible(marche);
    // The port comes from the server and not from the text field, so the phone is given the one
    // really in use.
    STInfoCnxPort->setText(marche ? QString::number(server->serverPort()) : QString());
    PBDemarrer->setEnabled(!marche);
    PBArreter->setEnabled(marche);
    STPort->setEnabled(!marche);
    EFPort->setEnabled(!marche);
    STEtat->setText(marche ? lsMobile::kServeurDemarre() : lsMobile::kServeurArrete());
    CEtat->setPixmap(
        cvxPictures::picture(marche ? QStringLiteral("service_started") : QStringLiteral("service_stopped"))
            .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // While the server listens, closing and saving to a folder are disabled, and Esc with them,
    // since it presses this same button.
    PBFermer->setEnabled(!marche);
    STLibellePartage->setEnabled(!marche);
    PBPartageFichier->setEnabled(!marche);
}
