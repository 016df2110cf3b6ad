#pragma once

#include "cvxError.h"
#include "cvxTexts.h"

#include <QString>

#include <optional>

// Texts of the set-up assistant ("WPrefs_Assistant.<name>").
namespace lsAssistant {
CVX_TEXT(WPrefs_Assistant, kAssistantDInstallation, "Setup wizard")
CVX_TEXT(WPrefs_Assistant, kBienvenueAssistant, "Welcome to the setup Wizard for Cinovaxel!")
CVX_TEXT(WPrefs_Assistant, kIntroAssistant,
         "This wizard will help you configure preferences of Cinovaxel.\n\nYou will be guided to create your first "
         "database and select a few preferences. The database will be created on your disk (in SQLite). If you prefer "
         "to use a MySQL database, you may do so in the preferences screen of the application.\n\nClick 'Next' to "
         "begin.")
CVX_TEXT(WPrefs_Assistant, kLibelleEtape1, "Step 1 : Create database")
CVX_TEXT(WPrefs_Assistant, kAideEtape1,
         "Cinovaxel has created a new database. Thereafter, you can create multiple profiles and multiple database for "
         "all your movies.")
CVX_TEXT(WPrefs_Assistant, kReglageSauvegarde,
         "Cinovaxel offer to regularly back up your database, depending on the settings below:")
CVX_TEXT(WPrefs_Assistant, kLibelleBaseExistante,
         "If you already have a Cinovaxel database (SQLite), you can select it:")
CVX_TEXT(WPrefs_Assistant, kVousDevezCreerUneBase, "You must create a database before continuing")
CVX_TEXT(WPrefs_Assistant, kLibelleEtape2, "Step 2 : Create preferences")
CVX_TEXT(WPrefs_Assistant, kAideEtape2, "You can specify a few settings of Cinovaxel.")
CVX_TEXT(WPrefs_Assistant, kLibelleEtape3, "Step 3 : Network configuration")
CVX_TEXT(WPrefs_Assistant, kAideEtape3,
         "If you use a proxy for your internet connection, specify the parameters, or simply go to the next screen.")
CVX_TEXT(WPrefs_Assistant, kLibelleDerniereEtape, "Installation is complete!")
CVX_TEXT(WPrefs_Assistant, kAideDerniereEtape,
         "Now you can start adding movies.\n\nPlease check out the forums Cinovaxel if you need assistance or discover "
         "tips and tricks to make better use of Cinovaxel.")
CVX_TEXT(WPrefs_Assistant, kAjouterPremierFilm, "Add my first movie when closing this wizard")
} // namespace lsAssistant

// What the set-up assistant does to the settings, without its window.
namespace cvxAssistant {

// The global settings holding the maker's forum and support pages.
inline constexpr const char* kUrlForum = "url_forum";
inline constexpr const char* kUrlSupport = "url_support";

// The first profile, made as the assistant opens.
struct PremierProfil
{
    // The default profile's database file; empty when none could be made.
    QString cheminBase;
    // Why the profile or its database could not be made.
    cvxError erreurCreation;
    // Why the settings file could not be written.
    cvxError erreurEcriture;
};

// Makes the profile "Default" with a new internal SQLite file (kept when it exists already),
// names it the default profile and writes the settings file.
[[nodiscard]] PremierProfil CreerPremierProfil();

// The proxy fields, checked only when the proxy is used.
enum class ControleProxy
{
    OK,
    NomObligatoire,
    PortHorsLimites,
};
[[nodiscard]] ControleProxy ControlerProxy(bool utiliserProxy, const QString& url, const QString& port);
// The port as stored: the number at the start of the text, 0 for none.
[[nodiscard]] qint64 ValeurPort(const QString& port);

// The values read from the assistant's pages when the user finishes it.
struct Choix
{
    bool verifierVersion = true;
    bool utiliserProxy = false;
    QString proxyURL;
    QString proxyPort;
    bool sauvegardeAuto = true;
    QString frequenceSauvegarde;
    QString cheminBase;
    QString zone;
    QString monnaie;
    QString formatDates;
    QString separateurDecimal;
    QString support;
};

// Stores the choices in the global settings and in the default profile, then writes the settings
// file; false when the file could not be written (error says why), the values staying in memory.
[[nodiscard]] bool EnregistrerChoix(const Choix& choix, cvxError* error = nullptr);

// The page the finish page's link opens: the forum for the French interface, support otherwise.
[[nodiscard]] QString AdresseLien(const QString& langueInterface);

} // namespace cvxAssistant
