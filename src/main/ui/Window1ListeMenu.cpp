#include "Window1.h"

#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "CommunUI.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Profils.h"
#include "MPrefsListe.h"
#include "WEditionMultiple.h"
#include "WImprimer.h"
#include "WWaitUpdate.h"
#include "cvxAppServices.h"
#include "cvxAppearance.h"
#include "cvxBuiltInSearches.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxFilmTransfer.h"
#include "cvxListContextMenu.h"
#include "cvxProfileDatabase.h"
#include "cvxSegmentedControl.h"
#include "cvxSelectionOperations.h"
#include "cvxStatusBar.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"

#include <QCoreApplication>
#include <QDate>
#include <QLineEdit>
#include <QSet>
#include <QTableWidget>

#include <memory>

namespace {

// The refresh of the selected rows shows its wait window beyond this many rows.
constexpr qint64 kSeuilAttente = 500;

QString openProfile()
{
    return MPref2::AsText(MPref2::PreferencesGetGlobalValue(QStringLiteral("profil_defaut")));
}

void showFailure(const cvxError& failure)
{
    MErreurs::Afficher(failure);
}

void showOnce(const cvxSelectionOperations::Result& result)
{
    if (result.failed > 0)
        showFailure(result.firstFailure);
}

// The films of the open database towards another profile, its database open; none, once the
// refusal is told, when it won't open.
std::unique_ptr<cvxFilmTransfer> openTransfer(const QString& profil, bool sameDatabase)
{
    auto transfer = std::make_unique<cvxFilmTransfer>(*Commun::currentDB, cvxProfileDatabase::FromPreferences(profil),
                                                      sameDatabase, MPref2::PreferencesGetTemporaryFolder());
    if (transfer->OpenTarget())
        return transfer;
    showFailure(transfer->Refusal());
    return nullptr;
}

} // namespace

bool Window1::LBListe_MouseDown(int, int)
{
    // The actions work on selectedID: make it the rows this menu counts.
    MemoriseSelection();
    const QList<qint64> ids = Commun::currentDB ? Commun::currentDB->selectedID : QList<qint64>();

    cvxListContextMenu::State state;
    state.selected = ids.size();
    state.dark = cvxAppearance::isDarkMode();
    state.settings = MPrefsListe::PrefsListeGetSettingList();
    state.defaultSetting = MPrefsListe::PrefsListeGetDefautSettingName();
    if (Commun::currentDB)
        cvxListContextMenu::ReadFilms(*Commun::currentDB, ids,
                                      MPref2::PreferencesGetTable(QStringLiteral("emprunteurs")), state);
    state.profiles = MPref2::PreferencesGetProfilList();
    state.openProfile = openProfile();
    for (const QString& profile : state.profiles)
        if (MPref2::PreferencesCompareDBProfil(profile, state.openProfile))
            state.sameDatabaseProfiles << profile;

    LBListe->ShowMenu(state);
    Commun::LeftButtonUp();
    return true;
}

void Window1::LBListe_MenuAction(const cvxListContextMenu::Choice& choice)
{
    using Action = cvxListContextMenu::Action;
    switch (choice.action) {
    case Action::Police:
        LBListe->ChoisirPolice(choice.value);
        break;
    case Action::Taille: {
        bool ok = false;
        const double size = choice.value.toDouble(&ok);
        if (ok && size > 0)
            LBListe->ChoisirTaille(size);
        break;
    }
    case Action::Deplacer:
        DeplacerSelection(choice.value);
        break;
    case Action::Copier:
        CopierSelection(choice.value);
        break;
    case Action::Reglage:
        ChoisirReglage(choice.value);
        break;
    case Action::Imprimer:
        EcrireLargeurs();
        WImprimer::instance()->ImprimerSelection(this);
        break;
    case Action::Emprunt:
        PreterSelection(choice.value);
        MettreAJourSelection();
        break;
    case Action::Vu:
        MarquerSelection(choice.value);
        MettreAJourSelection();
        break;
    case Action::Noter:
        NoterSelection(choice.value);
        MettreAJourSelection();
        break;
    case Action::RechercheInternet:
        RechercheInternet();
        break;
    case Action::Jaquette:
        OuvrirJaquette();
        break;
    case Action::Exporter:
        OuvrirExportation(true);
        break;
    case Action::EditionMultiple:
        EditionMultiple_Action();
        break;
    case Action::ModifierColonnes:
        Services().OpenPreferences(this, cvxAppServices::PreferencesPage::ListSettings);
        break;
    case Action::Sortir:
        SortirFilm();
        break;
    case Action::None:
        break;
    }
}

void Window1::EcrireReglages()
{
    cvxError error;
    if (!MPrefsListe::PrefsListeWrite(&error))
        Commun::AlertBox(error.message, this);
}

void Window1::EcrireLargeurs()
{
    // The print window reads the list's column widths from the setting.
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kLargeursColonnes, LBListe->LargeursColonnes());
    EcrireReglages();
}

void Window1::ChoisirReglage(const QString& nom)
{
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kPolice, LBListe->PoliceNom());
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kTaille, LBListe->PoliceTaille());
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kLargeursColonnes, LBListe->LargeursColonnes());
    EcrireReglages();
    MPrefsListe::PrefsListeSetDefautSettingName(nom);
    EcrireReglages();

    const bool horizontal = MPref2::AsText(MPrefsListe::PrefsListeGetSettingValue(MPrefsListe::Cle::kOrientation))
                                .compare(MPrefsListe::kHorizontal, Qt::CaseInsensitive) == 0;
    SCOrientation->setSelectedIndex(horizontal ? 0 : 1);
    InitialiseLBListe();

    // The side panel's search, or every film when it has none selected.
    std::shared_ptr<cvxDBSearch> search = LibrarieSearch(LBLibrarie->currentRow());
    if (!search) {
        const bool out = MPref2::AsBoolean(
            MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/afficher_sorties")));
        search = std::make_shared<cvxDBSearch>(cvxBuiltInSearches::TousMesFilms(out));
    }
    // The refill empties the quick search; it stays in force.
    const QString filtre = EFRechercheListe->text();
    LBListeMiseAJour(*search);
    if (!filtre.isEmpty())
        EFRechercheListe->setText(filtre);
    StatusBar->setCenterMessage(Commun::LibelleDynamique(lsCommuns::kCompteursBarreEtat(),
                                                         QString::number(LBListe->model()->rowCount()),
                                                         QString::number(Commun::gNbDVDBase)));
}

void Window1::EditionMultiple_Action()
{
    MemoriseSelection();
    if (!Commun::currentDB || Commun::currentDB->selectedID.size() < 2)
        return;
    WEditionMultiple::Afficher(this);
    // Cancelled, stopped or run to the end: the rows show what the database holds now.
    MettreAJourSelection();
}

void Window1::MemoriseSelection()
{
    if (!Commun::currentDB)
        return;
    Commun::currentDB->selectedID = LBListe->SelectedIDs();
}

void Window1::MarquerSelection(const QString& vu)
{
    if (Commun::currentDB)
        showOnce(cvxSelectionOperations::MarquerSelection(*Commun::currentDB, Commun::currentDB->selectedID, vu));
}

void Window1::NoterSelection(const QString& note)
{
    if (Commun::currentDB)
        showOnce(cvxSelectionOperations::NoterSelection(*Commun::currentDB, Commun::currentDB->selectedID, note));
}

void Window1::PreterSelection(const QString& emprunteur)
{
    if (Commun::currentDB)
        showOnce(cvxSelectionOperations::PreterSelection(*Commun::currentDB, Commun::currentDB->selectedID, emprunteur,
                                                         QDate::currentDate()));
}

void Window1::MettreAJourSelection()
{
    const QList<int> rows = LBListe->SelectedRows();
    WWaitUpdate* wait = WWaitUpdate::instance();
    wait->Init(rows.size(), {}, kSeuilAttente);
    qint64 count = 0;
    for (const int row : rows) {
        ++count;
        if (Commun::currentDB) {
            const cvxDBRecord& rec = Commun::currentDB->ReadID(LBListe->RowID(row), false);
            if (Commun::currentDB->errorCode() == 0)
                LBListe->MettreAJourFilm(rec, row);
        }
        wait->Display(count, 50);
        QCoreApplication::processEvents();
    }
    LBListe->Retrier();
    LBListe->setFocus();
    wait->Release();
    MaJCompteurs();
}

void Window1::CopierSelection(const QString& profil)
{
    if (!Commun::currentDB)
        return;
    const bool same = MPref2::PreferencesCompareDBProfil(openProfile(), profil);
    const std::unique_ptr<cvxFilmTransfer> transfer = openTransfer(profil, same);
    if (!transfer)
        return;
    const QList<qint64> ids = Commun::currentDB->selectedID;
    WWaitUpdate* wait = WWaitUpdate::instance();
    wait->Init(ids.size() - 1, lsPrincipal::kCopieEnCours(), 0);
    const cvxFilmTransfer::Result result =
        transfer->Copy(ids, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), showFailure,
                       [wait](qint64 handled) { wait->Display(handled - 1, 10); });
    wait->Release();
    Commun::gNbDVDBase += result.addedToOpenDatabase;
    SwitcherModeListe(true);
    if (same) {
        if (const std::shared_ptr<cvxDBSearch> search = LibrarieSearch(LBLibrarie->currentRow()))
            LBListeMiseAJour(*search);
    }
    MaJCompteurs();
    const QString report = Commun::LibelleDynamique(lsCommuns::kFilmsCopies(), QString::number(result.done), profil);
    StatusBar->setLeftMessage(report);
    Commun::AlertBox(report, this);
}

void Window1::DeplacerSelection(const QString& profil)
{
    if (!Commun::currentDB)
        return;
    const std::unique_ptr<cvxFilmTransfer> transfer = openTransfer(profil, false);
    if (!transfer)
        return;
    const QList<qint64> ids = Commun::currentDB->selectedID;
    WWaitUpdate* wait = WWaitUpdate::instance();
    wait->Init(ids.size() - 1, lsPrincipal::kDeplacementEnCours(), 0);
    const cvxFilmTransfer::Result result =
        transfer->Move(ids, showFailure, [wait](qint64 handled) { wait->Display(handled, 10); });
    wait->Release();
    Commun::gNbDVDBase -= result.deletedFromOpenDatabase;

    // Only the rows of the films that left the open database go.
    const QSet<qint64> moved(result.moved.cbegin(), result.moved.cend());
    wait = WWaitUpdate::instance();
    wait->Init(LBListe->model()->rowCount(), {}, 0);
    LBListe->RetirerFilms(moved, [wait](qint64 done) {
        wait->Display(done, 10);
        QCoreApplication::processEvents();
    });
    wait->Release();
    MemoriseSelection();
    SwitcherModeListe(true);
    const QString report = Commun::LibelleDynamique(lsCommuns::kFilmsDeplaces(), QString::number(result.done), profil);
    StatusBar->setLeftMessage(report);
    Commun::AlertBox(report, this);
    MaJCompteurs();
}
