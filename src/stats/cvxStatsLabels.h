#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// What each statistic counts and how a stored value becomes the label it is counted under. Keys
// are the French row tags of the statistics list, compared without regard to letter case.
namespace cvxStatsLabels {

inline const QString kTailleBase = QStringLiteral("Taille de la base");
inline const QString kAchatsVentes = QStringLiteral("Achats/Ventes");
inline const QString kEmprunteur = QStringLiteral("Emprunteur");
inline const QString kDuree = QStringLiteral("Durée");
inline const QString kTrancheEntree = QStringLiteral("Tranche de prix de l'entrée");
inline const QString kTrancheSortie = QStringLiteral("Tranche de prix de la sortie");

// The column a statistic reads (of the films table; of the loans table for "Emprunteur"); empty
// for a key that is no count.
[[nodiscard]] QString ColonneStatistique(const QString& key);

// The four statistics of films taken out, which count only those.
[[nodiscard]] bool StatistiqueDeSortie(const QString& key);

// Year, rating and the two dates: the statistics whose entries may be ordered by label.
[[nodiscard]] bool TriParLibellePossible(const QString& key);

// The label a film is counted under, from the value of the statistic's column as stored; the
// currency text goes into the price ranges. For "Emprunteur", the borrower's name as it stands.
[[nodiscard]] QString LibelleStatistique(const QString& key, const QVariant& value, const QString& currency);

// The preset range labels of a range statistic, top range first; empty for the other keys.
[[nodiscard]] QStringList TranchesStatistique(const QString& key, const QString& currency);

// LibelleStatistique for one statistic over many films: the fixed texts are looked up once.
class Libelles
{
public:
    Libelles(const QString& key, const QString& currency);
    [[nodiscard]] QString operator()(const QVariant& value) const;

private:
    int mRule = -1;
    bool mBorrower = false;
    QStringList mRanges; // lowest first
    QString mSeen, mNotSeen, mUndefined;
};

} // namespace cvxStatsLabels
