// The lookup window's side of the requests: what their signals change in its controls.
#include "WRechercheInternet.h"

#include "MErreurs.h"
#include "cvxAnchors.h"
#include "cvxLookupRequests.h"
#include "cvxPicture.h"
#include "cvxTextField.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

// Requetes is a child of the window, so Qt deletes it with the window. The lambdas use the window
// as their context object, which ends their connections when it goes.
void WRechercheInternet::BrancherRequetes()
{
    Requetes = new cvxLookupRequests(session, this);
    Requetes->setObjectName(QStringLiteral("Requetes"));
    Requetes->ZekoSocketListe->setObjectName(QStringLiteral("ZekoSocketListe"));
    Requetes->ZekoSocketDetail->setObjectName(QStringLiteral("ZekoSocketDetail"));

    // The status line of the detail area stands beside the progress bar, or in its place.
    const auto etatApresBarre = [this](bool apres) {
        // With the bar at x 10 and 200 wide, the label moves to 230; without the bar it goes back
        // to 10.
        const int gauche = apres ? ProgressBar1->x() + ProgressBar1->width() + 20 : ProgressBar1->x();
        cvxAnchors::setGeometry(STEtat, QRect(gauche, STEtat->y(), STEtat->width(), STEtat->height()));
    };
    const auto activerListe = [this] {
        LBTitres->setEnabled(true);
        EFUrl->setEnabled(true);
    };

    connect(Requetes, &cvxLookupRequests::etatListe, STEtatListe, &QLabel::setText);
    connect(Requetes, &cvxLookupRequests::etat, this, [this](const QString& texte) {
        // repaint draws the text at once, so it shows even when the work that follows keeps the
        // event loop waiting.
        STEtat->setText(texte);
        STEtat->repaint();
    });
    connect(Requetes, &cvxLookupRequests::rechercheListeEnCours, this, &WRechercheInternet::RechercheListeEnCours);
    connect(Requetes, &cvxLookupRequests::candidatsChanges, this, &WRechercheInternet::AfficherCandidats);
    connect(Requetes, &cvxLookupRequests::detailDebut, this, [this] {
        // Clears what the previous result left: its poster, its size, its poster menu and a poster
        // choice still pending. Dropping the selection also goes through LBDetail_Change, which
        // empties and disables the text area.
        CAfficheInternet->EraseBackdrop();
        indiceAfficheDemandee = -1;
        PMListeAffiches->setVisible(false);
        STTailleImage->clear();
        LBDetail->clearSelection();
    });
    connect(Requetes, &cvxLookupRequests::detailEnvoye, this, [this, etatApresBarre] {
        // A maximum of 0 turns the bar into a busy indicator, as no length is known at this point.
        ProgressBar1->setMaximum(0);
        ProgressBar1->setVisible(true);
        etatApresBarre(true);
        ProgressBar2->setVisible(false);
        RechercheListeEnCours(true);
    });
    connect(Requetes, &cvxLookupRequests::detailRecu, this, [this] {
        // The Enter key passes from the search to the OK button once there is a result to accept.
        PBGo->setDefault(false);
        PBOK->setDefault(true);
        LBDetail->setFocus();
    });
    connect(Requetes, &cvxLookupRequests::detailChange, this, &WRechercheInternet::RemplirDetail);
    connect(Requetes, &cvxLookupRequests::detailTermine, this, [this, etatApresBarre] {
        ProgressBar1->setVisible(false);
        etatApresBarre(false);
        RechercheListeEnCours(false);
    });
    connect(Requetes, &cvxLookupRequests::detailEchoue, this, [this, etatApresBarre, activerListe] {
        ProgressBar1->setVisible(false);
        etatApresBarre(false);
        activerListe();
    });
    connect(Requetes, &cvxLookupRequests::progressionImage, this, [this](double valeur, qint64 maximum) {
        // The first real maximum ends the busy state that PMListeAffiches_Action gives this bar.
        ProgressBar2->setMaximum(int(maximum));
        ProgressBar2->setValue(int(valeur));
    });
    connect(Requetes, &cvxLookupRequests::imageAffichee, this, [this](const QString& taille) {
        // The label puts the parts on separate lines, "A - B" becoming A above B, while the review
        // list's cell keeps the single line.
        STTailleImage->setText(QString(taille).replace(QStringLiteral(" - "), QStringLiteral("\n")));
        const qsizetype ligne = session.champs_base.indexOf(QStringLiteral("Affiche"));
        if (ligne >= 0 && ligne < LBDetail->topLevelItemCount())
            LBDetail->topLevelItem(int(ligne))->setText(kColInternet, taille);
        CAfficheInternet->SetBackdrop(session.image, false, {});
        // The menu choice takes effect here. If poster 0 is shown and 2 is requested,
        // indiceImageXBMC stays 0 until the picture arrives, then becomes 2. A picture that was
        // not asked for from the menu finds -1 and leaves the index alone.
        if (indiceAfficheDemandee >= 0)
            session.indiceImageXBMC = indiceAfficheDemandee;
    });
    // The poster's bar goes with its transfer, however it ended.
    const auto finImage = [this, activerListe] {
        // After a failure indiceImageXBMC has not moved, so the menu still ticks the poster it
        // ticked before.
        indiceAfficheDemandee = -1;
        ProgressBar2->setVisible(false);
        activerListe();
    };
    connect(Requetes, &cvxLookupRequests::imageTerminee, this, finImage);
    connect(Requetes, &cvxLookupRequests::imageEchouee, this, finImage);
    connect(Requetes, &cvxLookupRequests::echec, this,
            [this](const cvxError& erreur) { MErreurs::Afficher(erreur, this); });
}

// Rebuilds the list in the order of session.candidats, with the key in column 0 and the title in
// column 1.
void WRechercheInternet::AfficherCandidats()
{
    LBTitres->clear();
    for (const cvxLookupCandidate& candidat : std::as_const(session.candidats))
        new QTreeWidgetItem(LBTitres, {candidat.cle, candidat.titre});
    LBTitres->scrollToTop();
}
