#include "cvxPrintSearchButton.h"

#include "lsCommuns.h"

#include <QMenu>
#include <QPixmap>

cvxPrintSearchButton::cvxPrintSearchButton(QWidget* parent)
    : QPushButton(parent)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &cvxPrintSearchButton::showSearches);
}

void cvxPrintSearchButton::open(const cvxPrintSearches& searches)
{
    mSearches = searches;
    const cvxPrintSearches::Entry* entry = mSearches.find(mSearches.selectedRow);
    if (!entry && !mSearches.entries.isEmpty())
        entry = &mSearches.entries.first();
    if (entry) {
        indiceLibrairie = entry->row;
        setText(entry->name);
    }
}

cvxDBSearch cvxPrintSearchButton::search() const
{
    const cvxPrintSearches::Entry* entry = mSearches.find(indiceLibrairie);
    return entry ? entry->search : cvxDBSearch();
}

void cvxPrintSearchButton::showSearches()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PMRechercheMenu"));
    menu.addAction(lsCommuns::kSelectionnezUneRecherche())->setEnabled(false);
    bool separated = false;
    for (const cvxPrintSearches::Entry& e : mSearches.entries) {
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
    const QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height())));
    if (!chosen)
        return;
    setText(chosen->text());
    indiceLibrairie = chosen->data().toLongLong();
    emit Popup();
}
