#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class cvxTextField;
class cvxTopTitle;

// The new-profile dialog: a name, and where the profile's films will live (a SQLite file in the
// databases folder or in a folder of the user's choice, or a MySQL server). It creates nothing:
// the caller makes the profile from what it returns.
class wProfil : public QDialog
{
    Q_OBJECT

public:
    explicit wProfil(QWidget* parent = nullptr);

    // Shows the dialog within the window with the proposed name selected. Returns the accepted
    // name, empty when cancelled. type becomes "RealSQL" or "MySQL"; emplacement "Externe" with
    // dossier the chosen folder, or "Interne" with dossier left as it was.
    [[nodiscard]] static QString ChoisirNomTemplate(QWidget* fenetre, const QString& propose, QString& type,
                                                    QString& emplacement, QString& dossier);

    QString theFormat = QStringLiteral("RealSQL");
    QString thePath;
    QString theResult;

    cvxTopTitle* cvxTopTitle1 = nullptr;
    QLabel* STTitre1 = nullptr;
    cvxTextField* EFNomModele = nullptr;
    QLabel* Label1 = nullptr;
    QRadioButton* RBRealSQL = nullptr;
    QRadioButton* RBMySQL = nullptr;
    QCheckBox* CBBaseExterne = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QPushButton* PBEnregistrer = nullptr;

    void PBEnregistrer_Action();
    void PBAnnuler_Action();
    void RBRealSQL_Action();
    void RBMySQL_Action();
    void CBBaseExterne_Action();
    void Event_Open();

    void reject() override;
};
