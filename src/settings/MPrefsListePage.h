#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The rules of the list settings page of the preferences, kept apart from its widgets: the
// fields it offers, the rows of its field list, the widths it stores, the name of a new setting,
// and reading a setting into the page's values and storing them back.
namespace MPrefsListePage {

// The label that the interface shows for a field key.
using Libelle = std::function<QString(const QString& cle)>;

// The 33 film fields that a setting may show as columns.
[[nodiscard]] const QStringList& ChampsProposes();

// The offered fields in ascending order of their labels.
[[nodiscard]] QStringList ColonnesParLibelle(const Libelle& libelle);

struct Ligne
{
    QString cle;
    bool cochee = false;

    friend bool operator==(const Ligne&, const Ligne&) = default;
};

// The rows of the field list: the setting's columns ticked, in their order and as they are
// (duplicates and unknown keys included), then every other offered field, not ticked.
[[nodiscard]] QList<Ligne> LignesChamps(const QStringList& colonnes, const QStringList& listeColonnes);

// The widths text kept for n columns: unchanged when it already has a width for the status
// column and each column, else "20" and an equal share "1*" per column. The empty text has no
// widths at all.
[[nodiscard]] QString Largeurs(const QString& largeurs, qsizetype nombreColonnes);

// "<base> (k)" with the smallest k from 1 that no setting bears.
[[nodiscard]] QString NomNouveauReglage(const QString& base);

// The sizes of the size menu, and the entry that shows a size: the nearest one.
inline constexpr int kTailleMin = 9;
inline constexpr int kTailleMax = 14;
[[nodiscard]] int IndexTaille(double taille);

// What the page shows of a setting.
struct Valeurs
{
    QStringList colonnes;
    QString police;
    int taille = 12;
    bool noteGraphique = true;
    bool horizontal = false;
};

// The named setting's values as the page shows them; nothing when the setting is missing or a
// value has a type the page can't show.
[[nodiscard]] std::optional<Valeurs> LireReglage(const QString& nom);

// Stores the page's values into the named setting and makes it the default one.
void EnregistrerReglage(const QString& nom, const Valeurs& valeurs);

} // namespace MPrefsListePage
