#include "cvxFilmList.h"

#include "MPrefsListe.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxFilmListTable.h"
#include "cvxFilmsDelegate.h"
#include "cvxFilmsModel.h"
#include "cvxListColumnWidths.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFontDatabase>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>

#include <algorithm>
#include <new>
#include <vector>

namespace {

constexpr int kStateColumnWidth = 20;
constexpr int kMinimumWidth = 50;
constexpr int kRatingMinimumWidth = 80;
// Up to this many runs of neighbouring rows leave one removal each; more leave in one reset.
constexpr qsizetype kRunsOneByOne = 16;

QFont generalFont()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

QFont listFont(const QString& name, double size)
{
    QFont font = name.isEmpty() || name.compare(MPrefsListe::kPoliceSysteme, Qt::CaseInsensitive) == 0 ? generalFont()
                                                                                                       : QFont(name);
    if (size > 0)
        font.setPixelSize(int(size));
    return font;
}

void fill(QMenu* menu, const cvxMenuEntry& parent)
{
    for (const cvxMenuEntry& entry : parent.children) {
        if (entry.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        // Names from the user may hold '&', which a menu would take for a shortcut mark.
        QString text = entry.caption;
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        if (entry.submenu) {
            QMenu* child = menu->addMenu(QIcon(entry.icon), text);
            child->menuAction()->setEnabled(entry.enabled);
            fill(child, entry);
            continue;
        }
        QAction* action = menu->addAction(QIcon(entry.icon), text);
        action->setData(QStringList{entry.tag, entry.caption});
        action->setEnabled(entry.enabled);
        action->setCheckable(entry.checked);
        action->setChecked(entry.checked);
    }
}

} // namespace

cvxFilmList::cvxFilmList(QWidget* parent)
    : QTableView(parent)
{
    // One column until the list-display setting gives them.
    setModel(new cvxFilmsModel(this));
    setItemDelegate(new cvxFilmsDelegate(this));
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(12);
    setFont(font);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // Tab leaves the list for the next control instead of stepping through its cells.
    setTabKeyNavigation(false);
    connect(this, &QWidget::customContextMenuRequested, this, &cvxFilmList::menuAsked);
}

cvxFilmsModel* cvxFilmList::Model() const
{
    return qobject_cast<cvxFilmsModel*>(model());
}

QList<qint64> cvxFilmList::SelectedIDs() const
{
    QList<qint64> ids;
    for (const int row : SelectedRows())
        ids << RowID(row);
    return ids;
}

QList<int> cvxFilmList::SelectedRows() const
{
    QList<int> rows;
    const QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return rows;
    // Read from the ranges: the selection model's own answer weighs every column of every row
    // against every range, seconds for a few thousand rows selected one range each.
    const int count = model()->rowCount();
    const int last = model()->columnCount() - 1;
    std::vector<bool> selected(size_t(count), false);
    for (const QItemSelectionRange& range : selection->selection()) {
        if (!range.isValid())
            continue;
        const bool whole = range.left() == 0 && range.right() == last;
        for (int row = range.top(); row <= range.bottom() && row < count; ++row)
            if (!selected[size_t(row)] && (whole || selection->isRowSelected(row)))
                selected[size_t(row)] = true;
    }
    for (int row = 0; row < count; ++row)
        if (selected[size_t(row)])
            rows << row;
    return rows;
}

qint64 cvxFilmList::RowID(int row) const
{
    return model()->index(row, 0).data(cvxFilmsModel::IDRole).toLongLong();
}

QHash<qint64, QString> cvxFilmList::TitresFilms() const
{
    const cvxFilmsModel* films = Model();
    const int column = int(films->Fields().indexOf(QStringLiteral("TitreVF")));
    const int rows = films->rowCount();
    QHash<qint64, QString> titres;
    titres.reserve(rows);
    for (int row = 0; row < rows; ++row)
        titres.insert(films->RowID(row), column > 0 ? films->CellText(row, column) : films->SortKey(row));
    return titres;
}

void cvxFilmList::ShowMenu(cvxListContextMenu::State state)
{
    state.listFont = PoliceNom();
    state.listFontSize = PoliceTaille();
    // Parented to the window, as the window's other pop-ups: it takes the window's look.
    QMenu menu(window());
    menu.setObjectName(QStringLiteral("LBListeMenu"));
    fill(&menu, cvxListContextMenu::Build(state));
    const QAction* chosen = menu.exec(menuPlace());
    const QStringList data = chosen ? chosen->data().toStringList() : QStringList();
    if (data.size() == 2)
        emit menuChosen(cvxListContextMenu::Dispatch(data.at(0), data.at(1)));
}

bool cvxFilmList::event(QEvent* event)
{
    if (event->type() == QEvent::ContextMenu)
        mMenuDuClavier = static_cast<const QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
    return QTableView::event(event);
}

bool cvxFilmList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ContextMenu)
        mMenuDuClavier = static_cast<const QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
    return QTableView::viewportEvent(event);
}

QPoint cvxFilmList::menuPlace() const
{
    if (!mMenuDuClavier)
        return QCursor::pos();
    // Under the current row's first cell shown, or at the top of the rows without one.
    const QModelIndex current = currentIndex();
    const QRect row = current.isValid() ? visualRect(current) : QRect();
    if (!row.isValid() || !viewport()->rect().intersects(row))
        return viewport()->mapToGlobal(QPoint(0, 0));
    return viewport()->mapToGlobal(QPoint(row.left(), row.bottom()));
}

void cvxFilmList::InitialiseColonnes(const QStringList& keys, bool graphicRating, const QString& police, double taille,
                                     const QString& largeurs)
{
    Model()->SetColumns(keys, graphicRating);
    setFont(listFont(police, taille));

    largeursMinimales = {kStateColumnWidth};
    for (const QString& key : keys)
        largeursMinimales << (graphicRating && key.compare(QLatin1String("Note"), Qt::CaseInsensitive) == 0
                                  ? kRatingMinimumWidth
                                  : kMinimumWidth);
    QHeaderView* header = horizontalHeader();
    const QList<int> widths = cvxListColumnWidths::Resolve(largeurs, largeursMinimales, viewport()->width());
    header->setMinimumSectionSize(kStateColumnWidth);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    for (int i = 0; i < widths.size(); ++i)
        header->resizeSection(i, i == 0 ? kStateColumnWidth : widths[i]);
    ChampsModeListe = Model()->Fields();

    header->setSortIndicator(0, Qt::AscendingOrder);
    setSortingEnabled(true);
}

bool cvxFilmList::Remplir(cvxDatabase* db, const cvxDBSearch* search, const cvxListSettings& reglages,
                          const QString& filterText, const QString& filterColumn)
{
    cvxFilmListTable table(ChampsModeListe.size());
    bool lu = true;
    if (db) {
        db->SelectAndFillTable(table, ChampsModeListe, search, reglages, filterText, filterColumn);
        lu = db->errorCode() == 0;
        // A file another program holds, already told in this command: the rows stay as they were.
        if (!lu && db->HeldAsBefore())
            return true;
        // Any other failure, a Stop or no room for the list: the rows stay as they were, and the
        // caller tells it.
        if (!lu)
            return false;
    }
    RetenirRecherche(search, false, filterText, filterColumn);
    Model()->SetListSettings(reglages);
    Model()->SetTable(std::move(table));
    // Without room for the sort, the rows read stay in the order they came, told so.
    if (!TrierParDefaut()) {
        if (db)
            db->SetOutOfMemory();
        lu = false;
    }
    scrollToTop();
    return lu;
}

void cvxFilmList::RetenirRecherche(const cvxDBSearch* search, bool sansSortis, const QString& filterText,
                                   const QString& filterColumn)
{
    mRecherche = search ? std::make_shared<const cvxDBSearch>(*search) : nullptr;
    mSansSortis = sansSortis;
    mFiltreTexte = filterText;
    mFiltreColonne = filterColumn;
    emit searchRetained();
}

std::optional<QSet<qint64>> cvxFilmList::HorsRecherche(cvxDatabase& db, const QSet<qint64>& ids) const
{
    if (ids.isEmpty())
        return QSet<qint64>();
    // One read of the search with the quick filter, as the fill read it.
    if (!db.SelectID(mRecherche.get(), mFiltreTexte, mFiltreColonne))
        return std::nullopt;
    const QList<qint64>& tenus = db.IDList();
    const QSet<qint64> recherche(tenus.cbegin(), tenus.cend());
    QSet<qint64> hors;
    for (const qint64 id : ids)
        if (!recherche.contains(id))
            hors.insert(id);
    if (mSansSortis) {
        const cvxFilmsModel* films = Model();
        for (int row = 0, rows = films->rowCount(); row < rows; ++row)
            if (films->RowState(row) == cvxFilmListRow::State::Out && ids.contains(films->RowID(row)))
                hors.insert(films->RowID(row));
    }
    return hors;
}

void cvxFilmList::AjouterTable(cvxFilmListTable&& lues, bool sansSortis, bool enUneFois,
                               const std::function<void()>& compter, const std::function<void()>& ceder)
{
    const auto garder = [&](size_t row) {
        return !(sansSortis && lues.states[row] == cvxFilmListRow::State::Out);
    };
    if (enUneFois) {
        // The read has shown its own progress.
        if (sansSortis)
            lues.keepRows(garder);
        // An empty list takes the table whole, in one reset.
        if (Model()->rowCount() == 0)
            Model()->SetTable(std::move(lues));
        else
            Model()->AppendRows(lues.toRows());
        return;
    }
    // One insertion per film would make the view lay out again for every film of a large collection.
    QList<cvxFilmListRow> films = lues.toRows();
    QList<cvxFilmListRow> enAttente;
    const auto verser = [&] {
        Model()->AppendRows(std::move(enAttente));
        enAttente.clear();
        ceder();
    };
    for (qsizetype row = 0; row < films.size(); ++row) {
        compter();
        if (garder(size_t(row)))
            enAttente.append(std::move(films[row]));
        // The first film shows at once, then by steps; the wait window takes its paint between any
        // two films.
        const qsizetype compte = row + 1;
        if (compte == 1 || compte % 50 == 0)
            verser();
        else
            ceder();
    }
    verser();
}

void cvxFilmList::MettreAJourFilm(const cvxDBRecord& record, qint64 row)
{
    cvxFilmsModel* model = Model();
    const cvxFilmListRow values = cvxFilmsModel::RowFromRecord(record, ChampsModeListe, model->ListSettings());
    if (row == -1)
        model->AppendRow(values);
    else
        model->RewriteRow(int(row), values);
}

void cvxFilmList::FormatterChamps(const cvxDBRecord& record, qint64 row)
{
    cvxFilmsModel* model = Model();
    if (row < 0 || row >= model->rowCount())
        return;
    cvxFilmListRow values = cvxFilmsModel::RowFromRecord(record, ChampsModeListe, model->ListSettings());
    values.id = model->RowID(int(row));
    values.sortKey = model->SortKey(int(row));
    values.state = model->RowState(int(row));
    model->RewriteRow(int(row), std::move(values));
}

void cvxFilmList::SelectionnerFilms(const QSet<qint64>& ids)
{
    if (!selectionModel())
        return;
    QList<int> rows;
    for (int row = 0, count = model()->rowCount(); row < count; ++row)
        if (ids.contains(RowID(row)))
            rows << row;
    selectionModel()->select(rangesOf(rows), QItemSelectionModel::ClearAndSelect);
    if (!rows.isEmpty()) {
        selectionModel()->setCurrentIndex(model()->index(rows.first(), currentColumn()), QItemSelectionModel::NoUpdate);
        scrollTo(model()->index(rows.first(), 0));
    }
}

int cvxFilmList::currentColumn() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() && current.column() > 0 ? current.column() : std::min(1, model()->columnCount() - 1);
}

QItemSelection cvxFilmList::rangesOf(const QList<int>& rows) const
{
    // One range per run of neighbours: the selection model weighs each range on every question and
    // every change of the rows, so a range per row makes the menu's count and a removal slow.
    QItemSelection selection;
    const int last = model()->columnCount() - 1;
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.append(QItemSelectionRange(model()->index(rows[i], 0), model()->index(rows[j], last)));
        i = j + 1;
    }
    return selection;
}

void cvxFilmList::RetirerFilms(const QSet<qint64>& ids, const std::function<void(qint64)>& step)
{
    // The rows that leave, top to bottom, and how many runs of neighbours they make.
    std::vector<int> leaving;
    qsizetype runs = 0;
    const cvxFilmsModel* films = Model();
    const int rows = films->rowCount();
    for (int row = rows - 1; row >= 0; --row) {
        if (ids.contains(films->RowID(row))) {
            if (leaving.empty() || leaving.back() != row + 1)
                ++runs;
            leaving.push_back(row);
        }
        if (step)
            step(rows - row);
    }
    if (leaving.empty())
        return;
    std::reverse(leaving.begin(), leaving.end());
    // Where a row that stays will be: above it, that many rows fewer.
    const auto after = [&leaving](int row) {
        return row - int(std::lower_bound(leaving.begin(), leaving.end(), row) - leaving.begin());
    };
    const auto leaves = [&leaving](int row) {
        return std::binary_search(leaving.begin(), leaving.end(), row);
    };
    // The selection is let go while the rows leave and set again in ranges: the selection model
    // would cut its ranges at every removal and tell each cut.
    QList<int> kept;
    QItemSelectionModel* selection = selectionModel();
    if (selection) {
        for (const int row : SelectedRows())
            if (!leaves(row))
                kept << after(row);
        selection->clearSelection();
    }
    if (runs <= kRunsOneByOne) {
        // A few runs: removals the view follows, its current row and scroll kept.
        for (auto last = leaving.rbegin(); last != leaving.rend();) {
            auto first = last;
            while (std::next(first) != leaving.rend() && *std::next(first) == *first - 1)
                ++first;
            model()->removeRows(*first, *last - *first + 1);
            last = std::next(first);
        }
    } else {
        // Many: one reset, which lays the rows out once; the current row and the top row shown
        // come back where they stand now.
        const int current = currentIndex().isValid() ? currentIndex().row() : -1;
        const int column = currentColumn();
        const int top = rowAt(0);
        Model()->RemoveRowsAt(leaving);
        const int count = model()->rowCount();
        if (selection && current >= 0 && count > 0)
            selection->setCurrentIndex(model()->index(std::min(after(current), count - 1), column),
                                       QItemSelectionModel::NoUpdate);
        if (top >= 0 && count > 0)
            scrollTo(model()->index(std::min(after(top), count - 1), 0), QAbstractItemView::PositionAtTop);
    }
    if (selection && !kept.isEmpty())
        selection->select(rangesOf(kept), QItemSelectionModel::Select);
}

bool cvxFilmList::TrierParDefaut()
{
    // The sort of a large list takes room of its own (its keys, on several threads); the window's
    // thread must not throw.
    try {
        horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
        Model()->sort(0, Qt::AscendingOrder);
        return true;
    } catch (const std::bad_alloc&) {
        horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        return false;
    }
}

void cvxFilmList::Retrier()
{
    const QHeaderView* header = horizontalHeader();
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() >= 0)
        model()->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
}

QString cvxFilmList::PoliceNom() const
{
    return font().family() == generalFont().family() ? MPrefsListe::kPoliceSysteme : font().family();
}

double cvxFilmList::PoliceTaille() const
{
    return font().pixelSize() > 0 ? font().pixelSize() : font().pointSizeF();
}

void cvxFilmList::ChoisirPolice(const QString& nom)
{
    QFont changed = font();
    changed.setFamily(nom.compare(MPrefsListe::kPoliceSysteme, Qt::CaseInsensitive) == 0 ? generalFont().family()
                                                                                         : nom);
    setFont(changed);
}

void cvxFilmList::ChoisirTaille(double taille)
{
    QFont changed = font();
    if (changed.pixelSize() > 0)
        changed.setPixelSize(qRound(taille));
    else
        changed.setPointSizeF(taille);
    setFont(changed);
}

QString cvxFilmList::LargeursColonnes() const
{
    QStringList widths;
    const QHeaderView* header = horizontalHeader();
    for (int i = 0; i < header->count(); ++i)
        widths << QString::number(header->sectionSize(i));
    return widths.join(QLatin1Char(','));
}
