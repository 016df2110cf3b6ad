/*
 * Applies changes of the list's settings and the tools of its context menu to the main window. A
 * settings change rebuilds the columns first, then refills the list through LBListeMiseAJour with
 * the side panel's current search, or with every film when there is none. The menu's tools go to
 * the same methods as the menu bar and the toolbar.
 */
#include "Window1.h"

#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "cvxBuiltInSearches.h"
#include "cvxDBSearch.h"
#include "cvxFilmList.h"
#include "cvxSegmentedControl.h"
#include "cvxSidePanel.h"
#include "cvxStatusBar.h"
#include "lsCommuns.h"

#include <QHeaderView>
#include <QLineEdit>

namespace {

// The side panel's search, or every film when it has none.
std::shared_ptr<cvxDBSearch> rechercheOuTousLesFilms(std::shared_ptr<cvxDBSearch> search)
{
    if (search)
        return search;
    const bool out =
        MPref2::AsBoolean(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/afficher_sorties")));
    return std::make_shared<cvxDBSearch>(cvxBuiltInSearches::TousMesFilms(out));
}

} // namespace

void Window1::ReglageChoisi()
{
    const bool horizontal = MPref2::AsText(MPrefsListe::PrefsListeGetSettingValue(MPrefsListe::Cle::kOrientation))
                                .compare(MPrefsListe::kHorizontal, Qt::CaseInsensitive) == 0;
    SCOrientation->setSelectedIndex(horizontal ? 0 : 1);
    InitialiseLBListe();

    // The refill empties the quick search; it stays in force.
    const QString filtre = EFRechercheListe->text();
    LBListeMiseAJour(*rechercheOuTousLesFilms(LibrarieSearch(LBLibrarie->currentRow())));
    // LBListeMiseAJour emptied the field with its signals blocked. Here they are not blocked, and
    // since the field is empty, putting the text back is a real change that emits textChanged.
    if (!filtre.isEmpty())
        EFRechercheListe->setText(filtre);
    StatusBar->setCenterMessage(Commun::LibelleDynamique(lsCommuns::kCompteursBarreEtat(),
                                                         QString::number(LBListe->model()->rowCount()),
                                                         QString::number(Commun::gNbDVDBase)));
}

void Window1::FilmsCopies(bool memeBase)
{
    SwitcherModeListe(true);
    if (memeBase) {
        // A side panel row without a search leaves the rows as they are; the counters are still
        // taken again below.
        if (const std::shared_ptr<cvxDBSearch> search = LibrarieSearch(LBLibrarie->currentRow()))
            LBListeMiseAJour(*search);
    }
    MaJCompteurs();
}

void Window1::OutilDeLaListe(cvxListContextMenu::Action action)
{
    using Action = cvxListContextMenu::Action;
    switch (action) {
    case Action::RechercheInternet:
        RechercheInternet();
        break;
    case Action::Jaquette:
        OuvrirJaquette();
        break;
    case Action::Exporter:
        OuvrirExportation(true);
        break;
    case Action::Sortir:
        SortirFilm();
        break;
    default:
        break;
    }
}

cvxAppServices::FilmListLook Window1::ApparenceListe() const
{
    cvxAppServices::FilmListLook look;
    look.font = LBListe->font();
    const QHeaderView* header = LBListe->horizontalHeader();
    // Widths go by logical index, so a column the user has dragged elsewhere keeps its place in
    // the list; a hidden one gives 0.
    for (int i = 0; i < header->count(); ++i)
        look.columnWidths << header->sectionSize(i);
    return look;
}

void Window1::ReglagesListeEnregistres()
{
    InitialiseLBListe();
    const int row = LBLibrarie->currentRow();
    // With no current row, LibrarieSearch is not asked at all and the list shows every film.
    LBListeMiseAJour(*rechercheOuTousLesFilms(row >= 0 ? LibrarieSearch(row) : nullptr));
}
