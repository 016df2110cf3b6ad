// A film's loans, the borrowers' names and their renaming.

#include "cvxDBSchema.h"
#include "cvxDatabase.h"
#include "lscvxDB.h"

#include <QSqlError>
#include <QSqlQuery>

cvxDBBorrowerList& cvxDatabase::ReadAllBorrowID(qint64 filmID)
{
    ClearError();
    dbBorrowerList.clear();
    if (!Reconnect()) {
        SetError(db.lastError());
        return dbBorrowerList;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!Run(query,
             QLatin1String("SELECT ID, ") + StoredText("DateHeureMAJ") + QLatin1String(", Emprunteur, ") +
                 StoredText("DateEmprunt") + QLatin1String(", ") + StoredText("DateRetour") +
                 QLatin1String(", IDFilm FROM ") + Table(cvxDBSchema::kEmprunteurs) +
                 QLatin1String(" WHERE IDFilm = ? ORDER BY ID"),
             {filmID}))
        return dbBorrowerList;
    while (query.next()) {
        cvxDBBorrower loan;
        loan.setDateHeureMAJ(query.value(1).toString());
        loan.setEmprunteur(query.value(2).toString());
        loan.setDateEmprunt(query.value(3).toString());
        loan.setDateRetour(query.value(4).toString());
        loan.setIDFilm(query.value(5).toString());
        dbBorrowerList.setValue(query.value(0).toString(), loan);
    }
    if (query.lastError().isValid()) {
        SetError(query.lastError());
        dbBorrowerList.clear();
    }
    return dbBorrowerList;
}

QStringList cvxDatabase::GetBorrowerList(const QString& table)
{
    return DistinctValues(QStringLiteral("Emprunteur"), table).value_or(QStringList());
}

void cvxDatabase::RenameBorrower(const QString& oldName, const QString& newName)
{
    ClearError();
    if (oldName.isEmpty() || newName.isEmpty()) {
        dbErrorCode = kCodeUnknownParameter;
        dbErrorMessage = lscvxDB::kUnknownParameter();
        return;
    }
    if (!BeginTransaction())
        return;
    // Only that very name: another borrower whose name differs by letter case or accents is
    // another person.
    QSqlQuery query(db);
    (void)Run(query,
              QLatin1String("UPDATE ") + Table(cvxDBSchema::kEmprunteurs) +
                  QLatin1String(" SET Emprunteur = ? WHERE ") + Exact("Emprunteur") + QLatin1String(" = ?"),
              {newName, oldName});
    (void)EndTransaction();
}
