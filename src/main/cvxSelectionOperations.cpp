#include "cvxSelectionOperations.h"

#include "lsCommuns.h"

#include <QCoreApplication>

#include <functional>

namespace cvxSelectionOperations {
namespace {

// For each film read without its poster: change answers whether to write it.
Result writeEach(cvxDatabase& db, const QList<qint64>& ids, const std::function<bool(cvxDBRecord&)>& change)
{
    Result result;
    for (const qint64 id : ids) {
        cvxDBRecord& rec = db.ReadID(id, false);
        if (db.errorCode() != 0 || !change(rec)) {
            ++result.skipped;
        } else {
            db.UpdateRecord(rec);
            if (db.errorCode() == 0) {
                ++result.written;
            } else {
                if (result.failed == 0)
                    result.firstFailure = db.SQLError();
                ++result.failed;
            }
        }
        QCoreApplication::processEvents();
    }
    return result;
}

} // namespace

Result MarquerSelection(cvxDatabase& db, const QList<qint64>& ids, const QString& vu)
{
    return writeEach(db, ids, [&vu](cvxDBRecord& rec) {
        rec.SetValue(QStringLiteral("FilmVu"), vu);
        return true;
    });
}

Result NoterSelection(cvxDatabase& db, const QList<qint64>& ids, const QString& note)
{
    return writeEach(db, ids, [&note](cvxDBRecord& rec) {
        rec.SetValue(QStringLiteral("Note"), note);
        return true;
    });
}

Result PreterSelection(cvxDatabase& db, const QList<qint64>& ids, const QString& emprunteur, const QDate& today)
{
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    return writeEach(db, ids, [&](cvxDBRecord& rec) {
        if (rec.PretEnCours.compare(QLatin1String("OUI"), Qt::CaseInsensitive) == 0)
            return false;
        rec.SetValue(QStringLiteral("Emprunteur"), emprunteur);
        rec.SetValue(QStringLiteral("DateEmprunt"), date);
        rec.SetValue(QStringLiteral("PretEnCours"), QStringLiteral("OUI"));
        return true;
    });
}

} // namespace cvxSelectionOperations
