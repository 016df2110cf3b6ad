#include "Window1.h"

#include "CommunGlobals.h"
#include "MErreurs.h"
#include "WAffiche.h"
#include "MPref2.h"
#include "WPreterFilm.h"
#include "cvxAppearance.h"
#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxDetailAction.h"
#include "cvxDetailPage.h"
#include "cvxDetailWebPage.h"
#include "cvxStatusBar.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QItemSelectionModel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QTableWidget>
#include <QWebEngineView>

namespace {

using Command = cvxDetailAction::Command;

// The page file; empty while the program has no temporary folder.
QString pageFile()
{
    const QString folder = MPref2::PreferencesGetTemporaryFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QLatin1String(cvxDetailPage::kPageFile));
}

QUrl pageLocation()
{
    const QString file = pageFile();
    return file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file);
}

// The film the page shows: the one selected row's, else the current row's; 0 when there is none.
qint64 currentFilmID(const QTableView* list)
{
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    const QModelIndex row = selected.size() == 1 ? selected.first() : list->currentIndex();
    if (!row.isValid())
        return 0;
    return list->model()->index(row.row(), 0).data(Qt::UserRole).toLongLong();
}

// The film of the current row read anew, or nothing when it can't be read.
cvxDBRecord* currentFilm(const QTableView* list, bool withPoster)
{
    const qint64 id = currentFilmID(list);
    if (id <= 0 || !Commun::currentDB)
        return nullptr;
    cvxDBRecord& record = Commun::currentDB->ReadID(id, withPoster);
    return Commun::currentDB->errorCode() == 0 ? &record : nullptr;
}

void imprimer(QWebEngineView* view)
{
    auto* printer = new QPrinter(QPrinter::HighResolution);
    QPrintDialog dialog(printer, view->window());
    if (dialog.exec() != QDialog::Accepted) {
        delete printer;
        return;
    }
    // The printer must live until the view has finished with it.
    QObject::connect(view, &QWebEngineView::printFinished, view, [printer](bool) { delete printer; },
                     Qt::SingleShotConnection);
    view->print(printer);
}

void restituer(Window1* window)
{
    cvxDBRecord* record = currentFilm(window->LBListe, false);
    if (!record)
        return;
    record->SetValue(QStringLiteral("DateRetour"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    record->SetValue(QStringLiteral("PretEnCours"), QStringLiteral("NON"));
    Commun::currentDB->UpdateRecord(*record);
    if (Commun::currentDB->errorCode() != 0)
        MErreurs::AfficherErreurSQL(Commun::currentDB->errorCode(), Commun::currentDB->errorMessage());
    window->MettreAJourSelection();
}

void ouvrirLien(Window1* window, const char* typeField, const char* pathField)
{
    const cvxDBRecord* record = currentFilm(window->LBListe, false);
    if (!record)
        return;
    const QUrl url = cvxDetailAction::LienOuvrable(record->GetValue(QLatin1String(typeField)).toString(),
                                                   record->GetValue(QLatin1String(pathField)).toString());
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void filmsDe(Window1* window, const QString& column, const QString& nom)
{
    auto search = std::make_shared<cvxDBSearch>();
    (void)search->AddCriteria(QStringLiteral("Texte"), column, QStringLiteral("Contient"), nom, QString());
    search->SetIncludeOut(
        MPref2::AsBoolean(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/afficher_sorties"))));
    const int row = int(window->indiceDerniereRecherche);
    window->SetLibrarieSearch(row, search);
    if (row >= 0 && row < window->LBLibrarie->rowCount())
        window->LBLibrarie->selectRow(row);
    window->LBListeMiseAJour(*search);
    window->MaJCompteurs();
}

void executer(Window1* window, const cvxDetailAction& action)
{
    switch (action.command) {
    case Command::None: return;
    case Command::Imprimer: imprimer(window->HTMLViewerDetail); break;
    case Command::Affiche:
        if (const cvxDBRecord* record = currentFilm(window->LBListe, true))
            WAffiche::Afficher(record->Affiche, record->TitreVF, window);
        break;
    case Command::Preter:
        if (const qint64 id = currentFilmID(window->LBListe); id > 0 && Commun::currentDB) {
            WPreterFilm dialog(*Commun::currentDB, id, window);
            dialog.exec();
            window->MettreAJourSelection();
        }
        break;
    case Command::Restituer: restituer(window); break;
    case Command::VoirBA: ouvrirLien(window, "BAType", "BAChemin"); break;
    case Command::VoirMedia: ouvrirLien(window, "MediaType", "MediaChemin"); break;
    case Command::MarquerNonVu:
    case Command::MarquerVu:
        window->MarquerSelection(action.command == Command::MarquerVu ? QStringLiteral("OUI") : QStringLiteral("NON"));
        window->MettreAJourSelection();
        break;
    case Command::VoirActeur: filmsDe(window, QStringLiteral("Acteurs"), action.nom); return;
    case Command::VoirRealisateur: filmsDe(window, QStringLiteral("Realisateurs"), action.nom); return;
    }
    window->HTMLViewerDetail->setFocus();
}

} // namespace

void Window1::AfficherDetail()
{
    AfficherSelection();
    LBListe->setFocus();
}

void Window1::AfficherSelection()
{
    const QModelIndexList selected = LBListe->selectionModel()->selectedRows();
    if (selected.size() == 1) {
        cvxDBRecord* record = currentFilm(LBListe, true);
        if (record) {
            bMedia = !record->MediaChemin.isEmpty();
            bBandeAnnonce = !record->BAChemin.isEmpty();
            // Reading the loans reuses the database object: the page works on its own copy.
            const cvxDBRecord film = *record;
            AfficherDetailHTML(film);
        } else {
            bMedia = false;
            bBandeAnnonce = false;
            HTMLViewerDetail->setHtml(cvxDetailPage::EmptyPage(), pageLocation());
            // A film that could not be read is told, not left as an empty page.
            if (Commun::currentDB && Commun::currentDB->errorCode() != 0 &&
                Commun::currentDB->errorCode() != cvxDatabase::kCodeFilmNotFound)
                MErreurs::AfficherErreurSQL(Commun::currentDB->errorCode(), Commun::currentDB->errorMessage());
        }
    } else {
        AfficherHTML(selected.size() > 1 ? 1 : 0);
        StatusBar->setLeftMessage({});
        bMedia = false;
        bBandeAnnonce = false;
    }
    SwitcherModeListe(true);
    MemoriseSelection();
}

void Window1::AfficherHTML(qint64 message)
{
    HTMLViewerDetail->setHtml(cvxDetailPage::MessagePage(message, cvxAppearance::isDarkMode()), pageLocation());
}

void Window1::AfficherDetailHTML(const cvxDBRecord& record)
{
    const cvxDBBorrowerList loans = Commun::currentDB ? Commun::currentDB->ReadAllBorrowID(record.ID)
                                                      : cvxDBBorrowerList();
    QImage poster;
    const QString html = cvxDetailPage::FilmPage(record, loans, cvxDetailPageSettings::fromProfile(),
                                                 cvxAppearance::isDarkMode(), &poster);
    if (!poster.isNull())
        image = poster;
    const QString file = pageFile();
    if (!file.isEmpty() && cvxDetailPage::WritePage(file, html)) {
        HTMLViewerDetail->load(QUrl::fromLocalFile(file));
        return;
    }
    // Never the previous film's page: without its file the page is shown from memory.
    HTMLViewerDetail->setHtml(html, pageLocation());
}

bool Window1::HTMLViewerDetail_CancelLoad(const QUrl& url)
{
    const cvxDetailAction action = cvxDetailAction::FromUrl(url);
    if (action.command == Command::None)
        return false;
    // The command may open modal windows: it runs once the view has dropped the address.
    QMetaObject::invokeMethod(this, [this, action] { executer(this, action); }, Qt::QueuedConnection);
    return true;
}

void Window1::HTMLViewerDetail_Open()
{
    auto* page = new cvxDetailWebPage(HTMLViewerDetail);
    page->setBackgroundColor(HTMLViewerDetail->page()->backgroundColor());
    page->setCancelLoadHandler([this](const QUrl& url) { return HTMLViewerDetail_CancelLoad(url); });
    HTMLViewerDetail->setPage(page);
    AfficherHTML(0);
}
