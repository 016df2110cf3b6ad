/*
 * Carries out the commands of the film's detail page and redraws that page when the list's
 * selection changes. A command goes from the id held in the list's row to a fresh read through
 * Commun::currentDB, then to a dialog, a link, an update or a new search. Records come back as
 * pointers into the database object, so they are used at once or copied before the next read. The
 * selection path also sets bMedia and bBandeAnnonce, from which the menu items are enabled.
 */
#include "Window1.h"
#include "cvxBrowser.h"
#include "cvxFilmListMenu.h"

#include "CommunGlobals.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "WAffiche.h"
#include "WPreterFilm.h"
#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxDetailAction.h"
#include "cvxDetailView.h"
#include "cvxFilmList.h"
#include "cvxSidePanel.h"
#include "cvxStatusBar.h"

#include <QDate>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTableWidget>

namespace {

using Command = cvxDetailAction::Command;

// The film the page shows: the one selected row's, else the current row's; 0 when there is none.
qint64 currentFilmID(const QTableView* list)
{
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    const QModelIndex row = selected.size() == 1 ? selected.first() : list->currentIndex();
    if (!row.isValid())
        return 0;
    // The id sits in column 0 whichever cell is current. A cell without one converts to 0, which
    // currentFilm refuses.
    return list->model()->index(row.row(), 0).data(Qt::UserRole).toLongLong();
}

// The film of the current row read anew, or nothing when it can't be read.
cvxDBRecord* currentFilm(const QTableView* list, bool withPoster)
{
    const qint64 id = currentFilmID(list);
    if (id <= 0 || !Commun::currentDB)
        return nullptr;
    // The record belongs to the database object: callers don't delete it, and must not count on it
    // after another read.
    cvxDBRecord& record = Commun::currentDB->ReadID(id, withPoster);
    return Commun::currentDB->errorCode() == 0 ? &record : nullptr;
}

} // namespace

void Window1::restituerFilm()
{
    cvxDBRecord* record = currentFilm(LBListe, false);
    if (!record)
        return;
    record->SetValue(QStringLiteral("DateRetour"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    record->SetValue(QStringLiteral("PretEnCours"), QStringLiteral("NON"));
    Commun::currentDB->UpdateRecord(*record);
    // UpdateRecord's outcome is read from the database object's error code. The selection is
    // refreshed even after a failed write.
    if (Commun::currentDB->errorCode() != 0)
        MErreurs::AfficherErreurSQL(Commun::currentDB->errorCode(), Commun::currentDB->errorMessage());
    mListeMenu->MettreAJourSelection();
}

void Window1::ouvrirLienDuFilm(const char* typeField, const char* pathField)
{
    const cvxDBRecord* record = currentFilm(LBListe, false);
    if (!record)
        return;
    // An invalid URL ends the command silently: nothing is opened and nothing is told.
    const QUrl url = cvxDetailAction::LienOuvrable(record->GetValue(QLatin1String(typeField)).toString(),
                                                   record->GetValue(QLatin1String(pathField)).toString());
    if (url.isValid())
        cvxBrowser::openLink(url);
}

void Window1::filmsDe(const QString& column, const QString& nom)
{
    auto search = std::make_shared<cvxDBSearch>();
    (void)search->AddCriteria(QStringLiteral("Texte"), column, QStringLiteral("Contient"), nom, QString());
    search->SetIncludeOut(
        MPref2::AsBoolean(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/afficher_sorties"))));
    const int row = int(LBLibrarie->indiceDerniereRecherche);
    // The search is stored before its row is selected, so the row already holds it by then.
    // LBLibrarie_Change doesn't fill the list, hence the explicit update below.
    LBLibrarie->SetSearch(row, search);
    if (row >= 0 && row < LBLibrarie->rowCount())
        LBLibrarie->selectRow(row);
    LBListeMiseAJour(*search);
    MaJCompteurs();
}

void Window1::HTMLViewerDetail_Commande(const cvxDetailAction& action)
{
    // Cases that break give the focus back to the detail page at the end; None and the two
    // searches by name return and leave it alone.
    switch (action.command) {
    case Command::None:
        return;
    case Command::Imprimer:
        HTMLViewerDetail->Print();
        break;
    case Command::Affiche:
        if (const cvxDBRecord* record = currentFilm(LBListe, true))
            WAffiche::Afficher(record->Affiche, record->TitreVF, this);
        break;
    case Command::Preter:
        if (const qint64 id = currentFilmID(LBListe); id > 0 && Commun::currentDB) {
            WPreterFilm dialog(*Commun::currentDB, id, this);
            // When the borrowers weren't read, the dialog is never shown; this break leaves the
            // switch, so the page still gets the focus.
            if (!dialog.EmprunteursLus())
                break;
            dialog.exec();
            mListeMenu->MettreAJourSelection();
        }
        break;
    case Command::Restituer:
        restituerFilm();
        break;
    case Command::VoirBA:
        ouvrirLienDuFilm("BAType", "BAChemin");
        break;
    case Command::VoirMedia:
        ouvrirLienDuFilm("MediaType", "MediaChemin");
        break;
    case Command::MarquerNonVu:
    case Command::MarquerVu:
        mListeMenu->MettreAJourFilms(mListeMenu->MarquerSelection(
            action.command == Command::MarquerVu ? QStringLiteral("OUI") : QStringLiteral("NON")));
        break;
    case Command::VoirActeur:
        filmsDe(QStringLiteral("Acteurs"), action.nom);
        return;
    case Command::VoirRealisateur:
        filmsDe(QStringLiteral("Realisateurs"), action.nom);
        return;
    }
    HTMLViewerDetail->setFocus();
}

void Window1::AfficherDetail()
{
    AfficherSelection();
    LBListe->setFocus();
}

void Window1::AfficherSelection()
{
    const QModelIndexList selected = LBListe->selectionModel()->selectedRows();
    // Exactly one selected row shows a film. With none the page gets message 0, with three it gets
    // message 1, and currentFilm's fallback to the current row never comes into play here.
    if (selected.size() == 1) {
        cvxDBRecord* record = currentFilm(LBListe, true);
        if (record) {
            bMedia = !record->MediaChemin.isEmpty();
            bBandeAnnonce = !record->BAChemin.isEmpty();
            // Reading the loans reuses the database object: the page works on its own copy.
            const cvxDBRecord film = *record;
            AfficherDetailHTML(film);
        } else if (Commun::currentDB && Commun::currentDB->HeldAsBefore()) {
            // The file another program holds, already told in this command: the pane keeps what it showed.
        } else {
            // A film that is simply not found ends here too, with an empty page and no error
            // message.
            bMedia = false;
            bBandeAnnonce = false;
            HTMLViewerDetail->ShowEmpty();
            // A film that could not be read is told, not left as an empty page.
            if (Commun::currentDB && Commun::currentDB->errorCode() != 0 &&
                Commun::currentDB->errorCode() != cvxDatabase::kCodeFilmNotFound)
                MErreurs::AfficherErreurSQL(Commun::currentDB->errorCode(), Commun::currentDB->errorMessage());
        }
    } else {
        HTMLViewerDetail->ShowMessage(selected.size() > 1 ? 1 : 0);
        StatusBar->setLeftMessage({});
        bMedia = false;
        bBandeAnnonce = false;
    }
    // With true only the counters are rewritten: the list is neither scrolled nor given the focus.
    SwitcherModeListe(true);
    mListeMenu->MemoriseSelection();
}

void Window1::NouvelEnregistrementCourant()
{
    // A new object replaces the pointer, so whoever still shares the former record keeps it
    // unchanged.
    currentDBRecord = std::make_shared<cvxDBRecord>();
}

void Window1::OublierAffiche()
{
    image = QImage();
}

void Window1::AfficherDetailHTML(const cvxDBRecord& record)
{
    const cvxDBBorrowerList loans =
        Commun::currentDB ? Commun::currentDB->ReadAllBorrowID(record.ID) : cvxDBBorrowerList();
    const QImage poster = HTMLViewerDetail->ShowFilm(record, loans);
    // A film without a poster leaves the previous image in place; OublierAffiche is what empties
    // it.
    if (!poster.isNull())
        image = poster;
}
