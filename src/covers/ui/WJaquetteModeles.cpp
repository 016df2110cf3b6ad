/*
 * Keeps the cover templates of the window: lists them, saves the present options as one, reads one
 * back into the controls, and runs the menu that picks between them. PMThemes_Action is the hub;
 * it offers to save pending changes, then resets, saves, opens the preferences or loads a file.
 * ListeThemes and mFichiersThemes are parallel lists rebuilt by InitMenuThemes, and a menu row
 * holds an index into both. NouveauModele carries a typed name back from the naming dialogue,
 * while NomModele is the template in use. ModificationEnCours tells whether the window holds
 * unsaved changes, so it is cleared only after a successful write or load.
 */
#include "WJaquette.h"
#include "cvxAppServices.h"

#include "CommunTextes.h"
#include "CommunUI.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "cvxCanvas.h"
#include "cvxCoverTemplate.h"
#include "cvxSystemLog.h"
#include "lsCommuns.h"
#include "lsImpression.h"
#include "wAjouterReglage.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

namespace {

// The menu's fixed entries are known by these tags, whatever the interface language.
const QString kTagDefaut = QStringLiteral("Défaut");
// Commands carry a string as menu data and templates carry an int, so a template that happens to
// bear one of these names is still not taken for the command.
const QString kTagEnregistrer = QStringLiteral("Enregistrer ce modèle");
const QString kTagGerer = QStringLiteral("Gérer les modèles");

// Case is ignored but accents count: "Noir" equals "noir", while "Défaut" differs from "Defaut".
bool egal(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Selects the row by its data, not by its visible text. When no row holds the tag, findData gives
// -1 and the present choice stays, rather than the menu going blank.
void selectTag(QComboBox* menu, const QString& tag)
{
    const int row = menu->findData(tag);
    if (row >= 0)
        menu->setCurrentIndex(row);
}

} // namespace

// Rebuilds both lists together, so that one index gives a template's name and its file. Any index
// taken before this call may point to another template afterwards.
void WJaquette::InitMenuThemes()
{
    ListeThemes.clear();
    mFichiersThemes.clear();
    const cvxCoverTemplate::Liste liste = cvxCoverTemplate::ListeModeles(MPref2::PreferencesGetPreferencesFolder());
    for (const cvxCoverTemplate::Modele& m : liste.modeles) {
        ListeThemes << m.nom;
        mFichiersThemes << m.fichier;
    }
    // The alert comes after the loop, so the templates that were listed are already in place when
    // it shows.
    if (liste.introuvable)
        Commun::AlertBox(lsCommuns::kFichierIntrouvable(), this);
}

// Only asks; the caller does the saving. True means the save button was clicked. There is no third
// answer to cancel the action that led here.
bool WJaquette::EnregistrementModification()
{
    QMessageBox box(QMessageBox::Warning, windowTitle(), lsCommuns::kVousAvezEffectueDesModifications(),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("EnregistrementModification"));
    box.setInformativeText(lsCommuns::kSouhaitezVousEnregistrerCesModifications());
    QPushButton* enregistrer = box.addButton(lsCommuns::kEnregistrer(), QMessageBox::AcceptRole);
    QPushButton* nePas = box.addButton(lsCommuns::kNePasEnregistrer(), QMessageBox::RejectRole);
    box.setDefaultButton(enregistrer);
    // Escape counts as declining to save, so the caller goes on and the changes may be replaced.
    box.setEscapeButton(nePas);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
    return box.clickedButton() == enregistrer;
}

// Names the template held in NouveauModele, which must therefore be set before the call. True only
// when the replace button was clicked.
bool WJaquette::ConfirmerEcrasementTheme()
{
    QMessageBox box(QMessageBox::Warning, windowTitle(), lsImpression::kCeReglageExistedeja(), QMessageBox::NoButton,
                    this);
    box.setObjectName(QStringLiteral("ConfirmerEcrasementTheme"));
    box.setInformativeText(lsImpression::kSouhaitezVousRemplacerLeReglage() + QStringLiteral(" '") + NouveauModele +
                           QStringLiteral("' ?"));
    QPushButton* garder = box.addButton(lsCommuns::kNePasRemplacer(), QMessageBox::RejectRole);
    QPushButton* remplacer = box.addButton(lsCommuns::kRemplacer(), QMessageBox::DestructiveRole);
    // Return and Escape both keep the template that is there.
    box.setDefaultButton(garder);
    box.setEscapeButton(garder);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
    return box.clickedButton() == remplacer;
}

// An empty name or the default's name opens the naming dialogue, and an existing file is then
// replaced only after confirmation. Any other name is taken as the template in use and its file is
// rewritten without a question. The result keeps a user who gave up (Abandonne) apart from a write
// that failed (Echec), because PMThemes_Action treats them differently.
WJaquette::Enregistrement WJaquette::EnregistrerReglages(const QString& nom)
{
    const QString preferences = MPref2::PreferencesGetPreferencesFolder();
    QString nomModele = nom;
    QString fichier;
    if (nom.isEmpty() || egal(nom, lsCommuns::kDefaut())) {
        // Emptied first because the result of exec() is not looked at: a name still empty
        // afterwards is the only sign that the user gave up. A name left from an earlier save
        // would pass for an answer.
        NouveauModele.clear();
        wAjouterReglage dialogue(this);
        dialogue.exec();
        if (NouveauModele.isEmpty())
            return Enregistrement::Abandonne;
        fichier = cvxCoverTemplate::FichierExistant(preferences, NouveauModele);
        if (!fichier.isEmpty() && !ConfirmerEcrasementTheme()) {
            // The typed name must not become current: the next save would replace, unasked, the
            // template the user just chose to keep.
            NouveauModele.clear();
            return Enregistrement::Abandonne;
        }
        nomModele = NouveauModele;
    } else {
        // A file already found for this name is reused; a path is built from the name only when
        // there is none.
        fichier = cvxCoverTemplate::FichierExistant(preferences, nom);
    }
    if (fichier.isEmpty())
        fichier = cvxCoverTemplate::FichierModele(preferences, nomModele);

    cvxError erreur;
    // Without a preferences folder the path would fall in the working folder: that is no save.
    const bool ecrit = !preferences.isEmpty() && cvxCoverTemplate::EnregistrerReglages(
                                                     Options(), fichier, lsImpression::kIdemJaquette(), &erreur);
    if (ecrit) {
        // EnregistrementModification is asked only while this is set, so clearing it stops the
        // question until the next change.
        ModificationEnCours = false;
    } else {
        // The changes stay marked: they are still only in the window.
        const QString nomFichier = QFileInfo(fichier).fileName();
        cvxSystemLog::error(QStringLiteral("Erreur à l'écriture de ") + nomFichier + QLatin1Char('(') +
                            QString::number(erreur.code) + QLatin1Char(')'));
        MErreurs::AfficherErreur(0, lsCommuns::kErreurEcritureFichier(),
                                 Commun::LibelleDynamique(lsCommuns::kImpossibleDEnregistrer(), nomFichier));
    }
    // Runs after a failed write too, so the menu follows the folder in both cases. Callers must
    // not use an older index after this.
    InitMenuThemes();
    return ecrit ? Enregistrement::Enregistre : Enregistrement::Echec;
}

// Loads a template file into the window. The options reach the controls only if the file could be
// read and was accepted; the two early returns leave the controls and ModificationEnCours as they
// were.
void WJaquette::LireReglages(const QString& fichier)
{
    bLectureReglages = true;
    RafraichirFenetre = false;
    Canvas1->setVisible(false);
    ProgressWheel1->setVisible(true);
    // Undoes the four settings above. Each way out has to call it, otherwise the canvas would stay
    // hidden and the window would go on behaving as if a load were running.
    const auto termine = [this] {
        ProgressWheel1->setVisible(false);
        Canvas1->setVisible(true);
        RafraichirFenetre = true;
        bLectureReglages = false;
    };

    // The reader is given the font tags that the general font menu offers, in menu order.
    QStringList polices;
    for (int i = 0; i < PMGeneralFonte->count(); ++i)
        polices << PMGeneralFonte->itemData(i).toString();
    const cvxCoverTemplate::Lecture lecture =
        cvxCoverTemplate::LireReglages(fichier, Options(), polices, lsImpression::kIdemJaquette());
    if (lecture.etat == cvxCoverTemplate::Lecture::Etat::Illisible) {
        termine();
        Canvas1->update();
        return;
    }
    if (lecture.etat == cvxCoverTemplate::Lecture::Etat::Incorrect) {
        // The normal display comes back before the message, so the wheel is not left showing
        // behind it.
        termine();
        MErreurs::AfficherErreur(
            0, lsImpression::kFichierReglageIncorrect(),
            Commun::LibelleDynamique(lsCommuns::kNeSemblePasEtreUnFichierCinovaxel(), QFileInfo(fichier).fileName()));
        return;
    }
    AppliquerReglages(lecture.options);
    // Restored only once the controls are filled, but before the cover is set up and drawn, so
    // that both calls find the canvas visible and RafraichirFenetre true.
    termine();
    InitialiseJaquette();
    DessineJaquette();
    // Cleared last: setting the controls may fire handlers that mark a change, yet the window now
    // matches the file.
    ModificationEnCours = false;
    TabPanel1->setCurrentIndex(1);
}

void WJaquette::AppliquerReglages(const cvxCoverOptions& o)
{
    // In the order the file lists them: the format's handler runs first and may untick options
    // that the file then sets again.
    QRadioButton* format = RBFormatDVD;
    // A value outside these cases leaves the DVD button chosen above, so there is a button to tick
    // in every case.
    switch (o.format_jaquette) {
    case cvxCoverFormat::DVD:
        format = RBFormatDVD;
        break;
    case cvxCoverFormat::DVDSlim:
        format = RBFormatDVDSlim;
        break;
    case cvxCoverFormat::CD:
        format = RBFormatCD;
        break;
    case cvxCoverFormat::VHS:
        format = RBFormatVHS;
        break;
    case cvxCoverFormat::CD1Face:
        format = RBFormatCD1Face;
        break;
    case cvxCoverFormat::CD1FaceBoitier:
        format = RBFormatCD1FaceBoitier;
        break;
    case cvxCoverFormat::CDStandard:
        format = RBFormatCDEntier;
        break;
    case cvxCoverFormat::Personnalise:
        format = RBFormatPerso;
        break;
    }
    format->setChecked(true);

    PersoHauteur = o.perso.PersoHauteur;
    PersoHauteurUnique = o.perso.PersoHauteurUnique;
    PersoRectoAfficher = o.perso.PersoRectoAfficher;
    PersoRectoHauteur = o.perso.PersoRectoHauteur;
    PersoRectoLargeur = o.perso.PersoRectoLargeur;
    PersoTrancheAfficher = o.perso.PersoTrancheAfficher;
    PersoTrancheHauteur = o.perso.PersoTrancheHauteur;
    PersoTrancheLargeur = o.perso.PersoTrancheLargeur;
    PersoVersoAfficher = o.perso.PersoVersoAfficher;
    PersoVersoHauteur = o.perso.PersoVersoHauteur;
    PersoVersoLargeur = o.perso.PersoVersoLargeur;
    // Has to follow the copies, since it takes no argument and the sizes are now in the fields.
    AfficheValeursPerso();

    selectTag(PMGeneralFonte, o.general_police);
    // The stored size is a row of the menu, not a number of points.
    PMGeneralTaillePolice->setCurrentIndex(o.general_taille_police);
    switch (o.logo) {
    case cvxCoverLogo::DVD:
        RBGeneralLogoDVD->setChecked(true);
        break;
    case cvxCoverLogo::Divx:
        RBGeneralLogoDivx->setChecked(true);
        break;
    case cvxCoverLogo::Nero:
        RBGeneralLogoNero->setChecked(true);
        break;
    case cvxCoverLogo::BluRay:
        RBGeneralLogoBR->setChecked(true);
        break;
    }
    // The colours are plain fields, so each one is followed by a repaint request to the control
    // that goes with it.
    CouleurTexteVerso = o.verso_couleur_texte;
    CCouleurTexteVerso->update();
    CouleurFondVerso = o.verso_couleur_fond;
    CCouleurFondVerso->update();
    CBVersoLogo->setChecked(o.verso_logo);
    CBVersoTitreOriginal->setChecked(o.verso_titrevo);
    CBVersoBonus->setChecked(o.verso_bonus);
    CBVersoCommentaires->setChecked(o.verso_commentaires);
    CBVersoReferenceCD->setChecked(o.verso_reference);
    CouleurTexteTranche = o.tranche_couleur_texte;
    CCouleurTexteTranche->update();
    CouleurFondTranche = o.tranche_couleur_fond;
    CCouleurFondTranche->update();
    CBTrancheInverserTitre->setChecked(o.tranche_inverser_titre);
    // An empty font means the first row. Handing the empty tag to selectTag could find no row and
    // keep the font of the previous template.
    if (o.tranche_police.isEmpty())
        PMTranchePolice->setCurrentIndex(0);
    else
        selectTag(PMTranchePolice, o.tranche_police);
    PMTrancheTaillePolice->setCurrentIndex(o.tranche_taille_police);
    CBTrancheTitreGras->setChecked(o.tranche_gras);
    CBTrancheTitreItalique->setChecked(o.tranche_italique);
    CBTrancheAfficherGenre->setChecked(o.tranche_genre);
    // For each item a pair of radio buttons gives the position; only the wanted one is ticked, and
    // the pair's exclusivity clears the other.
    CBTrancheAfficherReference->setChecked(o.tranche_reference);
    (o.tranche_genre_haut ? RBTrancheGenreHaut : RBTrancheGenreBas)->setChecked(true);
    CBTrancheAfficherVignette->setChecked(o.tranche_vignette);
    (o.tranche_vignette_haut ? RBTrancheVignetteHaut : RBTrancheVignetteBas)->setChecked(true);
    CBTrancheAfficherLogo->setChecked(o.tranche_logo);
    (o.tranche_logo_haut ? RBTrancheLogoHaut : RBTrancheLogoBas)->setChecked(true);
    CBTrancheLogoInverser->setChecked(o.tranche_logo_inverse);
    (o.tranche_reference_haut ? RBTrancheReferenceHaut : RBTrancheReferenceBas)->setChecked(true);
    CouleurTexteRecto = o.recto_couleur_texte;
    CCouleurTexteRecto->update();
    CouleurFondRecto = o.recto_couleur_fond;
    CCouleurFondRecto->update();
    CBRectoTitreVF->setChecked(o.recto_titrevf);
    CBRectoTitreVO->setChecked(o.recto_titrevo);
    CBRectoGenre->setChecked(o.recto_genre);
    SliderEchelle->setValue(o.recto_taille_affiche);
}

// Shows the menu, settles pending changes, then carries out the choice. The early returns keep
// NomModele and the button's text as they were.
void WJaquette::PMThemes_Action()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PMThemesMenu"));
    const QString caption = PMThemes->text();
    const auto entry = [&menu](const QString& text, const QVariant& data) {
        // A "&" in a template's name is shown, not taken for a shortcut mark.
        QAction* a = menu.addAction(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
        a->setData(data);
        return a;
    };
    // Only the templates can be the one in use; the two commands carry no check box.
    const auto modeleEntry = [&entry](const QString& text, const QVariant& data, bool checked) {
        QAction* a = entry(text, data);
        a->setCheckable(true);
        a->setChecked(checked);
        return a;
    };
    modeleEntry(lsCommuns::kDefaut(), kTagDefaut, egal(caption, lsCommuns::kDefaut()));
    menu.addSeparator();
    // The row's data is its index: the third template holds 2, which gives both its name and its
    // file.
    for (int i = 0; i < ListeThemes.size(); ++i)
        modeleEntry(ListeThemes.at(i), i, egal(ListeThemes.at(i), caption));
    menu.addSeparator();
    entry(lsCommuns::kEnregistrerCeModele(), kTagEnregistrer);
    menu.addSeparator();
    // Managing templates is the preferences window's: offered but disabled without the application.
    entry(lsCommuns::kGererLesModeles(), kTagGerer)->setEnabled(cvxAppServices::Registered());

    // Opens at the lower left corner of the button. A menu closed without a choice gives null, and
    // nothing changes.
    const QAction* chosen = menu.exec(PMThemes->mapToGlobal(QPoint(0, PMThemes->height())));
    if (chosen == nullptr)
        return;
    const QVariant data = chosen->data();
    // An int marks a template and a string a command, so the tag stays empty for a template and
    // falls through to the last branch below.
    const bool modele = data.typeId() == QMetaType::Int;
    const QString tag = modele ? QString() : data.toString();
    // Taken now: a save below lists the folder again.
    const QString nom = modele ? ListeThemes.value(data.toInt()) : QString();
    const QString fichier = modele ? mFichiersThemes.value(data.toInt()) : QString();

    // The conditions run from left to right: the save command skips the question, an unchanged
    // window is not asked about, and nothing is written unless the user agrees. With the default
    // in use, NomModele leads EnregistrerReglages to ask for a name. Only Echec blocks the choice.
    if (!egal(tag, kTagEnregistrer) && ModificationEnCours && EnregistrementModification() &&
        EnregistrerReglages(NomModele) == Enregistrement::Echec)
        return; // the changes are still only here: the choice would lose them

    if (egal(tag, kTagDefaut)) {
        InitDefaut();
        NomModele = lsCommuns::kDefaut();
    } else if (egal(tag, kTagEnregistrer)) {
        // The empty name forces the naming dialogue even when a template is in use, so this
        // command can make a new one.
        if (EnregistrerReglages(QString()) != Enregistrement::Enregistre)
            return;
        InitMenuThemes();
        NomModele = NouveauModele;
    } else if (egal(tag, kTagGerer)) {
        Services().OpenPreferences(this, cvxAppServices::PreferencesPage::CoverTemplates);
        // The preferences may have changed the templates, so the list is read again and the window
        // returns to the default instead of keeping a name that may be gone.
        InitMenuThemes();
        InitDefaut();
        NomModele = lsCommuns::kDefaut();
    } else {
        NomModele = nom;
        LireReglages(fichier);
    }
    // The next opening of the menu compares this text with the names to decide which row is
    // ticked.
    PMThemes->setText(NomModele);
}
