#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The fields the quick search above the film list can look in.
namespace cvxQuickSearch {

struct Field
{
    QString key;   // column of the films table
    QString label; // in the interface language
};

// The 16 column keys, in their fixed order.
[[nodiscard]] const QStringList& Keys();

// The fields as the chooser offers them: by label in ascending order, letter case ignored first.
[[nodiscard]] QList<Field> MenuFields();

// The field's cue text: "Search by" and the field's label.
[[nodiscard]] QString CueText(const QString& key);

} // namespace cvxQuickSearch
