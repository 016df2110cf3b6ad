/*
 * Asks for a template name in a small modal dialog and hands it back as a string.
 * ChoisirNomTemplate builds the dialog on the stack, runs it and returns theResult, which the two
 * button handlers set. A refused name keeps the dialog open, while cancelling returns an empty
 * string. Close events are ignored until a handler sets m_closing, so each way out passes through
 * one of them.
 */
#include "wAjouterTemplate.h"

#include "CommunUI.h"
#include "WSiteWeb.h"
#include "cvxSiteEditorRules.h"
#include "cvxTextField.h"
#include "cvxTexts.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsPublication.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

wAjouterTemplate::wAjouterTemplate(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("wAjouterTemplate"));
    setWindowTitle(lsPublication::kEnregistrerLeModele());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(499, 152);

    cvxTopTitle1 = new cvxTopTitle(this);
    cvxTopTitle1->setObjectName(QStringLiteral("cvxTopTitle1"));
    cvxTopTitle1->setGeometry(0, 0, 499, 45);
    cvxTopTitle1->setCaption(lsPublication::kEnregistrerLeModele());
    cvxTopTitle1->setTextColor(Qt::white);
    cvxTopTitle1->setFocusPolicy(Qt::NoFocus);
    STTitre1 = new QLabel(cvxTexts::lookup("lsImpression.kModele", "Template"), this);
    STTitre1->setObjectName(QStringLiteral("STTitre1"));
    STTitre1->setGeometry(20, 58, 106, 20);
    STTitre1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EFNomModele = new cvxTextField(this);
    EFNomModele->setObjectName(QStringLiteral("EFNomModele"));
    EFNomModele->setGeometry(138, 57, 341, 22);
    PBAnnuler = new QPushButton(lsCommuns::kAnnuler(), this);
    PBAnnuler->setObjectName(QStringLiteral("PBAnnuler"));
    PBAnnuler->setGeometry(255, 101, 100, 20);
    PBAnnuler->setAutoDefault(false);
    PBEnregistrer = new QPushButton(lsCommuns::kEnregistrer(), this);
    PBEnregistrer->setObjectName(QStringLiteral("PBEnregistrer"));
    PBEnregistrer->setGeometry(379, 101, 100, 20);
    // Enter saves, since Cancel has given up its autoDefault.
    PBEnregistrer->setDefault(true);
    setTabOrder(PBEnregistrer, PBAnnuler);
    setTabOrder(PBAnnuler, EFNomModele);

    connect(PBEnregistrer, &QPushButton::clicked, this, &wAjouterTemplate::PBEnregistrer_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &wAjouterTemplate::PBAnnuler_Action);
    EFNomModele_Open();
}

void wAjouterTemplate::EFNomModele_Open()
{
    // The cast gives null for a missing parent or one of another type, and the field then keeps
    // its initial text.
    if (WSiteWeb* editor = qobject_cast<WSiteWeb*>(parentWidget()))
        EFNomModele->setText(editor->NomModele);
    EFNomModele->selectAll();
}

void wAjouterTemplate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The name field comes last in the tab order, so it is given the focus explicitly.
    EFNomModele->setFocus();
}

QString wAjouterTemplate::ChoisirNomTemplate(QWidget* parent, const QString& propose)
{
    wAjouterTemplate dialog(parent);
    // Replaces the name the constructor took from the editor, even when propose is empty.
    dialog.EFNomModele->setText(propose);
    dialog.EFNomModele->selectAll();
    // Window modality blocks only the parent's window chain; without a parent, exec() blocks the
    // whole application.
    if (parent != nullptr)
        dialog.setWindowModality(Qt::WindowModal);
    dialog.exec();
    return dialog.theResult;
}

void wAjouterTemplate::PBEnregistrer_Action()
{
    const QString nom = EFNomModele->text();
    // A value here is the reason for refusal. Returning after the alert leaves the typed text in
    // place for correction.
    if (const auto refus = cvxSiteEditorRules::RefusNomModele(nom)) {
        Commun::AlertBox(*refus, this);
        return;
    }
    theResult = nom;
    // Must come before accept(), so that a close event from then on is let through.
    m_closing = true;
    accept();
}

void wAjouterTemplate::PBAnnuler_Action()
{
    theResult.clear();
    m_closing = true;
    // The base version is named on purpose: a plain reject() would reach the override below, which
    // calls this method again without end.
    QDialog::reject();
}

void wAjouterTemplate::reject()
{
    // Escape is the Cancel button.
    PBAnnuler_Action();
}

void wAjouterTemplate::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
