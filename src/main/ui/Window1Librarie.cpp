/*
 * Ties the side panel of searches, the profile button and the quick search field to the film list.
 * A panel row yields a search, which fills the list; the quick search narrows the selected row's
 * search by the typed text in the column named by ZoneRechercheListe. Clearing the field queries
 * again only while it has the focus, so the handlers choose their order of focus and text changes
 * with care. The panel's currentLibrairieIndex remembers the last selected row for when the
 * selection is lost.
 */
#include "Window1.h"
#include "cvxAppServices.h"

#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "CommunUI.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "MPrefsListe.h"
#include "cvxBuiltInSearches.h"
#include "cvxCanvas.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxPictures.h"
#include "cvxQuickSearch.h"
#include "cvxSearchButton.h"
#include "cvxSidePanel.h"
#include "cvxStatusBar.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

namespace {

std::shared_ptr<cvxDBSearch> shared(const cvxDBSearch& search)
{
    return std::make_shared<cvxDBSearch>(search);
}

bool afficherSorties()
{
    // Read at each call, so a changed preference counts from the next search built.
    return MPref2::AsBoolean(
        MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/afficher_sorties")));
}

// Opens a pop-up menu with its top-left corner at the control's bottom-left corner.
QAction* popUnder(QMenu& menu, const QWidget* control)
{
    // Blocks until the menu closes and gives null when it is dismissed, which both callers test.
    // For a control 22 pixels high the menu opens at its local point (0, 22).
    return menu.exec(control->mapToGlobal(QPoint(0, control->height())));
}

} // namespace

// Side panel entries --------------------------------------------------------------------------

void Window1::LBLibrarie_Open()
{
    // Without a database the panel is still set up, with 0 as the last id.
    LBLibrarie->Initialise(Commun::currentDB ? Commun::currentDB->lastID : 0, afficherSorties());
    LBLibrarie->InitialiseListeRecherche(MPref2::PreferencesGetSearchFolder());
}

std::shared_ptr<cvxDBSearch> Window1::LibrarieSearch(int row) const
{
    // Can be null, as for a "Last search" entry that no search has filled yet; test it before use.
    return LBLibrarie->Search(row);
}

int Window1::LibrarieSelectedRow() const
{
    return LBLibrarie->SelectedRow();
}

cvxSideSearches Window1::SideSearches() const
{
    return LBLibrarie->SideSearches();
}

void Window1::SelectionnerLibrarie(int row)
{
    // A row outside the panel is ignored: with 6 rows, 0 to 5 are accepted, and -1 or 6 changes
    // nothing.
    if (row >= 0 && row < LBLibrarie->rowCount())
        LBLibrarie->selectRow(row);
}

void Window1::RemplacerRechercheLibrarie(int row, std::shared_ptr<cvxDBSearch> search)
{
    if (row >= 0 && row < LBLibrarie->rowCount())
        LBLibrarie->SetSearch(row, std::move(search));
}

void Window1::AfficherProfil(const QString& profil)
{
    // Changes the button's text only; opening a profile goes through PBSelectionProfil_Action.
    PBSelectionProfil->setText(profil);
}

// Side panel keys and clicks -------------------------------------------------------------------

void Window1::LBLibrarie_CellClick(int)
{
    // The focus leaves the field before its text is cleared: EFRechercheListe_TextChange would
    // otherwise take the clearing for typing and run the quick filter.
    LBListe->setFocus();
    EFRechercheListe->setText({});
}

void Window1::LBLibrarie_Change()
{
    int row = LibrarieSelectedRow();
    if (row < 0) {
        // The row selected last may be gone; then the caller selects one itself.
        const qint64 last = LBLibrarie->currentLibrairieIndex;
        // With 8 rows, a remembered row 5 is selected again, while a remembered 8 is past the end
        // and falls through to the state without a selection.
        if (last >= 0 && last < LBLibrarie->rowCount()) {
            LBLibrarie->selectRow(int(last));
            return;
        }
        PBRemoveSmartSearch->setEnabled(false);
        EFRechercheListe->setText({});
        return;
    }
    // Only rows after indiceRecherche can be removed: if it is 6, row 7 enables the button and row
    // 6 does not.
    PBRemoveSmartSearch->setEnabled(row > LBLibrarie->indiceRecherche);
    EFRechercheListe->setText({});
    LBLibrarie->currentLibrairieIndex = row;
}

// Side panel context menu and saved searches ----------------------------------------------------

bool Window1::LBLibrarie_ConstructContextualMenu(int x, int y)
{
    switch (LBLibrarie->ShowMenu(x, y)) {
    case cvxSidePanel::MenuChoice::Nouvelle:
        LBLibrarie->AjouterRecherche();
        break;
    case cvxSidePanel::MenuChoice::Modifier:
        LBLibrarie->ModifierRecherche();
        break;
    case cvxSidePanel::MenuChoice::Supprimer:
        SupprimerSmartSearch();
        break;
    case cvxSidePanel::MenuChoice::None:
        break;
    }
    return true;
}

void Window1::RechercheEditee(const std::shared_ptr<cvxDBSearch>& search, qint64 answer, bool nouvelle)
{
    LBLibrarie->RechercheEditee(search, answer, nouvelle);
}

void Window1::RechercheAppliquee(const std::shared_ptr<cvxDBSearch>& search)
{
    // The search is dereferenced without a test, so callers must pass one that isn't null.
    LBListeMiseAJour(*search);
    MaJCompteurs();
}

void Window1::SupprimerSmartSearch()
{
    // When nothing was removed, the list, its films and the focus stay as they are.
    if (!LBLibrarie->SupprimerRecherche(MPref2::PreferencesGetSearchFolder()))
        return;
    // The removed search may be the one the list was showing, so the list goes back to the search
    // of row 1.
    if (const auto search = LibrarieSearch(1))
        LBListeMiseAJour(*search);
    LBListe->setFocus();
}

// Profile switch --------------------------------------------------------------------------------

void Window1::PBSelectionProfil_Action()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PBSelectionProfilMenu"));
    // Disabled, this entry serves as a heading and can't be chosen.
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
    // The action belongs to the menu, so its text is copied out while the menu still exists.
    const QString profil = chosen->text();
    PBSelectionProfil->setText(profil);

    // The font and column widths are saved before the switch, while the list still has those of
    // the profile being left. A failed write is told but doesn't stop the switch.
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kPolice, LBListe->font().family());
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kTaille, LBListe->PoliceTaille());
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kLargeursColonnes, LBListe->LargeursColonnes());
    cvxError error;
    if (!MPrefsListe::PrefsListeWrite(&error))
        MErreurs::Afficher(error);

    // The default profile is written by the application once this one has opened: written
    // before, a profile that fails would open at the next start.
    Services().OpenProfile(profil);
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
    // Row 1 may hold no search either; an equivalent for the whole collection is then built on the
    // spot.
    if (!search)
        search = shared(cvxBuiltInSearches::TousMesFilms(afficherSorties()));
    // A read that fails keeps the list the user was narrowing, and the text typed.
    (void)LBListeRemplir(search.get(), EFRechercheListe->text(), ZoneRechercheListe);
    // Written whether or not the read succeeded, since its result is ignored above.
    EcrireCompteurs();
}

void Window1::EFRechercheListe_TextChange()
{
    // Only a change made while the field has the focus queries the database; text cleared by the
    // panel's handlers from elsewhere just updates the button and the colours.
    if (focusWidget() == EFRechercheListe) {
        RemplirAvecFiltreRapide();
        // Filling the list may move the focus or the selection; the caret goes back to the end so
        // that the next key adds to the text instead of replacing it.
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
    // Comes after the refill, because it compares the field with the filter the list really holds.
    MarquerFiltreRapide();
}

void Window1::MarquerFiltreRapide()
{
    const QString texte = EFRechercheListe->text();
    // "alien" typed for TitreVF counts as applied only if the list holds both that text and that
    // column. With an empty text the column makes no difference.
    const bool applique =
        texte == LBListe->FiltreTexte() && (texte.isEmpty() || ZoneRechercheListe == LBListe->FiltreColonne());
    // Black as ever when it is; a warning red, text and hint, and words that say why, when not.
    const QColor couleur = applique ? QColor(0, 0, 0) : QColor(0xC6, 0x28, 0x28);
    QPalette palette = EFRechercheListe->palette();
    palette.setColor(QPalette::Text, couleur);
    palette.setColor(QPalette::PlaceholderText, applique ? QColor(0, 0, 0, 0x80) : couleur);
    EFRechercheListe->setPalette(palette);
    const QString pourquoi = applique ? QString() : lsPrincipal::kRechercheNonAppliquee();
    EFRechercheListe->setToolTip(pourquoi);
    EFRechercheListe->setAccessibleDescription(pourquoi);
}

bool Window1::CSelectionRecherche_MouseDown(int, int)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("CSelectionRechercheMenu"));
    const QIcon icon(cvxPictures::Librairie_Recherche());
    for (const cvxQuickSearch::Field& field : cvxQuickSearch::MenuFields()) {
        QAction* action = menu.addAction(icon, field.label);
        // The label is for the user; the key travels in the action's data and becomes
        // ZoneRechercheListe.
        action->setData(field.key);
        action->setCheckable(true);
        action->setChecked(field.key == ZoneRechercheListe);
    }
    const QAction* chosen = popUnder(menu, CSelectionRecherche);
    if (!chosen)
        return true;
    ZoneRechercheListe = chosen->data().toString();
    EFRechercheListe->setPlaceholderText(cvxQuickSearch::CueText(ZoneRechercheListe));
    // With no text there is nothing to filter, so a new column alone costs no query.
    if (!EFRechercheListe->text().isEmpty())
        RemplirAvecFiltreRapide();
    return true;
}

bool Window1::CEffacerRecherche_MouseDown(int, int)
{
    // The focus comes first here, the reverse of LBLibrarie_CellClick: the clearing then counts as
    // typing and the list is refilled without the filter.
    EFRechercheListe->setFocus();
    EFRechercheListe->setText({});
    return true;
}

void Window1::PBRemoveSmartSearch_Action()
{
    // Same path as the context menu's Supprimer; LBLibrarie_Change decides when this button is
    // enabled.
    SupprimerSmartSearch();
}

void Window1::PBAddSmartSearch_Action()
{
    LBLibrarie->AjouterRecherche();
}
