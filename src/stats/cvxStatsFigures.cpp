/*
 * Adds up purchases and sales film by film and writes the sums, averages and database sizes as
 * display texts. Totaux gathers the raw sums first; Ecrire then derives the averages and the net
 * figures from them, so rounding happens only in the texts. The two size reports stand apart from
 * this and work from a file path or from table sizes.
 */
#include "cvxStatsFigures.h"

#include "CommunConversions.h"
#include "lsStats.h"

#include <QFileInfo>

namespace cvxStatsFigures {

void Totaux::Ajouter(double entreePrix, qint64 nombreSupport, const QString& sortie, double sortiePrix)
{
    achat += entreePrix;
    supports += nombreSupport;
    // A film counts as sold when the stored text is "OUI" in any letter case; its media stay in
    // the purchased number too.
    if (sortie.compare(QLatin1String("OUI"), Qt::CaseInsensitive) == 0) {
        vente += sortiePrix;
        supportsVendus += nombreSupport;
    }
}

QString Montant(double valeur, const QString& separateur, const QString& monnaie)
{
    return Commun::DecimaleAffichee(valeur, separateur) + QLatin1Char(' ') + monnaie;
}

Textes Ecrire(const Totaux& t, const QString& separateur, const QString& monnaie)
{
    const auto montant = [&](double v) {
        return Montant(v, separateur, monnaie);
    };
    const auto moyenne = [&](double somme, qint64 diviseur) {
        // With no media there is no average: the text says so instead of showing a division by
        // zero.
        return diviseur == 0 ? lsStats::kNonDisponible() : montant(somme / double(diviseur));
    };
    Textes x;
    x.sTotalAchat = montant(t.achat);
    x.sTotalDVDAchetes = QString::number(t.supports);
    x.sPrixMoyenAchat = moyenne(t.achat, t.supports);
    x.sPrixTotalVente = montant(t.vente);
    x.sNbDVDVendus = QString::number(t.supportsVendus);
    x.sPrixMoyenVente = moyenne(t.vente, t.supportsVendus);
    x.sCoutTotal = montant(t.achat - t.vente);
    x.sNbDVDTotal = QString::number(t.supports - t.supportsVendus);
    // Ten media bought for 100 and two sold for 30 leave 70 over 8, an average of 8.75.
    x.sPrixMoyen = moyenne(t.achat - t.vente, t.supports - t.supportsVendus);
    return x;
}

QString RapportFichier(const QString& chemin)
{
    const QFileInfo fichier(chemin);
    // isFile() is false for a missing path and for a folder alike.
    if (chemin.isEmpty() || !fichier.isFile())
        return lsStats::kTailleFichierNonDisponible();
    return lsStats::kTailleFichier() + QStringLiteral(" = ") + Commun::ConvertiTailleOctets(quint64(fichier.size()));
}

QString RapportMySQL(const TaillesMySQL& t)
{
    const auto taille = [](qint64 octets) {
        // A negative size would become a huge number in the unsigned cast, so it is raised to 0
        // first.
        return Commun::ConvertiTailleOctets(quint64(qMax<qint64>(octets, 0)));
    };
    const auto ligne = [&](const QString& nom, qint64 data, qint64 index) -> QString {
        return nom + QStringLiteral(" = ") + taille(data) + QStringLiteral(" (") + lsStats::kTailleIndex() +
               QStringLiteral(" : ") + taille(index) + QLatin1Char(')');
    };
    const QString fin = QStringLiteral("\n");
    // Of the three line ends after the loans, one closes their line and two make the empty lines.
    return ligne(lsStats::kTailleFilms(), t.filmsData, t.filmsIndex) + fin +
           ligne(lsStats::kTailleAffiches(), t.affichesData, t.affichesIndex) + fin +
           ligne(lsStats::kTailleEmprunts(), t.empruntsData, t.empruntsIndex) + fin + fin + fin +
           ligne(lsStats::kTailleTotale(), t.filmsData + t.affichesData + t.empruntsData,
                 t.filmsIndex + t.affichesIndex + t.empruntsIndex);
}

} // namespace cvxStatsFigures
