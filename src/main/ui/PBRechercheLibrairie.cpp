#include "PBRechercheLibrairie.h"

#include "Window1.h"
#include "cvxLibrarieIcon.h"
#include "cvxPictures.h"
#include "lsCommuns.h"

#include <QMenu>
#include <QTableWidget>

namespace {

QString rowText(const Window1* w, qint64 row)
{
    const QTableWidgetItem* cell = w->LBLibrarie->item(int(row), 0);
    return cell ? cell->text() : QString();
}

} // namespace

PBRechercheLibrairie::PBRechercheLibrairie(QWidget* parent)
    : QPushButton(parent)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &PBRechercheLibrairie::showSearches);
}

void PBRechercheLibrairie::open()
{
    if (mOpened)
        return;
    mOpened = true;
    const Window1* w = Window1::instance();
    const qint64 selected = w->LibrarieSelectedRow();
    // Without a selection (the database failed to open) the button offers every film, as it
    // does for the "Last search" row.
    if (selected < 0 || selected == w->LBLibrarie->indiceDerniereRecherche) {
        indiceLibrairie = 1;
    } else {
        indiceLibrairie = selected;
    }
    setText(rowText(w, indiceLibrairie));
    emit Open();
}

void PBRechercheLibrairie::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    open();
}

void PBRechercheLibrairie::showSearches()
{
    const Window1* w = Window1::instance();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PBRechercheLibrairieMenu"));
    menu.addAction(lsCommuns::kSelectionnezUneRecherche())->setEnabled(false);
    const auto add = [&](qint64 row, const QPixmap& icon) {
        QAction* action =
            icon.isNull() ? menu.addAction(rowText(w, row)) : menu.addAction(QIcon(icon), rowText(w, row));
        action->setData(row);
        action->setCheckable(true);
        action->setChecked(row == indiceLibrairie);
    };
    for (qint64 row = 1; row < w->LBLibrarie->indiceDerniereRecherche; ++row)
        add(row, cvxLibrarieIcon(row));
    menu.addSeparator();
    for (qint64 row = w->LBLibrarie->indiceRecherche + 1; row < w->LBLibrarie->rowCount(); ++row)
        add(row, cvxPictures::Librairie_Recherche());
    const QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height())));
    if (!chosen)
        return;
    setText(chosen->text());
    indiceLibrairie = chosen->data().toLongLong();
    emit Popup();
}
