#pragma once

#include "cvxSiteGenerator.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class cvxTextField;
class cvxTopTitle;
class WPublier;

// The publishing wizard: five pages of settings, then the generation of the site's files.
class WAssistantPublication : public QDialog
{
    Q_OBJECT

public:
    explicit WAssistantPublication(QWidget* parent = nullptr);
    ~WAssistantPublication() override;

    // Runs the wizard modally on a profile's settings. True when the user cancelled. NomModele
    // comes back with the template the wizard ended with. From the publish window (publier given),
    // a complete generation confirmed with OK starts a publishing run there.
    [[nodiscard]] bool LancerAssistant(bool depuisPublication, QString& NomModele, const QString& NomProfil,
                                       WPublier* publier = nullptr);

    // The wizard's fields as they stand.
    [[nodiscard]] cvxPublishFields Fields() const;

    // Writers and composers of the site, over the generator.
    [[nodiscard]] int ConfirmationEcrasement(const QString& name);
    [[nodiscard]] bool ConfirmationPublication();
    [[nodiscard]] QString CreerConfigIncPHP();
    [[nodiscard]] std::optional<QString> CreerParamsInc();
    [[nodiscard]] static QString EchappeQuotes(const QString& text) { return cvxSiteGenerator::EchappeQuotes(text); }
    // Stores the fields, asks for the folder and writes the site. True only for a complete generation.
    [[nodiscard]] bool GenererFichiers();
    // What the user is told once the files are generated.
    [[nodiscard]] QString TexteFin() const;

    bool depuisPublication = false;
    bool Abandon = false;
    QString NomModele;
    QString NomProfil;
    QString dossierSite;
    // After a generation: where the SQLite site keeps its database ("include/<name>.sqlite3").
    QString fichierBase;
    SiteWebClass siteWeb;

    cvxTopTitle* cvxTopTitle1 = nullptr;
    QStackedWidget* PagePanel1 = nullptr;
    QLabel* STEtapeAdresseServeur = nullptr;
    QLineEdit* EFPubURLSite = nullptr;
    QLabel* STPubURLSite = nullptr;
    QLabel* STAideAdresseServeur = nullptr;
    QLineEdit* EFPubCodeAcces = nullptr;
    QLabel* STPubCodeAcces = nullptr;
    QLabel* STAideCodeIdentification = nullptr;
    QLabel* STEtapeAffiches = nullptr;
    cvxTextField* EFPubRepertoireAffiches = nullptr;
    QLabel* STPubRepertoireAffiches = nullptr;
    QLabel* STAideRepertoireAffiches = nullptr;
    QComboBox* PMPubTailleAffiches = nullptr;
    QLabel* STPixels = nullptr;
    QLabel* STLargeurAffiches = nullptr;
    QLabel* STAideTailleMaxAfiches = nullptr;
    QCheckBox* CBCHMOD = nullptr;
    QLabel* STAideCHMOD = nullptr;
    QLabel* STEtapeProtectionMDP = nullptr;
    QCheckBox* CBPubHTAccess = nullptr;
    cvxTextField* EFPubHTLogin = nullptr;
    QLabel* STPubHTLogin = nullptr;
    cvxTextField* EFPubHTPassword = nullptr;
    QLabel* STPubHTPassword = nullptr;
    QLabel* STAideRepertoireAffiches1 = nullptr;
    QLabel* STEtapeAccesBDD = nullptr;
    QLabel* STPubDBType = nullptr;
    QRadioButton* RBMySQL = nullptr;
    QRadioButton* RBSQLite = nullptr;
    QLabel* STAideTypeBase = nullptr;
    QLabel* STPubDBDatabasename = nullptr;
    cvxTextField* EFPubDBDatabasename = nullptr;
    QLabel* STAideNomBase = nullptr;
    cvxTextField* EFPubDBTableFilm = nullptr;
    QLabel* STPubDBTableFilm = nullptr;
    QLabel* STcvx = nullptr;
    QLabel* STAideNomTable = nullptr;
    cvxTextField* EFPubDBHost = nullptr;
    QLabel* STPubDBHost = nullptr;
    QLabel* STAideNomHote = nullptr;
    cvxTextField* EFPubDBUser = nullptr;
    QLabel* STPubDBUser = nullptr;
    QLabel* STAideUtilisateur = nullptr;
    cvxTextField* EFPubDBPassword = nullptr;
    QLabel* STPubDBPassword = nullptr;
    QLabel* STAideMotDePasse = nullptr;
    QLabel* STEtapeSiteCinovaxel = nullptr;
    QLabel* STSiteMEssage1 = nullptr;
    QLabel* STSiteMessage2 = nullptr;
    QCheckBox* CBInclureSiteWeb = nullptr;
    QLabel* STNomModele = nullptr;
    QPushButton* PBConfigurerSite = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QPushButton* PBPrecedent = nullptr;
    QPushButton* PBSuivant = nullptr;

public slots:
    void CBPubHTAccess_Action();
    void CBInclureSiteWeb_Action();
    void PBConfigurerSite_Action();
    void RBSQLite_Action();
    void RBMySQL_Action();
    void PBSuivant_Action();
    void PBAnnuler_Action();
    void PBPrecedent_Action();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void remplirDepuisProfil();
    void afficherNomModele();

    WPublier* m_publier = nullptr;
    bool m_lancerPublication = false;
    bool m_closing = false;
};
