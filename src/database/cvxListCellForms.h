#pragma once

#include <QString>
#include <QVariant>

// The forms in which the film list shows stored values, with the active profile's display
// settings read once: a list fill forms every cell of thousands of rows with the same settings.
class cvxListCellForms
{
public:
    enum class Form
    {
        AsStored,
        Names,    // one name per line, shown on one line
        Lines,    // lines of text, shown on one line
        Date,     // a stored date in the profile's date format
        Duration, // minutes
        Price,    // a stored amount with the profile's separator and currency
        Title,    // the title, its leading article moved to the end when the profile says so
    };

    // The active profile's settings, read now.
    [[nodiscard]] static cvxListCellForms FromProfile();

    // Column names match without regard to letter case.
    [[nodiscard]] static Form FormOf(const QString& column);

    [[nodiscard]] QString Format(Form form, const QString& value) const;
    // A value as the database driver hands it over: a price read as a number is formed without
    // going through text.
    [[nodiscard]] QString Format(Form form, const QVariant& value) const;
    [[nodiscard]] QString Format(const QString& column, const QString& value) const
    {
        return Format(FormOf(column), value);
    }

    QString dateFormat;
    QString decimalSeparator;
    QString currency;
    bool articlesAtEnd = false;
    qint64 articlesMode = 1;
};
