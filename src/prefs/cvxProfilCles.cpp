/*
 * Describes the profile keys of the preferences page in one table, and moves a profile's values
 * between the settings store and an in-memory Valeurs. Lire walks the table and fills a Valeurs;
 * the page can change it through fixer, and Ecrire puts back whatever it then holds. Ecrire does
 * not consult the table, so the Stockage rules have to be applied before it is called. The
 * remaining functions are independent helpers that read ports, pick menu rows, build captions and
 * guard the removal of database files. Apart from constant tables, no state is kept here.
 */
#include "cvxProfilCles.h"

#include "CommunSources.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "ScriptRecherche.h"
#include "cvxPrefsModeles.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cmath>

namespace cvxProfilCles {

namespace {

const QString kAucunScriptActif = QStringLiteral("(aucun script actif)");

QString legende(const QString& nom, const QString& code)
{
    return nom + QStringLiteral(" [") + code.toUpper() + QLatin1Char(']');
}

} // namespace

// Each row gives the key, its control, how the value is carried, the decalage and the storage
// rule. The meaning of decalage depends on the Sorte: for IndiceLigne it is added to the value, so
// a stored police_taille_detail of 0 selects row 1; for TagLigne it is the fallback row, counted
// from 0. A key missing from this list is not read by Lire.
const QList<Cle>& Table()
{
    using S = Sorte;
    using T = Stockage;
    static const QList<Cle> table = {
        {"preferences_generales/uuid", "STUUIDValue", S::Particuliere, 0, T::Jamais},
        {"preferences_generales/support", "EFSupport", S::Champ, 0, T::Toujours},
        {"preferences_generales/zone", "PBZone", S::Legende, 0, T::Toujours},
        {"preferences_generales/note", "PMNote", S::IndiceLigne, 0, T::Toujours},
        {"preferences_generales/monnaie", "EFMonnaie", S::Champ, 0, T::Toujours},
        // No matching row: the second one, as the format pop-ups always did.
        {"preferences_generales/format_dates", "PMFormatDates", S::TagLigne, 1, T::Toujours},
        {"preferences_generales/separateur_decimal", "PMSeparateurDecimal", S::TagLigne, 1, T::Toujours},
        {"preferences_generales/confirmer_suppression", "CBConfirmerSuppression", S::Coche, 0, T::Toujours},
        {"preferences_generales/modele_reglage_jaquette", "PMThemes", S::TagLigne, 0, T::Toujours},
        {"preferences_generales/recherche_internet_auto", "CBRechercheInternetAuto", S::Coche, 0, T::Toujours},
        {"preferences_generales/reduire_affiches_taille_max", "PBTailleMaxAffiches", S::Particuliere, 0, T::Toujours},
        // The site menu writes this key the moment a site is chosen.
        {"preferences_generales/site_recherche_v2", "PBSiteRecherche", S::Particuliere, 0, T::Jamais},
        {"preferences_generales/afficher_infos_support", "CBAfficherInfosSupport", S::Coche, 0, T::Toujours},
        {"preferences_generales/afficher_langues", "CBAfficherLangue", S::Coche, 0, T::Toujours},
        {"preferences_generales/afficher_sous_titres", "CBAfficherSousTitres", S::Coche, 0, T::Toujours},
        {"preferences_generales/afficher_audio", "CBAfficherAudio", S::Coche, 0, T::Toujours},
        {"preferences_generales/afficher_entree", "CBAfficherEntree", S::Coche, 0, T::Toujours},
        {"preferences_generales/afficher_sortie", "CBAfficherSortie", S::Coche, 0, T::Toujours},
        {"preferences_generales/police_taille_detail", "PMPoliceTailleListe", S::IndiceLigne, 1, T::Toujours},
        {"preferences_generales/afficher_sorties", "CBAfficherFilmsSortis", S::Coche, 0, T::Toujours},
        {"preferences_generales/tri_sans_articles", "CBTrierSansLesArticles", S::Coche, 0, T::Toujours},
        {"preferences_generales/articles_a_la_fin", "CBAfficherLesArticlesALaFin", S::Coche, 0, T::Toujours},
        {"preferences_generales/articles_a_la_fin_mode", "RBTitreArticleMode1", S::Particuliere, 0, T::Toujours},
        {"database/type", "RBRealSQL", S::Particuliere, 0, T::Toujours},
        {"database/emplacement", "STEmplacementInvisible", S::Particuliere, 0, T::SQLiteSeulement},
        {"database/host", "EFDBHote", S::Champ, 0, T::MySQLSinonVide},
        {"database/base", "EFDBDatabaseName", S::Champ, 0, T::MySQLSinonVide},
        {"database/port", "EFDBPort", S::Particuliere, 0, T::MySQLSinonVide},
        {"database/user", "EFDBUserName", S::Champ, 0, T::MySQLSinonVide},
        {"database/password", "EFDBPassword", S::Champ, 0, T::MySQLSinonVide},
        {"database/prefix", "EFDBPrefix", S::Champ, 0, T::MySQLSinonVide},
        {"database/filename", "EFCheminBase", S::Particuliere, 0, T::SQLiteSinonVide},
        {"publication/url_site_publication", "STPubURLSite", S::Particuliere, 0, T::Jamais},
        {"publication/taille_affiches", "PMPubTailleAffiches", S::Particuliere, 0, T::Toujours},
        {"publication/modele_site", "PBPubThemesSite", S::Particuliere, 0, T::Toujours},
        {"publication/liste_defaut", "PMPubListeDefaut", S::Particuliere, 0, T::Toujours},
        // The backup writes it; the page only shows it.
        {"database/lastbackup", "STSauvegardeDateProfil", S::Particuliere, 0, T::Jamais},
    };
    return table;
}

QString Valeurs::texte(const char* cle) const
{
    return MPref2::AsText(valeur(cle));
}

qint64 Valeurs::entier(const char* cle) const
{
    return MPref2::AsInteger(valeur(cle));
}

Valeurs Lire(const QString& profil)
{
    Valeurs valeurs;
    for (const Cle& c : Table()) {
        const QVariant stocke = MPref2::PreferencesGetProfilValue(QLatin1String(c.cle), profil);
        // Absent stays absent, so that writing the value back adds no key.
        if (stocke.isValid())
            valeurs.fixer(c.cle, stocke);
    }
    return valeurs;
}

bool Ecrire(const QString& profil, const Valeurs& valeurs)
{
    // An empty name is refused here although Lire accepts it, so a write has to name its profile.
    // The test precedes the loop, so a refused call stores nothing.
    if (profil.isEmpty() || !MPref2::PreferencesProfilExists(profil))
        return false;
    // The map iterates in key order, not in the table's order, so the writes must not depend on
    // one another.
    for (auto it = valeurs.parCle().cbegin(); it != valeurs.parCle().cend(); ++it)
        MPref2::PreferencesSetProfilValue(it.key(), it.value(), profil);
    return true;
}

bool BaseInterne(const Valeurs& valeurs)
{
    // Both conditions are needed: the type alone would also accept a SQLite file kept at a
    // location of the user's choice.
    return valeurs.texte(MPref2::kDatabaseType) == QLatin1String(MPref2::kTypeRealSQL) &&
           valeurs.texte(MPref2::kDatabaseEmplacement) == QLatin1String(MPref2::kEmplacementInterne);
}

int LigneDuTag(const QStringList& tags, const QString& valeur, int repli)
{
    int ligne = repli;
    for (int i = 0; i < tags.size(); ++i) {
        // There is no break, so a later match replaces an earlier one: tags "a", "B", "b" with the
        // value "b" give row 2. repli is returned as passed, without a check against the number of
        // tags.
        if (tags.at(i).compare(valeur, Qt::CaseInsensitive) == 0)
            ligne = i;
    }
    return ligne;
}

QString NomPropose(const QString& base, const std::function<bool(const QString&)>& existe)
{
    // The loop has no upper limit and ends only when existe answers false. With "Film (1)" and
    // "Film (2)" taken, the result is "Film (3)".
    for (qint64 n = 1;; ++n) {
        const QString nom = base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        if (!existe(nom))
            return nom;
    }
}

qint64 LirePort(const QString& texte)
{
    // Reads ASCII digits up to the first other character: "3306x" gives 3306, " 3306" gives 0. An
    // overlong "99999999999" stops after ten digits as 9999999999, which PortValide then refuses.
    qint64 n = 0;
    for (const QChar c : texte) {
        if (c < u'0' || c > u'9')
            break;
        n = n * 10 + (c.unicode() - u'0');
        // Far past any port: stop before the number overflows.
        if (n > 1'000'000'000LL)
            break;
    }
    return n;
}

bool PortValide(qint64 port)
{
    return port >= 1 && port <= 65535;
}

QString TextePort(const QVariant& stocke)
{
    const double port = MPref2::AsDouble(stocke);
    // NaN and infinity have no integer value and llround's result for them is unspecified, so they
    // are caught before rounding.
    if (!std::isfinite(port))
        return QStringLiteral("0");
    return QString::number(static_cast<qint64>(std::llround(port)));
}

const QList<qint64>& TaillesAffiches()
{
    static const QList<qint64> tailles = {75,  100, 125, 150, 175, 200, 225, 250, 300, 350,
                                          400, 450, 500, 550, 600, 650, 700, 750, 800};
    return tailles;
}

int LigneTailleAffiches(const QList<qint64>& tailles, qint64 largeur)
{
    const qsizetype ligne = tailles.indexOf(largeur);
    // The fallback is a fixed row, so it means 150 only for lists that start like TaillesAffiches,
    // and the list needs at least four entries. There, 200 gives row 5 and 210 gives row 3.
    return ligne >= 0 ? static_cast<int>(ligne) : 3;
}

const QList<qint64>& ReglesAffichesTropLarges()
{
    // -1 and 0 are choices rather than widths, and cvxPrefsRules::LegendeTailleMaxAffiches gives
    // them their own captions. The two must stay in step.
    static const QList<qint64> regles = {-1, 0, 400, 600, 800, 1000, 1200};
    return regles;
}

QString SiteDeLaSource(const QString& entree)
{
    // value() gives an empty text when the entry has too few fields, where at() would be out of
    // range. "fr&&&DVDfr&&&#DVDFR&&&fr" gives "#DVDFR", and LegendeDeLaSource makes "DVDfr [FR]"
    // of it.
    return entree.split(QStringLiteral("&&&")).value(2);
}

QString LegendeDeLaSource(const QString& entree)
{
    const QStringList champs = entree.split(QStringLiteral("&&&"));
    return legende(champs.value(1), champs.value(3));
}

QString LegendeSiteRecherche(const QString& stocke, const QString& langueInterface)
{
    QString site = stocke;
    // The interface language is compared by its full name "Français", not by a code such as "fr".
    if (site.isEmpty())
        site = langueInterface == QStringLiteral("Français") ? QStringLiteral("#DVDFR") : QStringLiteral("#TMDB_EN");
    // Checked after the default has been filled in, so a built-in source that is switched off also
    // shows the "no active script" caption.
    if (!Commun::VerifieScriptActif(site))
        return kAucunScriptActif;
    if (site.compare(QLatin1String("#DVDFR"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DVDfr [FR]");
    if (site.compare(QLatin1String("#MOVIECOVERS"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("MovieCovers [FR]");
    // The first five characters pick the source and the last two the language: "#TMDB_EN" becomes
    // "TMDb [EN]".
    if (site.left(5).compare(QLatin1String("#TMDB"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("TMDb [") + site.right(2).toUpper() + QLatin1Char(']');
    // A script: only a file the active folder lists, never a path built from the stored text.
    const QDir actifs(QDir(MPref2::PreferencesGetScriptFolder()).filePath(QStringLiteral("Actifs")));
    for (const QFileInfo& fichier : actifs.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (fichier.fileName().compare(site, Qt::CaseInsensitive) != 0)
            continue;
        ScriptRecherche script;
        script.LireScript(fichier.absoluteFilePath());
        return legende(script.NomSite, script.CodeLangue);
    }
    return kAucunScriptActif;
}

bool AdresseWeb(const QString& texte)
{
    // A host typed without a scheme parses as a relative path with an empty host, so it is
    // refused. Surrounding spaces are trimmed first because strict parsing would reject them.
    const QUrl url(texte.trimmed(), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

bool FichierDansDossier(const QString& fichier, const QString& dossier)
{
    if (fichier.isEmpty() || dossier.isEmpty())
        return false;
    const QFileInfo f(fichier);
    if (!f.isFile())
        return false;
    // The links are resolved before the parent folder is taken, so a link placed in the folder
    // counts as lying where its target lies. A file in a sub-folder has another parent and is
    // refused.
    const QString parent = QFileInfo(f.canonicalFilePath()).absolutePath();
    const QString attendu = QFileInfo(dossier).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist, and such a folder contains
    // nothing.
    return !attendu.isEmpty() && parent == attendu;
}

void JeterBases(const QStringList& fichiers, const QString& dossierBases)
{
    // Each file is handled on its own: one that is refused or cannot be removed does not stop the
    // rest, and no failure is reported to the caller. A path listed twice is skipped the second
    // time, once its file is gone.
    for (const QString& fichier : fichiers) {
        // Checked here, at the moment it goes: a file of another folder is never moved or deleted.
        if (FichierDansDossier(fichier, dossierBases))
            (void)cvxPrefsModeles::Supprimer(fichier);
    }
}

} // namespace cvxProfilCles
