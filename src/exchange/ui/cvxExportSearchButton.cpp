/*
 * Keeps a copy of the searches given to open() and remembers the current one by its row, not by
 * its place in the list. Button text and row change together, at opening and after a pick;
 * search() looks the row up anew on each call. Popup follows a pick in the menu only, so open()
 * changes the choice silently.
 */
#include "cvxExportSearchButton.h"

#include "lsCommuns.h"

#include <QMenu>
#include <QPixmap>

cvxExportSearchButton::cvxExportSearchButton(QWidget* parent)
    : QPushButton(parent)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &cvxExportSearchButton::showSearches);
}

void cvxExportSearchButton::open(const cvxExportSearches& searches)
{
    mSearches = searches;
    const cvxExportSearches::Entry* entry = mSearches.find(mSearches.selectedRow);
    // A selected row that matches no entry falls back to the first one; with an empty list the
    // text and row stay as they were.
    if (!entry && !mSearches.entries.isEmpty())
        entry = &mSearches.entries.first();
    if (entry) {
        indiceLibrairie = entry->row;
        setText(entry->name);
    }
}

cvxDBSearch cvxExportSearchButton::search() const
{
    const cvxExportSearches::Entry* entry = mSearches.find(indiceLibrairie);
    return entry ? entry->search : cvxDBSearch();
}

void cvxExportSearchButton::showSearches()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PBRechercheMenu"));
    menu.addAction(lsCommuns::kSelectionnezUneRecherche())->setEnabled(false);
    bool separated = false;
    for (const cvxExportSearches::Entry& e : mSearches.entries) {
        if (e.saved && !separated) {
            menu.addSeparator();
            separated = true;
        }
        QAction* action = e.icon.isNull() ? menu.addAction(e.name)
                                          : menu.addAction(QIcon(QPixmap::fromImage(e.icon)), e.name);
        action->setData(e.row);
        action->setCheckable(true);
        action->setChecked(e.row == indiceLibrairie);
    }
    // Null when the menu is dismissed: text and row then stay and Popup is not emitted.
    const QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height())));
    if (!chosen)
        return;
    setText(chosen->text());
    indiceLibrairie = chosen->data().toLongLong();
    emit Popup();
}
