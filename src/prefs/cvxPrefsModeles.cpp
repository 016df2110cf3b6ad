/*
 * Renames and removes cover-template files and theme folders on disk, and reports each outcome as
 * a Resultat. Both rename functions test in the same order: allowed name, real change, usable
 * path, free name, item still present. The rename comes last, so an early return has touched
 * nothing. No state is kept between calls.
 */
#include "cvxPrefsModeles.h"

#include "CommunFichiers.h"
#include "cvxCoverTemplate.h"
#include "cvxDossierDuProgramme.h"
#include "cvxFichierDeTravail.h"
#include "lsCommuns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cvxPrefsModeles {

namespace {

// An entry of the folder with that name in any letter case, the exact spelling first.
QString entreeDeNom(const QString& dossier, const QString& nom, QDir::Filters filtres)
{
    // Holds the first entry that differs only in letter case, returned once the whole folder has
    // shown no exact match. With only "Noir.xml" present, a search for "noir.XML" returns the path
    // of Noir.xml.
    QString trouve;
    const QDir d(dossier);
    for (const QFileInfo& e : d.entryInfoList(filtres | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (e.fileName() == nom)
            return e.absoluteFilePath();
        if (trouve.isEmpty() && e.fileName().compare(nom, Qt::CaseInsensitive) == 0)
            trouve = e.absoluteFilePath();
    }
    return trouve;
}

} // namespace

bool NomJaquetteAutorise(const QString& nom)
{
    return cvxCoverTemplate::NomModeleAutorise(nom);
}

// "." and ".." would resolve to the theme folder or its parent, whereas a template called "." only
// gives the plain file name "..XML".
bool NomThemeAutorise(const QString& nom)
{
    return cvxCoverTemplate::NomModeleAutorise(nom) && nom != u"." && nom != u"..";
}

Resultat RenommerJaquette(QString& fichier, const QString& ancien, const QString& nouveau)
{
    if (!NomJaquetteAutorise(nouveau))
        return Resultat::Interdit;
    // Must come before the search for a taken name: that search ignores letter case, so "noir" to
    // "NOIR" would find the template itself and answer Existe.
    if (nouveau.compare(ancien, Qt::CaseInsensitive) == 0)
        return Resultat::Inchange;
    if (fichier.isEmpty())
        return Resultat::Introuvable;
    const QFileInfo source(fichier);
    const QString dossier = source.absolutePath();
    const QString cible = nouveau + QStringLiteral(".XML");
    // Another template of that name, whatever the letter case of its extension, or any entry.
    if (!entreeDeNom(dossier, cible, QDir::AllEntries).isEmpty())
        return Resultat::Existe;
    if (!source.isFile())
        return Resultat::Introuvable;
    const QString destination = QDir(dossier).filePath(cible);
    if (cvxFichierDeTravail::Renommer(source.absoluteFilePath(), destination))
        return Resultat::Echec;
    fichier = destination;
    return Resultat::Fait;
}

Resultat Supprimer(const QString& chemin)
{
    const QFileInfo item(chemin);
    if (chemin.isEmpty() || !item.exists())
        return Resultat::Fait;
    // For good, a link planted in its place goes itself: what it names is never emptied.
    if (Commun::MoveToTrash(item) != Commun::kCorbeilleOK)
        (void)cvxDossierDuProgramme::Retirer(chemin);
    // The disk decides, not the return codes above. The static call asks afresh, while item may
    // still hold its cached answer.
    return QFileInfo::exists(chemin) ? Resultat::Echec : Resultat::Fait;
}

QList<QString> ListeThemes(const QString& dossierThemes)
{
    QList<QString> noms;
    const QDir d(dossierThemes);
    for (const QFileInfo& e : d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted))
        noms.append(e.fileName());
    return noms;
}

Resultat RenommerTheme(const QString& dossierThemes, const QString& ancien, const QString& nouveau)
{
    if (!NomThemeAutorise(nouveau))
        return Resultat::Interdit;
    if (nouveau.compare(ancien, Qt::CaseInsensitive) == 0)
        return Resultat::Inchange;
    // An empty path makes QDir read the current directory, so the search below would look in the
    // wrong place.
    if (dossierThemes.isEmpty())
        return Resultat::Introuvable;
    if (!entreeDeNom(dossierThemes, nouveau, QDir::AllEntries).isEmpty())
        return Resultat::Existe;
    const QDir themes(dossierThemes);
    const QString dossierAncien = themes.filePath(ancien);
    // With an empty old name, filePath gives the theme folder itself, which would pass the isDir
    // test and be renamed whole.
    if (ancien.isEmpty() || !QFileInfo(dossierAncien).isDir())
        return Resultat::Introuvable;

    // The theme's file is found in any letter case; without one, only the folder is renamed.
    // Bleu/bleu.XML renamed to "Vert" becomes Vert/Vert.xml.
    const QString fichierAncien = entreeDeNom(dossierAncien, ancien + QStringLiteral(".xml"), QDir::Files);
    const cvxError erreur =
        fichierAncien.isEmpty()
            ? cvxFichierDeTravail::Renommer(dossierAncien, themes.filePath(nouveau))
            : cvxFichierDeTravail::RenommerAvecSonFichier(dossierAncien, fichierAncien, themes.filePath(nouveau),
                                                          nouveau + QStringLiteral(".xml"));
    return erreur ? Resultat::Echec : Resultat::Fait;
}

} // namespace cvxPrefsModeles
