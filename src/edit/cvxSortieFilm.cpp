#include "cvxSortieFilm.h"

#include "CommunConversions.h"
#include "cvxDatabase.h"
#include "cvxProfileDatabase.h"
#include "lsCommuns.h"

#include <QLocale>

#include <cmath>

namespace cvxSortieFilm {

std::optional<double> Prix(const QString& texte)
{
    QString t = texte.trimmed();
    if (t.isEmpty())
        return 0.0;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString ControleFiche(const QString& prix, const QString& date, const QString& formatDates)
{
    const QChar cr(13);
    QString erreurs;
    if (!Prix(prix))
        erreurs += lsCommuns::kPrixSortieNonNumerique() + QLatin1String(" (") + prix + QLatin1Char(')') + cr;
    if (!Commun::ControleDate(date, formatDates))
        erreurs += lsCommuns::kDateSortieErronee() + QLatin1String(" (") + date + QLatin1Char(')') + cr;
    return erreurs;
}

Resultat MarquerFilm(cvxDatabase& db, qint64 id, const ValeursSortie& v, cvxError& erreur)
{
    cvxDBRecord& rec = db.ReadID(id, false);
    if (db.errorCode() != 0) {
        erreur = db.LastError();
        return Resultat::Echec;
    }
    const bool dejaSorti = rec.Sortie.compare(QLatin1String("NON"), Qt::CaseInsensitive) != 0;
    if (dejaSorti && !v.utiliserPourDejaSortis)
        return Resultat::Ignore;
    rec.Sortie = QStringLiteral("OUI");
    rec.SortieType = v.type;
    rec.SortieDestinataire = v.destinataire;
    rec.SortieDate = Commun::ConversionDate(v.date, QLatin1String(Commun::kLOC2SQL), v.formatDates);
    rec.SortiePrix = Prix(v.prix).value_or(0.0);
    db.UpdateRecord(rec);
    if (db.errorCode() != 0) {
        erreur = db.LastError();
        return Resultat::Echec;
    }
    return Resultat::Marque;
}

BilanSuppression SupprimerFilms(cvxDatabase& db, const QList<qint64>& ids, const HooksSuppression& hooks)
{
    BilanSuppression bilan;
    const qint64 n = ids.size();
    for (qint64 i = 0; i < n; ++i) {
        if (hooks.progression)
            hooks.progression(i, n);
        db.DeleteID(ids.at(i));
        if (db.errorCode() == 0) {
            bilan.supprimes << ids.at(i);
        } else if (bilan.echecs++ == 0) {
            bilan.premiereErreur = db.LastError();
        }
        if (hooks.cancelled && hooks.cancelled())
            break;
    }
    return bilan;
}

BilanSuppression SupprimerFilms(const cvxProfileDatabase& profil, const QList<qint64>& ids,
                                const HooksSuppression& hooks)
{
    cvxDatabase db;
    if (profil.Connect(db) == cvxDatabase::DBOpenError) {
        BilanSuppression bilan;
        bilan.echecs = ids.size();
        bilan.premiereErreur = db.LastError();
        return bilan;
    }
    return SupprimerFilms(db, ids, hooks);
}

} // namespace cvxSortieFilm
