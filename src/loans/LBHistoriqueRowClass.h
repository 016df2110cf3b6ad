#pragma once

#include <QString>

// One row of the loan history: per column, the text shown and the text it sorts by.
struct LBHistoriqueRowClass
{
    QString Emprunteur;
    QString EmprunteurTag;
    QString TitreVF;
    QString TitreVFTag;
    QString DateEmprunt;    // display format
    QString DateEmpruntTag; // as stored, year first
    QString DateRetour;     // display format, or "Lend" for a current loan
    QString DateRetourTag;  // as stored, "0000-00-00" for a current loan
};
