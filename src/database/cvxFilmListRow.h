#pragma once

#include <QString>
#include <QStringList>

// One row of the film list as cvxDatabase::SelectAndFillList reads it: the list's model shows the
// cells and the state dot, sorts titles by the sort key and keeps the film's ID for the commands.
struct cvxFilmListRow
{
    // The state dot, by the first state that holds.
    enum class State
    {
        None,           // no dot
        Out,            // taken out of the collection
        LentSeen,       // lent and seen
        LentNotSeen,    // lent, not seen
        NotLentNotSeen, // neither lent nor seen
    };

    // The dot of a film with these "OUI"/"NON" flags (letter case ignored).
    [[nodiscard]] static State StateOf(const QString& sortie, const QString& pretEnCours, const QString& filmVu)
    {
        const auto oui = [](const QString& flag) {
            return flag.compare(QLatin1String("OUI"), Qt::CaseInsensitive) == 0;
        };
        const auto non = [](const QString& flag) {
            return flag.compare(QLatin1String("NON"), Qt::CaseInsensitive) == 0;
        };
        if (oui(sortie))
            return State::Out;
        if (oui(pretEnCours)) {
            if (oui(filmVu))
                return State::LentSeen;
            return non(filmVu) ? State::LentNotSeen : State::None;
        }
        return non(pretEnCours) && non(filmVu) ? State::NotLentNotSeen : State::None;
    }

    qint64 id = -1;
    // The title as the list sorts it: without its leading article when the profile says so.
    QString sortKey;
    // One display text per list column.
    QStringList cells;
    State state = State::None;
};
