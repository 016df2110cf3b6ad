/*
 * Keeps a two-column table where column 0 holds the label and column 1 the count, with the row's
 * search attached to the count's item as a shared pointer. Initialise must run before
 * InitialiseListeRecherche, because the two indexes it sets are what tells built-in rows from
 * saved ones in the methods below. A left click is caught in the event filter, sent out as
 * signals, and only then left to the table, which moves the selection. Searches from the editor go
 * through RechercheEditee, which selects rows by code and tells the window with a signal of its
 * own.
 */
#include "cvxSidePanel.h"

#include "CommunTextes.h"
#include "CommunUI.h"
#include "MErreurs.h"
#include "WSmartFolder.h"
#include "cvxBuiltInSearches.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxLibrarieDelegate.h"
#include "cvxLibrarieIcon.h"
#include "cvxSavedSearches.h"
#include "cvxSearchButton.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>

#include <utility>

namespace {

constexpr int kSearchRole = Qt::UserRole;

} // namespace

cvxSidePanel::cvxSidePanel(QWidget* parent)
    : QTableWidget(0, 2, parent)
{
    // Entry name and count; the rows paint themselves on the dark panel.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setColumnWidth(0, 220);
    setColumnWidth(1, 50);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setTabKeyNavigation(false);
    setFont(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor(0x33, 0x33, 0x33));
    colours.setColor(QPalette::Text, QColor(0xFF, 0xFF, 0xFF));
    setPalette(colours);
    // The panel is passed twice: as the source of the items to paint, and as the parent that
    // deletes the delegate.
    setItemDelegate(new cvxLibrarieDelegate(this, this));
    // Both filters are needed: keys arrive at the table itself, mouse presses at its viewport.
    installEventFilter(this);
    viewport()->installEventFilter(this);
}

int cvxSidePanel::AddRow(const QString& label, std::shared_ptr<cvxDBSearch> search)
{
    const int row = rowCount();
    insertRow(row);
    setItem(row, 0, new QTableWidgetItem(label));
    setItem(row, 1, new QTableWidgetItem);
    // This comes after the items are set, since SetSearch does nothing on a row without a count
    // item.
    SetSearch(row, std::move(search));
    return row;
}

std::shared_ptr<cvxDBSearch> cvxSidePanel::Search(int row) const
{
    const QTableWidgetItem* cell = item(row, 1);
    // A row without a search holds an invalid QVariant, which converts to a null pointer.
    // Otherwise the pointer leads to the row's own object, so a change made through it changes the
    // row's search.
    return cell ? cell->data(kSearchRole).value<std::shared_ptr<cvxDBSearch>>() : nullptr;
}

void cvxSidePanel::SetSearch(int row, std::shared_ptr<cvxDBSearch> search)
{
    if (QTableWidgetItem* cell = item(row, 1))
        cell->setData(kSearchRole, search ? QVariant::fromValue(search) : QVariant());
}

int cvxSidePanel::SelectedRow() const
{
    // Rows are selected whole and one at a time, so the first selected item is enough to know the
    // row.
    const QList<QTableWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

bool cvxSidePanel::IsHeader(int row) const
{
    const QTableWidgetItem* cell = item(row, 0);
    if (!cell)
        return false;
    return cell->text() == lsCommuns::kLibrairieCinovaxeque() || cell->text() == lsCommuns::kLibrairieRecherches();
}

void cvxSidePanel::RefuseChoice()
{
    mChoiceRefused = true;
}

// Answering true ends the event here; answering false lets the table handle it, which for a left
// press means moving the selection.
bool cvxSidePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Tab and Backtab move the focus through the window, not within the panel.
        return key != Qt::Key_Tab && key != Qt::Key_Backtab;
    }
    if (watched == viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The context menu acts on the selection as it is.
        if (mouse->button() != Qt::LeftButton)
            return true;
        const QModelIndex index = indexAt(mouse->position().toPoint());
        if (!index.isValid())
            return false;
        const int row = index.row();
        emit rowClicked(row);
        // The header's click has been told by rowClicked, but the press stops here, so the
        // selection stays where it was.
        if (IsHeader(row))
            return true;
        // "Last search" holds nothing until the editor has confirmed a search; until then a click
        // on it moves the selection without searchChosen.
        if (const auto search = Search(row)) {
            // Cleared first so that an earlier refusal can't count for this click. The flag is
            // read as soon as the emit returns, so the slot that calls RefuseChoice must run
            // inside the emit, through a direct connection.
            mChoiceRefused = false;
            emit searchChosen(search);
            // The press goes no further: the row marked before stays marked.
            if (std::exchange(mChoiceRefused, false))
                return true;
        }
        return false;
    }
    return QTableWidget::eventFilter(watched, event);
}

void cvxSidePanel::Initialise(qint64 lastID, bool showOut)
{
    // The order matters: in an empty panel the headers land on rows 0 and 6, the built-in searches
    // on 1 to 4 and "Last search" on 5. cvxLibrarieIcon picks its pictures by rows 1 to 4, and
    // SideSearches and SupprimerRecherche fall back on row 1.
    const struct
    {
        QString label;
        std::shared_ptr<cvxDBSearch> search;
    } rows[] = {
        {lsCommuns::kLibrairieCinovaxeque(), nullptr},
        {lsCommuns::kTousMesFilms(), std::make_shared<cvxDBSearch>(cvxBuiltInSearches::TousMesFilms(showOut))},
        {lsCommuns::kFilmsNonVus(), std::make_shared<cvxDBSearch>(cvxBuiltInSearches::FilmsNonVus(showOut))},
        {lsCommuns::kPretsEnCours(), std::make_shared<cvxDBSearch>(cvxBuiltInSearches::PretsEnCours(showOut))},
        {lsPrincipal::kDerniersAjouts(),
         std::make_shared<cvxDBSearch>(cvxBuiltInSearches::DerniersAjouts(lastID, false))},
        {lsCommuns::kDerniereRecherche(), nullptr},
        {lsCommuns::kLibrairieRecherches(), nullptr},
    };
    for (const auto& row : rows)
        AddRow(row.label, row.search);
    // Counted from the end, so this must happen before saved searches are appended: 7 rows give 5
    // and 6.
    indiceDerniereRecherche = rowCount() - 2;
    indiceRecherche = rowCount() - 1;
}

void cvxSidePanel::InitialiseListeRecherche(const QString& folder)
{
    const cvxSavedSearches::Reading reading = cvxSavedSearches::Read(folder);
    // A file that failed is told and passed over; the entries that could be read are still added
    // below.
    for (const cvxError& failure : reading.failures)
        MErreurs::Afficher(failure, window());
    if (reading.folderMissing) {
        Commun::AlertBox(lsCommuns::kFichierIntrouvable(), window());
        return;
    }
    for (const cvxSavedSearches::Entry& entry : reading.entries)
        AddRow(entry.label, std::make_shared<cvxDBSearch>(entry.search));
}

QStringList cvxSidePanel::NomsRecherches() const
{
    QStringList names;
    // Position 0 is "Last search", 1 the header, 2 the first saved search. A row without an item
    // gives an empty name, so the later positions still match their rows.
    for (int row = int(indiceDerniereRecherche); row >= 0 && row < rowCount(); ++row)
        names << (item(row, 0) ? item(row, 0)->text() : QString());
    return names;
}

cvxSideSearches cvxSidePanel::SideSearches() const
{
    cvxSideSearches searches;
    const auto add = [&](qint64 row, const QImage& icon, bool saved) {
        const QTableWidgetItem* cell = item(int(row), 0);
        const std::shared_ptr<cvxDBSearch> search = Search(int(row));
        // The search is copied, so the receiving window doesn't share the row's object; a row
        // without one gives a default search.
        searches.entries.append({row, cell ? cell->text() : QString(), icon, search ? *search : cvxDBSearch(), saved});
    };
    for (qint64 row = 1; row < indiceDerniereRecherche; ++row)
        add(row, cvxLibrarieIcon(row).toImage(), false);
    for (qint64 row = indiceRecherche + 1; row < rowCount(); ++row)
        add(row, {}, true);
    const qint64 selected = SelectedRow();
    // "Last search" is not among the entries, so row 1 stands in for it; no selection stays -1.
    searches.selectedRow = selected == indiceDerniereRecherche ? 1 : selected;
    return searches;
}

void cvxSidePanel::MaJCompteurs(cvxDatabase* counting, bool filmsChanged)
{
    for (int row = 0; row < rowCount(); ++row) {
        const std::shared_ptr<cvxDBSearch> search = Search(row);
        QTableWidgetItem* cell = item(row, 1);
        if (!search || !cell)
            continue;
        // When the count fails, the old text is kept only if the database answers HeldAsBefore and
        // no film changed. A null database or a first failure empties the cell.
        if (counting && counting->SelectID(search.get()))
            cell->setText(QString::number(counting->Count()));
        // A file another program holds, already told in this command: the count stays as it was,
        // when no film changed since.
        else if (!counting || !counting->HeldAsBefore() || filmsChanged)
            cell->setText(QString());
    }
}

cvxSidePanel::MenuChoice cvxSidePanel::ShowMenu(int x, int y)
{
    // Parented to the window, as the window's other pop-ups: it takes the window's look.
    QMenu menu(window());
    menu.setObjectName(QStringLiteral("LBLibrarieMenu"));
    // Saved searches lie below their header: with the header on row 6 they start at 7. No
    // selection, -1, fails the test too.
    const bool saved = SelectedRow() > indiceRecherche;
    const struct
    {
        QString label;
        MenuChoice choice;
        bool enabled;
    } entries[] = {
        {lsPrincipal::kNouvelleRecherche(), MenuChoice::Nouvelle, true},
        {lsPrincipal::kModifierCetteRecherche(), MenuChoice::Modifier, saved},
        {lsPrincipal::kSupprimerCetteRecherche(), MenuChoice::Supprimer, saved},
    };
    for (const auto& entry : entries) {
        QAction* action = menu.addAction(entry.label);
        action->setData(int(entry.choice));
        action->setEnabled(entry.enabled);
    }
    const QAction* chosen = menu.exec(viewport()->mapToGlobal(QPoint(x, y)));
    // The action belongs to the local menu, so its value is taken before the function returns. A
    // menu closed without a choice gives None.
    return chosen ? MenuChoice(chosen->data().toInt()) : MenuChoice::None;
}

void cvxSidePanel::AjouterRecherche()
{
    auto search = std::make_shared<cvxDBSearch>();
    const qint64 answer = WSmartFolder::instance()->Recherche(window(), *search, NomsRecherches());
    RechercheEditee(search, answer, true);
}

void cvxSidePanel::ModifierRecherche()
{
    const int row = SelectedRow();
    // Without a saved search selected the command does nothing, whatever called it.
    const auto search = row > indiceRecherche ? Search(row) : nullptr;
    if (!search)
        return;
    // The last argument is the edited search's own position in NomsRecherches: row 8 with "Last
    // search" on 5 gives 3.
    const qint64 answer =
        WSmartFolder::instance()->Recherche(window(), *search, NomsRecherches(), row - int(indiceDerniereRecherche));
    RechercheEditee(search, answer, false);
}

void cvxSidePanel::RechercheEditee(const std::shared_ptr<cvxDBSearch>& search, qint64 answer, bool nouvelle)
{
    // A cancelled edit leaves rows and selection as they are, and searchEdited is not sent.
    if (!search || (answer != 1 && answer != 2))
        return;
    const int derniere = int(indiceDerniereRecherche);
    // Done for both answers. After a saved edit, "Last search" and the saved row hold the same
    // object, not two copies.
    SetSearch(derniere, search);
    if (answer == 1) {
        selectRow(derniere);
    } else if (nouvelle) {
        // The new row goes to the end of the panel, and its count stays empty until MaJCompteurs
        // runs.
        selectRow(AddRow(search->name, search));
    } else {
        const int row = SelectedRow();
        if (row > indiceRecherche) {
            SetSearch(row, search);
            item(row, 0)->setText(search->name);
        }
    }
    // Selecting a row by code doesn't pass through the event filter, so searchChosen is not sent
    // and this signal is what tells the window.
    emit searchEdited(search);
}

bool cvxSidePanel::SupprimerRecherche(const QString& folder)
{
    const int row = SelectedRow();
    if (row < 0)
        return false;
    const QString label = item(row, 0)->text();
    const QStringList profiles = cvxSavedSearches::PublishingProfiles(label);
    // The question is asked only when a profile publishes the search; otherwise the removal goes
    // on without one.
    if (!profiles.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, window()->windowTitle(),
                        Commun::LibelleDynamique(lsPrincipal::kConfirmerSuppressionDefinitive(),
                                                 QLatin1Char('\'') + label + QLatin1Char('\'')),
                        QMessageBox::NoButton, window());
        box.setObjectName(QStringLiteral("ConfirmerSuppressionRecherche"));
        box.setTextFormat(Qt::PlainText); // a saved search's own name
        box.setInformativeText(
            QStringLiteral("Cette recherche est utilisée dans la publication des profils suivants : ") +
            QStringLiteral("\r\r") + profiles.join(QStringLiteral(", ")));
        QPushButton* keep = box.addButton(lsCommuns::kNePasSupprimer(), QMessageBox::RejectRole);
        QPushButton* remove = box.addButton(lsCommuns::kSupprimer(), QMessageBox::DestructiveRole);
        // Both Enter and Escape lead to keeping the search, so only a deliberate press on the
        // other button removes it.
        box.setDefaultButton(keep);
        box.setEscapeButton(keep);
        box.exec();
        if (box.clickedButton() != remove)
            return false;
    }
    // The header on row 6 and the rows above it are never removed, which keeps both stored indexes
    // valid.
    if (row <= indiceRecherche)
        return false;
    // A label that is no plain file name names no file of the folder: only its row goes.
    (void)cvxSavedSearches::Remove(folder, label);
    removeRow(row);
    // The selected row has just gone, so row 1 takes the selection. No signal of the panel's own
    // follows: the caller learns of the change from the answer.
    selectRow(1);
    return true;
}
