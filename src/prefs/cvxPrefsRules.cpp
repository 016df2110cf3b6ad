/*
 * Turns the contents of the preferences window into error messages, menu rows and stored global
 * settings, without touching a widget. Controles only reports and EnregistrerValeursGenerales only
 * stores, without checking anything, so the checks have to run first. Port checks and backup days
 * both rely on NombreEnTete to read a number from text. The lasting state is the settings store
 * reached through MPref2; the lists here are constants built on first use.
 */
#include "cvxPrefsRules.h"

#include "CommunConversions.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "MPref2Texts.h"
#include "ScriptRecherche.h"
#include "lsCommuns.h"

#include <QFileInfo>

#include <algorithm>

namespace cvxPrefsRules {

namespace {

const QChar kRetour(13);

// Text without a leading digit reads as 0 and so fails the lower bound; "8080" passes, "70000"
// fails the upper one.
bool portValide(const QString& text)
{
    const qint64 port = NombreEnTete(text);
    return port >= 1 && port <= 65535;
}

void global(const char* key, const QVariant& value)
{
    MPref2::PreferencesSetGlobalValue(QLatin1String(key), value);
}

} // namespace

qint64 NombreEnTete(const QString& text)
{
    qint64 n = 0;
    for (const QChar c : text) {
        // isDigit also accepts digits of other scripts, so the second test limits the number to
        // ASCII 0 to 9. A leading space or sign ends the reading at once and gives 0.
        if (!c.isDigit() || c.unicode() > 127)
            break;
        n = n * 10 + c.digitValue();
        // Tested after each digit, so n is at most 10^12 before a step and about 10^13 after it,
        // well within qint64. A longer number comes back cut short, yet still far too large to
        // pass as a port.
        if (n > 1'000'000'000'000LL) // far past any port: stop before it overflows
            break;
    }
    return n;
}

QString Controles(const Saisie& s)
{
    // Each failed check adds its line and the checks go on, so the user sees all problems
    // together. Groups whose switch is off are not looked at.
    QString messages;
    const auto ajoute = [&messages](const QString& message) {
        messages += message + kRetour;
    };
    if (s.mysql) {
        if (s.hote.isEmpty())
            ajoute(MPref2::kLeNomDeLHoteMYSQLEstObligatoire());
        if (!portValide(s.port))
            ajoute(MPref2::kLePortMYSQLDoitEtreConprisEntre());
        if (s.base.isEmpty())
            ajoute(MPref2::kLeNomDeLaBaseMYSQLEstObligatoire());
        if (s.utilisateur.isEmpty())
            ajoute(MPref2::kLeNomDeLUTtilisateurMYSQLEstObligatoire());
    }
    if (s.sqlite) {
        if (s.cheminBase.isEmpty())
            ajoute(MPref2::kVousDevezIndiquerUneBD());
        const QFileInfo fichier(s.cheminBase);
        // An empty path fails here too, so it yields two messages, this one with empty
        // parentheses. A folder exists but is refused by isFile.
        if (s.cheminBase.isEmpty() || !fichier.exists() || !fichier.isFile())
            ajoute(MPref2::kLeFicherSpecifieNExistePas() + QStringLiteral(" (") + s.cheminBase + QStringLiteral(")."));
    }
    if (s.proxy) {
        if (s.proxyURL.isEmpty())
            ajoute(MPref2::kNomProxyObligatoire());
        if (!portValide(s.proxyPort))
            ajoute(MPref2::kValeursPossiblesProxy());
    }
    return messages;
}

const QStringList& FrequenceLignes()
{
    static const QStringList lignes{QStringLiteral("1"),   QStringLiteral("7"),   QStringLiteral("14"),
                                    QStringLiteral("30"),  QStringLiteral("60"),  QStringLiteral("90"),
                                    QStringLiteral("120"), QStringLiteral("240"), QStringLiteral("360")};
    return lignes;
}

int FrequenceLigne(qint64 jours)
{
    const int ligne = FrequenceLignes().indexOf(QString::number(jours));
    // A number of days with no row of its own selects row 1, "7": 30 gives row 3, while 45 falls
    // back to weekly.
    return ligne >= 0 ? ligne : 1;
}

double FrequenceJours(const QString& ligne)
{
    return static_cast<double>(NombreEnTete(ligne));
}

QList<Langue> LanguesInterface(const QString& langueInterface)
{
    static const QStringList codes{QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("tr"),
                                   QStringLiteral("sk"), QStringLiteral("de"), QStringLiteral("it")};
    QList<std::pair<QString, QString>> libelles;
    for (const QString& code : codes)
        libelles.append({ScriptRecherche::GetCountryLabel(code, langueInterface), code});
    // Sorting uses the bare label, before the code is appended. The stable sort keeps the order of
    // the codes list for equal labels.
    std::stable_sort(libelles.begin(), libelles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Langue> langues;
    for (const auto& [libelle, code] : libelles)
        langues.append({libelle + QStringLiteral(" (") + code + QLatin1Char(')'), code});
    return langues;
}

const QStringList& CodesTMDb()
{
    static const QStringList codes{QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("it"),
                                   QStringLiteral("ru"), QStringLiteral("de"), QStringLiteral("es"),
                                   QStringLiteral("pt"), QStringLiteral("nl"), QStringLiteral("tr"),
                                   QStringLiteral("he"), QStringLiteral("zh")};
    return codes;
}

QString CleTMDb(const QString& tag)
{
    // The comparison is case-sensitive: "en" gives "scripts_internet/TMDB_EN", while "EN" gives an
    // empty key.
    if (!CodesTMDb().contains(tag))
        return {};
    return QStringLiteral("scripts_internet/TMDB_") + tag.toUpper();
}

QString TexteDerniereSauvegarde(const QString& stocke, const QString& formatDates)
{
    const QString texte = Commun::ConversionDateHeure(stocke, QStringLiteral("SQL2LOC"), formatDates);
    // An empty conversion result is what selects "Never"; the stored text itself is not tested.
    return texte.isEmpty() ? lsCommuns::kJamais() : texte;
}

QString LegendeTailleMaxAffiches(qint64 reduction)
{
    if (reduction == -1)
        return MPref2::kNeRienFaire();
    if (reduction == 0)
        return MPref2::kMeDemanderQuoiFaire();
    // Every value other than -1 and 0 is shown as a width, so 800 is put into the text's
    // placeholder.
    return MPref2::kReduireLaLargeur().arg(reduction);
}

void EnregistrerSources(const ValeursGenerales& v)
{
    global("scripts_internet/DVDfr", v.dvdfr);
    global("scripts_internet/MovieCovers", v.movieCovers);
    global("scripts_internet/TMDB_Activer", v.tmdb);
    for (const auto& [tag, coche] : v.lignesTMDb) {
        const QString cle = CleTMDb(tag);
        // Rows with an unknown tag are skipped, so nothing is stored under an empty key.
        if (!cle.isEmpty())
            MPref2::PreferencesSetGlobalValue(cle, coche);
    }
}

QString ProfilDefautAvantEssai(const QString& choisi)
{
    const QString stocke = MPref2::AsText(MPref2::PreferencesGetGlobalValue(QLatin1String(MPref2::kProfilDefaut)));
    // The stored name must be both present and still the name of a profile. If "A" is stored but
    // has been renamed to "B", the chosen profile is returned instead.
    return !stocke.isEmpty() && MPref2::PreferencesProfilExists(stocke) ? stocke : choisi;
}

void EnregistrerValeursGenerales(const ValeursGenerales& v)
{
    global("profil_defaut", v.profilDefaut);
    global("verifier_version", v.verifierVersion);
    global("verifier_version_scripts", v.verifierVersionScripts);
    global("proxy/utiliser_proxy", v.proxy);
    global("proxy/URL", v.proxyURL);
    global("proxy/port", v.proxyPort);
    EnregistrerSources(v);
    global("ouvrir_maximize", v.ouvrirMaximise);
    if (!v.langue.isEmpty())
        global("langue_app", v.langue);
    global("sauvegarde_auto", v.sauvegardeAuto);
    // Stored as a number of days, not as the row's text or index: the row "14" is stored as 14.0,
    // which FrequenceLigne maps back to row 2.
    global("sauvegarde_frequence", FrequenceJours(v.frequence));
}

} // namespace cvxPrefsRules
