/*
 * Shows the statistics window: a list on the left picks a statistic, and one of three pages shows
 * its purchases, chart or volume figures. Choosing a row starts its calculation at once. Chart
 * counts and purchase totals run on a worker that writes into a shared result, while a timer polls
 * for the end and then fills the controls; the volume figures are read directly in the call.
 * During a calculation the list and the close button are disabled, and each path must enable them
 * again at its end.
 */
#include "WStatistiques.h"

#include "CommunConversions.h"
#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "CommunUI.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxAppearance.h"
#include "cvxDatabase.h"
#include "cvxProcessRun.h"
#include "cvxProfileDatabase.h"
#include "cvxStatsChart.h"
#include "cvxStatsControls.h"
#include "cvxStatsDatabase.h"
#include "cvxStatsLabels.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsDB.h"
#include "lsMenus.h"
#include "lsStats.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>

// A QPointer turns null by itself when the window is deleted, so a closed window is not handed out
// again.
QPointer<WStatistiques> WStatistiques::sInstance;

// What the totals worker leaves for the timer. With neither textes nor failed set, the run was
// cancelled.
struct WStatistiques::Totals
{
    std::optional<cvxStatsFigures::Textes> textes;
    bool failed = false;
    cvxError erreur; // the database's code and message
};

namespace {

// The places of the pages and group boxes in the window. They must agree with the geometry given
// to those containers in CreateControls, or everything inside them shifts.
constexpr QPoint kPage{238, 47};
constexpr QPoint kLegende{540, 152};
constexpr QPoint kGraphique{247, 151};
constexpr QPoint kOptions{247, 54};

// Places a control from window coordinates, its parent lying at origin.
template <typename W> W* put(W* w, QPoint origin, int x, int y, int width, int height)
{
    // The first swatch, at 561, 178 in the window, lies at 21, 26 inside the legend box, whose
    // origin is 540, 152.
    w->setGeometry(x - origin.x(), y - origin.y(), width, height);
    return w;
}

QString profil(const char* key)
{
    return MPref2::AsText(MPref2::PreferencesGetProfilValue(QString::fromLatin1(key)));
}

QString monnaie()
{
    return profil("preferences_generales/monnaie");
}

// Captions are black, as the form draws them, unless the desktop is dark.
void colour(QLabel* label, const QColor& c)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

// The form's small system font.
void small(QWidget* w)
{
    QFont f = w->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    w->setFont(f);
}

// A dark desktop keeps the palette's own text colour, as black would be hard to read there.
QColor captionColour(const QWidget* w)
{
    return cvxAppearance::isDarkMode() ? w->palette().color(QPalette::WindowText) : QColor(0, 0, 0);
}

QGroupBox* groupBox(QWidget* page, const QString& title, int x, int y, int w, int h, bool bold)
{
    auto* box = put(new QGroupBox(title, page), kPage, x, y, w, h);
    // The style sheet makes the title bold; the labels on these pages belong to the page and not
    // to the box, so it doesn't reach them.
    if (bold)
        box->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
    return box;
}

QLabel* caption(QWidget* page, const QString& text, int x, int y, int w, Qt::Alignment align = Qt::AlignRight)
{
    auto* label = put(new QLabel(text, page), kPage, x, y, w, 20);
    label->setAlignment(align | Qt::AlignVCenter);
    small(label);
    colour(label, captionColour(page));
    return label;
}

QLabel* value(QWidget* page, const QString& name, int x, int y, int w, const QColor& c, bool bold,
              const QString& text = {})
{
    auto* label = put(new QLabel(text, page), kPage, x, y, w, 20);
    // The object name is what findChild and style sheets can find the label by.
    label->setObjectName(name);
    small(label);
    colour(label, c);
    if (bold) {
        // Bold is applied to the label's current font, so it adds to the reduced size set by
        // small().
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

} // namespace

// Builds the window on first use and again after each close. Building it already reads the volume
// figures, so callers that merely want to know whether it exists should use isOpen().
WStatistiques* WStatistiques::instance()
{
    if (!sInstance)
        sInstance = new WStatistiques();
    return sInstance;
}

bool WStatistiques::isOpen()
{
    return !sInstance.isNull();
}

// The order matters: the controls must exist before the two Open methods fill them, and the last
// one selects a row, which starts the first calculation. The three lists have 12 places for at
// most 11 slots.
WStatistiques::WStatistiques()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , legende(12)
    , le_compteur(12, 0)
    , pourcentage(12, 0.0)
    , mRunStatistiques(std::make_unique<cvxProcessRun>())
    , mRunAchatVente(std::make_unique<cvxProcessRun>())
{
    setObjectName(QStringLiteral("WStatistiques"));
    // Closing deletes the window, so pointers obtained from instance() must not be kept across a
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(lsMenus::kMenuStatistiques());
    setFixedSize(886, 521);
    CreateControls();
    STFormatBase_Open();
    LBSelectionStatistiques_Open();
}

WStatistiques::~WStatistiques()
{
    // The workers hold nothing of the window; they are asked to stop and waited for.
    mRunStatistiques.reset();
    mRunAchatVente.reset();
}

void WStatistiques::ShowWithin(QWidget* parent)
{
    // The counts it opens on could not be read, which was told: nothing opens on figures unread.
    if (!isVisible() && mVolumetrieNonLue) {
        // deleteLater() leaves the object alive until the event loop runs again; clearing the
        // pointer now keeps instance() from returning a window about to go.
        sInstance = nullptr;
        deleteLater();
        return;
    }
    if (parent && parentWidget() != parent) {
        // setParent() without flags would turn the dialog into a child widget inside its parent,
        // so its window flags are passed along. It also hides the window, which show() below makes
        // good.
        setParent(parent, windowFlags());
        // Centres on the parent: with the parent's centre at 800, 500, this 886 by 521 window goes
        // to 358, 240. A window that already has this parent stays where it was.
        move(parent->geometry().center() - rect().center());
    }
    // Qt applies a changed modality when a window is shown, so this has to precede show().
    setWindowModality(Qt::WindowModal);
    show();
    raise();
}

void WStatistiques::CreateControls()
{
    const QPoint window{0, 0};

    PagePanel1 = put(new QStackedWidget(this), window, 238, 47, 626, 420);
    PagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    QWidget* pages[3];
    for (QWidget*& page : pages) {
        page = new QWidget(PagePanel1);
        // The order of adding fixes the page numbers used later: 0 for purchases, 1 for the chart,
        // 2 for the volume.
        PagePanel1->addWidget(page);
    }

    // Chart page.
    QWidget* chart = pages[1];
    GBLegende = put(new QGroupBox(lsStats::kLegende(), chart), kPage, 540, 152, 308, 306);
    for (int i = 0; i < 11; ++i) {
        // The leading :: picks the class; inside the method the plain name means the array member.
        CTranche[size_t(i)] = put(new ::CTranche(i, GBLegende), kLegende, 561, 178 + 25 * i, 15, 15);
        CTranche[size_t(i)]->hide();
    }
    for (int i = 0; i < 11; ++i) {
        // The eleventh line lies at 426, one pixel below the 425 that the 25-pixel step would
        // give.
        STLegende[size_t(i)] = put(new ::STLegende(i, GBLegende), kLegende, 588, i == 10 ? 426 : 175 + 25 * i, 245, 20);
        colour(STLegende[size_t(i)], captionColour(this));
        small(STLegende[size_t(i)]);
        STLegende[size_t(i)]->hide();
    }
    GBGraphique = put(new QGroupBox(lsStats::kGraphique(), chart), kPage, 247, 151, 281, 307);
    Canvas1 = put(new cvxStatsPie(nombre_element, pourcentage, GBGraphique), kGraphique, 262, 190, 250, 250);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    GBOptions = put(new QGroupBox(lsCommuns::kOptions(), chart), kPage, 247, 54, 601, 85);
    GBOptions->setObjectName(QStringLiteral("GBOptions"));
    CBFilmsSortis = put(new QCheckBox(lsCommuns::kInclureFilmsSortis(), GBOptions), kOptions, 561, 83, 242, 20);
    RBAfficherPourcentages =
        put(new QRadioButton(lsStats::kAfficherPourcentages(), GBOptions), kOptions, 266, 83, 157, 20);
    RBAfficherValeurs = put(new QRadioButton(lsStats::kAfficherValeurs(), GBOptions), kOptions, 266, 109, 157, 20);
    CBTriLibelles = put(new QCheckBox(lsStats::kTrierLesLibelles(), GBOptions), kOptions, 561, 108, 242, 20);
    // Set before the signals are connected, so the initial choice triggers no legend update.
    RBAfficherPourcentages->setChecked(true);
    setTabOrder(CBFilmsSortis, RBAfficherPourcentages);
    setTabOrder(RBAfficherPourcentages, RBAfficherValeurs);
    setTabOrder(RBAfficherValeurs, CBTriLibelles);

    CreatePurchasePage(pages[0]);
    CreateVolumePage(pages[2]);

    // Frame.
    PBOK = put(new QPushButton(lsCommuns::kFermer(), this), window, 786, 479, 80, 20);
    PBOK->setObjectName(QStringLiteral("PBOK"));
    PBOK->setDefault(true);
    PBOK->setAutoDefault(true);
    Separator3 = put(new QFrame(this), window, 0, 468, 886, 1);
    Separator3->setFrameShape(QFrame::HLine);
    Separator3->setFrameShadow(QFrame::Plain);
    Separator3->setStyleSheet(QStringLiteral("color: rgb(180, 180, 180);"));
    ProgressWheel1 = put(new cvxProgressWheel(this), window, 7, 483, 16, 16);
    ProgressWheel1->hide();
    STEtat = put(new QLabel(this), window, 29, 481, 420, 20);
    STEtat->setObjectName(QStringLiteral("STEtat"));
    small(STEtat);
    cvxTopTitle1 = put(new cvxTopTitle(this), window, 0, 0, 886, 45);
    cvxTopTitle1->setCaption(lsMenus::kMenuStatistiques());
    cvxTopTitle1->setTextColor(QColor(255, 255, 255));
    cvxTopTitle1->setFocusPolicy(Qt::NoFocus);

    LBSelectionStatistiques = put(new QListWidget(this), window, 0, 45, 220, 422);
    LBSelectionStatistiques->setObjectName(QStringLiteral("LBSelectionStatistiques"));
    // A view does not own its delegate; the list is given as parent so that the delegate is
    // deleted with it.
    LBSelectionStatistiques->setItemDelegate(new cvxStatsListDelegate(LBSelectionStatistiques));
    LBSelectionStatistiques->setSelectionMode(QAbstractItemView::SingleSelection);
    LBSelectionStatistiques->setFrameShape(QFrame::NoFrame);
    LBSelectionStatistiques->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    LBSelectionStatistiques->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    LBSelectionStatistiques->setAttribute(Qt::WA_MacShowFocusRect, false);
    LBSelectionStatistiques->setUniformItemSizes(true);
    QPalette dark = LBSelectionStatistiques->palette();
    dark.setColor(QPalette::Base, QColor(51, 51, 51));
    LBSelectionStatistiques->setPalette(dark);
    // Lets eventFilter() see the list's key presses before the list does.
    LBSelectionStatistiques->installEventFilter(this);

    TimerCalculStatistiques = new QTimer(this);
    TimerCalculAchatVente = new QTimer(this);
    // Each timer fires once after 100 ms, and its handler starts it again while the worker is
    // still busy. Handlers therefore never overlap with a second tick of the same timer.
    for (QTimer* timer : {TimerCalculStatistiques, TimerCalculAchatVente}) {
        timer->setSingleShot(true);
        timer->setInterval(100);
    }

    connect(PBOK, &QPushButton::clicked, this, &WStatistiques::PBOK_Action);
    // toggled also fires when code sets the box, unlike the clicked signal of the radio buttons;
    // bMiseAJourCBSortis filters those changes out.
    connect(CBFilmsSortis, &QCheckBox::toggled, this, &WStatistiques::CBFilmsSortis_Action);
    connect(RBAfficherPourcentages, &QRadioButton::clicked, this, &WStatistiques::RBAfficher_Action);
    connect(RBAfficherValeurs, &QRadioButton::clicked, this, &WStatistiques::RBAfficher_Action);
    connect(CBTriLibelles, &QCheckBox::toggled, this, &WStatistiques::CBTriLibelles_Action);
    connect(TimerCalculStatistiques, &QTimer::timeout, this, &WStatistiques::TimerCalculStatistiques_Action);
    connect(TimerCalculAchatVente, &QTimer::timeout, this, &WStatistiques::TimerCalculAchatVente_Action);
}

// Builds captions and value labels in three groups. Positions are given in window coordinates, and
// the labels are children of the page, laid over the group boxes. The value labels start empty and
// are filled by TimerCalculAchatVente_Action.
void WStatistiques::CreatePurchasePage(QWidget* page)
{
    const QColor vert(0, 164, 0), rouge(169, 0, 0), brun(156, 77, 0);
    GroupBox1 = groupBox(page, lsStats::kAchats(), 297, 166, 520, 100, true);
    caption(page, lsStats::kPrixTotalAchats(), 367, 189, 150);
    caption(page, lsStats::kNombreFilmsAchetes(), 367, 213, 150);
    caption(page, lsStats::kPrixAchatMoyen(), 367, 238, 150);
    STTotalAchat = value(page, QStringLiteral("STTotalAchat"), 530, 189, 100, vert, true);
    STTotalDVDAchetes = value(page, QStringLiteral("STTotalDVDAchetes"), 530, 213, 100, vert, true);
    STPrixMoyenAchat = value(page, QStringLiteral("STPrixMoyenAchat"), 530, 237, 161, vert, true);
    GroupBox2 = groupBox(page, lsStats::kVentes(), 297, 276, 520, 100, true);
    caption(page, lsStats::kPrixTotalVentes(), 367, 299, 150);
    caption(page, lsStats::kNombreFilmsVendus(), 367, 323, 150);
    caption(page, lsStats::kPrixVenteMoyen(), 367, 348, 150);
    STPrixTotalVente = value(page, QStringLiteral("STPrixTotalVente"), 535, 301, 100, rouge, true);
    STNbDVDVendus = value(page, QStringLiteral("STNbDVDVendus"), 535, 325, 100, rouge, true);
    STPrixMoyenVente = value(page, QStringLiteral("STPrixMoyenVente"), 535, 349, 161, rouge, true);
    GroupBox3 = groupBox(page, lsStats::kCinovaxeque(), 297, 59, 520, 100, true);
    caption(page, lsStats::kCoutTotal(), 367, 83, 150);
    caption(page, lsStats::kNombreDeFilms(), 367, 107, 150);
    caption(page, lsStats::kPrixMoyenFilm(), 367, 132, 150);
    STCoutTotal = value(page, QStringLiteral("STCoutTotal"), 525, 83, 100, brun, true);
    STNbDVDTotal = value(page, QStringLiteral("STNbDVDTotal"), 525, 107, 100, brun, true);
    STPrixMoyen = value(page, QStringLiteral("STPrixMoyen"), 525, 131, 161, brun, true);
    QLabel* note = caption(page, lsStats::kRemarque(), 362, 383, 380, Qt::AlignLeft);
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
}

void WStatistiques::CreateVolumePage(QWidget* page)
{
    const QColor bleu(15, 127, 254);
    GroupBox4 = groupBox(page, lsStats::kVolumetrie(), 251, 59, 597, 333, false);
    caption(page, lsStats::kFormatBase(), 313, 89, 114, Qt::AlignLeft);
    // The text is a placeholder that STFormatBase_Open replaces before the constructor ends.
    STFormatBase = value(page, QStringLiteral("STFormatBase"), 428, 89, 355, bleu, false, QStringLiteral("Untitled"));
    caption(page, lsStats::kNombreFilmsBase(), 273, 128, 300);
    STNombreFilms = value(page, QStringLiteral("STNombreFilms"), 588, 128, 100, bleu, false, QStringLiteral("0"));
    caption(page, lsStats::kNombreAffichesBase(), 273, 148, 300);
    STNombreAffiches = value(page, QStringLiteral("STNombreAffiches"), 588, 148, 100, bleu, false, QStringLiteral("0"));
    caption(page, lsStats::kNombreEmpruntsBase(), 273, 168, 300);
    STNombreEmprunts = value(page, QStringLiteral("STNombreEmprunts"), 588, 168, 100, bleu, false, QStringLiteral("0"));
    caption(page, lsStats::kPoidsAffiches(), 273, 188, 300);
    STPoidsAffiches = value(page, QStringLiteral("STPoidsAffiches"), 588, 188, 100, bleu, false, QStringLiteral("0"));
    caption(page, lsStats::kInformationsComplementaires(), 313, 233, 191, Qt::AlignLeft);
    STInformationsComplementaires =
        value(page, QStringLiteral("STInformationsComplementaires"), 313, 265, 470, bleu, false, QStringLiteral("0"));
    // value() makes labels 20 pixels high for one line; the MySQL report needs six, counting its
    // two empty lines.
    STInformationsComplementaires->resize(470, 102);
    STInformationsComplementaires->setWordWrap(true);
    STInformationsComplementaires->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void WStatistiques::STFormatBase_Open()
{
    const QString type = profil(MPref2::kDatabaseType);
    STFormatBase->setText(type.compare(QLatin1String("MySQL"), Qt::CaseInsensitive) == 0 ? QStringLiteral("MySQL")
                                                                                         : lsCommuns::kSQLIteLocale());
}

// The list of statistics --------------------------------------------------------------------------

void WStatistiques::LBSelectionStatistiques_Open()
{
    // Each row pairs a displayed text with the fixed key that the counts go by. The text may
    // change with the language, but the tag must equal a key in cvxStatsLabels, or the count fails
    // as an unknown parameter.
    const struct
    {
        QString text;
        const char16_t* tag;
    } rows[] = {
        {lsStats::kTypeDeStatistiques(), u"PROFILS"},
        {lsStats::kTailleBase(), u"Taille de la base"},
        {lsDB::kDBAnnee(), u"Année"},
        {lsDB::kDBDuree(), u"Durée"},
        {lsDB::kDBEdition(), u"Edition"},
        {lsDB::kDBGenre(), u"Genre"},
        {lsDB::kDBNote(), u"Note"},
        {lsDB::kDBPays(), u"Pays"},
        {lsDB::kDBSupport(), u"Support"},
        {lsDB::kDBZone(), u"Zone"},
        {lsStats::kFilmsVisionnés(), u"Films visionnés"},
        {lsDB::kDBEntreeType(), u"Type de l'entrée"},
        {lsDB::kDBEntreeSource(), u"Source de l'entrée"},
        {lsDB::kDBEntreeDate(), u"Date de l'entrée"},
        {lsStats::kEntreeTranchePrix(), u"Tranche de prix de l'entrée"},
        {lsDB::kDBSortieType(), u"Type de la sortie"},
        {lsDB::kDBSortieDestinataire(), u"Destinataire de la sortie"},
        {lsDB::kDBSortieDate(), u"Date de la sortie"},
        {lsStats::kSortieTranchePrix(), u"Tranche de prix de la sortie"},
        {lsDB::kDBEmprunteur(), u"Emprunteur"},
        {lsStats::kAchats() + QLatin1Char('/') + lsStats::kVentes(), u"Achats/Ventes"},
    };
    for (const auto& row : rows) {
        auto* item = new QListWidgetItem(row.text, LBSelectionStatistiques);
        const QString tag = QString::fromUtf16(row.tag);
        item->setData(cvxStatsListDelegate::kTagRole, tag);
        // The heading takes no click and no selection.
        if (tag == QLatin1String("PROFILS"))
            item->setFlags(Qt::NoItemFlags);
        // The volume row is found by its tag, so it can move within the list.
        if (tag == cvxStatsLabels::kTailleBase)
            indexVolumetrie = LBSelectionStatistiques->count() - 1;
    }
    // The purchases row is taken to be the last one; a row added after it would take over its
    // page.
    indexAchatVente = LBSelectionStatistiques->count() - 1;
    // Connected after the rows are added and before one is selected, so that the selection at the
    // end of this method starts the first calculation.
    connect(LBSelectionStatistiques, &QListWidget::currentRowChanged, this,
            &WStatistiques::LBSelectionStatistiques_Change);
    // A selection is always there: clicking below the rows leaves it.
    connect(LBSelectionStatistiques, &QListWidget::itemSelectionChanged, this, [this] {
        if (LBSelectionStatistiques->selectedItems().isEmpty() && LBSelectionStatistiques->currentItem()) {
            // Selecting the item again emits the same signal; blocking it keeps this handler from
            // calling itself.
            const QSignalBlocker block(LBSelectionStatistiques);
            LBSelectionStatistiques->currentItem()->setSelected(true);
        }
    });
    // Runs LBSelectionStatistiques_Change at once, and through it CalculVolumetrie, so the window
    // knows whether its counts could be read before ShowWithin asks.
    LBSelectionStatistiques->setCurrentRow(int(indexVolumetrie));
}

// With row 1 current, Up is swallowed, since only the heading lies above; from row 2 it still
// moves to row 1. Every other event goes on to QDialog.
bool WStatistiques::eventFilter(QObject* watched, QEvent* event)
{
    // The up arrow never reaches the heading.
    if (watched == LBSelectionStatistiques && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Up && LBSelectionStatistiques->currentRow() < 2)
        return true;
    return QDialog::eventFilter(watched, event);
}

QString WStatistiques::TagSelectionne() const
{
    const QListWidgetItem* item = LBSelectionStatistiques->currentItem();
    // Without a current item the key is empty, which matches no statistic.
    return item ? item->data(cvxStatsListDelegate::kTagRole).toString() : QString();
}

void WStatistiques::LBSelectionStatistiques_Change()
{
    // While the flag is set, ticking the box by code starts no count. Without it,
    // CBFilmsSortis_Action would start one that the count below cancels straight away.
    bMiseAJourCBSortis = true;
    const QString tag = TagSelectionne();
    if (cvxStatsLabels::StatistiqueDeSortie(tag)) {
        CBFilmsSortis->hide();
        // The hidden box is ticked to agree with what an exit statistic counts; the query itself
        // doesn't depend on it.
        CBFilmsSortis->setChecked(true);
    } else {
        CBFilmsSortis->setChecked(false);
        CBFilmsSortis->show();
    }
    // Hiding the box does not clear its tick, so the choice comes back with the next statistic
    // that can be ordered by label.
    CBTriLibelles->setVisible(cvxStatsLabels::TriParLibellePossible(tag));
    bMiseAJourCBSortis = false;

    // The options are settled by now; CalculStatistiques reads them from the check boxes.
    const qint64 row = LBSelectionStatistiques->currentRow();
    if (row == indexAchatVente) {
        PagePanel1->setCurrentIndex(0);
        CalculAchatVente();
    } else if (row == indexVolumetrie) {
        PagePanel1->setCurrentIndex(2);
        CalculVolumetrie();
    } else {
        PagePanel1->setCurrentIndex(1);
        CalculStatistiques();
    }
}

// Options -----------------------------------------------------------------------------------------

void WStatistiques::CBFilmsSortis_Action()
{
    const qint64 row = LBSelectionStatistiques->currentRow();
    // The two other pages have no use for this option, and a change made while switching rows is
    // followed by its own calculation.
    if (row != indexAchatVente && row != indexVolumetrie && !bMiseAJourCBSortis)
        CalculStatistiques();
}

void WStatistiques::RBAfficher_Action()
{
    // Switching between percentages and values needs no new count, as both are kept for every
    // slot.
    AfficheLegende();
}

void WStatistiques::CBTriLibelles_Action()
{
    // The order decides which entries fold into "Others", so the counts are made afresh instead of
    // being sorted again here.
    CalculStatistiques();
}

// Closing -----------------------------------------------------------------------------------------

bool WStatistiques::Calcule() const
{
    // The timers count as well: a worker may be done while its result still waits for the next
    // tick. Until the handler has shown it, the window is treated as busy.
    return mRunStatistiques->Running() || mRunAchatVente->Running() || TimerCalculStatistiques->isActive() ||
           TimerCalculAchatVente->isActive();
}

void WStatistiques::PBOK_Action()
{
    // Goes through closeEvent(), so the test for a running calculation applies here too.
    close();
}

void WStatistiques::reject()
{
    // Escape, while a count runs, closes nothing.
    if (!Calcule())
        QDialog::reject();
}

// Catches the closes that don't come through Escape, such as the window system's; an ignored event
// leaves the window open.
void WStatistiques::closeEvent(QCloseEvent* event)
{
    if (Calcule())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// Runs --------------------------------------------------------------------------------------------

void WStatistiques::EntrerCalcul()
{
    // The common start of all three calculations. The disabled list keeps the selection from
    // changing under a running count. What is hidden and disabled here is restored by the two
    // timer handlers and at the end of CalculVolumetrie.
    ProgressWheel1->show();
    STEtat->setText(lsStats::kCalculEnCours());
    Canvas1->hide();
    PBOK->setEnabled(false);
    LBSelectionStatistiques->setEnabled(false);
}

// Starts a count for the selected row and returns without waiting for it;
// TimerCalculStatistiques_Action picks up the result.
void WStatistiques::CalculStatistiques()
{
    EntrerCalcul();
    // The options are disabled as well, since changing one would start another count; the timer
    // handler enables them again.
    GBOptions->setEnabled(false);
    for (size_t i = 0; i < 11; ++i) {
        CTranche[i]->hide();
        STLegende[i]->hide();
    }
    typedeStatistiques = TagSelectionne();
    bFilmsSortis = CBFilmsSortis->isChecked();
    bTriLibelles = CBTriLibelles->isChecked();

    // A running count is asked to stop and waited for; it hands nothing over.
    mRunStatistiques->Cancel();
    mRunStatistiques->Wait();
    // Each run gets a result of its own, owned jointly by the window and the job, so it outlives
    // whichever lets go first. It stays empty when the count is cancelled.
    auto resultat = std::make_shared<std::optional<cvxStatsResult>>();
    mResultat = resultat;
    // The request and the profile are read here and copied into the job, so the worker touches
    // neither controls nor preferences.
    const cvxStatsRequest request{typedeStatistiques, bFilmsSortis, bTriLibelles, monnaie()};
    const cvxProfileDatabase profile = cvxProfileDatabase::FromPreferences();
    (void)mRunStatistiques->Start([request, profile, resultat](const cvxProcessReporter& r) {
        // The connection is opened inside the job because a Qt database connection may be used
        // only from the thread that created it.
        cvxStatsDatabase db;
        if (!db.Connect(profile)) {
            cvxStatsResult failed;
            failed.failed = true;
            failed.erreur = db.LastError();
            *resultat = failed;
            return;
        }
        *resultat = db.CountStatistic(request, [&r] { return r.ProcessCancelled(); });
    });
    // Started right after the job, so Calcule() has no gap between the job's end and the display
    // of its result.
    TimerCalculStatistiques->start();
}

void WStatistiques::TimerCalculStatistiques_Action()
{
    if (mRunStatistiques->Running()) {
        TimerCalculStatistiques->start();
        return;
    }
    // The result is read only after the worker has been waited for, so it is complete by then.
    mRunStatistiques->Wait();
    std::optional<cvxStatsResult> resultat;
    if (mResultat)
        resultat = *mResultat;
    if (resultat) {
        // A failure shows no entries. An empty result, from a cancelled count, skips this block
        // and leaves the earlier figures in place.
        nombre_element = resultat->failed ? 0 : resultat->nombre_element;
        compteur_autre = resultat->compteur_autre;
        // Only the slots handed over are replaced. After a chart of 11 entries, one of 3 leaves
        // old texts in the later places, and nombre_element keeps them from being shown.
        for (qsizetype k = 0; k < resultat->legende.size() && k < legende.size(); ++k) {
            legende[k] = resultat->legende[k];
            le_compteur[k] = resultat->le_compteur[k];
            pourcentage[k] = resultat->pourcentage[k];
        }
    }
    AfficheLegende();
    ProgressWheel1->hide();
    // Counts that could not be read are no chart of no data: the window says it in words.
    const bool nonLu = resultat && resultat->failed;
    STEtat->setText(nonLu ? lsStats::kComptesNonLus() : QString());
    // The pie is asked to repaint after the figures have changed, and is kept hidden when they
    // could not be read.
    Canvas1->update();
    Canvas1->setVisible(!nonLu);
    GBOptions->setEnabled(true);
    PBOK->setEnabled(true);
    LBSelectionStatistiques->setEnabled(true);
    // The error message comes last, when the window's controls have already been enabled again.
    if (nonLu)
        MErreurs::AfficherErreurSQL(resultat->erreur.code, resultat->erreur.message);
}

// Writes the legend from the figures of the last count. It runs after each count and whenever the
// display option changes, so it must give the same outcome when repeated.
void WStatistiques::AfficheLegende()
{
    for (size_t i = 0; i < 11; ++i) {
        CTranche[i]->hide();
        STLegende[i]->hide();
    }
    // The labels are shortened in place. A cut label is 33 characters long, and cutting it again
    // to 30 plus "..." gives the same text.
    for (QString& label : legende)
        label = cvxStatsChart::LibelleCourt(label);
    // nombre_element counts all distinct labels, 40 for instance, while at most 11 slots exist;
    // the last of them then stands for "Others".
    const qint64 shown = qMin<qint64>(nombre_element, 11);
    const bool enPourcentage = RBAfficherPourcentages->isChecked();
    for (qint64 i = 0; i < shown; ++i) {
        STLegende[size_t(i)]->setText(
            cvxStatsChart::TexteLegende(legende[i], pourcentage[i], le_compteur[i], enPourcentage));
        STLegende[size_t(i)]->show();
        CTranche[size_t(i)]->show();
    }
}

// Starts the totals in the same way as a chart count: own result, copied settings, then the timer.
// The worker also writes the texts, so the timer handler has only to show them.
void WStatistiques::CalculAchatVente()
{
    PagePanel1->setCurrentIndex(0);
    EntrerCalcul();
    // The labels are emptied, but the strings behind them keep the last figures until the handler
    // decides what to show.
    for (QLabel* label : {STCoutTotal, STNbDVDTotal, STPrixMoyen, STTotalAchat, STTotalDVDAchetes, STPrixMoyenAchat,
                          STPrixTotalVente, STNbDVDVendus, STPrixMoyenVente})
        label->clear();
    mRunAchatVente->Cancel();
    mRunAchatVente->Wait();
    // A fresh object for each run starts with no texts and no failure, so nothing carries over
    // from the run before.
    auto totaux = std::make_shared<Totals>();
    mTotaux = totaux;
    // Read before the job starts, so a preference changed meanwhile can't mix two formats within
    // one page.
    const QString separateur = profil("preferences_generales/separateur_decimal");
    const QString devise = monnaie();
    const cvxProfileDatabase profile = cvxProfileDatabase::FromPreferences();
    (void)mRunAchatVente->Start([profile, separateur, devise, totaux](const cvxProcessReporter& r) {
        cvxStatsDatabase db;
        std::optional<cvxStatsFigures::Totaux> sommes;
        if (db.Connect(profile))
            sommes = db.Totals([&r] { return r.ProcessCancelled(); });
        // Totals returns nothing for a stop as well as for a failure. Testing for the stop first
        // keeps it from being reported as an error.
        if (r.ProcessCancelled())
            return;
        // Reached with no sums when the connection failed too; in both cases the error is held by
        // db and must be copied before db goes.
        if (!sommes) {
            totaux->failed = true;
            totaux->erreur = db.LastError();
            return;
        }
        totaux->textes = cvxStatsFigures::Ecrire(*sommes, separateur, devise);
    });
    TimerCalculAchatVente->start();
}

void WStatistiques::TimerCalculAchatVente_Action()
{
    if (mRunAchatVente->Running()) {
        TimerCalculAchatVente->start();
        return;
    }
    mRunAchatVente->Wait();
    // Neither branch below applies to a cancelled run, so the strings of the last successful one
    // are shown again.
    const bool nonLu = mTotaux && mTotaux->failed;
    if (nonLu) {
        // Totals that could not be read show nothing, not those of an earlier count.
        for (QString* texte : {&sTotalAchat, &sTotalDVDAchetes, &sPrixMoyenAchat, &sPrixTotalVente, &sNbDVDVendus,
                               &sPrixMoyenVente, &sCoutTotal, &sNbDVDTotal, &sPrixMoyen})
            texte->clear();
    } else if (mTotaux && mTotaux->textes) {
        const cvxStatsFigures::Textes& t = *mTotaux->textes;
        sTotalAchat = t.sTotalAchat;
        sTotalDVDAchetes = t.sTotalDVDAchetes;
        sPrixMoyenAchat = t.sPrixMoyenAchat;
        sPrixTotalVente = t.sPrixTotalVente;
        sNbDVDVendus = t.sNbDVDVendus;
        sPrixMoyenVente = t.sPrixMoyenVente;
        sCoutTotal = t.sCoutTotal;
        sNbDVDTotal = t.sNbDVDTotal;
        sPrixMoyen = t.sPrixMoyen;
    }
    STTotalAchat->setText(sTotalAchat);
    STTotalDVDAchetes->setText(sTotalDVDAchetes);
    STPrixMoyenAchat->setText(sPrixMoyenAchat);
    STPrixTotalVente->setText(sPrixTotalVente);
    STNbDVDVendus->setText(sNbDVDVendus);
    STPrixMoyenVente->setText(sPrixMoyenVente);
    STCoutTotal->setText(sCoutTotal);
    STNbDVDTotal->setText(sNbDVDTotal);
    STPrixMoyen->setText(sPrixMoyen);
    ProgressWheel1->hide();
    STEtat->setText(nonLu ? lsStats::kTotauxNonLus() : QString());
    // EntrerCalcul hides the pie for every calculation, even those of other pages, so it is shown
    // again here.
    Canvas1->show();
    PBOK->setEnabled(true);
    LBSelectionStatistiques->setEnabled(true);
    if (nonLu)
        MErreurs::AfficherErreur(mTotaux->erreur.code, lsCommuns::kErreurConnexionSQL(),
                                 MErreurs::DetailErreurSQL(mTotaux->erreur.message));
}

// Reads the volume figures within the call, on the application's current connection. No worker or
// timer is involved, so Calcule() stays false and the window waits until the read is done.
void WStatistiques::CalculVolumetrie()
{
    EntrerCalcul();
    // A figure that could not be read is no 0: it stays empty (-1 until read), and the window
    // says so.
    qint64 films = -1, affiches = -1, emprunts = -1, octets = -1;
    cvxDatabase* db = Commun::currentDB;
    // A missing connection counts as unread. For now the flag means that at least one figure may
    // be absent; it is narrowed at the end.
    mVolumetrieNonLue = !db || !db->DBCount(films, affiches, emprunts, octets);
    const auto figure = [](qint64 lu, const QString& text) {
        // The text argument is built even for -1, and is then dropped in favour of an empty one.
        return lu < 0 ? QString() : text;
    };
    STNombreFilms->setText(figure(films, Commun::LibelleDynamique(lsCommuns::kFilms(), QString::number(films))));
    STNombreEmprunts->setText(
        figure(emprunts, Commun::LibelleDynamique(lsCommuns::kEmprunts(), QString::number(emprunts))));
    STNombreAffiches->setText(
        figure(affiches, Commun::LibelleDynamique(lsCommuns::kAffiches(), QString::number(affiches))));
    // ConvertiTailleOctets is given an unsigned number, so the -1 of an unread size is raised to 0
    // before the cast.
    STPoidsAffiches->setText(figure(octets, Commun::ConvertiTailleOctets(quint64(qMax<qint64>(octets, 0)))));
    if (mVolumetrieNonLue) {
        STInformationsComplementaires->clear();
    } else if (profil(MPref2::kDatabaseType) == QLatin1String("RealSQL")) {
        STInformationsComplementaires->setText(cvxStatsFigures::RapportFichier(profil(MPref2::kDatabaseFilename)));
    } else {
        cvxStatsFigures::TaillesMySQL t;
        // The sizes start at 0, so one that is not filled in is reported as 0 and not as a random
        // value.
        db->MySQLDBStats(t.filmsData, t.filmsIndex, t.affichesData, t.affichesIndex, t.empruntsData, t.empruntsIndex);
        STInformationsComplementaires->setText(cvxStatsFigures::RapportMySQL(t));
    }
    ProgressWheel1->hide();
    // Uses the wide meaning of the flag, so a single unread figure is enough for the notice. This
    // must come before the flag is narrowed below.
    STEtat->setText(mVolumetrieNonLue ? lsStats::kComptesNonLus() : QString());
    Canvas1->show();
    PBOK->setEnabled(true);
    LBSelectionStatistiques->setEnabled(true);
    // A file another program holds, a silent server or a Stop failed the whole read: told once (a
    // failure the command met before was told then), and a window opening on it does not open. A
    // figure that failed on its own leaves the others, and the window says it.
    mVolumetrieNonLue = mVolumetrieNonLue && db && (db->HeldByAnother() || db->StoppedByUser() || db->ServerSilent());
    // A set flag implies that db is not null, so it can be used here without another test.
    if (mVolumetrieNonLue && !db->HeldAsBefore())
        MErreurs::AfficherErreurSQL(db->errorCode(), db->errorMessage());
}
