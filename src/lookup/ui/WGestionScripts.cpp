/*
 * Lets the user tick proposed script changes and carries them out. AddProposal() fills the rows,
 * and LBListeScripts_CellAction() keeps each action text in step with its tick. PBOK_Action() then
 * reads ticks and texts back from the list, removes scripts at once and passes the files to
 * download to HTTPSocketFichier, whose signals drive the progress page. endRun() puts the window
 * in its final state, in which the remaining button closes it. The displayed action text is thus
 * also the data that decides what happens to a row.
 */
#include "WGestionScripts.h"

#include "MPref2.h"
#include "cvxCanvas.h"
#include "cvxListSeparatorDelegate.h"
#include "cvxPictures.h"
#include "cvxScriptCatalogue.h"
#include "cvxScriptUpdateRun.h"
#include "cvxTexts.h"
#include "cvxUpdateServer.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"
#include "lsRechercheInternet.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

// The pointer turns null when the window deletes itself on closing, which makes instance() build a
// new one.
QPointer<WGestionScripts>& current()
{
    static QPointer<WGestionScripts> window;
    return window;
}

// This text and the next two are compared with the action cell, both to colour it and to choose
// the work in PBOK_Action(). The text of a proposal's action must therefore be worded exactly the
// same, or its row stays black and is passed over.
QString textRemove()
{
    return lsCommuns::kSupprimer();
}
QString textUpdate()
{
    return cvxTexts::lookup("lscvxDB.kMettreAJour", "Update");
}
QString textAdd()
{
    return cvxTexts::lookup("lsSiteWeb.kAjouter", "Add");
}
QString textNothing()
{
    return cvxTexts::lookup("MPref2.kNeRienFaire", "Do nothing");
}

// Colours the action column and draws the row separator.
class ScriptsDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        // Both palette roles are set because a selected row is drawn with HighlightedText and the
        // others with Text.
        if (index.column() == WGestionScripts::kColAction) {
            const QColor colour =
                WGestionScripts::ActionColour(index.data().toString(), option.state.testFlag(QStyle::State_Selected));
            opt.palette.setColor(QPalette::Text, colour);
            opt.palette.setColor(QPalette::HighlightedText, colour);
        }
        QStyledItemDelegate::paint(painter, opt, index);
        // Drawn after the cell, whose background would otherwise cover the line.
        cvxListSeparatorDelegate::DrawSeparator(painter, option.rect);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The height is fixed at 17 pixels; only the width follows the content.
        return {QStyledItemDelegate::sizeHint(option, index).width(), 17};
    }
};

} // namespace

WGestionScripts* WGestionScripts::instance()
{
    if (!current())
        current() = new WGestionScripts;
    return current();
}

QColor WGestionScripts::ActionColour(const QString& text, bool selected)
{
    // Selection comes first, so that white wins over the action's own colour on the highlighted
    // row. A text that matches none of the three actions, "Do nothing" included, ends up black.
    if (selected)
        return QColor(0xFF, 0xFF, 0xFF);
    if (text == textRemove())
        return QColor(0xFF, 0x00, 0x00);
    if (text == textAdd())
        return QColor(0x33, 0x99, 0x00);
    if (text == textUpdate())
        return QColor(0x0F, 0x7F, 0xFE);
    return QColor(0x00, 0x00, 0x00);
}

WGestionScripts::WGestionScripts()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WGestionScripts"));
    // Closing destroys the window with its rows, counters and download list, so each opening
    // starts from empty ones.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(lsRechercheInternet::kGestionScripts());
    setModal(true);
    resize(580, 400);
    setMinimumSize(580, 400);
    setMaximumSize(580, 32000);

    LBListeScripts = new QTreeWidget(this);
    LBListeScripts->setObjectName(QStringLiteral("LBListeScripts"));
    LBListeScripts->setGeometry(20, 76, 540, 276);
    LBListeScripts->setRootIsDecorated(false);
    LBListeScripts->setUniformRowHeights(true);
    LBListeScripts->setSelectionMode(QAbstractItemView::SingleSelection);
    LBListeScripts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LBListeScripts->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LBListeScripts->setItemDelegate(new ScriptsDelegate(LBListeScripts));
    LBListeScripts->setHeaderLabels({QStringLiteral(" "), lsPrincipal::kAction(),
                                     cvxTexts::lookup("lsSiteWeb.kNom", "Name"), lsRechercheInternet::kInstalle(),
                                     lsRechercheInternet::kDisponible()});
    QHeaderView* header = LBListeScripts->header();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    // The widths add up to 525 of the list's 540 pixels, which leaves room for the permanent
    // vertical scroll bar.
    const int widths[] = {25, 100, 240, 75, 85};
    for (int column = 0; column < 5; ++column)
        header->resizeSection(column, widths[column]);
    LBListeScripts->headerItem()->setTextAlignment(kColInstalle, Qt::AlignCenter);
    LBListeScripts->headerItem()->setTextAlignment(kColDisponible, Qt::AlignCenter);
    connect(LBListeScripts, &QTreeWidget::itemChanged, this, &WGestionScripts::LBListeScripts_CellAction);

    Canvas1 = new cvxCanvas(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(20, 14, 48, 48);
    Canvas1->setBackdrop(cvxPictures::download48());
    StaticText1 = new QLabel(lsRechercheInternet::kMisesAJourScriptsDisponibles(), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(80, 28, 480, 20);
    QFont bold = StaticText1->font();
    bold.setBold(true);
    StaticText1->setFont(bold);

    HTTPSocketFichier = new cvxScriptUpdateRun(this);
    // The index counts from 0, hence the 1 added for display. value() gives an empty name, not a
    // failure, for an index outside the list.
    connect(HTTPSocketFichier, &cvxScriptUpdateRun::downloading, this, [this](qsizetype index) {
        Indice = index;
        ProgressBar1->setValue(int(index));
        STEtat->setText(lsRechercheInternet::kTelechargementDe() + QLatin1Char(' ') + listeTelechargement.value(index) +
                        QStringLiteral(" (%1/%2)").arg(index + 1).arg(LBListeScripts->topLevelItemCount()));
    });
    connect(HTTPSocketFichier, &cvxScriptUpdateRun::finished, this, [this](const cvxScriptUpdateRun::Outcome& outcome) {
        using Stop = cvxScriptUpdateRun::Stop;
        Indice = outcome.downloaded;
        switch (outcome.stop) {
        case Stop::None: {
            QString message = lsRechercheInternet::kTraitementTermine() + QStringLiteral(". ") +
                              lsRechercheInternet::kScriptsTelecharges().replace(QStringLiteral("%1"),
                                                                                 QString::number(outcome.downloaded));
            // The removals were counted in PBOK_Action() before the download started; they are
            // mentioned only when there were some.
            if (cptSupprime > 0)
                message += QStringLiteral(" - ") + lsRechercheInternet::kScriptsSupprimes().replace(
                                                       QStringLiteral("%1"), QString::number(cptSupprime));
            endRun(message);
            return;
        }
        // This stop and those below only show their reason: without endRun() the bar stays visible
        // and the button still reads as Cancel, so its next press goes through cancel() and a
        // further one closes the window.
        case Stop::NotFound:
            STEtat->setText(lsCommuns::kFichierIntrouvable());
            return;
        case Stop::UnresolvedHost:
            STEtat->setText(lsCommuns::kResolutionNomImpossible());
            return;
        case Stop::Error:
            STEtat->setText(lsCommuns::kErreur() + QLatin1Char(' ') + QString::number(outcome.code));
            return;
        case Stop::NotInstalled:
            STEtat->setText(lsCommuns::kErreur() + QLatin1Char(' ') + outcome.file);
            return;
        }
    });

    // The order of addWidget() sets the page numbers used elsewhere: 0 for choosing, 1 for
    // progress.
    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    PagePanel1->setGeometry(0, 352, 580, 48);
    auto* choosing = new QWidget(PagePanel1);
    auto* progress = new QWidget(PagePanel1);
    PagePanel1->addWidget(choosing);
    PagePanel1->addWidget(progress);

    PBCancel = new QPushButton(lsCommuns::kAnnuler(), choosing);
    PBCancel->setObjectName(QStringLiteral("PBCancel"));
    PBCancel->setGeometry(360, 14, 96, 24);
    // Nothing has been changed on disk while this page is shown, so closing is enough.
    connect(PBCancel, &QPushButton::clicked, this, &QWidget::close);
    PBOK = new QPushButton(textUpdate(), choosing);
    PBOK->setObjectName(QStringLiteral("PBOK"));
    PBOK->setGeometry(464, 14, 96, 24);
    PBOK->setDefault(true);
    connect(PBOK, &QPushButton::clicked, this, &WGestionScripts::PBOK_Action);

    ProgressBar1 = new QProgressBar(progress);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(20, 18, 200, 12);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    STEtat = new QLabel(progress);
    STEtat->setObjectName(QStringLiteral("STEtat"));
    STEtat->setTextFormat(Qt::PlainText); // names from the catalogue
    STEtat->setGeometry(230, 14, 220, 20);
    QFont small = STEtat->font();
    small.setBold(true);
    small.setPointSizeF(small.pointSizeF() * 0.85);
    STEtat->setFont(small);
    PBAnnulerFermer = new QPushButton(lsCommuns::kAnnuler(), progress);
    PBAnnulerFermer->setObjectName(QStringLiteral("PBAnnulerFermer"));
    PBAnnulerFermer->setGeometry(464, 14, 96, 24);
    connect(PBAnnulerFermer, &QPushButton::clicked, this, &WGestionScripts::PBAnnulerFermer_Action);
    PagePanel1->setCurrentIndex(0);
}

void WGestionScripts::AddProposal(const cvxScriptProposal& proposal)
{
    // Filling a row counts as changing it. Unblocked, the check state would call
    // LBListeScripts_CellAction() on a row whose action isn't stored yet.
    const QSignalBlocker quiet(LBListeScripts);
    auto* row = new QTreeWidgetItem(LBListeScripts);
    // The user can tick a row but not edit its cells, because PBOK_Action() reads the name and the
    // action back from them.
    row->setFlags((row->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    row->setCheckState(kColCoche, proposal.ticked ? Qt::Checked : Qt::Unchecked);
    // Kept apart from the visible text, which unticking replaces, so that ticking again can
    // restore the action.
    row->setData(kColAction, Qt::UserRole, proposal.actionText());
    // A proposal shows its action even unticked; "Do nothing" answers the user unticking a row.
    row->setText(kColAction, proposal.actionText());
    row->setText(kColNom, proposal.name);
    row->setText(kColInstalle, proposal.installedColumn());
    row->setText(kColDisponible, proposal.offeredColumn());
    row->setTextAlignment(kColInstalle, Qt::AlignCenter);
    row->setTextAlignment(kColDisponible, Qt::AlignCenter);
}

void WGestionScripts::LBListeScripts_CellAction(QTreeWidgetItem* row, int column)
{
    // Only the tick matters. This also ends the nested call that the setText() below causes, since
    // that one reports kColAction.
    if (column != kColCoche)
        return;
    // A row proposed as "Update" reads "Do nothing" once unticked and "Update" again once ticked.
    const QString shown =
        row->checkState(kColCoche) == Qt::Checked ? row->data(kColAction, Qt::UserRole).toString() : textNothing();
    if (row->text(kColAction) != shown)
        row->setText(kColAction, shown);
}

void WGestionScripts::PBOK_Action()
{
    // Leaving the first page hides the button that leads here, so a run can't be started twice
    // from the window.
    PagePanel1->setCurrentIndex(1);
    PBAnnulerFermer->setDefault(true);
    // Ticks can no longer change while the downloads go on.
    LBListeScripts->setEnabled(false);
    const int rows = LBListeScripts->topLevelItemCount();

    QStringList removals;
    for (int i = 0; i < rows; ++i) {
        const QTreeWidgetItem* row = LBListeScripts->topLevelItem(i);
        if (row->checkState(kColCoche) != Qt::Checked)
            continue;
        ProgressBar1->setRange(0, rows);
        ProgressBar1->setValue(i);
        // Removals are gathered first and handed over in one call after the loop; additions and
        // updates wait for the second loop.
        if (row->text(kColAction) == textRemove())
            removals.append(row->text(kColNom));
    }
    const QString scriptFolder = MPref2::PreferencesGetScriptFolder();
    // The returned number is kept for the closing message, which may come much later, from the
    // finished() handler.
    cptSupprime = cvxScriptUpdateRun::Remove(scriptFolder, removals);

    for (int i = 0; i < rows; ++i) {
        const QTreeWidgetItem* row = LBListeScripts->topLevelItem(i);
        const QString action = row->text(kColAction);
        // The name becomes a file name here, "Abc" giving "Abc.XML". One that IsPlainName()
        // refuses is left out without a message.
        if (row->checkState(kColCoche) == Qt::Checked && (action == textUpdate() || action == textAdd()) &&
            cvxScriptUpdateRun::IsPlainName(row->text(kColNom)))
            listeTelechargement.append(row->text(kColNom) + QStringLiteral(".XML"));
    }
    // With only removals, or nothing ticked, no download is started and no finished() will come,
    // so the run has to be ended here.
    if (listeTelechargement.isEmpty()) {
        QString message = lsRechercheInternet::kTraitementTermine();
        if (cptSupprime > 0)
            message += QStringLiteral(". ") + lsRechercheInternet::kScriptsSupprimes().replace(
                                                  QStringLiteral("%1"), QString::number(cptSupprime));
        endRun(message);
        return;
    }
    ProgressBar1->setRange(0, rows);
    ProgressBar1->setValue(0);
    Indice = 0;
    startDownload();
}

void WGestionScripts::startDownload()
{
    // Returns to the caller with the outcome still to come through the downloading() and
    // finished() connections made in the constructor. The server settings and folders are read
    // from the preferences at this moment.
    HTTPSocketFichier->start(listeTelechargement, cvxUpdateServer::FromPreferences(),
                             MPref2::PreferencesGetScriptFolder(), MPref2::PreferencesGetTemporaryFolder());
}

// Final state of the progress page, reached after a complete run, after one without downloads and
// after a cancellation.
void WGestionScripts::endRun(const QString& message)
{
    ProgressBar1->hide();
    // The label takes over the place of the hidden bar: it moves from 230 to 20 and widens from
    // 220 to 430, so its right edge stays at 450.
    STEtat->setGeometry(20, STEtat->y(), 430, STEtat->height());
    STEtat->setText(message);
    // The new caption is more than display: PBAnnulerFermer_Action() reads it to know that the run
    // is over.
    PBAnnulerFermer->setText(lsCommuns::kFermer());
}

void WGestionScripts::PBAnnulerFermer_Action()
{
    // The caption is the state. While it reads Cancel, a press stops the download and keeps the
    // window open to show the message; after endRun() it closes the window. The two texts must
    // differ in every language.
    if (PBAnnulerFermer->text() == lsCommuns::kAnnuler()) {
        // Only the download is stopped; scripts already removed by PBOK_Action() are not put back.
        HTTPSocketFichier->cancel();
        endRun(lsRechercheInternet::kTraitementInterrompu());
        return;
    }
    close();
}
