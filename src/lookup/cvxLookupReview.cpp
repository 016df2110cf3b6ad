// The review of found values against the film's own, and their merge.
#include "cvxLookupSession.h"

#include "CommunImages.h"
#include "cvxDatabase.h"

namespace {

const QString kAffiche = QStringLiteral("Affiche");
const QString kDuree = QStringLiteral("Duree");

// The leading whole number of a text, 0 when it has none.
qint64 nombreEnTete(const QString& texte)
{
    qsizetype i = 0;
    while (i < texte.size() && texte.at(i).isSpace())
        ++i;
    const qsizetype debut = i;
    if (i < texte.size() && (texte.at(i) == u'-' || texte.at(i) == u'+'))
        ++i;
    while (i < texte.size() && texte.at(i).isDigit())
        ++i;
    return texte.mid(debut, i - debut).toLongLong();
}

QString tailleTexte(const QImage& image)
{
    return image.isNull() ? QString() : Commun::CalculTailleImage(image);
}

} // namespace

QString cvxLookupSession::FormeAffichee(const QString& champ, const QString& valeur)
{
    if (champ == u"Synopsis" || champ == u"Commentaires" || champ == u"Bonus")
        return QString(valeur).replace(u'\r', u' ');
    if (champ == u"Acteurs" || champ == u"Realisateurs")
        return QString(valeur).replace(QStringLiteral("\r"), QStringLiteral(", "));
    if (champ == kDuree)
        return valeur + QStringLiteral(" mn");
    return valeur;
}

void cvxLookupSession::RemplirDetail()
{
    const cvxDBRecord vide;
    const cvxDBRecord& trouve = tempRecord ? *tempRecord : vide;
    for (qsizetype i = 0; i < champs_base.size() && i < revue.size(); ++i) {
        const QString& champ = champs_base.at(i);
        // The found poster lives in image; the record's own stays empty.
        const QString texte = champ == kAffiche ? QString() : trouve.GetValue(champ).toString();
        cvxLookupReviewRow& ligne = revue[i];
        ligne.valeurInternet = texte;
        if (champ == kDuree)
            ligne.valeurInternetAffichee = nombreEnTete(texte) == 0 ? QString() : FormeAffichee(champ, texte);
        else
            ligne.valeurInternetAffichee = FormeAffichee(champ, texte);
    }
    if (trouve.TitreVF.isEmpty()) {
        lot.majSuivant = false;
        lot.majPrecedent = false;
    } else if (EnLot()) {
        lot.majSuivant = indiceSelection < selection.size() - 1;
        lot.majPrecedent = indiceSelection != 0;
    }
}

void cvxLookupSession::ModifierValeurInternet(qsizetype ligne, const QString& texte)
{
    if (ligne < 0 || ligne >= revue.size() || ligne >= champs_base.size())
        return;
    revue[ligne].valeurInternet = texte;
    revue[ligne].valeurInternetAffichee = FormeAffichee(champs_base.at(ligne), texte);
}

bool cvxLookupSession::ValeursActuellesListe()
{
    if (!tempFilm) {
        for (cvxLookupReviewRow& ligne : revue) {
            ligne.valeurActuelle.clear();
            ligne.valeurActuelleAffichee.clear();
            ligne.coche = false;
        }
        afficheActuelle = QImage();
        return false;
    }
    const cvxDBRecord& film = *tempFilm;
    for (qsizetype i = 0; i < champs_base.size() && i < revue.size(); ++i) {
        const QString& champ = champs_base.at(i);
        cvxLookupReviewRow& ligne = revue[i];
        if (champ == kAffiche) {
            ligne.valeurActuelleAffichee = tailleTexte(film.Affiche);
            ligne.coche = film.Affiche.isNull();
            continue;
        }
        const QString texte = film.GetValue(champ).toString();
        ligne.valeurActuelle = texte;
        ligne.valeurActuelleAffichee = FormeAffichee(champ, texte);
        ligne.coche = champ == kDuree ? nombreEnTete(texte) == 0 : texte.isEmpty();
    }
    afficheActuelle = film.IDAffiche != -1 ? film.Affiche : QImage();
    return true;
}

void cvxLookupSession::ValeursActuellesEdition(const cvxLookupEdition& edition)
{
    for (qsizetype i = 0; i < champs_base.size() && i < revue.size(); ++i) {
        const QString& champ = champs_base.at(i);
        cvxLookupReviewRow& ligne = revue[i];
        if (champ == kAffiche) {
            ligne.valeurActuelleAffichee = tailleTexte(edition.image);
            ligne.coche = edition.image.isNull();
            continue;
        }
        // Texts compared as they are typed: "0" is no runtime, "00" is one.
        const QString texte = edition.textes.value(champ);
        ligne.valeurActuelle = texte;
        ligne.valeurActuelleAffichee = FormeAffichee(champ, texte);
        ligne.coche = texte.isEmpty() || (champ == kDuree && texte == u"0") || (champ == u"TitreVF" && edition.nouveau);
    }
    afficheActuelle = edition.image;
}

cvxLookupFusion cvxLookupSession::Fusion() const
{
    cvxLookupFusion fusion;
    for (qsizetype i = 0; i < champs_base.size() && i < revue.size(); ++i) {
        const QString& champ = champs_base.at(i);
        if (!revue.at(i).coche)
            continue;
        if (champ == kAffiche) {
            if (!image.isNull())
                fusion.affiche = image;
            continue;
        }
        fusion.valeurs.append({champ, revue.at(i).valeurInternet});
        if (champ == u"BAChemin")
            fusion.baTypeURL = true;
    }
    return fusion;
}

void cvxLookupSession::AppliquerFusion(const cvxLookupFusion& fusion, cvxDBRecord& film)
{
    for (const auto& [champ, valeur] : fusion.valeurs) {
        // A runtime is stored as its leading number, whatever was typed after it.
        if (champ == kDuree)
            film.SetValue(champ, nombreEnTete(valeur));
        else
            film.SetValue(champ, valeur);
    }
    if (fusion.baTypeURL)
        film.SetValue(QStringLiteral("BAType"), QStringLiteral("URL"));
    if (fusion.affiche)
        film.SetValue(kAffiche, *fusion.affiche);
}

bool cvxLookupSession::MettreAJourFilm(cvxDatabase& db, const cvxLookupFusion& fusion, cvxError& erreur)
{
    if (!tempFilm)
        return true;
    // A copy: the database's shared record is another film's at the next read.
    cvxDBRecord film = db.ReadID(tempFilm->ID, true);
    if (db.errorCode() != 0) {
        erreur = db.SQLError();
        return false;
    }
    AppliquerFusion(fusion, film);
    db.UpdateRecord(film);
    if (db.errorCode() != 0) {
        erreur = db.SQLError();
        return false;
    }
    // The film under review is now the one stored: a move that fails after the write leaves the
    // window on it, never on the values read before. The check marks stay the user's.
    tempFilm = std::move(film);
    QList<bool> coches;
    coches.reserve(revue.size());
    for (const cvxLookupReviewRow& ligne : revue)
        coches << ligne.coche;
    (void)ValeursActuellesListe();
    for (qsizetype i = 0; i < revue.size() && i < coches.size(); ++i)
        revue[i].coche = coches.at(i);
    return true;
}

QString cvxLookupSession::Compteur() const
{
    return QString::number(indiceSelection + 1) + u'/' + QString::number(selection.size());
}

bool cvxLookupSession::Deplacer(int sens)
{
    const qint64 position = indiceSelection + sens;
    if (position < 0 || position >= selection.size())
        return false;
    indiceSelection = position;
    lot.precedent = position > 0;
    lot.suivant = position < selection.size() - 1;
    lot.majPrecedent = false;
    lot.majSuivant = false;
    return true;
}

bool cvxLookupSession::LireFilm(cvxDatabase& db, cvxError& erreur)
{
    tempFilm.reset();
    if (indiceSelection < 0 || indiceSelection >= selection.size())
        return false;
    const cvxDBRecord& lu = db.ReadID(selection.at(indiceSelection), true);
    if (db.errorCode() != 0) {
        erreur = db.SQLError();
        return false;
    }
    tempFilm = lu;
    return true;
}
