/*
 * Holds the two fixed lists of settings, global and per profile, and works out the value a key
 * starts with. Each list is built at its first use and then handed out by reference, unchanged for
 * the rest of the run. GlobalInitial and ProfilCreation search them entry by entry with an exact
 * comparison, so a key must be spelled as listed, letter case included. Values that depend on the
 * moment or on the interface language are not in the lists: an entry names a ValueFill, and
 * FillValue makes the value when asked.
 */
#include "MPref2Catalogue.h"

#include "Commun.h"
#include "lsCommuns.h"

namespace MPref2 {
namespace {

// UTF-8 matters for the "€" of the profile list: its three bytes read as Latin-1 would become
// three characters.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

const QList<GlobalKeyInfo>& GlobalKeys()
{
    // The lambda runs once, at the first call, and lets the list be completed with append before
    // it becomes const. Later calls get the same object, so references to it and its entries stay
    // good.
    static const QList<GlobalKeyInfo> keys = [] {
        // The type of each initial value counts, since AsText and the other conversions choose by
        // it: a flag holds a bool, a number a qint64, a text or an address a QString.
        QList<GlobalKeyInfo> k{
            {s("proxy/utiliser_proxy"), ValueForm::Flag, false},
            {s("proxy/URL"), ValueForm::Address, QString()},
            {s("proxy/port"), ValueForm::Integer, qint64(0)},
            {s("verifier_version"), ValueForm::Flag, true},
            {s("verifier_version_scripts"), ValueForm::Flag, true},
            {s("licence_dvdfr_ok"), ValueForm::Flag, false},
            {s("migration_interne_ok"), ValueForm::Flag, false},
            {s("temporisation_traitement"), ValueForm::Integer, qint64(30)},
            {s(kModeLancement), ValueForm::Text, s("Liste")},
            {s("ouvrir_maximize"), ValueForm::Flag, false},
            {s("langue_app"), ValueForm::Text, s("fr")},
            {s("sauvegarde_auto"), ValueForm::Flag, true},
            {s("sauvegarde_frequence"), ValueForm::Integer, qint64(7)},
            {s("derniere_sauvegarde"), ValueForm::Text, s(kJamais)},
            {s(kRepertoireSauvegarde), ValueForm::Text, QString()},
        };
        // These names must match the settings that CommunSources.cpp asks for; one missing here
        // would have no start-up value and read as off. All start as true, so untouched settings
        // offer DVDfr, MovieCovers and the eleven TMDb languages, thirteen sources in all.
        for (const char* source : {"DVDfr", "MovieCovers", "TMDB_Activer", "TMDB_DE", "TMDB_EN", "TMDB_ES", "TMDB_FR",
                                   "TMDB_IT", "TMDB_NL", "TMDB_PT", "TMDB_RU", "TMDB_TR", "TMDB_HE", "TMDB_ZH"})
            k.append({s("scripts_internet/") + s(source), ValueForm::Flag, true});
        // The maker's update server (script catalogue, version file) and download pages, after the
        // keys earlier releases wrote.
        k.append({s(kUrlServeurMiseAJour), ValueForm::Address, s("https://www.cinovaxel.com")});
        k.append({s(kUrlTelechargementEn), ValueForm::Address, s("https://www.cinovaxel.com/en/download")});
        k.append({s(kUrlTelechargementFr), ValueForm::Address, s("https://www.cinovaxel.com/fr/telechargement")});
        // The maker's forum and support pages, which the set-up assistant's last page links to.
        k.append({s("url_forum"), ValueForm::Address, s("https://www.cinovaxel.com/forum/")});
        k.append({s("url_support"), ValueForm::Address, s("https://www.cinovaxel.com/support/")});
        // The film data services of the internet lookup; TMDb wants a key of the user's own.
        k.append({s(kUrlDVDfr), ValueForm::Address, s("https://www.dvdfr.com/")});
        // Service addresses take the Address form although these start-up values hold no login: a
        // value set later may, and the form is fixed per key.
        k.append({s(kUrlMovieCovers), ValueForm::Address, s("https://www.moviecovers.com/")});
        k.append({s(kUrlTMDb), ValueForm::Address, s("https://api.themoviedb.org/")});
        // Starts as an empty string, so the key is stored and valid from the start even though it
        // holds nothing yet.
        k.append({s(kCleTMDb), ValueForm::Secret, QString()});
        // Where the readers' picture and trailer addresses point.
        k.append({s(kUrlImagesTMDb), ValueForm::Address, s("https://image.tmdb.org")});
        k.append({s(kUrlVideo), ValueForm::Address, s("https://www.youtube.com")});
        return k;
    }();
    return keys;
}

// An empty result and an invalid one differ: "proxy/URL" gives a valid variant holding an empty
// string, an unlisted key an invalid variant.
QVariant GlobalInitial(const QString& key)
{
    for (const GlobalKeyInfo& info : GlobalKeys())
        if (info.key == key)
            return info.initial;
    // kProfilDefaut and kVersion end here, as neither is in the list. For the first, this means
    // that an empty profile name finds no profile until the setting has been stored.
    return {};
}

const QList<ProfilKeyInfo>& ProfilKeys()
{
    using F = ValueForm;
    using V = ValueFill;
    // Both read as "" through AsText, but none is an invalid variant, meaning no value, while
    // empty is a valid one holding an empty string. In the creation column, none leaves the key
    // without a value in a new profile.
    const QVariant none;
    const QVariant empty = QString();
    // The last two columns are the file reader's fallback and the value for a new profile.
    // "database/port" has 0 and none: a file lacking it gives 0, while a new profile holds no port
    // until something sets it. Entries whose fill isn't Fixed have none in both, because FillValue
    // ignores the value passed with such a fill.
    static const QList<ProfilKeyInfo> keys{
        {s("preferences_generales/support"), F::Text, V::Fixed, empty, empty},
        {s(kUuid), F::Text, V::NewUuid, none, none},
        {s("preferences_generales/zone"), F::Text, V::Fixed, s("All"), s("All")},
        {s("preferences_generales/note"), F::Integer, V::Fixed, qint64(10), qint64(10)},
        {s("preferences_generales/monnaie"), F::Text, V::Fixed, s("€"), s("€")},
        {s("preferences_generales/format_dates"), F::Text, V::Fixed, s("JJ/MM/AAAA"), s("JJ/MM/AAAA")},
        {s("preferences_generales/separateur_decimal"), F::Text, V::Fixed, s(","), s(",")},
        {s("preferences_generales/afficher_infos_support"), F::Flag, V::Fixed, true, true},
        {s("preferences_generales/afficher_langues"), F::Flag, V::Fixed, true, true},
        {s("preferences_generales/afficher_sous_titres"), F::Flag, V::Fixed, true, true},
        {s("preferences_generales/afficher_audio"), F::Flag, V::Fixed, true, true},
        {s("preferences_generales/afficher_entree"), F::Flag, V::Fixed, true, true},
        {s("preferences_generales/afficher_sortie"), F::Flag, V::Fixed, true, true},
        {s("preferences_generales/police_taille_detail"), F::Integer, V::Fixed, qint64(0), qint64(0)},
        {s("preferences_generales/modele_reglage_jaquette"), F::Text, V::Fixed, empty, empty},
        {s(kSiteRecherche), F::Text, V::SearchSite, none, none},
        {s("preferences_generales/recherche_internet_auto"), F::Flag, V::Fixed, false, false},
        {s("preferences_generales/recherche_internet_roles"), F::Flag, V::Fixed, false, false},
        {s("preferences_generales/reduire_affiches_taille_max"), F::Integer, V::Fixed, qint64(0), qint64(0)},
        {s("preferences_generales/afficher_sorties"), F::Flag, V::Fixed, false, false},
        {s("preferences_generales/confirmer_suppression"), F::Flag, V::Fixed, true, true},
        {s("preferences_generales/tri_sans_articles"), F::Flag, V::Fixed, false, false},
        {s("preferences_generales/articles_a_la_fin"), F::Flag, V::Fixed, false, false},
        {s("preferences_generales/articles_a_la_fin_mode"), F::Integer, V::Fixed, qint64(1), qint64(1)},

        // The type, file name and place of a new profile's database come from its creation.
        {s(kDatabaseType), F::Text, V::Fixed, empty, none},
        {s("database/host"), F::Text, V::Fixed, empty, none},
        {s("database/port"), F::Integer, V::Fixed, qint64(0), none},
        {s("database/base"), F::Text, V::Fixed, empty, none},
        {s("database/user"), F::Text, V::Fixed, empty, none},
        {s("database/password"), F::Secret, V::Fixed, empty, none},
        {s(kDatabasePrefix), F::Text, V::Fixed, empty, none},
        {s(kDatabaseFilename), F::Text, V::Fixed, empty, none},
        {s(kDatabaseEmplacement), F::Text, V::Fixed, s(kEmplacementExterne), none},
        {s(kDatabaseLastBackup), F::Text, V::Fixed, s(kJamais), s(kJamais)},

        {s("publication/url_site_publication"), F::Address, V::Fixed, empty, none},
        {s("publication/repertoire_affiches"), F::Text, V::Fixed, empty, none},
        {s("publication/modele_site"), F::Text, V::DefaultTemplate, none, none},
        {s("publication/liste_defaut"), F::Text, V::DefaultList, none, none},
        {s("publication/code_acces"), F::Secret, V::Fixed, empty, none},
        {s("publication/htaccess"), F::Flag, V::Fixed, false, false},
        {s("publication/ht_identifiant"), F::Text, V::Fixed, empty, none},
        {s("publication/ht_motdepasse"), F::Secret, V::Fixed, empty, none},
        {s("publication/db_host"), F::Text, V::Fixed, empty, none},
        {s("publication/db_database"), F::Text, V::Fixed, empty, none},
        {s("publication/db_type"), F::Text, V::Fixed, s("mysql"), s("mysql")},
        {s("publication/db_user"), F::Text, V::Fixed, empty, none},
        {s("publication/db_password"), F::Secret, V::Fixed, empty, none},
        {s("publication/db_table_films"), F::Text, V::Fixed, empty, none},
        // Held as text by the preferences page; read back as text.
        {s("publication/taille_affiches"), F::Text, V::Fixed, empty, none},
        // A boolean in memory that the file keeps as "True"/"False" and reads back as text.
        {s("publication/force_chmod"), F::Text, V::Fixed, empty, false},
    };
    return keys;
}

// Each call makes the value afresh, so asking twice for kUuid gives two identifiers; whoever
// builds a profile must ask once and keep the answer. "preferences_generales/note" gives 10 each
// time, and "database/host" an invalid variant.
QVariant ProfilCreation(const QString& key)
{
    for (const ProfilKeyInfo& info : ProfilKeys())
        if (info.key == key)
            return FillValue(info.fill, info.creation);
    return {};
}

// The fill decides first, and fixed matters only for ValueFill::Fixed.
QVariant FillValue(ValueFill fill, const QVariant& fixed)
{
    // There is no default label: a ValueFill added without a case of its own would leave the
    // switch and get the fixed value, just as Fixed does.
    switch (fill) {
    case ValueFill::Fixed:
        break;
    case ValueFill::NewUuid:
        return Commun::GenerateUUID();
    case ValueFill::SearchSite:
        // The interface language is read at the call, so two profiles made under different
        // languages can start with different sites. The comparison is exact, and any language
        // other than "Français" gets "#TMDB_EN". Both texts are keys from the source tables of
        // CommunSources.cpp and must stay equal to them.
        return Commun::kLangueInterface() == QString::fromUtf8("Français") ? QStringLiteral("#DVDFR")
                                                                           : QStringLiteral("#TMDB_EN");
    case ValueFill::DefaultTemplate:
        // Fetched at the call because the text follows the interface language; placed in the
        // static list, it would stay in the language of the list's first use.
        return lsCommuns::kDefaut();
    case ValueFill::DefaultList:
        return lsCommuns::kTousMesFilms();
    }
    // Reached through the break of Fixed; an invalid variant passes through unchanged, which is
    // how a key without a creation value stays without one.
    return fixed;
}

} // namespace MPref2
