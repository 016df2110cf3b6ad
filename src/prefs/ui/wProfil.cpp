/*
 * Lays out a fixed-size, window-modal dialog by hand and runs it synchronously. The handlers of
 * its buttons write theFormat, thePath and theResult, and ChoisirNomTemplate() copies them out
 * once exec() has returned. thePath is filled only while the external-folder box is ticked, and
 * that alone decides between "Externe" and "Interne". A way out other than a successful save
 * leaves theResult empty, which is how the caller tells a cancel.
 */
#include "wProfil.h"

#include "CommunFichiers.h"
#include "CommunTextes.h"
#include "CommunUI.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "cvxTextField.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsPublication.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

wProfil::wProfil(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("wProfil"));
    setWindowTitle(lsPublication::kEnregistrerLeModele());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::WindowModal);
    setFixedSize(579, 214);

    const auto place = [](QWidget* w, const char* nom, int x, int y, int largeur, int hauteur) {
        w->setObjectName(QLatin1String(nom));
        w->setGeometry(x, y, largeur, hauteur);
    };
    cvxTopTitle1 = new cvxTopTitle(this);
    place(cvxTopTitle1, "cvxTopTitle1", 0, 0, 579, 45);
    cvxTopTitle1->setCaption(lsCommuns::kAjouterUnProfil());
    cvxTopTitle1->setTextColor(Qt::white);
    STTitre1 = new QLabel(MPref2::kNomDuProfil(), this);
    place(STTitre1, "STTitre1", 20, 64, 106, 20);
    STTitre1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EFNomModele = new cvxTextField(this);
    place(EFNomModele, "EFNomModele", 138, 64, 421, 20);
    QFont petite = EFNomModele->font();
    // pointSizeF() is -1 for a font sized in pixels, hence the fixed fallback of 11; a 10-point
    // font becomes 9.
    petite.setPointSizeF(petite.pointSizeF() > 0 ? petite.pointSizeF() * 0.9 : 11);
    EFNomModele->setFont(petite);
    Label1 = new QLabel(MPref2::kFormatDeLaBase(), this);
    place(Label1, "Label1", 37, 100, 164, 20);
    RBRealSQL = new QRadioButton(lsCommuns::kSQLIteLocale(), this);
    place(RBRealSQL, "RBRealSQL", 213, 100, 73, 20);
    // Ticked before the signals are connected, so no handler runs here; theFormat already starts
    // as "RealSQL" to match.
    RBRealSQL->setChecked(true);
    RBMySQL = new QRadioButton(QStringLiteral("MySQL"), this);
    place(RBMySQL, "RBMySQL", 213, 132, 75, 20);
    auto* groupe = new QButtonGroup(this);
    groupe->addButton(RBRealSQL);
    groupe->addButton(RBMySQL);
    CBBaseExterne = new QCheckBox(MPref2::kBaseExterne(), this);
    place(CBBaseExterne, "CBBaseExterne", 300, 100, 266, 20);
    CBBaseExterne->hide();
    PBAnnuler = new QPushButton(lsCommuns::kAnnuler(), this);
    place(PBAnnuler, "PBAnnuler", 335, 174, 100, 20);
    // In a dialog an auto-default button takes over the Enter key when it has the focus; this one
    // must leave Enter to PBEnregistrer.
    PBAnnuler->setAutoDefault(false);
    PBEnregistrer = new QPushButton(lsCommuns::kEnregistrer(), this);
    place(PBEnregistrer, "PBEnregistrer", 459, 174, 100, 20);
    PBEnregistrer->setDefault(true);

    QWidget::setTabOrder(PBEnregistrer, PBAnnuler);
    QWidget::setTabOrder(PBAnnuler, EFNomModele);
    QWidget::setTabOrder(EFNomModele, RBRealSQL);
    QWidget::setTabOrder(RBRealSQL, RBMySQL);
    QWidget::setTabOrder(RBMySQL, CBBaseExterne);

    connect(PBEnregistrer, &QPushButton::clicked, this, &wProfil::PBEnregistrer_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &wProfil::PBAnnuler_Action);
    // A change of format makes both radio buttons emit toggled(); only the one that has just been
    // ticked acts.
    connect(RBRealSQL, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBRealSQL_Action();
    });
    connect(RBMySQL, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBMySQL_Action();
    });
    connect(CBBaseExterne, &QCheckBox::toggled, this, &wProfil::CBBaseExterne_Action);
}

QString wProfil::ChoisirNomTemplate(QWidget* fenetre, const QString& propose, QString& type, QString& emplacement,
                                    QString& dossier)
{
    wProfil dialogue(fenetre);
    dialogue.EFNomModele->setText(propose);
    dialogue.EFNomModele->selectAll();
    dialogue.Event_Open();
    dialogue.exec();
    // The outputs are written after a cancel too, so the caller must test the returned name before
    // using them.
    type = dialogue.theFormat;
    if (!dialogue.thePath.isEmpty()) {
        emplacement = QStringLiteral("Externe");
        dossier = dialogue.thePath;
    } else {
        emplacement = QStringLiteral("Interne");
    }
    return dialogue.theResult;
}

void wProfil::Event_Open()
{
    CBBaseExterne->show();
    EFNomModele->setFocus(Qt::OtherFocusReason);
}

// Both refusals return without closing, so the user can correct the name. theFormat is read again
// from the buttons, whichever handlers ran before.
void wProfil::PBEnregistrer_Action()
{
    const QString nom = EFNomModele->text();
    if (nom.isEmpty()) {
        Commun::AlertBox(lsPublication::kLeNomDuModeleNePeutEtreVide(), this);
        return;
    }
    if (!Commun::NomFichierAutorise(nom) || MPref2::PreferencesProfilExists(nom)) {
        Commun::AlertBox(Commun::LibelleDynamique(lsCommuns::kNomModeleInterdit(), nom), this);
        return;
    }
    theResult = nom;
    theFormat = RBRealSQL->isChecked() ? QStringLiteral("RealSQL") : QStringLiteral("MySQL");
    accept();
}

void wProfil::PBAnnuler_Action()
{
    theResult.clear();
    done(QDialog::Rejected);
}

// Escape and the window's close request arrive here. PBAnnuler_Action() ends with done() and not
// reject(), which would call itself for ever.
void wProfil::reject()
{
    PBAnnuler_Action();
}

void wProfil::RBRealSQL_Action()
{
    CBBaseExterne->setEnabled(true);
    theFormat = QStringLiteral("RealSQL");
}

void wProfil::RBMySQL_Action()
{
    CBBaseExterne->setEnabled(false);
    // If the box was ticked, this emits toggled() and CBBaseExterne_Action() clears thePath, so a
    // MySQL profile comes back as "Interne".
    CBBaseExterne->setChecked(false);
    theFormat = QStringLiteral("MySQL");
}

void wProfil::CBBaseExterne_Action()
{
    if (!CBBaseExterne->isChecked()) {
        thePath.clear();
        return;
    }
    QFileDialog choix(this, MPref2::kBaseExterne());
    choix.setObjectName(QStringLiteral("ChoixDossierBaseExterne"));
    choix.setFileMode(QFileDialog::Directory);
    choix.setOption(QFileDialog::ShowDirsOnly);
    choix.setLabelText(QFileDialog::Accept, Commun::kSelectionnerCeDossier());
    choix.setWindowModality(Qt::WindowModal);
    // value(0) gives an empty string when the list is empty, so an accepted dialog without a
    // folder counts as a cancel.
    const bool choisi = choix.exec() == QDialog::Accepted && !choix.selectedFiles().value(0).isEmpty();
    thePath = choisi ? choix.selectedFiles().value(0) : QString();
    if (!choisi) {
        // Unticking runs this again and clears the folder.
        const QSignalBlocker bloque(CBBaseExterne);
        CBBaseExterne->setChecked(false);
    }
}
