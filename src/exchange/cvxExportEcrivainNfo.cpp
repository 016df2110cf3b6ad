/*
 * Writes an NFO file for each film, with its poster and an empty ISO file when asked, beside the
 * film's media or in the export folder. Film settles the folder and the name first, as the three
 * files share them, then writes the poster before the NFO, which has to know whether the picture
 * is there. mRegistre notes the posters written and is saved when the run ends, well or badly.
 */
#include "cvxExportEcrivainNfo.h"

#include "CommunFichiers.h"
#include "CommunImages.h"
#include "CommunTextes.h"
#include "cvxExportText.h"
#include "cvxExportWriters.h"
#include "cvxFichierDeTravail.h"
#include "cvxSystemLog.h"
#include "lsExporter.h"

#include <QDir>
#include <QFileInfo>

cvxExportEcrivainNfo::cvxExportEcrivainNfo(cvxExportContexte& contexte, const QString& registre)
    : cvxExportEcrivain(contexte)
    , mRegistre(registre)
{
}

void cvxExportEcrivainNfo::Nettoyer()
{
    nettoyer(c.o.repertoire);
    // A killed run's own folder is never written into again: each is looked at once.
    if (c.o.xbmcSousDossier)
        for (const QFileInfo& sous :
             QDir(c.o.repertoire).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
            nettoyer(sous.absoluteFilePath());
}

cvxError cvxExportEcrivainNfo::Film(const cvxFilmLu& lu)
{
    using cvxExportText::Impossible;
    const cvxDBRecord& film = lu.film;
    // Beside the media when asked and the link names something that exists.
    QString dossierNfo;
    QString nom;
    bool aCote = false;
    const QString base = cvxExportWriters::NomBase(film, c.o.xbmcTitreVO);
    // A link to the folder /m/Duel puts the files inside that folder, under the film's base name;
    // a link to the file /m/Duel.avi puts them in /m, under the media's name, as Duel.nfo. With an
    // empty link, another type or a path that doesn't exist, aCote stays false and the export
    // folder is used.
    if (c.o.xbmcUtiliserLien && !film.MediaChemin.isEmpty()) {
        const QFileInfo media(film.MediaChemin);
        if (film.MediaType.compare(QLatin1String("DOSSIER"), Qt::CaseInsensitive) == 0 && media.exists()) {
            dossierNfo = media.absoluteFilePath();
            nom = base;
            aCote = true;
        } else if (film.MediaType.compare(QLatin1String("FICHIER"), Qt::CaseInsensitive) == 0 && media.exists()) {
            dossierNfo = media.absolutePath();
            nom = Commun::NameWithoutExtension(media);
            aCote = true;
        }
    }
    if (!aCote) {
        if (c.o.xbmcSousDossier) {
            // With sub-folders the search is for the folder's name, and the files in it keep the
            // plain base name. Without them it is for the NFO's name, which the poster and the ISO
            // then share.
            dossierNfo = cvxExportWriters::RechercheDossierDisponible(c.o.repertoire, base);
            if (const cvxError erreur = c.ecrits.CreerDossier(dossierNfo))
                return Impossible(dossierNfo, erreur.detail);
            nom = base;
        } else {
            dossierNfo = c.o.repertoire;
            nom = cvxExportWriters::RechercheNFODisponible(c.o.repertoire, base);
        }
    }
    const QDir ici(dossierNfo);
    // Nettoyer doesn't look into the media folders, so they are cleared here, before the first
    // file is written there.
    nettoyer(ici.absolutePath());
    // The NFO names only a side picture this run wrote: one already there may be anyone's.
    bool tbn = false;
    if (c.o.xbmcInclureAffiches && lu.affiche.omise) {
        // A poster left out costs that poster alone, named.
        c.dire(2, Commun::AfficheOmise(QDir::toNativeSeparators(ici.filePath(nom + QLatin1String(".tbn"))),
                                       lu.affiche.taille, lu.affiche.raison));
    } else if (c.o.xbmcInclureAffiches && lu.affiche.lue) {
        const QString chemin = ici.filePath(nom + QLatin1String(".tbn"));
        QString copie;
        // The picture that already stands there has to be dealt with before the write replaces it;
        // when that fails, nothing is written over it and the run ends.
        cvxError erreur = cvxNfo::GarderTbnExistant(chemin, lu.affiche.octets, mRegistre, &copie);
        if (!erreur)
            erreur = c.ecrits.Ecrire(chemin, lu.affiche.octets);
        if (erreur)
            return Impossible(chemin, erreur.detail);
        // Noted only after the write, so that the register doesn't name a picture that never
        // reached the disk.
        mRegistre.Noter(chemin, lu.affiche.octets);
        conserve(chemin, copie);
        if (!lu.affiche.remarque.isEmpty())
            c.dire(2, Commun::AfficheOmise(QDir::toNativeSeparators(chemin), lu.affiche.taille, lu.affiche.remarque));
        ++c.compteurAffiches;
        tbn = true;
    }
    // Not made beside the media. An ISO that already stands keeps its content, as CreerVide writes
    // only where there is none.
    if (c.o.xbmcCreerFichierISO && !aCote) {
        const QString iso = ici.filePath(nom + QLatin1String(".iso"));
        if (const cvxError erreur = c.ecrits.CreerVide(iso))
            return Impossible(iso, erreur.detail);
    }
    // An NFO that can't be written costs that film alone.
    const QString chemin = ici.filePath(nom + QLatin1String(".nfo"));
    const QByteArray doc = cvxExportWriters::NfoXML(film, nom, tbn, c.o.xbmcInclureTagsCommentaires).toUtf8();
    QString copie;
    cvxError erreur = cvxNfo::GarderNfoExistant(chemin, &copie);
    if (!erreur)
        erreur = c.ecrits.Ecrire(chemin, doc);
    // The film counts only with its NFO. When the NFO fails, a poster written above stays and
    // keeps its own count.
    if (!erreur) {
        ++c.compteurFilms;
        conserve(chemin, copie);
    } else {
        cvxSystemLog::error(QStringLiteral("Erreur à l'écriture de ") + nom + QLatin1String(".nfo(") + erreur.detail +
                            u')');
        c.dire(2, Impossible(chemin, erreur.detail).message);
    }
    return {};
}

cvxError cvxExportEcrivainNfo::Terminer()
{
    enregistrer();
    return {};
}

void cvxExportEcrivainNfo::Abandonner()
{
    // Retirer is called here and not through the base class because its list is needed: the
    // register forgets each removed file before it is saved. A poster that replaced a file from
    // before the run is not in that list and stays noted.
    for (const QString& retire : c.ecrits.Retirer())
        mRegistre.Oublier(retire);
    enregistrer();
}

// What killed runs left in a folder the run writes into, once for each.
void cvxExportEcrivainNfo::nettoyer(const QString& dossier)
{
    // The absolute path is the key, so that a folder given once as relative and once as absolute
    // is cleared once.
    const QString absolu = QDir(dossier).absolutePath();
    if (mNettoyes.contains(absolu))
        return;
    mNettoyes.insert(absolu);
    cvxFichierDeTravail::RetirerTousRestes(absolu);
}

void cvxExportEcrivainNfo::conserve(const QString& chemin, const QString& copie)
{
    // An empty copie means that no older file was kept aside, and there is nothing to tell.
    if (!copie.isEmpty())
        c.dire(1, Commun::LibelleDynamique(lsExporter::kNfoConserve(), QDir::toNativeSeparators(chemin),
                                           QDir::toNativeSeparators(copie)));
}

// A record that can't be written costs only copies kept aside at the next run.
void cvxExportEcrivainNfo::enregistrer()
{
    // The failure is logged and not returned, so Terminer still succeeds and the files written
    // stay.
    if (const cvxError erreur = mRegistre.Enregistrer())
        c.dire(2, cvxExportText::Impossible(mRegistre.fichier(), erreur.detail).message);
}
