/*
 * Turns stored film values into the text a list cell shows. The five display settings are copied
 * out of the active profile into a plain object; each value is then formed from that copy and from
 * the form its column carries in cvxFilmColumns, so forming a cell reads no preference again.
 */
#include "cvxListCellForms.h"

#include "CommunConversions.h"
#include "MPref2.h"
#include "cvxDBRecord.h"
#include "cvxFilmColumns.h"

namespace {

QVariant profilValue(const char* key)
{
    return MPref2::PreferencesGetProfilValue(QLatin1String("preferences_generales/") + QLatin1String(key));
}

} // namespace

cvxListCellForms cvxListCellForms::FromProfile()
{
    cvxListCellForms forms;
    forms.dateFormat = MPref2::AsText(profilValue("format_dates"));
    forms.decimalSeparator = MPref2::AsText(profilValue("separateur_decimal"));
    forms.currency = MPref2::AsText(profilValue("monnaie"));
    forms.articlesAtEnd = MPref2::AsBoolean(profilValue("articles_a_la_fin"));
    forms.articlesMode = MPref2::AsInteger(profilValue("articles_a_la_fin_mode"));
    return forms;
}

cvxListCellForms::Form cvxListCellForms::FormOf(const QString& column)
{
    // A column the table doesn't know gives null here, and its values are then shown as stored.
    const cvxFilmColumns::Column* c = cvxFilmColumns::find(column);
    return c ? c->form : Form::AsStored;
}

QString cvxListCellForms::Format(Form form, const QString& value) const
{
    switch (form) {
    case Form::Names:
        // replace works in place, hence the copy of the const value: "Ann\rBob" comes out as "Ann,
        // Bob".
        return QString(value).replace(QLatin1Char('\r'), QLatin1String(", "));
    case Form::Lines:
        return QString(value).replace(QLatin1Char('\r'), QLatin1Char(' '));
    case Form::Date:
        return Commun::ConversionDate(value, QLatin1String(Commun::kSQL2LOC), dateFormat);
    case Form::Duration:
        return value + QLatin1String(" mn ");
    case Form::Price:
        return Commun::ConversionDecimale(value, QLatin1String(Commun::kSQL2LOC), decimalSeparator) + QLatin1Char(' ') +
               currency;
    case Form::Title:
        return articlesAtEnd ? cvxDBRecord::MoveArticles(value, articlesMode) : value;
    case Form::AsStored:
        break;
    }
    return value;
}

QString cvxListCellForms::Format(Form form, const QVariant& value) const
{
    // Only a double takes this way; a price held as text or as an integer goes through toString
    // and the overload above, which reads it in the SQL form.
    if (form == Form::Price && value.typeId() == QMetaType::Double)
        return Commun::DecimaleAffichee(value.toDouble(), decimalSeparator) + QLatin1Char(' ') + currency;
    return Format(form, value.toString());
}
