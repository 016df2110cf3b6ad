// The lookup window's review: the review list and its detail areas, the posters, the merge and the
// batch moves. What is written, and from which values, is the session's; this file shows it.
#include "WRechercheInternet.h"

#include "CommunImagesProfil.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "WAffiche.h"
#include "cvxDatabase.h"
#include "cvxLookupRequests.h"
#include "cvxPicture.h"
#include "cvxTextArea.h"
#include "cvxTextField.h"

#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

void WRechercheInternet::BrancherRevue()
{
    // itemChanged also fires for changes made by code, which is why the methods that fill LBDetail
    // raise mSynchro first.
    connect(LBDetail, &QTreeWidget::itemSelectionChanged, this, &WRechercheInternet::LBDetail_Change);
    connect(LBDetail, &QTreeWidget::itemChanged, this, &WRechercheInternet::LBDetail_ItemChanged);
    connect(STDetailLigne, &QPlainTextEdit::textChanged, this, &WRechercheInternet::STDetailLigne_TextChange);
    connect(PMListeAffiches, &QPushButton::clicked, this, &WRechercheInternet::PMListeAffiches_Action);
    connect(CAfficheActuelle, &cvxPicture::MouseDown, this, &WRechercheInternet::CAfficheActuelle_MouseDown);
    connect(CAfficheInternet, &cvxPicture::MouseDown, this, &WRechercheInternet::CAfficheInternet_MouseDown);
    connect(PBFilmSuivant, &QPushButton::clicked, this, &WRechercheInternet::PBFilmSuivant_Action);
    connect(PBFilmPrecedent, &QPushButton::clicked, this, &WRechercheInternet::PBFilmPrecedent_Action);
    connect(PBFilmMAJSuivant, &QPushButton::clicked, this, &WRechercheInternet::PBFilmMAJSuivant_Action);
    connect(PBFilmMAJPrecedent, &QPushButton::clicked, this, &WRechercheInternet::PBFilmMAJPrecedent_Action);
}

// Row i of LBDetail stands for session.revue[i]; the selection, check and edit handlers all rely
// on that match. Items are created on the first pass and reused afterwards, so the field label is
// written once and the selection survives a refresh.
void WRechercheInternet::AfficherRevue()
{
    const bool avant = mSynchro;
    // Without the flag, setCheckState would come back through LBDetail_ItemChanged as if the user
    // had clicked. The earlier value is restored rather than false, so a caller that had already
    // raised the flag keeps it raised.
    mSynchro = true;
    for (qsizetype i = 0; i < session.revue.size(); ++i) {
        const cvxLookupReviewRow& r = session.revue.at(i);
        QTreeWidgetItem* ligne = LBDetail->topLevelItem(int(i));
        if (ligne == nullptr) {
            ligne = new QTreeWidgetItem(LBDetail);
            ligne->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            ligne->setText(kColChamp, r.libelle);
            ligne->setSizeHint(kColChamp, QSize(0, 20));
        }
        ligne->setCheckState(kColAction, r.coche ? Qt::Checked : Qt::Unchecked);
        // The cell shows the display form, while Qt::UserRole keeps the value itself beside it.
        ligne->setText(kColInternet, r.valeurInternetAffichee);
        ligne->setData(kColInternet, Qt::UserRole, r.valeurInternet);
        ligne->setText(kColActuelle, r.valeurActuelleAffichee);
        ligne->setData(kColActuelle, Qt::UserRole, r.valeurActuelle);
    }
    mSynchro = avant;
}

void WRechercheInternet::AfficherLot()
{
    PBFilmPrecedent->setEnabled(session.lot.precedent);
    PBFilmSuivant->setEnabled(session.lot.suivant);
    PBFilmMAJPrecedent->setEnabled(session.lot.majPrecedent);
    PBFilmMAJSuivant->setEnabled(session.lot.majSuivant);
}

void WRechercheInternet::LBDetail_ItemChanged(QTreeWidgetItem* item, int column)
{
    // Text written to the other columns raises the same signal; the check column is the one whose
    // changes go to the session.
    if (mSynchro || column != kColAction)
        return;
    const int ligne = LBDetail->indexOfTopLevelItem(item);
    if (ligne >= 0 && ligne < session.revue.size())
        session.revue[ligne].coche = item->checkState(kColAction) == Qt::Checked;
}

void WRechercheInternet::LBDetail_Change()
{
    const QList<QTreeWidgetItem*> choisis = LBDetail->selectedItems();
    if (choisis.isEmpty()) {
        // Clearing raises textChanged, but with nothing selected STDetailLigne_TextChange returns
        // early, so no found value is wiped.
        STDetailLigne->clear();
        STDetailLigneActuelle->clear();
        STDetailLigne->setEnabled(false);
        return;
    }
    const int ligne = LBDetail->indexOfTopLevelItem(choisis.first());
    if (ligne == session.IndexChamp(QStringLiteral("Affiche")) || ligne < 0 || ligne >= session.revue.size())
        return;
    // The areas break lines where the values hold carriage returns.
    STDetailLigne->setPlainText(QString(session.revue.at(ligne).valeurInternet).replace(u'\r', u'\n'));
    STDetailLigneActuelle->setText(QString(session.revue.at(ligne).valeurActuelle).replace(u'\r', u'\n'));
    STDetailLigne->verticalScrollBar()->setValue(0);
    STDetailLigne->setEnabled(true);
}

// Runs at each change of the text area, whether typed or made by LBDetail_Change when it loads a
// row, and stores the text as the selected row's found value.
void WRechercheInternet::STDetailLigne_TextChange()
{
    const QList<QTreeWidgetItem*> choisis = LBDetail->selectedItems();
    if (choisis.isEmpty())
        return;
    const int ligne = LBDetail->indexOfTopLevelItem(choisis.first());
    if (ligne < 0 || ligne >= session.revue.size())
        return;
    // Reverses the conversion made for display: a value "a\rb" is shown as "a\nb" and stored again
    // as "a\rb", so merely selecting a row does not alter its line breaks.
    session.ModifierValeurInternet(ligne, STDetailLigne->toPlainText().replace(u'\n', u'\r'));
    const bool avant = mSynchro;
    mSynchro = true;
    // Read back from the session instead of from the text area, because the session holds the
    // display form of the new value.
    choisis.first()->setText(kColInternet, session.revue.at(ligne).valeurInternetAffichee);
    choisis.first()->setData(kColInternet, Qt::UserRole, session.revue.at(ligne).valeurInternet);
    mSynchro = avant;
}

void WRechercheInternet::PBOK_Action()
{
    // In edit mode nothing is written to the database here: the merge goes to the callback given
    // by setFusionEdition, and the window closes.
    if (modeEdition()) {
        cvxLookupFusion fusion = session.Fusion();
        if (fusion.affiche) {
            Commun::ControleTailleImage(*fusion.affiche);
            // Keeps the session's picture the same as the one handed on in the merge, after the
            // size control.
            session.image = *fusion.affiche;
        }
        if (mFusionner)
            mFusionner(fusion);
        accept();
        return;
    }
    // A refused write keeps the window open, with the found values, for another try.
    if (MettreAJourFilm())
        accept();
}

bool WRechercheInternet::MettreAJourFilm()
{
    // Having nothing to save counts as success, so OK still closes the window and the update
    // buttons still move on.
    if (mDatabase == nullptr || !session.tempFilm)
        return true;
    cvxLookupFusion fusion = session.Fusion();
    if (fusion.affiche) {
        Commun::ControleTailleImage(*fusion.affiche);
        session.image = *fusion.affiche;
    }
    cvxError erreur;
    if (session.MettreAJourFilm(*mDatabase, fusion, erreur)) {
        // The film now holds the merged values, so the current side of the review is shown again
        // from the session.
        AfficherValeursActuelles();
        return true;
    }
    MErreurs::Afficher(erreur, this);
    return false;
}

bool WRechercheInternet::LireFilmSousRevue()
{
    // Without a database there is no film, and that is a success. Deplacer relies on this: it asks
    // mDatabase for its error code only after a false return, when the pointer cannot be null.
    if (mDatabase == nullptr) {
        session.tempFilm.reset();
        return true;
    }
    // While the window is not yet visible, the message is attached to its parent instead.
    cvxError erreur;
    // No film at that position is no failure.
    if (session.LireFilm(*mDatabase, erreur) || erreur.isEmpty())
        return true;
    // A failure the command met before was told then.
    if (!mDatabase->HeldAsBefore())
        MErreurs::Afficher(erreur, isVisible() ? this : parentWidget());
    return false;
}

// Moves the batch by one film, +1 forward or -1 back. The order is: stop the transfers, move the
// session, read the film, and only then change what the window shows.
void WRechercheInternet::Deplacer(int sens)
{
    // Nothing under way for the film left reaches the next one.
    DeconnecterSockets();
    ProgressBar1->setVisible(false);
    ProgressBar2->setVisible(false);
    RechercheListeEnCours(false);
    // Copied before the session moves, as these three values are what a failed read has to put
    // back.
    const qint64 position = session.indiceSelection;
    const cvxLookupLot lot = session.lot;
    std::optional<cvxDBRecord> montre = session.tempFilm;
    // At the end of the batch the session refuses the move; the film stays, though its transfers
    // have already been stopped.
    if (!session.Deplacer(sens))
        return;
    // A film that could not be read (a held file, a Stop, a silent server) is not shown as empty
    // values: the window stays on the film it showed, the failure told once. A film gone from the
    // database is moved to, shown as none.
    if (!LireFilmSousRevue() && mDatabase->errorCode() != cvxDatabase::kCodeFilmNotFound) {
        // The counter and the review rows have not been touched yet, so restoring the session is
        // enough to make them agree again. Only the batch buttons are refreshed.
        session.indiceSelection = position;
        session.lot = lot;
        session.tempFilm = std::move(montre);
        AfficherLot();
        return;
    }
    STCompteur->setText(session.Compteur());
    AfficherLot();
    RemplirValeursActuelles();
    // With no film at the new position the suggestion is made from an empty title.
    SuggestionMotCle(session.tempFilm ? session.tempFilm->TitreVF : QString());
    EFUrl->setFocus();
    // The focus handler runs only in an active window; the move needs its effect either way.
    EFUrl_GotFocus();
    // The automatic search comes last, once the new film's values and key word suggestion are in
    // place.
    if (MPref2::AsBoolean(
            MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/recherche_internet_auto"))))
        LancerRecherche();
}

void WRechercheInternet::FilmSuivant()
{
    Deplacer(+1);
}

void WRechercheInternet::FilmPrecedent()
{
    Deplacer(-1);
}

void WRechercheInternet::PBFilmSuivant_Action()
{
    FilmSuivant();
}

void WRechercheInternet::PBFilmPrecedent_Action()
{
    FilmPrecedent();
}

void WRechercheInternet::PBFilmMAJSuivant_Action()
{
    // A refused save stops the move, so the film under review keeps its found values for another
    // try.
    if (MettreAJourFilm())
        FilmSuivant();
}

void WRechercheInternet::PBFilmMAJPrecedent_Action()
{
    if (MettreAJourFilm())
        FilmPrecedent();
}

void WRechercheInternet::CAfficheActuelle_MouseDown()
{
    LBDetail->setFocus();
    // The viewer's caption comes from the title row's current column. An empty picture or a review
    // without that field opens nothing.
    const qsizetype titre = session.IndexChamp(QStringLiteral("TitreVF"));
    if (!CAfficheActuelle->imageOriginal().isNull() && titre >= 0)
        WAffiche::Afficher(CAfficheActuelle->imageOriginal(), LBDetail->topLevelItem(int(titre))->text(kColActuelle),
                           this);
    // Gives the keyboard back to the review list once the viewer call returns.
    LBDetail->setFocus();
}

void WRechercheInternet::CAfficheInternet_MouseDown()
{
    LBDetail->setFocus();
    // Same path as for the current poster, but the caption is the title found on the internet.
    const qsizetype titre = session.IndexChamp(QStringLiteral("TitreVF"));
    if (!CAfficheInternet->imageOriginal().isNull() && titre >= 0)
        WAffiche::Afficher(CAfficheInternet->imageOriginal(), LBDetail->topLevelItem(int(titre))->text(kColInternet),
                           this);
    LBDetail->setFocus();
}

void WRechercheInternet::PMListeAffiches_Action()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MenuAffiches"));
    for (qsizetype i = 0; i < session.listeURLAffiches.size(); ++i) {
        // value(i) gives an empty label when there are fewer types than addresses, where at(i)
        // would be out of range.
        QAction* entree = menu.addAction(session.listeTypesAffiches.value(i));
        // The index travels behind the separator and is the part read back: "u§§2" gives 2.
        entree->setData(QString(session.listeURLAffiches.at(i) + QStringLiteral("§§") + QString::number(i)));
        entree->setCheckable(true);
        entree->setChecked(i == session.indiceImageXBMC);
    }
    // The button's lower left corner is mapped through the window, since the button may sit inside
    // another container.
    const QAction* choisi =
        menu.exec(mapToGlobal(QPoint(0, 0)) + PMListeAffiches->mapTo(this, QPoint(0, PMListeAffiches->height())));
    if (choisi == nullptr)
        return;
    const qint64 indice = choisi->data().toString().section(QStringLiteral("§§"), 1, 1).toLongLong();
    if (indice < 0 || indice >= session.listeURLAffiches.size())
        return;
    // The poster shown stays until the other one has come: OK stores the one shown.
    indiceAfficheDemandee = indice;
    // Shows a busy bar until progressionImage brings a real maximum.
    ProgressBar2->setMaximum(0);
    ProgressBar2->setValue(0);
    ProgressBar2->setVisible(true);
    // The requested index has to be set before this call, as the imageAffichee handler reads it
    // when the picture arrives.
    Requetes->SocketOrCache(QStringLiteral("GET"), session.listeURLAffiches.at(indice),
                            ScriptRecherche::SocketType::Image);
}
