#pragma once

#include "cvxStatsCount.h"
#include "cvxStatsFigures.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

class CTranche;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;
class STLegende;
class cvxProcessRun;
class cvxProgressWheel;
class cvxStatsPie;
class cvxTopTitle;

// The statistics window: a list of statistics on the left, and the page of the chosen one: the
// database volume, a pie chart of a count with its legend, or the purchase and sale totals.
// Counts and totals run on workers of their own, polled by a timer; while one runs nothing in
// the window can start another or close it.
class WStatistiques : public QDialog
{
    Q_OBJECT

public:
    // The open window, made when there is none.
    [[nodiscard]] static WStatistiques* instance();
    [[nodiscard]] static bool isOpen();
    // Shows the window modal over the main window.
    void ShowWithin(QWidget* parent);
    ~WStatistiques() override;

    // Fields shared with the counts.
    bool bFilmsSortis = false;
    bool bMiseAJourCBSortis = false;
    bool bTriLibelles = false;
    qint64 compteur_autre = 0;
    qint64 indexAchatVente = 0;
    qint64 indexVolumetrie = 0;
    QStringList legende;
    QList<qint64> le_compteur;
    qint64 nombre_element = 0;
    QList<double> pourcentage;
    QString typedeStatistiques;
    QString sTotalAchat, sTotalDVDAchetes, sPrixMoyenAchat;
    QString sPrixTotalVente, sNbDVDVendus, sPrixMoyenVente;
    QString sCoutTotal, sNbDVDTotal, sPrixMoyen;

    // Frame.
    cvxTopTitle* cvxTopTitle1 = nullptr;
    QListWidget* LBSelectionStatistiques = nullptr;
    QStackedWidget* PagePanel1 = nullptr;
    QPushButton* PBOK = nullptr;
    QFrame* Separator3 = nullptr;
    cvxProgressWheel* ProgressWheel1 = nullptr;
    QLabel* STEtat = nullptr;
    QTimer* TimerCalculStatistiques = nullptr;
    QTimer* TimerCalculAchatVente = nullptr;

    // Chart page.
    QGroupBox* GBLegende = nullptr;
    std::array<::CTranche*, 11> CTranche{};
    std::array<::STLegende*, 11> STLegende{};
    QGroupBox* GBGraphique = nullptr;
    cvxStatsPie* Canvas1 = nullptr;
    QGroupBox* GBOptions = nullptr;
    QCheckBox* CBFilmsSortis = nullptr;
    QRadioButton* RBAfficherPourcentages = nullptr;
    QRadioButton* RBAfficherValeurs = nullptr;
    QCheckBox* CBTriLibelles = nullptr;

    // Purchases and sales page.
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr;
    QLabel *STTotalAchat = nullptr, *STTotalDVDAchetes = nullptr, *STPrixMoyenAchat = nullptr;
    QLabel *STPrixTotalVente = nullptr, *STNbDVDVendus = nullptr, *STPrixMoyenVente = nullptr;
    QLabel *STCoutTotal = nullptr, *STNbDVDTotal = nullptr, *STPrixMoyen = nullptr;

    // Volume page.
    QGroupBox* GroupBox4 = nullptr;
    QLabel* STFormatBase = nullptr;
    QLabel *STNombreFilms = nullptr, *STNombreAffiches = nullptr, *STNombreEmprunts = nullptr;
    QLabel* STPoidsAffiches = nullptr;
    QLabel* STInformationsComplementaires = nullptr;

    void CalculStatistiques();
    void CalculAchatVente();
    void CalculVolumetrie();
    void AfficheLegende();

    // True while a count or the totals run.
    [[nodiscard]] bool Calcule() const;

    void LBSelectionStatistiques_Change();
    void CBFilmsSortis_Action();
    void RBAfficher_Action();
    void CBTriLibelles_Action();
    void PBOK_Action();
    void TimerCalculStatistiques_Action();
    void TimerCalculAchatVente_Action();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WStatistiques();
    void CreateControls();
    void CreatePurchasePage(QWidget* page);
    void CreateVolumePage(QWidget* page);
    void LBSelectionStatistiques_Open();
    void STFormatBase_Open();
    void EntrerCalcul();
    [[nodiscard]] QString TagSelectionne() const;

    std::unique_ptr<cvxProcessRun> mRunStatistiques;
    std::unique_ptr<cvxProcessRun> mRunAchatVente;
    std::shared_ptr<std::optional<cvxStatsResult>> mResultat;
    struct Totals;
    std::shared_ptr<Totals> mTotaux;

    // The last read of the counts failed: told, and a window that opened on it does not show.
    bool mVolumetrieNonLue = false;

    static QPointer<WStatistiques> sInstance;
};
