#include "MErreurs.h"

#include "CommunUI.h"
#include "WMessageErreur.h"
#include "cvxGuiThread.h"
#include "cvxQuitAsked.h"
#include "lsCommuns.h"
#include "lsRechercheInternet.h"

#include <QApplication>

namespace MErreurs {

namespace {

// A wait the user stopped is no error of the database's, whatever path its failure took to here:
// alone, or under the label of a SQL message.
bool arretDemande(const QString& texte)
{
    const QString arret = lsRechercheInternet::kTraitementInterrompu();
    if (texte == arret)
        return true;
    const QString sousLibelle = lsCommuns::kMessageSQL() + QLatin1String(" :");
    return texte.startsWith(sousLibelle) && texte.mid(sousLibelle.size()).trimmed() == arret;
}

} // namespace

void AfficherErreur(qint64 code, const QString& titre, const QString& detail)
{
    if (cvxGuiThread::queueFromWorker([code, titre, detail] { AfficherErreur(code, titre, detail); }))
        return;
    // The read a quit stopped: the program is going, and tells nothing of it.
    if (cvxQuitAsked::Pending())
        return;
    // Told in the Stop's own words alone, as every Stop is.
    if (arretDemande(detail)) {
        Commun::AlertBox(lsRechercheInternet::kTraitementInterrompu());
        return;
    }
    ErreurCode = code;
    ErreurTitre = titre;
    ErreurDetail = detail;
    // The window copies the values when it is made, so they are stored first.
    WMessageErreur fenetre;
    fenetre.exec();
}

void AfficherErreur(const cvxError& erreur)
{
    AfficherErreur(erreur.code, erreur.title, erreur.text());
}

QString DetailErreurSQL(const QString& messageSQL)
{
    return lsCommuns::kMessageSQL() + QStringLiteral(" : \r") + messageSQL;
}

void AfficherErreurSQL(qint64 code, const QString& messageSQL)
{
    AfficherErreur(code, lsCommuns::kErreurSQL(), DetailErreurSQL(messageSQL));
}

void Afficher(const cvxError& erreur, QWidget* parent)
{
    if (erreur.isEmpty())
        return;
    if (erreur.title.isEmpty())
        Commun::AlertBox(erreur.text(), parent);
    else
        AfficherErreur(erreur.code, erreur.title, erreur.text());
}

} // namespace MErreurs
