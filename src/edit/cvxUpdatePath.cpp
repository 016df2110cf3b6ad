/*
 * Rewrites the stored paths of file and folder links across the films of a profile. Run lists the
 * film ids, opens one transaction and, for each film, passes the links chosen in Parametres
 * through TypeTraite and then Remplacer, writing back those the rule applies to. An error on the
 * way rolls the transaction back, while Stop leaves the loop and commits. Progress and messages go
 * out through hooks, each of which may be unset.
 */
#include "cvxUpdatePath.h"

#include "CommunTextes.h"
#include "cvxDatabase.h"
#include "cvxProcessRun.h"
#include "cvxProfileDatabase.h"
#include "lsCommuns.h"
#include "lsSortieFilm.h"

namespace cvxUpdatePath {

// nouveau is written only when the result is true; otherwise it keeps what the caller had in it.
bool Remplacer(const QString& lien, const Parametres& p, QString& nouveau)
{
    const QString& s = p.searchString;
    // An empty text stands at the start and end of any string, so without this test the
    // replacement would be added to every link.
    if (s.isEmpty())
        return false;
    if (p.searchOperator == kCommencePar) {
        if (!lien.startsWith(s, Qt::CaseInsensitive))
            return false;
        // Only the start changes: "d:\films" replaced by "E:\Video" turns "D:\Films\a.avi" into
        // "E:\Video\a.avi".
        nouveau = p.replaceString + lien.mid(s.size());
        return true;
    }
    if (p.searchOperator == kFiniPar) {
        if (!lien.endsWith(s, Qt::CaseInsensitive))
            return false;
        nouveau = lien.left(lien.size() - s.size()) + p.replaceString;
        return true;
    }
    if (p.searchOperator == kContient) {
        if (!lien.contains(s, Qt::CaseInsensitive))
            return false;
        nouveau = lien;
        // Replaces every occurrence, not just the first: "a" by "b" turns "Abca" into "bbcb".
        nouveau.replace(s, p.replaceString, Qt::CaseInsensitive);
        return true;
    }
    return false;
}

bool TypeTraite(const QString& type)
{
    return type.compare(QLatin1String("Fichier"), Qt::CaseInsensitive) == 0 ||
           type.compare(QLatin1String("Dossier"), Qt::CaseInsensitive) == 0;
}

namespace {

QString progressText(qint64 k, qint64 n)
{
    return lsCommuns::kFilm() + QLatin1String(" - ") + QString::number(k) + QLatin1Char('/') + QString::number(n);
}

} // namespace

Bilan Run(const cvxProfileDatabase& profil, const Parametres& p, const Hooks& hooks)
{
    Bilan bilan;
    const auto message = [&hooks](const QString& text, qint64 icon) {
        if (hooks.message)
            hooks.message(text, icon);
    };
    // Returns a copy of bilan with the counts reached so far, even though the changes they count
    // are not kept.
    const auto fail = [&](const QString& text, const cvxError& error) {
        bilan.ok = false;
        bilan.erreur = error;
        message(Commun::LibelleDynamique(text, error.text()), Process::Error);
        return bilan;
    };

    cvxDatabase db;
    if (profil.Connect(db) == cvxDatabase::DBOpenError)
        return fail(lsSortieFilm::kConnexionImpossible(), db.LastError());
    if (!db.SelectID(nullptr))
        return fail(lsSortieFilm::kConnexionImpossible(), db.LastError());
    // The ids are read before the transaction starts, so a film may be gone by the time its turn
    // comes.
    const QList<qint64> ids = db.IDList();
    const qint64 n = ids.size();
    if (hooks.progression)
        hooks.progression(0, n, progressText(0, n));

    // The rule is not idempotent: the run is kept whole or not at all.
    if (!db.StartTransaction())
        return fail(lsSortieFilm::kRienConserve(), db.LastError());

    struct Lien
    {
        bool traite;
        const char* type;
        const char* chemin;
    };
    const Lien liens[] = {{p.searchMedia, "MediaType", "MediaChemin"}, {p.searchTrailer, "BAType", "BAChemin"}};

    for (qint64 k = 1; k <= n; ++k) {
        // Leaves the loop rather than the function, so that the commit below keeps the films
        // already done.
        if (hooks.cancelled && hooks.cancelled())
            break;
        if (hooks.progression)
            hooks.progression(k, n, progressText(k, n));
        const qint64 id = ids.at(k - 1);
        cvxDBRecord& rec = db.ReadID(id, false);
        // A film no longer there is passed over without an error and is not counted in filmsVus.
        if (db.errorCode() == cvxDatabase::kCodeFilmNotFound)
            continue;
        if (db.errorCode() != 0) {
            // Copied before the rollback, so that the report gives the error that caused it.
            const cvxError error = db.LastError();
            db.RollbackTransaction();
            return fail(lsSortieFilm::kRienConserve(), error);
        }
        ++bilan.filmsVus;
        bool titre = false;
        for (const Lien& lien : liens) {
            if (!lien.traite || !TypeTraite(rec.GetValue(QLatin1String(lien.type)).toString()))
                continue;
            const QString avant = rec.GetValue(QLatin1String(lien.chemin)).toString();
            QString apres;
            if (!Remplacer(avant, p, apres))
                continue;
            (void)rec.SetValue(QLatin1String(lien.chemin), apres);
            // Written once per changed link: a film whose film link and trailer both change is
            // updated twice, within the same transaction.
            db.UpdateRecord(rec);
            if (db.errorCode() != 0) {
                const cvxError error = db.LastError();
                db.RollbackTransaction();
                return fail(lsSortieFilm::kRienConserve(), error);
            }
            ++bilan.liensModifies;
            // The title is sent once per film, ahead of its first changed link, so films without a
            // change leave no message.
            if (!titre)
                message(rec.GetValue(QStringLiteral("TitreVF")).toString(), Process::OK);
            titre = true;
            // Shows the path as the record now holds it, read back after SetValue.
            message(avant + QLatin1String(" -> ") + rec.GetValue(QLatin1String(lien.chemin)).toString(), Process::None);
        }
    }

    if (!db.CommitTransaction())
        return fail(lsSortieFilm::kRienConserve(), db.LastError());
    bilan.ok = true;
    return bilan;
}

} // namespace cvxUpdatePath
