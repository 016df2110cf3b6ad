/*
 * Names the film columns the quick search can look in and words them for the user. One fixed list
 * of column keys feeds the chooser's entries, and a label is looked up from its key whenever it is
 * asked for, so no label is kept here between calls.
 */
#include "cvxQuickSearch.h"

#include "cvxDBRecord.h"
#include "cvxTexts.h"

#include <algorithm>

namespace cvxQuickSearch {

const QStringList& Keys()
{
    static const QStringList keys = {
        QStringLiteral("Acteurs"),      QStringLiteral("Annee"),        QStringLiteral("Audio"),
        QStringLiteral("Bonus"),        QStringLiteral("Commentaires"), QStringLiteral("Edition"),
        QStringLiteral("Genre"),        QStringLiteral("Langues"),      QStringLiteral("Pays"),
        QStringLiteral("Realisateurs"), QStringLiteral("SousTitres"),   QStringLiteral("Support"),
        QStringLiteral("Synopsis"),     QStringLiteral("TitreVF"),      QStringLiteral("TitreVO"),
        QStringLiteral("Reference"),
    };
    return keys;
}

QList<Field> MenuFields()
{
    QList<Field> fields;
    for (const QString& key : Keys())
        fields << Field{key, cvxDBRecord::GetDBLabel(key)};
    // Labels equal but for letter case are compared exactly, and identical labels by key. Keys are
    // distinct, so no two fields tie and std::sort, which is not stable, still gives one order.
    std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) {
        const int folded = a.label.compare(b.label, Qt::CaseInsensitive);
        if (folded != 0)
            return folded < 0;
        return a.label != b.label ? a.label < b.label : a.key < b.key;
    });
    return fields;
}

QString CueText(const QString& key)
{
    return cvxTexts::lookup("lsPublication.kRecherchePar", "Search by") + QLatin1Char(' ') +
           cvxDBRecord::GetDBLabel(key);
}

} // namespace cvxQuickSearch
