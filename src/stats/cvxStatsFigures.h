#pragma once

#include <QString>

// The purchase and sale figures, and the size report of the database volume.
namespace cvxStatsFigures {

// The four sums over the films: every film's purchase price and media, and for the films taken
// out their sale price and media.
struct Totaux
{
    double achat = 0;
    qint64 supports = 0;
    double vente = 0;
    qint64 supportsVendus = 0;

    // One film, as stored.
    void Ajouter(double entreePrix, qint64 nombreSupport, const QString& sortie, double sortiePrix);
};

// The nine texts of the purchases and sales page.
struct Textes
{
    QString sTotalAchat, sTotalDVDAchetes, sPrixMoyenAchat;
    QString sPrixTotalVente, sNbDVDVendus, sPrixMoyenVente;
    QString sCoutTotal, sNbDVDTotal, sPrixMoyen;
};

// An amount: two decimals with the separator, a blank, the currency.
[[nodiscard]] QString Montant(double valeur, const QString& separateur, const QString& monnaie);
[[nodiscard]] Textes Ecrire(const Totaux& t, const QString& separateur, const QString& monnaie);

// "File size = 1,5 Kb", or "(File size unavailable)" when the file can't be found.
[[nodiscard]] QString RapportFichier(const QString& chemin);

struct TaillesMySQL
{
    qint64 filmsData = 0, filmsIndex = 0;
    qint64 affichesData = 0, affichesIndex = 0;
    qint64 empruntsData = 0, empruntsIndex = 0;
};
// The three tables' lines, two empty lines, then the total; no line end after it.
[[nodiscard]] QString RapportMySQL(const TaillesMySQL& t);

} // namespace cvxStatsFigures
