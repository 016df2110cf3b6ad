#pragma once

#include "cvxTexts.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The named list display settings: which film fields the main list shows as columns, their
// widths, the font and size, how the rating is drawn and the window's layout. One name is the
// default setting, the one the main list shows. The store lives for the whole run; it changes
// in memory only, and callers write the file after each change of theirs.
namespace MPrefsListe {

CVX_TEXT(MPrefsListe, kNomDefaut, "Default")
CVX_TEXT(MPrefsListe, kErreurLorsActivationReglage, "Error activating the setting.")

// The keys of a setting.
namespace Cle {
inline const QString kNomReglage = QStringLiteral("nom_reglage");
inline const QString kPolice = QStringLiteral("police");
inline const QString kTaille = QStringLiteral("taille");
inline const QString kNoteGraphique = QStringLiteral("note_graphique");
inline const QString kColonnes = QStringLiteral("colonnes");
inline const QString kLargeursColonnes = QStringLiteral("largeurs_colonnes");
inline const QString kOrientation = QStringLiteral("orientation");
} // namespace Cle

// Values of a setting with a meaning of their own.
inline const QString kPoliceSysteme = QStringLiteral("System"); // the platform's interface font
inline const QString kHorizontal = QStringLiteral("Horizontal");
inline const QString kVertical = QStringLiteral("Vertical");

// Empties the store and sets the default name to kNomDefaut.
void PrefsListeInit();

// Adds a setting with the seven keys and their initial values; an existing name is left as it is.
void PrefsListeCreateSetting(const QString& name);
void PrefsListeDeleteSetting(const QString& name);
// False, and nothing changes, unless the old name exists and the new one doesn't.
[[nodiscard]] bool PrefsListeRenameSetting(const QString& oldName, const QString& newName);
[[nodiscard]] bool PrefsListeSettingExists(const QString& name);
// The names of all settings in ascending order (NameLess).
[[nodiscard]] QStringList PrefsListeGetSettingList();

[[nodiscard]] QString PrefsListeGetDefautSettingName();
// The name need not name a setting: start-up mends a default that names none.
void PrefsListeSetDefautSettingName(const QString& name);

// The empty name means the default setting. A missing setting or key gives an invalid QVariant.
[[nodiscard]] QVariant PrefsListeGetSettingValue(const QString& key, const QString& name = {});
// Adds the key when the setting lacks it; a missing setting is left missing.
void PrefsListeSetSettingValue(const QString& key, const QVariant& value, const QString& name = {});

// A list of its own for a setting.
[[nodiscard]] QStringList CreationTableau(const QStringList& liste = {});

// The order of setting names and of field labels: by the interface language's collation,
// ignoring letter case, numbers by value; texts that still compare equal fall back to their code
// points so that distinct names never tie.
[[nodiscard]] bool NameLess(const QString& a, const QString& b);

} // namespace MPrefsListe
