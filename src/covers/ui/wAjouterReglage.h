#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class WJaquette;
class cvxTextField;
class cvxTopTitle;

// Names a new cover template. It proposes the cover window's current template name and, on
// Save, leaves the accepted name in the window's NouveauModele; Cancel leaves it as it was.
// It writes nothing: saving and the replace question are the cover window's.
class wAjouterReglage : public QDialog
{
    Q_OBJECT

public:
    explicit wAjouterReglage(WJaquette* jaquette);

    QPushButton* PBEnregistrer = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QLabel* STTitre1 = nullptr;
    cvxTextField* EFNomModele = nullptr;
    cvxTopTitle* cvxTopTitle1 = nullptr;

public slots:
    void PBEnregistrer_Action();
    void PBAnnuler_Action();

protected:
    void reject() override;

private:
    void Event_Open();
    void EFNomModele_Open();

    WJaquette* mJaquette = nullptr;
};
