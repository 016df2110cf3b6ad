/*
 * Runs the loans window, a dialog with two pages: current loans to tick and return, and the loan
 * history. The constructor builds the controls and reads the current loans; Afficher then shows
 * the window, or deletes it if that read failed. Returns run inside PBValider_Action behind a wait
 * window, while cvxRunGuard keeps the dialog from closing. The history is gathered by a
 * cvxHistoriquePrets on a thread, which a single-shot timer polls until the rows can be shown.
 * ArreteHistorique ends that thread on each way out.
 */
#include "WEmprunts.h"

#include "CommunConversions.h"
#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "WWaitUpdate.h"
#include "cvxAnchors.h"
#include "cvxAppearance.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxHistoriquePrets.h"
#include "cvxListSeparatorDelegate.h"
#include "cvxPret.h"
#include "cvxPretsEnCours.h"
#include "cvxProfileDatabase.h"
#include "cvxRetourPrets.h"
#include "cvxRunEnd.h"
#include "cvxRunGuard.h"
#include "cvxTextField.h"
#include "cvxTexts.h"
#include "cvxThreads.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsDB.h"
#include "lsEmprunts.h"
#include "lsMenus.h"

#include <QCloseEvent>
#include <QDate>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include <thread>

#include <pthread.h>

using cvxAnchors::LockBottom;
using cvxAnchors::LockLeft;
using cvxAnchors::LockRight;
using cvxAnchors::LockTop;

namespace {

// The pointer turns null by itself when the window is deleted, so instance() then builds a new one
// instead of returning a dangling address.
QPointer<WEmprunts> gOpen;

// Height of the title band. The pages start below it, which leaves them 430 - 45 = 385 of the
// window's design height.
constexpr int kPageTop = 45;
// The role means different things in the two lists: in the current loans it holds the days
// elapsed, on column 5 only; in the history it holds each column's sort tag.
constexpr int kRoleTag = Qt::UserRole;
// Stored loan date on column 5 of the current loans, kept because the text shown there follows the
// display format and would not sort by date.
constexpr int kRoleStored = Qt::UserRole + 1;

// A current loan: the loan-date column sorts by the stored date, then reference, then ID; the
// others by their text, then ID.
class PretItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Column 1 is hidden from the user but must keep the film ID as text: sorting, ticking and
    // returning all read it from there.
    [[nodiscard]] qint64 id() const { return text(1).toLongLong(); }
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // The cast holds as long as only PretItem rows are put into this list.
        const auto& o = static_cast<const PretItem&>(other);
        const int column = treeWidget() ? treeWidget()->sortColumn() : 5;
        if (column == 5)
            return cvxPretsEnCours::Compare(data(5, kRoleStored).toString(), text(2), id(),
                                            o.data(5, kRoleStored).toString(), o.text(2), o.id()) < 0;
        if (const int c = QString::compare(text(column), o.text(column), Qt::CaseInsensitive); c != 0)
            return c < 0;
        // The ID settles equal texts, so two films with the same title keep a definite order
        // whichever way they were inserted.
        return id() < o.id();
    }
};

// A history row: sorted on its tags, three keys for each column.
class HistoriqueItem : public QTreeWidgetItem
{
public:
    explicit HistoriqueItem(const LBHistoriqueRowClass& row)
        : QTreeWidgetItem(QStringList{row.Emprunteur, row.TitreVF, row.DateEmprunt, row.DateRetour})
        , mRow(row)
    {
        setData(0, kRoleTag, row.EmprunteurTag);
        setData(1, kRoleTag, row.TitreVFTag);
        setData(2, kRoleTag, row.DateEmpruntTag);
        setData(3, kRoleTag, row.DateRetourTag);
    }
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        // Strictly less than zero, so two equal rows are not before each other either way round,
        // as a sort requires.
        return cvxHistoriquePrets::Compare(mRow, static_cast<const HistoriqueItem&>(other).mRow, column) < 0;
    }

private:
    // A copy of the row, so the item can be sorted after the gathering object has been freed.
    LBHistoriqueRowClass mRow;
};

QLabel* label(QWidget* parent, const char* name, const QString& text, Qt::Alignment align, bool small)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(align | Qt::AlignVCenter);
    // Small labels are the status lines under the lists: 85% of the inherited font size, in grey.
    if (small) {
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0x8B, 0x8B, 0x8B));
        l->setPalette(p);
    }
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Qt makes buttons in a dialog auto-default, so Enter would press the one with the focus.
    // Switched off here, the default button is the one the window chooses explicitly.
    b->setAutoDefault(false);
    return b;
}

QFrame* separator(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

QTreeWidget* list(QWidget* parent, const char* name, int columns)
{
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setColumnCount(columns);
    l->setRootIsDecorated(false);
    // Lets Qt take one row's height for all of them instead of measuring each, which matters for a
    // long history.
    l->setUniformRowHeights(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    l->header()->setSectionsMovable(false);
    // No column stretches by itself: each list names its own stretching column when it is opened,
    // and the others keep the widths set in code.
    l->header()->setStretchLastSection(false);
    l->header()->setSectionResizeMode(QHeaderView::Fixed);
    l->setItemDelegate(new cvxListSeparatorDelegate(l));
    return l;
}

cvxProfileDatabase profileDatabase()
{
    // Built anew on each call, so a connection follows the preferences as they stand at that
    // moment.
    return cvxProfileDatabase::FromPreferences();
}

bool afficherSorties()
{
    return MPref2::AsBoolean(
        MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/afficher_sorties")));
}

} // namespace

WEmprunts* WEmprunts::instance()
{
    // One window at a time: a call made while it exists returns the same object.
    if (!gOpen)
        gOpen = new WEmprunts();
    return gOpen;
}

WEmprunts::WEmprunts()
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Layout: title, size and title-bar boxes.
    setWindowTitle(lsMenus::kMenuEmprunts());
    // CustomizeWindowHint drops the default title-bar boxes, and only the title and the maximize
    // box are asked for again. The user leaves by the page's buttons or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
    resize(820, 430);
    setMinimumSize(820, 430);
    setMaximumSize(32000, 32000);
    cvxAnchors::setDesignSize(this, QSize(820, 430));
    // The controls must exist before the steps below touch them, and Event_Open comes last because
    // it fills the list whose headers have just been set.
    CreateControls();
    LBemprunts_Open();
    EFDateRetour_Open();
    LBHistorique_Open();
    STEtatHistorique_Open();
    Event_Open();
}

WEmprunts::~WEmprunts()
{
    // Covers the ends that bypass closeEvent, such as Afficher deleting a window that was never
    // shown. The thread must be over before the members it works on are destroyed.
    ArreteHistorique();
}

void WEmprunts::CreateControls()
{
    cvxTopTitle1 = new cvxTopTitle(this);
    cvxTopTitle1->setObjectName(QStringLiteral("cvxTopTitle1"));
    cvxTopTitle1->setCaption(lsMenus::kMenuEmprunts());
    cvxTopTitle1->setTextColor(QColor(0xFF, 0xFF, 0xFF));
    cvxTopTitle1->setFocusPolicy(Qt::NoFocus);
    cvxAnchors::place(cvxTopTitle1, 0, 0, 820, 45, LockLeft | LockTop | LockRight);

    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    cvxAnchors::place(PagePanel1, 0, kPageTop, 820, 385, LockLeft | LockTop | LockRight | LockBottom);
    auto* page1 = new QWidget(PagePanel1);
    page1->setObjectName(QStringLiteral("PageEmprunts"));
    auto* page2 = new QWidget(PagePanel1);
    page2->setObjectName(QStringLiteral("PageHistorique"));
    PagePanel1->addWidget(page1);
    PagePanel1->addWidget(page2);
    cvxAnchors::setDesignSize(page1, QSize(820, 385));
    cvxAnchors::setDesignSize(page2, QSize(820, 385));
    // Form coordinates are the window's; the pages start under the title band.
    const auto on = [](QWidget* control, int left, int top, int width, int height, cvxAnchors::Locks locks) {
        // Takes window coordinates and moves them into the page: a button at 391 in the window
        // lands at 346 in its page.
        cvxAnchors::place(control, left, top - kPageTop, width, height, locks);
    };
    const cvxAnchors::Locks all = LockLeft | LockTop | LockRight | LockBottom;

    LBemprunts = list(page1, "LBemprunts", 6);
    on(LBemprunts, 21, 61, 779, 284, all);
    PBValider = button(page1, "PBValider", lsCommuns::kOK());
    on(PBValider, 699, 391, 100, 20, LockRight | LockBottom);
    PBAnnuler = button(page1, "PBAnnuler", lsCommuns::kAnnuler());
    on(PBAnnuler, 587, 391, 100, 20, LockRight | LockBottom);
    STDateRetour = label(page1, "STDateRetour", lsDB::kDBDateRetour(), Qt::AlignRight, false);
    on(STDateRetour, 21, 391, 94, 20, LockLeft | LockBottom);
    EFDateRetour = new cvxTextField(page1);
    EFDateRetour->setObjectName(QStringLiteral("EFDateRetour"));
    on(EFDateRetour, 127, 390, 115, 22, LockLeft | LockBottom);
    STEtat = label(page1, "STEtat", {}, Qt::AlignLeft, true);
    on(STEtat, 21, 353, 288, 20, LockLeft | LockRight | LockBottom);
    Separator1 = separator(page1, "Separator1");
    on(Separator1, 22, 377, 778, 9, LockLeft | LockRight | LockBottom);
    PBImprimer = button(page1, "PBImprimer", lsCommuns::kImprimer());
    on(PBImprimer, 475, 391, 100, 20, LockRight | LockBottom);
    STJoursEmprunts = label(page1, "STJoursEmprunts", {}, Qt::AlignRight, true);
    on(STJoursEmprunts, 368, 353, 195, 20, LockRight | LockBottom);
    PBHistorique = button(page1, "PBHistorique", cvxTexts::lookup("lsVersion.kHistorique", "Historique"));
    on(PBHistorique, 363, 391, 100, 20, LockRight | LockBottom);

    PBRetour = button(page2, "PBRetour", lsEmprunts::kRetour());
    on(PBRetour, 699, 391, 100, 20, LockRight | LockBottom);
    PBRetour->setDefault(true);
    // Stays disabled until the history has been filled, so the user cannot go back to the loans in
    // the middle of a reading; Cancel is the way out until then.
    PBRetour->setEnabled(false);
    Separator2 = separator(page2, "Separator2");
    on(Separator2, 22, 377, 778, 9, LockLeft | LockRight | LockBottom);
    LBHistorique = list(page2, "LBHistorique", 4);
    on(LBHistorique, 21, 61, 779, 284, all);
    STEtatHistorique = label(page2, "STEtatHistorique", {}, Qt::AlignLeft, true);
    on(STEtatHistorique, 21, 353, 288, 20, LockLeft | LockRight | LockBottom);
    ProgressBar1 = new QProgressBar(page2);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    on(ProgressBar1, 22, 390, 167, 20, LockLeft | LockBottom);
    PBAnnuler1 = button(page2, "PBAnnuler1", lsCommuns::kAnnuler());
    on(PBAnnuler1, 587, 391, 100, 20, LockRight | LockBottom);

    PBDecocher = button(page1, "PBDecocher", lsCommuns::kToutDecocher());
    on(PBDecocher, 575, 351, 110, 22, LockRight | LockBottom);
    PBCocher = button(page1, "PBCocher", lsCommuns::kToutCocher());
    on(PBCocher, 690, 351, 110, 22, LockRight | LockBottom);

    TimerHistorique = new QTimer(this);
    TimerHistorique->setObjectName(QStringLiteral("TimerHistorique"));
    // Single shot: the handler starts it again while there is something to wait for, so looks at
    // the thread cannot pile up behind a slow one.
    TimerHistorique->setSingleShot(true);
    TimerHistorique->setInterval(10);

    // Set page by page, because the two pages are not visible together.
    QWidget::setTabOrder(LBemprunts, PBValider);
    QWidget::setTabOrder(PBValider, PBAnnuler);
    QWidget::setTabOrder(PBAnnuler, EFDateRetour);
    QWidget::setTabOrder(EFDateRetour, PBImprimer);
    QWidget::setTabOrder(PBImprimer, PBHistorique);
    QWidget::setTabOrder(PBHistorique, PBDecocher);
    QWidget::setTabOrder(PBDecocher, PBCocher);
    QWidget::setTabOrder(PBRetour, LBHistorique);
    QWidget::setTabOrder(LBHistorique, PBAnnuler1);

    // Fires for a change in any cell, ticks included; code that ticks many rows blocks the list's
    // signals for that reason.
    connect(LBemprunts, &QTreeWidget::itemChanged, this, &WEmprunts::LBemprunts_CellAction);
    connect(LBemprunts, &QTreeWidget::itemSelectionChanged, this, &WEmprunts::LBemprunts_Change);
    connect(PBValider, &QPushButton::clicked, this, &WEmprunts::PBValider_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WEmprunts::PBAnnuler_Action);
    connect(PBImprimer, &QPushButton::clicked, this, &WEmprunts::PBImprimer_Action);
    connect(PBHistorique, &QPushButton::clicked, this, &WEmprunts::PBHistorique_Action);
    connect(PBRetour, &QPushButton::clicked, this, &WEmprunts::PBRetour_Action);
    connect(PBAnnuler1, &QPushButton::clicked, this, &WEmprunts::PBAnnuler1_Action);
    connect(PBDecocher, &QPushButton::clicked, this, &WEmprunts::PBDecocher_Action);
    connect(PBCocher, &QPushButton::clicked, this, &WEmprunts::PBCocher_Action);
    connect(TimerHistorique, &QTimer::timeout, this, &WEmprunts::TimerHistorique_Action);
}

QString WEmprunts::FormatDates()
{
    return MPref2::AsText(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/format_dates")));
}

void WEmprunts::LBemprunts_Open()
{
    LBemprunts->setHeaderLabels({lsEmprunts::kRetour(), lsDB::kDBID(), lsDB::kDBReference(), lsDB::kDBTitreVF(),
                                 lsDB::kDBEmprunteur(), lsDB::kDBDateEmprunt()});
    // The loan date takes the width the other columns leave.
    LBemprunts->header()->setSectionResizeMode(5, QHeaderView::Stretch);
    LBemprunts->setColumnHidden(1, true);
    // The viewport is watched, not the list, because its width excludes the frame and the scroll
    // bar, which is the room the columns really have.
    LBemprunts->viewport()->installEventFilter(this);
}

void WEmprunts::EFDateRetour_Open()
{
    // Today's date is only a starting value: the text is checked again when OK is pressed.
    EFDateRetour->setText(cvxPret::DateAffichee(QDate::currentDate(), FormatDates()));
}

void WEmprunts::LBHistorique_Open()
{
    LBHistorique->setHeaderLabels(
        {lsDB::kDBEmprunteur(), lsDB::kDBTitreVF(), lsDB::kDBDateEmprunt(), lsDB::kDBDateRetour()});
    LBHistorique->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    LBHistorique->setColumnWidth(0, 140);
    LBHistorique->setColumnWidth(2, 120);
    LBHistorique->setColumnWidth(3, 120);
}

void WEmprunts::STEtatHistorique_Open()
{
    STEtatHistorique->setText(Commun::LibelleDynamique(lsCommuns::kLignes(), QStringLiteral("0")));
}

void WEmprunts::Event_Open()
{
    LBHistoriqueCells.clear();
    // A constructor can't return a failure, so the result is kept for Afficher to act on.
    mListeLue = RemplirListeEmprunts();
    Event_Resized();
}

void WEmprunts::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Event_Resized();
}

void WEmprunts::Event_Resized()
{
    LargeursColonnes();
    cvxTopTitle1->update();
}

void WEmprunts::LargeursColonnes()
{
    // "60,0,100,40%,25%,*": the percentages are of the list's width.
    const int width = LBemprunts->viewport()->width();
    LBemprunts->setColumnWidth(0, 60);
    LBemprunts->setColumnWidth(2, 100);
    // With a viewport 760 wide, the title gets 304 and the borrower 190; after the fixed 60 and
    // 100, the date column stretches over the remaining 106.
    LBemprunts->setColumnWidth(3, width * 40 / 100);
    LBemprunts->setColumnWidth(4, width * 25 / 100);
}

bool WEmprunts::eventFilter(QObject* watched, QEvent* event)
{
    // The list's width is known once it is laid out, after the window's own resize.
    if (watched == LBemprunts->viewport() && event->type() == QEvent::Resize)
        LargeursColonnes();
    return QDialog::eventFilter(watched, event);
}

void WEmprunts::Afficher(QWidget* parent)
{
    // Its failure was told as it was read; an empty list would say no film is lent.
    if (!mListeLue) {
        // The window must therefore live on the heap, and the caller must not use its pointer
        // after this call. Deleting it also empties gOpen, so the next opening reads the loans
        // afresh.
        delete this;
        return;
    }
    // setParent without flags would turn the dialog into a plain child widget, so its own flags
    // are passed along.
    if (parent && parentWidget() != parent)
        setParent(parent, windowFlags());
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // Blocks until the dialog ends. As WA_DeleteOnClose is set, Qt then deletes the window inside
    // exec(), so no member may be touched after this line.
    exec();
}

// Current loans -------------------------------------------------------------------------------------

bool WEmprunts::RemplirListeEmprunts()
{
    cvxDatabase db;
    db.SetTempFolder(MPref2::PreferencesGetTemporaryFolder());
    QList<cvxPretsEnCours::Ligne> lignes;
    // The loans are read before the list is touched, so a failed refill leaves the rows already
    // shown in place.
    if (profileDatabase().Connect(db) == cvxDatabase::DBOpenError ||
        !cvxPretsEnCours::Lire(db, afficherSorties(), lignes)) {
        if (!db.HeldAsBefore())
            MErreurs::AfficherErreurSQL(db.errorCode(), db.errorMessage());
        return false;
    }
    const QString format = FormatDates();
    const QDate today = QDate::currentDate();
    // With sorting on, rows would be put in order as they are inserted. It comes back once they
    // are all in.
    LBemprunts->setSortingEnabled(false);
    // Clearing and refilling would otherwise call the tick and selection slots on a half-built
    // list; AfficherEtat brings the labels and buttons up to date at the end.
    const QSignalBlocker block(LBemprunts);
    LBemprunts->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(lignes.size());
    for (const cvxPretsEnCours::Ligne& l : std::as_const(lignes)) {
        // The texts follow the header order; the first is empty because column 0 shows only the
        // tick box.
        auto* item =
            new PretItem(QStringList{QString(), QString::number(l.ID), l.Reference, l.TitreVF, l.Emprunteur,
                                     Commun::ConversionDate(l.DateEmprunt, QLatin1String(Commun::kSQL2LOC), format)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A row shows a tick box only once it has a check state.
        item->setCheckState(0, Qt::Unchecked);
        item->setTextAlignment(5, Qt::AlignCenter);
        item->setData(5, kRoleStored, l.DateEmprunt);
        // Without a valid loan date the role stays unset, which LBemprunts_Change takes as nothing
        // to show.
        if (const std::optional<qint64> jours = cvxPretsEnCours::JoursDepuis(l.DateEmprunt, today))
            item->setData(5, kRoleTag, *jours);
        items.append(item);
    }
    LBemprunts->addTopLevelItems(items);
    // Set before sorting is enabled, because enabling it sorts at once by the column the indicator
    // points to.
    LBemprunts->header()->setSortIndicator(5, Qt::AscendingOrder);
    LBemprunts->setSortingEnabled(true);
    LBemprunts->sortItems(5, Qt::AscendingOrder);
    AfficherEtat();
    return true;
}

void WEmprunts::AfficherEtat()
{
    // Counted from the rows each time instead of kept in a counter, so ticks set by code with
    // signals blocked can't make the figures drift.
    const int lignes = LBemprunts->topLevelItemCount();
    int cochees = 0;
    for (int i = 0; i < lignes; ++i)
        if (LBemprunts->topLevelItem(i)->checkState(0) == Qt::Checked)
            ++cochees;
    STEtat->setText(cvxPretsEnCours::Etat(lignes, cochees));
    PBValider->setEnabled(cochees > 0);
    // Enter follows the ticks: it presses OK when at least one film is ticked and Cancel when none
    // is.
    PBValider->setDefault(cochees > 0);
    PBAnnuler->setDefault(cochees == 0);
    for (QWidget* w :
         {static_cast<QWidget*>(PBImprimer), static_cast<QWidget*>(PBCocher), static_cast<QWidget*>(PBDecocher),
          static_cast<QWidget*>(STDateRetour), static_cast<QWidget*>(EFDateRetour)})
        w->setEnabled(lignes > 0);
    // Rows taken away or read again change no selection signal: the days follow the list here.
    LBemprunts_Change();
}

void WEmprunts::LBemprunts_CellAction(QTreeWidgetItem*, int column)
{
    // Only column 0 carries ticks; a change elsewhere can't alter the counts.
    if (column == 0)
        AfficherEtat();
}

void WEmprunts::LBemprunts_Change()
{
    const QList<QTreeWidgetItem*> selected = LBemprunts->selectedItems();
    const QVariant jours = selected.isEmpty() ? QVariant() : selected.first()->data(5, kRoleTag);
    // No selection or no day count clears the label. A loan made today is a valid 0 and is still
    // shown.
    if (!jours.isValid()) {
        STJoursEmprunts->clear();
        return;
    }
    STJoursEmprunts->setText(
        Commun::LibelleDynamique(lsEmprunts::kEmprunteDepuis(), QString::number(jours.toLongLong())));
}

void WEmprunts::CocherTout(bool coche)
{
    {
        // Without the block each tick would recount the whole list: 300 rows would mean 300 counts
        // of 300 rows. The inner scope ends the block before AfficherEtat runs.
        const QSignalBlocker block(LBemprunts);
        for (int i = 0; i < LBemprunts->topLevelItemCount(); ++i)
            LBemprunts->topLevelItem(i)->setCheckState(0, coche ? Qt::Checked : Qt::Unchecked);
    }
    LBemprunts->viewport()->update();
    AfficherEtat();
}

void WEmprunts::PBCocher_Action()
{
    CocherTout(true);
}

void WEmprunts::PBDecocher_Action()
{
    CocherTout(false);
}

// Returns and printing ------------------------------------------------------------------------------

void WEmprunts::PBValider_Action()
{
    // A run going (this one's return) starts nothing.
    if (cvxRunGuard::Going())
        return;
    const QString date = EFDateRetour->text();
    const QString format = FormatDates();
    // Checked before anything is disabled or opened, so a wrong date leaves the window ready for a
    // correction with its ticks intact.
    if (!cvxRetourPrets::DateValide(date, format)) {
        MErreurs::AfficherErreur(0, lsEmprunts::kErreurDate(), lsEmprunts::kDateSaisie() + date);
        return;
    }
    // The IDs are copied out first, so the run works from a fixed set and not from the list.
    QList<qint64> ids;
    for (int i = 0; i < LBemprunts->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = LBemprunts->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            ids.append(item->text(1).toLongLong());
    }
    // Looks the title up when asked, and gives an empty text once the film's row has left the
    // list.
    const auto titre = [this](qint64 id) {
        for (int i = 0; i < LBemprunts->topLevelItemCount(); ++i)
            if (const QTreeWidgetItem* item = LBemprunts->topLevelItem(i); item->text(1).toLongLong() == id)
                return item->text(3);
        return QString();
    };
    // OK stays off during the run. When the window remains open afterwards, AfficherEtat decides
    // from the ticks whether to turn it on again.
    PBValider->setEnabled(false);
    // Shown before the database is opened, which waits as long as another program holds its file.
    WWaitUpdate* wait = WWaitUpdate::instance(this);
    wait->Init(ids.size(), lsEmprunts::kRetourEnCours(), 0, windowTitle());
    wait->ProposerArret();
    // The stop question goes through a QPointer, so if the wait window has been deleted the answer
    // is simply no.
    const cvxFilmRun::Telling telling{{}, titre, [wait = QPointer<const WWaitUpdate>(wait)] {
                                          return wait && wait->Arrete();
                                      }};
    // The call returns only when the run is over, so the lambdas may refer to this window and to
    // locals of this method.
    const cvxRetourPrets::Retour retour = cvxRetourPrets::Rendre(
        profileDatabase(), MPref2::PreferencesGetTemporaryFolder(), ids, date, format,
        [this](const cvxDBRecord& film) { emit filmRendu(film); }, telling,
        [wait](qint64 handled) { wait->Display(handled, 10); });
    wait->Release();
    const QString message = cvxRetourPrets::Message(retour.rendus);
    const QList<qint64> changes = retour.bilan.MayHaveChanged();
    // Done also covers films deleted meanwhile: with three ticked and one of them deleted, the
    // window closes although the message counts two.
    if (retour.bilan.AllDone()) {
        emit retourTermine(message, true, changes);
        accept();
        return;
    }
    // The window stays with exactly the films not returned ticked, for OK again; the rows of the
    // films returned go.
    const QList<qint64> rendus = retour.bilan.Done();
    const QList<qint64> restes = retour.bilan.NotDone();
    // Goes from the last row to the first because removing a row shifts those after it.
    // takeTopLevelItem hands the item over, hence the delete.
    for (int i = LBemprunts->topLevelItemCount() - 1; i >= 0; --i)
        if (rendus.contains(LBemprunts->topLevelItem(i)->text(1).toLongLong()))
            delete LBemprunts->takeTopLevelItem(i);
    // A film kept apart may be back already: the loans are read again, as stored. After a failure
    // that lasts, the read would only wait again.
    if (!retour.bilan.KeptApart().isEmpty() && !retour.bilan.Stopped())
        (void)RemplirListeEmprunts();
    // Ticks are set again by film ID, since a refill has just unticked every row.
    for (int i = 0; i < LBemprunts->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = LBemprunts->topLevelItem(i);
        item->setCheckState(0, restes.contains(item->text(1).toLongLong()) ? Qt::Checked : Qt::Unchecked);
    }
    // Needed even when no tick changed: the rows taken away alter the number of films lent.
    AfficherEtat();
    // A copy, because retour is const. Its titles come from the list, where the rows of films not
    // returned are still found unless a refill dropped them.
    cvxRunTally bilan = retour.bilan;
    bilan.SetTitleOf(titre);
    cvxRunEnd::Afficher(bilan, message, lsEmprunts::kFilmsNonRendus(), this, cvxRunEnd::Restes::Coches);
    // After a failure that lasts, a read of the database would only wait again.
    emit retourTermine(message, !retour.bilan.Stopped(), changes);
}

void WEmprunts::PBAnnuler_Action()
{
    // The base class is named on purpose: this window's own reject() calls this method, so a plain
    // reject() would recurse.
    QDialog::reject();
}

void WEmprunts::PBImprimer_Action()
{
    // The window prints nothing itself: it leaves a request in a global flag, set before the
    // dialog ends, and closes as a cancel does.
    Commun::gImprimerEmprunts = true;
    QDialog::reject();
}

void WEmprunts::PBRetour_Action()
{
    PagePanel1->setCurrentIndex(0);
}

// History ---------------------------------------------------------------------------------------------

void WEmprunts::PBHistorique_Action()
{
    // The group exists from the start of a reading until the timer handler has seen its end, so a
    // second click meanwhile does nothing.
    if (ThreadHistorique)
        return;
    PagePanel1->setCurrentIndex(1);
    PBRetour->setEnabled(false);
    ProgressBar1->setVisible(true);
    // A range of 0 to 0 makes Qt show a busy bar, which suits the time before the number of films
    // is known.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);
    gProgressionMax = 0;
    gProgressionValeur = 0;

    // A new object for each reading starts with zero counters, no rows and no stop request left
    // from the last one.
    mHistorique = std::make_unique<cvxHistoriquePrets>();
    // Every setting is copied in before the thread starts, so the worker has no need to read
    // preferences or widgets.
    mHistorique->database = profileDatabase();
    mHistorique->tempFolder = MPref2::PreferencesGetTemporaryFolder();
    mHistorique->includeOut = afficherSorties();
    mHistorique->formatDates = FormatDates();
    // The thread borrows this pointer and mHistorique owns the object, so the group must be let go
    // before the object is freed, here and in ArreteHistorique.
    cvxHistoriquePrets* historique = mHistorique.get();
    TimerHistorique->start();
    // Where no thread can start, the history is read here before the timer's first look.
    ThreadHistorique = std::make_unique<cvxThreads::Group>();
    // The result of Run is dropped because the timer handler reads the outcome from erreur and
    // lignes. The thread's name has 15 characters, the longest Linux accepts.
    ThreadHistorique->startOrRunHere([historique, caller = std::this_thread::get_id()] {
        // Named as a debugger or the system shows it; the window's own thread keeps its name.
        if (std::this_thread::get_id() != caller)
            pthread_setname_np(pthread_self(), "ThreadHistoriqu");
        (void)historique->Run();
    });
}

void WEmprunts::TimerHistorique_Action()
{
    // Nothing to collect: the reading was cancelled or has already been taken over.
    if (!ThreadHistorique || !mHistorique)
        return;
    // The history is filled once no run goes: its end may read the database.
    if (ThreadHistorique->busy() || cvxRunGuard::Going()) {
        gProgressionMax = mHistorique->progressionMax;
        gProgressionValeur = mHistorique->progressionValeur;
        // The counters are 64-bit and the bar takes an int, so larger values are capped. While the
        // maximum is still 0 the bar stays in its busy form.
        ProgressBar1->setMaximum(int(qMin<qint64>(gProgressionMax, INT_MAX)));
        ProgressBar1->setValue(int(qMin<qint64>(gProgressionValeur, INT_MAX)));
        STEtatHistorique->setText(
            Commun::LibelleDynamique(lsCommuns::kLignes(), QString::number(LBHistorique->topLevelItemCount())));
        // The timer fires once per start, so without this the end of the reading would never be
        // noticed.
        TimerHistorique->start();
        return;
    }
    // The group goes first: only after that are the rows and the error read, with no thread left
    // that could write them.
    ThreadHistorique.reset();
    gProgressionMax = mHistorique->progressionMax;
    gProgressionValeur = mHistorique->progressionValeur;
    // Moved into a local, so both members are empty before a message can be shown, and the
    // gathered data is freed when the method ends.
    std::unique_ptr<cvxHistoriquePrets> historique = std::move(mHistorique);
    LBHistoriqueCells.clear();
    for (qsizetype i = 0; i < historique->lignes.size(); ++i)
        LBHistoriqueCells.insert(i, historique->lignes.at(i));
    // A stop leaves the code at 0 and shows no message. After a failure the method carries on with
    // no rows, which empties the list and gives the Return button back.
    if (historique->erreur.code != 0)
        MErreurs::AfficherErreur(historique->erreur.code, lsCommuns::kErreurSQL(),
                                 lsCommuns::kMessageSQL() + QLatin1Char('\r') + historique->erreur.message);

    LBHistorique->setSortingEnabled(false);
    LBHistorique->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(LBHistoriqueCells.size());
    for (const LBHistoriqueRowClass& row : std::as_const(LBHistoriqueCells))
        items.append(new HistoriqueItem(row));
    LBHistorique->addTopLevelItems(items);
    // As in the loans list, the indicator comes first so that enabling the sort already uses the
    // borrower column.
    LBHistorique->header()->setSortIndicator(0, Qt::AscendingOrder);
    LBHistorique->setSortingEnabled(true);
    LBHistorique->sortItems(0, Qt::AscendingOrder);
    ProgressBar1->setVisible(false);
    STEtatHistorique->setText(
        Commun::LibelleDynamique(lsCommuns::kLignes(), QString::number(LBHistorique->topLevelItemCount())));
    PBRetour->setEnabled(true);
}

void WEmprunts::ArreteHistorique()
{
    // Safe to repeat, since later calls find empty members. In the destructor the timer still
    // exists, because Qt deletes child objects only after that body has run.
    TimerHistorique->stop();
    if (ThreadHistorique) {
        // The stop request is raised before the group is let go, so Run ends at its next look at
        // the flag instead of reading the whole collection.
        if (mHistorique)
            mHistorique->stop = true;
        ThreadHistorique.reset();
    }
    // Freed last, because the thread works on this object to its end.
    mHistorique.reset();
}

void WEmprunts::PBAnnuler1_Action()
{
    ArreteHistorique();
    // Calls the base class for the same reason as PBAnnuler_Action: reject() leads back here.
    QDialog::reject();
}

void WEmprunts::reject()
{
    // Escape while the return runs: its Stop is in the wait window.
    if (cvxRunGuard::Going())
        return;
    // Escape: each page's cancel button.
    if (PagePanel1->currentIndex() == 1)
        PBAnnuler1_Action();
    else
        PBAnnuler_Action();
}

void WEmprunts::closeEvent(QCloseEvent* event)
{
    // The return runs in this window's call: it ends first.
    if (cvxRunGuard::Going()) {
        // Ignoring the event keeps the window open; the user can close it again once the run is
        // over.
        event->ignore();
        return;
    }
    // No thread outlives the window.
    ArreteHistorique();
    // Qt's handler calls reject() on a visible dialog, so the cancel path of the current page
    // still runs; on the history page it stops the reading a second time, to no effect.
    QDialog::closeEvent(event);
}
