/*
 * Checks typed exit values, marks films as out and deletes films, taking success or failure from
 * the database's error code after each step. Both MarquerFilm overloads share marquer and differ
 * in where a failure goes: into a cvxError or into the run. The SupprimerFilms that takes a
 * profile opens a connection and passes it to the other, and termine turns the final tally into
 * the result on either path.
 */
#include "cvxSortieFilm.h"

#include "CommunConversions.h"
#include "cvxBusyWait.h"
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
    // "12,50" becomes "12.50", which the C locale reads the same way whatever the system's
    // language.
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

namespace {

Resultat marquer(cvxDatabase& db, qint64 id, const ValeursSortie& v, QString& titre)
{
    cvxDBRecord& rec = db.ReadID(id, false);
    if (db.errorCode() != 0)
        return Resultat::Echec;
    // Set before the film can be skipped, so that the run can name a skipped film as well.
    titre = rec.TitreVF;
    // Anything but "NON" counts as already out, an empty value included.
    const bool dejaSorti = rec.Sortie.compare(QLatin1String("NON"), Qt::CaseInsensitive) != 0;
    if (dejaSorti && !v.utiliserPourDejaSortis)
        return Resultat::Ignore;
    rec.Sortie = QStringLiteral("OUI");
    rec.SortieType = v.type;
    rec.SortieDestinataire = v.destinataire;
    rec.SortieDate = Commun::ConversionDate(v.date, QLatin1String(Commun::kLOC2SQL), v.formatDates);
    // ControleFiche is what reports a price that does not read; here it is written as 0.
    rec.SortiePrix = Prix(v.prix).value_or(0.0);
    db.UpdateRecord(rec);
    return db.errorCode() == 0 ? Resultat::Marque : Resultat::Echec;
}

} // namespace

Resultat MarquerFilm(cvxDatabase& db, qint64 id, const ValeursSortie& v, cvxError& erreur)
{
    QString titre;
    const Resultat resultat = marquer(db, id, v, titre);
    if (resultat == Resultat::Echec)
        erreur = db.LastError();
    return resultat;
}

cvxFilmRun::Outcome MarquerFilm(cvxDatabase& db, qint64 id, const ValeursSortie& v, cvxFilmRun& run)
{
    QString titre;
    const Resultat resultat = marquer(db, id, v, titre);
    run.Title(titre);
    switch (resultat) {
    case Resultat::Marque:
        return cvxFilmRun::Outcome::Done;
    case Resultat::Ignore:
        return cvxFilmRun::Outcome::Skipped;
    case Resultat::Echec:
        break;
    }
    return run.Failed(db);
}

namespace {

BilanSuppression termine(const cvxRunTally& tally)
{
    // A failure that stopped the run takes precedence over an earlier one that was passed over.
    return {tally, tally.Done(), tally.NotDoneCount(), tally.Stopped() ? tally.Failure() : tally.FirstFailure()};
}

} // namespace

namespace {

// A wait for a held file, on the run's thread, takes its Stop.
cvxBusyWait::TurnScope arretDansLAttente(const HooksSuppression& hooks)
{
    // The callback holds hooks by reference, so hooks must outlive the returned scope. Without a
    // cancelled hook it keeps answering true.
    return cvxBusyWait::TurnScope([&hooks] { return !(hooks.cancelled && hooks.cancelled()); });
}

} // namespace

BilanSuppression SupprimerFilms(cvxDatabase& db, const QList<qint64>& ids, const HooksSuppression& hooks)
{
    const qint64 n = ids.size();
    cvxFilmRun run(
        ids,
        [&](qint64 id, cvxFilmRun& r) {
            if (hooks.progression)
                hooks.progression(r.Handled(), n);
            db.DeleteID(id);
            return db.errorCode() == 0 ? cvxFilmRun::Outcome::Done : r.Failed(db);
        },
        cvxFilmRun::Telling{{}, hooks.titreFilm, {}});
    // On a worker: no events to handle between two films.
    const cvxBusyWait::TurnScope stop = arretDansLAttente(hooks);
    // Stop is read here after a film, not before the first.
    while (!run.Over()) {
        (void)run.Next();
        if (hooks.cancelled && hooks.cancelled())
            run.Cancel();
    }
    return termine(run.Tally());
}

BilanSuppression SupprimerFilms(const cvxProfileDatabase& profil, const QList<qint64>& ids,
                                const HooksSuppression& hooks)
{
    // Taken before connecting, so that it is in force while the database is opened too.
    const cvxBusyWait::TurnScope stop = arretDansLAttente(hooks);
    cvxDatabase db;
    if (profil.Connect(db) == cvxDatabase::DBOpenError) {
        cvxRunTally tally(ids);
        // No film is tried: the tally is built on all the ids and stopped with the connection's
        // error, which termine then reports.
        tally.Stop(db.SQLError());
        return termine(tally);
    }
    return SupprimerFilms(db, ids, hooks);
}

} // namespace cvxSortieFilm
