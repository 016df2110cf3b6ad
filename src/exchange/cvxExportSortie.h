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
    // The same for bytes that ecrire(QByteArray&) adds straight at the end of the buffer.
    template <typename F> bool Ajouter(F&& ecrire)
    {
        if (!ok())
            return false;
        ecrire(mTampon);
        return mTampon.size() < kTampon || vider();
    }
    [[nodiscard]] cvxError Terminer();
    void Abandonner() { mTravail.Abandonner(); }

    qint64 tenus = 0; // the items this file holds

private:
    static constexpr qsizetype kTampon = 1 << 20;

    void echouer(const QString& raison);
    bool vider();

    QString mCible;
    cvxFichierDeTravail mTravail;
    QByteArray mTampon;
    cvxError mErreur;
};
