// The lookup window's side of the built-in sources' readers: the settings and controls they read,
// the review rows they uncheck and the poster menu button they show.
#include "WRechercheInternet.h"

#include "CommunTextes.h"
#include "CommunUI.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxLookupRequests.h"
#include "cvxLookupScriptRunner.h"
#include "cvxScriptErrors.h"
#include "cvxSourceReadersHook.h"
#include "cvxTextField.h"
#include "cvxVersion.h"
#include "lsCommuns.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>

// Gathers the window's side of the readers into one set of callbacks, has the built-in readers
// installed from it, then lets BrancherScript add the script readers to the same set. Requetes
// must exist before this runs, as it is dereferenced here.
void WRechercheInternet::BrancherLecteurs()
{
    cvxSourceReaders::Window fenetre;
    // The callbacks read the controls when they are called, not now, so a box ticked or a key word
    // typed later still counts for the next search.
    fenetre.reglages = [this] {
        const auto texte = [](const char* cle) {
            return MPref2::AsText(MPref2::PreferencesGetGlobalValue(QLatin1String(cle)));
        };
        cvxSourceReaders::DetailSettings reglages;
        reglages.roles = CBRoles->isChecked();
        reglages.langueInterface = Commun::kLangueInterface();
        reglages.urlImagesTMDb = texte(MPref2::kUrlImagesTMDb);
        reglages.urlVideo = texte(MPref2::kUrlVideo);
        reglages.urlMovieCovers = texte(MPref2::kUrlMovieCovers);
        return reglages;
    };
    fenetre.motsCles = [this] {
        return EFUrl->text();
    };
    // Column 1 is the title that AfficherCandidats writes beside the key. No selection gives
    // nullopt, which a reader can tell from an empty title.
    fenetre.candidatChoisi = [this]() -> std::optional<QString> {
        const QList<QTreeWidgetItem*> choisis = LBTitres->selectedItems();
        if (choisis.isEmpty())
            return std::nullopt;
        return choisis.first()->text(1);
    };
    // Unchecking the item raises itemChanged, and LBDetail_ItemChanged then carries the new state
    // into session.revue, unless mSynchro is set. An unknown field or a row not yet created is
    // skipped.
    fenetre.decocher = [this](const QString& champ) {
        const qsizetype ligne = session.IndexChamp(champ);
        if (ligne >= 0 && ligne < LBDetail->topLevelItemCount())
            LBDetail->topLevelItem(int(ligne))->setCheckState(kColAction, Qt::Unchecked);
    };
    fenetre.montrerAffiches = [this](qsizetype affiches) {
        PMListeAffiches->setText(Commun::LibelleDynamique(lsCommuns::kAffiches(), QString::number(affiches)));
        PMListeAffiches->setVisible(true);
    };
    cvxLookupReaders lecteurs;
    cvxSourceReaders::Installer(*Requetes, lecteurs, fenetre);
    // The script readers must be added before setReaders hands the set over.
    BrancherScript(lecteurs);
    Requetes->setReaders(lecteurs);
}

void WRechercheInternet::BrancherScript(cvxLookupReaders& lecteurs)
{
    mScript = std::make_unique<cvxLookupScriptRunner>(session, *Requetes);
    cvxLookupScriptRunner& script = *mScript;
    script.choix = [this] {
        cvxLookupScriptRunner::Choix choix;
        // Index 1 stands for CBInclure1 and 2 for CBInclure2; another index gives false. With
        // inclureRoleIndex at 2, roles are included when CBInclure2 is checked.
        const auto caseCochee = [this](qint64 indice) {
            return (indice == 1 && CBInclure1->isChecked()) || (indice == 2 && CBInclure2->isChecked());
        };
        choix.inclureRoles = caseCochee(session.inclureRoleIndex);
        choix.inclureNotes = caseCochee(session.inclureNoteIndex);
        // The choice is passed on as the button's label, so a checked button without text is
        // passed over; with no match the result is empty.
        const auto radio = [](const QRadioButton* a, const QRadioButton* b) {
            for (const QRadioButton* bouton : {a, b})
                if (!bouton->text().isEmpty() && bouton->isChecked())
                    return bouton->text();
            return QString();
        };
        // Pages 3 and 4 have their own pair of buttons. Reading the current page alone keeps a
        // button checked on the other page from being taken as the choice.
        if (PPOptions->currentIndex() == 3)
            choix.radio = radio(RBRadio1, RBRadio2);
        else if (PPOptions->currentIndex() == 4)
            choix.radio = radio(RBRadio11, RBRadio12);
        return choix;
    };
    script.motsCles = [this] {
        return EFUrl->text();
    };
    script.versionCompatible = [this](const QString& versionMini) {
        if (cvxScriptErrors::VersionCinovaxelCompatible(versionMini, QString::fromLatin1(cvxVersion::kShortVersion)))
            return true;
        MErreurs::AfficherErreur(cvxScriptErrors::RefusVersion(PMSite->text(), versionMini));
        return false;
    };
    script.phraseErreur = [](qint64 code) {
        return cvxScriptErrors::ErrorCodeToString(code);
    };
    script.alerte = [this](const QString& message) {
        Commun::AlertBox(message, this);
    };
    lecteurs.scriptListe = script.lecteurListe();
    lecteurs.scriptDetail = script.lecteurDetail();
    Requetes->setScripts(script.hooks());
}
