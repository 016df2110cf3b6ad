/*
 * Builds the SQL text that creates and extends the three film tables, in SQLite's form and in
 * MySQL's, and two fragments for queries on them. The film and loan columns come from
 * cvxFilmColumns::kColumns; tables() sorts them into one list, which the create statements and
 * loansColumnNames read. The functions return text, and idMarks also fills the caller's bound
 * values; no statement is run here, so they can be called in any order.
 */
#include "cvxDBSchema.h"

#include "cvxFilmColumns.h"

#include <QList>

#include <string_view>

namespace cvxDBSchema {
namespace {

// The two forms differ: sqlite begins with the column's name, mysql leaves it out, so the MySQL
// builders put the quoted name in front. The views own no text, so what they point at must live as
// long as the static table list.
struct Definition
{
    std::string_view name;
    std::string_view sqlite; // without its separator
    std::string_view mysql;  // type and constraints
};

struct Table
{
    const char* name;
    QList<Definition> columns;
    // A whole statement here, but only a column name in mysqlKey, which goes into the KEY clause
    // of CREATE TABLE.
    const char* sqliteIndex;
    const char* mysqlKey;
};

QLatin1String latin1(std::string_view text)
{
    return QLatin1String(text.data(), qsizetype(text.size()));
}

Definition definition(const cvxFilmColumns::Column& column)
{
    return {column.name, column.sqlite, column.mysql};
}

const QList<Table>& tables()
{
    // Built once, on the first call; a thread that arrives during the build waits for it.
    static const QList<Table> list = [] {
        QList<Definition> films;
        QList<Definition> loans;
        // Columns keep the order of kColumns within their table. ID and DateHeureMAJ must stay in
        // that list: the pointers found for them are dereferenced at once.
        for (const cvxFilmColumns::Column& column : cvxFilmColumns::kColumns)
            (column.table == cvxFilmColumns::Table::Films ? films : loans) << definition(column);
        // Every table begins with the films table's key and change stamp.
        const QList<Definition> keyAndStamp = {definition(*cvxFilmColumns::find(QStringLiteral("ID"))),
                                               definition(*cvxFilmColumns::find(QStringLiteral("DateHeureMAJ")))};
        const QList<Definition> posters = {
            {"IDFilm", "IDFilm integer NOT NULL default '0'", "bigint(20) NOT NULL default '0'"},
            {"Type", "Type varchar(10) default 'JPG'", "varchar(11) NOT NULL default 'JPG'"},
            {"Taille", "Taille integer default '0'", "int(11) NOT NULL default '0'"},
            {"Affiche", "Affiche BLOB ", "longblob NOT NULL"},
        };
        // films gets no keyAndStamp, as it has both columns among its own.
        return QList<Table>{
            {kFilms, films, "CREATE INDEX films_idx ON films(TitreVF ASC);", "TitreVF"},
            {kEmprunteurs, keyAndStamp + loans, "CREATE INDEX emprunteurs_idx ON emprunteurs(IDFilm ASC);", "IDFilm"},
            {kAffiches, keyAndStamp + posters, "CREATE INDEX affiches_idx ON affiches(IDFilm ASC);", "IDFilm"},
        };
    }();
    return list;
}

// Null for an unknown name and for a column that isn't marked newer, so that the two ADD COLUMN
// builders answer both with an empty text.
const cvxFilmColumns::Column* newerColumn(const QString& name)
{
    const cvxFilmColumns::Column* column = cvxFilmColumns::find(name);
    return column && column->newer ? column : nullptr;
}

} // namespace

QString runningLoan(const QString& column, bool mysql)
{
    // MySQL hands a date column over as a date: compared as text, as the program reads it.
    const QString text = mysql ? QLatin1String("CAST(") + column + QLatin1String(" AS CHAR)") : column;
    // The cut to ten characters lets '0000-00-00 00:00:00' count as running too. A NULL date makes
    // the condition NULL, which a WHERE takes as not true.
    return QLatin1String("substr(") + text + QLatin1String(", 1, 10) IN ('0000-00-00', '')");
}

// The caller keeps first + count within ids. For 7, 12, 30 with first 1 and count 2, SQLite gets
// the single value "[12,30]", MySQL the marks "?,?" with 12 and 30. A count of 0 gives MySQL an
// empty text, and "IN ()" is a syntax error there.
QString idMarks(const QList<qint64>& ids, qsizetype first, qsizetype count, QVariantList& bound, bool sqlite)
{
    if (sqlite) {
        QByteArray array;
        array.reserve(count * 8 + 2);
        array += '[';
        for (qsizetype k = 0; k < count; ++k) {
            if (k)
                array += ',';
            array += QByteArray::number(ids.at(first + k));
        }
        array += ']';
        bound = {QString::fromLatin1(array)};
        return QStringLiteral("SELECT value FROM json_each(?)");
    }
    QString marks;
    marks.reserve(count * 2);
    bound.clear();
    bound.reserve(count);
    for (qsizetype k = 0; k < count; ++k) {
        marks += k ? QLatin1String(",?") : QLatin1String("?");
        bound << ids.at(first + k);
    }
    return marks;
}

QString mysqlIdentifier(const QString& name)
{
    QString quoted = name;
    // A lone backquote would end the identifier early: a`b becomes `a``b`.
    quoted.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

QStringList sqliteCreateStatements()
{
    QStringList statements;
    for (const Table& table : tables()) {
        QStringList columns;
        for (const Definition& column : table.columns)
            columns << latin1(column.sqlite);
        // The index comes after its table, which must exist by then. Without IF NOT EXISTS, the
        // statement fails on a database that has the table already.
        statements << QLatin1String("CREATE TABLE ") + QLatin1String(table.name) + QLatin1String(" (") +
                          columns.join(QLatin1Char(',')) + QLatin1String(");")
                   << QLatin1String(table.sqliteIndex);
    }
    return statements;
}

QStringList mysqlCreateStatements(const QString& prefix)
{
    QStringList statements;
    for (const Table& table : tables()) {
        // The prefix is joined before quoting, so that one pair of backquotes holds the whole
        // name. A table that exists is left as it is, even when it lacks newer columns.
        QString create = QLatin1String("CREATE TABLE IF NOT EXISTS ") +
                         mysqlIdentifier(prefix + QLatin1String(table.name)) + QLatin1String(" (");
        // The comma after the last column is needed, as PRIMARY KEY follows it.
        for (const Definition& column : table.columns)
            create +=
                mysqlIdentifier(latin1(column.name)) + QLatin1Char(' ') + latin1(column.mysql) + QLatin1String(", ");
        const QString key = mysqlIdentifier(QLatin1String(table.mysqlKey));
        // InnoDB so that transactions roll back; utf8mb4 so that any script's text survives.
        create += QLatin1String("PRIMARY KEY (`ID`), KEY ") + key + QLatin1String(" (") + key +
                  QLatin1String(")) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
        statements << create;
    }
    return statements;
}

QStringList newerColumns()
{
    return cvxFilmColumns::newerNames();
}

QString sqliteAddColumn(const QString& column)
{
    const cvxFilmColumns::Column* c = newerColumn(column);
    if (!c)
        return {};
    return QLatin1String("ADD COLUMN ") + latin1(c->sqlite);
}

QString mysqlAddColumn(const QString& column)
{
    const cvxFilmColumns::Column* c = newerColumn(column);
    if (!c)
        return {};
    // The name is taken from the column found, so the table gets the spelling of the column list.
    return QLatin1String("ADD COLUMN ") + mysqlIdentifier(cvxFilmColumns::nameOf(*c)) + QLatin1Char(' ') +
           latin1(c->mysql);
}

QStringList filmsColumnNames()
{
    return cvxFilmColumns::names(cvxFilmColumns::Table::Films);
}

QStringList loansColumnNames()
{
    // Read from tables() because the loans' part of kColumns lacks ID and DateHeureMAJ, which are
    // put in front there.
    QStringList names;
    for (const Table& table : tables())
        if (qstrcmp(table.name, kEmprunteurs) == 0)
            for (const Definition& column : table.columns)
                names << latin1(column.name);
    return names;
}

} // namespace cvxDBSchema
