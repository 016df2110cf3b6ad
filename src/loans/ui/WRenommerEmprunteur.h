#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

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
    // Nothing opens when the borrowers could not be read, which was told then.
    static void Afficher(cvxDatabase& db, cvxStatusBar* statusBar, QWidget* window);
    // The borrowers were read as the dialog was made; a failure was told then.
    [[nodiscard]] bool EmprunteursLus() const { return mEmprunteurs.has_value(); }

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
    // Read once, for both lists.
    std::optional<QStringList> mEmprunteurs;
};
