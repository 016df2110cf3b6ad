#pragma once

#include "cvxDBRecord.h"
#include "cvxLookupSession.h"
#include "cvxLookupSources.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class cvxButton;
class cvxLookupRequests;
class cvxLookupScriptRunner;
struct cvxLookupReaders;
class cvxDatabase;
class cvxDownArrow;
class cvxPicture;
class cvxTextArea;
class cvxTextField;
class cvxTopTitle;

// The internet lookup window: one film, or each film of a batch, looked up on one data source and
// reviewed before the merge. Its state is the session; the window shows it and hands the user's
// actions to it. At most one exists; each opening builds a new one.
class WRechercheInternet : public QDialog
{
    Q_OBJECT

public:
    // The open lookup window, created when none is open.
    [[nodiscard]] static WRechercheInternet* instance(QWidget* parent = nullptr);
    // The open one, or nullptr.
    [[nodiscard]] static WRechercheInternet* openInstance();

    // List mode: the selected films of the profile's database, looked up in turn.
    static int OuvrirListe(QWidget* parent, cvxDatabase* db, const QList<qint64>& selection);
    // Edit mode: the film of the edit window, whose current values come from its controls; OK
    // hands the checked values to fusionner, which writes them into the edit window.
    static int OuvrirEdition(QWidget* parent, const cvxLookupEdition& valeursActuelles,
                             const std::function<void(const cvxLookupFusion&)>& fusionner);

    // Whether the window handles the window event of that name.
    [[nodiscard]] static bool IsEventImplemented(const QString& eventName);

    // Set before the window is shown: "Liste" or "Edition".
    void setModeRecherche(const QString& mode);
    void setDatabase(cvxDatabase* db);
    void setSelection(const QList<qint64>& ids);
    void setValeursActuelles(const cvxLookupEdition& valeurs);
    void setFusionEdition(const std::function<void(const cvxLookupFusion&)>& fusionner);

    [[nodiscard]] QString modeRecherche() const { return mModeRecherche; }

    cvxLookupSession session;

    // Search side.
    QFrame* Separator1 = nullptr;
    QLabel* STEtat = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* PBOK = nullptr;
    QTreeWidget* LBDecode = nullptr;
    QPushButton* PBCancelDebug = nullptr;
    QGroupBox* GBRecherche = nullptr;
    QLabel* STMotCle = nullptr;
    cvxTextField* EFUrl = nullptr;
    QLabel* STSiteRecherche = nullptr;
    QLabel* STMotCle1 = nullptr;
    QLabel* STTitre = nullptr;
    QFrame* Separator2 = nullptr;
    QTreeWidget* LBTitres = nullptr;
    QLabel* STEtatListe = nullptr;
    QStackedWidget* PPOptions = nullptr;
    QRadioButton* RBDVDfrMotsCles = nullptr;
    QRadioButton* RBDVDfrEAN = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* CBRoles = nullptr;
    QLineEdit* EFAnnee = nullptr;
    QCheckBox* CBInclure1 = nullptr;
    QCheckBox* CBInclure2 = nullptr;
    QRadioButton* RBRadio1 = nullptr;
    QRadioButton* RBRadio2 = nullptr;
    QRadioButton* RBRadio11 = nullptr;
    QRadioButton* RBRadio12 = nullptr;
    QPushButton* PMSite = nullptr;
    cvxDownArrow* cvxDownArrow2 = nullptr;

    // Review side.
    cvxButton* cvxButton1 = nullptr;
    QStackedWidget* PPGoStop = nullptr;
    QPushButton* PBStop = nullptr;
    QPushButton* PBGo = nullptr;
    cvxTopTitle* cvxTopTitle1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QTreeWidget* LBDetail = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* STDetailLigneActuelle = nullptr;
    QLabel* STTailleImageActuelle = nullptr;
    cvxPicture* CAfficheActuelle = nullptr;
    QProgressBar* ProgressBar2 = nullptr;
    cvxPicture* CAfficheInternet = nullptr;
    QFrame* Separator3 = nullptr;
    cvxTextArea* STDetailLigne = nullptr;
    QLabel* STTailleImage = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PMListeAffiches = nullptr;
    cvxDownArrow* cvxDownArrow3 = nullptr;
    QPushButton* PBFilmSuivant = nullptr;
    QLabel* STCompteur = nullptr;
    QPushButton* PBFilmPrecedent = nullptr;
    QPushButton* PBFilmMAJPrecedent = nullptr;
    QPushButton* PBFilmMAJSuivant = nullptr;

    // The list, detail and picture requests with the run's download cache.
    cvxLookupRequests* Requetes = nullptr;
    // The poster of the menu on its way, -1 when none: it becomes the chosen one once shown.
    qint64 indiceAfficheDemandee = -1;

    // Columns of LBDetail.
    enum ColonneDetail
    {
        kColAction,
        kColChamp,
        kColInternet,
        kColActuelle,
    };

    void LancerRecherche();
    void RechercheListeEnCours(bool running);
    void RemplirValeursActuelles();
    // The session's review rows, the current poster and the title as the session holds them.
    void AfficherValeursActuelles();
    void RemplirDetail();
    // List mode: saves the checked found values into the film under review; false, with the SQL
    // error shown, when the database refused.
    bool MettreAJourFilm();
    void FilmSuivant();
    void FilmPrecedent();
    void SuggestionMotCle(const QString& title);
    [[nodiscard]] static bool isEAN(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    ~WRechercheInternet() override;

public slots:
    void done(int result) override;
    void reject() override;

private:
    explicit WRechercheInternet(QWidget* parent);

    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    // Places a control from window coordinates, whatever its parent.
    void placer(QWidget* control, int left, int top, int width, int height, int locks);

    void Event_Open();
    void Event_Close();
    void Event_Resized();

    void PBCancelDebug_Action();
    void EFUrl_GotFocus();
    void LBTitres_Open();
    void LBTitres_Change();
    void RBDVDfrMotsCles_Action();
    void RBDVDfrEAN_Action();
    void CBRoles_Action();
    void PMSite_Open();
    void PMSite_Action();
    void cvxButton1_Action();
    void PBStop_Action();
    void PBGo_Action();
    void LBDetail_Open();
    void PushButton1_Action();
    void PushButton2_Action();

    void LanceRechercheDetail(int row);
    void PBOK_Action();
    void LBDetail_Change();
    void LBDetail_ItemChanged(QTreeWidgetItem* item, int column);
    void STDetailLigne_TextChange();
    void PMListeAffiches_Action();
    void CAfficheActuelle_MouseDown();
    void CAfficheInternet_MouseDown();
    void PBFilmSuivant_Action();
    void PBFilmPrecedent_Action();
    void PBFilmMAJSuivant_Action();
    void PBFilmMAJPrecedent_Action();
    // Shows the session's review rows in LBDetail, and the batch buttons' states.
    void AfficherRevue();
    void AfficherLot();
    void BrancherRevue();
    // Reads the film at the batch position; its failure is shown and leaves no film under review.
    bool LireFilmSousRevue();
    void Deplacer(int sens);
    [[nodiscard]] bool modeEdition() const;
    void SelectionSiteRecherche(const QString& site);
    void SetupOptions(const cvxSourceChoisie& script);
    void DeconnecterSockets();
    // Creates the requests and shows what they tell in the window's controls.
    void BrancherRequetes();
    void BrancherLecteurs();
    // The search script runner: its context, the options it reads and the messages it shows.
    void BrancherScript(cvxLookupReaders& lecteurs);
    void AfficherCandidats();

    QString mModeRecherche;
    cvxDatabase* mDatabase = nullptr;
    std::optional<cvxLookupEdition> mValeursActuelles;
    std::function<void(const cvxLookupFusion&)> mFusionner;
    // Set while the window writes LBDetail itself, so its change handlers don't answer.
    bool mSynchro = false;
    bool mOuvert = false;
    // The session was opened and its first film read before the window showed.
    bool mFilmLu = false;
    bool mFerme = false;
    std::unique_ptr<cvxLookupScriptRunner> mScript;
};
