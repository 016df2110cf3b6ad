// The lookup window's side of the built-in sources' readers: the settings and controls they read,
// the review rows they uncheck and the poster menu button they show.
#include "WRechercheInternet.h"

#include "CommunTextes.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxLookupRequests.h"
#include "cvxSourceReadersHook.h"
#include "cvxTextField.h"
#include "lsCommuns.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

void WRechercheInternet::BrancherLecteurs()
{
    cvxSourceReaders::Window fenetre;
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
    fenetre.motsCles = [this] { return EFUrl->text(); };
    fenetre.candidatChoisi = [this]() -> std::optional<QString> {
        const QList<QTreeWidgetItem*> choisis = LBTitres->selectedItems();
        if (choisis.isEmpty())
            return std::nullopt;
        return choisis.first()->text(1);
    };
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
    Requetes->setReaders(lecteurs);
}
