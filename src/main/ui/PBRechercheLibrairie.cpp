#include "PBRechercheLibrairie.h"

#include "Window1.h"
#include "cvxPictures.h"

PBRechercheLibrairie::PBRechercheLibrairie(QWidget* parent)
    : cvxSearchButton(QStringLiteral("PBRechercheLibrairieMenu"), parent)
{
    setText({});
}

void PBRechercheLibrairie::open()
{
    if (mOpened)
        return;
    mOpened = true;
    cvxSideSearches searches = Window1::instance()->SideSearches();
    // Here the saved searches show the search picture beside their names.
    const QImage saved = cvxPictures::Librairie_Recherche().toImage();
    for (cvxSideSearches::Entry& entry : searches.entries)
        if (entry.saved)
            entry.icon = saved;
    cvxSearchButton::open(searches);
    // A side panel not filled yet: row 1, every film, with no name to show.
    if (searches.entries.isEmpty()) {
        indiceLibrairie = 1;
        setText({});
    }
    emit Open();
}

void PBRechercheLibrairie::showEvent(QShowEvent* event)
{
    cvxSearchButton::showEvent(event);
    open();
}
