#include "Window1.h"

#include "CommunGlobals.h"
#include "MPref2.h"
#include "cvxBuiltInSearches.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"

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
        {lsPrincipal::kDerniersAjouts(),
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

void Window1::LBLibrarie_Change() {}

bool Window1::LBLibrarie_CellClick(int, int)
{
    return false;
}

bool Window1::LBLibrarie_ConstructContextualMenu(int, int)
{
    return false;
}

void Window1::PBSelectionProfil_Action() {}

bool Window1::CSelectionRecherche_MouseDown(int, int)
{
    return false;
}

bool Window1::CEffacerRecherche_MouseDown(int, int)
{
    return false;
}

void Window1::EFRechercheListe_TextChange() {}

void Window1::PBRemoveSmartSearch_Action() {}

void Window1::PBAddSmartSearch_Action() {}
