#include "Window1.h"
#include "cvxAppServices.h"

#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "CommunUI.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "MPrefsListe.h"
#include "WSmartFolder.h"
#include "cvxBuiltInSearches.h"
#include "cvxCanvas.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxPictures.h"
#include "cvxQuickSearch.h"
#include "cvxSavedSearches.h"
#include "cvxStatusBar.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

namespace {

const QString kTagNouvelle = QStringLiteral("Nouvelle Recherche");
const QString kTagModifier = QStringLiteral("Modifier Recherche");
const QString kTagSupprimer = QStringLiteral("Supprimer Recherche");

std::shared_ptr<cvxDBSearch> shared(const cvxDBSearch& search)
{
    return std::make_shared<cvxDBSearch>(search);
}

bool afficherSorties()
{
    return MPref2::AsBoolean(
        MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/afficher_sorties")));
}

// Opens a pop-up menu with its top-left corner at the control's bottom-left corner.
QAction* popUnder(QMenu& menu, const QWidget* control)
{
    return menu.exec(control->mapToGlobal(QPoint(0, control->height())));
}

} // namespace

// Side panel entries --------------------------------------------------------------------------

void Window1::LBLibrarie_Open()
{
    const bool out = afficherSorties();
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
        {lsPrincipal::kDerniersAjouts(), shared(cvxBuiltInSearches::DerniersAjouts(lastID, false))},
        {lsCommuns::kDerniereRecherche(), nullptr},
        {lsCommuns::kLibrairieRecherches(), nullptr},
    };
    for (const auto& row : rows)
        LBLibrarie->AddRow(row.label, row.search);
    indiceDerniereRecherche = LBLibrarie->rowCount() - 2;
    indiceRecherche = LBLibrarie->rowCount() - 1;
    InitialiseListeRecherche();
}

void Window1::InitialiseListeRecherche()
{
    const cvxSavedSearches::Reading reading = cvxSavedSearches::Read(MPref2::PreferencesGetSearchFolder());
    for (const cvxError& failure : reading.failures)
        MErreurs::Afficher(failure, this);
    if (reading.folderMissing) {
        Commun::AlertBox(lsCommuns::kFichierIntrouvable(), this);
        return;
    }
    for (const cvxSavedSearches::Entry& entry : reading.entries)
        LBLibrarie->AddRow(entry.label, shared(entry.search));
}

std::shared_ptr<cvxDBSearch> Window1::LibrarieSearch(int row) const
{
    return LBLibrarie->Search(row);
}

void Window1::SetLibrarieSearch(int row, std::shared_ptr<cvxDBSearch> search)
{
    LBLibrarie->SetSearch(row, std::move(search));
}

int Window1::LibrarieSelectedRow() const
{
    return LBLibrarie->SelectedRow();
}

// Side panel keys and clicks -------------------------------------------------------------------

void Window1::LBLibrarie_CellClick(int)
{
    LBListe->setFocus();
    EFRechercheListe->setText({});
}

void Window1::LBLibrarie_Change()
{
    int row = LibrarieSelectedRow();
    if (row < 0) {
        // The row selected last may be gone; then the caller selects one itself.
        if (currentLibrairieIndex >= 0 && currentLibrairieIndex < LBLibrarie->rowCount()) {
            LBLibrarie->selectRow(int(currentLibrairieIndex));
            return;
        }
        PBRemoveSmartSearch->setEnabled(false);
        EFRechercheListe->setText({});
        return;
    }
    PBRemoveSmartSearch->setEnabled(row > indiceRecherche);
    EFRechercheListe->setText({});
    currentLibrairieIndex = row;
}

// Side panel context menu ----------------------------------------------------------------------

bool Window1::LBLibrarie_ConstructContextualMenu(int x, int y)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("LBLibrarieMenu"));
    const bool saved = LibrarieSelectedRow() > indiceRecherche;
    const struct
    {
        QString label;
        const QString& tag;
        bool enabled;
    } entries[] = {
        {lsPrincipal::kNouvelleRecherche(), kTagNouvelle, true},
        {lsPrincipal::kModifierCetteRecherche(), kTagModifier, saved},
        {lsPrincipal::kSupprimerCetteRecherche(), kTagSupprimer, saved},
    };
    for (const auto& entry : entries) {
        QAction* action = menu.addAction(entry.label);
        action->setData(entry.tag);
        action->setEnabled(entry.enabled);
    }
    if (const QAction* chosen = menu.exec(LBLibrarie->viewport()->mapToGlobal(QPoint(x, y))))
        LBLibrarie_ContextualMenuAction(chosen);
    return true;
}

bool Window1::LBLibrarie_ContextualMenuAction(const QAction* item)
{
    const QString tag = item ? item->data().toString() : QString();
    if (tag == kTagNouvelle) {
        AjouterSmartSearch();
    } else if (tag == kTagSupprimer) {
        SupprimerSmartSearch();
    } else if (tag == kTagModifier) {
        ModifierSmartSearch();
    }
    return false;
}

// Adding and removing saved searches -----------------------------------------------------------

void Window1::AjouterSmartSearch()
{
    auto search = std::make_shared<cvxDBSearch>();
    const qint64 answer = WSmartFolder::instance()->Recherche(this, *search, NomsRecherchesPanneau());
    RechercheEditee(search, answer, true);
}

void Window1::ModifierSmartSearch()
{
    const int row = LibrarieSelectedRow();
    const auto search = row > indiceRecherche ? LibrarieSearch(row) : nullptr;
    if (!search)
        return;
    const qint64 answer = WSmartFolder::instance()->Recherche(this, *search, NomsRecherchesPanneau(),
                                                              row - int(indiceDerniereRecherche));
    RechercheEditee(search, answer, false);
}

QStringList Window1::NomsRecherchesPanneau() const
{
    QStringList names;
    for (int row = int(indiceDerniereRecherche); row >= 0 && row < LBLibrarie->rowCount(); ++row)
        names << (LBLibrarie->item(row, 0) ? LBLibrarie->item(row, 0)->text() : QString());
    return names;
}

void Window1::RechercheEditee(const std::shared_ptr<cvxDBSearch>& search, qint64 answer, bool nouvelle)
{
    if (!search || (answer != 1 && answer != 2))
        return;
    const int derniere = int(indiceDerniereRecherche);
    SetLibrarieSearch(derniere, search);
    if (answer == 1) {
        LBLibrarie->selectRow(derniere);
    } else if (nouvelle) {
        LBLibrarie->selectRow(LBLibrarie->AddRow(search->name, search));
    } else {
        const int row = LibrarieSelectedRow();
        if (row > indiceRecherche) {
            SetLibrarieSearch(row, search);
            LBLibrarie->item(row, 0)->setText(search->name);
        }
    }
    LBListeMiseAJour(*search);
    MaJCompteurs();
}

void Window1::SupprimerSmartSearch()
{
    const int row = LibrarieSelectedRow();
    if (row < 0)
        return;
    const QString label = LBLibrarie->item(row, 0)->text();
    const QStringList profiles = cvxSavedSearches::PublishingProfiles(label);
    if (!profiles.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        Commun::LibelleDynamique(lsPrincipal::kConfirmerSuppressionDefinitive(),
                                                 QLatin1Char('\'') + label + QLatin1Char('\'')),
                        QMessageBox::NoButton, this);
        box.setObjectName(QStringLiteral("ConfirmerSuppressionRecherche"));
        box.setInformativeText(
            QStringLiteral("Cette recherche est utilisée dans la publication des profils suivants : ") +
            QStringLiteral("\r\r") + profiles.join(QStringLiteral(", ")));
        QPushButton* keep = box.addButton(lsCommuns::kNePasSupprimer(), QMessageBox::RejectRole);
        QPushButton* remove = box.addButton(lsCommuns::kSupprimer(), QMessageBox::DestructiveRole);
        box.setDefaultButton(keep);
        box.setEscapeButton(keep);
        box.exec();
        if (box.clickedButton() != remove)
            return;
    }
    if (row <= indiceRecherche)
        return;
    // A label that is no plain file name names no file of the folder: only its row goes.
    (void)cvxSavedSearches::Remove(MPref2::PreferencesGetSearchFolder(), label);
    LBLibrarie->removeRow(row);
    LBLibrarie->selectRow(1);
    if (const auto search = LibrarieSearch(1))
        LBListeMiseAJour(*search);
    LBListe->setFocus();
}

// Profile switch --------------------------------------------------------------------------------

void Window1::PBSelectionProfil_Action()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PBSelectionProfilMenu"));
    menu.addAction(MPref2::kSelectionnezUnProfil())->setEnabled(false);
    const QString current = MPref2::AsText(MPref2::PreferencesGetGlobalValue(QStringLiteral("profil_defaut")));
    for (const QString& profil : MPref2::PreferencesGetProfilList()) {
        QAction* action = menu.addAction(profil);
        action->setCheckable(true);
        action->setChecked(profil == current);
    }
    const QAction* chosen = popUnder(menu, PBSelectionProfil);
    if (!chosen)
        return;
    const QString profil = chosen->text();
    PBSelectionProfil->setText(profil);

    QStringList widths;
    for (int column = 0; column < LBListe->model()->columnCount(); ++column)
        widths << QString::number(LBListe->columnWidth(column));
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kPolice, LBListe->font().family());
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kTaille, taillePoliceListe(LBListe->font()));
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kLargeursColonnes, widths.join(QLatin1Char(',')));
    cvxError error;
    if (!MPrefsListe::PrefsListeWrite(&error))
        MErreurs::Afficher(error);

    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), profil);
    if (!MPref2::PreferencesWrite(&error))
        MErreurs::Afficher(error);

    Services().ApplyPreferences(false);
}

// Quick search -------------------------------------------------------------------------------------

void Window1::RemplirAvecFiltreRapide()
{
    const int row = LibrarieSelectedRow();
    // Without a selected entry (the database failed to open) there is nothing to narrow.
    if (row < 0)
        return;
    std::shared_ptr<cvxDBSearch> search = LibrarieSearch(row);
    // "Last search" before any search went there: the filter narrows every film of the collection.
    if (!search)
        search = LibrarieSearch(1);
    if (!search)
        search = shared(cvxBuiltInSearches::TousMesFilms(afficherSorties()));
    LBListeRemplir(search.get(), EFRechercheListe->text(), ZoneRechercheListe);
    EcrireCompteurs();
}

void Window1::EFRechercheListe_TextChange()
{
    if (focusWidget() == EFRechercheListe) {
        RemplirAvecFiltreRapide();
        EFRechercheListe->setFocus();
        EFRechercheListe->deselect();
        EFRechercheListe->end(false);
    }
    if (EFRechercheListe->text().isEmpty()) {
        CEffacerRecherche->hide();
    } else {
        CEffacerRecherche->setBackdrop(cvxPictures::search_button());
        CEffacerRecherche->show();
    }
}

bool Window1::CSelectionRecherche_MouseDown(int, int)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("CSelectionRechercheMenu"));
    const QIcon icon(cvxPictures::Librairie_Recherche());
    for (const cvxQuickSearch::Field& field : cvxQuickSearch::MenuFields()) {
        QAction* action = menu.addAction(icon, field.label);
        action->setData(field.key);
        action->setCheckable(true);
        action->setChecked(field.key == ZoneRechercheListe);
    }
    const QAction* chosen = popUnder(menu, CSelectionRecherche);
    if (!chosen)
        return true;
    ZoneRechercheListe = chosen->data().toString();
    EFRechercheListe->setPlaceholderText(cvxQuickSearch::CueText(ZoneRechercheListe));
    if (!EFRechercheListe->text().isEmpty())
        RemplirAvecFiltreRapide();
    return true;
}

bool Window1::CEffacerRecherche_MouseDown(int, int)
{
    EFRechercheListe->setFocus();
    EFRechercheListe->setText({});
    return true;
}

void Window1::PBRemoveSmartSearch_Action()
{
    SupprimerSmartSearch();
}

void Window1::PBAddSmartSearch_Action()
{
    AjouterSmartSearch();
}
