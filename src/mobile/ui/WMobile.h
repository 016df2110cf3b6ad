#pragma once

#include "HTTPServer.h"
#include "cvxMobileExport.h"
#include "cvxSearchButton.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;
class cvxDownArrow;
class cvxRunGuard;
class cvxTextField;
class cvxTopTitle;

// What the main window hands the mobile window: its list's selection and its side panel's
// searches.
struct cvxMobileChoix
{
    QList<qint64> selection;
    cvxSideSearches recherches;
};

// The mobile window: page 1 builds the mobile database from the chosen films, page 2 hands it
// over by file sharing or by the transfer server.
class WMobile : public QDialog
{
    Q_OBJECT

public:
    explicit WMobile(const cvxMobileChoix& choix, QWidget* parent = nullptr);
    ~WMobile() override;

    // The open window, or a new one; shown as a sheet of the parent.
    static WMobile* Ouvrir(const cvxMobileChoix& choix, QWidget* parent);

    // Asks before an existing mobile file is replaced; true means replace.
    virtual bool ConfirmerEcrasementMobile();
    // The folder chosen for file sharing, empty when cancelled.
    virtual QString ChoisirDossierPartage();

    std::unique_ptr<HTTPServer> server;
    QString serverFiles;

    cvxTopTitle* cvxTopTitle1 = nullptr;
    QStackedWidget* PagePanel1 = nullptr;
    QPushButton* PBSuivant = nullptr;
    QPushButton* PBAnnuler1 = nullptr;
    QGroupBox* GBOptions = nullptr;
    QComboBox* PMTailleMaxAffiche = nullptr;
    QLabel* STPixels = nullptr;
    QCheckBox* CBInclureAffiches = nullptr;
    QCheckBox* CBAfficherLesArticlesALaFin = nullptr;
    QRadioButton* RBTitreArticleMode1 = nullptr;
    QLabel* STAfficher = nullptr;
    QRadioButton* RBTitreArticleMode2 = nullptr;
    QCheckBox* CBSupprimerXBMC = nullptr;
    QCheckBox* CBReduireAffiches = nullptr;
    QGroupBox* GBSelection = nullptr;
    QRadioButton* RBExporterSelection = nullptr;
    QRadioButton* RBExporterResultatRecherche = nullptr;
    cvxSearchButton* PBRecherche = nullptr;
    cvxDownArrow* cvxDownArrow1 = nullptr;
    QProgressBar* ProgressBarMobile = nullptr;
    QPushButton* PBFermer = nullptr;
    QLabel* CEtat = nullptr;
    QLabel* STEtat = nullptr;
    QLabel* STCompteurs = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* STPort = nullptr;
    cvxTextField* EFPort = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* STDetail = nullptr;
    QLabel* STAdresse = nullptr;
    QLabel* STInfoCnxAdresse = nullptr;
    QLabel* STPortCnx = nullptr;
    QLabel* STInfoCnxPort = nullptr;
    QLabel* STLibellePartage = nullptr;
    QPushButton* PBPartageFichier = nullptr;
    QPushButton* PBDemarrer = nullptr;
    QPushButton* PBArreter = nullptr;
    QLabel* STTransfert = nullptr;
    QProgressBar* PBTransfert = nullptr;
    QTimer* TimerHTTP = nullptr;
    QTimer* TimerMobile = nullptr;

    void PBSuivant_Action();
    void PBAnnuler1_Action();
    void CBInclureAffiches_Action();
    void CBAfficherLesArticlesALaFin_Action();
    void CBReduireAffiches_Action();
    void RBExporterSelection_Action();
    void RBExporterResultatRecherche_Action();
    void PBFermer_Action();
    void PBPartageFichier_Action();
    void PBDemarrer_Action();
    void PBArreter_Action();
    void TimerHTTP_Action();
    void TimerMobile_Action();
    void EtatServeur(bool enMarche);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void Event_Open();
    void ReactiverPage1();
    void ErreurServeur(qint64 code);
    [[nodiscard]] cvxMobileExport::Options options() const;
    [[nodiscard]] QString fichierMobile() const;

    cvxMobileChoix m_choix;
    cvxMobileExport m_export;
    // While the films are copied, the copy owns the program; Cancel and the close box stop it.
    std::unique_ptr<cvxRunGuard> mGarde;
    bool mArret = false;
    // A tick's copy is under way: a wait inside it may hand Cancel its turn.
    bool mDansCopie = false;

    static QPointer<WMobile> s_instance;
};
