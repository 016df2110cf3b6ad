#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The fixed keys of the settings store: the global keys with their start-up values, and the
// fifty keys of a profile with the values a new profile gets and the file reader's fallbacks.
namespace MPref2 {

// How a value stands in the settings file.
enum class ValueForm
{
    Text,    // the value's text; a number in decimal, a boolean as "True"/"False"
    Flag,    // "OUI" or "NON"
    Integer, // decimal
    Secret,  // text kept in protected form
    Address, // an address, kept in protected form when it holds a login or a key
};

// Values that are made when they are needed rather than fixed.
enum class ValueFill
{
    Fixed,           // the entry's own value
    NewUuid,         // a new identifier
    SearchSite,      // "#DVDFR" in a French interface, "#TMDB_EN" otherwise
    DefaultTemplate, // the text lsCommuns.kDefaut
    DefaultList,     // the text lsCommuns.kTousMesFilms
};

struct GlobalKeyInfo
{
    QString key;
    ValueForm form;
    QVariant initial;
};

struct ProfilKeyInfo
{
    QString key;
    ValueForm form;
    ValueFill fill;
    QVariant fallback; // what the file reader stores for a missing or empty element
    QVariant creation; // what a new profile holds; invalid means the key holds no value
};

// The global keys that start-up stores, in the order it stores them.
[[nodiscard]] const QList<GlobalKeyInfo>& GlobalKeys();

// The start-up value of a global key; invalid for a key the catalogue does not list.
[[nodiscard]] QVariant GlobalInitial(const QString& key);

// The fifty profile keys, group by group, in the order of the settings file.
[[nodiscard]] const QList<ProfilKeyInfo>& ProfilKeys();

// The value a key gets from its fill: the fixed value, or one made now (a new identifier, a
// text of the interface language).
[[nodiscard]] QVariant FillValue(ValueFill fill, const QVariant& fixed);
// What a new profile holds under a key, made now where it is made; invalid for a key the
// catalogue does not list.
[[nodiscard]] QVariant ProfilCreation(const QString& key);

// Names of the keys other parts of the store work with.
inline constexpr const char* kProfilDefaut = "profil_defaut";
inline constexpr const char* kVersion = "version";
inline constexpr const char* kModeLancement = "mode_lancement";
inline constexpr const char* kRepertoireSauvegarde = "repertoire_sauvegarde";
inline constexpr const char* kDatabaseType = "database/type";
inline constexpr const char* kDatabaseFilename = "database/filename";
inline constexpr const char* kDatabaseEmplacement = "database/emplacement";
inline constexpr const char* kDatabasePrefix = "database/prefix";
inline constexpr const char* kDatabaseLastBackup = "database/lastbackup";
inline constexpr const char* kUuid = "preferences_generales/uuid";
inline constexpr const char* kSiteRecherche = "preferences_generales/site_recherche_v2";
inline constexpr const char* kUrlServeurMiseAJour = "url_serveur_mise_a_jour";
inline constexpr const char* kUrlTelechargementEn = "url_telechargement_en";
inline constexpr const char* kUrlTelechargementFr = "url_telechargement_fr";
inline constexpr const char* kUrlDVDfr = "recherche_internet/url_dvdfr";
inline constexpr const char* kUrlMovieCovers = "recherche_internet/url_moviecovers";
inline constexpr const char* kUrlTMDb = "recherche_internet/url_tmdb";
inline constexpr const char* kCleTMDb = "recherche_internet/cle_api_tmdb";
inline constexpr const char* kUrlImagesTMDb = "recherche_internet/url_images_tmdb";
inline constexpr const char* kUrlVideo = "recherche_internet/url_video";

// Stored values with a meaning of their own.
inline constexpr const char* kTypeRealSQL = "RealSQL";
inline constexpr const char* kEmplacementInterne = "Interne";
inline constexpr const char* kEmplacementExterne = "Externe";
inline constexpr const char* kJamais = "0000-00-00 00:00:00";

} // namespace MPref2
