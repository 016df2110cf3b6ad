/*
 * Holds the rules that tie a column to its criterion type, its operators and the value fields they
 * need, and converts criteria between an editor row and a stored search. The column decides the
 * operator page, and the page with the operator key decides the value page. FromRow reads a row
 * into a criterion and ToRow prepares a row from a stored one, so a change to the mapping in one
 * has to be matched in the other. Dates are in the local format in a row and in SQL form in a
 * criterion.
 */
#include "cvxSmartFolderRules.h"

#include "CommunConversions.h"
#include "cvxDBRecord.h"
#include "cvxDBSearch.h"
#include "lsSmartSearch.h"

#include <algorithm>

namespace cvxSmartFolderRules {

namespace {

using namespace cvxSearchKeys;

// Columns, types and operator keys are compared through here, so "filmvu" and "FilmVu" are the
// same column.
bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool oneOf(const QString& column, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return same(column, QLatin1String(n)); });
}

bool isBooleen(const QString& column)
{
    return oneOf(column, {"FilmVu", "PretEnCours", "Sortie"});
}

bool isDate(const QString& column)
{
    return oneOf(column, {"EntreeDate", "DateEmprunt", "SortieDate"});
}

bool isNumerique(const QString& column)
{
    return oneOf(column, {"Annee", "Duree", "Note"});
}

bool isZone(const QString& column)
{
    return same(column, QStringLiteral("Zone"));
}

// The offered columns in their unsorted order.
constexpr const char* kColumns[] = {
    "Acteurs",
    "Annee",
    "Audio",
    "Bonus",
    "Commentaires",
    "DateEmprunt",
    "EntreeDate",
    "Duree",
    "Edition",
    "Emprunteur",
    "FilmVu",
    "PretEnCours",
    "Sortie",
    "Genre",
    "Langues",
    "Note",
    "Pays",
    "Realisateurs",
    "Reference",
    "SousTitres",
    "Support",
    "Synopsis",
    "TitreVF",
    "TitreVO",
    "Zone",
    "EntreeType",
    "EntreeSource",
    "SortieType",
    "SortieDestinataire",
    "SortieDate",
    "MediaChemin",
    "BAChemin",
};

} // namespace

QList<Field> Fields()
{
    QList<Field> fields;
    for (const char* column : kColumns) {
        const QString name = QString::fromLatin1(column);
        fields.append({name, cvxDBRecord::GetDBLabel(name)});
    }
    // Equal labels fall back to the column name: std::sort does not keep the order of equal
    // elements, and the tie-break makes the result the same on each call.
    std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) {
        const int byLabel = a.label.compare(b.label, Qt::CaseInsensitive);
        return byLabel != 0 ? byLabel < 0 : a.column < b.column;
    });
    return fields;
}

// Keys are unique within a page but not across pages: kEstEgalA is on both the text and the
// numeric page, with another label and value page, so a key means little without its page.
QList<Operator> Operators(OperatorPage page)
{
    switch (page) {
    case kPageTexte:
        return {
            {kContient, lsSmartSearch::kcontient(), kValeurTexte},
            {kNeContientPas, lsSmartSearch::kNeContientPas(), kValeurTexte},
            {kEstEgalA, lsSmartSearch::kEstEgalA(), kValeurTexte},
            {kCommencePar, lsSmartSearch::kCommencePar(), kValeurTexte},
            {kFiniPar, lsSmartSearch::kSeTerminePar(), kValeurTexte},
            {kEstVide, lsSmartSearch::kEstVide(), kValeurAucune},
            {kNEstPasVide, lsSmartSearch::kNEstPAsVide(), kValeurAucune},
        };
    case kPageNumerique:
        return {
            {kEstEgalA, lsSmartSearch::kEstEgaleA(), kValeurUnique},
            {kEstDifferentDe, lsSmartSearch::kEstDifferenteDe(), kValeurUnique},
            {kEstPlusGrandQue, lsSmartSearch::kEstPlusGrandeQue(), kValeurUnique},
            {kEstPlusPetitQue, lsSmartSearch::kEstPlusPetiteQue(), kValeurUnique},
            {kEstEntre, lsSmartSearch::kEstCompriseEntre(), kValeurIntervalle},
        };
    // The operator itself carries the answer here, so no value goes with it; -1 is also what
    // ValuePageOf returns for a key it does not find.
    case kPageBooleen:
        return {
            {kEstVrai, lsSmartSearch::kEstVrai(), -1},
            {kEstFaux, lsSmartSearch::kEstFaux(), -1},
        };
    }
    return {};
}

// Dates and Zone share the numeric operators although CriterionType gives them other types; a
// column in none of the groups, even an unknown one, gets the text page.
OperatorPage OperatorPageOf(const QString& column)
{
    if (isBooleen(column))
        return kPageBooleen;
    if (isDate(column) || isNumerique(column) || isZone(column))
        return kPageNumerique;
    return kPageTexte;
}

// Gives the value page from the operator page alone; the overload with a key is more exact. For
// the numeric page this answers kValeurUnique, while the key kEstEntre leads to kValeurIntervalle.
ValuePage ValuePageOf(OperatorPage page)
{
    switch (page) {
    case kPageNumerique:
        return kValeurUnique;
    case kPageBooleen:
        return kValeurAucune;
    case kPageTexte:
        break;
    }
    return kValeurTexte;
}

int ValuePageOf(OperatorPage page, const QString& key)
{
    for (const Operator& op : Operators(page))
        if (same(op.key, key))
            return op.valuePage;
    return -1;
}

// Zone has no case of its own and ends as kTexte, so the type alone does not tell which operator
// page a criterion was made with.
QString CriterionType(const QString& column)
{
    if (isBooleen(column))
        return kBooleen;
    if (isDate(column))
        return kDate;
    if (isNumerique(column))
        return kNumerique;
    return kTexte;
}

// Copies just the value fields of the row's current value page. Text left in a field of another
// page does not reach the criterion, and a value that is not needed stays empty.
Criterion FromRow(const Row& row, const QString& dateFormat)
{
    Criterion c;
    c.column = row.column;
    c.type = CriterionType(row.column);
    c.op = row.operatorPage == kPageTexte       ? row.textOperator
           : row.operatorPage == kPageNumerique ? row.numericOperator
                                                : row.booleanOperator;
    switch (row.valuePage) {
    case kValeurTexte:
        c.value1 = row.fullText;
        break;
    case kValeurIntervalle:
        c.value1 = row.debut;
        c.value2 = row.fin;
        break;
    case kValeurUnique:
        c.value1 = row.valeur;
        break;
    default:
        break;
    }
    // Dates are converted after the copy, and the second one for an interval alone, since a single
    // date leaves value2 empty.
    if (same(c.type, kDate) && (row.valuePage == kValeurIntervalle || row.valuePage == kValeurUnique)) {
        const QString loc2sql = QStringLiteral("LOC2SQL");
        c.value1 = Commun::ConversionDate(c.value1, loc2sql, dateFormat);
        if (row.valuePage == kValeurIntervalle)
            c.value2 = Commun::ConversionDate(c.value2, loc2sql, dateFormat);
    }
    return c;
}

// Fills in the operator page and the values, with set flags marking which of them apply. An index
// outside the slots gives a default Fill with no column; the check is against kSlots, not the
// search's own count of items.
Fill ToRow(const cvxDBSearch& search, qsizetype index, const QString& dateFormat)
{
    Fill f;
    if (index < 0 || index >= cvxDBSearch::kSlots)
        return f;
    const auto i = size_t(index);
    f.column = search.item[i];
    f.op = search.itemOperator[i];
    const QString& type = search.itemType[i];
    const QString& v1 = search.firstValue[i];
    const QString& v2 = search.secondValue[i];
    // A Zone criterion is typed "Texte" but asked with the numeric operators: shown by its column,
    // it keeps its operator and value through a reopening and a save.
    if (same(type, kNumerique) || (isZone(f.column) && !same(type, kDate) && !same(type, kBooleen))) {
        // Both stored values are passed on whatever the operator, so the second may be empty for a
        // criterion such as kEstEgalA.
        f.operatorPage = kPageNumerique;
        f.setValeurDebut = f.setFin = true;
        f.valeur = v1;
        f.fin = v2;
    } else if (same(type, kDate)) {
        const QString sql2loc = QStringLiteral("SQL2LOC");
        f.operatorPage = kPageNumerique;
        f.setValeurDebut = true;
        f.valeur = Commun::ConversionDate(v1, sql2loc, dateFormat);
        // The end date is handed over just when there is a first date; otherwise setFin keeps its
        // default and v2 is not read.
        if (!v1.isEmpty()) {
            f.setFin = true;
            f.fin = Commun::ConversionDate(v2, sql2loc, dateFormat);
        }
    } else if (same(type, kBooleen)) {
        // No value to show: the key already in f.op says true or false.
        f.operatorPage = kPageBooleen;
    } else {
        // The search holds values as typed: the row shows them so.
        f.operatorPage = kPageTexte;
        f.setFullText = true;
        f.fullText = v1;
    }
    return f;
}

} // namespace cvxSmartFolderRules
