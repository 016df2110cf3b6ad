#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QVariantList>

class cvxDBSearch;

// Diagnostics of searches: the statements they run.
Q_DECLARE_LOGGING_CATEGORY(lcSearch)

// The SQL of searches on one film database, SQLite or MySQL with its table prefix. Columns are
// taken from the known lists and qualified with their table; values are always bound. A search is
// only read.
class cvxSearchSQL
{
public:
    struct Statement
    {
        QString sql;
        // One value per placeholder, in placeholder order.
        QVariantList values;
        // Criteria left out, by index: an unknown column, a type and operator pair that does not go
        // together, or a numeric value that is no number. The caller tells the user of each.
        QList<qint64> skipped;
    };

    cvxSearchSQL(bool mysql, const QString& prefix);

    // The film IDs a search selects (first column); every film, taken-out ones too, without search.
    // The quick filter narrows them as it narrows the list. The current loan is joined only when a
    // criterion or the filter is on a loan column.
    [[nodiscard]] Statement IDs(const cvxDBSearch* search, const QString& filterText = {},
                                const QString& filterColumn = {}) const;

    // The film list: the fixed columns, then the given columns (names from ListColumn), over the films joined with
    // their current loan. The quick filter keeps the films whose filter column contains the text; it needs a searchable
    // column.
    [[nodiscard]] Statement List(const QStringList& columns, const cvxDBSearch* search, const QString& filterText,
                                 const QString& filterColumn) const;
    [[nodiscard]] static const QStringList& ListFixedColumns();

    // The column's own spelling when a list row can show it (films and current-loan columns),
    // empty otherwise. Names match without regard to letter case.
    [[nodiscard]] static QString ListColumn(const QString& name);

private:
    struct Where;

    [[nodiscard]] QString Table(const char* name) const;
    [[nodiscard]] QString Column(const QString& name) const;
    [[nodiscard]] QString LoanJoin() const;
    [[nodiscard]] QString FoldAccents(const QString& text) const;
    void AddCriteria(const cvxDBSearch& search, Where& where) const;
    void AddFilter(const QString& filterText, const QString& filterColumn, Where& where) const;
    [[nodiscard]] bool AddCriterion(const cvxDBSearch& search, size_t i, Where& where, QString& condition) const;

    bool mysql = false;
    QString prefix;
};
