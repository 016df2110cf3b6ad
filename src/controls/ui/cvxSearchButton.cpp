/*
 * Keeps its own copy of a list of searches, shows the current one's name on the button and opens a
 * menu on a click. The choice is held as a row value, not as a position in the list: open sets it,
 * menu items carry it as data, and search() looks it up in the copy. Popup follows a pick from the
 * menu, never a call to open.
 */
#include "cvxSearchButton.h"

#include "cvxAppServices.h"
#include "lsCommuns.h"

#include <QMenu>
#include <QPixmap>

cvxSearchButton::cvxSearchButton(const QString& menuName, QWidget* parent)
    : QPushButton(parent)
    , mMenuName(menuName)
{
    // In a dialog, Enter could otherwise press this button.
    setAutoDefault(false);
    setText(QStringLiteral("(Recherche Librairie)"));
    connect(this, &QPushButton::clicked, this, &cvxSearchButton::showSearches);
}

void cvxSearchButton::open(const cvxSideSearches& searches)
{
    mSearches = searches;
    const cvxSideSearches::Entry* entry = mSearches.find(mSearches.selectedRow);
    if (!entry && !mSearches.entries.isEmpty())
        entry = &mSearches.entries.first();
    // An empty list leaves both the row and the caption as they were.
    if (entry) {
        indiceLibrairie = entry->row;
        setText(entry->name);
    }
}

void cvxSearchButton::openSideSearches()
{
    open(Services().SideSearches());
}

cvxDBSearch cvxSearchButton::search() const
{
    const cvxSideSearches::Entry* entry = mSearches.find(indiceLibrairie);
    return entry ? entry->search : cvxDBSearch();
}

void cvxSearchButton::showSearches()
{
    QMenu menu(this);
    menu.setObjectName(mMenuName);
    menu.addAction(lsCommuns::kSelectionnezUneRecherche())->setEnabled(false);
    bool separated = false;
    for (const cvxSideSearches::Entry& e : mSearches.entries) {
        // One separator goes before the first saved entry, which relies on the saved ones coming
        // last.
        if (e.saved && !separated) {
            menu.addSeparator();
            separated = true;
        }
        QAction* action =
            e.icon.isNull() ? menu.addAction(e.name) : menu.addAction(QIcon(QPixmap::fromImage(e.icon)), e.name);
        action->setData(e.row);
        action->setCheckable(true);
        action->setChecked(e.row == indiceLibrairie);
    }
    const QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height())));
    if (!chosen)
        return;
    setText(chosen->text());
    indiceLibrairie = chosen->data().toLongLong();
    emit Popup();
}
