#include "cvxEditionFilm.h"

#include "cvxDatabase.h"
#include "lsCommuns.h"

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
    erreur = {
        base.errorCode(), ajout ? lsCommuns::kErreurSQL() : lsCommuns::kErreurConnexionSQL(), base.errorMessage(), {}};
    return false;
}

} // namespace cvxEditionFilm
