#include "Window1.h"
#include "cvxFilmListMenu.h"

#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "CommunUI.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "WEdition.h"
#include "WWaitUpdate.h"
#include "cvxDBRecord.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxFilmListRow.h"
#include "cvxFilmListTable.h"
#include "cvxFilmsModel.h"
#include "cvxLancement.h"
#include "cvxProfileDatabase.h"
#include "cvxStatusBar.h"
#include "lsCommuns.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>

namespace {

// The number of films of the database as the counters show it; "?" when it could not be counted.
QString filmCount(qint64 count)
{
    return count < 0 ? QStringLiteral("?") : QString::number(count);
}

// A list's read that failed: a lack of memory in the words every run uses for it, any other
// failure as the database tells it.
void afficherErreurDeLecture(const cvxDatabase& db)
{
    if (db.OutOfMemory())
        Commun::AlertBox(lsCommuns::kPlusDeMemoire());
    else
        MErreurs::AfficherErreurSQL(db.errorCode(), db.errorMessage());
}

} // namespace

cvxFilmsModel* Window1::FilmsModel() const
{
    return LBListe->Model();
}

void Window1::InitialiseLBListe()
{
    const auto setting = [](const QString& key) {
        return MPrefsListe::PrefsListeGetSettingValue(key);
    };
    LBListe->InitialiseColonnes(
        setting(MPrefsListe::Cle::kColonnes).toStringList(), setting(MPrefsListe::Cle::kNoteGraphique).toBool(),
        setting(MPrefsListe::Cle::kPolice).toString(), setting(MPrefsListe::Cle::kTaille).toDouble(),
        setting(MPrefsListe::Cle::kLargeursColonnes).toString());
    SwitcherOrientation(setting(MPrefsListe::Cle::kOrientation).toString());
}

bool Window1::LBListeMiseAJour(const cvxDBSearch& search)
{
    {
        // Emptying the field is no typing: the quick search must not run.
        const QSignalBlocker blocker(EFRechercheListe);
        EFRechercheListe->clear();
    }
    CEffacerRecherche->hide();
    const bool lu = LBListeRemplir(&search, {}, {});

    EcrireCompteurs();
    LBLibrarie->currentLibrairieIndex = LBLibrarie->SelectedRow();
    return lu;
}

void Window1::RemplirListe(const cvxDBSearch* search, bool noRows, bool forceWait)
{
    const bool lancement = mLancement && mLancement->LancementEnCours();
    // At start-up the splash follows the films as they are read; the window is hidden meanwhile.
    const bool splash = lancement && !noRows;
    setCursor(Qt::WaitCursor);
    cvxDatabase* db = Commun::currentDB;
    if (db && db->SelectID(search)) {
        // Read once: the rows keep the forms they were made with while the list fills.
        const cvxListSettings reglages = cvxListSettings::FromProfile();
        FilmsModel()->SetListSettings(reglages);
        const QList<qint64> ids = db->IDList();
        if (splash)
            mLancement->SplashOuvertureBase(ids.size());
        Commun::gNbDVDBase = db->CountFilms().value_or(-1); // unknown, not 0, when it cannot be counted
        WWaitUpdate* attente = (!lancement && !noRows) || forceWait ? WWaitUpdate::instance() : nullptr;
        if (attente)
            attente->Init(ids.size(), {}, 500);
        // Without a search the films taken out follow the profile's choice; a search has its own.
        const bool sansSortis = !search && !MPref2::AsBoolean(MPref2::PreferencesGetProfilValue(
                                               QStringLiteral("preferences_generales/afficher_sorties")));
        qint64 compte = 0;
        const auto compter = [&] {
            if (noRows && !forceWait)
                return;
            ++compte;
            if (attente)
                attente->Display(compte, 50);
        };
        // The user's clicks wait for the list: only painting and timers run between two films.
        const auto ceder = [] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        if (noRows) {
            for (qsizetype i = 0; i < ids.size(); ++i) {
                compter();
                ceder();
            }
        } else {
            // The list's own columns only, as a search reads them: whole records made start-up with
            // tens of thousands of films several times slower.
            cvxFilmListTable lues(LBListe->ChampsModeListe.size());
            cvxDatabase::RowsRead lus;
            if (splash)
                lus = [this](qint64 films) {
                    mLancement->SplashProgression(films);
                };
            db->SelectAndFillTable(lues, LBListe->ChampsModeListe, search, reglages, {}, {}, lus);
            const bool lu = db->errorCode() == 0;
            // A file another program holds, already told in this command: the rows stay as they were.
            const bool garder = !lu && db->HeldAsBefore();
            if (!garder)
                LBListe->RetenirRecherche(search, sansSortis);
            if (splash) {
                if (lu)
                    LBListe->AjouterTable(std::move(lues), sansSortis, true, {}, {});
            } else if (!garder) {
                LBListe->AjouterTable(lu ? std::move(lues) : cvxFilmListTable(lues.columnCount()), sansSortis, false,
                                      compter, ceder);
            }
            if (!lu && !garder)
                afficherErreurDeLecture(*db);
        }
        StatusBar->setLeftMessage({});
        Commun::gPreferencesIncorrectes = false;
        if (attente)
            attente->Release();
    } else if (db && db->HeldAsBefore()) {
        // A file another program holds, already told in this command: the list stays as it was.
        unsetCursor();
        return;
    } else {
        if (db)
            MErreurs::AfficherErreurSQL(db->errorCode(), db->errorMessage());
        Commun::gPreferencesIncorrectes = true;
    }
    unsetCursor();

    LBListe->scrollToTop();
    if (!noRows && !LBListe->TrierParDefaut())
        Commun::AlertBox(lsCommuns::kPlusDeMemoire());
    // The window first shows its list sorted, in list mode; the start-up goes on from its caller.
    if (splash && Commun::gModeAffichage.compare(QLatin1String(Commun::kModeListe), Qt::CaseInsensitive) == 0)
        SwitcherModeListe(false);
}

void Window1::EcrireCompteurs()
{
    // Films left selected (a run's films not done) stay counted.
    const qsizetype selected = LBListe->selectionModel()->selectedRows().size();
    const QString rows = QString::number(LBListe->model()->rowCount());
    StatusBar->setCenterMessage(
        selected > 0 ? Commun::LibelleDynamique(lsCommuns::kCompteursBarreEtatListe(), rows,
                                                filmCount(Commun::gNbDVDBase), QString::number(selected))
                     : Commun::LibelleDynamique(lsCommuns::kCompteursBarreEtat(), rows, filmCount(Commun::gNbDVDBase)));
}

bool Window1::LBListeRemplir(const cvxDBSearch* search, const QString& filterText, const QString& filterColumn)
{
    // Without an open database the list stays empty.
    if (Commun::gPreferencesIncorrectes)
        return true;
    if (LBListe->Remplir(Commun::currentDB, search, cvxListSettings::FromProfile(), filterText, filterColumn))
        return true;
    afficherErreurDeLecture(*Commun::currentDB);
    return false;
}

void Window1::MaJCompteurs()
{
    compter(false);
}

void Window1::MaJCompteursFilmsChanges()
{
    compter(true);
}

void Window1::compter(bool filmsChanged)
{
    // A profile that failed to open is not counted, even once its database would open. A file that
    // another program holds, or a server that stopped answering, already told in this command,
    // leaves the counts as they were; once films changed, as unknown: what they said is stale.
    cvxDatabase counting;
    const bool connected = !Commun::gPreferencesIncorrectes &&
                           cvxProfileDatabase::FromPreferences().Connect(counting) != cvxDatabase::DBOpenError;
    if (connected || !counting.HeldAsBefore() || filmsChanged)
        LBLibrarie->MaJCompteurs(connected ? &counting : nullptr, filmsChanged);

    // The total comes from the profile's own connection; a count that failed is unknown, not 0.
    if (Commun::currentDB) {
        const std::optional<qint64> films = Commun::currentDB->CountFilms();
        if (films) {
            Commun::gNbDVDBase = *films;
        } else if (!Commun::currentDB->HeldAsBefore()) {
            Commun::gNbDVDBase = -1;
            if (!Commun::gPreferencesIncorrectes)
                MErreurs::AfficherErreurSQL(Commun::currentDB->errorCode(), Commun::currentDB->errorMessage());
        }
    } else {
        Commun::gNbDVDBase = -1;
    }
    EcrireCompteurs();
}

void Window1::LBListe_Change()
{
    AfficherDetail();
}

void Window1::LBListe_Reset()
{
    // A quick search refills the list at each key: the field being typed in keeps the focus.
    AfficherSelection();
}

void Window1::LBListe_DoubleClick()
{
    const QString id = filmSelectionne();
    if (id.isEmpty())
        return;
    WEdition::EditerFilm(QStringLiteral("Modifier"), id, this);
    // Saved or not, the row is read again.
    mListeMenu->MettreAJourSelection();
}
