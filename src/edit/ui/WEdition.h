#pragma once

#include "cvxDBRecord.h"
#include "cvxFicheFilm.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <functional>
#include <optional>

class PBSelectionZone;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class cvxButton;
class cvxComboBox;
class cvxDownArrow;
class cvxPicture;
class cvxTextArea;
class cvxTextField;
class cvxTopTitle;
struct cvxLookupFusion;

// The film edit window: opened only through EditerFilm, modally over the main window, on a new
// film ("Ajouter", id "-1") or on a stored one ("Modifier" and its ID). There is at most one; a
// closed window is gone, and the next one starts from empty properties.
class WEdition : public QDialog
{
    Q_OBJECT

public:
    // The open window, or a new one.
    [[nodiscard]] static WEdition* Instance(QWidget* parent = nullptr);
    ~WEdition() override;

    // Opens the window on a film and returns once it has closed. A stored film that can't be read
    // is reported and the window does not open.
    static void EditerFilm(const QString& mode, const QString& id, QWidget* parent = nullptr);

    // State the window's handlers share, and other windows read and write.
    QString Action;
    QImage image;
    cvxDBRecord MonFilm;
    QString sBAType;
    QString sMediaType;
    QString sModifierMedia;

    // The form's controls, by their names, in form order.
    QTabWidget* TabPanel1 = nullptr;
    cvxTextArea* EFCommentaires = nullptr;
    cvxTextArea* EFRealisateurs = nullptr;
    cvxTextArea* EFActeurs = nullptr;
    cvxTextArea* EFSynopsis = nullptr;
    QLabel* STSynopsis = nullptr;
    QLabel* STActeurs = nullptr;
    QLabel* STRealisateurs = nullptr;
    QLabel* STCommentaires = nullptr;
    cvxComboBox* CBPays = nullptr;
    QLabel* STsur10 = nullptr;
    QComboBox* PMNote = nullptr;
    QLabel* STNote = nullptr;
    cvxTextField* EFAnnee = nullptr;
    QLabel* STAnnee = nullptr;
    QLabel* STmn = nullptr;
    cvxTextField* EFDuree = nullptr;
    QLabel* STDuree = nullptr;
    cvxComboBox* CBGenre = nullptr;
    QLabel* STPays = nullptr;
    QLabel* STGenre = nullptr;
    QCheckBox* CBFilmVu = nullptr;
    QLabel* STZone = nullptr;
    cvxComboBox* CBEdition = nullptr;
    QLabel* STEdition = nullptr;
    QWidget* UpDownArrows1 = nullptr;
    QToolButton* UpDownArrowsUp = nullptr; // the up-down arrows' two halves
    QToolButton* UpDownArrowsDown = nullptr;
    cvxTextField* EFNbDVD = nullptr;
    QLabel* StNbreSupport = nullptr;
    cvxComboBox* CBSupport = nullptr;
    QLabel* STSupport = nullptr;
    cvxTextField* EFReference = nullptr;
    QLabel* STReference = nullptr;
    QLabel* STSousTitres = nullptr;
    QLabel* STLangue = nullptr;
    QLabel* STAudio = nullptr;
    cvxComboBox* CBAudio = nullptr;
    cvxComboBox* CBLangue = nullptr;
    cvxComboBox* CBSousTitres = nullptr;
    cvxTextArea* EFBonus = nullptr;
    QLabel* STBonus = nullptr;
    QLineEdit* EFMediaChemin = nullptr;
    QLabel* STLienVersLeFilm = nullptr;
    QLineEdit* EFBAChemin = nullptr;
    QLabel* STBandeAnnonce = nullptr;
    QToolButton* BBLireBA = nullptr;
    QToolButton* BBEditerBA = nullptr;
    QToolButton* BBEffacerBA = nullptr;
    QToolButton* BBLireLienFilm = nullptr;
    QToolButton* BBEditerLienFilm = nullptr;
    QToolButton* BBEffacerLienFilm = nullptr;
    QGroupBox* GBEntree = nullptr;
    cvxComboBox* CBEntreeType = nullptr;
    QLabel* STEntreeType = nullptr;
    QLabel* STSource = nullptr;
    cvxComboBox* CBLieuAchat = nullptr;
    QLabel* STEntreeDate = nullptr;
    cvxTextField* EFDateAchat = nullptr;
    QLabel* STEntreePrix = nullptr;
    cvxTextField* EFPrixAchat = nullptr;
    QLabel* STEntreeEuro = nullptr;
    QCheckBox* CBVendu = nullptr;
    QGroupBox* GBVente = nullptr;
    cvxTextField* EFDateVente = nullptr;
    cvxTextField* EFPrixVente = nullptr;
    QLabel* STSortieType = nullptr;
    QLabel* STDestinataire = nullptr;
    QLabel* STSortieDate = nullptr;
    QLabel* STSortiePrix = nullptr;
    QLabel* STSortieEuro = nullptr;
    cvxComboBox* CBSortieType = nullptr;
    cvxComboBox* CBLieuVente = nullptr;
    cvxPicture* CAfficheEdition = nullptr;
    QLabel* STTailleAffiche = nullptr;
    PBSelectionZone* PBZone = nullptr;
    cvxDownArrow* DownArrowZone = nullptr;
    QPushButton* PBAfficheImporter = nullptr;
    QPushButton* PBAfficheCouper = nullptr;
    QPushButton* PBAfficheCopier = nullptr;
    QPushButton* PBAfficheColler = nullptr;
    QPushButton* PBAfficheEffacer = nullptr;
    QPushButton* PBAfficheExporter = nullptr;
    QPushButton* PBOk = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    cvxPicture* CAffiche = nullptr;
    cvxTextField* EFTitreVF = nullptr;
    QLabel* STTitre = nullptr;
    QLabel* STTitreVO = nullptr;
    cvxTextField* EFTitreVO = nullptr;
    cvxButton* cvxButton1 = nullptr;
    cvxTopTitle* TopTitle = nullptr;

    // The menu bar's Films items the window serves while it is in front, by their item names.
    QAction* FilmsInternet = nullptr;
    QAction* ModeEditionFilm = nullptr;
    QAction* ModeEditionAffiche = nullptr;
    QAction* ModeEditionInformationSupport = nullptr;
    QAction* ModeEditionEntreeSortie = nullptr;

    // The form and the film.
    void RemplirFiche();
    // Selects the last row whose tag is the text (letter case ignored); none when no row has it.
    static void PositionneComboBox(QComboBox* combo, const QString& texte);
    // Shows every failure of the form in one error window; true when it may be saved.
    [[nodiscard]] bool ControleFiche();
    // Saves the form's film; a failure is shown and nothing of the main window changes.
    [[nodiscard]] bool EnregistrerFilm();

    // The poster.
    void CollerAffiche();
    void CopierAffiche();
    void CouperAffiche();
    void EffacerAffiche();
    void ExporterAffiche();
    void ImporterAffiche();

    // Window events.
    void Event_Open();
    void Event_Activate();
    void Event_EnableMenuItems();

    // Menu handlers; each answers that it handled the command.
    bool _FilmsInternet_Action();
    bool _ModeEditionAffiche_Action();
    bool _ModeEditionEntreeSortie_Action();
    bool _ModeEditionFilm_Action();
    bool _ModeEditionInformationSupport_Action();

public slots:
    void UpDownArrows1_Up();
    void UpDownArrows1_Down();
    void EFMediaChemin_TextChange();
    void EFBAChemin_TextChange();
    void BBLireBA_Action();
    void BBEditerBA_Action();
    void BBEffacerBA_Action();
    void BBLireLienFilm_Action();
    void BBEditerLienFilm_Action();
    void BBEffacerLienFilm_Action();
    void CBVendu_Action();
    bool CAfficheEdition_MouseDown(int x, int y);
    void CAfficheEdition_ConstructContextualMenu(const QPoint& position);
    void PBAfficheImporter_Action();
    void PBAfficheCouper_Action();
    void PBAfficheCopier_Action();
    void PBAfficheColler_Action();
    void PBAfficheEffacer_Action();
    void PBAfficheExporter_Action();
    void PBOk_Action();
    void PBAnnuler_Action();
    void CAffiche_MouseDown(int x, int y);
    void cvxButton1_Action();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WEdition(QWidget* parent = nullptr);

    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void _CreateControls3();
    void AddMenuHandlers();
    void connectEvents();

    // Names the control and keeps its place in window coordinates, which placeControls applies
    // inside whatever parent holds it.
    template <typename T> T* creer(QWidget* parent, const char* nom, int left, int top, int width, int height);
    QLabel* etiquette(QWidget* parent, const char* nom, const QString& texte, int left, int top, int width, int height,
                      Qt::Alignment alignement = Qt::AlignRight | Qt::AlignVCenter);
    cvxComboBox* liste(QWidget* parent, const char* nom, int left, int top, int width, int height);
    void placeControls();

    // The form's values as typed, and back.
    [[nodiscard]] cvxFicheFilm lireFiche() const;
    [[nodiscard]] static cvxFicheFilm::Formats formats();
    // Makes a picture that passed the size rule the poster, shown with its label.
    void afficherAffiche(const QImage& affiche);
    // The lookup's checked found values, written into the controls; nothing is saved.
    void Fusionner(const cvxLookupFusion& fusion);
    void retirerAffiche();
    void boutonsAffiche(bool avecAffiche);
    // Reads a dropped picture file; a file of another kind or no picture gives nothing.
    void deposerFichier(const QString& chemin);
    [[nodiscard]] static bool fichierImageAccepte(const QString& chemin);
    [[nodiscard]] static bool pressePapierAvecImage();

    QList<QWidget*> mPages;
    // The stored film's form as RemplirFiche showed it: what still reads so at OK was not changed.
    std::optional<cvxFicheFilm> mFicheMontree;
    // A save that went unanswered: the ID the film has on the server if it kept it, -1 otherwise.
    qint64 mSansReponse = -1;
    // The pick lists were read as the window opened; a window whose lists could not be read does
    // not open.
    bool mListesLues = true;

    static inline QPointer<WEdition> sInstance;
};
