#pragma once

#include "cvxProfilCles.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class PBRechercheLibrairie;
class PBSelectionZone;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class WPrefs3Forme;
class cvxDownArrow;
class cvxRoundedMessage;
class cvxTextField;

// The profiles page of the preferences: the profile list on the left, the four profile tabs on
// the right (database, defaults for new films, sort and view, publishing) and the profile
// buttons and identifier line below. It shows one profile at a time and stores it back into the
// settings store; writing the file is the window's.
class WPrefs3PageProfils : public QWidget
{
    Q_OBJECT

public:
    WPrefs3PageProfils(WPrefs3Forme& forme, QWidget* parent);

    // Fills the rows that come from outside the form: templates, date formats, separators.
    void Ouvrir();
    // Fills the profile list and shows the default profile (the first one when the default names
    // none); with no profile at all, makes "Default" with a new SQLite file.
    void RemplirProfils();

    // Shows the profile; with enregistrer, stores the shown one first, and shows nothing new
    // when its values would not work.
    void ActiverProfil(const QString& nom, bool enregistrer);
    // Stores the shown profile's controls into the settings store.
    void EnregistrerProfil();
    // The profile the page shows: the one place its name is kept.
    [[nodiscard]] const QString& profilAffiche() const { return m_profil; }
    // The profile the list has selected, empty when none.
    [[nodiscard]] QString profilSelectionne() const;
    // The selected profile, or the shown one when the list has none selected.
    [[nodiscard]] QString profilChoisi() const;

    // What the checks before saving read from the database tab.
    [[nodiscard]] bool mysqlChoisi() const;

    // Whether the selected profile's database is a SQLite file in the databases folder.
    [[nodiscard]] bool selectionBaseInterne() const;
    // Takes the selected profile out of the settings in memory and out of the list, shows the
    // first profile, and marks an internal database file for the trash.
    void RetirerSelection();
    // After OK has written the settings file: the marked files go to the trash (deleted when
    // there is no usable trash), each only when it still lies in the databases folder.
    void ViderCorbeille();
    [[nodiscard]] const QStringList& fichiersAJeter() const { return m_aJeter; }

    QString NomModelePub;
    qint64 ReductionAffiche = 0;
    qint64 indice = 0;
    QStringList ListeThemes;

    // Controls, by tab.
    QTableWidget* LBProfils = nullptr;
    QTabWidget* TabPanel1 = nullptr;
    QGroupBox* GroupBox8 = nullptr;
    QLabel* StaticText14 = nullptr;
    cvxTextField* EFSupport = nullptr;
    QLabel* StaticText15 = nullptr;
    QComboBox* PMNote = nullptr;
    QLabel* StaticText141 = nullptr;
    QLabel* STsur10 = nullptr;
    PBSelectionZone* PBZone = nullptr;
    cvxDownArrow* DownArrowZone = nullptr;
    QGroupBox* GroupBox6 = nullptr;
    QLabel* StaticText9 = nullptr;
    QComboBox* PMThemes = nullptr;
    QCheckBox* CBConfirmerSuppression = nullptr;
    QCheckBox* CBAfficherFilmsSortis = nullptr;
    QStackedWidget* PagePanel1 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* StaticText2 = nullptr;
    cvxTextField* EFDBHote = nullptr;
    QLabel* StaticText3 = nullptr;
    cvxTextField* EFDBPort = nullptr;
    QLabel* StaticText4 = nullptr;
    cvxTextField* EFDBDatabaseName = nullptr;
    QLabel* StaticText5 = nullptr;
    cvxTextField* EFDBUserName = nullptr;
    QLabel* StaticText6 = nullptr;
    cvxTextField* EFDBPassword = nullptr;
    QLabel* StaticText7 = nullptr;
    cvxTextField* EFDBPrefix = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* StaticText1 = nullptr;
    QPushButton* PBTesterConnexion = nullptr;
    QPushButton* PBCreerTables = nullptr;
    cvxRoundedMessage* cvxRoundedMessageError = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLabel* STVerifierChemin = nullptr;
    QPushButton* PBVoirLeDossier = nullptr;
    QPushButton* PBVerifierChemin = nullptr;
    cvxRoundedMessage* EFCheminBase = nullptr;
    QGroupBox* GroupBox24 = nullptr;
    QLabel* STSauvegardeDateProfil = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* PBSauvegarderBase = nullptr;
    QPushButton* PBRestaurerBase = nullptr;
    QLabel* STEmplacementInvisible = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QLabel* StaticText8 = nullptr;
    QLabel* STMessageLargeur = nullptr;
    QCheckBox* CBRechercheInternetAuto = nullptr;
    QPushButton* PBSiteRecherche = nullptr;
    cvxDownArrow* DownArrowSiteRecherche = nullptr;
    QPushButton* PBTailleMaxAffiches = nullptr;
    cvxDownArrow* DownArrowTailleAffiche = nullptr;
    QGroupBox* GroupBox17 = nullptr;
    QLabel* StaticText40 = nullptr;
    cvxTextField* EFMonnaie = nullptr;
    QLabel* StaticText39 = nullptr;
    QLabel* StaticText38 = nullptr;
    QComboBox* PMFormatDates = nullptr;
    QComboBox* PMSeparateurDecimal = nullptr;
    QGroupBox* GroupBox19 = nullptr;
    QCheckBox* CBTrierSansLesArticles = nullptr;
    QCheckBox* CBAfficherLesArticlesALaFin = nullptr;
    QRadioButton* RBTitreArticleMode1 = nullptr;
    QRadioButton* RBTitreArticleMode2 = nullptr;
    QLabel* STAfficher = nullptr;
    QGroupBox* GroupBox20 = nullptr;
    QLabel* Label12 = nullptr;
    QCheckBox* CBAfficherInfosSupport = nullptr;
    QCheckBox* CBAfficherLangue = nullptr;
    QCheckBox* CBAfficherSousTitres = nullptr;
    QCheckBox* CBAfficherAudio = nullptr;
    QCheckBox* CBAfficherEntree = nullptr;
    QCheckBox* CBAfficherSortie = nullptr;
    QLabel* Label14 = nullptr;
    QComboBox* PMPoliceTailleListe = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RBRealSQL = nullptr;
    QRadioButton* RBMySQL = nullptr;
    QLabel* STEmplacement = nullptr;
    QGroupBox* GroupBox25 = nullptr;
    QPushButton* PBModifierReglages = nullptr;
    QGroupBox* GroupBox26 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* StaticText26 = nullptr;
    QComboBox* PMPubTailleAffiches = nullptr;
    QLabel* StaticText25 = nullptr;
    PBRechercheLibrairie* PMPubListeDefaut = nullptr;
    cvxDownArrow* DownArrowPublier = nullptr;
    QPushButton* PBPubThemesSite = nullptr;
    cvxDownArrow* DownArrowModeleDefaut = nullptr;
    QLabel* STPubURLSite = nullptr;
    QLabel* STSitePublication = nullptr;
    QWidget* CProfile = nullptr;
    QPushButton* PBRemoveProfile = nullptr;
    QPushButton* PBAddProfile = nullptr;
    QPushButton* PBDupliquer = nullptr;
    QLabel* STUUIDLabel = nullptr;
    QLabel* STUUIDValue = nullptr;

    // Handlers.
    void TabPanel1_Change();
    void PMThemes_Open();
    void PMFormatDates_Open();
    void PMSeparateurDecimal_Open();
    void PMPubTailleAffiches_Open();
    void RBRealSQL_Action();
    void RBMySQL_Action();
    void CBAfficherLesArticlesALaFin_Action();
    void PBTesterConnexion_Action();
    void PBCreerTables_Action();
    void PBVerifierChemin_Action();
    void PBVoirLeDossier_Action();
    void PBSauvegarderBase_Action();
    void PBRestaurerBase_Action();
    void PBTailleMaxAffiches_Action();
    void LBProfils_Change();
    void LBProfils_DoubleClick();
    void LBProfils_CellAction(int ligne);
    void LBProfils_ContextualMenu(const QPoint& position);
    void PBAddProfile_Action();
    void PBRemoveProfile_Action();
    void PBDupliquer_Action();
    void PBSiteRecherche_Action();
    void PBPubThemesSite_Action();
    void PBModifierReglages_Action();
    void SelectionSiteRecherche(const QString& site);
    void InitMenuThemes();

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    [[nodiscard]] QString controlerProfilAffiche() const;
    // The controls' values in the form the store keeps them: what storing the profile writes.
    [[nodiscard]] cvxProfilCles::Valeurs valeursAffichees() const;
    void afficherPublication(const cvxProfilCles::Valeurs& valeurs);
    [[nodiscard]] QString listeDeLaBibliotheque(const QString& valeur) const;
    [[nodiscard]] QList<qint64> taillesAffiches() const;
    void nommerLigne(int ligne, const QString& nom);
    void afficherResultat(const QString& texte, bool succes);
    [[nodiscard]] std::optional<qint64> portSaisi();
    [[nodiscard]] QString choisirDossierSauvegarde();
    void creerControles(WPrefs3Forme& forme);
    void connecter();
    void ajouterLigneProfil(const QString& nom);
    [[nodiscard]] int ligneDe(const QString& nom) const;
    void selectionnerLigne(int ligne);
    void activerBoutonRetirer();

    QString m_profil;
    // The publishing address as stored: the label shows it cut, and a cut address may lead elsewhere.
    QString m_adresseSite;
    bool m_remplissage = false;
    QStringList m_aJeter;
};
