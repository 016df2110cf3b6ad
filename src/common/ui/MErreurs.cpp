#include "MErreurs.h"

#include "WMessageErreur.h"
#include "cvxGuiThread.h"
#include "lsCommuns.h"

namespace MErreurs {

void AfficherErreur(qint64 code, const QString& titre, const QString& detail)
{
    if (cvxGuiThread::queueFromWorker([code, titre, detail] { AfficherErreur(code, titre, detail); }))
        return;
    ErreurCode = code;
    ErreurTitre = titre;
    ErreurDetail = detail;
    // The window copies the values when it is made, so they are stored first.
    WMessageErreur fenetre;
    fenetre.exec();
}

QString DetailErreurSQL(const QString& messageSQL)
{
    return lsCommuns::kMessageSQL() + QStringLiteral(" : \r") + messageSQL;
}

void AfficherErreurSQL(qint64 code, const QString& messageSQL)
{
    AfficherErreur(code, lsCommuns::kErreurSQL(), DetailErreurSQL(messageSQL));
}

} // namespace MErreurs
