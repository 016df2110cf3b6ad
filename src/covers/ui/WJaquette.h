/*
 * Declares the window that turns the films selected in a database into printable covers, and the
 * pop-up menu type it uses for fonts and sizes. The controls themselves hold the choices:
 * Options() reads them into one structure, InitialiseJaquette() makes the sheet for the chosen
 * format, and DessineJaquette() draws the faces and refreshes the preview. Colours, custom sizes,
 * the current film and the flags that hold back drawing come from cvxCoverState. A window is
 * obtained through instance() or Afficher(), since the constructor is private, and its controls
 * are public pointers that stay null until they are created.
 */
#pragma once

#include "cvxCoverDrawing.h"
#include "cvxCoverState.h"

#include <QComboBox>
#include <QDialog>

#include <functional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class cvxCanvas;
class cvxDatabase;
class cvxDownArrow;
class cvxSelectPict;
class cvxTextField;
class cvxTopTitle;
class cvxUpDownArrows;

// A pop-up menu that its window fills when it opens its controls.
class WJaquetteMenu : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    // Nothing is filled here: the slot connected to Open does the work. The filling methods clear
    // the menu first, so opening a menu a second time also puts it back on its starting row.
    void open() { emit Open(); }

signals:
    void Open();
};

// The cover window: lays out a printable cover for each film selected in the main list, one
// film at a time, with its format, its options and its preview.
class WJaquette : public QDialog, public cvxCoverState
{
    Q_OBJECT

public:
    // The open cover window, or a new one built and opened on the database's selected films.
    // Nothing, after showing why, when no film is selected or the first one can't be read.
    [[nodiscard]] static WJaquette* instance(cvxDatabase* db, QWidget* parent = nullptr);
    // The cover window shown modal within the parent on the database's selected films.
    static WJaquette* Afficher(QWidget* parent, cvxDatabase* db);
    // No unregistering is needed on destruction, because instance() finds the window through a
    // QPointer, which turns null when the window goes.
    ~WJaquette() override;

    // Controls, in the order the window creates them.
    QGroupBox* GBApercu = nullptr;
    // Shown in place of Canvas1 while InitDefaut() sets the controls, and hidden again before the
    // cover is drawn.
    QProgressBar* ProgressWheel1 = nullptr;
    // Shows the cover reduced for the screen. InitialiseJaquette() resizes it for each new sheet
    // and centres it in GBApercu, so a size given elsewhere lasts until the next format change.
    cvxCanvas* Canvas1 = nullptr;
    QLabel* STAideApercu = nullptr;
    QPushButton* PBImprimer = nullptr;
    QPushButton* PBFermer = nullptr;
    QLabel* StaticText1 = nullptr;
    QTabWidget* TabPanel1 = nullptr;
    cvxCanvas* PRecto = nullptr;
    QCheckBox* CBRectoTitreVF = nullptr;
    QCheckBox* CBRectoTitreVO = nullptr;
    QCheckBox* CBRectoGenre = nullptr;
    QLabel* StaticText26 = nullptr;
    // Poster size in percent, passed on as recto_taille_affiche. STSlider repeats the value, and
    // the defaults put it at 70.
    QSlider* SliderEchelle = nullptr;
    QLabel* STSlider = nullptr;
    QPushButton* PB70 = nullptr;
    QPushButton* PB100 = nullptr;
    cvxCanvas* PTranche = nullptr;
    cvxCanvas* CanvasAfficherGenre = nullptr;
    QRadioButton* RBTrancheGenreHaut = nullptr;
    QRadioButton* RBTrancheGenreBas = nullptr;
    cvxCanvas* CanvasAfficherVignette = nullptr;
    QRadioButton* RBTrancheVignetteHaut = nullptr;
    QRadioButton* RBTrancheVignetteBas = nullptr;
    cvxCanvas* CanvasAfficherLogo = nullptr;
    QRadioButton* RBTrancheLogoHaut = nullptr;
    QRadioButton* RBTrancheLogoBas = nullptr;
    QCheckBox* CBTrancheInverserTitre = nullptr;
    // Row 0 means the cover's own font and row 1 is a separator, so the font names start at row 2.
    // Options() relies on that layout.
    WJaquetteMenu* PMTranchePolice = nullptr;
    QLabel* StaticText9 = nullptr;
    QLabel* StaticText10 = nullptr;
    // Has two more rows than the general size menu, the "as the cover" entry and a separator. The
    // normal size is therefore row 3 here and row 1 there, and the two row numbers can't be
    // exchanged.
    WJaquetteMenu* PMTrancheTaillePolice = nullptr;
    QCheckBox* CBTrancheAfficherGenre = nullptr;
    QCheckBox* CBTrancheAfficherReference = nullptr;
    QCheckBox* CBTrancheAfficherVignette = nullptr;
    QCheckBox* CBTrancheAfficherLogo = nullptr;
    QCheckBox* CBTrancheLogoInverser = nullptr;
    QCheckBox* CBTrancheTitreGras = nullptr;
    QCheckBox* CBTrancheTitreItalique = nullptr;
    cvxCanvas* CanvasAfficherReference = nullptr;
    QRadioButton* RBTrancheReferenceHaut = nullptr;
    QRadioButton* RBTrancheReferenceBas = nullptr;
    cvxCanvas* PVerso = nullptr;
    QCheckBox* CBVersoLogo = nullptr;
    // Number of synopsis lines to print. It runs from 0 to Hauteur_Synopsis, the count that the
    // last drawing measured; the bonus and comments fields work the same way with their own
    // limits.
    QLineEdit* EFLongueurSynopsis = nullptr;
    QLineEdit* EFLongueurBonus = nullptr;
    QLineEdit* EFLongueurCommentaires = nullptr;
    cvxTextField* EFSaisieLibre = nullptr;
    QCheckBox* CBVersoTitreOriginal = nullptr;
    cvxUpDownArrows* UpDownArrows2 = nullptr;
    QLabel* StaticText17 = nullptr;
    QLabel* StaticText18 = nullptr;
    QCheckBox* CBVersoBonus = nullptr;
    cvxUpDownArrows* UDBonus = nullptr;
    QLabel* STLignesBonus = nullptr;
    QCheckBox* CBVersoCommentaires = nullptr;
    cvxUpDownArrows* UDCommentaires = nullptr;
    QLabel* STLignesCommentaires = nullptr;
    QCheckBox* CBVersoReferenceCD = nullptr;
    cvxCanvas* PCouleurs = nullptr;
    cvxCanvas* CCouleurFondVerso = nullptr;
    QLabel* StaticText4 = nullptr;
    cvxCanvas* CCouleurTexteVerso = nullptr;
    QLabel* StaticText5 = nullptr;
    cvxCanvas* CCouleurFondTranche = nullptr;
    cvxCanvas* CCouleurTexteTranche = nullptr;
    cvxCanvas* CCouleurFondRecto = nullptr;
    cvxCanvas* CCouleurTexteRecto = nullptr;
    QLabel* StaticText20 = nullptr;
    QLabel* StaticText6 = nullptr;
    QLabel* StaticText21 = nullptr;
    QLabel* StaticText22 = nullptr;
    QLabel* StaticText23 = nullptr;
    QLabel* StaticText24 = nullptr;
    QLabel* StaticText25 = nullptr;
    // While checked, a colour picked for one face is given to the other two as well, background to
    // backgrounds and text to texts. Checking it copies nothing by itself.
    QCheckBox* CBCopieCouleurs = nullptr;
    cvxCanvas* PGeneral = nullptr;
    WJaquetteMenu* PMGeneralFonte = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    WJaquetteMenu* PMGeneralTaillePolice = nullptr;
    cvxTextField* EFTitre = nullptr;
    cvxTextField* EFTitreVO = nullptr;
    QLabel* StaticText13 = nullptr;
    QLabel* StaticText14 = nullptr;
    QRadioButton* RBGeneralLogoDVD = nullptr;
    QRadioButton* RBGeneralLogoDivx = nullptr;
    QLabel* STGeneralLogo = nullptr;
    QRadioButton* RBGeneralLogoNero = nullptr;
    QRadioButton* RBGeneralLogoBR = nullptr;
    QFrame* RReglagesGeneral = nullptr;
    QLabel* STReglageGeneral = nullptr;
    QFrame* RReglagesCouleurs = nullptr;
    QLabel* STReglagesCouleurs = nullptr;
    QFrame* RReglagesVerso = nullptr;
    QLabel* STReglagesVerso = nullptr;
    QFrame* RReglagesTranche = nullptr;
    QLabel* STReglagesTranche = nullptr;
    QFrame* RReglagesRecto = nullptr;
    QLabel* STReglagesRecto = nullptr;
    cvxCanvas* PGeneral1 = nullptr;
    // The sheet formats, of which Options() takes the first checked one in its own order. This one
    // is also the fallback when none is checked.
    QRadioButton* RBFormatDVDSlim = nullptr;
    QRadioButton* RBFormatCDEntier = nullptr;
    QRadioButton* RBFormatCD = nullptr;
    QRadioButton* RBFormatCD1FaceBoitier = nullptr;
    QRadioButton* RBFormatCD1Face = nullptr;
    QRadioButton* RBFormatVHS = nullptr;
    QRadioButton* RBFormatDVD = nullptr;
    QRadioButton* RBFormatPerso = nullptr;
    // Usable with the custom format alone: ChoisitFormat() disables it, together with
    // STValeursPerso, for the other formats.
    QPushButton* PBModifierPerso = nullptr;
    // The pictures from here to Canvas20 stand for the format buttons RBFormatDVDSlim to
    // RBFormatVHS, in the same order, and cvxSelectPict1 stands for RBFormatDVD. A click checks
    // the button, whose handler then changes the format.
    cvxSelectPict* Canvas15 = nullptr;
    cvxSelectPict* Canvas16 = nullptr;
    cvxSelectPict* Canvas17 = nullptr;
    cvxSelectPict* Canvas18 = nullptr;
    cvxSelectPict* Canvas19 = nullptr;
    cvxSelectPict* Canvas20 = nullptr;
    QLabel* STValeursPerso = nullptr;
    cvxSelectPict* cvxSelectPict1 = nullptr;
    QFrame* RFormatDVD = nullptr;
    QLabel* STFormatDVD = nullptr;
    QFrame* RFormatPersonnalise = nullptr;
    QLabel* STFormatPerssonalise = nullptr;
    QFrame* RFormatCD = nullptr;
    QLabel* STFormatCD = nullptr;
    QFrame* RFormatVHS = nullptr;
    QLabel* STFormatVHS = nullptr;
    cvxTopTitle* cvxTopTitle1 = nullptr;
    // The two browsing buttons and STCompteur are made visible when more than one film is
    // selected. The counter starts from 1 while indiceSelection starts from 0.
    QPushButton* PBJaquetteSuivante = nullptr;
    QPushButton* PBJaquettePrecedente = nullptr;
    QLabel* STCompteur = nullptr;
    QPushButton* PMThemes = nullptr;
    cvxDownArrow* DownArrowModele = nullptr;

    // The options the faces are drawn from, as the controls hold them now.
    [[nodiscard]] cvxCoverOptions Options() const;

    // The controls in creation order.
    [[nodiscard]] const QList<QWidget*>& Controls() const { return mControls; }

    // The window's own methods.
    void AfficheValeursPerso();
    // Draws on the sheet that InitialiseJaquette() made. It does nothing while bLectureReglages is
    // set or while there is no sheet.
    void DessineJaquette();
    void InitDefaut();
    // Makes a new sheet from the chosen format without drawing the faces on it, so a call to
    // DessineJaquette() has to follow.
    void InitialiseJaquette();
    void InitMenuThemes();
    void RemplirJaquette(const cvxDBRecord& film);

    // Templates. A save ends in one of three ways; only a written file clears the changes mark.
    enum class Enregistrement
    {
        Enregistre, // the file was written
        Abandonne,  // no name given, or the user kept the existing template: nothing written
        Echec       // the write failed, shown to the user; the old file is as it was
    };
    // Saves the options as the template of that name; an empty name or "Default" asks for one.
    Enregistrement EnregistrerReglages(const QString& nom);
    // Applies a template file to the options and redraws; a file that can't be read changes nothing.
    void LireReglages(const QString& fichier);
    // "Save" to the unsaved-changes question.
    [[nodiscard]] bool EnregistrementModification();
    // "Replace" to the question whether the template named NouveauModele may be overwritten.
    [[nodiscard]] bool ConfirmerEcrasementTheme();

public slots:
    void Canvas1_Paint(QPainter& g);
    void PBImprimer_Action();
    void PBFermer_Action();
    void PRecto_Paint(QPainter& g);
    void CBRectoTitreVF_Action();
    void CBRectoTitreVO_Action();
    void CBRectoGenre_Action();
    void SliderEchelle_ValueChanged();
    void PB70_Action();
    void PB100_Action();
    void PTranche_Paint(QPainter& g);
    // The state passed in tells the button turning on from the one turning off. Both report a
    // single change of the pair, and the handler answers the first kind.
    void RBTrancheGenreHaut_Action(bool checked);
    void RBTrancheGenreBas_Action(bool checked);
    void RBTrancheVignetteHaut_Action(bool checked);
    void RBTrancheVignetteBas_Action(bool checked);
    void RBTrancheLogoHaut_Action(bool checked);
    void RBTrancheLogoBas_Action(bool checked);
    void CBTrancheInverserTitre_Action();
    void PMTranchePolice_Open();
    void PMTranchePolice_Change();
    void PMTrancheTaillePolice_Change();
    void PMTrancheTaillePolice_Open();
    void CBTrancheAfficherGenre_Action();
    void CBTrancheAfficherReference_Action();
    void CBTrancheAfficherVignette_Action();
    void CBTrancheAfficherLogo_Action();
    void CBTrancheLogoInverser_Action();
    void CBTrancheTitreGras_Action();
    void CBTrancheTitreItalique_Action();
    void RBTrancheReferenceHaut_Action(bool checked);
    void RBTrancheReferenceBas_Action(bool checked);
    void PVerso_Paint(QPainter& g);
    void CBVersoLogo_Action();
    void EFLongueurSynopsis_TextChange();
    void EFLongueurBonus_TextChange();
    void EFLongueurCommentaires_TextChange();
    void EFSaisieLibre_TextChange();
    void CBVersoTitreOriginal_Action();
    void UpDownArrows2_Down();
    void UpDownArrows2_Up();
    void CBVersoBonus_Action();
    void UDBonus_Down();
    void UDBonus_Up();
    void CBVersoCommentaires_Action();
    void UDCommentaires_Down();
    void UDCommentaires_Up();
    void CBVersoReferenceCD_Action();
    void PCouleurs_Paint(QPainter& g);
    // The result of the colour handlers is false whether a colour was picked or the choice was
    // cancelled, so it can't be used to tell the two apart.
    bool CCouleurFondVerso_MouseDown();
    void CCouleurFondVerso_Paint(QPainter& g);
    bool CCouleurTexteVerso_MouseDown();
    void CCouleurTexteVerso_Paint(QPainter& g);
    bool CCouleurFondTranche_MouseDown();
    void CCouleurFondTranche_Paint(QPainter& g);
    bool CCouleurTexteTranche_MouseDown();
    void CCouleurTexteTranche_Paint(QPainter& g);
    bool CCouleurFondRecto_MouseDown();
    void CCouleurFondRecto_Paint(QPainter& g);
    bool CCouleurTexteRecto_MouseDown();
    void CCouleurTexteRecto_Paint(QPainter& g);
    void PGeneral_Paint(QPainter& g);
    void PMGeneralFonte_Open();
    void PMGeneralFonte_Change();
    void PMGeneralTaillePolice_Change();
    void PMGeneralTaillePolice_Open();
    void EFTitre_TextChange();
    void EFTitreVO_TextChange();
    void RBGeneralLogoDVD_Action(bool checked);
    void RBGeneralLogoDivx_Action(bool checked);
    void RBGeneralLogoNero_Action(bool checked);
    void RBGeneralLogoBR_Action(bool checked);
    void PGeneral1_Paint(QPainter& g);
    void RBFormatDVDSlim_Action(bool checked);
    void RBFormatCDEntier_Action(bool checked);
    void RBFormatCD_Action(bool checked);
    void RBFormatCD1FaceBoitier_Action(bool checked);
    void RBFormatCD1Face_Action(bool checked);
    void RBFormatVHS_Action(bool checked);
    void RBFormatDVD_Action(bool checked);
    void RBFormatPerso_Action(bool checked);
    void PBModifierPerso_Action();
    void Canvas15_Action();
    void Canvas16_Action();
    void Canvas17_Action();
    void Canvas18_Action();
    void Canvas19_Action();
    void Canvas20_Action();
    void cvxSelectPict1_Action();
    void PBJaquetteSuivante_Action();
    void PBJaquettePrecedente_Action();
    void PMThemes_Action();

protected:
    // Window events.
    bool Event_CancelClose(bool appQuitting);
    // Called once by instance(), after the first film has been read into tempFilm. It sets the
    // size, the template and the first drawing, and leaves the options marked as unchanged.
    void Event_Open();
    void Event_Resized();

    // Asks Event_CancelClose() first, which returns true to keep the window open.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Private, so that instance() remains the one place that builds a window and there is no more
    // than one at a time.
    explicit WJaquette(cvxDatabase* db);
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void _CreateControls3();
    void _CreateControls4();
    void OpenControls();
    void SetTabOrders();

    // Places a control at its window coordinates, whatever its parent.
    template <typename W> W* add(W* control, const char* name, int left, int top, int width, int height, int locks = 3);
    // Unlike add(), which takes window coordinates on both axes, this one is given no left
    // position or size, just the page and the height at which the band stands.
    QFrame* band(QWidget* page, const char* name, int top);
    QLabel* bandLabel(QFrame* band, const char* name, const QString& caption, int left, int top, int width);

    [[nodiscard]] QPoint windowOrigin(QWidget* parent) const;
    // Common end of the simple option handlers: marks the options as changed, then redraws.
    void Modifie();
    // Lifts the three line counts and their limits, so that the next drawing measures the texts
    // afresh. Used when the film or the format changes.
    void LignesAuMaximum();
    void ChoisitFormat();
    bool ChoisitCouleur(QColor cvxCoverState::*own, QColor cvxCoverState::*a, QColor cvxCoverState::*b,
                        cvxCanvas* swatch, cvxCanvas* swatchA, cvxCanvas* swatchB);
    void VerifieLignes(QLineEdit* field, qint64 limite);
    void Monte(QLineEdit* field, qint64 limite);
    void Descend(QLineEdit* field);
    // Reads the film at that position of the selection into tempFilm. On failure it returns false
    // and leaves tempFilm as it was.
    [[nodiscard]] bool LireFilm(qint64 indice);
    void ChangeFilm(qint64 indice);
    // Lowers a field to the limit when it is above it, without the beep that VerifieLignes() gives
    // for a wrong entry.
    void AbaisseLignes(QLineEdit* field, qint64 limite);

    void AppliquerReglages(const cvxCoverOptions& o);
    void ChoisitModele(const QString& tag, int indice);

    // Consulted at each change of film for the selection and the record, so the database has to
    // stay alive as long as the window can browse.
    cvxDatabase* mDB = nullptr;
    // Works on what it is handed: options, film, scale and sheet are set on it before a drawing,
    // and the images and measured line counts are read back afterwards.
    cvxCoverDrawing mDessin;
    // Both lists must keep the same order and length, because Event_Open() finds a position in
    // ListeThemes and uses it to take the file from this one.
    QStringList mFichiersThemes; // the file of each entry of ListeThemes, as the folder spells it
    QList<QWidget*> mControls;
    QWidget* mPageFormats = nullptr;
    QWidget* mPageReglages = nullptr;
};
