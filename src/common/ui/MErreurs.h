#pragma once

#include "cvxError.h"

#include <QString>

class QWidget;

// The error window's values and the call that shows it.
namespace MErreurs {

// What the error window shows; written by AfficherErreur only, on the GUI thread.
inline qint64 ErreurCode = 0; // 0: the error has no number
inline QString ErreurTitre;
inline QString ErreurDetail;

// Stores the three values and shows WMessageErreur modal to the application; returns when it is
// closed. From a worker thread the call is queued to the GUI thread and returns at once. Nothing
// shows while a quit asked during a wait is on its way (cvxQuitAsked).
void AfficherErreur(qint64 code, const QString& titre, const QString& detail);
// The error window for the value even without a title, where the window wants one.
void AfficherErreur(const cvxError& erreur);

// A failed database operation: its errorCode, "SQL error" as the title and the errorMessage
// under "SQL message : " and a carriage return.
[[nodiscard]] QString DetailErreurSQL(const QString& messageSQL);
void AfficherErreurSQL(qint64 code, const QString& messageSQL);

// The one way a failure reaches the user: the error window when the value has a title, else a
// message box over the parent with its text. An empty value shows nothing.
void Afficher(const cvxError& erreur, QWidget* parent = nullptr);

} // namespace MErreurs
