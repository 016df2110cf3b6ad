/*
 * Merges two kinds of search source: a fixed table of built-in ones, each switched on by a global
 * setting, and the files of the "Actifs" folder. Both public functions start from
 * sourcesIntegreesActives and elementsActifs, so the list and the check follow the same settings
 * and folder. The list function turns each source into one text entry and sorts them, while the
 * check compares keys alone and opens no script. Nothing is kept between calls, so a changed
 * setting or folder shows at the next call.
 */
#include "CommunSources.h"

#include "CommunTextes.h"
#include "MPref2.h"
#include "ScriptRecherche.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

struct SourceIntegree
{
    const char* reglage; // the global setting that switches it on
    const char* site;
    const char* cle;
    const char* codeLangue;
};

constexpr SourceIntegree kDVDfr{"scripts_internet/DVDfr", "DVDfr", "#DVDFR", "fr"};
constexpr SourceIntegree kMovieCovers{"scripts_internet/MovieCovers", "MovieCovers", "#MOVIECOVERS", "fr"};
// Offered only while "scripts_internet/TMDB_Activer" is on too.
constexpr SourceIntegree kTMDb[] = {
    {"scripts_internet/TMDB_DE", "TMDb", "#TMDB_DE", "de"}, {"scripts_internet/TMDB_EN", "TMDb", "#TMDB_EN", "en"},
    {"scripts_internet/TMDB_ES", "TMDb", "#TMDB_ES", "es"}, {"scripts_internet/TMDB_FR", "TMDb", "#TMDB_FR", "fr"},
    {"scripts_internet/TMDB_IT", "TMDb", "#TMDB_IT", "it"}, {"scripts_internet/TMDB_NL", "TMDb", "#TMDB_NL", "nl"},
    {"scripts_internet/TMDB_PT", "TMDb", "#TMDB_PT", "pt"}, {"scripts_internet/TMDB_RU", "TMDb", "#TMDB_RU", "ru"},
    {"scripts_internet/TMDB_TR", "TMDb", "#TMDB_TR", "tr"}, {"scripts_internet/TMDB_ZH", "TMDb", "#TMDB_ZH", "zh"},
    {"scripts_internet/TMDB_HE", "TMDb", "#TMDB_HE", "he"},
};

// An absent setting reads as false, so a source whose switch was never stored is not offered.
bool reglageActif(const char* cle)
{
    return MPref2::AsBoolean(MPref2::PreferencesGetGlobalValue(QString::fromLatin1(cle)));
}

// The pointers lead into the constexpr tables above, which last for the whole run, so callers may
// keep them without owning anything.
QList<const SourceIntegree*> sourcesIntegreesActives()
{
    QList<const SourceIntegree*> actives;
    for (const SourceIntegree* source : {&kDVDfr, &kMovieCovers})
        if (reglageActif(source->reglage))
            actives.append(source);
    // This switch comes before the language ones: with it off, "scripts_internet/TMDB_FR" may be
    // true and "#TMDB_FR" is still left out.
    if (reglageActif("scripts_internet/TMDB_Activer"))
        for (const SourceIntegree& source : kTMDb)
            if (reglageActif(source.reglage))
                actives.append(&source);
    return actives;
}

QString entree(const QString& codeLangue, const QString& site, const QString& cle)
{
    // For kDVDfr this gives the label of "fr", then "&&&DVDfr&&&#DVDFR&&&fr". The label stands
    // first because the sort in ListeScriptsActifs compares whole entries, and that groups them by
    // language.
    const QString separateur = QString::fromLatin1(Commun::kSeparateurSource);
    return ScriptRecherche::GetCountryLabel(codeLangue, Commun::kLangueInterface()) + separateur + site + separateur +
           cle + separateur + codeLangue;
}

// The items of the active scripts folder, shortcuts followed.
QFileInfoList elementsActifs()
{
    const QString dossierScripts = MPref2::PreferencesGetScriptFolder();
    // Without this test the path would be the relative "Actifs", looked up in whatever directory
    // the program runs from.
    if (dossierScripts.isEmpty())
        return {};
    return QDir(QDir(dossierScripts).filePath(QStringLiteral("Actifs")))
        .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool estUnScript(const QFileInfo& element)
{
    // The length test refuses a file called just ".XML", which has no name before its extension;
    // "a.xml" passes with 5 characters.
    const QString nom = element.fileName();
    return !element.isDir() && nom.size() > 4 && nom.endsWith(u".XML", Qt::CaseInsensitive);
}

} // namespace

namespace Commun {

QStringList ListeScriptsActifs()
{
    QStringList sources;
    for (const SourceIntegree* source : sourcesIntegreesActives())
        sources.append(entree(QString::fromLatin1(source->codeLangue), QString::fromLatin1(source->site),
                              QString::fromLatin1(source->cle)));

    ScriptRecherche script;
    for (const QFileInfo& element : elementsActifs()) {
        if (!estUnScript(element))
            continue;
        // One reader serves all the files, so CodeLangue and NomSite have to go into the entry
        // before the next LireScript.
        script.LireScript(element.filePath());
        sources.append(entree(script.CodeLangue, script.NomSite, element.fileName()));
    }

    // Entries that differ only in letter case compare as 0 in the first test; the exact comparison
    // then decides, so their order doesn't depend on how the folder was listed.
    std::sort(sources.begin(), sources.end(), [](const QString& a, const QString& b) {
        const int ordre = a.compare(b, Qt::CaseInsensitive);
        return ordre != 0 ? ordre < 0 : a < b;
    });
    return sources;
}

bool VerifieScriptActif(const QString& cle)
{
    for (const SourceIntegree* source : sourcesIntegreesActives())
        if (cle.compare(QLatin1String(source->cle), Qt::CaseInsensitive) == 0)
            return true;
    // Only a name the folder itself lists can match: the key never reaches outside it.
    const QFileInfoList elements = elementsActifs();
    return std::any_of(elements.cbegin(), elements.cend(), [&cle](const QFileInfo& element) {
        return !element.isDir() && element.fileName().compare(cle, Qt::CaseInsensitive) == 0;
    });
}

} // namespace Commun
