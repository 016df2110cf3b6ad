/*
 * Turns a search and a quick filter into SELECT statements with ? placeholders, without running
 * them. IDs and List each fill one Where, to which the criteria and then the filter append their
 * text and bound values in step, so that values and placeholders keep the same order. Column names
 * enter the SQL only through the table behind knownColumn, in its own spelling; a name not found
 * there is skipped or ignored. Where also notes whether a loan column is used: IDs joins the loans
 * only then, List in every case. The mysql flag switches table prefixes, identifier quoting,
 * accent folding and date casts.
 */
#include "cvxSearchSQL.h"

#include "cvxDBSchema.h"
#include "cvxDBSearch.h"
#include "cvxFilmColumns.h"

#include <QHash>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <optional>

Q_LOGGING_CATEGORY(lcSearch, "cvx.database.search", QtInfoMsg)

namespace {

using namespace cvxSearchKeys;

// loan decides which table qualifies the name. searchable admits the column to criteria and to the
// quick filter; a list may show a column without it.
struct KnownColumn
{
    QString name;
    bool loan = false;
    bool searchable = false;
};

// Every column of the films table, and the current loan's columns a list can show.
const QHash<QString, KnownColumn>& knownColumns()
{
    static const QHash<QString, KnownColumn> known = [] {
        QHash<QString, KnownColumn> table;
        for (const cvxFilmColumns::Column& column : cvxFilmColumns::kColumns) {
            const QString name = cvxFilmColumns::nameOf(column);
            // The key is in lower case for lookups, while the value keeps the spelling that goes
            // into the SQL. A name inserted twice keeps its later entry.
            table.insert(name.toLower(), {name, column.table == cvxFilmColumns::Table::Loans, column.searchable});
        }
        return table;
    }();
    return known;
}

// Null when the name is unknown. The pointer leads into the static table, which is not changed
// once built, so it stays valid after the call.
const KnownColumn* knownColumn(const QString& name)
{
    const auto it = knownColumns().constFind(name.toLower());
    return it == knownColumns().cend() ? nullptr : &*it;
}

bool is(const QString& text, const QString& key)
{
    return text.compare(key, Qt::CaseInsensitive) == 0;
}

// Patterns are written with an escape character of their own, so that a %, a _ or a backslash that
// the user typed stands for itself in both engines.
const QString kEscape = QStringLiteral(" ESCAPE '!'");

// The escape character is doubled first: done last, it would also double the ones just put before
// % and _. For example 50%! becomes 50%!! and then 50!%!!, which matches the typed text literally.
QString literalPattern(QString text)
{
    text.replace(QLatin1Char('!'), QLatin1String("!!"));
    text.replace(QLatin1Char('%'), QLatin1String("!%"));
    text.replace(QLatin1Char('_'), QLatin1String("!_"));
    return text;
}

// Whole numbers are tried first, so that large ones keep all their digits instead of being rounded
// to a double. 12 is bound as an integer, 12.5 and 1e3 as doubles. Empty text, a decimal comma,
// nan and inf give nothing.
std::optional<QVariant> number(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qlonglong whole = trimmed.toLongLong(&ok);
    if (ok)
        return QVariant(whole);
    const double real = trimmed.toDouble(&ok);
    if (ok && std::isfinite(real))
        return QVariant(real);
    return std::nullopt;
}

const QString kEndOfDay = QStringLiteral(" 23:59:59");

} // namespace

struct cvxSearchSQL::Where
{
    // Joined by AND.
    QStringList parts;
    // Holds one value for each ? in parts, in the same order; whoever adds a part with
    // placeholders must add its values too.
    QVariantList values;
    QList<qint64> skipped;
    bool loans = false;

    [[nodiscard]] QString text() const
    {
        // The parts are joined by AND as they stand, so a part containing an OR must bring its own
        // parentheses.
        return parts.isEmpty() ? QString() : QLatin1String(" WHERE ") + parts.join(QLatin1String(" AND "));
    }
};

cvxSearchSQL::cvxSearchSQL(bool mysql_, const QString& prefix_)
    : mysql(mysql_)
    , prefix(mysql_ ? prefix_ : QString())
{
}

QString cvxSearchSQL::Table(const char* name) const
{
    if (!mysql)
        return QLatin1String(name);
    // The prefix belongs to the table's name, so it is added before quoting.
    return cvxDBSchema::mysqlIdentifier(prefix + QLatin1String(name));
}

// Empty for an unknown name, which callers must test before using the result in a statement. Names
// are qualified because the films and loans tables share some, such as ID.
QString cvxSearchSQL::Column(const QString& name) const
{
    const KnownColumn* column = knownColumn(name);
    if (!column)
        return {};
    const QString table = Table(column->loan ? cvxDBSchema::kEmprunteurs : cvxDBSchema::kFilms);
    return table + QLatin1Char('.') + (mysql ? cvxDBSchema::mysqlIdentifier(column->name) : column->name);
}

QString cvxSearchSQL::ListColumn(const QString& name)
{
    const KnownColumn* column = knownColumn(name);
    return column ? column->name : QString();
}

const QStringList& cvxSearchSQL::ListFixedColumns()
{
    // What every row needs: its ID, its sort key and its state.
    static const QStringList fixed = {QStringLiteral("ID"), QStringLiteral("TitreVF"), QStringLiteral("Sortie"),
                                      QStringLiteral("PretEnCours"), QStringLiteral("FilmVu")};
    return fixed;
}

QString cvxSearchSQL::LoanJoin() const
{
    // One row per film: its running loan with the highest ID, if any.
    const QString loans = Table(cvxDBSchema::kEmprunteurs);
    const auto name = [this](const char* identifier) {
        return mysql ? cvxDBSchema::mysqlIdentifier(QLatin1String(identifier)) : QString::fromLatin1(identifier);
    };
    const QString current = name("PretCourant");
    // The subquery reduces the running loans to one ID per film, and the second join fetches that
    // loan's columns. With running loans 12 and 15, a film is joined to 15 alone instead of
    // appearing twice. Both joins are outer, so a film without a running loan stays, its loan
    // columns NULL. The second join gives the loans table no alias, because Column qualifies loan
    // columns with the table's own name.
    return QLatin1String(" LEFT OUTER JOIN (SELECT ") + name("IDFilm") + QLatin1String(", MAX(") + name("ID") +
           QLatin1String(") AS ") + name("IDPret") + QLatin1String(" FROM ") + loans + QLatin1String(" WHERE ") +
           cvxDBSchema::runningLoan(name("DateRetour"), mysql) + QLatin1String(" GROUP BY ") + name("IDFilm") +
           QLatin1String(") AS ") + current + QLatin1String(" ON ") + current + QLatin1Char('.') + name("IDFilm") +
           QLatin1String(" = ") + Column(QStringLiteral("ID")) + QLatin1String(" LEFT OUTER JOIN ") + loans +
           QLatin1String(" ON ") + loans + QLatin1Char('.') + name("ID") + QLatin1String(" = ") + current +
           QLatin1Char('.') + name("IDPret");
}

QString cvxSearchSQL::FoldAccents(const QString& text) const
{
    if (!mysql)
        return text;
    // The accents of French titles that MySQL's own collation may still tell apart.
    static const char16_t from[] = u"éèêàùôëüçÉÈÊÀÙÔËÜÇ";
    // Paired with the array above by position, so both must keep the same length and order: Été
    // becomes Ete. Only the searched text is folded, not the column.
    static const char16_t to[] = u"eeeauoeucEEEAUOEUC";
    QString folded = text;
    for (size_t i = 0; from[i]; ++i)
        folded.replace(QChar(from[i]), QChar(to[i]));
    return folded;
}

// Expects an empty condition and an index below the number of slots. On false, where is untouched,
// so a criterion left out leaves no value without a placeholder.
bool cvxSearchSQL::AddCriterion(const cvxDBSearch& search, size_t i, Where& where, QString& condition) const
{
    const KnownColumn* known = knownColumn(search.item[i]);
    if (!known || !known->searchable)
        return false;
    const QString c = Column(known->name);
    const QString& type = search.itemType[i];
    const QString& op = search.itemOperator[i];
    QString value1 = search.firstValue[i];
    QString value2 = search.secondValue[i];
    QVariantList values;

    if (is(type, kTexte)) {
        const QString pattern = literalPattern(FoldAccents(value1));
        const struct
        {
            const QString& key;
            const char* comparison;
            QString value;
        } patterns[] = {
            {kContient, " LIKE ", QLatin1Char('%') + pattern + QLatin1Char('%')},
            {kNeContientPas, " NOT LIKE ", QLatin1Char('%') + pattern + QLatin1Char('%')},
            {kCommencePar, " LIKE ", pattern + QLatin1Char('%')},
            {kFiniPar, " LIKE ", QLatin1Char('%') + pattern},
            {kEstEgalA, " LIKE ", pattern},
        };
        // Equality also uses LIKE, with no wildcard, and so follows the engine's LIKE rules on
        // letter case. An operator absent from the table leaves the condition empty.
        for (const auto& p : patterns) {
            if (is(op, p.key)) {
                condition = c + QLatin1String(p.comparison) + QLatin1Char('?') + kEscape;
                values << p.value;
            }
        }
        // NULL and the empty string both count as empty. These tests bind no value.
        if (is(op, kEstVide))
            condition = QLatin1Char('(') + c + QLatin1String(" IS NULL OR ") + c + QLatin1String(" LIKE '' )");
        else if (is(op, kNEstPasVide))
            condition = QLatin1Char('(') + c + QLatin1String(" IS NOT NULL AND ") + c + QLatin1String(" NOT LIKE '' )");
    } else if (is(type, kNumerique)) {
        const std::optional<QVariant> n1 = number(value1);
        const bool between = is(op, kEstEntre);
        // Outside a range, the second number is an engaged optional holding an empty variant, so
        // that the check below depends on the first number alone.
        const std::optional<QVariant> n2 = between ? number(value2) : std::optional<QVariant>(QVariant());
        if (!n1 || !n2)
            return false;
        const struct
        {
            const QString& key;
            const char* comparison;
        } comparisons[] = {
            {kEstEgalA, " = ?"},
            {kEstDifferentDe, " <> ?"},
            {kEstPlusGrandQue, " >= ?"},
            {kEstPlusPetitQue, " <= ?"},
        };
        // Both order comparisons include the bound itself: with 10, a film at 10 matches either
        // one. kEstEntre is not in the table and is handled below.
        for (const auto& comparison : comparisons) {
            if (is(op, comparison.key)) {
                condition = c + QLatin1String(comparison.comparison);
                values << *n1;
            }
        }
        if (between) {
            // The bounds are not swapped: from 10 to 5 selects nothing.
            condition = QLatin1String("( ") + c + QLatin1String(" >= ? AND ") + c + QLatin1String(" <= ? )");
            values << *n1 << *n2;
        }
    } else if (is(type, kDate)) {
        // Whole days: from the day itself to its last second, so that date-and-time columns fall inside.
        value1 = value1.left(10);
        value2 = value2.left(10);
        if (is(op, kEstEgalA)) {
            condition = QLatin1String("( ") + c + QLatin1String(" >= ? AND ") + c + QLatin1String(" <= ? )");
            // For 2024-03-05 the bounds are 2024-03-05 and 2024-03-05 23:59:59, so a bare date
            // matches as well as one with a time.
            values << value1 << QString(value1 + kEndOfDay);
        } else if (is(op, kEstDifferentDe)) {
            condition = QLatin1String("( ") + c + QLatin1String(" > ? OR ") + c + QLatin1String(" < ? )");
            // The end of the day comes first because the first placeholder is the one after the
            // greater-than sign.
            values << QString(value1 + kEndOfDay) << value1;
        } else if (is(op, kEstPlusGrandQue)) {
            condition = c + QLatin1String(" >= ?");
            values << value1;
        } else if (is(op, kEstPlusPetitQue)) {
            condition = c + QLatin1String(" <= ?");
            values << QString(value1 + kEndOfDay);
        } else if (is(op, kEstEntre)) {
            condition = QLatin1String("( ") + c + QLatin1String(" >= ? AND ") + c + QLatin1String(" <= ? )");
            values << value1 << QString(value2 + kEndOfDay);
        }
    } else if (is(op, kEstVrai)) {
        // Reached by any type other than the three above: the operator alone decides.
        condition = c + QLatin1String(" LIKE 'OUI'");
    } else if (is(op, kEstFaux)) {
        // A NULL column satisfies neither LIKE nor NOT LIKE, so such a film matches neither of
        // these two operators.
        condition = c + QLatin1String(" NOT LIKE 'OUI'");
    }

    // Catches each type and operator pair that no branch handled, before anything is added to
    // where.
    if (condition.isEmpty())
        return false;
    where.values << values;
    where.loans = where.loans || known->loan;
    return true;
}

void cvxSearchSQL::AddCriteria(const cvxDBSearch& search, Where& where) const
{
    QStringList conditions;
    bool onSortie = false;
    // The count is held to the slots the search has, since it indexes their arrays; a negative
    // count means no criteria.
    const qint64 count = std::clamp<qint64>(search.numberOfItem, 0, cvxDBSearch::kSlots);
    for (qint64 i = 0; i < count; ++i) {
        QString condition;
        if (!AddCriterion(search, size_t(i), where, condition)) {
            // Left out with its joining word: the other criteria still make a statement.
            where.skipped << i;
            continue;
        }
        conditions << condition;
        // Set only for a criterion that was kept: one on Sortie that was skipped does not lift the
        // default exclusion below.
        onSortie = onSortie || is(search.item[size_t(i)], QStringLiteral("Sortie"));
    }
    // One operator joins all criteria, and anything but kOr means AND.
    const QString join = is(search.logicalOperator, kOr) ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
    // The parentheses keep an OR from reaching the parts added later: ( a OR b ) AND c. Without
    // conditions the part is omitted, as empty parentheses would not be valid SQL.
    if (!conditions.isEmpty())
        where.parts << QLatin1String("( ") + conditions.join(join) + QLatin1String(" )");
    // A criterion on Sortie says itself which films taken out take part.
    if (!onSortie && !search.includeOut)
        where.parts << Column(QStringLiteral("Sortie")) + QLatin1String(" NOT LIKE 'OUI'");
}

void cvxSearchSQL::AddFilter(const QString& filterText, const QString& filterColumn, Where& where) const
{
    const KnownColumn* known = knownColumn(filterColumn);
    // An unusable filter narrows nothing and is not reported in skipped.
    if (filterText.isEmpty() || !known || !known->searchable)
        return;
    where.parts << Column(known->name) + QLatin1String(" LIKE ?") + kEscape;
    where.values << QString(QLatin1Char('%') + literalPattern(FoldAccents(filterText)) + QLatin1Char('%'));
    where.loans = where.loans || known->loan;
}

cvxSearchSQL::Statement cvxSearchSQL::IDs(const cvxDBSearch* search, const QString& filterText,
                                          const QString& filterColumn) const
{
    Where where;
    if (search)
        AddCriteria(*search, where);
    AddFilter(filterText, filterColumn, where);
    QString sql =
        QLatin1String("SELECT ") + Column(QStringLiteral("ID")) + QLatin1String(" FROM ") + Table(cvxDBSchema::kFilms);
    // The join must stand between FROM and WHERE, and the WHERE text names loan columns only when
    // this flag is set.
    if (where.loans)
        sql += LoanJoin();
    return {sql + where.text(), where.values, where.skipped};
}

cvxSearchSQL::Statement cvxSearchSQL::List(const QStringList& columns, const cvxDBSearch* search,
                                           const QString& filterText, const QString& filterColumn) const
{
    Where where;
    if (search)
        AddCriteria(*search, where);
    AddFilter(filterText, filterColumn, where);

    QStringList selected;
    for (const QString& column : ListFixedColumns())
        selected << Column(column);
    for (const QString& column : columns) {
        const QString c = Column(column);
        // A dropped name takes no position in the result. The first given column follows the five
        // fixed ones at index 5, and those after a dropped name move up by one.
        if (c.isEmpty())
            continue;
        // The MySQL driver hands dates over as dates, and the empty date as nothing.
        if (mysql && cvxFilmColumns::heldAsDate(column))
            selected << QLatin1String("CAST(") + c + QLatin1String(" AS CHAR)");
        else
            selected << c;
    }
    // The loans are joined whatever where.loans says, since a selected column may itself be a loan
    // column.
    const QString sql = QLatin1String("SELECT ") + selected.join(QLatin1String(", ")) + QLatin1String(" FROM ") +
                        Table(cvxDBSchema::kFilms) + LoanJoin() + where.text();
    return {sql, where.values, where.skipped};
}
