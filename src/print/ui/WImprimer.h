#pragma once

#include "cvxPrintEngine.h"
#include "cvxPrintJob.h"
#include "cvxSearchButton.h"

#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPrinter;
class QProgressDialog;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;
class cvxDownArrow;
class cvxPrintFile;
class cvxSearchButton;
class cvxProcessRun;
class cvxTextField;
class cvxTopTitle;

// The print window: what to print, which films, in which order and under which title; then a
// page setup, a printer, and the print run off the GUI thread under a progress dialog.
class WImprimer : public QDialog
{
    Q_OBJECT

public:
    // The open print window, or a new one.
    [[nodiscard]] static WImprimer* instance();
    ~WImprimer() override;

    // Shown as a sheet of the parent with its first choices (the Print command and button).
    void Afficher(QWidget* parent);
    // The same with the main list's selection, or the current loans, chosen; each returns once
    // the window has closed.
    void ImprimerSelection(QWidget* parent);
    void ImprimerPretsEnCours(QWidget* parent);

    // The job a Print would run now, from the controls and the settings.
    [[nodiscard]] cvxPrintJob Job() const;
    [[nodiscard]] bool Printing() const { return mEngine != nullptr; }

    cvxTopTitle* cvxTopTitle1 = nullptr;
    QGroupBox* GBTitre = nullptr;
    cvxTextField* EFTitre = nullptr;
    QGroupBox* GBSelection = nullptr;
    QRadioButton* RBSelectionListe = nullptr;
    QRadioButton* RBSelectionRecherche = nullptr;
    cvxSearchButton* PMRecherche = nullptr;
    cvxDownArrow* DownArrowLibrairie = nullptr;
    QRadioButton* RBSelectionDepuisLe = nullptr;
    cvxTextField* EFDepuisLe = nullptr;
    QRadioButton* RBSelectionEmprunteurs = nullptr;
    QRadioButton* RBSelectionFilmsEmpruntes = nullptr;
    QRadioButton* RBSelectionPretsEnCours = nullptr;
    QGroupBox* GBFormat = nullptr;
    QRadioButton* RBListe = nullptr;
    QRadioButton* RBCatalogue = nullptr;
    QRadioButton* RBPlanche = nullptr;
    QLabel* StaticText1 = nullptr;
    QStackedWidget* PagePanel1 = nullptr;
    QRadioButton* RBListeModele = nullptr;
    QPushButton* PBTheme = nullptr;
    cvxDownArrow* DownArrowModele = nullptr;
    QRadioButton* RBListeReglage = nullptr;
    QPushButton* PBColonnes = nullptr;
    cvxDownArrow* DownArrowColonnes = nullptr;
    QRadioButton* RBCatalogueReference = nullptr;
    QRadioButton* RBCatalogueID = nullptr;
    QRadioButton* RBPlancheAvecTitre = nullptr;
    QRadioButton* RBPlancheSansTitre = nullptr;
    QCheckBox* CBInclureSansAffiche = nullptr;
    QGroupBox* GBTri = nullptr;
    QLabel* StaticText2 = nullptr;
    QComboBox* PMTri1 = nullptr;
    QLabel* StaticText3 = nullptr;
    QComboBox* PMTri2 = nullptr;
    QComboBox* PMSensTri1 = nullptr;
    QComboBox* PMSensTri2 = nullptr;
    QPushButton* PBFormatImpression = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QPushButton* PBImprimer = nullptr;

    // The page setup of the next print; none until one is confirmed.
    std::unique_ptr<QPrinter> imprimante;
    QString settings;
    QString nomTheme;
    QString nomColonnes;
    // The progress dialog of a running print.
    QProgressDialog* progression = nullptr;

public slots:
    void PBImprimer_Action();
    void PBAnnuler_Action();
    void PBFormatImpression_Action();
    void RBListe_Action();
    void RBCatalogue_Action();
    void RBPlanche_Action();
    void RBListeReglage_Action();
    void RBListeModele_Action();
    void PBTheme_Open();
    void PBTheme_Action();
    void PBColonnes_Open();
    void PBColonnes_Action();
    void PMTri1_Open();
    void PMTri2_Open();
    void PMSensTri_Open(QComboBox* menu);
    void RBSelection_Action();
    void RBSelectionListe_Open();
    void EFTitre_Open();
    void EFTitre_TextChange();

signals:
    // A print run has ended, done or cancelled.
    void printFinished(bool cancelled);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    explicit WImprimer(QWidget* parent = nullptr);
    void CreateControls();
    void OpenControls();
    // Shown as a sheet of the parent, then back to the caller once the window has closed.
    void ShowAndWait(QWidget* parent);
    void Lance(cvxPrintJob job);
    void FinImpression();
    void MontreProgression();
    void Verrouille(bool locked);
    [[nodiscard]] cvxPrintJob::Selection Selection() const;
    [[nodiscard]] QString FormatDates() const;

    QButtonGroup* mSelection = nullptr;
    QList<QWidget*> mLocked;
    std::unique_ptr<cvxPrintEngine> mEngine;
    std::unique_ptr<cvxPrintFile> mFile;
    // Written by the run's thread, read once it is gone.
    cvxPrintEngine::Outcome mOutcome = cvxPrintEngine::Outcome::Failed;
    std::unique_ptr<cvxProcessRun> mRun;
    QTimer* mProgressTimer = nullptr;
};
