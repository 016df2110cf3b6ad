/*
 * Lists, moves and checks script files on disk, keeping no state between calls. The sub-folder a
 * file lies in is the only record of its being active: Lister takes the flag from the folder it
 * walks, and Placer changes it by renaming the file into the other one. Both get the folder's path
 * from the same helper, so they agree on where a script belongs.
 */
#include "cvxScriptsInstalles.h"

#include "CommunConversions.h"
#include "ScriptRecherche.h"
#include "cvxFichierDeTravail.h"
#include "cvxScriptCatalogue.h"
#include "cvxXML.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cvxScriptsInstalles {

namespace {

QString sousDossier(const QString& dossierScripts, bool actif)
{
    return QDir(dossierScripts)
        .filePath(QLatin1String(actif ? cvxScriptCatalogue::kActifs : cvxScriptCatalogue::kInactifs));
}

} // namespace

Liste Lister(const QString& dossierScripts, const QString& formatDates, const QString& langueInterface)
{
    Liste liste;
    if (dossierScripts.isEmpty()) {
        liste.introuvable = true;
        return liste;
    }
    ScriptRecherche script;
    for (const bool actif : {true, false}) {
        const QDir dossier(sousDossier(dossierScripts, actif));
        if (!dossier.exists())
            continue;
        const QFileInfoList entrees =
            dossier.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
        for (const QFileInfo& entree : entrees) {
            if (!cvxScriptCatalogue::IsScriptFile(entree))
                continue;
            // The one reader is reused for every file, so its fields are copied into a fresh row
            // before the next pass.
            script.LireScript(entree.absoluteFilePath());
            Ligne ligne;
            ligne.actif = actif;
            ligne.fichier = entree.absoluteFilePath();
            ligne.nomSite = script.NomSite;
            ligne.version = script.Version;
            ligne.dateSQL = script.DateSQL;
            ligne.date = Commun::ConversionDate(script.DateSQL, QLatin1String(Commun::kSQL2LOC), formatDates);
            ligne.langue = ScriptRecherche::GetCountryLabel(script.CodeLangue, langueInterface);
            ligne.url = script.URLSite;
            liste.lignes.append(ligne);
        }
    }
    return liste;
}

int ComparerActif(bool a, bool b)
{
    return a == b ? 0 : (a ? 1 : -1);
}

int ComparerDate(const QString& a, const QString& b)
{
    // QString::compare promises only a sign, so the result is reduced to -1, 0 or 1. "2024-01-05
    // 00:00:00" against "2023-12-31 00:00:00" gives 1; an empty key comes before "0000-00-00", and
    // that before real dates.
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

Placement Placer(QString& fichier, const QString& dossierScripts, bool actif)
{
    const QFileInfo source(fichier);
    if (fichier.isEmpty() || !source.isFile())
        return Placement::SansFichier;
    // With an empty script folder this path would be relative to the working directory, hence the
    // isEmpty test before the path is used.
    const QString cible = sousDossier(dossierScripts, actif);
    if (dossierScripts.isEmpty() || !QFileInfo(cible).isDir())
        return Placement::DossierAbsent;
    // Canonical paths resolve links and "..", so two spellings of one folder count as the same and
    // no rename is tried.
    if (QFileInfo(source.absolutePath()).canonicalFilePath() == QFileInfo(cible).canonicalFilePath())
        return Placement::Place;
    const QString destination = QDir(cible).filePath(source.fileName());
    // Never over a script or folder of that name, even one that came right before.
    if (cvxFichierDeTravail::Renommer(source.absoluteFilePath(), destination))
        return Placement::Echec;
    // Updated only after the rename succeeded; on every other result the caller's path is
    // untouched.
    fichier = destination;
    return Placement::Place;
}

Catalogue EtatCatalogue(const QString& fichier)
{
    if (fichier.isEmpty() || !QFileInfo(fichier).isFile())
        return Catalogue::Absent;
    cvxXML xml;
    return xml.OpenXML(fichier) ? Catalogue::Lisible : Catalogue::Illisible;
}

} // namespace cvxScriptsInstalles
