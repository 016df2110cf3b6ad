#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class WJaquette;
class cvxTopTitle;

// The custom cover size dialog: the faces' widths and heights in millimetres, whether the spine
// and the front are shown, and one height for all three. OK stores them in the cover window.
class WJaquettePerso : public QDialog
{
    Q_OBJECT

public:
    // A new dialog over the cover window, loaded with its custom sizes; it ends when it closes.
    explicit WJaquettePerso(WJaquette* jaquette);

    QPushButton* PBOK = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QSlider* SVersoLargeur = nullptr;
    QSlider* SVersoHauteur = nullptr;
    QLabel* STVersoLibelleLargeur = nullptr;
    QLabel* STVersoLibelleHauteur = nullptr;
    QLabel* STVersoLargeur = nullptr;
    QLabel* STVersoHauteur = nullptr;
    QCheckBox* CBVersoAfficher = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* CBTrancheAfficher = nullptr;
    QLabel* STTrancheLibelleLargeur = nullptr;
    QSlider* STrancheLargeur = nullptr;
    QLabel* STTrancheLibelleHauteur = nullptr;
    QSlider* STrancheHauteur = nullptr;
    QLabel* STTrancheHauteur = nullptr;
    QLabel* STTrancheLargeur = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QCheckBox* CBRectoAfficher = nullptr;
    QSlider* SRectoHauteur = nullptr;
    QLabel* STRectoLibelleHauteur = nullptr;
    QSlider* SRectoLargeur = nullptr;
    QLabel* STRectoLibelleLargeur = nullptr;
    QLabel* STRectoLargeur = nullptr;
    QLabel* STRectoHauteur = nullptr;
    QCheckBox* CBHauteurUnique = nullptr;
    QSlider* SHauteur = nullptr;
    QLabel* STHauteur = nullptr;
    cvxTopTitle* cvxTopTitle1 = nullptr;

public slots:
    void PBOK_Action();
    void PBAnnuler_Action();
    void CBTrancheAfficher_Action();
    void CBRectoAfficher_Action();
    void CBHauteurUnique_Action();

private:
    void CreateControls();
    void Event_Open();
    void Libelle(QSlider* slider, QLabel* label);

    WJaquette* mJaquette = nullptr;
};
