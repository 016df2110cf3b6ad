/*
 * Builds and drives the window that searches the Internet for a film and compares the values found
 * with those it has now. OuvrirListe and OuvrirEdition store the mode and its data, then run the
 * window modally; the first show event calls Event_Open, which loads the current values, proposes
 * keywords and may start a search. Title searches and detail reads go through Requetes, while
 * session holds the state the handlers share: film, chosen site, review rows and images. Choosing
 * a title asks for its details, and focusing the keyword field empties the previous result.
 * Closing in any way passes through done, which stops the requests and releases the single
 * instance.
 */
#include "WRechercheInternet.h"

#include "CommunGlobals.h"
#include "CommunImages.h"
#include "CommunMenuScript.h"
#include "CommunSources.h"
#include "CommunUI.h"
#include "MPref2.h"
#include "WMentionLegaleSite.h"
#include "cvxAnchors.h"
#include "cvxAppServices.h"
#include "cvxBrowser.h"
#include "cvxButton.h"
#include "cvxDatabase.h"
#include "cvxDownArrow.h"
#include "cvxLookupForm.h"
#include "cvxLookupRequests.h"
#include "cvxLookupRowDelegate.h"
#include "cvxLookupScriptRunner.h"
#include "cvxPicture.h"
#include "cvxPictures.h"
#include "cvxTextArea.h"
#include "cvxTextField.h"
#include "cvxTexts.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsDB.h"
#include "lsPrincipal.h"
#include "lsRechercheInternet.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QUrl>

namespace {

// The single open window. A QPointer returns to null by itself when the dialog is deleted, so
// neither the deletion in OuvrirListe nor the one that follows exec() leaves a dangling address
// here.
QPointer<WRechercheInternet> gFenetre;

// The menu texts live with the main window, a later folder: read through the same table.
QString kMenuInternet()
{
    return cvxTexts::lookup("lsMenus.kMenuInternet", "Internet");
}

QString kMenuRecherche()
{
    return cvxTexts::lookup("lsMenus.kMenuRecherche", "Search");
}

// Plain int copies of the anchor constants, so that they combine with | into the int that placer
// takes and converts back to cvxAnchors::Locks.
constexpr int L = cvxAnchors::LockLeft;
constexpr int T = cvxAnchors::LockTop;
constexpr int R = cvxAnchors::LockRight;
constexpr int B = cvxAnchors::LockBottom;

const QColor kBleuEtat(0x0F, 0x7F, 0xFE);

// Changes only the text colour: the label's own palette is copied first, so its other colours stay
// as they were.
void colorer(QLabel* label, const QColor& couleur)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, couleur);
    label->setPalette(palette);
}

// With no size given, returns the application font two points smaller, so 13 becomes 11. The floor
// of 1 matters because setPointSize refuses zero or less, and pointSize() is -1 for a font defined
// in pixels.
QFont petitePolice(int taille = 0)
{
    QFont police = QApplication::font();
    police.setPointSize(taille > 0 ? taille : std::max(1, police.pointSize() - 2));
    return police;
}

// The parent owns the line returned; the caller still has to give it a position with placer.
QFrame* separateur(QWidget* parent, const char* nom)
{
    auto* ligne = new QFrame(parent);
    ligne->setObjectName(QString::fromLatin1(nom));
    ligne->setFrameShape(QFrame::HLine);
    ligne->setFrameShadow(QFrame::Sunken);
    return ligne;
}

} // namespace

// The parent counts only when the window is created: while one is open, the same window comes back
// and the argument is ignored.
WRechercheInternet* WRechercheInternet::instance(QWidget* parent)
{
    if (!gFenetre)
        gFenetre = new WRechercheInternet(parent);
    return gFenetre;
}

// Never creates the window, unlike instance: the result is null when none is open, so the caller
// must test it.
WRechercheInternet* WRechercheInternet::openInstance()
{
    return gFenetre;
}

// Mode, database and selection must be stored before session.Ouvrir and LireFilmSousRevue, which
// prepare the first film. Returns the dialog's result, or Rejected when the film could not be
// read.
int WRechercheInternet::OuvrirListe(QWidget* parent, cvxDatabase* db, const QList<qint64>& selection)
{
    WRechercheInternet* fenetre = instance(parent);
    fenetre->setModeRecherche(QString::fromLatin1(Commun::kModeListe));
    fenetre->setDatabase(db);
    fenetre->setSelection(selection);
    // The film is read before the window opens: a film that could not be read, or whose read the
    // user stopped, opens nothing (its failure told once), rather than a window of empty values.
    fenetre->session.Ouvrir();
    if (!fenetre->LireFilmSousRevue()) {
        // exec has not run, so nothing else would delete the window, and done is not called: the
        // remembered window position stays untouched. The deletion also sets gFenetre back to
        // null, so the next call builds a new window.
        delete fenetre;
        return QDialog::Rejected;
    }
    // Tells Event_Open that the session is open and the film read; without it both steps would be
    // done a second time when the window shows.
    fenetre->mFilmLu = true;
    return fenetre->exec();
}

// No film is read here: the values come from the caller, and Event_Open opens the session when the
// window shows. The fusionner function is kept for the life of the window, so whatever it captures
// must last until exec returns.
int WRechercheInternet::OuvrirEdition(QWidget* parent, const cvxLookupEdition& valeursActuelles,
                                      const std::function<void(const cvxLookupFusion&)>& fusionner)
{
    WRechercheInternet* fenetre = instance(parent);
    fenetre->setModeRecherche(QString::fromLatin1(Commun::kModeEdition));
    fenetre->setValeursActuelles(valeursActuelles);
    fenetre->setFusionEdition(fusionner);
    return fenetre->exec();
}

// Matches the whole name with its case: "Open" is found, "open" is not.
bool WRechercheInternet::IsEventImplemented(const QString& eventName)
{
    static const QStringList evenements = {QStringLiteral("Open"), QStringLiteral("Close"), QStringLiteral("Resized"),
                                           QStringLiteral("Resizing")};
    return evenements.contains(eventName);
}

// List mode is the default until an opener sets another. The open handlers run after
// CreateControls because they write to the controls: PMSite_Open, for one, reaches the option
// pages, the radio buttons and the keyword label.
WRechercheInternet::WRechercheInternet(QWidget* parent)
    : QDialog(parent)
    , mModeRecherche(QString::fromLatin1(Commun::kModeListe))
{
    // With this attribute, exec() deletes the dialog before it returns. The openers may therefore
    // use only the returned int afterwards, not the window pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    // The controls' open handlers, in form order.
    PBCancelDebug->setVisible(true);
    PMSite_Open();
    LBTitres_Open();
    LBDetail_Open();
    STTailleImageActuelle->clear();
    STTailleImage->clear();
}

WRechercheInternet::~WRechercheInternet() = default;

// This setter and the next four only store their value and refresh no control. Event_Open uses the
// values at the first show, so they have to be set before exec.
void WRechercheInternet::setModeRecherche(const QString& mode)
{
    mModeRecherche = mode;
}

void WRechercheInternet::setDatabase(cvxDatabase* db)
{
    mDatabase = db;
}

void WRechercheInternet::setSelection(const QList<qint64>& ids)
{
    session.selection = ids;
}

void WRechercheInternet::setValeursActuelles(const cvxLookupEdition& valeurs)
{
    mValeursActuelles = valeurs;
}

void WRechercheInternet::setFusionEdition(const std::function<void(const cvxLookupFusion&)>& fusionner)
{
    mFusionner = fusionner;
}

// Ignores case, and treats a mode other than kModeEdition as list mode.
bool WRechercheInternet::modeEdition() const
{
    return mModeRecherche.compare(QLatin1String(Commun::kModeEdition), Qt::CaseInsensitive) == 0;
}

// The opening size is also the maximum, so the window can only shrink, by at most 45 pixels in
// width (950 to 905) and 44 in height (704 to 660). The design size given to cvxAnchors matches
// the coordinates used in the two control methods.
void WRechercheInternet::Layout()
{
    setObjectName(QStringLiteral("WRechercheInternet"));
    setWindowTitle(kMenuInternet());
    setWindowModality(Qt::WindowModal);
    // Not resizable by the user, no window buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(950, 704);
    setMinimumSize(905, 660);
    setMaximumSize(950, 704);
    cvxAnchors::setDesignSize(this, QSize(950, 704));
}

// The order counts: the second part puts its controls in GBRecherche, which the first part
// creates.
void WRechercheInternet::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
}

// Takes left and top in window coordinates, whatever the parent, and subtracts the parent's own
// window position. GBRecherche stands at 21, 45, so STMotCle given at 30, 126 lands at 9, 81
// inside it. A parent inside the window must have been placed first or carry cvxOrigine: a missing
// property reads as 0, 0 and would shift the child by the parent's position.
void WRechercheInternet::placer(QWidget* control, int left, int top, int width, int height, int locks)
{
    const QPoint origine =
        control->parentWidget() == this ? QPoint() : control->parentWidget()->property("cvxOrigine").toPoint();
    // Keeps the window position, not the one relative to the parent, so that nesting works at any
    // depth: the arrow given at 373, 80 inside PMSite at 132, 68 lands at 241, 12.
    control->setProperty("cvxOrigine", QPoint(left, top));
    cvxAnchors::place(control, left - origine.x(), top - origine.y(), width, height, cvxAnchors::Locks(locks));
}

void WRechercheInternet::_CreateControls0()
{
    Separator1 = separateur(this, "Separator1");
    placer(Separator1, 20, 654, 912, 4, L | B);

    // Starts at 136 to leave room for ProgressBar1 on its left, which spans 21 to 121.
    // PBStop_Action moves it to the bar's place once the bar is hidden.
    STEtat = new QLabel(this);
    STEtat->setObjectName(QStringLiteral("STEtat"));
    STEtat->setFont(petitePolice());
    colorer(STEtat, kBleuEtat);
    placer(STEtat, 136, 630, 794, 20, L | B);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(false);
    placer(ProgressBar1, 21, 631, 100, 20, L | B);

    PBOK = new QPushButton(lsCommuns::kOK(), this);
    PBOK->setObjectName(QStringLiteral("PBOK"));
    // An auto-default button takes the Enter key when it has the focus. It is turned off here and
    // on the other buttons so that Enter keeps going to PBGo, the default one.
    PBOK->setAutoDefault(false);
    placer(PBOK, 863, 664, 69, 20, L | B);
    connect(PBOK, &QPushButton::clicked, this, &WRechercheInternet::PBOK_Action);

    LBDecode = new QTreeWidget(this);
    LBDecode->setObjectName(QStringLiteral("LBDecode"));
    LBDecode->setColumnCount(2);
    LBDecode->setHeaderLabels({QStringLiteral("Ligne"), QStringLiteral("N°")});
    LBDecode->header()->resizeSection(0, 780);
    LBDecode->setRootIsDecorated(false);
    LBDecode->setFont(petitePolice(10));
    LBDecode->setVisible(false);
    // At x 960 it lies beyond the window's maximum width of 950, and it is hidden as well; the
    // code here only empties it before a detail read and on a stop.
    placer(LBDecode, 960, 318, 148, 70, L | T);

    PBCancelDebug = new QPushButton(lsCommuns::kAnnuler(), this);
    PBCancelDebug->setObjectName(QStringLiteral("PBCancelDebug"));
    PBCancelDebug->setAutoDefault(false);
    placer(PBCancelDebug, 769, 664, 90, 20, L | B);
    connect(PBCancelDebug, &QPushButton::clicked, this, &WRechercheInternet::PBCancelDebug_Action);

    GBRecherche = new QGroupBox(kMenuRecherche(), this);
    GBRecherche->setObjectName(QStringLiteral("GBRecherche"));
    placer(GBRecherche, 21, 45, 911, 164, L | T);

    STMotCle = new QLabel(lsRechercheInternet::kMotsCles(), GBRecherche);
    STMotCle->setObjectName(QStringLiteral("STMotCle"));
    STMotCle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placer(STMotCle, 30, 126, 90, 22, L | T);

    EFUrl = new cvxTextField(GBRecherche);
    EFUrl->setObjectName(QStringLiteral("EFUrl"));
    placer(EFUrl, 134, 126, 197, 22, L | T);
    // Sends the field's events through eventFilter, where gaining the focus triggers
    // EFUrl_GotFocus.
    EFUrl->installEventFilter(this);

    STSiteRecherche = new QLabel(lsCommuns::kSiteDeRecherche(), GBRecherche);
    STSiteRecherche->setObjectName(QStringLiteral("STSiteRecherche"));
    STSiteRecherche->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placer(STSiteRecherche, 31, 68, 90, 20, L | T);

    STMotCle1 = new QLabel(lsDB::kDBTitreVF(), GBRecherche);
    STMotCle1->setObjectName(QStringLiteral("STMotCle1"));
    STMotCle1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placer(STMotCle1, 30, 101, 90, 22, L | T);

    STTitre = new QLabel(GBRecherche);
    STTitre->setObjectName(QStringLiteral("STTitre"));
    // A title may contain characters such as < or &; plain text shows them as they are instead of
    // reading them as markup.
    STTitre->setTextFormat(Qt::PlainText);
    colorer(STTitre, kBleuEtat);
    placer(STTitre, 134, 101, 309, 22, L | T);

    Separator2 = separateur(GBRecherche, "Separator2");
    placer(Separator2, 31, 96, 429, 4, L | T);

    LBTitres = new QTreeWidget(GBRecherche);
    LBTitres->setObjectName(QStringLiteral("LBTitres"));
    LBTitres->setColumnCount(2);
    LBTitres->setRootIsDecorated(false);
    LBTitres->setSelectionMode(QAbstractItemView::SingleSelection);
    LBTitres->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LBTitres->setItemDelegate(new cvxLookupRowDelegate(-1, LBTitres));
    LBTitres->header()->setStretchLastSection(true);
    LBTitres->header()->resizeSection(0, 0);
    // The identifier column stays hidden: the user sees only titles, and LBTitres_Change works
    // from the row's position rather than from this column.
    LBTitres->setColumnHidden(0, true);
    placer(LBTitres, 469, 67, 450, 112, L | T | R);
    connect(LBTitres, &QTreeWidget::itemSelectionChanged, this, &WRechercheInternet::LBTitres_Change);

    STEtatListe = new QLabel(GBRecherche);
    STEtatListe->setObjectName(QStringLiteral("STEtatListe"));
    STEtatListe->setFont(petitePolice());
    colorer(STEtatListe, kBleuEtat);
    placer(STEtatListe, 472, 185, 447, 20, L | T);

    PPOptions = new QStackedWidget(GBRecherche);
    PPOptions->setObjectName(QStringLiteral("PPOptions"));
    placer(PPOptions, 53, 153, 390, 50, L | T);
    // The page index is the one SelectionSiteRecherche receives in choix.page: 0 is empty, 1 holds
    // the keywords or EAN choice, 2 the year and the roles, 3 two check boxes with a radio pair, 4
    // a radio pair alone. Adding or reordering pages here would show the wrong options for a
    // source.
    QWidget* pages[5];
    for (int i = 0; i < 5; ++i) {
        pages[i] = new QWidget(PPOptions);
        // The stack positions its pages itself, so they never pass through placer and need their
        // origin set by hand. It equals that of PPOptions: Label1, given at 53, 157, lands at 0, 4
        // in its page. If PPOptions moves, this point must move with it.
        pages[i]->setProperty("cvxOrigine", QPoint(53, 153));
        cvxAnchors::setDesignSize(pages[i], QSize(390, 50));
        PPOptions->addWidget(pages[i]);
    }

    RBDVDfrMotsCles = new QRadioButton(lsRechercheInternet::kMotsCles(), pages[1]);
    RBDVDfrMotsCles->setObjectName(QStringLiteral("RBDVDfrMotsCles"));
    placer(RBDVDfrMotsCles, 132, 157, 100, 20, L | T);
    RBDVDfrEAN = new QRadioButton(lsRechercheInternet::kEAN(), pages[1]);
    RBDVDfrEAN->setObjectName(QStringLiteral("RBDVDfrEAN"));
    placer(RBDVDfrEAN, 244, 157, 110, 20, L | T);
    // clicked is emitted for the user's action and not by setChecked, so the initial checks made
    // below do not call these handlers.
    connect(RBDVDfrMotsCles, &QRadioButton::clicked, this, &WRechercheInternet::RBDVDfrMotsCles_Action);
    connect(RBDVDfrEAN, &QRadioButton::clicked, this, &WRechercheInternet::RBDVDfrEAN_Action);

    Label1 = new QLabel(lsDB::kDBAnnee(), pages[2]);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placer(Label1, 53, 157, 67, 20, L | T);
    CBRoles = new QCheckBox(lsRechercheInternet::kInclureLesRoles(), pages[2]);
    CBRoles->setObjectName(QStringLiteral("CBRoles"));
    placer(CBRoles, 227, 157, 209, 20, L | T);
    connect(CBRoles, &QCheckBox::clicked, this, &WRechercheInternet::CBRoles_Action);
    EFAnnee = new QLineEdit(pages[2]);
    EFAnnee->setObjectName(QStringLiteral("EFAnnee"));
    placer(EFAnnee, 134, 157, 80, 22, L | T);

    CBInclure1 = new QCheckBox(lsRechercheInternet::kInclureLesRoles(), pages[3]);
    CBInclure1->setObjectName(QStringLiteral("CBInclure1"));
    placer(CBInclure1, 135, 157, 149, 20, L | T);
    CBInclure2 = new QCheckBox(lsRechercheInternet::kInclureLesNotes(), pages[3]);
    CBInclure2->setObjectName(QStringLiteral("CBInclure2"));
    placer(CBInclure2, 135, 180, 149, 20, L | T);
    RBRadio1 = new QRadioButton(QStringLiteral("Radio 1"), pages[3]);
    RBRadio1->setObjectName(QStringLiteral("RBRadio1"));
    placer(RBRadio1, 296, 157, 147, 20, L | T);
    RBRadio2 = new QRadioButton(QStringLiteral("Radio 2"), pages[3]);
    RBRadio2->setObjectName(QStringLiteral("RBRadio2"));
    placer(RBRadio2, 296, 180, 147, 20, L | T);
    RBRadio11 = new QRadioButton(QStringLiteral("Radio 1"), pages[4]);
    RBRadio11->setObjectName(QStringLiteral("RBRadio11"));
    placer(RBRadio11, 135, 157, 123, 20, L | T);
    RBRadio12 = new QRadioButton(QStringLiteral("Radio 2"), pages[4]);
    RBRadio12->setObjectName(QStringLiteral("RBRadio12"));
    placer(RBRadio12, 270, 157, 123, 20, L | T);

    // Three separate pairs: a choice clears only its own pair's other button.
    for (const auto& paire :
         {std::pair{RBDVDfrMotsCles, RBDVDfrEAN}, std::pair{RBRadio1, RBRadio2}, std::pair{RBRadio11, RBRadio12}}) {
        // The groups are exclusive by default and belong to the window, which deletes them with
        // itself.
        auto* groupe = new QButtonGroup(this);
        groupe->addButton(paire.first);
        groupe->addButton(paire.second);
        // Starts each pair with its first button checked, so that one of the two is always chosen:
        // for DVDfr the search begins in keyword mode.
        paire.first->setChecked(true);
    }

    PMSite = new QPushButton(GBRecherche);
    PMSite->setObjectName(QStringLiteral("PMSite"));
    PMSite->setAutoDefault(false);
    placer(PMSite, 132, 68, 260, 24, L | T);
    connect(PMSite, &QPushButton::clicked, this, &WRechercheInternet::PMSite_Action);

    cvxDownArrow2 = new cvxDownArrow(PMSite);
    cvxDownArrow2->setObjectName(QStringLiteral("cvxDownArrow2"));
    cvxDownArrow2->setFocusPolicy(Qt::NoFocus);
    // The arrow is drawn over PMSite as its child; letting the mouse through makes a click on it
    // open the site menu like a click on the rest of the button.
    cvxDownArrow2->setAttribute(Qt::WA_TransparentForMouseEvents);
    placer(cvxDownArrow2, 373, 80, 8, 4, T | R);
}

void WRechercheInternet::_CreateControls1()
{
    cvxButton1 = new cvxButton(GBRecherche);
    cvxButton1->setObjectName(QStringLiteral("cvxButton1"));
    cvxButton1->setLightModeIcon(cvxPictures::M_Internet());
    cvxButton1->setDarkModeIcon(cvxPictures::M_Internet_DM());
    cvxButton1->setRounded(true);
    cvxButton1->setFocusPolicy(Qt::NoFocus);
    placer(cvxButton1, 404, 68, 40, 21, L | T);
    connect(cvxButton1, &cvxButton::Action, this, &WRechercheInternet::cvxButton1_Action);

    PPGoStop = new QStackedWidget(GBRecherche);
    PPGoStop->setObjectName(QStringLiteral("PPGoStop"));
    placer(PPGoStop, 338, 121, 110, 30, L | T);
    QWidget* pageGo = new QWidget(PPGoStop);
    QWidget* pageStop = new QWidget(PPGoStop);
    // The order of this list fixes the page numbers: 0 for the search button, 1 for the stop
    // button, as RechercheListeEnCours expects. As with the option pages, the origin repeats the
    // position of the stack.
    for (QWidget* page : {pageGo, pageStop}) {
        page->setProperty("cvxOrigine", QPoint(338, 121));
        cvxAnchors::setDesignSize(page, QSize(110, 30));
        PPGoStop->addWidget(page);
    }

    PBStop = new QPushButton(lsCommuns::kArreter(), pageStop);
    PBStop->setObjectName(QStringLiteral("PBStop"));
    PBStop->setEnabled(false);
    PBStop->setAutoDefault(false);
    placer(PBStop, 343, 126, 100, 20, L | T);
    connect(PBStop, &QPushButton::clicked, this, &WRechercheInternet::PBStop_Action);

    PBGo = new QPushButton(kMenuRecherche(), pageGo);
    PBGo->setObjectName(QStringLiteral("PBGo"));
    // Enter starts a search. EFUrl_GotFocus restores this role each time the keyword field gains
    // the focus.
    PBGo->setDefault(true);
    placer(PBGo, 343, 126, 100, 20, L | T);
    connect(PBGo, &QPushButton::clicked, this, &WRechercheInternet::PBGo_Action);

    cvxTopTitle1 = new cvxTopTitle(this);
    cvxTopTitle1->setObjectName(QStringLiteral("cvxTopTitle1"));
    cvxTopTitle1->setCaption(kMenuInternet());
    cvxTopTitle1->setTextColor(Qt::white);
    cvxTopTitle1->setFocusPolicy(Qt::NoFocus);
    placer(cvxTopTitle1, 0, 0, 950, 45, L | T | R);

    GroupBox1 = new QGroupBox(kMenuInternet(), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    placer(GroupBox1, 21, 211, 911, 415, L | T | B);

    LBDetail = new QTreeWidget(GroupBox1);
    LBDetail->setObjectName(QStringLiteral("LBDetail"));
    LBDetail->setColumnCount(4);
    LBDetail->setRootIsDecorated(false);
    LBDetail->setSelectionMode(QAbstractItemView::SingleSelection);
    LBDetail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LBDetail->setUniformRowHeights(true);
    LBDetail->setSortingEnabled(false);
    LBDetail->header()->setSectionsClickable(false);
    // The user cannot resize the columns. The first three take 50, 120 and 250 pixels, and the
    // last stretches over the rest of the 589, about 169.
    LBDetail->header()->setSectionResizeMode(QHeaderView::Fixed);
    LBDetail->header()->setStretchLastSection(true);
    LBDetail->header()->resizeSection(0, 50);
    LBDetail->header()->resizeSection(1, 120);
    LBDetail->header()->resizeSection(2, 250);
    LBDetail->setItemDelegate(new cvxLookupRowDelegate(kColActuelle, LBDetail));
    placer(LBDetail, 30, 232, 589, 364, L | T | B);

    StaticText1 = new QLabel(lsRechercheInternet::kValeurInternet(), GroupBox1);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText2 = new QLabel(lsRechercheInternet::kValeurActuelle(), GroupBox1);
    StaticText2->setObjectName(QStringLiteral("StaticText2"));
    for (QLabel* titre : {StaticText1, StaticText2}) {
        QFont gras = titre->font();
        gras.setBold(true);
        titre->setFont(gras);
        titre->setAlignment(Qt::AlignCenter);
    }
    placer(StaticText1, 626, 232, 293, 20, L | T);
    placer(StaticText2, 626, 430, 293, 20, L | T);

    STDetailLigneActuelle = new QLabel(GroupBox1);
    STDetailLigneActuelle->setObjectName(QStringLiteral("STDetailLigneActuelle"));
    STDetailLigneActuelle->setFont(petitePolice());
    STDetailLigneActuelle->setTextFormat(Qt::PlainText); // a film's value, as it stands
    STDetailLigneActuelle->setWordWrap(true);
    STDetailLigneActuelle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    colorer(STDetailLigneActuelle, QColor(0x66, 0x66, 0x66));
    placer(STDetailLigneActuelle, 729, 450, 190, 161, L | T | B);

    STTailleImageActuelle = new QLabel(GroupBox1);
    STTailleImageActuelle->setObjectName(QStringLiteral("STTailleImageActuelle"));
    placer(STTailleImageActuelle, 629, 557, 85, 34, L | T);

    CAfficheActuelle = new cvxPicture(GroupBox1);
    CAfficheActuelle->setObjectName(QStringLiteral("CAfficheActuelle"));
    placer(CAfficheActuelle, 629, 450, 85, 104, L | T);

    ProgressBar2 = new QProgressBar(GroupBox1);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    ProgressBar2->setRange(0, 100);
    ProgressBar2->setValue(0);
    ProgressBar2->setVisible(false);
    // Occupies nearly the same spot as STTailleImage, one pixel up and to the left, so the bar and
    // the size text are meant for different moments; it starts hidden.
    placer(ProgressBar2, 628, 361, 85, 20, L | T);

    CAfficheInternet = new cvxPicture(GroupBox1);
    CAfficheInternet->setObjectName(QStringLiteral("CAfficheInternet"));
    placer(CAfficheInternet, 629, 254, 85, 104, L | T);

    // Both posters get the same frame and reflection so that they compare at a glance. Draw comes
    // last, once all the settings are in place.
    for (cvxPicture* affiche : {CAfficheActuelle, CAfficheInternet}) {
        affiche->setHasBorder(true);
        affiche->BorderColor = QColor(0xAA, 0xAA, 0xAA);
        affiche->BackGroundColor = QColor(0xEE, 0xEE, 0xEE);
        affiche->ReflectionPercentage = 0.25F;
        affiche->StartingOpacity = 0.5F;
        affiche->setFocusPolicy(Qt::NoFocus);
        affiche->Draw();
    }

    Separator3 = separateur(GroupBox1, "Separator3");
    placer(Separator3, 626, 429, 293, 1, L | T);

    STDetailLigne = new cvxTextArea(GroupBox1);
    STDetailLigne->setObjectName(QStringLiteral("STDetailLigne"));
    STDetailLigne->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    STDetailLigne->SetSpellChecking(true);
    placer(STDetailLigne, 729, 254, 190, 169, L | T);

    STTailleImage = new QLabel(GroupBox1);
    STTailleImage->setObjectName(QStringLiteral("STTailleImage"));
    placer(STTailleImage, 629, 362, 85, 34, L | T);
    // Two lines under each poster, the second's descenders included: clipped, "2,9 Kb" read as "2.9 Kb".
    for (QLabel* taille : {STTailleImageActuelle, STTailleImage}) {
        taille->setFont(petitePolice(10));
        taille->setAlignment(Qt::AlignCenter);
        taille->setWordWrap(true);
    }

    PushButton1 = new QPushButton(lsCommuns::kToutDecocher(), GroupBox1);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setAutoDefault(false);
    placer(PushButton1, 307, 600, 150, 20, L | T);
    connect(PushButton1, &QPushButton::clicked, this, &WRechercheInternet::PushButton1_Action);
    PushButton2 = new QPushButton(lsCommuns::kToutCocher(), GroupBox1);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    PushButton2->setAutoDefault(false);
    placer(PushButton2, 469, 600, 150, 20, L | T);
    connect(PushButton2, &QPushButton::clicked, this, &WRechercheInternet::PushButton2_Action);

    PMListeAffiches = new QPushButton(QStringLiteral("Button"), GroupBox1);
    PMListeAffiches->setObjectName(QStringLiteral("PMListeAffiches"));
    PMListeAffiches->setAutoDefault(false);
    // Hidden at creation, and its caption here is only provisional.
    PMListeAffiches->setVisible(false);
    placer(PMListeAffiches, 626, 399, 91, 20, L | T);
    cvxDownArrow3 = new cvxDownArrow(PMListeAffiches);
    cvxDownArrow3->setObjectName(QStringLiteral("cvxDownArrow3"));
    cvxDownArrow3->setFocusPolicy(Qt::NoFocus);
    cvxDownArrow3->setAttribute(Qt::WA_TransparentForMouseEvents);
    placer(cvxDownArrow3, 704, 411, 8, 4, T | R);

    // The batch row: shown for two films or more.
    PBFilmSuivant = new QPushButton(lsCommuns::kSuivant(), this);
    PBFilmSuivant->setObjectName(QStringLiteral("PBFilmSuivant"));
    placer(PBFilmSuivant, 438, 664, 120, 20, L | B);
    // The text is provisional; Event_Open replaces it with session.Compteur() before the user sees
    // a batch.
    STCompteur = new QLabel(QStringLiteral("9999/9999"), this);
    STCompteur->setObjectName(QStringLiteral("STCompteur"));
    {
        QFont gras = STCompteur->font();
        gras.setBold(true);
        STCompteur->setFont(gras);
        STCompteur->setAlignment(Qt::AlignCenter);
    }
    placer(STCompteur, 354, 664, 79, 20, L | B);
    PBFilmPrecedent = new QPushButton(lsCommuns::kPrecedent(), this);
    PBFilmPrecedent->setObjectName(QStringLiteral("PBFilmPrecedent"));
    placer(PBFilmPrecedent, 229, 664, 120, 20, L | B);
    PBFilmMAJPrecedent = new QPushButton(lsRechercheInternet::kFilmMAJPrecedent(), this);
    PBFilmMAJPrecedent->setObjectName(QStringLiteral("PBFilmMAJPrecedent"));
    placer(PBFilmMAJPrecedent, 20, 664, 200, 20, L | B);
    PBFilmMAJSuivant = new QPushButton(lsRechercheInternet::kFilmMAJSuivant(), this);
    PBFilmMAJSuivant->setObjectName(QStringLiteral("PBFilmMAJSuivant"));
    placer(PBFilmMAJSuivant, 564, 664, 200, 20, L | B);
    // Hidden and disabled by default. Event_Open makes them visible when the session is a batch,
    // but does not enable them itself.
    for (QPushButton* bouton : {PBFilmSuivant, PBFilmPrecedent, PBFilmMAJPrecedent, PBFilmMAJSuivant}) {
        bouton->setAutoDefault(false);
        bouton->setVisible(false);
        bouton->setEnabled(false);
    }
    STCompteur->setVisible(false);

    // The wiring comes after the last control is created, so the three methods can refer to any of
    // them.
    BrancherRequetes();
    BrancherLecteurs();
    BrancherRevue();
}

// A dialog receives a show event again when it is hidden and shown, but opening must happen once.
// The flag is set before Event_Open, so a show event that arrives while it runs, for example while
// it displays a message, does not start it again.
void WRechercheInternet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!mOuvert) {
        mOuvert = true;
        Event_Open();
    }
}

// The steps depend on each other: the film must be read before its current values are displayed,
// and the keywords must be in EFUrl before an automatic search reads them.
void WRechercheInternet::Event_Open()
{
    // On a screen with less than 769 pixels of usable height, the window drops from 704 to its
    // minimum of 660. A usable height of 768 gives 660; 769 keeps 704.
    const QScreen* ecran = QApplication::primaryScreen();
    if (ecran != nullptr && ecran->availableGeometry().height() < 769)
        resize(width(), minimumHeight());

    // Reads the flag and resets it in one go. When OuvrirListe has already done the work, the
    // block is skipped; otherwise the session is opened here, and in list mode the film is read.
    if (!std::exchange(mFilmLu, false)) {
        session.Ouvrir();
        if (!modeEdition())
            (void)LireFilmSousRevue();
    }
    if (!modeEdition()) {
        if (session.EnLot()) {
            for (QWidget* controle : std::initializer_list<QWidget*>{PBFilmSuivant, PBFilmPrecedent, PBFilmMAJPrecedent,
                                                                     PBFilmMAJSuivant, STCompteur})
                controle->setVisible(true);
            STCompteur->setText(session.Compteur());
            AfficherLot();
        }
    }
    // Runs in both modes, after the film is read, and fills the current-value column, poster and
    // title.
    RemplirValeursActuelles();
    // True only in edition mode with values supplied that are marked as new; such a film starts a
    // search whatever the preference says.
    const bool nouveau = modeEdition() && mValeursActuelles && mValeursActuelles->nouveau;
    // The title comes from the edited values or from the film read. When neither exists the text
    // is empty, and SuggestionMotCle leaves the field alone.
    SuggestionMotCle(modeEdition()
                         ? (mValeursActuelles ? mValeursActuelles->textes.value(QStringLiteral("TitreVF")) : QString())
                         : (session.tempFilm ? session.tempFilm->TitreVF : QString()));
    if (nouveau || MPref2::AsBoolean(MPref2::PreferencesGetProfilValue(
                       QStringLiteral("preferences_generales/recherche_internet_auto"))))
        LancerRecherche();
}

// In edition mode without supplied values, an empty cvxLookupEdition stands in, so the session
// still gets a complete object to work on.
void WRechercheInternet::RemplirValeursActuelles()
{
    if (modeEdition())
        session.ValeursActuellesEdition(mValeursActuelles ? *mValeursActuelles : cvxLookupEdition{});
    else
        session.ValeursActuellesListe();
    AfficherValeursActuelles();
}

void WRechercheInternet::AfficherValeursActuelles()
{
    AfficherRevue();
    // IndexChamp gives a negative number when the field has no row in the review. It must be
    // tested before at(), which requires a valid index; the same goes for the title below.
    const qsizetype ligneAffiche = session.IndexChamp(QStringLiteral("Affiche"));
    const QString taille = ligneAffiche >= 0 ? session.revue.at(ligneAffiche).valeurActuelleAffichee : QString();
    if (session.afficheActuelle.isNull())
        CAfficheActuelle->EraseBackdrop();
    else
        CAfficheActuelle->SetBackdrop(session.afficheActuelle, false, {});
    // Splits the size text over the label's two lines: "A - B" becomes A above B. The replacement
    // works on a copy and leaves the session's text intact.
    STTailleImageActuelle->setText(QString(taille).replace(QStringLiteral(" - "), QStringLiteral("\n")));
    const qsizetype ligneTitre = session.IndexChamp(QStringLiteral("TitreVF"));
    STTitre->setText(ligneTitre >= 0 ? session.revue.at(ligneTitre).valeurActuelle : QString());
}

// The session recomputes its rows first and the two displays follow; the other way round, the
// screen would show the previous rows.
void WRechercheInternet::RemplirDetail()
{
    session.RemplirDetail();
    AfficherRevue();
    AfficherLot();
}

// An empty title keeps what the user may already have typed, rather than erasing it.
void WRechercheInternet::SuggestionMotCle(const QString& title)
{
    if (title.isEmpty())
        return;
    EFUrl->setText(cvxLookupForm::SuggestionMotCle(title));
}

bool WRechercheInternet::isEAN(const QString& text)
{
    return cvxLookupForm::isEAN(text);
}

// Swaps the search and stop buttons and locks the titles and keywords while a search runs, so that
// neither changes under it. Each call with true needs a later call with false, or the field and
// the list stay locked; PBStop_Action makes that call on a stop.
void WRechercheInternet::RechercheListeEnCours(bool running)
{
    PPGoStop->setCurrentIndex(running ? 1 : 0);
    PBStop->setEnabled(running);
    PBGo->setEnabled(!running);
    LBTitres->setEnabled(!running);
    EFUrl->setEnabled(!running);
}

void WRechercheInternet::LancerRecherche()
{
    // Takes the focus away from EFUrl before anything else. Qt sends a focus event again to the
    // focused control when its window becomes active, so closing the terms notice with EFUrl still
    // focused would run EFUrl_GotFocus and empty the results. It also ensures that a later click
    // in the field counts as a new focus.
    LBDetail->setFocus();
    cvxLookupRequests::Formulaire formulaire;
    formulaire.motsCles = EFUrl->text();
    formulaire.annee = EFAnnee->text();
    formulaire.rechercheEAN = RBDVDfrEAN->isChecked();
    // Called by the request object when it needs the terms shown, not here. The preference is read
    // at each call, so a consent recorded in the meantime is respected and the notice is not shown
    // again.
    formulaire.mentionLegaleDVDfr = [this] {
        if (!MPref2::AsBoolean(MPref2::PreferencesGetGlobalValue(QStringLiteral("licence_dvdfr_ok"))))
            WMentionLegaleSite::instance(this)->exec();
    };
    // Reads the preferences anew for each search, because the user can change them from the site
    // menu while the window is open.
    Requetes->setSettings(cvxLookupRequestSettings::FromPreferences());
    if (Requetes->LancerRecherche(formulaire) == cvxLookupRequests::Lancement::PasDeSource)
        Commun::AlertBox(lsRechercheInternet::kPasDeScriptActif(), this);
}

// The row is the title's position in LBTitres, counted from 0. The image flag and the decoded
// lines are reset before the request starts, so that nothing from the previous title carries over.
void WRechercheInternet::LanceRechercheDetail(int row)
{
    session.RechercheImageEnCours = false;
    LBDecode->clear();
    Requetes->setSettings(cvxLookupRequestSettings::FromPreferences());
    Requetes->LanceRechercheDetail(row);
}

// The session keeps two values: siteDeRechercheCourant marks the current entry in the menu, and
// sSiteDeRecherche is the address cvxButton1 opens. Pages 1 and 2 have fixed options and return
// early; the other pages take theirs from the script through SetupOptions.
void WRechercheInternet::SelectionSiteRecherche(const QString& site)
{
    const cvxSourceChoisie choix = cvxLookupSources::SelectionSiteRecherche(site);
    session.siteDeRechercheCourant = choix.siteDeRechercheCourant;
    session.sSiteDeRecherche = choix.sSiteDeRecherche;
    PMSite->setText(choix.legende);
    PPOptions->setCurrentIndex(choix.page);
    // The radio pair keeps its state when the user leaves this source, so the label must follow
    // the choice still checked on the return.
    if (choix.page == 1) {
        STMotCle->setText(RBDVDfrMotsCles->isChecked() ? lsRechercheInternet::kMotsCles()
                                                       : lsRechercheInternet::kEAN());
        return;
    }
    // Restores the saved choice. setChecked does not emit clicked, so CBRoles_Action does not
    // write the preferences back.
    if (choix.page == 2) {
        CBRoles->setChecked(MPref2::AsBoolean(
            MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/recherche_internet_roles"))));
        STMotCle->setText(lsRechercheInternet::kMotsCles());
        return;
    }
    SetupOptions(choix);
    STMotCle->setText(lsRechercheInternet::kMotsCles());
}

// Captions are replaced only for options that are shown; a hidden one keeps its old text. The
// radio captions go to both pairs because pages 3 and 4 each have their own, and only one of the
// two pages can be visible.
void WRechercheInternet::SetupOptions(const cvxSourceChoisie& script)
{
    const cvxOptionsScript options = cvxLookupSources::SetupOptions(script);
    session.inclureRoleIndex = options.inclureRoleIndex;
    session.inclureNoteIndex = options.inclureNoteIndex;
    CBInclure1->setVisible(options.inclure1Visible);
    if (options.inclure1Visible)
        CBInclure1->setText(options.inclure1Legende);
    CBInclure2->setVisible(options.inclure2Visible);
    if (options.inclure2Visible)
        CBInclure2->setText(options.inclure2Legende);
    for (QRadioButton* radio : {RBRadio1, RBRadio2, RBRadio11, RBRadio12})
        radio->setVisible(options.radiosVisibles);
    if (!options.radiosVisibles)
        return;
    RBRadio1->setText(options.radio1Legende);
    RBRadio11->setText(options.radio1Legende);
    RBRadio2->setText(options.radio2Legende);
    RBRadio12->setText(options.radio2Legende);
}

void WRechercheInternet::PMSite_Open()
{
    SelectionSiteRecherche({});
}

void WRechercheInternet::PMSite_Action()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MenuSites"));
    // Emptied before the menu opens, so the old titles disappear even if the user dismisses the
    // menu without choosing. clear() also drops the selection, which calls LBTitres_Change with
    // nothing selected.
    LBTitres->clear();
    STEtatListe->clear();
    Commun::ConstruitMenuScript(&menu, Commun::ListeScriptsActifs(), session.siteDeRechercheCourant);
    menu.addSeparator();
    // This entry carries a reserved tag instead of a script's, which is how the test below tells
    // it apart.
    QAction* gerer = menu.addAction(lsRechercheInternet::kGererLesScripts());
    gerer->setData(QString::fromUtf8(cvxLookupSources::kGererLesScriptsTag));

    // Opens just under the button, aligned on its left edge. exec returns null when the menu is
    // dismissed, and the site then stays as it was.
    const QAction* choisi = menu.exec(PMSite->mapToGlobal(QPoint(0, PMSite->height())));
    if (choisi == nullptr)
        return;
    const QString tag = choisi->data().toString();
    // Opening the preferences leaves the chosen site unchanged.
    if (tag == QString::fromUtf8(cvxLookupSources::kGererLesScriptsTag)) {
        Services().OpenPreferences(this, cvxAppServices::PreferencesPage::Scripts);
        return;
    }
    SelectionSiteRecherche(cvxLookupSources::IdentifiantEntree(tag));
}

// Does nothing when the source has no address that a browser can open.
void WRechercheInternet::cvxButton1_Action()
{
    if (cvxLookupSources::AdresseNavigable(session.sSiteDeRecherche))
        cvxBrowser::openUrl(QUrl(session.sSiteDeRecherche));
}

void WRechercheInternet::PBCancelDebug_Action()
{
    done(QDialog::Rejected);
}

// Escape and the window's close request reach a QDialog through reject; sending them to the cancel
// button's handler gives them the same ending. That handler must keep calling done and not reject,
// or the two would call each other without end.
void WRechercheInternet::reject()
{
    PBCancelDebug_Action();
}

// The event is only observed: the base class's answer is returned, so the field still handles its
// focus normally.
bool WRechercheInternet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EFUrl && event->type() == QEvent::FocusIn)
        EFUrl_GotFocus();
    return QDialog::eventFilter(watched, event);
}

// Returning to the keywords starts a new search from a blank state: found record, image, titles
// and messages are all dropped, while the current values of the film remain.
void WRechercheInternet::EFUrl_GotFocus()
{
    EFUrl->selectAll();
    PBOK->setDefault(false);
    PBGo->setDefault(true);
    // Clears the record before RemplirDetail recomputes the rows from the session; without a
    // record there is nothing to recompute.
    if (session.tempRecord) {
        session.tempRecord->Clear();
        RemplirDetail();
    }
    session.image = QImage();
    CAfficheInternet->EraseBackdrop();
    STTailleImage->clear();
    STDetailLigne->clear();
    LBTitres->clear();
    LBTitres->scrollToTop();
    LBDetail->clearSelection();
    STEtatListe->clear();
    STEtat->clear();
}

void WRechercheInternet::LBTitres_Open()
{
    LBTitres->setHeaderLabels({lsDB::kDBID(), lsDB::kDBTitreVF()});
}

// The selection is also emptied by clear(), in EFUrl_GotFocus and PMSite_Action, and that must not
// start a request. The list allows one selected row at most, so the first item is the only one.
void WRechercheInternet::LBTitres_Change()
{
    const QList<QTreeWidgetItem*> choisis = LBTitres->selectedItems();
    if (choisis.isEmpty())
        return;
    LanceRechercheDetail(LBTitres->indexOfTopLevelItem(choisis.first()));
}

void WRechercheInternet::RBDVDfrMotsCles_Action()
{
    STMotCle->setText(lsRechercheInternet::kMotsCles());
}

void WRechercheInternet::RBDVDfrEAN_Action()
{
    STMotCle->setText(lsRechercheInternet::kEAN());
}

// Saved at once, on the user's click, rather than when the window closes; a failed write is
// reported with its own message.
void WRechercheInternet::CBRoles_Action()
{
    MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/recherche_internet_roles"),
                                      CBRoles->isChecked());
    cvxError erreur;
    if (!MPref2::PreferencesWrite(&erreur))
        Commun::AlertBox(erreur.message, this);
}

// Requests are stopped before the display changes. The status text then slides from 136 to 21, the
// place left by the hidden bar, keeping its height and width, and the controls are unlocked last.
void WRechercheInternet::PBStop_Action()
{
    DeconnecterSockets();
    ProgressBar1->setVisible(false);
    cvxAnchors::setGeometry(STEtat, QRect(ProgressBar1->x(), STEtat->y(), STEtat->width(), STEtat->height()));
    LBDecode->clear();
    STEtat->setText(lsRechercheInternet::kRechercheStoppee());
    RechercheListeEnCours(false);
}

void WRechercheInternet::PBGo_Action()
{
    LancerRecherche();
}

void WRechercheInternet::LBDetail_Open()
{
    LBDetail->setHeaderLabels({lsPrincipal::kAction(), lsRechercheInternet::kChamp(),
                               lsRechercheInternet::kValeurInternet(), lsRechercheInternet::kValeurActuelle()});
}

// Applies to all the rows, whether or not their values differ; with an empty list the loop does
// nothing.
void WRechercheInternet::PushButton1_Action()
{
    for (int i = 0; i < LBDetail->topLevelItemCount(); ++i)
        LBDetail->topLevelItem(i)->setCheckState(kColAction, Qt::Unchecked);
}

void WRechercheInternet::PushButton2_Action()
{
    for (int i = 0; i < LBDetail->topLevelItemCount(); ++i)
        LBDetail->topLevelItem(i)->setCheckState(kColAction, Qt::Checked);
}

// Shared by the stop button and the closing of the window. mScript can be null when no script is
// in use, whereas Requetes is used without a test and so must exist whenever this runs.
void WRechercheInternet::DeconnecterSockets()
{
    if (mScript)
        mScript->Arreter();
    Requetes->Arreter();
}

void WRechercheInternet::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Event_Resized();
}

// The test covers a resize that arrives before the title bar control has been built.
void WRechercheInternet::Event_Resized()
{
    if (cvxTopTitle1 != nullptr)
        cvxTopTitle1->repaint();
}

// Remembers the geometry in globals that outlive the window. x() and y() include the window frame
// while height() and width() do not, which matters to code that restores them.
void WRechercheInternet::Event_Close()
{
    Commun::gPositionFenetreInternet_left = x();
    Commun::gPositionFenetreInternet_top = y();
    Commun::gPositionFenetreInternet_height = height();
    Commun::gPositionFenetreInternet_width = width();
    DeconnecterSockets();
}

// accept and reject both end here, so closing work belongs in this method. The flag keeps
// Event_Close to one run even if done is called again, and it runs before QDialog::done hides the
// window.
void WRechercheInternet::done(int result)
{
    if (!mFerme) {
        mFerme = true;
        Event_Close();
    }
    // A closed window is never handed out again.
    if (gFenetre == this)
        gFenetre = nullptr;
    QDialog::done(result);
}
