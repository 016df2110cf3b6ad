/*
 * Builds the cover window's controls, places them and paints its panels and colour swatches. The
 * constructor prepares the logos, fixes the window size, creates the controls in five steps and
 * then fills the menus; later steps rely on parents made by earlier ones. Positions are written in
 * window coordinates, and add() turns them into coordinates of the control's parent, so a parent
 * must be in place before its children. User actions go through Qt signals to the window's
 * handlers. The Paint handlers at the end draw from the current widget sizes and colour members.
 */
#include "WJaquette.h"

#include "cvxAnchors.h"
#include "cvxCanvas.h"
#include "cvxDatabase.h"
#include "cvxDownArrow.h"
#include "cvxPictures.h"
#include "cvxSelectPict.h"
#include "cvxTextField.h"
#include "cvxTopTitle.h"
#include "cvxUpDownArrows.h"
#include "lsCommuns.h"
#include "lsDB.h"
#include "lsImpression.h"
#include "lsMenus.h"
#include "lsPrincipal.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabWidget>

using cvxAnchors::LockBottom;
using cvxAnchors::LockLeft;
using cvxAnchors::LockRight;
using cvxAnchors::LockTop;

namespace {

constexpr int kLT = LockLeft | LockTop;
// The edges a control is tied to: kRB for the bottom row of buttons, kRT for the template row at
// the top right, kLRT for the title and the help text, which run from side to side.
constexpr int kRB = LockRight | LockBottom;
constexpr int kRT = LockRight | LockTop;
constexpr int kLRT = LockLeft | LockRight | LockTop;

// Both the bands' fill and the panels' outline use this grey, so a band and the panel under it
// read as one box.
const QColor kGrisBandeau(0x66, 0x66, 0x66);
const QColor kTexteBandeau(0xE6, 0xE6, 0xE6);

// The tab panel tells where its pages lie before it is first shown, so that the pages' controls
// can be placed from window coordinates.
class TabPanel : public QTabWidget
{
public:
    using QTabWidget::QTabWidget;
    // initStyleOption is protected in QTabWidget, which is why a subclass is needed. The style
    // works the rectangle out from the option without a layout pass, so the answer can be had
    // before the first show. It depends on the tab bar, so the tabs have to be added before this
    // is called.
    [[nodiscard]] QPoint pagesOrigin() const
    {
        QStyleOptionTabWidgetFrame option;
        initStyleOption(&option);
        return style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this).topLeft();
    }
};

void setBold(QWidget* w)
{
    // Working on a copy of the present font keeps its family and size; setFont is what applies the
    // change.
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

// The three groups are set alike so that the text keeps its colour when the window loses focus or
// the control is disabled. WindowText is the role a QLabel draws its text with.
void setTextColor(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::WindowText, colour);
    w->setPalette(p);
}

// With a one-pixel pen, drawRect covers one pixel more than the size it is given, hence the -1.
// For PRecto, 364 by 78, it gets 363 by 77, and the last lines fall on column 363 and row 77,
// still inside the panel.
void frame(QWidget* panel, QPainter& g)
{
    g.setPen(kGrisBandeau);
    g.setBrush(Qt::NoBrush);
    g.drawRect(0, 0, panel->width() - 1, panel->height() - 1);
}

// The fill comes first, or it would cover the border. The black outline keeps a white swatch
// visible on a light panel.
void swatch(QWidget* w, QPainter& g, const QColor& colour)
{
    g.fillRect(w->rect(), colour);
    g.setPen(QColor(0, 0, 0));
    g.setBrush(Qt::NoBrush);
    g.drawRect(0, 0, w->width() - 1, w->height() - 1);
}

} // namespace

WJaquette::WJaquette(cvxDatabase* db)
    : mDB(db)
{
    // Closing deletes the window, so it has to be created with new, and a pointer to it is dead
    // once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // Both arrays follow the order of cvxCoverLogo: DVD 0, Divx 1, Nero 2, BluRay 3. A new logo
    // needs a picture at the same index in each, and the array sizes and the loop's bound raised
    // with it.
    const std::array<QPixmap, 4> noirs = {cvxPictures::logo_dvd_black(), cvxPictures::logo_divx_black(),
                                          cvxPictures::logo_nero_black(), cvxPictures::logo_bluray_black()};
    const std::array<QPixmap, 4> blancs = {cvxPictures::logo_dvd_white(), cvxPictures::logo_divx_white(),
                                           cvxPictures::logo_nero_white(), cvxPictures::logo_bluray_white()};
    for (size_t i = 0; i < 4; ++i) {
        mDessin.logos.noir[i] = noirs[i].toImage();
        mDessin.logos.blanc[i] = blancs[i].toImage();
    }
    mDessin.libelles.avec = lsImpression::kAvec();
    mDessin.libelles.de = lsImpression::kDe();
    // The order matters: Layout sets the design size before controls are placed against it,
    // CreateControls makes the menus, and OpenControls fills them.
    Layout();
    CreateControls();
    OpenControls();
}

// Nothing is deleted by hand: the controls are children of the window, directly or through the
// panels and tab pages, and Qt destroys children with their parent.
WJaquette::~WJaquette() = default;

void WJaquette::Layout()
{
    setWindowTitle(lsImpression::kImpressionDUneJaquette());
    // A fixed-size dialog without title-bar buttons: it closes through Close or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The coordinates in the _CreateControls functions are written for this 1010 by 713 window,
    // which has the narrow width of cvxCoverLayout. The design size below has to stay equal to it.
    setFixedSize(1010, 713);
    cvxAnchors::setDesignSize(this, QSize(1010, 713));
}

// Adds up the positions of parent and its ancestors as far as the window. A tab page sits in a
// stacked widget that Qt has not laid out before the first show, so its own position can't be
// used; the walk takes pagesOrigin() instead. The window itself, or a null parent, gives 0, 0.
QPoint WJaquette::windowOrigin(QWidget* parent) const
{
    QPoint origin;
    for (QWidget* w = parent; w && w != this; w = w->parentWidget()) {
        if (w == mPageFormats || w == mPageReglages) {
            // The downcast holds because _CreateControls0 makes TabPanel1 as a TabPanel.
            origin += static_cast<TabPanel*>(TabPanel1)->pagesOrigin();
            // Jumps over the stacked widget in between. The line after the branch then adds the
            // tab panel's own position, and the loop goes on from there.
            w = TabPanel1;
        }
        origin += w->pos();
    }
    return origin;
}

// Names, places and registers a control, and returns it with its own type so that creation and
// assignment fit in one statement. The parent's origin is taken off the window coordinates:
// CBRectoTitreVF, at 37, 587 on PRecto, which is at 28, 583, ends up at 9, 4 inside the panel. The
// parent must already have its final position, or the child is off by the difference.
template <typename W>
W* WJaquette::add(W* control, const char* name, int left, int top, int width, int height, int locks)
{
    control->setObjectName(QString::fromLatin1(name));
    const QPoint origin = windowOrigin(control->parentWidget());
    cvxAnchors::place(control, left - origin.x(), top - origin.y(), width, height, cvxAnchors::Locks(locks));
    mControls << control;
    return control;
}

// Makes a section's title bar with the panels' left edge, 28, and width, 364. autoFillBackground
// is needed because a child widget does not fill itself with its palette's Window colour
// otherwise.
QFrame* WJaquette::band(QWidget* page, const char* name, int top)
{
    auto* r = add(new QFrame(page), name, 28, top, 364, 20);
    r->setFrameShape(QFrame::NoFrame);
    r->setAutoFillBackground(true);
    QPalette p = r->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Window, kGrisBandeau);
    r->setPalette(p);
    return r;
}

// The label is a child of the band, yet left and top are still window coordinates, since add()
// does the conversion.
QLabel* WJaquette::bandLabel(QFrame* owner, const char* name, const QString& caption, int left, int top, int width)
{
    auto* l = add(new QLabel(caption, owner), name, left, top, width, 20);
    setBold(l);
    setTextColor(l, kTexteBandeau);
    return l;
}

// The order is fixed. Step 0 makes the tab pages, PRecto and PTranche; step 1 goes on filling
// PTranche and makes PVerso and PCouleurs; step 2 fills PCouleurs and makes PGeneral; step 3 makes
// PGeneral1, to which step 4 adds. SetTabOrders comes last because it links controls from all five
// steps.
void WJaquette::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    _CreateControls3();
    _CreateControls4();
    SetTabOrders();
}

void WJaquette::_CreateControls0()
{
    // The frame's first controls.
    GBApercu = add(new QGroupBox(lsImpression::kApercu(), this), "GBApercu", 410, 65, 580, 600);
    ProgressWheel1 = add(new QProgressBar(GBApercu), "ProgressWheel1", 760, 305, 16, 16);
    // A range of 0 to 0 turns a QProgressBar into a busy indicator, which has no percentage to
    // show.
    ProgressWheel1->setRange(0, 0);
    ProgressWheel1->setTextVisible(false);
    ProgressWheel1->setVisible(false);
    Canvas1 = add(new cvxCanvas(GBApercu), "Canvas1", 415, 89, 570, 532);
    connect(Canvas1, &cvxCanvas::Paint, this, &WJaquette::Canvas1_Paint);
    STAideApercu =
        add(new QLabel(lsImpression::kCommentaireApercu(), GBApercu), "STAideApercu", 415, 623, 570, 38, kLRT);
    // Top alignment keeps a one-line text close under the canvas, which ends at 621, instead of
    // centring it in the label's 38 pixels.
    STAideApercu->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    STAideApercu->setWordWrap(true);
    setTextColor(STAideApercu, QColor(0x8B, 0x8B, 0x8B));
    {
        QFont f = STAideApercu->font();
        f.setPointSize(12);
        STAideApercu->setFont(f);
    }
    PBImprimer = add(new QPushButton(lsCommuns::kImprimer(), this), "PBImprimer", 910, 673, 80, 20, kRB);
    // Enter prints. In a QDialog, push buttons are auto-default at first and take Enter over when
    // they have the focus, so the other push buttons here are given setAutoDefault(false). A new
    // one needs the same.
    PBImprimer->setDefault(true);
    connect(PBImprimer, &QPushButton::clicked, this, &WJaquette::PBImprimer_Action);
    PBFermer = add(new QPushButton(lsCommuns::kFermer(), this), "PBFermer", 814, 673, 80, 20, kRB);
    PBFermer->setAutoDefault(false);
    connect(PBFermer, &QPushButton::clicked, this, &WJaquette::PBFermer_Action);
    StaticText1 = add(new QLabel(lsImpression::kModele(), this), "StaticText1", 706, 50, 70, 20, kRT);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Has to be a TabPanel and not a plain QTabWidget, because windowOrigin casts it back to call
    // pagesOrigin().
    auto* tabs = new TabPanel(this);
    TabPanel1 = add(static_cast<QTabWidget*>(tabs), "TabPanel1", 21, 60, 378, 605);
    // Created without a parent; addTab takes them over. Both pointers and both addTab calls must
    // come before the first control of a page is placed: windowOrigin recognises a page by its
    // pointer, and pagesOrigin() needs the tab bar to have its tabs.
    mPageFormats = new QWidget;
    mPageReglages = new QWidget;
    mPageFormats->setObjectName(QStringLiteral("TabPanel1_Layout"));
    mPageReglages->setObjectName(QStringLiteral("TabPanel1_Settings"));
    TabPanel1->addTab(mPageFormats, lsImpression::kFormats());
    TabPanel1->addTab(mPageReglages, lsImpression::kReglages());
    TabPanel1->setCurrentIndex(0);

    // Front panel.
    PRecto = add(new cvxCanvas(mPageReglages), "PRecto", 28, 583, 364, 78);
    connect(PRecto, &cvxCanvas::Paint, this, &WJaquette::PRecto_Paint);
    CBRectoTitreVF = add(new QCheckBox(lsCommuns::kAfficherLeTitre(), PRecto), "CBRectoTitreVF", 37, 587, 149, 20);
    // Checked before the connect, as elsewhere in these functions: setChecked emits toggled, and a
    // handler must not run while later controls are still missing.
    CBRectoTitreVF->setChecked(true);
    connect(CBRectoTitreVF, &QCheckBox::toggled, this, &WJaquette::CBRectoTitreVF_Action);
    CBRectoTitreVO =
        add(new QCheckBox(lsImpression::kAfficherLeTitreOriginal(), PRecto), "CBRectoTitreVO", 227, 587, 149, 20);
    CBRectoTitreVO->setChecked(true);
    connect(CBRectoTitreVO, &QCheckBox::toggled, this, &WJaquette::CBRectoTitreVO_Action);
    CBRectoGenre = add(new QCheckBox(lsImpression::kAfficherLeGenre(), PRecto), "CBRectoGenre", 37, 609, 218, 20);
    CBRectoGenre->setChecked(true);
    connect(CBRectoGenre, &QCheckBox::toggled, this, &WJaquette::CBRectoGenre_Action);
    StaticText26 = add(new QLabel(lsImpression::kTailleDeLAffiche(), PRecto), "StaticText26", 37, 632, 100, 20);
    SliderEchelle = add(new QSlider(Qt::Horizontal, PRecto), "SliderEchelle", 139, 634, 100, 22);
    // The same 50 to 125 that LireReglages holds recto_taille_affiche to, and the same start of
    // 70. QSlider cuts a value outside its range, so the two ranges have to stay equal.
    SliderEchelle->setRange(50, 125);
    SliderEchelle->setValue(70);
    SliderEchelle->setSingleStep(1);
    SliderEchelle->setPageStep(10);
    // With tracking on, valueChanged is emitted all along a drag and not only on release, so its
    // handler runs often.
    SliderEchelle->setTracking(true);
    SliderEchelle->setTickPosition(QSlider::TicksBelow);
    connect(SliderEchelle, &QSlider::valueChanged, this, &WJaquette::SliderEchelle_ValueChanged);
    // Written by hand to match the slider's start: the value was set before the connect, so
    // SliderEchelle_ValueChanged has not run for it.
    STSlider = add(new QLabel(QStringLiteral("70 %"), PRecto), "STSlider", 244, 632, 40, 20);
    PB70 = add(new QPushButton(QStringLiteral("70 %"), PRecto), "PB70", 286, 630, 50, 22);
    PB70->setAutoDefault(false);
    connect(PB70, &QPushButton::clicked, this, &WJaquette::PB70_Action);
    PB100 = add(new QPushButton(QStringLiteral("100 %"), PRecto), "PB100", 338, 630, 50, 22);
    PB100->setAutoDefault(false);
    connect(PB100, &QPushButton::clicked, this, &WJaquette::PB100_Action);

    // Spine panel, first part. The Top/Bottom rows, the size menu and "Invert color" are placed so that
    // "Bottom" and "(Same as cover)" show whole.
    PTranche = add(new cvxCanvas(mPageReglages), "PTranche", 28, 431, 364, 134);
    connect(PTranche, &cvxCanvas::Paint, this, &WJaquette::PTranche_Paint);
    // Radio buttons with the same parent exclude one another. Each Top/Bottom pair has a canvas of
    // its own, so that choosing Top for the genre leaves the thumbnail, logo and reference pairs
    // alone; placed straight on PTranche, the eight buttons would form one group.
    CanvasAfficherGenre = add(new cvxCanvas(PTranche), "CanvasAfficherGenre", 164, 477, 114, 22);
    RBTrancheGenreHaut =
        add(new QRadioButton(lsCommuns::kHaut(), CanvasAfficherGenre), "RBTrancheGenreHaut", 164, 478, 45, 20);
    // toggled is emitted by the button going off as well as by the one going on, so a click that
    // moves the choice calls the handlers of both buttons in the pair.
    connect(RBTrancheGenreHaut, &QRadioButton::toggled, this, &WJaquette::RBTrancheGenreHaut_Action);
    RBTrancheGenreBas =
        add(new QRadioButton(lsCommuns::kBas(), CanvasAfficherGenre), "RBTrancheGenreBas", 212, 478, 66, 20);
    RBTrancheGenreBas->setChecked(true);
    connect(RBTrancheGenreBas, &QRadioButton::toggled, this, &WJaquette::RBTrancheGenreBas_Action);
    CanvasAfficherVignette = add(new cvxCanvas(PTranche), "CanvasAfficherVignette", 164, 519, 114, 22);
    RBTrancheVignetteHaut =
        add(new QRadioButton(lsCommuns::kHaut(), CanvasAfficherVignette), "RBTrancheVignetteHaut", 164, 520, 45, 20);
    // The thumbnail starts at the top and the other three pairs at the bottom, as the
    // tranche_*_haut members of cvxCoverOptions do.
    RBTrancheVignetteHaut->setChecked(true);
    connect(RBTrancheVignetteHaut, &QRadioButton::toggled, this, &WJaquette::RBTrancheVignetteHaut_Action);
    RBTrancheVignetteBas =
        add(new QRadioButton(lsCommuns::kBas(), CanvasAfficherVignette), "RBTrancheVignetteBas", 212, 520, 66, 20);
    connect(RBTrancheVignetteBas, &QRadioButton::toggled, this, &WJaquette::RBTrancheVignetteBas_Action);
    CanvasAfficherLogo = add(new cvxCanvas(PTranche), "CanvasAfficherLogo", 164, 541, 114, 22);
    RBTrancheLogoHaut =
        add(new QRadioButton(lsCommuns::kHaut(), CanvasAfficherLogo), "RBTrancheLogoHaut", 164, 542, 45, 20);
    connect(RBTrancheLogoHaut, &QRadioButton::toggled, this, &WJaquette::RBTrancheLogoHaut_Action);
    RBTrancheLogoBas =
        add(new QRadioButton(lsCommuns::kBas(), CanvasAfficherLogo), "RBTrancheLogoBas", 212, 542, 66, 20);
    RBTrancheLogoBas->setChecked(true);
    connect(RBTrancheLogoBas, &QRadioButton::toggled, this, &WJaquette::RBTrancheLogoBas_Action);
    CBTrancheInverserTitre = add(new QCheckBox(lsImpression::kInverserLeSensDuTitre(), PTranche),
                                 "CBTrancheInverserTitre", 37, 457, 155, 20);
    connect(CBTrancheInverserTitre, &QCheckBox::toggled, this, &WJaquette::CBTrancheInverserTitre_Action);
    PMTranchePolice = add(new WJaquetteMenu(PTranche), "PMTranchePolice", 76, 433, 135, 20);
    // The menu has no rows yet at this point; they come when OpenControls opens it.
    connect(PMTranchePolice, &WJaquetteMenu::Open, this, &WJaquette::PMTranchePolice_Open);
    connect(PMTranchePolice, &QComboBox::currentIndexChanged, this, &WJaquette::PMTranchePolice_Change);
    StaticText9 = add(new QLabel(lsCommuns::kPolice(), PTranche), "StaticText9", 37, 433, 33, 20);
}

void WJaquette::_CreateControls1()
{
    // Spine panel, second part.
    StaticText10 = add(new QLabel(lsCommuns::kTaille(), PTranche), "StaticText10", 215, 433, 33, 20);
    // The rows follow the kTrancheTaille constants, with a separator at row 1, so they are not
    // those of PMGeneralTaillePolice: the normal size is row 3 here and row 1 there. An index
    // can't be passed from one menu to the other.
    PMTrancheTaillePolice = add(new WJaquetteMenu(PTranche), "PMTrancheTaillePolice", 252, 433, 133, 20);
    connect(PMTrancheTaillePolice, &QComboBox::currentIndexChanged, this, &WJaquette::PMTrancheTaillePolice_Change);
    connect(PMTrancheTaillePolice, &WJaquetteMenu::Open, this, &WJaquette::PMTrancheTaillePolice_Open);
    // The starting checks of this panel repeat the defaults of cvxCoverOptions: genre, thumbnail
    // and logo on; reference, inversions, bold and italic off. A default changed there has to be
    // changed here too.
    CBTrancheAfficherGenre =
        add(new QCheckBox(lsImpression::kAfficherLeGenre(), PTranche), "CBTrancheAfficherGenre", 37, 478, 110, 20);
    CBTrancheAfficherGenre->setChecked(true);
    connect(CBTrancheAfficherGenre, &QCheckBox::toggled, this, &WJaquette::CBTrancheAfficherGenre_Action);
    CBTrancheAfficherReference =
        add(new QCheckBox(lsCommuns::kAfficherLaReference(), PTranche), "CBTrancheAfficherReference", 37, 499, 131, 20);
    connect(CBTrancheAfficherReference, &QCheckBox::toggled, this, &WJaquette::CBTrancheAfficherReference_Action);
    CBTrancheAfficherVignette = add(new QCheckBox(lsImpression::kAfficherLaVignette(), PTranche),
                                    "CBTrancheAfficherVignette", 37, 520, 120, 20);
    CBTrancheAfficherVignette->setChecked(true);
    connect(CBTrancheAfficherVignette, &QCheckBox::toggled, this, &WJaquette::CBTrancheAfficherVignette_Action);
    CBTrancheAfficherLogo =
        add(new QCheckBox(lsImpression::kAfficherLeLogo(), PTranche), "CBTrancheAfficherLogo", 37, 542, 107, 20);
    CBTrancheAfficherLogo->setChecked(true);
    connect(CBTrancheAfficherLogo, &QCheckBox::toggled, this, &WJaquette::CBTrancheAfficherLogo_Action);
    // Starts at 281 to clear the logo's Top/Bottom canvas, which ends at 278 (164 + 114).
    CBTrancheLogoInverser =
        add(new QCheckBox(lsImpression::kInverserLaCouleur(), PTranche), "CBTrancheLogoInverser", 281, 542, 110, 20);
    connect(CBTrancheLogoInverser, &QCheckBox::toggled, this, &WJaquette::CBTrancheLogoInverser_Action);
    CBTrancheTitreGras = add(new QCheckBox(lsImpression::kGras(), PTranche), "CBTrancheTitreGras", 210, 457, 48, 20);
    connect(CBTrancheTitreGras, &QCheckBox::toggled, this, &WJaquette::CBTrancheTitreGras_Action);
    CBTrancheTitreItalique =
        add(new QCheckBox(lsImpression::kItalique(), PTranche), "CBTrancheTitreItalique", 262, 456, 68, 20);
    connect(CBTrancheTitreItalique, &QCheckBox::toggled, this, &WJaquette::CBTrancheTitreItalique_Action);
    // The fourth pair's canvas. Its row lies between genre (477) and thumbnail (519), though it is
    // made last.
    CanvasAfficherReference = add(new cvxCanvas(PTranche), "CanvasAfficherReference", 164, 497, 114, 22);
    RBTrancheReferenceHaut =
        add(new QRadioButton(lsCommuns::kHaut(), CanvasAfficherReference), "RBTrancheReferenceHaut", 164, 499, 45, 20);
    connect(RBTrancheReferenceHaut, &QRadioButton::toggled, this, &WJaquette::RBTrancheReferenceHaut_Action);
    RBTrancheReferenceBas =
        add(new QRadioButton(lsCommuns::kBas(), CanvasAfficherReference), "RBTrancheReferenceBas", 212, 499, 66, 20);
    // A radio group starts with nothing selected, so one button of the pair has to be checked by
    // code.
    RBTrancheReferenceBas->setChecked(true);
    connect(RBTrancheReferenceBas, &QRadioButton::toggled, this, &WJaquette::RBTrancheReferenceBas_Action);

    // Back panel.
    PVerso = add(new cvxCanvas(mPageReglages), "PVerso", 28, 304, 364, 108);
    connect(PVerso, &cvxCanvas::Paint, this, &WJaquette::PVerso_Paint);
    CBVersoLogo = add(new QCheckBox(lsImpression::kAfficherLeLogo(), PVerso), "CBVersoLogo", 37, 308, 168, 20);
    CBVersoLogo->setChecked(true);
    connect(CBVersoLogo, &QCheckBox::toggled, this, &WJaquette::CBVersoLogo_Action);
    // Makes one of the three line-count fields, which share column and size and differ in row.
    // Read-only stops typing but not setText, so code can still change the number, and textChanged
    // is emitted for it, which textEdited would not be.
    auto lineCount = [this](const char* name, int top, bool enabled) {
        auto* f = add(new QLineEdit(QStringLiteral("99"), PVerso), name, 277, top, 40, 22);
        f->setReadOnly(true);
        f->setEnabled(enabled);
        // Two characters typed at most; the texts that code sets are checked, not cut.
        f->setAttribute(Qt::WA_MacShowFocusRect, false);
        return f;
    };
    // Only the synopsis count starts enabled; the other two belong to CBVersoBonus and
    // CBVersoCommentaires, which start off. The rows are 26 pixels apart: 308, 334 and 360.
    EFLongueurSynopsis = lineCount("EFLongueurSynopsis", 308, true);
    connect(EFLongueurSynopsis, &QLineEdit::textChanged, this, &WJaquette::EFLongueurSynopsis_TextChange);
    EFLongueurBonus = lineCount("EFLongueurBonus", 334, false);
    connect(EFLongueurBonus, &QLineEdit::textChanged, this, &WJaquette::EFLongueurBonus_TextChange);
    EFLongueurCommentaires = lineCount("EFLongueurCommentaires", 360, false);
    connect(EFLongueurCommentaires, &QLineEdit::textChanged, this, &WJaquette::EFLongueurCommentaires_TextChange);
    EFSaisieLibre = add(new cvxTextField(PVerso), "EFSaisieLibre", 35, 387, 348, 20);
    connect(EFSaisieLibre, &QLineEdit::textChanged, this, &WJaquette::EFSaisieLibre_TextChange);
    CBVersoTitreOriginal =
        add(new QCheckBox(lsImpression::kAfficherLeTitreOriginal(), PVerso), "CBVersoTitreOriginal", 37, 334, 151, 20);
    CBVersoTitreOriginal->setChecked(true);
    connect(CBVersoTitreOriginal, &QCheckBox::toggled, this, &WJaquette::CBVersoTitreOriginal_Action);
    // The arrows stand one pixel to the right of the count field, which ends at 317 (277 + 40);
    // the two pairs below use the same column.
    UpDownArrows2 = add(new cvxUpDownArrows(PVerso), "UpDownArrows2", 318, 308, 13, 23);
    connect(UpDownArrows2, &cvxUpDownArrows::Down, this, &WJaquette::UpDownArrows2_Down);
    connect(UpDownArrows2, &cvxUpDownArrows::Up, this, &WJaquette::UpDownArrows2_Up);
    StaticText17 = add(new QLabel(lsDB::kDBSynopsis(), PVerso), "StaticText17", 208, 308, 64, 20);
    StaticText17->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText18 = add(new QLabel(lsImpression::kLignesAffichees(), PVerso), "StaticText18", 336, 308, 33, 20);
    CBVersoBonus = add(new QCheckBox(lsDB::kDBBonus(), PVerso), "CBVersoBonus", 196, 334, 76, 20);
    connect(CBVersoBonus, &QCheckBox::toggled, this, &WJaquette::CBVersoBonus_Action);
    UDBonus = add(new cvxUpDownArrows(PVerso), "UDBonus", 318, 334, 13, 23);
    // The bonus field, its arrows and its caption form one set and start disabled while
    // CBVersoBonus is off. Code that switches one has to switch the other two.
    UDBonus->setEnabled(false);
    connect(UDBonus, &cvxUpDownArrows::Down, this, &WJaquette::UDBonus_Down);
    connect(UDBonus, &cvxUpDownArrows::Up, this, &WJaquette::UDBonus_Up);
    STLignesBonus = add(new QLabel(lsImpression::kLignesAffichees(), PVerso), "STLignesBonus", 336, 334, 34, 20);
    STLignesBonus->setEnabled(false);
    CBVersoCommentaires = add(new QCheckBox(lsDB::kDBCommentaires(), PVerso), "CBVersoCommentaires", 172, 360, 100, 20);
    connect(CBVersoCommentaires, &QCheckBox::toggled, this, &WJaquette::CBVersoCommentaires_Action);
    UDCommentaires = add(new cvxUpDownArrows(PVerso), "UDCommentaires", 318, 360, 13, 23);
    // The same set of three for the comments, which goes with CBVersoCommentaires.
    UDCommentaires->setEnabled(false);
    connect(UDCommentaires, &cvxUpDownArrows::Down, this, &WJaquette::UDCommentaires_Down);
    connect(UDCommentaires, &cvxUpDownArrows::Up, this, &WJaquette::UDCommentaires_Up);
    STLignesCommentaires =
        add(new QLabel(lsImpression::kLignesAffichees(), PVerso), "STLignesCommentaires", 336, 360, 34, 20);
    STLignesCommentaires->setEnabled(false);
    // Shares row 360 with CBVersoCommentaires and ends at 168 (37 + 131), just short of that box's
    // left edge at 172. A longer caption would have no room to grow.
    CBVersoReferenceCD =
        add(new QCheckBox(lsCommuns::kAfficherLaReference(), PVerso), "CBVersoReferenceCD", 37, 360, 131, 20);
    connect(CBVersoReferenceCD, &QCheckBox::toggled, this, &WJaquette::CBVersoReferenceCD_Action);

    // Colour panel.
    PCouleurs = add(new cvxCanvas(mPageReglages), "PCouleurs", 28, 234, 364, 51);
    connect(PCouleurs, &cvxCanvas::Paint, this, &WJaquette::PCouleurs_Paint);
}

void WJaquette::_CreateControls2()
{
    // Captions to the left of a swatch pass true for right: their text then ends next to the
    // swatch whatever its length in the interface language. Those above the swatches keep QLabel's
    // left alignment.
    auto label = [this](const char* name, const QString& caption, int left, int top, int width, int height,
                        bool right) {
        auto* l = add(new QLabel(caption, PCouleurs), name, left, top, width, height);
        if (right)
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    // A canvas serves as a colour button. The six share their top and their 25-pixel sides, so
    // only the left edge is passed.
    auto colour = [this](const char* name, int left) {
        return add(new cvxCanvas(PCouleurs), name, left, 255, 25, 25);
    };
    // From left to right the swatches are the back's text (71) and background (99), the spine's
    // (175 and 203) and the front's (267 and 298). They are created in another order, which has no
    // effect on where they appear.
    CCouleurFondVerso = colour("CCouleurFondVerso", 99);
    connect(CCouleurFondVerso, &cvxCanvas::MouseDown, this, &WJaquette::CCouleurFondVerso_MouseDown);
    connect(CCouleurFondVerso, &cvxCanvas::Paint, this, &WJaquette::CCouleurFondVerso_Paint);
    StaticText4 = label("StaticText4", lsCommuns::kTexte(), 67, 236, 33, 18, false);
    CCouleurTexteVerso = colour("CCouleurTexteVerso", 71);
    connect(CCouleurTexteVerso, &cvxCanvas::MouseDown, this, &WJaquette::CCouleurTexteVerso_MouseDown);
    connect(CCouleurTexteVerso, &cvxCanvas::Paint, this, &WJaquette::CCouleurTexteVerso_Paint);
    StaticText5 = label("StaticText5", lsCommuns::kFond(), 98, 236, 30, 18, false);
    CCouleurFondTranche = colour("CCouleurFondTranche", 203);
    connect(CCouleurFondTranche, &cvxCanvas::MouseDown, this, &WJaquette::CCouleurFondTranche_MouseDown);
    connect(CCouleurFondTranche, &cvxCanvas::Paint, this, &WJaquette::CCouleurFondTranche_Paint);
    CCouleurTexteTranche = colour("CCouleurTexteTranche", 175);
    connect(CCouleurTexteTranche, &cvxCanvas::MouseDown, this, &WJaquette::CCouleurTexteTranche_MouseDown);
    connect(CCouleurTexteTranche, &cvxCanvas::Paint, this, &WJaquette::CCouleurTexteTranche_Paint);
    CCouleurFondRecto = colour("CCouleurFondRecto", 298);
    connect(CCouleurFondRecto, &cvxCanvas::MouseDown, this, &WJaquette::CCouleurFondRecto_MouseDown);
    connect(CCouleurFondRecto, &cvxCanvas::Paint, this, &WJaquette::CCouleurFondRecto_Paint);
    CCouleurTexteRecto = colour("CCouleurTexteRecto", 267);
    connect(CCouleurTexteRecto, &cvxCanvas::MouseDown, this, &WJaquette::CCouleurTexteRecto_MouseDown);
    connect(CCouleurTexteRecto, &cvxCanvas::Paint, this, &WJaquette::CCouleurTexteRecto_Paint);
    StaticText20 = label("StaticText20", lsCommuns::kTexte(), 170, 236, 33, 18, false);
    StaticText6 = label("StaticText6", lsCommuns::kFond(), 203, 236, 30, 18, false);
    StaticText21 = label("StaticText21", lsCommuns::kTexte(), 265, 236, 33, 18, false);
    StaticText22 = label("StaticText22", lsCommuns::kFond(), 297, 236, 30, 18, false);
    StaticText23 = label("StaticText23", lsCommuns::kRecto(), 229, 255, 35, 20, true);
    StaticText24 = label("StaticText24", lsCommuns::kVerso(), 36, 255, 33, 20, true);
    StaticText25 = label("StaticText25", lsCommuns::kTranche(), 126, 255, 47, 20, true);
    CBCopieCouleurs = add(new QCheckBox(lsImpression::kCopie(), PCouleurs), "CBCopieCouleurs", 332, 255, 54, 20);
    CBCopieCouleurs->setChecked(true);

    // General panel.
    PGeneral = add(new cvxCanvas(mPageReglages), "PGeneral", 28, 115, 364, 99);
    connect(PGeneral, &cvxCanvas::Paint, this, &WJaquette::PGeneral_Paint);
    PMGeneralFonte = add(new WJaquetteMenu(PGeneral), "PMGeneralFonte", 89, 168, 135, 20);
    connect(PMGeneralFonte, &WJaquetteMenu::Open, this, &WJaquette::PMGeneralFonte_Open);
    connect(PMGeneralFonte, &QComboBox::currentIndexChanged, this, &WJaquette::PMGeneralFonte_Change);
    StaticText2 = add(new QLabel(lsCommuns::kPolice(), PGeneral), "StaticText2", 33, 168, 52, 20);
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText3 = add(new QLabel(lsCommuns::kTaille(), PGeneral), "StaticText3", 236, 168, 33, 20);
    StaticText3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PMGeneralTaillePolice = add(new WJaquetteMenu(PGeneral), "PMGeneralTaillePolice", 271, 168, 112, 20);
    connect(PMGeneralTaillePolice, &QComboBox::currentIndexChanged, this, &WJaquette::PMGeneralTaillePolice_Change);
    connect(PMGeneralTaillePolice, &WJaquetteMenu::Open, this, &WJaquette::PMGeneralTaillePolice_Open);
    // textChanged is also emitted when code sets the text, so putting a film's title in the field
    // runs the same handler as typing does.
    EFTitre = add(new cvxTextField(PGeneral), "EFTitre", 90, 121, 295, 20);
    connect(EFTitre, &QLineEdit::textChanged, this, &WJaquette::EFTitre_TextChange);
    EFTitreVO = add(new cvxTextField(PGeneral), "EFTitreVO", 90, 144, 295, 20);
    connect(EFTitreVO, &QLineEdit::textChanged, this, &WJaquette::EFTitreVO_TextChange);
    StaticText13 = add(new QLabel(lsDB::kDBTitreVF(), PGeneral), "StaticText13", 33, 122, 52, 20);
    StaticText13->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText14 = add(new QLabel(lsPrincipal::kTitreOriginal(), PGeneral), "StaticText14", 33, 146, 52, 20);
    StaticText14->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The four logo buttons sit directly on PGeneral and so form one exclusive group. DVD starts
    // checked, as cvxCoverOptions::logo does.
    RBGeneralLogoDVD = add(new QRadioButton(lsImpression::kDVD(), PGeneral), "RBGeneralLogoDVD", 89, 192, 49, 20);
    RBGeneralLogoDVD->setChecked(true);
    connect(RBGeneralLogoDVD, &QRadioButton::toggled, this, &WJaquette::RBGeneralLogoDVD_Action);
    RBGeneralLogoDivx = add(new QRadioButton(lsImpression::kDIVX(), PGeneral), "RBGeneralLogoDivx", 142, 192, 60, 20);
    connect(RBGeneralLogoDivx, &QRadioButton::toggled, this, &WJaquette::RBGeneralLogoDivx_Action);
    STGeneralLogo = add(new QLabel(lsImpression::kLogo(), PGeneral), "STGeneralLogo", 33, 192, 52, 20);
    STGeneralLogo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    RBGeneralLogoNero = add(new QRadioButton(lsImpression::kNero(), PGeneral), "RBGeneralLogoNero", 202, 192, 60, 20);
    connect(RBGeneralLogoNero, &QRadioButton::toggled, this, &WJaquette::RBGeneralLogoNero_Action);
    RBGeneralLogoBR = add(new QRadioButton(lsImpression::kBluRay(), PGeneral), "RBGeneralLogoBR", 262, 192, 64, 20);
    connect(RBGeneralLogoBR, &QRadioButton::toggled, this, &WJaquette::RBGeneralLogoBR_Action);
}

void WJaquette::_CreateControls3()
{
    // The Settings tab's section bands.
    RReglagesGeneral = band(mPageReglages, "RReglagesGeneral", 95);
    STReglageGeneral = bandLabel(RReglagesGeneral, "STReglageGeneral", lsCommuns::kGeneral(), 33, 96, 59);
    RReglagesCouleurs = band(mPageReglages, "RReglagesCouleurs", 214);
    STReglagesCouleurs = bandLabel(RReglagesCouleurs, "STReglagesCouleurs", lsCommuns::kCouleurs(), 33, 214, 59);
    // The bands are made after the panels and so lie on top where the two overlap: PCouleurs ends
    // at 285 (234 + 51), and this band, starting at 284, covers its last row.
    RReglagesVerso = band(mPageReglages, "RReglagesVerso", 284);
    STReglagesVerso = bandLabel(RReglagesVerso, "STReglagesVerso", lsCommuns::kVerso(), 33, 284, 59);
    RReglagesTranche = band(mPageReglages, "RReglagesTranche", 411);
    STReglagesTranche = bandLabel(RReglagesTranche, "STReglagesTranche", lsCommuns::kTranche(), 33, 411, 59);
    RReglagesRecto = band(mPageReglages, "RReglagesRecto", 563);
    STReglagesRecto = bandLabel(RReglagesRecto, "STReglagesRecto", lsCommuns::kRecto(), 33, 563, 59);

    // Format page.
    PGeneral1 = add(new cvxCanvas(mPageFormats), "PGeneral1", 28, 95, 364, 558);
    connect(PGeneral1, &cvxCanvas::Paint, this, &WJaquette::PGeneral1_Paint);
    auto format = [this](const char* name, const QString& caption, int left, int top, int width) {
        return add(new QRadioButton(caption, PGeneral1), name, left, top, width, 20);
    };
    RBFormatDVDSlim = format("RBFormatDVDSlim", lsImpression::kSlim(), 222, 116, 78);
    connect(RBFormatDVDSlim, &QRadioButton::toggled, this, &WJaquette::RBFormatDVDSlim_Action);
    // RBFormatCDEntier, RBFormatVHS and RBFormatDVD have the same caption, kStandard. Only the
    // band above tells the user which is which, so a button has to stay in its own section.
    RBFormatCDEntier = format("RBFormatCDEntier", lsImpression::kStandard(), 37, 260, 78);
    connect(RBFormatCDEntier, &QRadioButton::toggled, this, &WJaquette::RBFormatCDEntier_Action);
    RBFormatCD = format("RBFormatCD", lsImpression::kRecto2Faces(), 222, 260, 107);
    connect(RBFormatCD, &QRadioButton::toggled, this, &WJaquette::RBFormatCD_Action);
    RBFormatCD1FaceBoitier = format("RBFormatCD1FaceBoitier", lsImpression::kUneFaceBoitier(), 37, 350, 116);
    connect(RBFormatCD1FaceBoitier, &QRadioButton::toggled, this, &WJaquette::RBFormatCD1FaceBoitier_Action);
    RBFormatCD1Face = format("RBFormatCD1Face", lsImpression::kUneFaceClasseur(), 222, 350, 127);
    connect(RBFormatCD1Face, &QRadioButton::toggled, this, &WJaquette::RBFormatCD1Face_Action);
    RBFormatVHS = format("RBFormatVHS", lsImpression::kStandard(), 37, 469, 78);
    connect(RBFormatVHS, &QRadioButton::toggled, this, &WJaquette::RBFormatVHS_Action);
    RBFormatDVD = format("RBFormatDVD", lsImpression::kStandard(), 37, 116, 107);
    // The other format buttons are already connected, but they are off and stay off, so none of
    // them emits toggled. This button's own connect follows. The choice matches the default of
    // cvxCoverOptions::format_jaquette.
    RBFormatDVD->setChecked(true);
    connect(RBFormatDVD, &QRadioButton::toggled, this, &WJaquette::RBFormatDVD_Action);
    RBFormatPerso = format("RBFormatPerso", lsCommuns::kPersonnalise(), 37, 603, 95);
    connect(RBFormatPerso, &QRadioButton::toggled, this, &WJaquette::RBFormatPerso_Action);
    PBModifierPerso = add(new QPushButton(lsMenus::kMenuEdition(), PGeneral1), "PBModifierPerso", 37, 627, 68, 22);
    PBModifierPerso->setAutoDefault(false);
    // Off to begin with, like the STValeursPerso summary, since the format checked at the start is
    // DVD and not the custom one.
    PBModifierPerso->setEnabled(false);
    connect(PBModifierPerso, &QPushButton::clicked, this, &WJaquette::PBModifierPerso_Action);
    // A cvxSelectPict is not a radio button and takes no part in the exclusion between formats. It
    // reports through Action, and each picture has its own handler.
    auto picture = [this](const char* name, const QPixmap& backdrop, int left, int top, int width, int height) {
        auto* p = add(new cvxSelectPict(PGeneral1), name, left, top, width, height);
        p->setBackdrop(backdrop);
        return p;
    };
    // The backdrop tells which format a picture stands for: Canvas15 the slim DVD, 16 the standard
    // CD, 17 the CD with two faces, 18 and 19 the CD with one face for a case and for a binder, 20
    // the VHS.
    Canvas15 = picture("Canvas15", cvxPictures::Jaquette_DVD_slim(), 245, 138, 136, 94);
    connect(Canvas15, &cvxSelectPict::Action, this, &WJaquette::Canvas15_Action);
    Canvas16 = picture("Canvas16", cvxPictures::Jaquette_CD_standard(), 63, 285, 138, 61);
    connect(Canvas16, &cvxSelectPict::Action, this, &WJaquette::Canvas16_Action);
    Canvas17 = picture("Canvas17", cvxPictures::Jaquette_CD_2_faces(), 245, 285, 125, 62);
    connect(Canvas17, &cvxSelectPict::Action, this, &WJaquette::Canvas17_Action);
    Canvas18 = picture("Canvas18", cvxPictures::Jaquette_CD_1_face(), 63, 375, 63, 62);
    connect(Canvas18, &cvxSelectPict::Action, this, &WJaquette::Canvas18_Action);
    Canvas19 = picture("Canvas19", cvxPictures::Jaquette_CD_1_face_classeur(), 245, 375, 65, 65);
    connect(Canvas19, &cvxSelectPict::Action, this, &WJaquette::Canvas19_Action);
    Canvas20 = picture("Canvas20", cvxPictures::Jaquette_VHS(), 141, 472, 139, 100);
    connect(Canvas20, &cvxSelectPict::Action, this, &WJaquette::Canvas20_Action);
    // The summary's three lines and the Edit button below the radio button: the summary gets the room
    // its widest line and its last line's descenders need.
    STValeursPerso = add(new QLabel(QStringLiteral("Recto :\r\nTranche :\r\nVerso :"), PGeneral1), "STValeursPerso",
                         138, 603, 250, 46);
    STValeursPerso->setEnabled(false);
    {
        // Three lines share the label's 46 pixels, about 15 each, so a larger font would cut the
        // last one.
        QFont f = STValeursPerso->font();
        f.setPointSize(9);
        STValeursPerso->setFont(f);
    }
}

void WJaquette::_CreateControls4()
{
    // The standard DVD picture. It is built in full here because the picture helper is local to
    // _CreateControls3.
    cvxSelectPict1 = add(new cvxSelectPict(PGeneral1), "cvxSelectPict1", 63, 138, 139, 94);
    cvxSelectPict1->setBackdrop(cvxPictures::Jaquette_DVD_standard());
    connect(cvxSelectPict1, &cvxSelectPict::Action, this, &WJaquette::cvxSelectPict1_Action);
    // These bands have PGeneral1 as parent and not the page, but still take window coordinates: 96
    // becomes 1 inside the panel, which starts at 95.
    RFormatDVD = band(PGeneral1, "RFormatDVD", 96);
    STFormatDVD = bandLabel(RFormatDVD, "STFormatDVD", lsImpression::kDVD(), 37, 96, 59);
    RFormatPersonnalise = band(PGeneral1, "RFormatPersonnalise", 578);
    STFormatPerssonalise =
        bandLabel(RFormatPersonnalise, "STFormatPerssonalise", lsCommuns::kPersonnalise(), 37, 578, 87);
    RFormatCD = band(PGeneral1, "RFormatCD", 237);
    STFormatCD = bandLabel(RFormatCD, "STFormatCD", lsImpression::kCD(), 37, 237, 59);
    RFormatVHS = band(PGeneral1, "RFormatVHS", 445);
    STFormatVHS = bandLabel(RFormatVHS, "STFormatVHS", lsImpression::kVHS(), 37, 445, 59);

    // The frame's last controls.
    cvxTopTitle1 = add(new cvxTopTitle(this), "cvxTopTitle1", 0, 0, 1010, 45, kLRT);
    cvxTopTitle1->setCaption(lsImpression::kImpressionDUneJaquette());
    cvxTopTitle1->setTextColor(QColor(0xFF, 0xFF, 0xFF));
    // This button, the counter and the previous button form a row that starts hidden. They run
    // from 317 to 497, 502 to 581 and 586 to 766, with 5 pixels between neighbours.
    PBJaquetteSuivante =
        add(new QPushButton(lsImpression::kJaquetteSuivante(), this), "PBJaquetteSuivante", 586, 673, 180, 20, kRB);
    PBJaquetteSuivante->setAutoDefault(false);
    PBJaquetteSuivante->setVisible(false);
    connect(PBJaquetteSuivante, &QPushButton::clicked, this, &WJaquette::PBJaquetteSuivante_Action);
    PBJaquettePrecedente =
        add(new QPushButton(lsImpression::kJaquettePrecedente(), this), "PBJaquettePrecedente", 317, 673, 180, 20, kRB);
    PBJaquettePrecedente->setAutoDefault(false);
    PBJaquettePrecedente->setVisible(false);
    // Showing the row does not enable this button; that takes a setEnabled(true) of its own.
    PBJaquettePrecedente->setEnabled(false);
    connect(PBJaquettePrecedente, &QPushButton::clicked, this, &WJaquette::PBJaquettePrecedente_Action);
    STCompteur = add(new QLabel(QStringLiteral("9999/9999"), this), "STCompteur", 502, 673, 79, 20, kRB);
    STCompteur->setVisible(false);
    STCompteur->setAlignment(Qt::AlignCenter);
    setBold(STCompteur);
    // A push button and not a combo box: it holds no rows, and a click simply runs
    // PMThemes_Action.
    PMThemes = add(new QPushButton(QStringLiteral("Untitled"), this), "PMThemes", 790, 47, 200, 22, kRT);
    PMThemes->setAutoDefault(false);
    connect(PMThemes, &QPushButton::clicked, this, &WJaquette::PMThemes_Action);
    // A child of PMThemes, so it moves with the button. At 977, 61 in the window, it lies at 187,
    // 14 inside the button, which is at 790, 47.
    DownArrowModele = add(new cvxDownArrow(PMThemes), "DownArrowModele", 977, 61, 8, 4);
}

void WJaquette::SetTabOrders()
{
    // Links each control to the one after it; previous is null for the first, which has nothing
    // before it. The pairs have to be set from front to back, since setTabOrder moves its second
    // widget to just behind its first.
    auto chain = [](std::initializer_list<QWidget*> order) {
        QWidget* previous = nullptr;
        for (QWidget* w : order) {
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
    };
    // Within each panel by its tab index, the panels from the top of the page down.
    chain({RBFormatDVDSlim, RBFormatCDEntier, RBFormatCD, RBFormatCD1FaceBoitier, RBFormatCD1Face, RBFormatVHS,
           RBFormatDVD, RBFormatPerso, PBModifierPerso});
    // The colour swatches and format pictures are in none of the chains. setTabOrder works only
    // within one window, which holds for these controls because addTab has already put their pages
    // into it.
    chain({PMGeneralFonte,
           PMGeneralTaillePolice,
           EFTitre,
           EFTitreVO,
           RBGeneralLogoDVD,
           RBGeneralLogoDivx,
           RBGeneralLogoNero,
           RBGeneralLogoBR,
           CBCopieCouleurs,
           CBVersoLogo,
           EFLongueurSynopsis,
           EFLongueurBonus,
           EFLongueurCommentaires,
           EFSaisieLibre,
           CBVersoTitreOriginal,
           CBVersoBonus,
           CBVersoCommentaires,
           CBVersoReferenceCD,
           RBTrancheGenreHaut,
           RBTrancheGenreBas,
           RBTrancheVignetteHaut,
           RBTrancheVignetteBas,
           RBTrancheLogoHaut,
           RBTrancheLogoBas,
           CBTrancheInverserTitre,
           PMTranchePolice,
           PMTrancheTaillePolice,
           CBTrancheAfficherGenre,
           CBTrancheAfficherReference,
           CBTrancheAfficherVignette,
           CBTrancheAfficherLogo,
           CBTrancheLogoInverser,
           CBTrancheTitreGras,
           CBTrancheTitreItalique,
           RBTrancheReferenceHaut,
           RBTrancheReferenceBas,
           CBRectoTitreVF,
           CBRectoTitreVO,
           CBRectoGenre,
           SliderEchelle,
           PB70,
           PB100});
    // The controls outside the pages get a chain of their own, with the hidden previous and next
    // buttons in it; Qt passes over hidden controls when Tab is pressed.
    chain({TabPanel1, PBImprimer, PBFermer, PBJaquetteSuivante, PBJaquettePrecedente, PMThemes});
}

// Runs once the controls exist, because filling a menu can set off handlers: a QComboBox emits
// currentIndexChanged when the first row goes into it, and that signal is already connected.
void WJaquette::OpenControls()
{
    // The menus are filled before the opening selects rows in them.
    PMTranchePolice->open();
    PMTrancheTaillePolice->open();
    PMGeneralFonte->open();
    PMGeneralTaillePolice->open();
}

// Paint handlers -----------------------------------------------------------------------------------

void WJaquette::PRecto_Paint(QPainter& g)
{
    // frame() starts at 0, 0 in the panel's own coordinates, so it needs the painter that this
    // canvas hands over.
    frame(PRecto, g);
}

void WJaquette::PTranche_Paint(QPainter& g)
{
    // Qt paints child widgets after their parent, so the outline can't cover the controls on the
    // panel.
    frame(PTranche, g);
}

void WJaquette::PVerso_Paint(QPainter& g)
{
    frame(PVerso, g);
}

void WJaquette::PCouleurs_Paint(QPainter& g)
{
    frame(PCouleurs, g);
}

void WJaquette::PGeneral_Paint(QPainter& g)
{
    frame(PGeneral, g);
}

void WJaquette::PGeneral1_Paint(QPainter& g)
{
    // The format bands are children of this panel and are painted over its outline. They have the
    // same grey, so the side lines seem to run on through them.
    frame(PGeneral1, g);
}

void WJaquette::CCouleurFondVerso_Paint(QPainter& g)
{
    // The colour is read at each paint, so a change to CouleurFondVerso shows only once the canvas
    // is repainted, through update() for instance.
    swatch(CCouleurFondVerso, g, CouleurFondVerso);
}

void WJaquette::CCouleurTexteVerso_Paint(QPainter& g)
{
    swatch(CCouleurTexteVerso, g, CouleurTexteVerso);
}

void WJaquette::CCouleurFondTranche_Paint(QPainter& g)
{
    // The canvas gives the size and the colour member the fill, so a swatch handler has to name
    // the matching pair.
    swatch(CCouleurFondTranche, g, CouleurFondTranche);
}

void WJaquette::CCouleurTexteTranche_Paint(QPainter& g)
{
    swatch(CCouleurTexteTranche, g, CouleurTexteTranche);
}

void WJaquette::CCouleurFondRecto_Paint(QPainter& g)
{
    swatch(CCouleurFondRecto, g, CouleurFondRecto);
}

void WJaquette::CCouleurTexteRecto_Paint(QPainter& g)
{
    // The front's text and background colours have separate canvases, so a change to both needs
    // both repainted.
    swatch(CCouleurTexteRecto, g, CouleurTexteRecto);
}
