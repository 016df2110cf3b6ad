#pragma once

#include <QDialog>

class PBSelectionZone;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class cvxDownArrow;
class cvxTextField;
class cvxTopTitle;

// The first-run set-up assistant. As it opens it makes the profile "Default" with a new SQLite
// database and writes the settings file; its five pages then lead to Close, which stores the
// choices and writes the file again. Commun::gAssistantTermine and Commun::gAjouterPremierFilm
// tell the start-up and the main window how it ended. The window deletes itself once closed.
class WPrefs_Assistant : public QDialog
{
    Q_OBJECT

public:
    // The open window, or a new one.
    [[nodiscard]] static WPrefs_Assistant* instance();

    QStackedWidget* PagePanel1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText5 = nullptr;
    QLabel* StaticText6 = nullptr;
    QLabel* StaticText7 = nullptr;
    QLabel* StaticText8 = nullptr;
    QLabel* StaticText9 = nullptr;
    QLabel* StaticText10 = nullptr;
    QLabel* StaticText11 = nullptr;
    QCheckBox* CBProxy = nullptr;
    QLabel* STURL = nullptr;
    cvxTextField* EFURL = nullptr;
    cvxTextField* EFPort = nullptr;
    QLabel* STPort = nullptr;
    QLabel* StaticText13 = nullptr;
    cvxTextField* EFSupport = nullptr;
    QLabel* StaticText14 = nullptr;
    QLabel* StaticText12 = nullptr;
    cvxTextField* EFMonnaie = nullptr;
    QCheckBox* CBAjouterFilm = nullptr;
    QLabel* StaticText16 = nullptr;
    QLabel* StaticText18 = nullptr;
    QComboBox* PMFormatDates = nullptr;
    QLabel* StaticText17 = nullptr;
    QComboBox* PMSeparateurDecimal = nullptr;
    QCheckBox* CBVerifierVersion = nullptr;
    QLabel* StaticText4 = nullptr;
    QComboBox* PMFrequenceSauvegarde = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QCheckBox* CBSauvegardeAuto = nullptr;
    QLabel* STCheminBase = nullptr;
    QPushButton* PBOuvrirBase = nullptr;
    PBSelectionZone* PMZone = nullptr;
    cvxDownArrow* DownArrowZone = nullptr;
    QPushButton* PBSuivant = nullptr;
    QPushButton* PBPrecedent = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QFrame* Separator1 = nullptr;
    cvxTopTitle* cvxTopTitle1 = nullptr;

    void Event_Open();
    void PMFormatDates_Open();
    void PMSeparateurDecimal_Open();
    void PMZone_Open();
    void PBSuivant_Action();
    void PBPrecedent_Action();
    void PBOuvrirBase_Action();
    void PBAnnuler_Action();
    void CBProxy_Action();
    void CBSauvegardeAuto_Action();
    bool StaticText9_MouseDown();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WPrefs_Assistant();
    void CreateControls();
    void Terminer();

    bool mOuvert = false;
};
