#pragma once

#include "cvxClock.h"
#include "cvxExportOptions.h"
#include "cvxRunGuard.h"
#include "cvxSearchButton.h"

#include <QDateTime>
#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTimer;
class cvxCanvas;
class cvxDownArrow;
class cvxExportRun;
class cvxLBTrace;
class cvxProcessRun;
class cvxTextField;
class cvxTopTitle;
struct cvxExportPoll;

// The export window: films, loans and posters as the program's XML files, as CSV files or as
// media-center files, and the full XML backup of the profile. The run goes on a worker thread with
// its own database connection; the window's timer polls it for the film, the bar and the log.
class WExporter : public QDialog
{
    Q_OBJECT

public:
    // The open export window, or a new one.
    [[nodiscard]] static WExporter* instance();
    // A window whose backup folder and log lines take "now" from a clock; instance() makes one on
    // the system's.
    explicit WExporter(QWidget* parent = nullptr, cvxClock clock = {});
    ~WExporter() override;

    // Shown within the parent without presets (the toolbar button and the File menu).
    void Afficher(QWidget* parent);
    // Shown within the parent, ready to export the main list's selection as XML.
    void ExporterSelection(QWidget* parent);

    // The options an export started now would run with, read from the form.
    [[nodiscard]] cvxExportOptions Options() const;
    [[nodiscard]] bool Running() const;

    // Run state.
    bool bSauvegarde = false;
    bool bStopper = false;
    qint64 compteur_affiche = 0;
    qint64 compteur_emprunt = 0;
    qint64 compteur_film = 0;
    qint64 indiceTraitement = 0;
    QList<qint64> listeID;
    qint64 nbFilms = 0;
    QString RepertoireExportation;

    // The form, in creation order.
    QStackedWidget* PagePanel1 = nullptr;
    QPushButton* PBExporter = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QPushButton* PBFermer = nullptr;
    QPushButton* PBArreter = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* STTitreFilm = nullptr;
    cvxCanvas* Canvas1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* STCompteur = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    cvxLBTrace* LBErreurs = nullptr;
    QLabel* STErreurs = nullptr;
    QTabWidget* TabPanel1 = nullptr;
    QCheckBox* CBExporterFilms = nullptr;
    cvxTextField* EFNomFichierFilms = nullptr;
    QCheckBox* CBExporterEmprunts = nullptr;
    cvxTextField* EFNomFichierEmprunts = nullptr;
    QCheckBox* CBExporterAffiches = nullptr;
    cvxTextField* EFSousDossierAffiches = nullptr;
    QCheckBox* CBRedimensionnerAffiches = nullptr;
    cvxTextField* EFAfficheLargeurMax = nullptr;
    cvxTextField* EFAfficheHauteurMax = nullptr;
    QLabel* STCroix = nullptr;
    QCheckBox* CBInclureNomFilm = nullptr;
    QCheckBox* CBExporterFilmsCSV = nullptr;
    cvxTextField* EFNomFichierFilmsCSV = nullptr;
    QCheckBox* CBExporterEmpruntsCSV = nullptr;
    cvxTextField* EFNomFichierEmpruntsCSV = nullptr;
    QCheckBox* CBExporterAffichesCSV = nullptr;
    cvxTextField* EFSousDossierAffichesCSV = nullptr;
    QCheckBox* CBRedimensionnerAffichesCSV = nullptr;
    cvxTextField* EFAfficheLargeurMaxCSV = nullptr;
    cvxTextField* EFAfficheHauteurMaxCSV = nullptr;
    QLabel* STCroixCSV = nullptr;
    QCheckBox* CBInclureNomFilmCSV = nullptr;
    QComboBox* PMSeparateurCSV = nullptr;
    QLabel* StaticText10 = nullptr;
    QComboBox* PMEncodageCSV = nullptr;
    QLabel* STEncodageCSV = nullptr;
    QCheckBox* CBLibellesCSV = nullptr;
    QFrame* Separator1 = nullptr;
    QCheckBox* CBXBMCCreerFichierISO = nullptr;
    QCheckBox* CBXBMCUtiliserLien = nullptr;
    QCheckBox* CBXBMCSousDossier = nullptr;
    QCheckBox* CBXBMCInclureAffiches = nullptr;
    QCheckBox* CBXBMCInclureTagsCommentaires = nullptr;
    QLabel* StaticText1 = nullptr;
    QCheckBox* CBXBMCTitreVO = nullptr;
    QPushButton* PBSauvegarde = nullptr;
    QGroupBox* GroupBox9 = nullptr;
    QRadioButton* RBExporterSelection = nullptr;
    QRadioButton* RBExporterResultatRecherche = nullptr;
    cvxSearchButton* PBRecherche = nullptr;
    cvxDownArrow* DownArrowLibrairie = nullptr;
    cvxTopTitle* cvxTopTitle1 = nullptr;
    QTimer* TimerExport = nullptr;

public slots:
    void PBExporter_Action();
    void PBAnnuler_Action();
    void PBFermer_Action();
    void PBArreter_Action();
    void STTitreFilm_Open();
    void LBErreurs_LinesAdded();
    void TabPanel1_Change();
    // Any box of the XML (0) or CSV (1) tab: what the tab's boxes enable.
    void CBExporter_Action(int tab);
    // The file names of both tabs.
    void EFNomFichier_Open();
    void PMEncodageCSV_Open();
    void PBSauvegarde_Action();
    void RBExporterSelection_Open();
    void RBExporterSelection_Action();
    void RBExporterResultatRecherche_Action();
    void TimerExport_Action();
    void Event_Open();

signals:
    // A run has ended, whatever its outcome.
    void exportFinished();

protected:
    void reject() override;

private:
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void CreateOutputControls(int tab);
    void OpenControls();
    // The folder chosen in a folder dialog; empty when cancelled.
    [[nodiscard]] QString ChoisirDossier(const QString& titre, const QString& action);
    void LancerExport();
    void FinExport();

    // The controls of the outputs the XML and CSV tabs share, by tab.
    struct Outputs
    {
        QCheckBox* films = nullptr;
        cvxTextField* nomFilms = nullptr;
        QCheckBox* emprunts = nullptr;
        cvxTextField* nomEmprunts = nullptr;
        QCheckBox* affiches = nullptr;
        cvxTextField* sousDossier = nullptr;
        QCheckBox* redimensionner = nullptr;
        cvxTextField* largeur = nullptr;
        cvxTextField* hauteur = nullptr;
        QLabel* croix = nullptr;
        QCheckBox* inclureNomFilm = nullptr;
    };

    cvxClock mClock;
    std::array<Outputs, 2> mOutputs;
    std::unique_ptr<cvxProcessRun> mRun;
    // While the export goes, it owns the program; the close box is Stop.
    std::unique_ptr<cvxRunGuard> mGarde;
    std::shared_ptr<cvxExportPoll> mPoll;
    std::shared_ptr<cvxExportRun> mExport;
};
