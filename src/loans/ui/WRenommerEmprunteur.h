#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class cvxComboBox;
class cvxDatabase;
class cvxStatusBar;
class cvxTopTitle;

// Renames a borrower in all the loans, current and returned: the name in use is picked from a
// list, the new one typed or picked. It can be the name of another borrower, which merges them.
class WRenommerEmprunteur : public QDialog
{
    Q_OBJECT

public:
    // The status bar gets "Emprunteur renommé." after a rename; it may be none.
    WRenommerEmprunteur(cvxDatabase& db, cvxStatusBar* statusBar, QWidget* parent = nullptr);

    // The Films menu's command: empties the status bar's left message, then runs the dialog
    // modally over the window.
    static void Afficher(cvxDatabase& db, cvxStatusBar* statusBar, QWidget* window);

    QPushButton* PBRenommer = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QLabel* StaticText1 = nullptr;
    QComboBox* PMEmprunteurs = nullptr;
    QLabel* StaticText2 = nullptr;
    cvxTopTitle* cvxTopTitle1 = nullptr;
    cvxComboBox* CBEmprunteurs = nullptr;
    QLabel* StaticText3 = nullptr;

public slots:
    void PBRenommer_Action();
    void PBAnnuler_Action();
    void PMEmprunteurs_Open();
    void CBEmprunteurs_Open();
    void CBEmprunteurs_TextChanged();

private:
    cvxDatabase& mDb;
    cvxStatusBar* mStatusBar;
};
