#include "cvxLookupSession.h"

cvxLookupSession::cvxLookupSession() = default;

const QStringList& cvxLookupSession::ChampsBase()
{
    static const QStringList champs = {
        QStringLiteral("Affiche"),      QStringLiteral("TitreVF"),  QStringLiteral("TitreVO"),
        QStringLiteral("Edition"),      QStringLiteral("Pays"),     QStringLiteral("Genre"),
        QStringLiteral("Annee"),        QStringLiteral("Duree"),    QStringLiteral("Acteurs"),
        QStringLiteral("Realisateurs"), QStringLiteral("Synopsis"), QStringLiteral("Langues"),
        QStringLiteral("SousTitres"),   QStringLiteral("Audio"),    QStringLiteral("BAChemin"),
        QStringLiteral("Commentaires"), QStringLiteral("Bonus"),
    };
    return champs;
}

void cvxLookupSession::Ouvrir()
{
    tempFilm.emplace();
    tempRecord.emplace();
    champs_base = ChampsBase();
    indiceSelection = 0;
    lot = {};
    revue.clear();
    for (const QString& champ : std::as_const(champs_base)) {
        cvxLookupReviewRow ligne;
        ligne.champ = champ;
        ligne.libelle = cvxDBRecord::GetDBLabel(champ);
        revue.append(ligne);
    }
}

qsizetype cvxLookupSession::IndexChamp(const QString& champ) const
{
    for (qsizetype i = 0; i < champs_base.size(); ++i) {
        if (champs_base.at(i).compare(champ, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}
