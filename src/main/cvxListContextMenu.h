#pragma once

#include "cvxError.h"
#include "cvxFilmListRow.h"

#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <optional>

class cvxDatabase;

// One entry of a popup menu: caption "-" is a separator. An entry that acts carries a tag, a
// fixed word or a prefix ending in a colon, one blank and a value ("Copier : Films").
struct cvxMenuEntry
{
    QString caption;
    QString tag;
    QPixmap icon;
    bool enabled = true;
    bool checked = false;
    bool submenu = false;
    QList<cvxMenuEntry> children;

    [[nodiscard]] bool isSeparator() const { return caption == QLatin1String("-"); }
};

// The film list's context menu, built afresh for each click from what the list, the settings and
// the database say at that moment, and the reading of the chosen entry's tag.
namespace cvxListContextMenu {

// What the menu is built from.
struct State
{
    qsizetype selected = 0;
    // Selected films whose state dot says not seen (green, or green and orange).
    qsizetype notSeen = 0;
    // A selected film is on loan, by the database's loan flag.
    bool anyLent = false;
    // The rating of the one selected film; -1 for none.
    int currentRating = -1;
    bool dark = false;

    QStringList settings; // list display settings, in order
    QString defaultSetting;
    QString listFont;
    double listFontSize = 0;

    QStringList borrowers;
    QStringList profiles;
    QString openProfile;
    // Profiles whose database settings are the open profile's.
    QStringList sameDatabaseProfiles;
};

inline const QStringList kPolices = {QStringLiteral("Arial"), QStringLiteral("Geneva"), QStringLiteral("Helvetica"),
                                     QStringLiteral("Verdana"), QStringLiteral("System")};
inline constexpr int kPremiereTaille = 9;
inline constexpr int kDerniereTaille = 14;

// The selected rows' part of the state, from the dots the list shows: the films not seen, and
// whether one is lent.
void FromRows(const QList<cvxFilmListRow::State>& dots, State& state);
// What the rows don't show, read from the database after FromRows: the one selected film's rating,
// and the borrowers (the settings' table of them named) when no selected film is lent. Nothing when
// both were read; otherwise the first failure, which the menu tells instead of opening (empty when
// the command had met it and told it already), the other read not tried.
[[nodiscard]] std::optional<cvxError> ReadFilms(cvxDatabase& db, const QList<qint64>& ids, const QString& borrowerTable,
                                                State& state);

// The root entry; its children are the menu's top level.
[[nodiscard]] cvxMenuEntry Build(const State& state);

enum class Action
{
    None,
    Police,
    Taille,
    Deplacer,
    Copier,
    Reglage,
    ModifierColonnes,
    Sortir,
    Jaquette,
    Exporter,
    RechercheInternet,
    Imprimer,
    EditionMultiple,
    Emprunt,
    Vu,
    Noter,
};

struct Choice
{
    Action action = Action::None;
    QString value;
};

// What the chosen entry asks for: the first test that holds, in a fixed order, letter case
// ignored. A lend entry's value is its caption, the borrower's name.
[[nodiscard]] Choice Dispatch(const QString& tag, const QString& caption);

} // namespace cvxListContextMenu
