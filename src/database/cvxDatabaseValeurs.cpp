// Values for pick lists and the forms of the film list's cells.

#include "CommunConversions.h"
#include "MPref2.h"
#include "cvxDBSchema.h"
#include "cvxDatabase.h"

#include <QSqlQuery>

namespace {

const QStringList& loanColumns()
{
    static const QStringList columns = {QStringLiteral("ID"),          QStringLiteral("DateHeureMAJ"),
                                        QStringLiteral("Emprunteur"),  QStringLiteral("DateEmprunt"),
                                        QStringLiteral("DateRetour"), QStringLiteral("IDFilm")};
    return columns;
}

// The column's own spelling when the table has it, else nothing.
QString knownColumn(const QStringList& columns, const QString& name)
{
    for (const QString& column : columns)
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    return {};
}

QVariant profilValue(const char* key)
{
    return MPref2::PreferencesGetProfilValue(QLatin1String("preferences_generales/") + QLatin1String(key));
}

bool isOneOf(const QString& column, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

std::optional<QStringList> cvxDatabase::DistinctValues(const QString& column, const QString& table)
{
    if (!Reconnect())
        return std::nullopt;
    // Only our own tables and their columns reach the statement.
    const char* base = nullptr;
    QString name;
    if (table == dbPrefix + QLatin1String(cvxDBSchema::kFilms)) {
        base = cvxDBSchema::kFilms;
        name = knownColumn(cvxDBRecord::FieldNames().mid(0, 37), column);
    } else if (table == dbPrefix + QLatin1String(cvxDBSchema::kEmprunteurs)) {
        base = cvxDBSchema::kEmprunteurs;
        name = knownColumn(loanColumns(), column);
    }
    if (!base || name.isEmpty())
        return QStringList();

    QSqlQuery query(db);
    query.setForwardOnly(true);
    QStringList values;
    if (!query.exec(QLatin1String("SELECT DISTINCT ") + StoredText(name.toLatin1().constData()) +
                    QLatin1String(" FROM ") + Table(base) + QLatin1String(" ORDER BY 1")))
        return values;
    while (query.next()) {
        const QString value = query.value(0).toString();
        if (!value.isEmpty())
            values << value;
    }
    return values;
}

QString cvxDatabase::FormatField(const QString& column, const QString& value)
{
    if (isOneOf(column, {"Acteurs", "Realisateurs"}))
        return QString(value).replace(QLatin1Char('\r'), QLatin1String(", "));
    if (isOneOf(column, {"Synopsis", "Commentaires", "Bonus"}))
        return QString(value).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (isOneOf(column, {"EntreeDate", "SortieDate", "DateEmprunt"}))
        return Commun::ConversionDate(value, QLatin1String(Commun::kSQL2LOC),
                                      MPref2::AsText(profilValue("format_dates")));
    if (isOneOf(column, {"Duree"}))
        return value + QLatin1String(" mn ");
    if (isOneOf(column, {"EntreePrix", "SortiePrix"}))
        return Commun::ConversionDecimale(value, QLatin1String(Commun::kSQL2LOC),
                                          MPref2::AsText(profilValue("separateur_decimal"))) +
               QLatin1Char(' ') + MPref2::AsText(profilValue("monnaie"));
    if (isOneOf(column, {"TitreVF"}) && MPref2::AsBoolean(profilValue("articles_a_la_fin")))
        return cvxDBRecord::MoveArticles(value, MPref2::AsInteger(profilValue("articles_a_la_fin_mode")));
    return value;
}
