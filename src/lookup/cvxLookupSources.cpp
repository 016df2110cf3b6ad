#include "cvxLookupSources.h"

#include "CommunSources.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "ScriptRecherche.h"
#include "lsRechercheInternet.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// The active scripts folder's own name for a script identifier (letters' case aside), empty when
// it lists none: only a name the folder lists is ever read, so an identifier can't reach outside.
QString fichierScriptActif(const QString& identifiant)
{
    const QString dossierScripts = MPref2::PreferencesGetScriptFolder();
    if (dossierScripts.isEmpty() || identifiant.isEmpty())
        return {};
    const QDir actifs(QDir(dossierScripts).filePath(QStringLiteral("Actifs")));
    const QFileInfoList elements = actifs.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& element : elements)
        if (element.fileName().compare(identifiant, Qt::CaseInsensitive) == 0)
            return element.filePath();
    return {};
}

} // namespace

namespace cvxLookupSources {

QString PageAccueilDVDfr()
{
    return QStringLiteral("https://www.dvdfr.com/");
}

QString PageAccueilMovieCovers()
{
    return QStringLiteral("https://www.moviecovers.com/");
}

QString PageAccueilTMDb()
{
    return QStringLiteral("https://www.themoviedb.org/");
}

cvxSourceChoisie SelectionSiteRecherche(const QString& site)
{
    cvxSourceChoisie choix;
    const QString demande =
        site.isEmpty() ? MPref2::AsText(MPref2::PreferencesGetProfilValue(QString::fromLatin1(MPref2::kSiteRecherche)))
                       : site;
    choix.siteDeRechercheCourant = demande;

    bool actif = false;
    if (Commun::VerifieScriptActif(demande)) {
        actif = true;
        if (demande == QLatin1String("#DVDFR")) {
            choix.legende = QStringLiteral("DVDfr [FR]");
            choix.sSiteDeRecherche = PageAccueilDVDfr();
        } else if (demande == QLatin1String("#MOVIECOVERS")) {
            choix.legende = QStringLiteral("MovieCovers [FR]");
            choix.sSiteDeRecherche = PageAccueilMovieCovers();
        } else if (demande.left(5) == QLatin1String("#TMDB")) {
            choix.legende = QStringLiteral("TMDb [") + demande.right(2) + QLatin1Char(']');
            choix.sSiteDeRecherche = PageAccueilTMDb();
        } else if (const QString fichier = fichierScriptActif(demande); !fichier.isEmpty()) {
            ScriptRecherche script;
            script.LireScript(fichier);
            choix.legende = script.NomSite + QStringLiteral(" [") + script.CodeLangue.toUpper() + QLatin1Char(']');
            choix.sSiteDeRecherche = script.URLSite;
            choix.inclureLesRoles = script.InclureLesRoles;
            choix.inclureLesNotes = script.InclureLesNotes;
            choix.radioBouton1 = script.RadioBouton1;
            choix.radioBouton2 = script.RadioBouton2;
        } else {
            actif = false;
        }
    }
    if (!actif) {
        choix.legende = QString::fromUtf8(kAucunScriptActif);
        choix.siteDeRechercheCourant.clear();
        choix.sSiteDeRecherche.clear();
    }

    if (choix.siteDeRechercheCourant == QLatin1String("#DVDFR"))
        choix.page = 1;
    else if (demande.startsWith(QLatin1String("#TMDB")))
        choix.page = 2;
    else if (choix.inclureLesRoles || choix.inclureLesNotes)
        choix.page = 3;
    else if (!choix.radioBouton1.isEmpty())
        choix.page = 4;
    else
        choix.page = 0;
    return choix;
}

cvxOptionsScript SetupOptions(const cvxSourceChoisie& script)
{
    cvxOptionsScript options;
    if (script.inclureLesRoles) {
        options.inclure1Visible = true;
        options.inclure1Legende = lsRechercheInternet::kInclureLesRoles();
        options.inclureRoleIndex = 1;
        if (script.inclureLesNotes) {
            options.inclure2Visible = true;
            options.inclure2Legende = lsRechercheInternet::kInclureLesNotes();
            options.inclureNoteIndex = 2;
        }
    } else if (script.inclureLesNotes) {
        options.inclure1Visible = true;
        options.inclure1Legende = lsRechercheInternet::kInclureLesNotes();
        options.inclureNoteIndex = 1;
    }
    options.radiosVisibles = !script.radioBouton1.isEmpty();
    if (options.radiosVisibles) {
        options.radio1Legende = script.radioBouton1;
        options.radio2Legende = script.radioBouton2;
    }
    return options;
}

QString IdentifiantEntree(const QString& entree)
{
    return entree.split(QString::fromLatin1(Commun::kSeparateurSource)).value(2);
}

bool AdresseNavigable(const QString& adresse)
{
    const QUrl url(adresse, QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (schema == QLatin1String("http") || schema == QLatin1String("https"));
}

} // namespace cvxLookupSources
