#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class cvxDBSearch;

// What a criterion row of the smart folder editor offers and how it becomes a criterion of a
// search and back, without the row's widgets: the fields, their kinds and types, the operator
// menus and the value pages they show.
namespace cvxSmartFolderRules {

// Pages of the operator panel.
enum OperatorPage
{
    kPageTexte = 0,
    kPageNumerique = 1,
    kPageBooleen = 2
};

// Pages of the value panel.
enum ValuePage
{
    kValeurTexte = 0,
    kValeurIntervalle = 1,
    kValeurUnique = 2,
    kValeurAucune = 3
};

struct Field
{
    QString column; // the menu row's tag
    QString label;
};

struct Operator
{
    QString key; // the menu row's tag, stored in the criterion
    QString label;
    int valuePage; // -1: choosing it leaves the value page as it is
};

// The 32 searchable columns, sorted by label (letter case ignored, then by column).
[[nodiscard]] QList<Field> Fields();
// The rows of an operator menu, in menu order; the first is its default.
[[nodiscard]] QList<Operator> Operators(OperatorPage page);

// The operator page a field shows (Zone shows the numeric operators), and the value page that
// comes with it. Columns match without regard to letter case; an unknown column is a text one.
[[nodiscard]] OperatorPage OperatorPageOf(const QString& column);
[[nodiscard]] ValuePage ValuePageOf(OperatorPage page);
// The value page an operator of that menu shows; -1 when choosing it changes no page.
[[nodiscard]] int ValuePageOf(OperatorPage page, const QString& key);
// The stored type of a criterion on that column: "Booléen", "Date", "Numerique" or "Texte".
[[nodiscard]] QString CriterionType(const QString& column);

// What one row shows: its chosen field, its operator page with each menu's chosen key, its value
// page and the four value texts.
struct Row
{
    QString column = QStringLiteral("TitreVF");
    int operatorPage = kPageTexte;
    QString textOperator;
    QString numericOperator;
    QString booleanOperator;
    int valuePage = kValeurTexte;
    QString fullText;
    QString debut;
    QString fin;
    QString valeur;
};

struct Criterion
{
    QString type;
    QString column;
    QString op;
    QString value1;
    QString value2;
};

// The criterion a row stands for. Dates typed on the one-value or range page are turned into
// the storage form with the display format; everything else is taken as typed.
[[nodiscard]] Criterion FromRow(const Row& row, const QString& dateFormat);

// How a row shows criterion index of a search: the field to choose, then the operator page, the
// key to choose in that page's menu, and the value fields to write (the others keep their text).
struct Fill
{
    QString column;
    int operatorPage = kPageTexte;
    QString op;
    bool setFullText = false;
    bool setValeurDebut = false;
    bool setFin = false;
    QString fullText;
    QString valeur; // EFValeur and EFDebut
    QString fin;
};
[[nodiscard]] Fill ToRow(const cvxDBSearch& search, qsizetype index, const QString& dateFormat);

} // namespace cvxSmartFolderRules
