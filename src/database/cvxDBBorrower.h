#pragma once

#include <QString>

// One loan of one film, in its stored forms: dates "YYYY-MM-DD", a return date of "0000-00-00"
// (or empty, before it is stored) while the film is out.
class cvxDBBorrower
{
public:
    [[nodiscard]] QString DateEmprunt() const { return mDateemprunt; }
    void setDateEmprunt(const QString& value) { mDateemprunt = value; }
    [[nodiscard]] QString DateHeureMAJ() const { return mDateheuremaj; }
    void setDateHeureMAJ(const QString& value) { mDateheuremaj = value; }
    [[nodiscard]] QString DateRetour() const { return mDateretour; }
    void setDateRetour(const QString& value) { mDateretour = value; }
    [[nodiscard]] QString Emprunteur() const { return mEmprunteur; }
    void setEmprunteur(const QString& value) { mEmprunteur = value; }
    // The loan row's ID; loans read from the database carry it as their key instead.
    [[nodiscard]] qint64 IDEmprunt() const { return mIdemprunt; }
    void setIDEmprunt(qint64 value) { mIdemprunt = value; }
    // The film's ID as decimal text.
    [[nodiscard]] QString IDFilm() const { return mIdfilm; }
    void setIDFilm(const QString& value) { mIdfilm = value; }

    // Whether the film is still out on this loan.
    [[nodiscard]] bool IsCurrent() const { return mDateretour.isEmpty() || mDateretour == QLatin1String("0000-00-00"); }

private:
    QString mDateemprunt;
    QString mDateheuremaj;
    QString mDateretour;
    QString mEmprunteur;
    qint64 mIdemprunt = 0;
    QString mIdfilm;
};
