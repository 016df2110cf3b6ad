#pragma once

#include "SiteWebClass.h"
#include "cvxSiteEditorForm.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class cvxDownArrow;
class cvxPicture;
class cvxSiteEditorList;
class cvxTextField;
class cvxTopTitle;

// The site template editor: one template on two tab pages, a template menu to switch, save and
// save under a new name, and the edited template handed back to the caller.
class WSiteWeb : public QDialog
{
    Q_OBJECT

public:
    // The editor window: the one that exists and is not already running, else a new one. A window
    // that has closed is gone; the next call makes a new one with a new model.
    [[nodiscard]] static WSiteWeb* Instance(QWidget* parent = nullptr);

    // Loads the template (the default word reads no file), runs the editor modally and returns its
    // model. sansGestion leaves "Manage templates" out of the menu; menuBloque disables the menu.
    [[nodiscard]] SiteWebClass EditerSite(const QString& nom, bool sansGestion, bool menuBloque);

    [[nodiscard]] bool EnregistrementModification();
    [[nodiscard]] bool ConfirmerEcrasementTheme();
    // Applies the controls and writes the template under nom, asking a new name when nom is empty
    // or the default word. False when nothing was written (no name, overwrite refused, the folder
    // or the files could not be written).
    [[nodiscard]] bool EnregistrerModele(const QString& nom);
    void EnregistrerReglages();
    void InitialiserValeurs();
    void InitMenuThemes();

    bool bGererModele = true;
    QImage imageHaut;
    SiteWebClass leSite;
    QStringList ListeThemes;
    QString NomModele;
    QString NomModeleSource;
    QString NouveauModele;
    bool Changed = false;

    QPushButton* PBOK = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QTabWidget* TabPanel1 = nullptr;
    QGroupBox* GBParametresGeneraux = nullptr;
    QLabel* STTitreDeLaFenetre = nullptr;
    QLabel* STNomDeLaPageIndex = nullptr;
    cvxTextField* EFTitreFenetre = nullptr;
    QRadioButton* RBPHPIndex = nullptr;
    QRadioButton* RBPHPListe = nullptr;
    QGroupBox* GBPageDeListe = nullptr;
    QLabel* STDernieresEntrees = nullptr;
    QCheckBox* CBAfficherPrets = nullptr;
    QCheckBox* CBAfficherFilmsVus = nullptr;
    QComboBox* PMDernieresEntrees = nullptr;
    QLabel* STNbFilmParPage = nullptr;
    QComboBox* PMNbFilmsParPage = nullptr;
    QCheckBox* CBPaginer = nullptr;
    QCheckBox* CBDernieresEntrees = nullptr;
    QCheckBox* CBListeCodePerso2 = nullptr;
    QCheckBox* CBListeCodePerso1 = nullptr;
    QLabel* STSecondeColonne = nullptr;
    QComboBox* PMSecondeColonne = nullptr;
    QCheckBox* CBDatePublication = nullptr;
    QCheckBox* CBListeLiens = nullptr;
    QGroupBox* GBPageDeDetail = nullptr;
    QCheckBox* CBAfficherCommentaires = nullptr;
    QCheckBox* CBAfficherBonus = nullptr;
    QCheckBox* CBDetailLiens = nullptr;
    QCheckBox* CBDetailCodePerso2 = nullptr;
    QCheckBox* CBDetailCodePerso1 = nullptr;
    QCheckBox* CBAfficherInformationsSupport = nullptr;
    QGroupBox* GBHautDePage = nullptr;
    cvxPicture* CImageHautDePage = nullptr;
    QPushButton* PBModifierImage = nullptr;
    QRadioButton* RBHautDePageImage = nullptr;
    QRadioButton* RBHautDePageTitre = nullptr;
    cvxTextField* EFTitreHautDePage = nullptr;
    QGroupBox* GBCodePerso1 = nullptr;
    QPlainTextEdit* EFCodePerso1 = nullptr;
    QLabel* STTitreCodePerso1 = nullptr;
    QLineEdit* EFTitreCodePerso1 = nullptr;
    QGroupBox* GBCodePerso2 = nullptr;
    QPlainTextEdit* EFCodePerso2 = nullptr;
    QLineEdit* EFTitreCodePerso2 = nullptr;
    QLabel* STTitreCodePerso2 = nullptr;
    QGroupBox* GBPiedDePage = nullptr;
    cvxTextField* EFCopyright = nullptr;
    QLabel* STCopyright = nullptr;
    cvxTextField* EFMailNom = nullptr;
    QLabel* STMail = nullptr;
    cvxTextField* EFMailAdresse = nullptr;
    QCheckBox* CBCopyright = nullptr;
    QCheckBox* CBMail = nullptr;
    QLabel* STMail1 = nullptr;
    QGroupBox* GBLibelles = nullptr;
    cvxSiteEditorList* LBLibelles = nullptr;
    QGroupBox* GBLiens = nullptr;
    cvxSiteEditorList* LBLiens = nullptr;
    QLabel* STTitreLiens = nullptr;
    QLineEdit* EFTitreSiteFavoris = nullptr;
    QPushButton* PBAjouterLien = nullptr;
    QPushButton* BBSupprimerLien = nullptr;
    cvxTopTitle* CTitreFenetre = nullptr;
    QLabel* STModele = nullptr;
    QPushButton* PMThemes = nullptr;
    cvxDownArrow* DownArrowModele = nullptr;

public slots:
    void PBOK_Action();
    void PBAnnuler_Action();
    void ChangementEffectue();
    void PMDernieresEntrees_Open();
    void PMNbFilmsParPage_Open();
    void PMSecondeColonne_Open();
    void CBPaginer_Action();
    void CBDernieresEntrees_Action();
    void CImageHautDePage_Open();
    void PBModifierImage_Action();
    void RBHautDePageImage_Action();
    void RBHautDePageTitre_Action();
    void EFCopyright_Open();
    void CBCopyright_Action();
    void CBMail_Action();
    void LBLibelles_Open();
    void LBLibelles_CellTextChange(int row, int column);
    void LBLiens_Open();
    void LBLiens_Change();
    void LBLiens_CellTextChange(int row, int column);
    void PBAjouterLien_Action();
    void BBSupprimerLien_Action();
    void PMThemes_Open();
    void PMThemes_Action();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    explicit WSiteWeb(QWidget* parent);
    ~WSiteWeb() override;

    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void Event_Open();
    void connectEvents();
    // Places a control given in window coordinates inside its container, once the tabs are laid out.
    void place(QWidget* control, QWidget* container, int left, int top, int width, int height);
    void applyOptionRule(const QString& control);
    void selectNumber(QComboBox* menu, int fixedRows, qint64 number);
    void selectColumn(QComboBox* menu, int fixedRows, const QString& column);
    [[nodiscard]] cvxSiteEditorForm readForm() const;
    void writeForm(const cvxSiteEditorForm& form);
    void choixMenu(const QString& tag, const QString& text);
    void finir(int result);

    bool m_running = false;
    bool m_closing = false;
};
