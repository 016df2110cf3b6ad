#include "cvxFilmList.h"

#include "cvxFilmsDelegate.h"
#include "cvxFilmsModel.h"

#include <QCursor>
#include <QFontDatabase>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>

#include <algorithm>

namespace {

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
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    QList<qint64> ids;
    for (const int row : rows)
        ids << model()->index(row, 0).data(cvxFilmsModel::IDRole).toLongLong();
    return ids;
}

void cvxFilmList::ShowMenu(const cvxListContextMenu::State& state)
{
    // Parented to the window, as the window's other pop-ups: it takes the window's look.
    QMenu menu(window());
    menu.setObjectName(QStringLiteral("LBListeMenu"));
    fill(&menu, cvxListContextMenu::Build(state));
    const QAction* chosen = menu.exec(QCursor::pos());
    const QStringList data = chosen ? chosen->data().toStringList() : QStringList();
    if (data.size() == 2)
        emit menuChosen(cvxListContextMenu::Dispatch(data.at(0), data.at(1)));
}
