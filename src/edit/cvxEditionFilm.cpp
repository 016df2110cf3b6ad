#include "cvxEditionFilm.h"

#include "cvxDatabase.h"
#include "lsCommuns.h"

#include <optional>

namespace cvxEditionFilm {

bool EstAjout(const QString& mode)
{
    return mode.compare(QLatin1String(kAjouter), Qt::CaseInsensitive) == 0;
}

bool Lire(cvxDatabase& base, const QString& id, cvxDBRecord& film, cvxError& erreur)
{
    bool nombre = false;
    const qint64 filmID = id.trimmed().toLongLong(&nombre);
    const cvxDBRecord& lu = base.ReadID(nombre ? filmID : -1, true);
    if (base.errorCode() != 0) {
        erreur = {base.errorCode(), lsCommuns::kErreurSQL(), base.errorMessage(), {}};
        return false;
    }
    film = lu;
    return true;
}

bool Enregistrer(cvxDatabase& base, bool ajout, cvxDBRecord& film, cvxError& erreur)
{
    if (ajout)
        (void)base.AddRecord(film);
    else
        base.UpdateRecord(film);
    if (base.errorCode() == 0)
        return true;
    if (base.WriteOutcomeUnknown()) {
        // The connection went after the commit was sent: no connection error, and the server may
        // hold the change.
        erreur = {base.errorCode(),
                  lsCommuns::kErreurSQL(),
                  lsCommuns::kEnregistrementPeutEtreGarde() + QLatin1Char('\r') + base.errorMessage(),
                  {}};
        return false;
    }
    // A film that another client or program holds is the database's answer, not a connection error.
    const bool connexion = !ajout && !base.HeldByAnother();
    erreur = {base.errorCode(),
              connexion ? lsCommuns::kErreurConnexionSQL() : lsCommuns::kErreurSQL(),
              base.errorMessage(),
              {}};
    return false;
}

bool Enregistrer(cvxDatabase& base, bool& ajout, cvxDBRecord& film, cvxError& erreur, qint64& sansReponse)
{
    if (sansReponse >= 0) {
        // The user's OK again, a step of its own: the failed save's wait is over.
        const std::optional<bool> garde = base.HoldsFilm(sansReponse, cvxDatabase::Look::OwnStep);
        if (!garde) {
            // Written again blindly, the film or its poster and loan rows could be there twice.
            erreur = {base.errorCode(),
                      lsCommuns::kErreurSQL(),
                      (ajout ? lsCommuns::kAjoutPeutEtreGarde() : lsCommuns::kModificationPeutEtreGardee()) +
                          QLatin1Char('\r') + base.errorMessage(),
                      {}};
            return false;
        }
        if (*garde) {
            cvxDBRecord enregistre;
            if (!Lire(base, QString::number(sansReponse), enregistre, erreur))
                return false;
            // What the window holds, written over the film as the server kept it.
            ajout = false;
            film.ID = enregistre.ID;
            film.IDAffiche = enregistre.IDAffiche;
            film.IDEmprunt = enregistre.IDEmprunt;
            film.asRead = enregistre.asRead;
        }
        sansReponse = -1;
    }
    if (Enregistrer(base, ajout, film, erreur))
        return true;
    if (base.WriteOutcomeUnknown())
        sansReponse = ajout ? base.UnansweredAddID() : film.ID;
    return false;
}

std::optional<cvxDBRecord> Garde(cvxDatabase& base, qint64 sansReponse)
{
    if (sansReponse < 0 || base.HoldsFilm(sansReponse, cvxDatabase::Look::OwnStep) != std::optional<bool>(true))
        return std::nullopt;
    cvxDBRecord enregistre;
    cvxError erreur;
    if (!Lire(base, QString::number(sansReponse), enregistre, erreur))
        return std::nullopt;
    return enregistre;
}

} // namespace cvxEditionFilm
