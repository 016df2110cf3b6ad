#pragma once

#include "cvxError.h"
#include "cvxFichierDeTravail.h"

#include <QByteArray>
#include <QString>

// An output file of the export, written under a working name and put in place by Terminer. Once
// it failed it writes nothing more and keeps why, as the line that tells it.
class cvxExportSortie
{
public:
    explicit cvxExportSortie(const QString& chemin);

    [[nodiscard]] bool ok() const { return mErreur.isEmpty(); }
    [[nodiscard]] const cvxError& erreur() const { return mErreur; }
    [[nodiscard]] const QString& chemin() const { return mCible; }

    // False once the file failed.
    bool Ecrire(const QByteArray& octets);
    [[nodiscard]] cvxError Terminer();
    void Abandonner() { mTravail.Abandonner(); }

    qint64 tenus = 0; // the items this file holds

private:
    void echouer(const QString& raison);
    bool vider();

    QString mCible;
    cvxFichierDeTravail mTravail;
    QByteArray mTampon;
    cvxError mErreur;
};
