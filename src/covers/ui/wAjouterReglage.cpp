/*
 * Builds a fixed-size modal dialog around one text field and lets it close with a name only once
 * cvxCoverTemplate accepts that name. The constructor places and connects the controls, then fills
 * and focuses the field. Cancel and Escape both end in QDialog::reject(), while Save ends in
 * accept().
 */
#include "wAjouterReglage.h"

#include "CommunTextes.h"
#include "CommunUI.h"
#include "WJaquette.h"
#include "cvxAnchors.h"
#include "cvxCoverTemplate.h"
#include "cvxTextField.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsImpression.h"

#include <QLabel>
#include <QPushButton>

wAjouterReglage::wAjouterReglage(WJaquette* jaquette)
    : QDialog(jaquette)
    , mJaquette(jaquette)
{
    setObjectName(QStringLiteral("wAjouterReglage"));
    setWindowTitle(lsImpression::kEnregistrerUnModele());
    // Customised hints leave a title bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::WindowModal);
    setFixedSize(499, 176);

    PBEnregistrer =
        cvxAnchors::place(new QPushButton(lsCommuns::kEnregistrer(), this), "PBEnregistrer", {}, {379, 136, 100, 20});
    PBEnregistrer->setDefault(true);
    PBAnnuler = cvxAnchors::place(new QPushButton(lsCommuns::kAnnuler(), this), "PBAnnuler", {}, {255, 136, 100, 20});
    // Otherwise Enter would press Cancel while it has the focus, instead of the default Save.
    PBAnnuler->setAutoDefault(false);
    STTitre1 = cvxAnchors::place(new QLabel(lsImpression::kModele(), this), "STTitre1", {}, {20, 78, 106, 20});
    STTitre1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EFNomModele = cvxAnchors::place(new cvxTextField(this), "EFNomModele", {}, {138, 77, 341, 22});
    cvxTopTitle1 = cvxAnchors::place(new cvxTopTitle(this), "cvxTopTitle1", {}, {0, 0, 499, 45});
    cvxTopTitle1->setCaption(lsImpression::kEnregistrerUnModele());
    cvxTopTitle1->setTextColor(QColor(0xFF, 0xFF, 0xFF));
    cvxTopTitle1->setFocusPolicy(Qt::NoFocus);

    setTabOrder(PBEnregistrer, PBAnnuler);
    setTabOrder(PBAnnuler, EFNomModele);

    connect(PBEnregistrer, &QPushButton::clicked, this, &wAjouterReglage::PBEnregistrer_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &wAjouterReglage::PBAnnuler_Action);

    EFNomModele_Open();
    Event_Open();
    if (jaquette) {
        const QRect area = jaquette->window()->geometry();
        // Needs the fixed size set above: a 1000x800 window at (100, 100) has its centre at (599,
        // 499), less (249, 87) puts the dialog at (350, 412).
        move(area.center() - rect().center());
    }
}

void wAjouterReglage::EFNomModele_Open()
{
    EFNomModele->setText(mJaquette->NomModele);
    EFNomModele->selectAll();
}

void wAjouterReglage::Event_Open()
{
    EFNomModele->setFocus();
}

void wAjouterReglage::PBEnregistrer_Action()
{
    // Taken as typed: blanks belong to the name.
    const QString nom = EFNomModele->text();
    if (!cvxCoverTemplate::NomModeleAutorise(nom)) {
        // A refused name leaves the dialog open with its text, and NouveauModele untouched.
        Commun::AlertBox(Commun::LibelleDynamique(lsCommuns::kNomReglageInterdit(), nom), this);
        return;
    }
    mJaquette->NouveauModele = nom;
    accept();
}

void wAjouterReglage::PBAnnuler_Action()
{
    // Qualified because reject() is overridden to call this method: an unqualified call would
    // recurse without end.
    QDialog::reject();
}

void wAjouterReglage::reject()
{
    // Escape presses Cancel.
    PBAnnuler_Action();
}
