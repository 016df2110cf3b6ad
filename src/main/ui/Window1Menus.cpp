/*
 * Ties the menu bar and the toolbar to the window's commands. CreateMenuBar fetches the entries by
 * name into the window's members, then AddMenuHandlers attaches a handler to entries by the same
 * names. Menu handlers and toolbar buttons mostly meet in shared methods such as OuvrirImpression,
 * OuvrirEmprunts or OuvrirJaquette. Commands on films take their target from the list's selection
 * or from the database's selectedID, and those that may change films bring the rows or the
 * counters up to date afterwards.
 */
#include "Window1.h"
#include "cvxBrowser.h"
#include "cvxFilmListMenu.h"

#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "CommunUI.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "MenuBar1.h"
#include "WBackup.h"
#include "WEdition.h"
#include "WEditionMultiple.h"
#include "WEmprunts.h"
#include "WExporter.h"
#include "WImprimer.h"
#include "WJaquette.h"
#include "WMigrationSandbox.h"
#include "WRechercheInternet.h"
#include "WRenommerEmprunteur.h"
#include "WStatistiques.h"
#include "cvxAppServices.h"
#include "cvxButton.h"
#include "cvxDBRecord.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxDonationPage.h"
#include "cvxFilmsModel.h"
#include "cvxHelpPages.h"
#include "cvxStatusBar.h"
#include "lsCommuns.h"
#include <QLineEdit>
#include <QTableWidget>

#include <QAction>
#include <QItemSelectionModel>
#include <QTableView>

// The menu bar ---------------------------------------------------------------------------------------

void Window1::CreateMenuBar()
{
    // Every entry of the bar, by the name of the window's member that holds it.
    static const std::pair<const char*, QAction * Window1::*> kItems[] = {
        {"FileMenu", &Window1::FileMenu},
        {"EditMenu", &Window1::EditMenu},
        {"FilmsMenu", &Window1::FilmsMenu},
        {"AideMenu", &Window1::AideMenu},
        {"FilePreferences", &Window1::FilePreferences},
        {"FichierSauvegarder", &Window1::FichierSauvegarder},
        {"FichierMigrerLesBases", &Window1::FichierMigrerLesBases},
        {"UntitledMenu5", &Window1::UntitledMenu5},
        {"FichierImporter", &Window1::FichierImporter},
        {"FichierExporter", &Window1::FichierExporter},
        {"FichierPublier", &Window1::FichierPublier},
        {"UntitledMenu4", &Window1::UntitledMenu4},
        {"FichierImprimer", &Window1::FichierImprimer},
        {"UntitledMenu3", &Window1::UntitledMenu3},
        {"FileQuit", &Window1::FileQuit},
        {"EditCut", &Window1::EditCut},
        {"EditCopy", &Window1::EditCopy},
        {"EditPaste", &Window1::EditPaste},
        {"EditClear", &Window1::EditClear},
        {"UntitledSeparator", &Window1::UntitledSeparator},
        {"EditSelectAll", &Window1::EditSelectAll},
        {"FilmsAjouter", &Window1::FilmsAjouter},
        {"FilmsSortir", &Window1::FilmsSortir},
        {"FilmsInternet", &Window1::FilmsInternet},
        {"FilmsJaquette", &Window1::FilmsJaquette},
        {"UntitledMenu1", &Window1::UntitledMenu1},
        {"FilmsRechercher", &Window1::FilmsRechercher},
        {"UntitledSeparator2", &Window1::UntitledSeparator2},
        {"FilmsEmprunts", &Window1::FilmsEmprunts},
        {"FilmsRenommerEmprunteur", &Window1::FilmsRenommerEmprunteur},
        {"UntitledSeparator3", &Window1::UntitledSeparator3},
        {"FilmsMAJLiens", &Window1::FilmsMAJLiens},
        {"UntitledMenu0", &Window1::UntitledMenu0},
        {"FilmsStatistiques", &Window1::FilmsStatistiques},
        {"UntitledSeparator1", &Window1::UntitledSeparator1},
        {"FilmsVoirlefilm", &Window1::FilmsVoirlefilm},
        {"FilmsVoirlabandeannonce", &Window1::FilmsVoirlabandeannonce},
        {"UntitledSeparator0", &Window1::UntitledSeparator0},
        {"FilmsModeEdition", &Window1::FilmsModeEdition},
        {"ModeEditionFilm", &Window1::ModeEditionFilm},
        {"ModeEditionAffiche", &Window1::ModeEditionAffiche},
        {"ModeEditionInformationSupport", &Window1::ModeEditionInformationSupport},
        {"ModeEditionEntreeSortie", &Window1::ModeEditionEntreeSortie},
        {"AideAideenligne", &Window1::AideAideenligne},
        {"AideFAQ", &Window1::AideFAQ},
        {"AideVerifierMisesAJour", &Window1::AideVerifierMisesAJour},
        {"AideFaireUnDon", &Window1::AideFaireUnDon},
        {"UntitledItem", &Window1::UntitledItem},
        {"AppleAbout", &Window1::AppleAbout},
    };
    MenuBar1* bar = MenuBar1::instance();
    setMenuBar(bar);
    // Each pair joins a name to a pointer to member, so the entry "FilmsSortir" lands in
    // this->FilmsSortir. A new entry needs its member and its line in the table, or the member is
    // not set here.
    for (const auto& [name, member] : kItems)
        this->*member = bar->Item(QLatin1String(name));
    AddMenuHandlers();
    bar->SetEnableMenuItems(this, [this] { Event_EnableMenuItems(); });
}

bool Window1::_FichierImprimer_Action()
{
    StatusBar->setLeftMessage({});
    OuvrirImpression();
    return false;
}

bool Window1::_FilmsInternet_Action()
{
    StatusBar->setLeftMessage({});
    RechercheInternet();
    return false;
}

bool Window1::_FilmsRenommerEmprunteur_Action()
{
    if (Commun::currentDB)
        WRenommerEmprunteur::Afficher(*Commun::currentDB, StatusBar, this);
    return false;
}

bool Window1::_FichierExporter_Action()
{
    StatusBar->setLeftMessage({});
    OuvrirExportation(false);
    return false;
}

void Window1::cvxButtonExporter_Action()
{
    // RemplirListe raises this flag when the database cannot be queried and lowers it after a
    // fill, so the button does nothing while there is no usable list. The other toolbar actions
    // that test it follow the same rule.
    if (Commun::gPreferencesIncorrectes)
        return;
    StatusBar->setLeftMessage({});
    OuvrirExportation(false);
}

void Window1::OuvrirExportation(bool selection)
{
    if (selection)
        WExporter::instance()->ExporterSelection(this);
    else
        WExporter::instance()->Afficher(this);
}

bool Window1::_FilmsRechercher_Action()
{
    LBLibrarie->AjouterRecherche();
    return false;
}

bool Window1::_FilmsStatistiques_Action()
{
    StatusBar->setLeftMessage({});
    WStatistiques::instance()->ShowWithin(this);
    return false;
}

void Window1::cvxButtonStats_Action()
{
    if (!Commun::gPreferencesIncorrectes)
        WStatistiques::instance()->ShowWithin(this);
}

void Window1::cvxButtonImprimer_Action()
{
    if (!Commun::gPreferencesIncorrectes)
        OuvrirImpression();
}

void Window1::cvxButtonInternet_Action()
{
    RechercheInternet();
}

void Window1::OuvrirImpression()
{
    // The widths are written before the print window opens, so what the user has just resized is
    // already stored by then. OuvrirEmprunts keeps the same order before it prints the loans.
    mListeMenu->EcrireLargeurs();
    WImprimer::instance()->Afficher(this);
}

bool Window1::_FilmsJaquette_Action()
{
    StatusBar->setLeftMessage({});
    OuvrirJaquette();
    return false;
}

void Window1::cvxButtonJaquette_Action()
{
    OuvrirJaquette();
}

// Shared by the menu, the toolbar and the list's context menu, so the conditions are tested here
// and not in the callers. The database pointer must be tested first, as selectedID is read through
// it.
void Window1::OuvrirJaquette()
{
    // The cover window opens only on selected films.
    if (Commun::currentDB == nullptr || LBListe->selectionModel()->selectedRows().isEmpty() ||
        Commun::currentDB->selectedID.isEmpty())
        return;
    WJaquette::Afficher(this, Commun::currentDB);
}

bool Window1::_FilmsEmprunts_Action()
{
    OuvrirEmprunts();
    return true;
}

void Window1::cvxButtonEmprunts_Action()
{
    if (!Commun::gPreferencesIncorrectes)
        OuvrirEmprunts();
}

// Opens the loans window and, if asked there, prints the current loans once Afficher has returned.
// The flag is lowered beforehand so that a request left from an earlier call cannot start a print,
// and read only afterwards. Both connections must be in place before Afficher, or returns made
// during it would not reach the list.
void Window1::OuvrirEmprunts()
{
    Commun::gImprimerEmprunts = false;
    WEmprunts* loans = WEmprunts::instance();
    connect(loans, &WEmprunts::filmRendu, this, [this](const cvxDBRecord& film) {
        // The row is found by the ID kept under Qt::UserRole in column 0, not by position, as the
        // list may be sorted or filtered. A returned film that the list does not show changes no
        // row.
        cvxFilmsModel* model = FilmsModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->data(model->index(row, 0), Qt::UserRole).toLongLong() == film.ID)
                LBListe->MettreAJourFilm(film, row);
    });
    connect(loans, &WEmprunts::retourTermine, this,
            [this](const QString& message, bool relire, const QList<qint64>& films) {
                // The detail page of a film returned offers to lend it again; rows read again have told it,
                // and the counters, already.
                if (relire && !mListeMenu->MettreAJourFilms(films)) {
                    // Reached only when a new reading was asked for and MettreAJourFilms answered
                    // false; when relire is false that method is not even called.
                    AfficherSelection();
                    MaJCompteurs();
                }
                StatusBar->setLeftMessage(message);
            });
    loans->Afficher(this);
    if (!Commun::gImprimerEmprunts)
        return;
    mListeMenu->EcrireLargeurs();
    WImprimer::instance()->ImprimerPretsEnCours(this);
}

void Window1::RechercheInternet()
{
    if (Commun::currentDB == nullptr || LBListe->selectionModel()->selectedRows().isEmpty())
        return;
    // The films come from selectedID, while the test above looks at the list's own selection. The
    // selected rows are read again once the call returns, whatever was done in it.
    WRechercheInternet::OuvrirListe(this, Commun::currentDB, Commun::currentDB->selectedID);
    mListeMenu->MettreAJourSelection();
}

// Brings the list in line with a film just saved. An edited film has its row rewritten in place
// and the search stays as it was; an added one moves the side panel to row 4 and refills the list
// with that row's search. The row selected and the row given to LibrarieSearch must stay the same,
// or the panel would point to another search than the one shown.
void Window1::FilmEnregistre(const cvxDBRecord& film, bool ajout)
{
    cvxFilmsModel* model = FilmsModel();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->data(model->index(row, 0), Qt::UserRole).toLongLong() == film.ID) {
            LBListe->MettreAJourFilm(film, row);
            break;
        }
    if (ajout) {
        // A new film shows under the latest additions.
        LBLibrarie->selectRow(4);
        LBListe->setFocus();
        EFRechercheListe->clear();
        if (const std::shared_ptr<cvxDBSearch> search = LibrarieSearch(4))
            LBListeMiseAJour(*search);
    }
    // This comes after any refill because the counters include the number of rows in the list:
    // counted earlier, an added film would leave the former list's total on screen.
    MaJCompteurs();
    StatusBar->setLeftMessage(lsCommuns::kMiseAJourEffectuee());
}

void Window1::AddMenuHandlers()
{
    MenuBar1* bar = MenuBar1::instance();
    // The inner lambda copies this and the handler, so it stays valid after this method has
    // returned and its locals are gone. The names must be those the bar knows its entries by, as
    // in CreateMenuBar.
    const auto add = [this, bar](const char* item, bool (Window1::*handler)()) {
        bar->AddMenuHandler(this, QLatin1String(item), [this, handler] { return (this->*handler)(); });
    };
    add("AideAideenligne", &Window1::_AideAideenligne_Action);
    add("AideFaireUnDon", &Window1::_AideFaireUnDon_Action);
    add("AideFAQ", &Window1::_AideFAQ_Action);
    // AideVerifierMisesAJour and AppleAbout open windows that sit above this one in the build: the
    // application registers them (cvxAboutMenus).
    add("FichierExporter", &Window1::_FichierExporter_Action);
    add("FichierImporter", &Window1::_FichierImporter_Action);
    add("FichierImprimer", &Window1::_FichierImprimer_Action);
    add("FichierMigrerLesBases", &Window1::_FichierMigrerLesBases_Action);
    add("FichierPublier", &Window1::_FichierPublier_Action);
    add("FichierSauvegarder", &Window1::_FichierSauvegarder_Action);
    add("FilePreferences", &Window1::_FilePreferences_Action);
    add("FileQuit", &Window1::_FileQuit_Action);
    add("FilmsAjouter", &Window1::_FilmsAjouter_Action);
    add("FilmsEmprunts", &Window1::_FilmsEmprunts_Action);
    add("FilmsInternet", &Window1::_FilmsInternet_Action);
    add("FilmsJaquette", &Window1::_FilmsJaquette_Action);
    add("FilmsMAJLiens", &Window1::_FilmsMAJLiens_Action);
    add("FilmsRechercher", &Window1::_FilmsRechercher_Action);
    add("FilmsRenommerEmprunteur", &Window1::_FilmsRenommerEmprunteur_Action);
    add("FilmsSortir", &Window1::_FilmsSortir_Action);
    add("FilmsStatistiques", &Window1::_FilmsStatistiques_Action);
    add("FilmsVoirlabandeannonce", &Window1::_FilmsVoirlabandeannonce_Action);
    add("FilmsVoirlefilm", &Window1::_FilmsVoirlefilm_Action);
}

// Menu commands -------------------------------------------------------------------------------------

bool Window1::_FichierSauvegarder_Action()
{
    WBackup::Afficher(this);
    return true;
}

bool Window1::_FichierMigrerLesBases_Action()
{
    // A lambda rather than a value, because the profile has to be read twice: once before the
    // migration window and once after it. If the two paths are equal, the open database is kept
    // and the preferences are not applied again.
    const auto openFile = [] {
        return MPref2::AsText(MPref2::PreferencesGetProfilValue(QLatin1String(MPref2::kDatabaseFilename)));
    };
    const QString before = openFile();
    WMigrationSandbox::Afficher(this);
    // The open profile now lives in its new file: work on that one from here on.
    if (openFile() != before)
        Services().ApplyPreferences(false, {});
    return false;
}

bool Window1::_FilePreferences_Action()
{
    StatusBar->setLeftMessage({});
    Services().OpenPreferences(this, cvxAppServices::PreferencesPage::Whole);
    return true;
}

bool Window1::_FileQuit_Action()
{
    StatusBar->setLeftMessage({});
    return false;
}

bool Window1::_FilmsAjouter_Action()
{
    StatusBar->setLeftMessage({});
    // No film exists yet, so "-1" goes where an edit passes the ID of the selected film.
    WEdition::EditerFilm(QStringLiteral("Ajouter"), QStringLiteral("-1"), this);
    return false;
}

// Gives the ID of the selected film as text, or an empty string unless exactly one row is
// selected. With film 42 alone selected it returns "42"; with no row or with three rows it returns
// nothing, and callers take that as a reason to stop. The selection model is tested because a view
// has none until it is given a model.
QString Window1::filmSelectionne() const
{
    const QModelIndexList rows =
        LBListe->selectionModel() ? LBListe->selectionModel()->selectedRows() : QModelIndexList();
    if (rows.size() != 1)
        return {};
    return QString::number(FilmsModel()->RowID(rows.first().row()));
}

// Opens the file a film points to, with the kind and the path taken from the two columns named by
// the caller. The film is read from the database at each call, so the link is the stored one and
// not what the list last displayed.
void Window1::ouvrirLien(const char* typeColumn, const char* pathColumn)
{
    // The enabling rule offers the command for one film only; a shortcut or a stale menu may not.
    const QString id = filmSelectionne();
    if (id.isEmpty() || !Commun::currentDB)
        return;
    const cvxDBRecord& film = Commun::currentDB->ReadID(id.toLongLong(), false);
    // The error code belongs to the ReadID just above, so it is tested before the record is used
    // and before another query can replace it.
    if (Commun::currentDB->errorCode() != 0)
        return;
    Commun::OpenMediaFile(film.GetValue(QLatin1String(typeColumn)).toString(),
                          film.GetValue(QLatin1String(pathColumn)).toString());
}

bool Window1::_FilmsVoirlefilm_Action()
{
    ouvrirLien("MediaType", "MediaChemin");
    return false;
}

bool Window1::_FilmsVoirlabandeannonce_Action()
{
    ouvrirLien("BAType", "BAChemin");
    return false;
}

bool Window1::_AideAideenligne_Action()
{
    cvxBrowser::openUrl(cvxHelpPages::SiteWeb(Commun::kLangueInterface()));
    return false;
}

bool Window1::_AideFAQ_Action()
{
    cvxBrowser::openUrl(cvxHelpPages::Forum(Commun::kLangueInterface()));
    return false;
}

bool Window1::_AideFaireUnDon_Action()
{
    cvxBrowser::openUrl(cvxDonationPage::ForLanguage(Commun::kLangueInterface()));
    return false;
}

// Toolbar -------------------------------------------------------------------------------------------

void Window1::cvxButtonAjouter_Action()
{
    if (Commun::gPreferencesIncorrectes)
        return;
    WEdition::EditerFilm(QStringLiteral("Ajouter"), QStringLiteral("-1"), this);
}

void Window1::cvxButtonEditer_Action()
{
    // Two rows or more go to the multiple edit, which ends the action. Otherwise filmSelectionne
    // decides: one row gives its ID and opens the edit window, no row gives an empty string and
    // nothing opens.
    if (LBListe->selectionModel() && LBListe->selectionModel()->selectedRows().size() > 1) {
        mListeMenu->EditionMultiple();
        return;
    }
    const QString id = filmSelectionne();
    if (id.isEmpty())
        return;
    WEdition::EditerFilm(QStringLiteral("Modifier"), id, this);
    mListeMenu->MettreAJourSelection();
}
