#pragma once

#include "cvxDBSearch.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <array>

class ContainerSmartFolder;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class cvxTextField;
class cvxTopTitle;

// The smart folder editor: a search of one to five criteria joined by AND or OR, with or without
// the films taken out, under a name, saved as a saved-search file when asked.
class WSmartFolder : public QDialog
{
    Q_OBJECT

public:
    // The open editor, or a new one built with its form and its open handlers run, still hidden.
    [[nodiscard]] static WSmartFolder* instance();

    // Shows the editor modally over the parent for the search and returns once it has closed:
    // 0 cancelled, 1 accepted, 2 accepted and saved. The search is rewritten only on 1 and 2.
    // sidePanelNames are the side panel's rows from "Last search" on, which a saved search may not
    // be named; ownRow is the index among them of the search being edited, -1 for a new one.
    qint64 Recherche(QWidget* parent, cvxDBSearch& search, const QStringList& sidePanelNames = {}, int ownRow = -1);

    // The search under edit: a copy of the caller's, which OK rebuilds.
    cvxDBSearch MaRecherche;
    QString ancienNomRecherche;
    qint64 codeRetour = 0;
    // Where saved searches go; the settings' folder unless a caller says otherwise.
    QString dossierRecherches;

    std::array<ContainerSmartFolder*, 5> CCSelection{};
    ContainerSmartFolder* CCSelection1 = nullptr;
    ContainerSmartFolder* CCSelection2 = nullptr;
    ContainerSmartFolder* CCSelection3 = nullptr;
    ContainerSmartFolder* CCSelection4 = nullptr;
    ContainerSmartFolder* CCSelection5 = nullptr;
    QPushButton* PBOK = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QCheckBox* CBInclureFilmsSortis = nullptr;
    cvxTopTitle* cvxTopTitle1 = nullptr;
    QCheckBox* CBMemoriser = nullptr;
    cvxTextField* EFNomRecherche = nullptr;
    QLabel* StaticText1 = nullptr;
    QFrame* Sep51 = nullptr;
    QFrame* Sep511 = nullptr;
    QRadioButton* RBAND = nullptr;
    QLabel* StaticText2 = nullptr;
    QRadioButton* RBOR = nullptr;
    QFrame* Sep5111 = nullptr;
    // Index k is the button of row k + 1.
    std::array<QPushButton*, 5> PBRemove{};
    std::array<QPushButton*, 5> PBAdd{};

    void AjouterCritere(ContainerSmartFolder* row, cvxDBSearch& search);
    [[nodiscard]] bool EnregistrerRecherche();
    void InitialiseContainer(ContainerSmartFolder* row, qint64 index);

    void PBOK_Action();
    void PBAnnuler_Action();
    void CBInclureFilmsSortis_Open();
    void EFNomRecherche_TextChange();
    // Row k (1 to 4) shows row k + 1; row k (2 to 5) hides itself.
    void PBAdd_Action(int k);
    void PBRemove_Action(int k);
    void Event_Open();

    // Escape is Cancel.
    void reject() override;

private:
    WSmartFolder();
    void CreateControls();
    void ChangerHauteur(int delta);
    [[nodiscard]] QString FormatDates() const;

    QStringList mNomsPanneau;
    int mLigneEditee = -1;
    static inline QPointer<WSmartFolder> sInstance;
};
