/*
 * Writes one poster file per film, named after its ID, for the writers that put films and loans in
 * a file each, and logs the posters left out or written with a remark.
 */
#include "cvxExportAffiches.h"

#include "CommunImages.h"
#include "cvxExportText.h"
#include "cvxExportWriters.h"
#include "cvxFichierDeTravail.h"

cvxExportAffiches::cvxExportAffiches(cvxExportContexte& contexte)
    : c(contexte)
    , mDossier(QDir(contexte.o.repertoire).filePath(contexte.o.sousDossierAffiches))
{
}

void cvxExportAffiches::Nettoyer()
{
    if (c.affiches)
        cvxFichierDeTravail::RetirerTousRestes(mDossier.path());
}

cvxError cvxExportAffiches::Ecrire(const cvxAfficheEncodee& affiche, qint64 id)
{
    // Neither read nor left out means that the film has no poster to write, which is no error.
    if (!c.affiches || (!affiche.lue && !affiche.omise))
        return {};
    const QString chemin = mDossier.filePath(cvxExportWriters::NomAffiche(QString::number(id)));
    // A poster left out costs that poster alone, named.
    if (affiche.omise) {
        c.dire(2, Commun::AfficheOmise(QDir::toNativeSeparators(chemin), affiche.taille, affiche.raison));
        return {};
    }
    if (const cvxError erreur = c.ecrits.Ecrire(chemin, affiche.octets))
        return cvxExportText::Impossible(chemin, erreur.detail);
    // A remark comes with a poster that was written all the same, so it is logged and the poster
    // still counts.
    if (!affiche.remarque.isEmpty())
        c.dire(2, Commun::AfficheOmise(QDir::toNativeSeparators(chemin), affiche.taille, affiche.remarque));
    ++c.compteurAffiches;
    return {};
}
