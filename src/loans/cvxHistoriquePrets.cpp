/*
 * Gathers the loans of the films a search selects and turns each one into a display row, over a
 * connection opened for the call. Run first collects the film IDs, then reads their loans block by
 * block and appends to lignes, raising progressionValeur film by film and polling stop along the
 * way. Compare orders two finished rows by their tags, which hold stored values instead of the
 * text shown.
 */
#include "cvxHistoriquePrets.h"

#include "CommunConversions.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxTexts.h"

#include <QHash>

bool cvxHistoriquePrets::Run()
{
    lignes.clear();
    erreur = {};
    // The error is copied out here because db is local to Run and is gone once it returns. Rows of
    // earlier blocks are dropped too, so a failure in the third block leaves none.
    const auto echec = [this](const cvxDatabase& db) {
        erreur = db.LastError();
        lignes.clear();
        return false;
    };

    cvxDatabase db;
    db.SetTempFolder(tempFolder);
    if (database.Connect(db) == cvxDatabase::DBOpenError)
        return echec(db);
    // A stop returns false with erreur still empty, which is how the caller tells it from a
    // failure.
    if (stop)
        return false;
    cvxDBSearch search;
    (void)search.AddCriteria(cvxSearchKeys::kNumerique, QStringLiteral("Note"), cvxSearchKeys::kEstPlusPetitQue,
                             QStringLiteral("99"), {});
    search.SetIncludeOut(includeOut);
    if (!db.SelectID(&search) || db.errorCode() != 0)
        return echec(db);
    const QList<qint64> ids = db.IDList();
    progressionMax = ids.size();
    if (stop)
        return false;

    // The texts every row shares, looked up once.
    const QString enCours = cvxTexts::lookup("lsImpression.kEmpruntEnCours", "Lend");
    const QString aucuneDate = QStringLiteral("0000-00-00");
    const auto Ligne = [&](const QString& emprunteur, const QString& titre, const QString& emprunt,
                           const QString& retour) {
        LBHistoriqueRowClass l;
        l.Emprunteur = emprunteur;
        l.EmprunteurTag = emprunteur;
        l.TitreVF = titre;
        l.TitreVFTag = titre;
        l.DateEmprunt = Commun::ConversionDate(emprunt, QLatin1String(Commun::kSQL2LOC), formatDates);
        l.DateEmpruntTag = emprunt;
        l.DateRetour = Commun::ConversionDate(retour, QLatin1String(Commun::kSQL2LOC), formatDates);
        l.DateRetourTag = retour;
        // An empty conversion means no return date. The tag 0000-00-00 sorts before real dates, so
        // running loans lead an ascending sort by return date.
        if (l.DateRetour.isEmpty()) {
            l.DateRetour = enCours;
            l.DateRetourTag = aucuneDate;
        }
        return l;
    };

    // A few hundred films per read; the stop request is looked at between reads and rows.
    constexpr qsizetype kBloc = 500;
    // mid() cuts the last block short: 1200 IDs are read as 500, 500 and 200.
    for (qsizetype first = 0; first < ids.size(); first += kBloc) {
        if (stop)
            break;
        const QList<qint64> bloc = ids.mid(first, kBloc);
        const std::optional<QList<cvxDatabase::LoanRow>> rows = db.ReadLoans(bloc, false);
        if (!rows)
            return echec(db);
        // The films in the search's order, each with its loans in the order they were made.
        QHash<qint64, QPair<qsizetype, qsizetype>> spans;
        // Each span is half-open and relies on a film's rows being adjacent: rows 0 to 2 of film 7
        // and row 3 of film 9 give 7 -> {0, 3} and 9 -> {3, 4}.
        for (qsizetype i = 0; i < rows->size(); ++i) {
            auto it = spans.find(rows->at(i).filmID);
            if (it == spans.end())
                spans.insert(rows->at(i).filmID, {i, i + 1});
            else
                it->second = i + 1;
        }
        for (const qint64 id : bloc) {
            if (stop)
                break;
            // Counted before the lookup, so a film without rows still moves the progress on.
            ++progressionValeur;
            const auto span = spans.constFind(id);
            if (span == spans.constEnd())
                continue;
            for (qsizetype i = span->first; i < span->second; ++i) {
                const cvxDatabase::LoanRow& row = rows->at(i);
                if (row.loanID == 0)
                    continue; // a film without loans
                lignes.append(Ligne(row.Emprunteur, row.TitreVF, row.DateEmprunt, row.DateRetour));
            }
        }
    }
    if (stop) {
        lignes.clear();
        return false;
    }
    return true;
}

int cvxHistoriquePrets::Compare(const LBHistoriqueRowClass& a, const LBHistoriqueRowClass& b, int column)
{
    using Field = QString LBHistoriqueRowClass::*;
    // Each line starts with the column's own key, then its tie-breakers: for column 2, equal loan
    // dates fall back to borrower, then title.
    static const Field keys[4][3] = {
        {&LBHistoriqueRowClass::EmprunteurTag, &LBHistoriqueRowClass::DateEmpruntTag,
         &LBHistoriqueRowClass::TitreVFTag},
        {&LBHistoriqueRowClass::TitreVFTag, &LBHistoriqueRowClass::EmprunteurTag,
         &LBHistoriqueRowClass::DateEmpruntTag},
        {&LBHistoriqueRowClass::DateEmpruntTag, &LBHistoriqueRowClass::EmprunteurTag,
         &LBHistoriqueRowClass::TitreVFTag},
        {&LBHistoriqueRowClass::DateRetourTag, &LBHistoriqueRowClass::EmprunteurTag, &LBHistoriqueRowClass::TitreVFTag},
    };
    if (column < 0 || column > 3)
        return 0;
    for (const Field key : keys[column])
        if (const int c = QString::compare(a.*key, b.*key, Qt::CaseInsensitive); c != 0)
            return c < 0 ? -1 : 1;
    return 0;
}
