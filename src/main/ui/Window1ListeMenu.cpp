#include "Window1.h"

#include "CommunGlobals.h"
#include "MErreurs.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"

#include <QItemSelectionModel>
#include <QTableView>

bool Window1::LBListe_MouseDown(int, int)
{
    return false;
}

void Window1::MemoriseSelection()
{
    if (!Commun::currentDB)
        return;
    QList<qint64>& ids = Commun::currentDB->selectedID;
    ids.clear();
    QModelIndexList rows = LBListe->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& row : rows)
        ids << LBListe->model()->index(row.row(), 0).data(Qt::UserRole).toLongLong();
}

void Window1::MarquerSelection(const QString& filmVu)
{
    if (!Commun::currentDB)
        return;
    qint64 failure = 0;
    QString message;
    for (const qint64 id : QList<qint64>(Commun::currentDB->selectedID)) {
        cvxDBRecord& record = Commun::currentDB->ReadID(id, false);
        if (Commun::currentDB->errorCode() != 0)
            continue;
        record.SetValue(QStringLiteral("FilmVu"), filmVu);
        Commun::currentDB->UpdateRecord(record);
        if (Commun::currentDB->errorCode() != 0 && failure == 0) {
            failure = Commun::currentDB->errorCode();
            message = Commun::currentDB->errorMessage();
        }
    }
    // One message for the whole operation.
    if (failure != 0)
        MErreurs::AfficherErreurSQL(failure, message);
}

void Window1::MettreAJourSelection()
{
    MaJCompteurs();
}
