#pragma once

#include <QString>

// The error window's values and the call that shows it.
namespace MErreurs {

// What the error window shows; written by AfficherErreur only, on the GUI thread.
inline qint64 ErreurCode = 0; // 0: the error has no number
inline QString ErreurTitre;
inline QString ErreurDetail;

// Stores the three values and shows WMessageErreur modal to the application; returns when it is
// closed. From a worker thread the call is queued to the GUI thread and returns at once.
void AfficherErreur(qint64 code, const QString& titre, const QString& detail);

// A failed database operation: its errorCode, "SQL error" as the title and the errorMessage
// under "SQL message : " and a carriage return.
[[nodiscard]] QString DetailErreurSQL(const QString& messageSQL);
void AfficherErreurSQL(qint64 code, const QString& messageSQL);

} // namespace MErreurs
