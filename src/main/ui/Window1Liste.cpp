#include "Window1.h"

#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "cvxBuiltInSearches.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxFilmListRow.h"
#include "cvxStatusBar.h"
#include "cvxTexts.h"
#include "lsCommuns.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>

namespace {

constexpr int kTagRole = Qt::UserRole;

std::shared_ptr<cvxDBSearch> shared(const cvxDBSearch& search)
{
    return std::make_shared<cvxDBSearch>(search);
}

} // namespace

void Window1::LBLibrarie_Open()
{
    const bool out =
        MPref2::AsBoolean(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/afficher_sorties")));
    const qint64 lastID = Commun::currentDB ? Commun::currentDB->lastID : 0;
    const struct
    {
        QString label;
        std::shared_ptr<cvxDBSearch> search;
    } rows[] = {
        {lsCommuns::kLibrairieCinovaxeque(), nullptr},
        {lsCommuns::kTousMesFilms(), shared(cvxBuiltInSearches::TousMesFilms(out))},
        {lsCommuns::kFilmsNonVus(), shared(cvxBuiltInSearches::FilmsNonVus(out))},
        {lsCommuns::kPretsEnCours(), shared(cvxBuiltInSearches::PretsEnCours(out))},
        {cvxTexts::lookup("lsPrincipal.kDerniersAjouts", "Latest additions"),
         shared(cvxBuiltInSearches::DerniersAjouts(lastID, false))},
        {lsCommuns::kDerniereRecherche(), nullptr},
        {lsCommuns::kLibrairieRecherches(), nullptr},
    };
    for (const auto& row : rows) {
        const int index = LBLibrarie->rowCount();
        LBLibrarie->insertRow(index);
        LBLibrarie->setItem(index, 0, new QTableWidgetItem(row.label));
        LBLibrarie->setItem(index, 1, new QTableWidgetItem);
        SetLibrarieSearch(index, row.search);
    }
    indiceDerniereRecherche = LBLibrarie->rowCount() - 2;
    indiceRecherche = LBLibrarie->rowCount() - 1;
}

std::shared_ptr<cvxDBSearch> Window1::LibrarieSearch(int row) const
{
    const QTableWidgetItem* cell = LBLibrarie->item(row, 1);
    return cell ? cell->data(kTagRole).value<std::shared_ptr<cvxDBSearch>>() : nullptr;
}

void Window1::SetLibrarieSearch(int row, std::shared_ptr<cvxDBSearch> search)
{
    if (QTableWidgetItem* cell = LBLibrarie->item(row, 1))
        cell->setData(kTagRole, search ? QVariant::fromValue(search) : QVariant());
}

void Window1::InitialiseLBListe()
{
    auto* model = qobject_cast<QStandardItemModel*>(LBListe->model());
    ChampsModeListe = MPrefsListe::PrefsListeGetSettingValue(MPrefsListe::Cle::kColonnes).toStringList();
    model->clear();
    model->setColumnCount(int(ChampsModeListe.size()));
    model->setHorizontalHeaderLabels(ChampsModeListe);
}

void Window1::LBListeMiseAJour(const cvxDBSearch& search)
{
    auto* model = qobject_cast<QStandardItemModel*>(LBListe->model());
    model->removeRows(0, model->rowCount());
    if (!Commun::currentDB)
        return;
    QList<cvxFilmListRow> rows;
    Commun::currentDB->SelectAndFillList(rows, ChampsModeListe, &search);
    for (const cvxFilmListRow& row : rows) {
        QList<QStandardItem*> cells;
        for (const QString& text : row.cells)
            cells.append(new QStandardItem(text));
        if (!cells.isEmpty())
            cells.first()->setData(row.id, kTagRole);
        model->appendRow(cells);
    }
}

void Window1::MaJCompteurs()
{
    const qint64 inList = LBListe->model()->rowCount();
    Commun::gNbDVDBase = Commun::currentDB && !Commun::gPreferencesIncorrectes ? Commun::currentDB->CountAll() : 0;
    StatusBar->setLeftMessage(Commun::LibelleDynamique(lsCommuns::kCompteursBarreEtat(), QString::number(inList),
                                                       QString::number(Commun::gNbDVDBase)));
}

void Window1::SwitcherModeListe(bool edition)
{
    Commun::gModeAffichage = QLatin1String(edition ? Commun::kModeEdition : Commun::kModeListe);
}

void Window1::AfficherDetail()
{
    // The detail page comes with the detail view; until then there is nothing to rebuild.
}
