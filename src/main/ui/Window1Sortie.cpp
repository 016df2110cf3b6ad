#include "Window1.h"
#include "cvxFilmListMenu.h"

#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "WSortirFilm.h"
#include "WUpdatePath.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxFilmsModel.h"
#include "cvxProfileDatabase.h"
#include "cvxStatusBar.h"
#include "lsCommuns.h"
#include "lsSortieFilm.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QTableWidget>

bool Window1::_FilmsSortir_Action()
{
    SortirFilm();
    return true;
}

bool Window1::_FilmsMAJLiens_Action()
{
    WUpdatePath::Afficher(this);
    return true;
}

void Window1::cvxButtonSupprimer_Action()
{
    if (!LBListe->SelectedRows().isEmpty())
        SortirFilm();
}

void Window1::SortirFilm()
{
    const QList<int> rows = LBListe->SelectedRows();
    if (rows.isEmpty() || !Commun::currentDB || Commun::gPreferencesIncorrectes)
        return;
    mListeMenu->MemoriseSelection();
    WSortirFilm::Contexte contexte;
    contexte.selectedID = Commun::currentDB->selectedID;
    contexte.titre = FilmsModel()->SortKey(rows.first());
    contexte.db = Commun::currentDB;
    contexte.profil = cvxProfileDatabase::FromPreferences();
    contexte.titreFilm = mListeMenu->Titres().titleOf;
    WSortirFilm fenetre(contexte, this);
    // Its pick lists could not be read, and that was told: the command opens nothing.
    if (fenetre.LectureEchouee())
        return;
    // The keyboard comes back where the user left it (the quick search the take-out was started
    // from), not where selecting the films not done puts it.
    const QPointer<QWidget> kept = focusWidget();
    const auto keep = [kept] {
        if (kept && kept->isVisible())
            kept->setFocus(Qt::OtherFocusReason);
    };
    connect(&fenetre, &WSortirFilm::marquageTermine, this, [this, keep](qint64 compteur, const cvxRunTally& bilan) {
        mListeMenu->MettreAJourFilms(bilan.MayHaveChanged());
        mListeMenu->SelectionnerNonFaits(bilan);
        StatusBar->setLeftMessage(Commun::LibelleDynamique(lsCommuns::kFilmsMisAJour(), QString::number(compteur)));
        keep();
    });
    connect(&fenetre, &WSortirFilm::suppressionTerminee, this,
            [this, keep](const QList<qint64>& supprimes, qint64 compteur, const cvxRunTally& bilan) {
                SuppressionTerminee(supprimes, compteur, bilan);
                keep();
            });
    connect(&fenetre, &WSortirFilm::compteursAMettreAJour, this, &Window1::MaJCompteurs);
    fenetre.exec();
    keep();
}

void Window1::SuppressionTerminee(const QList<qint64>& supprimes, qint64 compteur, const cvxRunTally& bilan)
{
    const qsizetype s = LBListe->SelectedRows().size();
    const int r = LBListe->model()->rowCount();
    const std::shared_ptr<cvxDBSearch> search = LibrarieSearch(LibrarieSelectedRow());
    if ((s == r || s > 100) && search) {
        LBListeMiseAJour(*search);
    } else {
        // Only the films that are gone leave the list: a film that could not be deleted stays, and
        // one kept apart is looked up.
        LBListe->RetirerFilms(QSet<qint64>(supprimes.cbegin(), supprimes.cend()));
        mListeMenu->MettreAJourFilms(bilan.MayHaveChanged());
    }
    mListeMenu->MemoriseSelection();
    mListeMenu->SelectionnerNonFaits(bilan);
    SwitcherModeListe(true);
    if (supprimes.isEmpty() && bilan.MayHaveChanged().isEmpty())
        MaJCompteurs();
    else
        MaJCompteursFilmsChanges();
    StatusBar->setLeftMessage(Commun::LibelleDynamique(lsSortieFilm::kFilmsSupprimes(), QString::number(compteur)));
}
